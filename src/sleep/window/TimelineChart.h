#pragma once
// The timeline chart of the sleep window: one row per day with the learning
// blocks of the activity timeline in red and the sleep blocks of the sleep log
// in blue (a forced awakening fades to fuchsia at its end, a delayed
// retirement starts black), the selected sleep block in yellow, the trailing
// markers of the per-day statistics and a column of per-day values or of the
// selected block's data at the right.
//
// The chart draws into a retained image (the sleep window's paint box), so a
// single row, the selection or the flashing mark of a block being added can be
// drawn at any time. Only the rows on screen are ever computed.
//
// Geometry: the grid starts 20 pixels from the left edge and TopMargin pixels
// from the top; hour h lies at round(h / 24 x GraphW) + 20.
#include "sleep/SleepData.h"

#include <QColor>
#include <QFont>
#include <QString>

class QImage;
class QPainter;

// The per-day values of the right column.
enum TStatisticKind : int {
    skLearningTime = 0,
    skSleepTime = 1,
    skNightSleep = 2,
    skNapTime = 3,
    skPhaseShift = 4,
    skREMCoefficient = 5,
};

// Unit state of the sleep window that lasts for the whole run.
extern int StatisticKind;
extern bool DenseView;
// First and last day of the Circadian page's range; -1 = the data's own.
extern int DisplayFrom;
extern int DisplayTo;

// The sample whose metrics lay out the rows and reserve the right column.
inline constexpr const char *TimelineSampleText = "3333. MMM 33, 2003; 00:00-22:33; 22:22-23:33; 88%";
inline constexpr int DenseDayHeight = 5;

struct TTimelineLayout {
    int TopMargin = 20;
    int DayHeight = 3;
    int DaysInGraph = 1;
    int TopDay = 1;
    int GraphW = 200;
    int GraphH = 100;
    int FontHeight = 0;
};

// Fits the grid to a paint box: the column keeps the sample's width; the grid
// is at least 200 x 100 pixels; rows are DenseDayHeight pixels in dense view,
// else a text line and 5 pixels (the grid's height then a whole number of
// rows).
void ComputeTimelineLayout(TTimelineLayout &L, int boxWidth, int boxHeight, int sampleWidth, int fontHeight,
                           bool dense);
// The y of the top of a day's row.
int DayCor(const TTimelineLayout &L, int day);
// The day whose row holds y.
int DayAtY(const TTimelineLayout &L, int y);
int TimelineHourToX(const TTimelineLayout &L, double hour);
double TimelineXToHour(const TTimelineLayout &L, int x);
bool InTimelineArea(const TTimelineLayout &L, int x, int y);
// The last day on screen.
inline int BottomDay(const TTimelineLayout &L) { return L.TopDay + L.DaysInGraph - 1; }

// "Learning time", "Total sleep (24h)", ... ; "?" for an unknown kind.
QString StatisticName(int kind);
// View next / View previous: 0, 1, 2, 3, 4 round (the REM coefficient is
// reached only from its menu item).
int NextStatisticKind(int kind);
int PreviousStatisticKind(int kind);
// The right column's text of a day: "<day>. <mmm dd, yyyy, ddd>: <value>".
QString DayStatisticText(int day, int kind);
// "BLOCK DATA" and the lines of the block's day, times and length; with
// blockInfo the optimum hours of the day and the next; the shift of the day.
// Empty for a day beyond the sleep log.
QString BlockInfoText(int day, int record, bool blockInfo);
// The trail of a marker joins the previous row's marker when there is one and
// the two lie less than half the grid apart.
bool TrailJoins(int lastX, int x, int graphW);
// The colours of a block's two ends: a sleep block (any colour but red and
// yellow) ends fuchsia after a forced awakening and starts black after a
// delayed retirement.
void BlockColours(const TMemSleepBlock &block, QColor colour, QColor &startColour, QColor &endColour);
// The caption of the From / To range buttons.
QString DisplayFromCaption(int day);
QString DisplayToCaption(int day);

// Selection stepping (Tab forwards, Shift+Tab backwards): the block after or
// before the selection, wrapping round the log; without a selection, forwards
// gives the last block and backwards the first. Day 0 when the log holds none.
void StepSelection(const TSleepClass &log, bool fwd, int day, int record, int &nextDay, int &nextRecord);
// The block from the earlier to the later moment, when it is not empty, does
// not meet a block of the log and is at most 23 hours long: added to the day
// of its start (both flags true), the day then sorted. day is that day; false
// when refused.
bool AddClickedBlock(TSleepClass &log, TDateTime t0, TDateTime t1, int &day);
// The first day of the two timelines (a DayOne of 0 ignored).
int FirstTimelineDay();
// The larger Size of the two timelines.
int LastTimelineDay();

// Writes "SleepLength-<name>.csv": a heading and one line per day from the
// sleep log's first day to today (not beyond the per-day statistics) with the
// night sleep and naps that ended in the 24 hours before 16:00 of the day.
// Throws EFCreateError when the file cannot be made.
void WriteSleepLengthFile(const QString &fileName, int today);

// The painter of the timeline page.
class TTimelineChart {
public:
    TTimelineChart();

    TTimelineLayout L;
    QFont Font;
    int SampleWidth = 0;
    int SelectionDay = 0;
    int SelectionRecord = 0;
    bool BlockInfo = false;
    bool Consolidate = false;
    bool ShowApproximations = false;
    // The panel colours of the column and the ruler.
    QColor PanelColour;
    QColor PanelTextColour;

    // The layout for a paint box of this size.
    void Layout(int boxWidth, int boxHeight);
    // The whole picture (grid, ruler, the rows on screen).
    void Paint(QImage &canvas);
    void PaintDayRow(QImage &canvas, int day);
    void PaintRowBlocks(QImage &canvas, int day);
    void PaintRowBlock(QImage &canvas, const TMemSleepBlock &block, QColor colour);
    // The selected block yellow (on) or in its own colours.
    void PaintBlockSelection(QImage &canvas, bool on);
    // Moves the selection, repainting the old and the new one.
    void SelectBlock(QImage &canvas, int day, int record);
    void WriteDayColumn(QImage &canvas, int day);
    void ShowBlockInfo(QImage &canvas, int day, int record);
    // The adding mark: a vertical line of width 2 in the first click's row,
    // blue (on) or white.
    void FlashAddingMark(QImage &canvas, int x, int day, bool on);
    void ShowMouseReadout(QImage &canvas, const QString &text);
    void ResetMarkerTrail();

private:
    void paintHourRuler(QPainter &p);
    void paintMarkers(QPainter &p, int day, int y);
    void fillSpan(QPainter &p, int x0, int x1, int y, QColor c0, QColor c1);
    int LastRetireX = 0, LastRetireY = 0, LastWakeX = 0, LastWakeY = 0, LastMiddleX = 0, LastMiddleY = 0;
};
