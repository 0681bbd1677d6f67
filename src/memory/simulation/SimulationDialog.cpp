/*
 * Runs the 15-year simulation as a chain of posted messages: each step simulates one day and posts
 * a message to the dialog, whose event handler starts the next step, so the window keeps answering
 * between days. UpdateTimer is both the one-second refresh of the figures and the running flag,
 * since a step does nothing while the timer is stopped. The run calls back through
 * TSimulationChart to add bars and year marks to the canvas, while a full repaint rebuilds the
 * chart from the run's points. Start clears the calendar before resetting the run; Stop leaves the
 * run's state in place for Resume.
 */
#include "memory/simulation/SimulationDialog.h"

#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/ProcessValues.h"
#include "core/numeric/Regression.h"
#include "core/SystemInfo.h"
#include "core/WindowMessages.h"
#include "platform/EventHold.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/NamedWidget.h"
#include "platform/widgets/PaintBox.h"
#include "platform/Rounding.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Bars take one pixel column per chart point, x = 1 to 800, so 45 columns stay free at the right.
constexpr int ChartWidth = 845;
constexpr int ChartHeight = 218;
constexpr int MinRepsPerDay = 5;
constexpr int MaxRepsPerDay = 500;

// Text whose top left corner is at (x, y).
void textAt(QPainter &painter, int x, int y, const QString &text)
{
    // drawText places the baseline at the given y, so the ascent is added to turn a top edge into
    // a baseline.
    painter.drawText(x, y + painter.fontMetrics().ascent(), text);
}

} // namespace

// Taking the open collection can throw when none is open; ShowLearningSimulation catches that and
// reports it.
TSimDlg::TSimDlg(QWidget *owner, std::unique_ptr<TScheduleSource> source)
    : QDialog(owner), FSource(source ? std::move(source) : CollectionSchedule())
{
    // The run keeps references to the source and to this dialog, so FSource must be set first and
    // must outlive FRun. FormCreate already uses the run.
    FRun = std::make_unique<TLearningSimulation>(*FSource, *this);
    setObjectName(QStringLiteral("SimDlg"));
    setWindowTitle(QStringLiteral("Simulation of the learning process"));

    auto *header = new QLabel(QStringLiteral(
        "This dialog simulates the learning process over the next 15 years given the following input parameters:"));
    header->setWordWrap(true);

    FIBar = named(new QSlider(Qt::Horizontal), "FIBar");
    FIBar->setRange(3, 90);
    FIBar->setValue(10);
    FIBar->setTickPosition(QSlider::TicksAbove);
    FILabel = named(new QLabel(QStringLiteral("10%")), "FILabel");
    RepsPerDayEdit = named(new QLineEdit(QStringLiteral("200")), "RepsPerDayEdit");
    auto *repsLabel = new QLabel(QStringLiteral("Planned repetitions per day:"));
    repsLabel->setBuddy(RepsPerDayEdit);

    auto *strategy = named(new QGroupBox(QStringLiteral("Strategy")), "Strategy");
    OnlyRepeat = named(new QRadioButton(QStringLiteral("Repeat memorized only")), "OnlyRepeat");
    LearnNew = named(new QRadioButton(QStringLiteral("Learn new items")), "LearnNew");
    LearnNew->setChecked(true);
    auto *strategyLayout = new QVBoxLayout(strategy);
    strategyLayout->addWidget(OnlyRepeat);
    strategyLayout->addWidget(LearnNew);
    OriginalFI = named(new QCheckBox(QStringLiteral("Use the actual forgetting index")), "OriginalFI");

    auto *inputs = new QGridLayout;
    inputs->addWidget(new QLabel(QStringLiteral("Forgetting index:")), 0, 0);
    inputs->addWidget(FIBar, 0, 1);
    inputs->addWidget(FILabel, 0, 2);
    inputs->addWidget(repsLabel, 1, 0);
    inputs->addWidget(RepsPerDayEdit, 1, 1);
    inputs->addWidget(OriginalFI, 2, 0, 1, 3);
    auto *top = new QHBoxLayout;
    top->addLayout(inputs, 1);
    top->addWidget(strategy);

    ChartType = named(new QLabel(QStringLiteral("New items memorized per day")), "ChartType");
    auto *chartRow = new QHBoxLayout;
    chartRow->addWidget(new QLabel(QStringLiteral("Chart type:")));
    chartRow->addWidget(ChartType, 1);

    PaintBox1 = named(new TPaintBox, "PaintBox1");
    PaintBox1->setFixedSize(ChartWidth, ChartHeight);
    PaintBox1->OnPaint = [this](QImage &canvas) { PaintBox1Paint(canvas); };
    HundredPercent = named(new QLabel(QStringLiteral("100%")), "HundredPercent");
    LastDate = named(new QLabel(QStringLiteral("Last date:")), "LastDate");
    auto *scaleRow = new QHBoxLayout;
    scaleRow->addWidget(HundredPercent, 1);
    scaleRow->addWidget(LastDate);

    auto *figures = new QGridLayout;
    // Each logical column takes two grid columns, caption and value: column 2 lands in grid
    // columns 4 and 5.
    const auto figure = [&](int row, int column, const char *caption, const char *name, const char *value) {
        figures->addWidget(new QLabel(QLatin1String(caption)), row, 2 * column);
        auto *label = named(new QLabel(QLatin1String(value)), name);
        figures->addWidget(label, row, 2 * column + 1);
        return label;
    };
    DayLabel = figure(0, 0, "Day", "DayLabel", "---");
    DateLabel = figure(1, 0, "Date", "DateLabel", "---");
    AvgRepetitions = figure(0, 1, "Avg repetitions/day:", "AvgRepetitions", "---");
    AvgNewRepetitions = figure(1, 1, "Avg new items/day:", "AvgNewRepetitions", "---");
    AvgTime = figure(0, 2, "Avg time/day:", "AvgTime", "---");
    MemorizedItems = figure(1, 2, "Memorized:", "MemorizedItems", "---");
    Memory = figure(0, 3, "Memory used:", "Memory", "-");

    Start = named(new QPushButton(QStringLiteral("&Start")), "Start");
    Stop = named(new QPushButton(QStringLiteral("St&op")), "Stop");
    Resume = named(new QPushButton(QStringLiteral("&Resume")), "Resume");
    Close = named(new QPushButton(QStringLiteral("&Close")), "Close");
    Start->setDefault(true);
    // A run must exist before it can be resumed.
    Resume->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {Start, Stop, Resume, Close})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(top);
    layout->addLayout(chartRow);
    layout->addWidget(PaintBox1);
    layout->addLayout(scaleRow);
    layout->addLayout(figures);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    UpdateTimer = named(new QTimer(this), "UpdateTimer");
    UpdateTimer->setInterval(1000);

    connect(Start, &QPushButton::clicked, this, [this] { StartClick(); });
    connect(Stop, &QPushButton::clicked, this, [this] { StopClick(); });
    connect(Resume, &QPushButton::clicked, this, [this] { ResumeClick(); });
    connect(Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(FIBar, &QSlider::valueChanged, this, [this] { FIBarChange(); });
    connect(OnlyRepeat, &QRadioButton::clicked, this, [this] { OnlyRepeatClick(); });
    connect(LearnNew, &QRadioButton::clicked, this, [this] { LearnNewClick(); });
    connect(UpdateTimer, &QTimer::timeout, this, [this] { UpdateTimerTimer(); });
    // Comes last because it writes to the labels and reads the radio buttons created above.
    FormCreate();
}

TSimDlg::~TSimDlg()
{
    // The child widgets, the run and the source still exist in the destructor body, so finalizing
    // may still update the labels.
    FormDestroy();
}

QString TSimDlg::dayDate(int d)
{
    // Day 1 is today, hence the - 1: day 5475 is today's day number plus 5474.
    return FormatDateTime(QStringLiteral("c"), FSource->DayNoToDate(FSource->Today() + d - 1));
}

void TSimDlg::FormCreate()
{
    setFont(MainFormFont());
    // The slider got its value before its signal was connected, so FIBarChange has not run and the
    // same 10 is set here.
    Run().DefaultForgettingIndex = 10;
    LastDate->setText(QStringLiteral("Last date: ") + dayDate(SimulationDays));
    UpdateScaleLabel();
}

void TSimDlg::FormDestroy()
{
    FinalizeSimulation();
}

void TSimDlg::FIBarChange()
{
    // The run reads this setting at every step, so moving the slider during a run affects the days
    // still to come.
    Run().DefaultForgettingIndex = FIBar->value();
    FILabel->setText(QString::number(FIBar->value()) + QLatin1Char('%'));
}

void TSimDlg::OnlyRepeatClick()
{
    ChartType->setText(QStringLiteral("Number of items repeated"));
}

void TSimDlg::LearnNewClick()
{
    ChartType->setText(QStringLiteral("Number of new items memorized"));
}

void TSimDlg::StartClick()
{
    // The planned repetitions are read from the edit only here. Typing a new number during a run,
    // or before Resume, changes nothing until the next Start.
    if (!ValidateSimulationInput())
        return;
    try {
        ResetSimulation();
    } catch (const std::exception &e) {
        UpdateTimer->stop();
        ErrorMsgExc(QStringLiteral("Error running simulation step"), &e);
        return;
    }
    Resume->setEnabled(true);
    UpdateSimulationLabels();
    PaintBox1->Invalidate();
    SimulationStep();
}

void TSimDlg::StopClick()
{
    // A step message may still be waiting in the queue; it finds the timer stopped and does
    // nothing. The calendar is kept so that Resume can go on from it.
    UpdateTimer->stop();
    RestoreCursor();
}

void TSimDlg::ResumeClick()
{
    // The timer must be started before the step, which returns at once while it is inactive.
    UpdateTimer->start();
    UpdateSimulationLabels();
    SimulationStep();
}

void TSimDlg::UpdateTimerTimer()
{
    UpdateSimulationLabels();
}

bool TSimDlg::ValidateSimulationInput()
{
    bool ok = false;
    const int n = RepsPerDayEdit->text().trimmed().toInt(&ok);
    if (ok && n >= MinRepsPerDay && n <= MaxRepsPerDay) {
        Run().RepsPerDay = n;
        return true;
    }
    // A rejected entry, such as 4, 501 or text that is not a number, leaves 100 in the run, but
    // the edit keeps what was typed.
    Run().RepsPerDay = 100;
    InfoMsg(QStringLiteral("Wrong value of planned repetitions per day [%1..%2]").arg(MinRepsPerDay).arg(MaxRepsPerDay));
    RepsPerDayEdit->setFocus();
    return false;
}

void TSimDlg::ResetSimulation()
{
    // Must come first: Reset requires a cleared calendar, and finalizing stops the timer that is
    // started again below.
    FinalizeSimulation();
    Run().Reset(PaintBox1->width());
    UpdateTimer->start();
    UpdateScaleLabel();
}

void TSimDlg::FinalizeSimulation()
{
    try {
        UpdateTimer->stop();
        // Without a loaded calendar there is nothing to free, and the labels keep their text, for
        // instance the dashes before a first run.
        if (!Run().Calendar.Empty()) {
            Run().Calendar.Clear();
            UpdateSimulationLabels();
        }
    } catch (const std::exception &) {
        // The destructor also comes through here, and an exception leaving a destructor would end
        // the program.
        ErrorMsg(QStringLiteral("Error finalizing the learning process"));
    }
}

void TSimDlg::SimulationStep()
{
    try {
        if (!UpdateTimer->isActive())
            return;
        TLearningSimulation &run = Run();
        // After day 5475 has been simulated, the message posted by that step takes the other
        // branch, which frees the calendar and restores the cursor.
        if (run.DayNo < SimulationDays) {
            SetWaitCursor();
            // The strategy and the forgetting indexes take effect from the
            // next day on.
            run.LearnNew = LearnNew->isChecked();
            run.OriginalFI = OriginalFI->isChecked();
            run.RunDay();
            // RunDay can stop the timer through StopRun, so it is tested again. FStepPosted allows
            // one waiting message at a time: after Stop and a quick Resume the old message may
            // still be queued, and a second one would start a parallel chain of steps.
            if (UpdateTimer->isActive() && !FStepPosted) {
                FStepPosted = true;
                PostWindowMessage(this, WM_QV_SIMULATIONSTEP);
            }
        } else {
            FinalizeSimulation();
            RestoreCursor();
        }
    } catch (const std::exception &e) {
        RestoreCursor();
        ErrorMsgExc(QStringLiteral("Error running simulation step"), &e);
    }
}

void TSimDlg::WMSimulationStep()
{
    SimulationStep();
}

bool TSimDlg::event(QEvent *e)
{
    if (e->type() == QEvent::Type(QEvent::User + WM_QV_SIMULATIONSTEP)) {
        // Cleared before the step runs; otherwise the step would take its own message for one
        // still waiting, post nothing, and the run would halt.
        FStepPosted = false;
        WMSimulationStep();
        return true;
    }
    return QDialog::event(e);
}

void TSimDlg::UpdateSimulationLabels()
{
    const TLearningSimulation &run = Run();
    Memory->setText(FreeHeapText());
    DayLabel->setText(QString::number(run.DayNo));
    try {
        DateLabel->setText(dayDate(run.DayNo));
    } catch (const std::exception &) {
        // A day that cannot be turned into a date costs only this label; the other figures are
        // still updated.
        DateLabel->setText(QStringLiteral("---"));
    }
    AvgRepetitions->setText(FormatFloat(QStringLiteral("0.00"), run.AverageRepetitions));
    AvgNewRepetitions->setText(FormatFloat(QStringLiteral("0.00"), run.AverageNewRepetitions));
    // New items do not count in the time.
    const double seconds = std::clamp(FSource->AverageRepetitionTime(), 1.0, 20.0);
    // The mean is held between 1 and 20 seconds per repetition. With 120 repetitions a day at 10
    // seconds the result is 20.0 min; a mean of 0 counts as 1 second.
    AvgTime->setText(FormatFloat(QStringLiteral("0.0"), run.AverageRepetitions * seconds / 60) + QStringLiteral(" min"));
    MemorizedItems->setText(QString::number(run.Memorized));
}

void TSimDlg::UpdateScaleLabel()
{
    HundredPercent->setText(QStringLiteral("100% is equivalent to ") + QString::number(Round(Run().MaxHPoints))
                            + QLatin1Char(' ')
                            + (OnlyRepeat->isChecked() ? QStringLiteral("repetitions") : QStringLiteral("new items")));
}

// ---- The chart ----

void TSimDlg::PaintBox1Paint(QImage &canvas)
{
    {
        // The inner block ends this painter before the helpers below open their own, because an
        // image can have only one active painter at a time.
        QPainter painter(&canvas);
        painter.fillRect(canvas.rect(), QColor(0, 255, 0));
    }
    // Every repaint widens the scale a little.
    int64_t step = AxisStep(Run().MaxHPoints);
    if (Run().Calendar.Empty())
        return;
    // Keeps the remainder below from dividing by zero.
    if (step < 1)
        step = 1;
    // With a scale of 12.4 and a step of 5, lines are drawn at 5 and 10.
    for (int v = 1; v <= Round(Run().MaxHPoints); ++v)
        if (v % step == 0)
            DrawGridLine(canvas, v);
    // Bars go over the grid and year marks over the bars. Points not reached yet are 0, and their
    // line falls on y = height, just below the last pixel row.
    for (int x = 1; x <= SimulationPoints; ++x) {
        drawBar(canvas, x);
        if (Run().YearPoints[size_t(x)] != 0)
            drawYearMark(canvas, x, Run().YearPoints[size_t(x)]);
    }
}

void TSimDlg::DrawGridLine(QImage &canvas, int value)
{
    const int h = canvas.height(), w = canvas.width();
    // The full scale value lies 3 pixels below the top edge. At height 218 and scale 10, the value
    // 4 is 86 pixels high, so y is 132. drawBar uses the same formula, which keeps bars and grid
    // lines aligned.
    const int y = h - int(Round((h - 3) / Run().MaxHPoints * value));
    QPainter painter(&canvas);
    painter.setPen(Qt::yellow);
    painter.drawLine(0, y, w, y);
    painter.setPen(Qt::black);
    textAt(painter, w - 60, y - 5, QString::number(value));
}

void TSimDlg::drawBar(QImage &canvas, int x)
{
    const int h = canvas.height();
    // Tested before Points is indexed, as its valid points are 1 to 800.
    if (x > canvas.width() || x < 1 || x > SimulationPoints)
        return;
    const int top = h - int(Round((h - 3) / Run().MaxHPoints * Run().Points[size_t(x)]));
    QPainter painter(&canvas);
    painter.setPen(Qt::black);
    painter.drawLine(x, h, x, top);
}

void TSimDlg::drawYearMark(QImage &canvas, int x, int year)
{
    if (x > canvas.width())
        return;
    QPainter painter(&canvas);
    painter.setPen(Qt::yellow);
    painter.drawLine(x, 0, x, canvas.height());
    painter.setPen(Qt::black);
    textAt(painter, x + 3, 3, QString::number(year));
}

void TSimDlg::DrawBar(int x)
{
    // Adds just the new bar to the existing canvas, so a simulated day does not need the whole
    // chart redrawn.
    drawBar(PaintBox1->Canvas(), x);
    PaintBox1->update();
}

void TSimDlg::DrawYearMark(int x, int year)
{
    drawYearMark(PaintBox1->Canvas(), x, year);
    PaintBox1->update();
}

void TSimDlg::ScaleChanged()
{
    UpdateScaleLabel();
    // Bars already on the canvas were drawn to the old scale, so all of them have to be drawn
    // again.
    PaintBox1->Invalidate();
}

void TSimDlg::StopRun()
{
    // Stopping the timer is enough: the step that called RunDay sees it inactive and posts no
    // further message.
    UpdateTimer->stop();
}

void ShowLearningSimulation(QWidget *owner)
{
    // Owned here, so the dialog is destroyed on return, which also finalizes a run still in
    // progress when it was closed.
    std::unique_ptr<TSimDlg> dialog;
    try {
        dialog = std::make_unique<TSimDlg>(owner);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot start the simulation of the learning process"), &e);
        return;
    }
    ShowModal(dialog.get());
}
