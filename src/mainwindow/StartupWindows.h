#pragma once
// The nine windows that live for the whole run, made by one factory in their
// order: the main window (never shown), the knowledge tree, the statistics,
// the background, the ancestors, the status bar, the element window, the
// element data window and the commander. Each is reached through its global
// reference here.
//
// A window whose own code is not there yet is a hidden placeholder of its
// name. The element window's placeholder is a plain window that carries the
// main menu and shows the displayed element's title; it is the element window
// of the services (Services().ElementWindow()) while it lives.
#include "core/Services.h"
#include "elementwindow/ElementWindowServices.h"

#include <QMainWindow>
#include <QPointer>

class QLabel;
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
// Frees whatever of the nine still exists, the main window last.
void FreeStartupWindows();

// The element window until its own code takes its place.
class TElementWindowPlaceholder : public QMainWindow, public TElWindServices {
    Q_OBJECT
public:
    explicit TElementWindowPlaceholder(QWidget *parent = nullptr);
    ~TElementWindowPlaceholder() override;

    QLabel *ElementView;
    QLabel *CaptionPanel;

    bool Exists() const override { return true; }
    int TheElement() const override { return FTheElement; }
    void SetCaptionText(const QString &text) override;
    void NewElement(int element) override;
    void RefreshElement() override;
    void DestroyQVComponents() override;
    void DestroyTopic() override;
    void BringToFront() override;
    void SetDefaultFocus() override;
    QWidget *DialogOwner() const override { return const_cast<TElementWindowPlaceholder *>(this); }

protected:
    // Closing the window closes the program (through the main window).
    void closeEvent(QCloseEvent *event) override;

private:
    int FTheElement = 0;
    TElementWindowServices *FPrevious = nullptr;
    TElWindServices *FPreviousContract = nullptr;
};
