#pragma once
// The memory status of one item: a timeline from its first repetition to
// some time after its last, in three bands: retrievability day by day (navy
// after a passed repetition, red after a failed one), the progress towards
// each moment retrievability fell to 90% with the repetition dates, and
// stability on a logarithmic scale. The window stays on top; Esc closes it.
#include "memory/MemoryReplay.h"
#include "memory/history/RepetitionHistory.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

class QMenu;
class TPaintBox;

// The time axis of a history over a plot endX pixels wide.
struct TMemTimeAxis {
    double Span = 0;   // days from the first repetition to the last
    double Future = 0; // days shown after the last
    int N = 0;         // days on the axis
    double ScaleX = 1; // days per pixel column
    int DayCount = 0;  // days painted
};
TMemTimeAxis MemTimeAxis(TDateTime firstDate, TDateTime lastDate, double lastStability, int endX);
// The first column of day p and how many columns it takes.
int MemDayFirstColumn(int p, double scaleX);
int MemDayColumns(double scaleX);

// The state of one day of the timeline.
struct TMemStatusDay {
    int Day = 0;
    double R = 0;    // retrievability at the start of the day
    double REnd = 0; // at its end
    double TS = 0;   // days since the last repetition over the stability
    double S = 0;    // stability (days), held within 0.7..44,530
    int J = 0;       // repetitions passed
    bool Repetition = false;
    QColor RColor;   // colour of the day's retrievability bars
    QString DateText; // the repetition's date label ("mmm dd, yyyy")
};
QList<TMemStatusDay> MemoryStatusDays(const TRepHistory &history, const TDSRArray &states, const TMemTimeAxis &axis);

// A repetition's date label.
struct TRepLabel {
    int x = 0, y = 0, w = 0;
    QString Date;
};

// Paints the timeline into canvas (its size is the paint box's); the labels
// drawn. windowHeight places the stability caption. Throws on a failure after
// reporting "Error painting memory status graph" with the day and repetition.
QList<TRepLabel> PaintMemoryStatus(QImage &canvas, const TRepHistory &history, const TDSRArray &states,
                                   int windowHeight);

class TMemForm : public QWidget {
public:
    explicit TMemForm(QWidget *owner = nullptr);

    TPaintBox *PaintBox1;
    QMenu *PopupMenu1;
    int TheElement = 0;
    TRepHistory RepHist;
    TDSRArray DSR;
    QList<TRepLabel> Labels;

    // Caption, the replay of the history, staying on top.
    void FormShow();
    void Close1Click();
    void PaintBox1Paint(QImage &canvas);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool FShown = false;
};

// Opens a new window for an item (0: the element shown in the element
// window); other elements are refused with "Only graded items can have their
// memory variables determined". The window made, or null.
TMemForm *ShowMemoryStatus(int element = 0);
