#pragma once
// The "Sleep propensity" window: three day columns of the sleep log with the
// logged blocks, the sleep band the alertness model predicts, the sleep
// middles and the model's curves, and a read-out of the predicted alertness
// under the mouse.
#include "sleep/SleepData.h"

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QPolygon>
#include <vector>

class QMenu;
class TPaintBox;
class TSleepForm;

// The x of an hour of a column (the hour wrapped into 0..24 first).
int PropensityHourToX(int column, double hour, int dayW);
// The y of a model value 0..1 (1 at the top).
int PropensityValueToY(double value, int dayH);
// The fill of a block: blue; fuchsia after a forced awakening; black after a
// delayed retirement; red for both.
QColor PropensityBlockColour(const TMemSleepBlock &block);
// The predicted sleep band: for each pixel column 0..width, asleep or not.
// Asleep from the start when a block covers midnight at the start of day
// theDay - 1; awake below 0.55, asleep again above 0.72.
std::vector<bool> PredictedSleepBand(int theDay, int dayW, int width);
inline constexpr double BandTop = 0.6, BandBottom = 0.7;
// The hour of a column's sleep middle, or -1 when it jumps by more than 8
// hours from the day before (nothing drawn).
double PropensityMiddleHour(int day);
// The model's curves over the three columns, hours 0 to 24 of each in steps
// of 0.1 hour: C + S, H and the alertness 1 - P.
enum TPropensityCurve { pcCircadian, pcHomeostatic, pcAlertness };
QPolygon PropensityCurve(TPropensityCurve curve, int theDay, int dayW, int dayH);
// "hh:nn Alertness=NN%" for mouse x.
QString PropensityReadout(int theDay, int x, int dayW);
// Paints the drawing area (nothing without per-day statistics).
void PaintPropensityPage(QImage &canvas, int theDay, int dayW, int dayH);
// Paints the hour ruler of the bottom strip.
void PaintPropensityRuler(QImage &canvas, int theDay, int dayW);
// Paints the read-out on the upper half of the bottom strip.
void PaintPropensityReadout(QImage &canvas, int theDay, int x, int dayW);

class TSleepGraph : public QDialog {
public:
    explicit TSleepGraph(QWidget *parent = nullptr);

    int DayW = 200;
    int DayH = 100;
    int TheDay = 1;

    // Places the window over a day's row of the sleep window's timeline.
    void PlaceOver(TSleepForm &form);
    void Nextpage1Click();
    void Previouspage1Click();
    void PaintBox1MouseMove(int x);
    TPaintBox *PaintBox1 = nullptr;
    TPaintBox *BottomPaintBox = nullptr;
    QMenu *PopupMenu1 = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Opens the window for a day of the sleep window (modal).
void ShowSleepPropensityWindow(TSleepForm &form, int day);
