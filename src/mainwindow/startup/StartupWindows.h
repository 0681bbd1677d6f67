#pragma once
// The nine windows that live for the whole run, made by one factory in their
// order: the main window (never shown), the knowledge tree, the statistics,
// the background, the ancestors, the status bar, the element window, the
// element data window and the commander. Each is reached through its global
// reference here.
//
// The element window (elementwindow/ElWindForm.h) is the element window
// of the services (Services().ElementWindow()) while it lives.
#include <QPointer>
#include <QWidget>

class TQVMain;

struct TStartupWindows {
    QPointer<TQVMain> QVMain;
    QPointer<QWidget> Contents;
    QPointer<QWidget> Stats;
    QPointer<QWidget> Back;
    QPointer<QWidget> Ancestors;
    QPointer<QWidget> StatBar;
    QPointer<QWidget> ElWind;
    QPointer<QWidget> ElDataWind;
    QPointer<QWidget> CommanderDlg;
};
TStartupWindows &StartupWindows();

// Makes the nine windows in their order (the main window's creation reads the
// program settings). The application's icon becomes the main window's.
// aboutBox is the splash window, which the main window hides and shows.
class TAboutBox;
void CreateStartupWindows(TAboutBox *aboutBox = nullptr);
// Frees the element window and clears its reference.
void FreeElementWindow();
// Frees whatever of the nine still exists, and the web browser window, the
// main window last.
void FreeStartupWindows();

// The run of the program, as its entry runs it. StartWindows makes the nine
// windows and starts with the command-line argument; the main window's close
// will end the message loop. RunWindows runs the message loop until then and
// frees the windows; its result is the loop's exit code.
void StartWindows(const QString &argument, TAboutBox *aboutBox = nullptr);
int RunWindows();
