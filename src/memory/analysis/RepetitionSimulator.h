#pragma once
// "Repetition simulator": for the item on screen, a random walk over
// schedules of forgetting indices (one per future repetition, 3..30%) looks
// for the schedule that leaves the item with the highest stability, or costs
// the fewest repetitions, over the next 30 years, every repetition graded 4.
// Each trial that beats the best so far is written to
// reports/simulation <element>.txt, which opens when the search stops.
#include "memory/analysis/IntervalAdvice.h"

#include <QByteArray>
#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TAnalysisReport;

using TFIArray = QByteArray;

// One random change of a schedule: a random entry goes up or down by one,
// 3 - 1 wrapping to 30 and 30 + 1 to 3. An empty schedule stays empty.
void MutateSchedule(TFIArray &schedule);

class TRepSimDlg : public QDialog {
public:
    explicit TRepSimDlg(QWidget *owner = nullptr);
    ~TRepSimDlg() override;

    // ---- Controls ----
    QLineEdit *PeriodEdit, *MaxFIEdit;
    QLabel *BestStabilityL, *MinimumRepsL, *SamplesL;
    QPushButton *Simulate, *Stop, *Close;

    // ---- Handlers ----
    void FormCreate();
    void Button1Click(); // Simulate
    void Button3Click(); // Stop
    void Button2Click(); // Close
    void MICloseClick();

    // ---- Operations ----
    bool PrepareSimulation();
    void RunSimulation();
    void SimulateSample();

    // ---- State ----
    bool RunningSimulation = false;
    int ThePeriod = 0;
    TFIArray FIArray;
    int ElementNo = 0;
    double LastDate = 0;
    double IntPassed = 0;
    int RepCount = 0;
    double SNow = 0, S = 0, R = 0, Diff = 0.5;
    int Samples = 0;
    double SMax = 0;
    int MinRepCount = 1000;
    // The open report (during a search); the path of the last one.
    std::unique_ptr<TAnalysisReport> ReportFile;
    QString ReportPath;

protected:
    // Closing the dialog in any way stops a search.
    void reject() override;
};

// The element window's "Repetition simulation": the dialog, shown modally.
void ShowRepetitionSimulator(QWidget *owner);
