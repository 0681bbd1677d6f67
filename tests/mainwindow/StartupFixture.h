#pragma once
// The program started for real in a temporary program folder: the nine
// windows, the settings, the first collection, on the program's own services
// (its import and export code with the HTML filter, its media helpers). Every
// box is recorded and answered (Yes or Ok unless a test scripts another
// answer); the program's forced exit is counted instead of ending the test;
// addresses and files handed to the desktop are recorded instead of opened.
#include "components/MediaServices.h"
#include "database/Database.h"
#include "exchange/ExchangeServices.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/startup/StartupWindows.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class StartupFixture : public ::testing::Test {
public:
    // Forced exits so far.
    static int Halts;

protected:
    StartupFixture();
    ~StartupFixture() override;

    // Makes the nine windows (the main window with the about box, when one
    // is given), runs the start with the argument and lets the posted work
    // (the first element) run.
    TQVMain *Start(const QString &argument = QString(), TAboutBox *aboutBox = nullptr);
    // The Exit command: the main window closes; the windows are freed (which
    // writes the settings).
    void Exit();
    // Frees the windows as they are (after a forced exit, say).
    void Free();

    TQVMain *Main() const { return StartupWindows().QVMain; }
    TDatabase *Db() const { return Main() ? Main()->Database() : nullptr; }
    int DisplayedElement() const;

    QString SettingsFile() const;
    QByteArray SettingsBytes() const;
    void WriteSettings(const QByteArray &text) const;
    // A path in the folder for the test's collections.
    QString CollectionPath(const QString &name) const;
    // Gives the element of the open collection plain texts, one below the
    // other; of two, the second is the answer. The element, for chaining.
    int GiveTexts(int element, const QStringList &texts) const;
    // Gives the element of the open collection one HTML text, the page. The
    // element, for chaining.
    int GivePage(int element, const QString &html) const;

    QTemporaryDir Program;
    QTemporaryDir Xdg;
    QTemporaryDir Autostart;
    QTemporaryDir Collections;
    TMessageRecorder Messages;
    TUrlRecorder Urls;
    TRecordingLauncher Launcher;

private:
    TQVExchangeServices FExchange;
    TComponentMediaServices FMedia;
    TExchangeServices *FOldExchange = nullptr;
    TMediaServices *FOldMedia = nullptr;
    QString FOldProgramFolder;
    TShellLauncher *FOldLauncher = nullptr;
    TProcessEnd FOldEnd = nullptr;
    QString FOldTitle;
};
