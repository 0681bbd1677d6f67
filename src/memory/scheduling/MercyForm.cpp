// The mercy rescheduling window.
#include "memory/scheduling/MercyForm.h"

#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/numeric/Queue.h"
#include "database/Database.h"
#include "database/DisplayColours.h"
#include "memory/MemoryServices.h"
#include "memory/scheduling/SortDialogs.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/NamedWidget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Lets the user adjust the shared mercy plan and start the run. The constructor binds the plan to
// the collection, and from then on the edits are only a view of it: ReadAndCompute moves their
// texts into the plan, computes and writes the results back through ShowValues. OKClick does the
// same once more before it runs the rescheduling. ShowMercyRescheduling sets the opening values,
// shows the window and passes on the number rescheduled.
QString shortDate(int day)
{
    TDatabase *db = Database();
    return db && db->Opened() ? db->DayNoToShortDate(day) : QString();
}

} // namespace

// Only builds and binds; the edits stay empty until ShowValues is called, which the opener does
// after computing the plan.
TMercyForm::TMercyForm(TMercyVariant variant, TQueue *subset, QWidget *owner)
    : QDialog(owner), MercyVariant(variant), SubsetQueue(subset)
{
    setObjectName(QStringLiteral("MercyForm"));
    setWindowTitle(QStringLiteral("Mercy rescheduling"));
    TodayLabel = named(new QLabel, "TodayLabel");
    OutstandingLabel = named(new QLabel, "OutstandingLabel");
    PerDayEdit = named(new QLineEdit, "PerDayEdit");
    PeriodEdit = named(new QLineEdit, "PeriodEdit");
    CollectEdit = named(new QLineEdit, "CollectEdit");
    PeriodDate = named(new QLabel, "PeriodDate");
    CollectLabel = named(new QLabel(QStringLiteral("Collecting period (days)")), "CollectLabel");
    CollectDate = named(new QLabel, "CollectDate");
    ToReschedule = named(new QLabel, "ToReschedule");
    FutureCheckBox = named(new QCheckBox(QStringLiteral("Consider &future repetitions")), "FutureCheckBox");
    Memo = named(new QTextEdit, "Memo");
    Memo->setReadOnly(true);
    Update = named(new QPushButton(QStringLiteral("Update")), "Update");
    OK = named(new QPushButton(QStringLiteral("OK")), "OK");
    Cancel = named(new QPushButton(QStringLiteral("Cancel")), "Cancel");
    Criteria = named(new QPushButton(QStringLiteral("Criteria")), "Criteria");

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Today")), 0, 0);
    grid->addWidget(TodayLabel, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Outstanding")), 1, 0);
    grid->addWidget(OutstandingLabel, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Elements per day")), 2, 0);
    grid->addWidget(PerDayEdit, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Rescheduling period (days)")), 3, 0);
    grid->addWidget(PeriodEdit, 3, 1);
    grid->addWidget(PeriodDate, 3, 2);
    grid->addWidget(CollectLabel, 4, 0);
    grid->addWidget(CollectEdit, 4, 1);
    grid->addWidget(CollectDate, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("Elements to reschedule")), 5, 0);
    grid->addWidget(ToReschedule, 5, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Criteria);
    buttons->addStretch(1);
    for (QPushButton *b : {Update, OK, Cancel})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(FutureCheckBox);
    layout->addWidget(Memo, 1);
    layout->addLayout(buttons);

    // Qt sends textEdited for the user's typing but not for setText, so ShowValues can fill the
    // edits without marking them as changed.
    connect(PerDayEdit, &QLineEdit::textEdited, this, [this] {
        FPerDayChanged = true;
        editChanged();
    });
    connect(PeriodEdit, &QLineEdit::textEdited, this, [this] {
        FPeriodChanged = true;
        editChanged();
    });
    connect(CollectEdit, &QLineEdit::textEdited, this, [this] {
        FCollectChanged = true;
        editChanged();
    });
    connect(Update, &QPushButton::clicked, this, [this] { UpdateClick(); });
    connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Criteria, &QPushButton::clicked, this, [this] { CriteriaClick(); });
    connect(FutureCheckBox, &QCheckBox::clicked, this, [this] { FutureCheckBoxClick(); });

    TMercyPlan &plan = MercyPlan();
    // Has to come before the labels are filled, as it sets the plan's day for today.
    BindMercyPlan(plan, variant, subset);
    TodayLabel->setText(shortDate(plan.Today));
    if (TDatabase *db = Database(); db && db->Opened())
        OutstandingLabel->setText(OutstandingCountStr(*db));
    FutureCheckBox->setEnabled(variant == mmOutstanding);
    // The plan keeps this flag between openings, so a choice made in the outstanding variant must
    // be cleared here; a subset has no collecting period to extend.
    if (variant != mmOutstanding)
        plan.F = false;
    FutureCheckBox->setChecked(plan.F);
    for (QWidget *w : std::initializer_list<QWidget *>{CollectEdit, CollectLabel, CollectDate})
        w->setEnabled(plan.F);
    OK->setDefault(true);
}

void TMercyForm::editChanged()
{
    // After typing, Enter should first show the consequences of the new value, so the default
    // moves from OK to Update.
    Update->setDefault(true);
}

void TMercyForm::ReadAndCompute()
{
    TMercyPlan &plan = MercyPlan();
    plan.ReadEdits(PerDayEdit->text(), FPerDayChanged, PeriodEdit->text(), FPeriodChanged, CollectEdit->text(),
                   FCollectChanged);
    // The flags are dropped once read, so the next round is driven by what is typed from now on;
    // if nothing is, the plan keeps its driver.
    FPerDayChanged = FPeriodChanged = FCollectChanged = false;
    plan.Compute();
    // Writing everything back also shows the limits that were applied: a rescheduling period typed
    // as 4000 comes back as 3650.
    ShowValues();
}

void TMercyForm::ShowValues()
{
    const TMercyPlan &plan = MercyPlan();
    PerDayEdit->setText(QString::number(plan.N));
    PeriodEdit->setText(QString::number(plan.R));
    // Today is the first day of the period, so a period of 1 shows today's date.
    PeriodDate->setText(shortDate(plan.Today + plan.R - 1));
    CollectEdit->setText(QString::number(plan.G));
    CollectDate->setText(shortDate(plan.Today + plan.G - 1));
    ToReschedule->setText(QString::number(plan.A));
    // The text is escaped before the line ends are replaced; the other way round the break tags
    // themselves would be escaped and shown as text.
    Memo->setHtml(QStringLiteral("<b>") + plan.Summary().toHtmlEscaped().replace(QStringLiteral("\r\n"),
                                                                                 QStringLiteral("<br>"))
                  + QStringLiteral("</b>"));
}

void TMercyForm::UpdateClick()
{
    ReadAndCompute();
    OK->setDefault(true);
    OK->setFocus();
}

void TMercyForm::OKClick()
{
    // Computes again so that values typed without pressing Update still count in the run.
    ReadAndCompute();
    // With nothing to reschedule the window stays open for other values instead of closing as
    // accepted.
    if (MercyPlan().A == 0)
        return;
    Rescheduled = RunMercyRescheduling(MercyPlan(), SubsetQueue);
    accept();
}

void TMercyForm::CriteriaClick()
{
    ShowMercyOptions();
    // New criteria do not start a computation by themselves; focus and default go to Update as the
    // next step.
    Update->setDefault(true);
    Update->setFocus();
}

void TMercyForm::FutureCheckBoxClick()
{
    TMercyPlan &plan = MercyPlan();
    // The flag must be in the plan before ReadAndCompute, because it decides which walk is used
    // and whether the collecting period may exceed the rescheduling period.
    plan.F = FutureCheckBox->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{CollectEdit, CollectLabel, CollectDate})
        w->setEnabled(plan.F);
    ReadAndCompute();
    // The collecting period is shown equal to the rescheduling period as a starting point. No
    // changed flag is set, but the text is still read into the plan at the next computation,
    // without making it the driver.
    CollectEdit->setText(PeriodEdit->text());
    CollectDate->setText(PeriodDate->text());
}

void TMemoryModelServices::ShowMercyRescheduling(int variant, TQueue *subset)
{
    MercyRescheduled = 0;
    TElementWindowServices &window = Services().ElementWindow();
    {
        TWaitCursor wait;
        window.ExecuteUncommittedRepetition();
    }
    // Any value other than mmSubset is treated as the outstanding variant, and the queue is then
    // ignored.
    const TMercyVariant kind = variant == mmSubset ? mmSubset : mmOutstanding;
    {
        TMercyForm form(kind, kind == mmSubset ? subset : nullptr, window.DialogOwner());
        TMercyPlan &plan = MercyPlan();
        // Set after the form exists, since its constructor binds the plan that Compute reads. Each
        // opening thus starts from a period of one day, where the elements per day equal the
        // number collected: 35 elements show as 35 per day. The choice about future repetitions is
        // not reset here.
        plan.Driver = mdReschedulingPeriod;
        plan.R = 1;
        plan.G = 1;
        plan.Compute();
        form.ShowValues();
        ShowModal(&form);
        // Taken while the form still exists; it is destroyed at the end of this block, before the
        // focus returns to the element window.
        MercyRescheduled = form.Rescheduled;
    }
    window.SetDefaultFocus();
}
