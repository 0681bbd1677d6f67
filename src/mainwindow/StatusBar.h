#pragma once
// The status bar: a borderless window at the bottom of the screen's work area
// with the collection's memorized count, the day's outstanding counts, a bar
// of the day's learning progress and the hint area, which shows menu and
// control hints, status texts of HTML components, download progress and wait
// messages (yellow while it shows one, white otherwise). The statistics
// window fills the two counts.
#include "platform/DateTime.h"

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;

// When the status bar last showed a hint (the idle handler clears a hint
// that has been up for a while); the time the program started at first.
extern TDateTime LastHintTime;
// The user's choice of showing the status bar.
extern bool StatusBarShown;
// The one-line summary of the displayed element, shown in the empty hint area
// from the middle user level on.
extern QString ElementSummary;

// The day's progress bar of a width: done fraction f = 1 - (O + D) / T of the
// outstanding O, final drill D and day's maximum T (negative counts taken as
// 0). [0, X1] is done (blue), [X1, X2] final drill (red), [X2, width]
// outstanding (white). With T = 0 the whole bar is done, in the button face
// colour. f is held within 0 and 1 (more outstanding than the day's maximum
// shows "0%"), and so are the parts.
struct TOutstandingBarParts {
    double Fraction = 1;
    int X1 = 0;
    int X2 = 0;
    bool NoMaximum = false;
    // f x 100 with at most one decimal and "%": "50%", "62.5%".
    QString Text;
};
TOutstandingBarParts OutstandingBarParts(int outstanding, int drill, int maximum, int width);

// The paint box of the progress bar; it draws from the open collection.
class TOutstandingBarBox : public QWidget {
    Q_OBJECT
public:
    explicit TOutstandingBarBox(QWidget *parent = nullptr);
    // The parts as the open collection gives them now (O with the pending
    // increments, D and T with their corrections); false without a collection.
    bool CurrentParts(TOutstandingBarParts &parts) const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TStatBar : public QWidget {
    Q_OBJECT
public:
    explicit TStatBar(QWidget *parent = nullptr);

    QFrame *StatusPanel;
    QLabel *MemorizedLabel;
    QLabel *OutstandingLabel;
    TOutstandingBarBox *OutstandingBar;
    QLabel *Hinter;

    // Takes the main window's font.
    void FormCreate();
    // Shows a hint; an empty one (or "Done", or blanks) clears the area.
    // "Waiting for about:blank..." is ignored; "Waiting for file:///" and
    // "Downloading from site: file:///" read "Loading file: ".
    void DisplayHint(const QString &HintStr);
    // The area shows a hint (it is yellow).
    bool HintShown() const { return FHintShown; }
    // Applies the user's choice: shown unless the user level is Beginner, as
    // high as the font plus 13 pixels, at the bottom of the work area.
    void SetStatusBarVisible(bool Show);
    // A double click on the hint area switches the program's hints.
    void HinterDblClick();
    // The message that clears the hint area (unless a bulk operation runs).
    void ClearHint();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHinterColour(bool yellow);
    bool FHintShown = false;
};
