#pragma once
// The repetitions graph of an element set: every repetition in the histories
// of the set's items as a dot (repetition number across, interval upwards on
// a logarithmic scale up to 3,000 days) and, for each lapse count 0 to 10, a
// curve through the average interval of each repetition number. An element
// browser shows it modally for its set.
//
// The collection runs in steps of one element from a zero-interval timer, so
// that the window stays responsive: each step draws its dots into the kept
// picture; a paint redraws the axes and the curves over the dots collected so
// far. Each element is processed once; Close stops at the next element.
#include "memory/history/RepetitionHistory.h"

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <array>
#include <memory>

class QPushButton;
class QTimer;
class TItems;
class TPaintBox;
class TProgressBox;
class TRepHistoryFileScope;

inline constexpr int RepGraphMaxLapses = 10;
inline constexpr int RepGraphMaxRepetition = 25;
inline constexpr int RepGraphMaxInterval = 3000;
// log2(3000): the top of the interval axis.
extern const double MaxLog2Interval;

// The counts and running mean intervals by lapses 0..10 and repetition
// 1..25 (index 0 unused), shared by all dialogs; a new dialog clears the
// counts (a mean with count 0 is replaced by the first value).
struct TRepGraphData {
    std::array<std::array<int32_t, RepGraphMaxRepetition + 1>, RepGraphMaxLapses + 1> RepCounts{};
    std::array<std::array<double, RepGraphMaxRepetition + 1>, RepGraphMaxLapses + 1> RepAverages{};
};
extern TRepGraphData RepGraphData;

// The plot position of repetition rep at interval v in a box W x H.
QPoint RepGraphPointOf(int rep, double v, int W, int H);
// Adds a history record: false for a first repetition (nothing added) and for
// a zero interval (error gets "Invalid interval of 0"); else rep, v and the
// counts and means as added (rep at most 25, v at most 3,000, lapses at most
// 10).
bool AddRepGraphRecord(const TRepHistRecord &record, int &rep, double &v, QString &error);
// The least count of a curve point: 1; 2 above 10,000 memorised elements; 3
// above 20,000.
int RepGraphLeastCount(int memorized);
struct TRepGraphPen {
    QColor Color;
    Qt::PenStyle Style = Qt::SolidLine;
    int Width = 1;
};
TRepGraphPen RepGraphPen(int lapses);
// The curve of a lapse count: the points of repetition numbers reached at
// least leastCount times.
QList<QPoint> RepGraphCurve(int lapses, int leastCount, int W, int H);
// The legend of a curve that has points: "Laps=0".."Laps=4", "Laps>5"; empty
// from 6 lapses on.
QString RepGraphLegend(int lapses);

class TRepGraphDlg : public QDialog {
public:
    // Opens the repetition history file and clears the counts.
    explicit TRepGraphDlg(QWidget *parent = nullptr);
    ~TRepGraphDlg() override;

    TPaintBox *PaintBox1;
    QPushButton *CloseBtn, *StartBtn, *StopBtn, *ResumeBtn;
    QTimer *CollectTimer;

    // The set (not owned).
    TItems *Items = nullptr;
    // Elements of the set processed so far.
    int32_t GraphDataCollected = 0;
    bool StopCollecting = false;
    TProgressBox *ProgressBox = nullptr;

    void CloseBtnClick();
    // Axes, the dots collected so far and the curves.
    void PaintBox1Paint(QImage &canvas);
    // Starts collecting (nothing when all is collected or a pass runs).
    void CollectGraphData();
    // One element; false once the pass has ended.
    bool CollectStep();
    bool Collecting() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void processElement(int element);
    void endCollection();
    void drawDot(int rep, double v);
    std::unique_ptr<TRepHistoryFileScope> FHistoryFile;
    // The dots collected, over a transparent background.
    QImage FDots;
};
