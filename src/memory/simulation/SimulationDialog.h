#pragma once
// "Simulation of the learning process": the user sets a forgetting index, a
// planned number of repetitions per day and a strategy, and the dialog plays
// the collection's learning process 15 years forward, one day per message it
// posts to itself, drawing the repetitions or the new items per day as it
// goes. Stop keeps the run; Resume continues it with the next day; Start
// begins a new one. Nothing is written to the collection.
#include "memory/simulation/LearningSimulation.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;
class TPaintBox;

class TSimDlg : public QDialog, public TSimulationChart {
public:
    // The run reads source, or the open collection when none is given.
    explicit TSimDlg(QWidget *owner = nullptr, std::unique_ptr<TScheduleSource> source = nullptr);
    ~TSimDlg() override;

    // ---- Controls ----
    QSlider *FIBar;
    QLabel *FILabel;
    QLineEdit *RepsPerDayEdit;
    QRadioButton *OnlyRepeat, *LearnNew;
    QCheckBox *OriginalFI;
    TPaintBox *PaintBox1;
    QLabel *DayLabel, *DateLabel, *AvgRepetitions, *AvgNewRepetitions, *AvgTime, *MemorizedItems, *Memory;
    QLabel *HundredPercent, *LastDate, *ChartType;
    QPushButton *Start, *Stop, *Resume, *Close;
    QTimer *UpdateTimer;

    // ---- Handlers ----
    void FormCreate();
    void FormDestroy();
    void StartClick();
    void StopClick();
    void ResumeClick();
    void FIBarChange();
    void OnlyRepeatClick();
    void LearnNewClick();
    void UpdateTimerTimer();
    void PaintBox1Paint(QImage &canvas);
    // WM_QV_SIMULATIONSTEP: the next day.
    void WMSimulationStep();

    // ---- Operations ----
    bool ValidateSimulationInput();
    void ResetSimulation();
    void FinalizeSimulation();
    void SimulationStep();
    void UpdateSimulationLabels();
    void UpdateScaleLabel();
    void DrawGridLine(QImage &canvas, int value);

    // The run (its fields and calendar).
    TLearningSimulation &Run() { return *FRun; }

    // TSimulationChart
    void DrawBar(int x) override;
    void DrawYearMark(int x, int year) override;
    void ScaleChanged() override;
    void StopRun() override;

protected:
    bool event(QEvent *e) override;

private:
    void drawBar(QImage &canvas, int x);
    void drawYearMark(QImage &canvas, int x, int year);
    // The date of the run's day d (day 1 is today) in the short format.
    QString dayDate(int d);

    std::unique_ptr<TScheduleSource> FSource;
    std::unique_ptr<TLearningSimulation> FRun;
    bool FStepPosted = false;
};

// The main window's command: the dialog over the open collection, shown
// modally and freed afterwards.
void ShowLearningSimulation(QWidget *owner);
