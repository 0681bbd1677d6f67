#pragma once
// The fuzz targets: one for each reader of outside input. A target feeds one
// input to its reader and then checks what the reader left (the collection's
// invariants after an import, a file read back after it was written), so
// that silent damage fails like a crash. Each also writes its seed inputs
// with the program's own writers.
//
// The same targets serve libFuzzer (fuzz/FuzzMain.cpp) and the regression
// test that replays every kept input in the normal test run.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TFuzzTarget {
    const char *Name;
    // Reads one input; broken rules are reported as failed test assertions.
    void (*Run)(const QByteArray &input);
    // Valid inputs, written by the program's own writers.
    QList<QByteArray> (*Seeds)();
};

// Every target, by name.
const QList<const TFuzzTarget *> &FuzzTargets();
const TFuzzTarget *FindFuzzTarget(const QString &name);

// Runs a target on one input and gives back the broken rules (the messages of
// the failed assertions); empty when it held.
QStringList RunFuzzInput(const TFuzzTarget &target, const QByteArray &input);

// Prepares the process once: the application object (offscreen), US English
// number formats, and a scratch folder for the files of each input.
void PrepareFuzzing();
// A folder of its own for the files of the current input (emptied for each).
QString FuzzScratchFolder();
