#pragma once
// The doubles of an export command: the main window's text save dialog
// answers with a chosen file (and records what it was asked), and the
// shell's opener records what it opens. Installed while the object lives.
#include "core/Shell.h"
#include "database/CollectionFixture.h"

class TReportCommandDoubles {
public:
    struct TSaveDialog : TCollectionMainWindow {
        QString Answer;
        QStringList Asked;
        QString SetTextSaveDialog(const QString &folder, const QString &name) override
        {
            Asked << folder + u'|' + name;
            return Answer;
        }
    } Main;
    TRecordingLauncher Launcher;

    TReportCommandDoubles()
    {
        FOldMain = Services().SetMainWindow(&Main);
        FOldLauncher = SetShellLauncher(&Launcher);
    }
    ~TReportCommandDoubles()
    {
        SetShellLauncher(FOldLauncher);
        Services().SetMainWindow(FOldMain);
    }
    TReportCommandDoubles(const TReportCommandDoubles &) = delete;
    TReportCommandDoubles &operator=(const TReportCommandDoubles &) = delete;

private:
    TMainWindowServices *FOldMain = nullptr;
    TShellLauncher *FOldLauncher = nullptr;
};
