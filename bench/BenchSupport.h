#pragma once
// What the collection benchmarks share: an application object for the windows
// that the collection's operations open (offscreen), and reports on standard
// error instead of message boxes.
#include "core/Messages.h"

#include <QApplication>
#include <cstdio>

class TStderrSink : public TMessageSink {
public:
    void Report(const QString &text, bool error) override
    {
        std::fprintf(stderr, "%s: %s\n", error ? "error" : "info", qPrintable(text));
    }
};

inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "quorvalen_bench";
    static char *argv[] = {name, nullptr};
    // Made once and never destroyed: destroying it among the exit handlers,
    // after other statics have gone, crashes.
    static QApplication *app = nullptr;
    if (!app) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
    }
}
