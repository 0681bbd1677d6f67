/*
 * Changes the priorities of a subset of elements by a factor, by even spacing or by a proportional
 * fit into a range. PrepareSpreadPriorities shows the dialog, checks the range and stores the
 * limits, factor and step in the shared SubsetOperationRecord; SpreadPriority then reads that
 * record for each element, so it relies on a preparation that returned true. In the dialog,
 * percentages, queue positions and the step describe the same range, and an edit to one recomputes
 * the others. Two flags mark the time in which the code itself writes these edits. Smaller
 * percentages mean higher priority throughout.
 */
#include "memory/priority/SpreadPriorities.h"

#include "core/Fonts.h"
#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "core/text/NumberDateFormat.h"
#include "memory/priority/Priority.h"
#include "memory/priority/DialogControls.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/Numbers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

// The last accepted choice, kept while the program runs. A cancelled dialog leaves these values
// alone.
double SpreadChange = 100, SpreadMinimum = 0, SpreadMaximum = 100;

// Turns the raw dialog values into usable ones. The kind is 0 for increase, 1 for decrease and 2
// for spread; adjust matters only for kind 2 and limit only for the other two.
TSpreadChoice ReadSpreadChoice(int kind, bool adjust, bool limit, double change, double minimum, double maximum)
{
    TSpreadChoice c;
    c.Op = kind == 0 ? noIncreasePriority : kind == 1 ? noDecreasePriority : adjust ? noFitPriority : noSpreadPriority;
    c.Change = change;
    c.Minimum = minimum;
    c.Maximum = maximum;
    if (kind != 2 && !limit) {
        c.Minimum = 0;
        c.Maximum = 100;
    }
    if (kind == 2) {
        c.Change = 0;
        // Equal limits would leave no range to spread over, so 40 and 40 become 39.9 and 40.1.
        // This has to come before the clamps, which bring a value pushed below 0 or above 100 back
        // into range.
        if (c.Minimum == c.Maximum) {
            c.Minimum -= 0.1;
            c.Maximum += 0.1;
        }
    }
    // The two clamps differ on purpose of range: the lower limit cannot end above 99, nor the
    // upper one at 0. Limits given in reverse, such as 80 and 20, are swapped to 20 and 80
    // afterwards.
    c.Minimum = std::clamp(c.Minimum, 0.0, 99.0);
    c.Maximum = std::clamp(c.Maximum, 0.0001, 100.0);
    c.Change = std::clamp(c.Change, 0.0, 1000.0);
    if (c.Minimum > c.Maximum)
        std::swap(c.Minimum, c.Maximum);
    return c;
}

// The whole number of queue positions between neighbours, as the dialog shows it. Positions 1 to
// 100 for 12 elements give 100 / 11, cut to 9; for 200 elements they give 0, meaning there is not
// enough room. The result -1 stands for a subset with no neighbours, and the early return also
// avoids a division by zero.
int SpreadDialogStep(double minimum, double maximum, int subsetSize, int queueSize)
{
    if (subsetSize < 2)
        return -1;
    const int a = PriorityToPositionIn(minimum, queueSize);
    const int b = PriorityToPositionIn(maximum, queueSize);
    return int(std::trunc(double(b - a + 1) / (subsetSize - 1)));
}

// Computes the new priority of one element from its present priority p and the prepared record,
// without changing either. An operation outside the four cases returns p, capped at MaxRange.
double SpreadPriorityValue(const TSubsetOperationRecord &r, double p)
{
    double x = p;
    switch (r.Executing) {
    case noSpreadPriority:
        // NODone counts from 1 here, so the first element lands on MinRange. With MinRange 10 and
        // a step of 2, the third gets 14. The present priority plays no part.
        x = (r.NODone - 1) * r.NOOrdStep + r.MinRange;
        break;
    case noFitPriority:
        // Maps PMin..PMax linearly onto MinRange..MaxRange. With 20..60 mapped onto 0..10, a
        // priority of 30 becomes 2.5. Equal ends would divide by zero, so then the result is
        // MinRange.
        x = r.PMax == r.PMin ? r.MinRange : r.MinRange + (r.MaxRange - r.MinRange) * (p - r.PMin) / (r.PMax - r.PMin);
        break;
    case noIncreasePriority:
        // A change of 50 takes 40 to 20. The outer min leaves an element already below MinRange in
        // place: with limits 30..100, 20 is halved to 10, clamped to 30 and then returned as 20.
        x = std::min(std::clamp(p * r.PriorityChange / 100, r.MinRange, r.MaxRange), p);
        break;
    case noDecreasePriority:
        // The change is again a percentage of p, now 100 or more on the dialog's bar: 150 takes 40
        // to 60.
        x = std::max(std::clamp(p * r.PriorityChange / 100, r.MinRange, r.MaxRange), p);
        break;
    default:
        break;
    }
    // The step may have been raised to one queue place in PrepareSpreadPriorities, so the last
    // elements of an even spread could pass the upper limit. They stop at MaxRange instead.
    return std::min(x, r.MaxRange);
}

// Refuses a range with fewer queue positions than the subset has elements: positions 11 to 60 hold
// 50, so a subset of 51 is turned down with a message. For a proportional fit it also measures
// PMin and PMax, which SpreadPriorityValue needs, so it must run before the first element is
// changed.
bool CheckSpreadRange(TQueue &queue, double minimum, double maximum)
{
    TSubsetOperationRecord &r = SubsetOperationRecord;
    const int a = PriorityToPosition(minimum), b = PriorityToPosition(maximum);
    if (b - a + 1 < queue.Size) {
        ErrorMsg(QStringLiteral("Too many elements to fit the priority range!\r\nPriority positions from: ") +
                 QString::number(a) + QStringLiteral(" to ") + QString::number(b) + QStringLiteral("\r\n") +
                 QStringLiteral("Queue size: ") + QString::number(queue.Size));
        return false;
    }
    if (r.Executing == noFitPriority) {
        TDatabase *db = Database();
        // The bounds start at opposite ends so that the first memorized element sets both. If the
        // subset has no memorized element, they stay at 100 and 0.
        r.PMin = 100;
        r.PMax = 0;
        std::unique_ptr<TProgressBox> box;
        // The box appears only for more than 3,000 elements and is updated at each thousandth.
        if (queue.Size > 3000) {
            box = std::make_unique<TProgressBox>();
            box->Show(QStringLiteral("Verifying priorities"), queue.Size);
        }
        for (int i = 1; i <= queue.Size; ++i) {
            const int element = queue.GetItem(i);
            if (db && db->IsMemorized(element)) {
                const double p = GetElementPriority(element);
                r.PMin = std::min(r.PMin, p);
                r.PMax = std::max(r.PMax, p);
            }
            if (box && i % 1000 == 0)
                box->ShowDone(i);
        }
    }
    return true;
}

// Returns false on cancel or when the range is too small. The dialog has by then stored the
// operation in Executing, but the limits, factor and step of the record are written only once
// every check has passed.
bool PrepareSpreadPriorities(TQueue &queue)
{
    TSubsetOperationRecord &r = SubsetOperationRecord;
    if (!ShowSpreadPrioritiesDialog(SpreadChange, SpreadMinimum, SpreadMaximum))
        return false;
    // Only the two operations that lay the subset out over the range need room for it; increase
    // and decrease skip the check.
    if ((r.Executing == noSpreadPriority || r.Executing == noFitPriority) &&
        !CheckSpreadRange(queue, SpreadMinimum, SpreadMaximum))
        return false;
    r.MinRange = SpreadMinimum;
    r.MaxRange = SpreadMaximum;
    r.PriorityChange = SpreadChange;
    // One element has no neighbour, and the division by queue.Size - 1 below would fail for it.
    if (queue.Size < 2) {
        r.NOOrdStep = 0;
    } else {
        TDatabase *db = Database();
        const int n = db && db->PQueue ? db->PQueue->Size : 0;
        // There is one gap fewer than there are elements: 11 elements over 10..20 are 1 apart. The
        // step is then raised to at least one place of the collection's whole queue, which is 0.25
        // for a queue of 400.
        r.NOOrdStep = (r.MaxRange - r.MinRange) / (queue.Size - 1);
        if (n > 0)
            r.NOOrdStep = std::max(r.NOOrdStep, 100.0 / n);
    }
    return true;
}

// The test relies on the order of the status values: esDismissed and everything after it is left
// untouched. The present priority is read just before it is replaced.
void SpreadPriority(int element, int status)
{
    if (status >= esDismissed)
        return;
    SetElementPriority(element, SpreadPriorityValue(SubsetOperationRecord, GetElementPriority(element)));
}

// The arguments supply the starting limits and receive the choice, but only on OK. The operation
// does not come back through them; it goes straight into SubsetOperationRecord.
bool ShowSpreadPrioritiesDialog(double &change, double &minimum, double &maximum)
{
    auto dialog = std::make_unique<TSpreadPrioritiesDlg>();
    dialog->MinPercentEdit->setText(FormatFloat(QStringLiteral("0.####"), minimum));
    dialog->MaxPercentEdit->setText(FormatFloat(QStringLiteral("0.####"), maximum));
    // Must follow the two setText calls, since FormShow reads the limits from these edits to work
    // out the positions and the step.
    dialog->FormShow();
    if (ShowModal(dialog.get()) != QDialog::Accepted)
        return false;
    const TSpreadChoice choice = dialog->ReadDialog();
    SubsetOperationRecord.Executing = choice.Op;
    change = choice.Change;
    minimum = choice.Minimum;
    maximum = choice.Maximum;
    return true;
}

// ---- The dialog ----

namespace {

// Callers must look at ok before using the value; most put in a default of their own for
// unreadable text.
double number(const QLineEdit *e, bool &ok)
{
    double x = 0;
    ok = TryStrToFloat(e->text().trimmed(), x);
    return x;
}

} // namespace

TSpreadPrioritiesDlg::TSpreadPrioritiesDlg(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("SpreadPrioritiesDlg"));
    setWindowTitle(QStringLiteral("Modify Priorities"));
    auto *group = new QGroupBox(QStringLiteral("Modify subset priorities"), this);
    group->setObjectName(QStringLiteral("ModifyGroup"));
    // The three buttons share one parent, which makes them exclude each other; kind() depends on
    // that.
    IncreaseBtn = new QRadioButton(QStringLiteral("&Increase"), group);
    IncreaseBtn->setObjectName(QStringLiteral("IncreaseBtn"));
    DecreaseBtn = new QRadioButton(QStringLiteral("&Decrease"), group);
    DecreaseBtn->setObjectName(QStringLiteral("DecreaseBtn"));
    SpreadBtn = new QRadioButton(QStringLiteral("&Spread"), group);
    SpreadBtn->setObjectName(QStringLiteral("SpreadBtn"));
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(IncreaseBtn);
    groupLayout->addWidget(DecreaseBtn);
    groupLayout->addWidget(SpreadBtn);

    ChangeLabel = new QLabel(QStringLiteral("&Change (%)"), this);
    ChangeLabel->setObjectName(QStringLiteral("ChangeLabel"));
    ChangeEdit = NamedEdit(this, "ChangeEdit");
    ChangeLabel->setBuddy(ChangeEdit);
    ChangeBar = new QSlider(Qt::Horizontal, this);
    ChangeBar->setObjectName(QStringLiteral("ChangeBar"));
    ChangeBar->setTickPosition(QSlider::TicksBelow);
    LowLabel = new QLabel(this);
    LowLabel->setObjectName(QStringLiteral("LowLabel"));
    HighLabel = new QLabel(this);
    HighLabel->setObjectName(QStringLiteral("HighLabel"));
    StepLabel = new QLabel(QStringLiteral("&Step"), this);
    StepLabel->setObjectName(QStringLiteral("StepLabel"));
    StepEdit = NamedEdit(this, "StepEdit");
    StepLabel->setBuddy(StepEdit);
    MinPercentEdit = NamedEdit(this, "MinPercentEdit");
    MaxPercentEdit = NamedEdit(this, "MaxPercentEdit");
    MinPositionEdit = NamedEdit(this, "MinPositionEdit");
    MaxPositionEdit = NamedEdit(this, "MaxPositionEdit");
    LimitChanges = new QCheckBox(QStringLiteral("Limit changes"), this);
    LimitChanges->setObjectName(QStringLiteral("LimitChanges"));
    LimitChanges->setChecked(true);
    AdjustInProportion = new QCheckBox(QStringLiteral("Adjust in proportion"), this);
    AdjustInProportion->setObjectName(QStringLiteral("AdjustInProportion"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto *grid = new QGridLayout;
    grid->addWidget(ChangeLabel, 0, 0);
    grid->addWidget(ChangeEdit, 0, 1);
    grid->addWidget(StepLabel, 0, 2);
    grid->addWidget(StepEdit, 0, 3);
    auto *bar = new QHBoxLayout;
    bar->addWidget(LowLabel);
    bar->addWidget(ChangeBar, 1);
    bar->addWidget(HighLabel);
    grid->addLayout(bar, 1, 0, 1, 4);
    auto *percent = new QLabel(QStringLiteral("Pe&rcent"), this);
    percent->setBuddy(MinPercentEdit);
    auto *position = new QLabel(QStringLiteral("&Position"), this);
    position->setBuddy(MinPositionEdit);
    grid->addWidget(new QLabel(QStringLiteral("Minimum"), this), 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Maximum"), this), 2, 2);
    grid->addWidget(percent, 3, 0);
    grid->addWidget(MinPercentEdit, 3, 1);
    grid->addWidget(MaxPercentEdit, 3, 2);
    grid->addWidget(position, 4, 0);
    grid->addWidget(MinPositionEdit, 4, 1);
    grid->addWidget(MaxPositionEdit, 4, 2);
    grid->addWidget(LimitChanges, 5, 0, 1, 2);
    grid->addWidget(AdjustInProportion, 5, 2, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // A radio button's clicked signal is not sent by setChecked, which is why FormShow calls the
    // click handlers itself.
    connect(IncreaseBtn, &QRadioButton::clicked, this, [this] { IncreaseClick(); });
    connect(DecreaseBtn, &QRadioButton::clicked, this, [this] { DecreaseClick(); });
    connect(SpreadBtn, &QRadioButton::clicked, this, [this] { SpreadClick(); });
    connect(LimitChanges, &QCheckBox::clicked, this, [this] { LimitChangesClick(); });
    // textChanged also fires when code sets the text, so the ChangeEdit and ChangeBar handlers
    // block each other's signals. The edits below use textEdited, which fires only for the user's
    // typing.
    connect(ChangeEdit, &QLineEdit::textChanged, this, [this] { ChangeEditChange(); });
    connect(ChangeBar, &QSlider::valueChanged, this, [this] { ChangeBarChange(); });
    connect(MinPositionEdit, &QLineEdit::textEdited, this, [this] { MinPositionEditChange(); });
    connect(MaxPositionEdit, &QLineEdit::textEdited, this, [this] { MaxPositionEditChange(); });
    connect(MinPercentEdit, &QLineEdit::textEdited, this, [this] { MinPercentEditChange(); });
    connect(MaxPercentEdit, &QLineEdit::textEdited, this, [this] { MaxPercentEditChange(); });
    connect(StepEdit, &QLineEdit::textEdited, this, [this] { StepEditChange(); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// The numbers are those ReadSpreadChoice expects. With no button checked, as before FormShow, the
// result is 2.
int TSpreadPrioritiesDlg::kind() const
{
    return IncreaseBtn->isChecked() ? 0 : DecreaseBtn->isChecked() ? 1 : 2;
}

// The size of the collection's whole queue, not of the subset, which is
// SubsetOperationRecord.QueueSize. It is 0 without a collection or queue.
int TSpreadPrioritiesDlg::queueSize() const
{
    TDatabase *db = Database();
    return db && db->PQueue ? db->PQueue->Size : 0;
}

// Opens on the operation left in the shared record by the last accepted dialog; a value that is
// none of the four falls to increase.
void TSpreadPrioritiesDlg::FormShow()
{
    switch (SubsetOperationRecord.Executing) {
    case noDecreasePriority:
        DecreaseBtn->setChecked(true);
        DecreaseClick();
        break;
    case noSpreadPriority:
    case noFitPriority:
        SpreadBtn->setChecked(true);
        AdjustInProportion->setChecked(SubsetOperationRecord.Executing == noFitPriority);
        SpreadClick();
        break;
    default:
        IncreaseBtn->setChecked(true);
        IncreaseClick();
        break;
    }
}

// Shows the controls of the chosen kind and rebuilds the positions and step from the percentages.
// Unreadable limits are replaced by 0 and 100.
void TSpreadPrioritiesDlg::showKind()
{
    const bool change = kind() != 2;
    for (QWidget *w : {static_cast<QWidget *>(ChangeLabel), static_cast<QWidget *>(ChangeEdit),
                       static_cast<QWidget *>(ChangeBar), static_cast<QWidget *>(LowLabel),
                       static_cast<QWidget *>(HighLabel)})
        w->setVisible(change);
    StepLabel->setVisible(!change);
    StepEdit->setVisible(!change);
    LimitChanges->setVisible(change);
    AdjustInProportion->setVisible(!change);
    bool ok1 = false, ok2 = false;
    const double minimum = number(MinPercentEdit, ok1), maximum = number(MaxPercentEdit, ok2);
    showRange(ok1 ? minimum : 0, ok2 ? maximum : 100);
    LimitChangesClick();
    (change ? static_cast<QWidget *>(ChangeEdit) : static_cast<QWidget *>(MinPercentEdit))->setFocus();
}

void TSpreadPrioritiesDlg::IncreaseClick()
{
    ChangeBar->setRange(0, 100);
    ChangeBar->setTickInterval(10);
    LowLabel->setText(QStringLiteral("0%"));
    HighLabel->setText(QStringLiteral("100%"));
    // Moving the bar normally fills ChangeEdit too, but a bar already at 50 sends no signal, and
    // SpreadClick may have emptied the edit. The explicit setText covers that case.
    ChangeBar->setValue(50);
    ChangeEdit->setText(QStringLiteral("50"));
    showKind();
}

void TSpreadPrioritiesDlg::DecreaseClick()
{
    // The range must be set before the value, because the slider would clamp 150 to the upper end
    // of 100 left by IncreaseClick.
    ChangeBar->setRange(100, 1000);
    ChangeBar->setTickInterval(100);
    LowLabel->setText(QStringLiteral("100%"));
    HighLabel->setText(QStringLiteral("10x"));
    ChangeBar->setValue(150);
    ChangeEdit->setText(QStringLiteral("150"));
    showKind();
}

// The limit box is hidden for a spread, so it is checked here to keep the range edits enabled. The
// emptied change edit holds no number, so the bar stays where it is.
void TSpreadPrioritiesDlg::SpreadClick()
{
    LimitChanges->setChecked(true);
    ChangeEdit->clear();
    showKind();
}

// Unchecking only disables the edits and keeps their text; ReadSpreadChoice then uses 0 to 100
// instead of it.
void TSpreadPrioritiesDlg::LimitChangesClick()
{
    const bool on = LimitChanges->isChecked();
    for (QLineEdit *e : {MinPercentEdit, MaxPercentEdit, MinPositionEdit, MaxPositionEdit})
        e->setEnabled(on);
}

// Without the blocker the clamped bar would overwrite what is being typed: in decrease mode the 2
// of 250 puts the bar at 100, and the text would turn into 100. Fractions do not move the bar, yet
// ReadDialog still reads them.
void TSpreadPrioritiesDlg::ChangeEditChange()
{
    int value = 0;
    if (UpdatingPriorities || !TryStrToInt(ChangeEdit->text().trimmed(), value))
        return;
    const QSignalBlocker block(ChangeBar);
    ChangeBar->setValue(std::clamp(value, ChangeBar->minimum(), ChangeBar->maximum()));
}

void TSpreadPrioritiesDlg::ChangeBarChange()
{
    const QSignalBlocker block(ChangeEdit);
    ChangeEdit->setText(QString::number(ChangeBar->value()));
}

// Takes p as the source and derives the percentage from it. The position text is rewritten only
// when it differs, because setText would move the cursor while the user types.
void TSpreadPrioritiesDlg::showPosition(QLineEdit *position, QLineEdit *percent, int p)
{
    if (p <= 0) {
        ErrorMsg(QStringLiteral("Priority position is ") + QString::number(p));
        return;
    }
    UpdatingPriorities = true;
    if (position->text() != QString::number(p))
        position->setText(QString::number(p));
    percent->setText(FormatFloat(QStringLiteral("0.####"), PositionPriority(p, queueSize())));
    UpdatingPriorities = false;
}

// The reverse of showPosition: the percentages are the source and both positions follow. The step
// is recomputed last, from the finished texts.
void TSpreadPrioritiesDlg::showRange(double minimum, double maximum)
{
    const int n = queueSize();
    UpdatingPriorities = true;
    MinPercentEdit->setText(FormatFloat(QStringLiteral("0.####"), minimum));
    MaxPercentEdit->setText(FormatFloat(QStringLiteral("0.####"), maximum));
    MinPositionEdit->setText(QString::number(PriorityToPositionIn(minimum, n)));
    MaxPositionEdit->setText(QString::number(PriorityToPositionIn(maximum, n)));
    UpdatingPriorities = false;
    showStep();
}

// Decides whether OK is available. For a spread it is disabled when the step is 0, a limit is
// unreadable or the minimum is not below the maximum. A subset of fewer than two elements has no
// step, so "-" is shown and OK stays enabled whatever the limits are.
void TSpreadPrioritiesDlg::showStep()
{
    if (kind() != 2) {
        OKBtn->setEnabled(true);
        return;
    }
    bool ok1 = false, ok2 = false;
    const double minimum = number(MinPercentEdit, ok1), maximum = number(MaxPercentEdit, ok2);
    const int step = SpreadDialogStep(minimum, maximum, SubsetOperationRecord.QueueSize, queueSize());
    UpdatingStep = true;
    if (step < 0) {
        StepEdit->setText(QStringLiteral("-"));
        SetEditColor(StepEdit, clWhite);
        OKBtn->setEnabled(true);
    } else if (step == 0 || !ok1 || !ok2 || minimum >= maximum) {
        StepEdit->setText(QStringLiteral("0 !!!"));
        SetEditColor(StepEdit, clYellow);
        OKBtn->setEnabled(false);
    } else {
        StepEdit->setText(QString::number(step));
        SetEditColor(StepEdit, clWhite);
        OKBtn->setEnabled(true);
    }
    UpdatingStep = false;
}

void TSpreadPrioritiesDlg::MinPositionEditChange()
{
    int p = 0;
    if (UpdatingPriorities || !TryStrToInt(MinPositionEdit->text().trimmed(), p) || p < 0 || p > queueSize())
        return;
    // A typed 0 is accepted and becomes position 1, since showPosition answers 0 with an error
    // message.
    showPosition(MinPositionEdit, MinPercentEdit, std::max(p, 1));
    showStep();
}

void TSpreadPrioritiesDlg::MaxPositionEditChange()
{
    int p = 0;
    if (UpdatingPriorities || !TryStrToInt(MaxPositionEdit->text().trimmed(), p) || p < 1 || p > queueSize())
        return;
    showPosition(MaxPositionEdit, MaxPercentEdit, p);
    showStep();
}

void TSpreadPrioritiesDlg::MinPercentEditChange()
{
    bool ok = false;
    const double minimum = number(MinPercentEdit, ok);
    if (UpdatingPriorities || !ok || minimum < 0 || minimum > 100)
        return;
    const int n = queueSize();
    const int a = PriorityToPositionIn(minimum, n);
    UpdatingPriorities = true;
    MinPositionEdit->setText(QString::number(a));
    UpdatingPriorities = false;
    bool okMax = false;
    const double maximum = number(MaxPercentEdit, okMax);
    // A maximum that no longer lies above the minimum is moved to the next position, at most the
    // end of the queue. The inner max keeps the argument at 1 for an empty queue.
    if (!okMax || maximum <= minimum)
        showPosition(MaxPositionEdit, MaxPercentEdit, std::min(a + 1, std::max(n, 1)));
    showStep();
}

void TSpreadPrioritiesDlg::MaxPercentEditChange()
{
    bool ok = false;
    const double maximum = number(MaxPercentEdit, ok);
    if (UpdatingPriorities || !ok || maximum < 0 || maximum > 100)
        return;
    bool okMin = false;
    const double minimum = number(MinPercentEdit, okMin);
    // Unlike the minimum's handler, this one leaves the other limit alone. Typing 45 with a
    // minimum of 30 passes through 4, which changes no position and only refreshes the step.
    if (!okMin || minimum < maximum) {
        UpdatingPriorities = true;
        MaxPositionEdit->setText(QString::number(PriorityToPositionIn(maximum, queueSize())));
        UpdatingPriorities = false;
    }
    showStep();
}

void TSpreadPrioritiesDlg::StepEditChange()
{
    int s = 0;
    if (UpdatingStep || !TryStrToInt(StepEdit->text().trimmed(), s) || s <= 0)
        return;
    bool ok = false;
    const double minimum = number(MinPercentEdit, ok);
    if (!ok)
        return;
    const int n = queueSize();
    // The end of the range follows from the step: from position 1, a step of 10 for 12 elements
    // reaches 1 + 10 * 11 = 111. An end beyond the queue is cut to its last position, and
    // showRange then replaces the typed step with the one that fits.
    const int top = PriorityToPositionIn(minimum, n) + s * std::max(SubsetOperationRecord.QueueSize - 1, 0);
    const double maximum = std::min(PositionPriority(std::min(top, std::max(n, 1)), n), 100.0);
    UpdatingStep = true;
    showRange(minimum, maximum);
    UpdatingStep = false;
}

// Unreadable text becomes a change of 0 or the full range, and ReadSpreadChoice puts the values in
// bounds and order.
TSpreadChoice TSpreadPrioritiesDlg::ReadDialog() const
{
    bool ok = false;
    const double change = number(ChangeEdit, ok);
    bool ok1 = false, ok2 = false;
    const double minimum = number(MinPercentEdit, ok1), maximum = number(MaxPercentEdit, ok2);
    return ReadSpreadChoice(kind(), AdjustInProportion->isChecked(), LimitChanges->isChecked(), ok ? change : 0,
                            ok1 ? minimum : 0, ok2 ? maximum : 100);
}
