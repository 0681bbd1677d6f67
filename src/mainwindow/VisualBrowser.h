#pragma once
// The desktop freeze: a borderless, topmost window that covers the screen
// with a picture of the desktop while the element browser captures its
// thumbnails one element after another in the element window, so that the
// user does not see the element window flicker.
//
// Use: make the window (owned by the calling browser), set VBrowser to it,
// FreezeDesktop; capture; UnfreezeDesktop, delete the window and set VBrowser
// back to null.
#include <QWidget>

class QAction;
class QLabel;

class TVBrowser : public QWidget {
    Q_OBJECT
public:
    explicit TVBrowser(QWidget *owner = nullptr);

    // Image1 holds the desktop picture; Image2 lies over it, empty.
    QLabel *Image1;
    QLabel *Image2;
    // The pop-up menu's one entry: "Close" (Esc).
    QAction *MIclose;

    // Copies the desktop into Image1 (a desktop that cannot be read fills it
    // with the window colour), hides the status bar, then shows the window
    // maximised and on top, repaints it and disables it.
    void FreezeDesktop();
    // Shows the status bar again (when the user shows it).
    void UnfreezeDesktop();
    void MIcloseClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

// The desktop picture of the primary screen, the size of the screen; filled
// with the window colour when the desktop cannot be read (no screen, or a
// desktop that refuses to give its picture).
QPixmap DesktopSnapshot();
// The grab on a picture of that size: where the grab is empty or smaller,
// the window colour shows.
QPixmap FillSnapshot(const QPixmap &grab, const QSize &size);

// The one visual browser while a capture runs (null otherwise).
extern TVBrowser *VBrowser;
