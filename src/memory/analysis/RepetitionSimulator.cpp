/*
 * Searches at random for good repetition schedules of one item and shows the records it finds. The
 * item's present state is loaded once; then each sample changes one entry of the shared schedule,
 * replays the future from that state and compares the outcome with the best stability and the
 * lowest repetition count so far. The search runs on the GUI thread inside the Simulate handler
 * and handles pending events between samples, which is how Stop or closing the dialog can clear
 * the running flag and end it.
 */
#include "memory/analysis/RepetitionSimulator.h"

#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/numeric/RandomNumbers.h"
#include "core/text/NumberDateFormat.h"
#include "database/Database.h"
#include "memory/history/HistoryCollection.h"
#include "memory/model/MemoryCategories.h"
#include "memory/analysis/AnalysisFiles.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/Rounding.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

// Entries are percentages kept as bytes. The caller's array is changed in place and no earlier
// version is kept.
void MutateSchedule(TFIArray &schedule)
{
    if (schedule.isEmpty())
        return;
    const int p = RandomInt(int(schedule.size()));
    const double u = Random();
    uint8_t entry = uint8_t(schedule[p]);
    entry = u > 0.5 ? uint8_t(entry + 1) : uint8_t(entry - 1);
    if (entry < 3)
        entry = 30;
    else if (entry > 30)
        entry = 3;
    schedule[p] = char(entry);
}

TRepSimDlg::TRepSimDlg(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("RepSimDlg"));
    setWindowTitle(QStringLiteral("Repetition simulator"));
    auto *grid = new QGridLayout(this);
    const auto caption = [&](const char *text, int row) {
        grid->addWidget(new QLabel(QString::fromLatin1(text), this), row, 0);
    };
    const auto field = [&](QLabel *&label, const char *name, const char *text, int row) {
        label = new QLabel(QString::fromLatin1(text), this);
        label->setObjectName(QString::fromLatin1(name));
        grid->addWidget(label, row, 1);
    };
    caption("Period [years]", 0);
    PeriodEdit = new QLineEdit(QStringLiteral("30.0"), this);
    PeriodEdit->setObjectName(QStringLiteral("PeriodEdit"));
    grid->addWidget(PeriodEdit, 0, 1);
    caption("Max forgetting index [%]", 1);
    MaxFIEdit = new QLineEdit(QStringLiteral("25"), this);
    MaxFIEdit->setObjectName(QStringLiteral("MaxFIEdit"));
    grid->addWidget(MaxFIEdit, 1, 1);
    caption("Best stability", 2);
    field(BestStabilityL, "BestStabilityL", "0 days", 2);
    caption("Minimum repetitions", 3);
    field(MinimumRepsL, "MinimumRepsL", "1", 3);
    caption("Samples tested", 4);
    field(SamplesL, "SamplesL", "0", 4);
    const auto button = [&](const char *text, const char *name, int column) {
        auto *b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // Keeps Enter in one of the edit fields from pressing a button of the dialog.
        b->setAutoDefault(false);
        grid->addWidget(b, 5, column);
        return b;
    };
    Simulate = button("Simulate", "Button1", 0);
    Stop = button("Stop", "Button3", 1);
    Close = button("Close", "Button2", 2);
    connect(Simulate, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Stop, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Close, &QPushButton::clicked, this, [this] { Button2Click(); });
    // With this policy Qt builds the context menu from the actions added to the dialog.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *closeItem = new QAction(QStringLiteral("Close"), this);
    closeItem->setObjectName(QStringLiteral("MIClose"));
    connect(closeItem, &QAction::triggered, this, [this] { MICloseClick(); });
    addAction(closeItem);
    FormCreate();
}

TRepSimDlg::~TRepSimDlg() = default;

void TRepSimDlg::FormCreate()
{
    // In days: 30 years of 365 days.
    ThePeriod = 10950;
}

void TRepSimDlg::Button1Click()
{
    try {
        RunSimulation();
    } catch (const std::exception &e) {
        // After a failure the search counts as stopped, and the report is released without being
        // opened.
        RunningSimulation = false;
        ReportFile.reset();
        ErrorMsg(ExceptionMessage(&e));
    }
}

void TRepSimDlg::Button3Click()
{
    RunningSimulation = false;
}

void TRepSimDlg::Button2Click()
{
    reject();
}

void TRepSimDlg::reject()
{
    RunningSimulation = false;
    QDialog::reject();
}

void TRepSimDlg::MICloseClick()
{
    Button2Click();
}

bool TRepSimDlg::PrepareSimulation()
{
    try {
        ElementNo = Services().ElementWindow().TheElement();
        R = 0;
        Diff = 0.5;
        TItemPresentState state;
        // No message is given here: RunSimulation simply returns and no report is created.
        if (!PresentItemState(ElementNo, state))
            return false;
        LastDate = state.lastDate;
        IntPassed = state.t;
        RepCount = state.reps;
        SNow = state.S;
        // S is the working value that a sample changes; SNow keeps the starting point for the next
        // one.
        S = SNow;
        R = state.R;
        Diff = state.D;
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot find optimum repetition schedules"), &e);
        return false;
    }
}

void TRepSimDlg::RunSimulation()
{
    // Every search starts from an empty schedule, so its first sample uses 10% throughout.
    FIArray.clear();
    if (!PrepareSimulation())
        return;
    RunningSimulation = true;
    ReportPath = AnalysisReportsFolder() + QStringLiteral("/simulation ") + QString::number(ElementNo)
                 + QStringLiteral(".txt");
    ReportFile = std::make_unique<TAnalysisReport>(ReportPath);
    Samples = 0;
    SMax = 0;
    // Higher than any expected count, so the first sample normally sets both records.
    MinRepCount = 1000;
    do {
        SimulateSample();
        // Lets the clicks on Stop and Close through. At least one sample is complete before the
        // flag is tested.
        QCoreApplication::processEvents();
    } while (RunningSimulation);
    // Taken out of the member first, so ReportFile is already empty while the report is closed and
    // opened.
    std::unique_ptr<TAnalysisReport> report = std::move(ReportFile);
    report->CloseAndOpen();
}

void TRepSimDlg::SimulateSample()
{
    const QString crlf = QStringLiteral("\r\n");
    int i = 1;
    // The trial starts at the last repetition, not today, so its first interval replaces the one
    // now running. The horizon is counted from today.
    double date = LastDate;
    ++Samples;
    S = SNow;
    // The change is kept whether or not the sample does better, so the search wanders on and does
    // not return to its best schedule.
    MutateSchedule(FIArray);
    QString trial;
    const double horizon = HistoryCollection().ClockNow() + ThePeriod;
    for (;;) {
        // The schedule grows on demand. Entries beyond the end of a shorter trial stay in the
        // array, so a change may fall on one that the next trial does not use.
        if (FIArray.size() < i)
            FIArray.append(char(10));
        R = 1 - uint8_t(FIArray[i - 1]) / 100.0;
        // Solves R = e^(-DecayConstant * t / S) for t, the day on which retrievability has fallen
        // to the planned level. An entry of 10 means R = 0.9.
        auto interval = int32_t(Round(-std::log(R) * S / DecayConstant));
        // A stability too low for the index gives no interval at all; a day
        // at least keeps every trial moving towards the horizon.
        if (interval < 1)
            interval = 1;
        date += interval;
        double SNew = S;
        SimulateRepetitionStep(1, 0, 4, interval, Diff, S, R, SNew);
        S = SNew;
        trial += QStringLiteral("Rep=") + QString::number(RepCount + i) + QStringLiteral(" Date=")
                 + FormatDateTime(QStringLiteral("mmm dd, yyyy"), date) + QStringLiteral(" Int=")
                 + FormatInterval(interval) + QStringLiteral(", S=") + FormatInterval(S) + QStringLiteral(", R=")
                 + FormatFloat(QStringLiteral("0.##"), R) + crlf;
        // The repetition that crosses the horizon is still counted in i and in the final
        // stability.
        if (date > horizon)
            break;
        ++i;
    }
    trial += QStringLiteral("OUTCOME=") + FormatInterval(S) + QStringLiteral(" Reps=") + QString::number(i)
             + QStringLiteral(" Sample=") + QString::number(Samples) + crlf;
    for (int j = 0; j < i; ++j)
        trial += QString::number(uint8_t(FIArray[j])) + u' ';
    trial += crlf;
    bool better = false;
    // Only a strict improvement counts, so equal outcomes are not written again. A sample that
    // wins on both measures is written under both headings.
    if (S > SMax) {
        if (ReportFile)
            ReportFile->Write(QStringLiteral("BEST STABILITY:") + crlf + trial);
        BestStabilityL->setText(FormatInterval(S));
        SMax = S;
        better = true;
    }
    if (i < MinRepCount) {
        if (ReportFile)
            ReportFile->Write(QStringLiteral("LOWEST COST:") + crlf + trial);
        MinimumRepsL->setText(QString::number(i));
        MinRepCount = i;
        better = true;
    }
    if (better || Samples % 1000 == 0)
        SamplesL->setText(QString::number(Samples));
}

void ShowRepetitionSimulator(QWidget *owner)
{
    TRepSimDlg dialog(owner);
    ShowModal(&dialog);
}
