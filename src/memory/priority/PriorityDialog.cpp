/*
 * Shows and edits one priority as a queue position, a percentage, a slider and a spin control,
 * together with the neighbouring elements at that place. With an element given, its interval,
 * forgetting index, A-Factor and ordinal can be edited too, and OK writes the changes to the
 * collection; with element 0 the dialog just picks a value. Each change of the priority controls
 * is turned into a position and goes through ShowPosition, which refreshes the others while
 * Updating silences their handlers. Between edits ThePriority therefore holds the priority of a
 * real queue position, not the exact number typed.
 */
#include "memory/priority/PriorityDialog.h"

#include "core/Fonts.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/InputDialogs.h"
#include "core/dialogs/IntervalDialog.h"
#include "core/text/NumberDateFormat.h"
#include "database/Database.h"
#include "database/DisplayColours.h"
#include "memory/priority/Priority.h"
#include "memory/priority/DialogControls.h"
#include "platform/Numbers.h"
#include "platform/Rounding.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/PaintBox.h"
#include "platform/widgets/ThemeIcons.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

QPushButton *button(QWidget *owner, const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption, owner);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QString description(int element)
{
    // Takes 0 as "no element", the value the neighbour fields hold when a side is empty.
    return element > 0 ? PriorityElementDescription(element) : QStringLiteral("-");
}

} // namespace

TPriorityDlg::TPriorityDlg(int element, double priority, QWidget *owner)
    : QDialog(owner), TheElement(element), ThePriority(priority)
{
    setObjectName(QStringLiteral("PriorityDlg"));
    setWindowTitle(QStringLiteral("Element Priority"));
    PositionEdit = NamedEdit(this, "PositionEdit");
    UpDown1 = new QScrollBar(Qt::Vertical, this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setInvertedControls(true);
    UpDown1->setFixedHeight(PositionEdit->sizeHint().height());
    PercentEdit = NamedEdit(this, "PercentEdit");
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, 100);
    PaintBox1 = new TPaintBox(this);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->setMinimumHeight(12);
    PaintBox1->OnPaint = [this](QImage &canvas) { PaintBox1Paint(canvas); };
    BeforeLabel = new QLabel(this);
    BeforeLabel->setObjectName(QStringLiteral("BeforeLabel"));
    ThisLabel = new QLabel(this);
    ThisLabel->setObjectName(QStringLiteral("ThisLabel"));
    ThisLabel->setAutoFillBackground(true);
    AfterLabel = new QLabel(this);
    AfterLabel->setObjectName(QStringLiteral("AfterLabel"));
    GoBefore = button(this, QStringLiteral("Before"), "GoBefore");
    GoThis = button(this, QStringLiteral("This"), "GoThis");
    GoAfter = button(this, QStringLiteral("After"), "GoAfter");
    IntervalEdit = NamedEdit(this, "IntervalEdit");
    IntervalBtn = button(this, QStringLiteral("..."), "IntervalBtn");
    SetButtonPicture(IntervalBtn, QStringLiteral("x-office-calendar"));
    FI = NamedEdit(this, "FI");
    AF = NamedEdit(this, "AF");
    Ordinal = NamedEdit(this, "Ordinal");
    OKBtn = button(this, QStringLiteral("OK"), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = button(this, QStringLiteral("Cancel"), "CancelBtn");

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    IncreasePriority = PopupMenu1->addAction(QStringLiteral("Increase priority"));
    IncreasePriority->setObjectName(QStringLiteral("IncreasePriority"));
    DecreasePriority = PopupMenu1->addAction(QStringLiteral("Decrease priority"));
    DecreasePriority->setObjectName(QStringLiteral("DecreasePriority"));
    InvPercent = PopupMenu1->addAction(QStringLiteral("Inv: Percent"));
    InvPercent->setObjectName(QStringLiteral("InvPercent"));
    InvPosition = PopupMenu1->addAction(QStringLiteral("Inv: Position"));
    InvPosition->setObjectName(QStringLiteral("InvPosition"));
    InvInterval = PopupMenu1->addAction(QStringLiteral("Inv: Interval"));
    InvInterval->setObjectName(QStringLiteral("InvInterval"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });
    for (QAction *a : PopupMenu1->actions())
        addAction(a);

    auto *grid = new QGridLayout;
    const int n = queueSize();
    auto *positionLabel = new QLabel(QStringLiteral("&Position [1..%1]").arg(n), this);
    positionLabel->setBuddy(PositionEdit);
    auto *percentLabel = new QLabel(QStringLiteral("Pe&rcent [0..100%]"), this);
    percentLabel->setBuddy(PercentEdit);
    auto *position = new QHBoxLayout;
    position->addWidget(PositionEdit);
    position->addWidget(UpDown1);
    grid->addWidget(positionLabel, 0, 0);
    grid->addLayout(position, 0, 1);
    grid->addWidget(percentLabel, 1, 0);
    grid->addWidget(PercentEdit, 1, 1);
    grid->addWidget(TrackBar1, 2, 0, 1, 2);
    grid->addWidget(PaintBox1, 3, 0, 1, 2);
    grid->addWidget(GoBefore, 4, 0);
    grid->addWidget(BeforeLabel, 4, 1);
    grid->addWidget(GoThis, 5, 0);
    grid->addWidget(ThisLabel, 5, 1);
    grid->addWidget(GoAfter, 6, 0);
    grid->addWidget(AfterLabel, 6, 1);
    auto *interval = new QHBoxLayout;
    interval->addWidget(IntervalEdit);
    interval->addWidget(IntervalBtn);
    grid->addWidget(new QLabel(QStringLiteral("Interval (remaining)"), this), 7, 0);
    grid->addLayout(interval, 7, 1);
    grid->addWidget(new QLabel(QStringLiteral("Forgetting index"), this), 8, 0);
    grid->addWidget(FI, 8, 1);
    grid->addWidget(new QLabel(QStringLiteral("A-Factor"), this), 9, 0);
    grid->addWidget(AF, 9, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ordinal"), this), 10, 0);
    grid->addWidget(Ordinal, 10, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Set before the signals are connected: moving the minimum to 1 changes the control's value,
    // and a connected handler would call ShowPosition(1) and overwrite ThePriority before it is
    // first shown. The upper bound stays at 1 or more for an empty queue.
    UpDown1->setRange(1, std::max(n, 1));
    // textChanged also fires when the program sets the text. The menu commands rely on that, and
    // ShowPosition has to guard against it with Updating.
    connect(PositionEdit, &QLineEdit::textChanged, this, [this] { PositionEditChange(); });
    connect(PercentEdit, &QLineEdit::textChanged, this, [this] { PercentEditChange(); });
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    connect(UpDown1, &QScrollBar::valueChanged, this, [this] { UpDown1Change(); });
    connect(IncreasePriority, &QAction::triggered, this, [this] { IncreasePriorityClick(); });
    connect(DecreasePriority, &QAction::triggered, this, [this] { DecreasePriorityClick(); });
    connect(InvPercent, &QAction::triggered, PercentEdit, [this] { PercentEdit->setFocus(); });
    connect(InvPosition, &QAction::triggered, PositionEdit, [this] { PositionEdit->setFocus(); });
    connect(InvInterval, &QAction::triggered, IntervalEdit, [this] { IntervalEdit->setFocus(); });
    // The neighbour is looked up at the time of the click, so the buttons follow every
    // ShowPosition without being connected again.
    connect(GoBefore, &QPushButton::clicked, this, [this] { GoClick(BeforeElement); });
    connect(GoThis, &QPushButton::clicked, this, [this] { GoClick(ThisElement); });
    connect(GoAfter, &QPushButton::clicked, this, [this] { GoClick(AfterElement); });
    connect(IntervalBtn, &QPushButton::clicked, this, [this] { IntervalBtnClick(); });
    // textEdited fires for typing but not for setText, so filling the fields does not mark them as
    // changed. OK writes back just the marked ones.
    connect(IntervalEdit, &QLineEdit::textEdited, this, [this] { FIntervalChanged = true; });
    connect(FI, &QLineEdit::textEdited, this, [this] { FFIChanged = true; });
    connect(AF, &QLineEdit::textEdited, this, [this] { FAFChanged = true; });
    connect(Ordinal, &QLineEdit::textEdited, this, [this] { FOrdinalChanged = true; });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // An edited element fills its fields once, here. Without one, the fields are read-outs of
    // whatever element stands at the shown position, so they are disabled and showNeighbours
    // refills them on each move.
    if (TheElement != 0) {
        showElementFields(TheElement);
    } else {
        QPalette palette = ThisLabel->palette();
        palette.setColor(QPalette::Window, ColorToQColor(clYellow));
        ThisLabel->setPalette(palette);
        IntervalEdit->setEnabled(false);
        IntervalBtn->setVisible(false);
        for (QLineEdit *e : {FI, AF, Ordinal})
            e->setEnabled(false);
    }
    // Rounds the given priority to a place in the queue: 30 in a queue of 5 opens at position 2
    // and becomes 25.
    ShowPosition(PriorityToPositionIn(ThePriority, n));
}

int TPriorityDlg::queueSize() const
{
    TDatabase *db = Database();
    return db && db->PQueue ? db->PQueue->Size : 0;
}

void TPriorityDlg::showElementFields(int element)
{
    TDatabase *db = Database();
    // Covers an empty queue position (0) as well as numbers beyond the collection's records.
    if (!db || element <= 0 || element > db->ItemInfoSize()) {
        for (QLineEdit *e : {IntervalEdit, FI, AF, Ordinal})
            e->setText(QStringLiteral("-"));
        return;
    }
    TItemInfo record;
    db->GetItemInfo(element, record);
    // The dialog's own element and one merely passed by while browsing positions are shown
    // differently: the own one gets more decimals and its default forgetting index spelled out.
    const bool own = element == TheElement;
    if (record.EStatus == esMemorized) {
        // Days left, not the full interval: an interval of 10 with the last repetition 4 days ago
        // shows 6, and an overdue element shows a negative number.
        IntervalEdit->setText(QString::number(int(record.Interval) - (db->Today() - record.LastRepetition)));
    } else {
        IntervalEdit->setText(QStringLiteral("-"));
        // An element that is not memorized has no interval to change here.
        if (own) {
            IntervalEdit->setEnabled(false);
            IntervalBtn->setEnabled(false);
        }
    }
    if (own)
        FI->setText(record.FI != 0 ? QString::number(record.FI)
                                   : QStringLiteral("Default (") + QString::number(db->GetFI(0)) + QStringLiteral(")"));
    else
        FI->setText(db->GetFIStr(record.FI));
    AF->setText(FormatFloat(own ? QStringLiteral("0.###") : QStringLiteral("0.##"), record.AF.ToDouble()));
    AF->setReadOnly(record.EType == etItem);
    Ordinal->setText(FormatFloat(own ? QStringLiteral("0.##") : QStringLiteral("0"), record.Ordinal.ToDouble()));
}

// The one place where the controls are brought into step. It takes a position, derives ThePriority
// from it and writes every control, so a new way of entering a priority should end in a call to
// it.
void TPriorityDlg::ShowPosition(int p)
{
    if (p <= 0) {
        ErrorMsg(QStringLiteral("Priority position is ") + QString::number(p));
        return;
    }
    // The old value is restored at the end, rather than false, so that a call made while an update
    // is running does not lift the outer guard.
    const bool was = Updating;
    Updating = true;
    ThePriority = PositionPriority(p, queueSize());
    const TColor color = PriorityColor(ThePriority);
    SetEditColor(PositionEdit, LightenColor(color, 60));
    SetEditColor(PercentEdit, LightenColor(color, 40));
    // The slider runs on a square-root scale, which gives high priorities more room: priority 25
    // sits at 50 and priority 1 at 10. TrackBar1Change and PaintBox1Paint use the matching square,
    // so the three must be changed together.
    TrackBar1->setValue(int(std::clamp<int64_t>(Round(std::sqrt(ThePriority / 100) * 100), 0, 100)));
    UpDown1->setValue(p);
    // A field being typed in is left alone, or the text would change under the cursor. The
    // exception is a percentage typed as a position: "25%" in a queue of 5 is replaced by 2 and
    // selected, so that further typing starts afresh.
    if (!(PositionEdit->hasFocus() && !PositionEdit->text().contains(u'%'))) {
        PositionEdit->setText(QString::number(p));
        if (PositionEdit->hasFocus())
            PositionEdit->selectAll();
    }
    // The mirror case: a position typed with "p" into the percentage field is replaced by its
    // percentage.
    if (!(PercentEdit->hasFocus() && !PercentEdit->text().contains(u'p', Qt::CaseInsensitive))) {
        PercentEdit->setText(FormatFloat(QStringLiteral("0.####"), ThePriority));
        if (PercentEdit->hasFocus())
            PercentEdit->selectAll();
    }
    showNeighbours(p);
    Updating = was;
}

// Finds the elements on both sides of position p in the queue as it stands, where the edited
// element is still at its old place. That element is skipped, so it is not listed as its own
// neighbour.
void TPriorityDlg::showNeighbours(int p)
{
    TDatabase *db = Database();
    TQueue *queue = db ? db->PQueue.get() : nullptr;
    auto at = [queue](int position) { return queue && position >= 1 ? int(queue->GetItem(position)) : 0; };
    int e = TheElement;
    // Without an edited element, the one found at p plays the current element, and its data fill
    // the fields.
    if (e == 0) {
        e = at(p);
        showElementFields(e);
    }
    AfterElement = at(p);
    // With the element itself at position 3 and p = 3, the next one is taken from 4 and the one
    // before from 2.
    if (AfterElement == e)
        AfterElement = at(p + 1);
    BeforeElement = p >= 2 ? at(p - 1) : 0;
    // Happens when p is one below the element's own place: for an element at 3 and p = 4, the one
    // before comes from 2.
    if (BeforeElement == e && e != 0)
        BeforeElement = p > 2 ? at(p - 2) : 0;
    ThisElement = e;
    AfterLabel->setText(QStringLiteral("After: ") + description(AfterElement));
    BeforeLabel->setText(QStringLiteral("Before: ") + description(BeforeElement));
    ThisLabel->setText(QStringLiteral("Current: ") + description(e));
    // 0 marks a side without an element, at either end of the queue or when there is no queue.
    GoBefore->setEnabled(BeforeElement != 0);
    GoThis->setEnabled(ThisElement != 0);
    GoAfter->setEnabled(AfterElement != 0);
}

void TPriorityDlg::PositionEditChange()
{
    int position = 0;
    double percent = 0;
    // A bare number is a position here, but "%" in the text makes it a percentage. Text that
    // cannot be read changes nothing, so the other controls keep the last good position.
    if (!Updating && DecodePriorityText(PositionEdit->text(), true, position, percent))
        ShowPosition(position);
}

void TPriorityDlg::PercentEditChange()
{
    int position = 0;
    double percent = 0;
    // Reads a bare number as a percentage, while "p" makes it a position.
    if (!Updating && DecodePriorityText(PercentEdit->text(), false, position, percent))
        ShowPosition(position);
}

void TPriorityDlg::TrackBar1Change()
{
    if (Updating)
        return;
    const double t = TrackBar1->value();
    // The slider's 50 means 50 x 50 / 100 = 25 %. ShowPosition then moves the handle to the
    // position found: in a queue of 5, 60 gives 36 %, position 2, and the handle returns to 50.
    ShowPosition(PriorityToPositionIn(t * t / 100, queueSize()));
}

void TPriorityDlg::UpDown1Change()
{
    if (!Updating)
        ShowPosition(UpDown1->value());
}

void TPriorityDlg::IncreasePriorityClick()
{
    double x = 0;
    // Increasing lowers the number, since 0 is the highest priority: 50 becomes 40. Setting the
    // text runs PercentEditChange, which updates the rest.
    if (TryStrToFloat(PercentEdit->text().trimmed(), x))
        PercentEdit->setText(FormatFloat(QStringLiteral("0.####"), x * 0.8));
}

void TPriorityDlg::DecreasePriorityClick()
{
    double x = 0;
    // Limited to 100 because DecodePriorityText refuses more, and the other controls would then
    // stay behind.
    if (TryStrToFloat(PercentEdit->text().trimmed(), x))
        PercentEdit->setText(FormatFloat(QStringLiteral("0.####"), std::min(x * 1.2, 100.0)));
}

void TPriorityDlg::GoClick(int element)
{
    if (element == 0)
        return;
    Services().ElementWindow().NewElement(element);
    // The changes are meant for TheElement, so OK is available while the element window shows it
    // and is switched off when browsing leads elsewhere. The button for the current element brings
    // it back.
    if (TheElement != 0)
        OKBtn->setEnabled(Services().ElementWindow().TheElement() == TheElement);
}

void TPriorityDlg::IntervalBtnClick()
{
    // The "-" of an element without an interval reads as 1.
    int interval = StrToIntDef(IntervalEdit->text().trimmed(), 1);
    if (!GetIntervalFromUser(interval, TMinLimit(1), TMaxLimit(10000)))
        return;
    IntervalEdit->setText(QString::number(interval));
    // setText does not fire textEdited, so the change has to be marked by hand.
    FIntervalChanged = true;
}

// Settles the position, makes sure the element window shows the edited element, then writes the
// changes. Leaving without accept keeps the dialog open.
void TPriorityDlg::OKBtnClick()
{
    const int n = queueSize();
    int position = 0;
    // Accepts a plain whole number, limited to the queue; for other text the slider's place is
    // used.
    if (TryStrToInt(PositionEdit->text().trimmed(), position)) {
        position = std::clamp(position, 1, std::max(n, 1));
    } else {
        const double t = TrackBar1->value();
        position = PriorityToPositionIn(t * t / 100, n);
    }
    ThePriority = PositionPriority(position, n);
    // Picking a value ends here: nothing is written, and the caller reads ThePriority.
    if (TheElement == 0) {
        accept();
        return;
    }
    // JumpIntervalExt below is called on the element window without naming an element, so the
    // window must be back on TheElement first. This click just returns there; a further one is
    // needed to apply the changes.
    if (Services().ElementWindow().TheElement() != TheElement) {
        Services().ElementWindow().NewElement(TheElement);
        OKBtn->setEnabled(Services().ElementWindow().TheElement() == TheElement);
        setPalette(QPalette());
        return;
    }
    TDatabase *db = Database();
    // An unreadable or non-positive interval counts as 1 day.
    if (FIntervalChanged)
        Services().ElementWindow().JumpIntervalExt(std::max(StrToIntDef(IntervalEdit->text().trimmed(), 1), 1), false);
    if (db) {
        if (FFIChanged)
            db->ModifyFI(TheElement, FI->text());
        if (FAFChanged)
            db->ModifyAF(TheElement, AF->text());
        if (FOrdinalChanged)
            db->ModifyOrdinal(TheElement, Ordinal->text());
    }
    // Comes after the interval and field changes, so the place chosen in the dialog is the last
    // one set before the queue is saved and the main window told.
    SetElementPriority(TheElement, ThePriority);
    if (db && db->PQueue)
        db->PQueue->Save();
    Services().MainWindow().NewParameters(TheElement);
    accept();
}

void TPriorityDlg::PaintBox1Paint(QImage &canvas)
{
    QPainter painter(&canvas);
    const int w = canvas.width();
    for (int a = 0; a < w; ++a) {
        // Colours each column by the priority the slider has at that point: column 100 of 200
        // gives 25. The products are taken in double, so a wide canvas cannot overflow an int.
        painter.setPen(ColorToQColor(PriorityColor(double(a) * a / (double(w) * w) * 100)));
        painter.drawLine(a, 0, a, canvas.height() - 1);
    }
}

bool EditElementPriority()
{
    try {
        const int element = Services().ElementWindow().TheElement();
        // Reading the priority may already report a missing element and put it at the top, before
        // the dialog appears and whether or not it is cancelled.
        auto dialog = std::make_unique<TPriorityDlg>(element, GetElementPriority(element),
                                                     Services().ElementWindow().DialogOwner());
        return ShowModal(dialog.get()) == QDialog::Accepted;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error editing priority"), &e);
        return false;
    }
}

// Runs the dialog without an element. Cancel leaves priority as it was; OK gives the priority of a
// queue position, so an unchanged 30 in a queue of 5 comes back as 25.
bool EditPriorityValue(double &priority)
{
    auto dialog = std::make_unique<TPriorityDlg>(0, priority);
    if (ShowModal(dialog.get()) != QDialog::Accepted)
        return false;
    priority = dialog->ThePriority;
    return true;
}
