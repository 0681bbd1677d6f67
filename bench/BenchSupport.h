#pragma once
// What every benchmark program needs: the one application object (offscreen)
// and a message sink that writes to standard error instead of showing boxes.
#include "core/Messages.h"

#include <QApplication>
#include <cstdio>

// Reports go to standard error instead of message boxes.
class TStderrSink : public TMessageSink {
public:
    void Report(const QString &text, bool error) override
    {
        std::fprintf(stderr, "%s: %s\n", error ? "error" : "info", qPrintable(text));
    }
};

// Made once and never destroyed: destroying it among the exit handlers,
// after other statics have gone, crashes.
inline void EnsureApplication(const char *program)
{
    static int argc = 1;
    static char name[64] = {};
    static char *argv[] = {name, nullptr};
    static QApplication *app = nullptr;
    if (!app) {
        std::snprintf(name, sizeof name, "%s", program);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
    }
}
