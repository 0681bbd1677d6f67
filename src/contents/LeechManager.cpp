/*
 * Shows an alert for an element with many lapses and offers remedies, grading and settings for it.
 * The dialog reads the element's record once, when it is built, and draws two bars from it through
 * LeechBarSplits and LeechColours. Actions go through TLeechTarget, which passes them to the
 * element window directly or as posted messages. Closing by any button ends in done, which keeps
 * the window place and the settings for the next time.
 */
#include "contents/LeechManager.h"

#include "contents/ElementFilter.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/WindowMessages.h"
#include "core/dialogs/IntervalDialog.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "elementwindow/LearningRules.h"
#include "mainwindow/startup/StartupWindows.h"
#include "platform/widgets/ScreenPlacement.h"
#include "platform/EventHold.h"
#include "platform/Rounding.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/NamedWidget.h"
#include "platform/widgets/PaintBox.h"
#include "platform/widgets/ThemeIcons.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// The dialog's last top-left corner, kept between showings. A null point, which is also what (0,
// 0) is, counts as no saved place.
QPoint LeechManagerPos;
// Hook run by the Save layout button; it may be left empty.
std::function<void()> SaveLayoutFromLeechManager;

// ---- The element window's side ----

namespace {

// The window's logic object, or null when the window is absent or is not a TElWindForm; callers
// must test for it.
TElWind *elementWindow()
{
    auto *form = qobject_cast<TElWindForm *>(StartupWindows().ElWind.data());
    return form ? &form->Logic() : nullptr;
}

} // namespace

int TLeechTarget::Element() const
{
    return Services().ElementWindow().TheElement();
}

// Without an element window the message is dropped.
void TLeechTarget::Post(int number, qintptr wParam, qintptr lParam)
{
    if (QObject *w = StartupWindows().ElWind.data())
        PostWindowMessage(w, number, wParam, lParam);
}

void TLeechTarget::ShowAnswer()
{
    if (TElWind *w = elementWindow())
        w->ShowAnswerClick();
}

void TLeechTarget::Grade(int grade)
{
    if (TElWind *w = elementWindow())
        w->Grade(grade);
}

void TLeechTarget::Reschedule()
{
    if (TElWind *w = elementWindow())
        w->Reschedule();
}

// True when a repetition was committed; a missing window counts as nothing committed. The Continue
// button decides by this whether learning goes on.
bool TLeechTarget::CommitGraded()
{
    TElWind *w = elementWindow();
    return w && w->ExecuteUncommittedRepetition(false, false);
}

void TLeechTarget::EditParameters()
{
    Services().ElementWindow().EditElementParameters();
}

// ---- The bars ----

TLeechBars LeechBarSplits(int lapses, int minLapses, int interval, int width)
{
    TLeechBars bars;
    // The cap at 29 keeps the divisor 30 - m at 1 or more. Lapses are then held between m and 30,
    // so the split stays inside the bar.
    const int m = std::min(minLapses, 29);
    lapses = std::min(std::max(lapses, m), 30);
    // With 12 lapses, a minimum of 8 and a width of 240, the split is 4 / 22 * 240 = 43.6, rounded
    // to 44.
    bars.LapsesX = int(Round(double(lapses - m) / (30 - m) * width));
    // The scale is logarithmic, so short intervals remain distinguishable: 1 day gives 0, 55 days
    // about half the width, and 3000 days or more the full width. Zero and negative intervals have
    // no usable logarithm and give 0.
    const double g = interval > 0 ? std::min(1.0, std::log(double(interval)) / std::log(3000.0)) : 0.0;
    bars.IntervalX = int(Round(g * width));
    return bars;
}

// Gives the two bar colours and the label colour. PaintBars uses the same pair for both bars, with
// the sides exchanged.
TLeechColours LeechColours(bool isLeech)
{
    if (isLeech)
        return {QColor(0xFF, 0xFF, 0x00), QColor(0xFF, 0x83, 0x26), Qt::black};
    return {QColor(0xFF, 0x00, 0x00), QColor(0x00, 0x00, 0xFF), Qt::white};
}

// ---- The dialog ----

TLeechManagerDlg::TLeechManagerDlg(TLeechTarget &target, QWidget *owner) : QDialog(owner), FTarget(target)
{
    setObjectName(QStringLiteral("LeechManagerDlg"));
    setWindowTitle(QStringLiteral("Leech Alert!"));
    // The element is fixed at this moment; the record shown and the messages posted later refer to
    // it.
    const int element = FTarget.Element();
    // Without a database or a valid element the record is not read and the alert shows the
    // members' initial values.
    if (TDatabase *db = Database(); db && element > 0) {
        TItemInfo record;
        db->GetItemInfo(element, record);
        Lapses = uint8_t(record.Lapses & 0xFF);
        Interval = record.Interval;
        IsLeech = ElementPassesFilter(element, record, LeechFilter, false);
    }
    LapsesLabel = named(new QLabel(QStringLiteral("Lapses: ") + QString::number(Lapses)), "LapsesLabel");
    IntervalLabel = named(new QLabel(QStringLiteral("Interval: ") + QString::number(Interval)), "IntervalLabel");
    // Capped after the label is made: 45 lapses are written as 45 in the label but count as 30 for
    // the bar, whose scale ends there.
    Lapses = std::min<uint8_t>(Lapses, 30);

    LapsesPaintBox = named(new TPaintBox, "LapsesPaintBox");
    LapsesPaintBox->setToolTip(QStringLiteral("Number of times this leech has been forgotten"));
    IntervalPaintBox = named(new TPaintBox, "IntervalPaintBox");
    IntervalPaintBox->setToolTip(QStringLiteral("Time since the last repetition (in days)"));
    for (TPaintBox *box : {LapsesPaintBox, IntervalPaintBox}) {
        box->setMinimumSize(240, 22);
        box->OnPaint = [this](QImage &) { PaintBars(); };
    }
    auto *bars = new QGridLayout;
    bars->addWidget(LapsesLabel, 0, 0);
    bars->addWidget(LapsesPaintBox, 0, 1);
    bars->addWidget(IntervalLabel, 1, 0);
    bars->addWidget(IntervalPaintBox, 1, 1);

    auto button = [this](const char *name, const QString &caption, const QString &hint) {
        return NamedButton(this, name, caption, hint);
    };
    EditBtn = button("EditBtn", QStringLiteral("Edit"), QStringLiteral("Edit the element to make it easier to remember"));
    ForgetBtn = button("ForgetBtn", QStringLiteral("&Forget"), QStringLiteral("Move the element to the end of the pending queue"));
    DismissBtn = button("DismissBtn", QStringLiteral("&Dismiss"), QStringLiteral("Dismiss the element "));
    DeleteBtn = button("DeleteBtn", QStringLiteral("Delete"), QStringLiteral("Delete the leech"));
    PostponeBtn = button("PostponeBtn", QStringLiteral("&Postpone"),
                         QStringLiteral("Reset and reschedule the element to attempt a new memory engram"));
    RescheduleBtn = button("RescheduleBtn", QStringLiteral("&Reschedule"), QStringLiteral("Reschedule the repetition"));
    ContinueBtn = button("ContinueBtn", QStringLiteral("&Continue"), QStringLiteral("Continue without change"));
    ParametersBtn = button("ParametersBtn", QStringLiteral("Parameters"), QStringLiteral("Edit element parameters"));
    ShowAnswerBtn = button("ShowAnswerBtn", QStringLiteral("&Show answer"), QStringLiteral("Show the correct answer"));
    GreatBtn = button("GreatBtn", QStringLiteral("Great"), QStringLiteral("Grade your response"));
    GoodBtn = button("GoodBtn", QStringLiteral("Good"), QStringLiteral("Grade your response"));
    PassBtn = button("PassBtn", QStringLiteral("Pass"), QStringLiteral("Grade your response"));
    FailBtn = button("FailBtn", QStringLiteral("Fail"), QStringLiteral("Grade your response"));
    BadBtn = button("BadBtn", QStringLiteral("Bad"), QStringLiteral("Grade your response"));
    SaveLayoutBtn = button("SaveLayoutBtn", QStringLiteral("Save layout"),
                           QStringLiteral("Save the current layout (incl. Leech Alert)"));

    PostponeIntervalEdit = named(new QLineEdit(QString::number(LeechPostponement)), "PostponeIntervalEdit");
    auto *intervalLabel = new QLabel(QStringLiteral("Postpone &interval"));
    intervalLabel->setBuddy(PostponeIntervalEdit);
    ChooseInterval = button("ChooseInterval", QStringLiteral("..."), QStringLiteral("Set the postponement interval"));
    SetButtonPicture(ChooseInterval, QStringLiteral("x-office-calendar"));
    AutoPostponeBox = named(new QCheckBox(QStringLiteral("Auto-postpone")), "AutoPostponeBox");
    AutoPostponeBox->setToolTip(QStringLiteral("Always postpone leeches by the selected interval"));
    AutoForgetBox = named(new QCheckBox(QStringLiteral("Auto-forget")), "AutoForgetBox");
    AutoForgetBox->setToolTip(QStringLiteral("Always put leeches to the end of the pending queue"));
    UseSemiLeechesBox = named(new QCheckBox(QStringLiteral("Include semi-leeches")), "UseSemiLeechesBox");
    UseSemiLeechesBox->setToolTip(QStringLiteral("Include items that would become a leech after a single memory lapse"));
    // The stored settings are put in before the exclusive handlers are connected, so setting one
    // box here does not clear another.
    UseSemiLeechesBox->setChecked(SettingsInForce.HuntSemiLeeches);
    AutoPostponeBox->setChecked(SettingsInForce.LeechMode == 3);
    AutoForgetBox->setChecked(SettingsInForce.LeechMode == 2);
    // Makes the boxes exclude one another while still allowing none to be checked, which a radio
    // group would not. Clearing the others sends toggled again, but with on false, so the handler
    // returns at once and does not recurse.
    auto exclusive = [this](QCheckBox *box) {
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) {
            if (!on)
                return;
            for (QCheckBox *other : {AutoPostponeBox, AutoForgetBox, UseSemiLeechesBox})
                if (other != box)
                    other->setChecked(false);
        });
    };
    exclusive(AutoPostponeBox);
    exclusive(AutoForgetBox);
    exclusive(UseSemiLeechesBox);

    // Captured by value as the message parameter, so a remedy names the element the alert was
    // opened for.
    const qintptr e = element;
    connect(EditBtn, &QPushButton::clicked, this, [this, e] { closeThen([this, e] { FTarget.Post(WM_QV_EDITMODE, 0, e); }); });
    connect(ForgetBtn, &QPushButton::clicked, this, [this, e] { closeThen([this, e] { FTarget.Post(WM_QV_FORGET, 0, e); }); });
    connect(DismissBtn, &QPushButton::clicked, this, [this, e] {
        closeThen([this, e] {
            // The move to the element is posted ahead of the dismissal, so that the window is to
            // show the element when the dismissal is handled.
            FTarget.Post(WM_QV_GOTOELEMENT, 0, e);
            FTarget.Post(WM_QV_DISMISSELEMENT, 0, e);
        });
    });
    connect(DeleteBtn, &QPushButton::clicked, this, [this, e] { closeThen([this, e] { FTarget.Post(WM_QV_DELETEELEMENT, 0, e); }); });
    connect(PostponeBtn, &QPushButton::clicked, this, [this, e] { closeThen([this, e] { FTarget.Post(WM_QV_POSTPONE, 0, e); }); });
    // Unlike the remedies that use closeThen, this runs while the alert is still open, and the
    // dialog closes after learning has been told to continue.
    connect(RescheduleBtn, &QPushButton::clicked, this, [this, e] {
        FTarget.Reschedule();
        FTarget.Post(WM_QV_CONTINUELEARNING, 0, e);
        reject();
    });
    // Learning continues when a graded repetition was committed. Without one the button just
    // closes the alert.
    connect(ContinueBtn, &QPushButton::clicked, this, [this, e] {
        if (FTarget.CommitGraded())
            FTarget.Post(WM_QV_CONTINUELEARNING, 0, e);
        reject();
    });
    connect(ParametersBtn, &QPushButton::clicked, this, [this] { closeThen([this] { FTarget.EditParameters(); }); });
    connect(ShowAnswerBtn, &QPushButton::clicked, this, &TLeechManagerDlg::ShowAnswerClick);
    const std::pair<QPushButton *, int> grades[] = {{GreatBtn, 5}, {GoodBtn, 4}, {PassBtn, 3}, {FailBtn, 2}, {BadBtn, 1}};
    for (const auto &[b, g] : grades) {
        // Grading waits for the answer: ShowAnswerClick enables these buttons.
        b->setEnabled(false);
        // The grade is copied into the lambda under a new name, as the loop's g does not outlive
        // the loop.
        connect(b, &QPushButton::clicked, this, [this, grade = g] { GradeClick(grade); });
    }
    connect(ChooseInterval, &QPushButton::clicked, this, &TLeechManagerDlg::ChooseIntervalClick);
    connect(SaveLayoutBtn, &QPushButton::clicked, this, [this] {
        // The place is stored before the hook runs, so a layout saved by the hook can include the
        // alert's current position.
        LeechManagerPos = WindowPlace(this).topLeft();
        if (SaveLayoutFromLeechManager)
            SaveLayoutFromLeechManager();
    });

    auto *remedies = new QGridLayout;
    // The array order is the screen order, four buttons to a row: index 5, Reschedule, lands in
    // row 1, column 1. The loop's 8 must match the length of the list.
    QPushButton *order[] = {EditBtn, ForgetBtn, DismissBtn, DeleteBtn, PostponeBtn, RescheduleBtn, ContinueBtn, ParametersBtn};
    for (int i = 0; i < 8; ++i)
        remedies->addWidget(order[i], i / 4, i % 4);
    auto *gradeRow = new QHBoxLayout;
    gradeRow->addWidget(ShowAnswerBtn);
    for (const auto &[b, g] : grades)
        gradeRow->addWidget(b);
    auto *intervalRow = new QHBoxLayout;
    intervalRow->addWidget(intervalLabel);
    intervalRow->addWidget(PostponeIntervalEdit);
    intervalRow->addWidget(ChooseInterval);
    intervalRow->addStretch();
    intervalRow->addWidget(SaveLayoutBtn);
    auto *boxes = new QHBoxLayout;
    for (QCheckBox *b : {AutoPostponeBox, AutoForgetBox, UseSemiLeechesBox})
        boxes->addWidget(b);
    // Putting the layouts on the dialog makes their widgets its children. The loop below finds the
    // controls through findChildren, so it must stay after this, or controls without a parent
    // would not get the key filter.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bars);
    layout->addLayout(remedies);
    layout->addLayout(gradeRow);
    layout->addLayout(intervalRow);
    layout->addLayout(boxes);

    // The dialog sees the keys before its controls.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    setDefaultButton(ShowAnswerBtn);
    ShowAnswerBtn->setFocus();
    // A restored place is applied at the end, once the contents are laid out; without one the
    // position is left to the window system.
    if (!LeechManagerPos.isNull())
        MoveWindowTo(this, LeechManagerPos);
}

// Moves the default mark to one button and clears it on the others. It starts at Show answer, goes
// to Pass once the answer is shown and to Continue after a grade.
void TLeechManagerDlg::setDefaultButton(QPushButton *button)
{
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setDefault(b == button);
}

// Draws both bars into the canvases and colours the labels to match. More lapses widen colour A in
// the first bar, and a longer interval widens colour B in the second.
void TLeechManagerDlg::PaintBars()
{
    const TLeechColours colours = LeechColours(IsLeech);
    for (QLabel *label : {LapsesLabel, IntervalLabel}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colours.Label);
        label->setPalette(p);
    }
    const TLeechBars bars =
        LeechBarSplits(Lapses, LeechFilter.LapMin, Interval, LapsesPaintBox->Canvas().width());
    auto fill = [](QImage &canvas, int x, const QColor &left, const QColor &right) {
        // Two rectangles meet at x and cover the whole canvas; x of 0 or of the full width leaves
        // one of them empty.
        QPainter painter(&canvas);
        painter.fillRect(QRect(0, 0, x, canvas.height()), left);
        painter.fillRect(QRect(x, 0, canvas.width() - x, canvas.height()), right);
    };
    fill(LapsesPaintBox->Canvas(), bars.LapsesX, colours.A, colours.B);
    // Computed again with the second canvas's own width, as the two boxes need not be equally
    // wide.
    const int intervalX = LeechBarSplits(Lapses, LeechFilter.LapMin, Interval, IntervalPaintBox->Canvas().width()).IntervalX;
    fill(IntervalPaintBox->Canvas(), intervalX, colours.B, colours.A);
    LapsesPaintBox->update();
    IntervalPaintBox->update();
}

// Shows the answer and opens the grade buttons. Show answer is then disabled, so the focus is
// moved on to Continue.
void TLeechManagerDlg::ShowAnswerClick()
{
    FTarget.ShowAnswer();
    for (QPushButton *b : {GreatBtn, GoodBtn, PassBtn, FailBtn, BadBtn})
        b->setEnabled(true);
    setDefaultButton(PassBtn);
    ShowAnswerBtn->setEnabled(false);
    ContinueBtn->setFocus();
}

// Passes the grade on and leaves the alert open, so that the user can still choose a remedy;
// Continue later asks the target to commit the repetition.
void TLeechManagerDlg::GradeClick(int grade)
{
    FTarget.Grade(grade);
    setDefaultButton(ContinueBtn);
    ContinueBtn->setFocus();
}

void TLeechManagerDlg::ChooseIntervalClick()
{
    LeechPostponement = std::clamp(LeechPostponement, 8, 300);
    int interval = LeechPostponement;
    if (GetIntervalFromUser(interval, TMinLimit(1), TMaxLimit(32767)))
        LeechPostponement = interval;
    // Written back after a cancel too, because the clamp above may have changed the value: 5
    // becomes 8.
    PostponeIntervalEdit->setText(QString::number(LeechPostponement));
}

// Closes first and acts second, so done has stored the settings and the place before the action
// starts. The dialog object must still exist while action runs, as the actions use its FTarget.
void TLeechManagerDlg::closeThen(const std::function<void()> &action)
{
    reject();
    action();
}

// accept and reject both come through here, so the place and the settings are kept however the
// alert is closed.
void TLeechManagerDlg::done(int result)
{
    LeechManagerPos = WindowPlace(this).topLeft();
    if (AutoPostponeBox->isChecked())
        SettingsInForce.LeechMode = 3;
    else if (AutoForgetBox->isChecked())
        SettingsInForce.LeechMode = 2;
    SettingsInForce.HuntSemiLeeches = UseSemiLeechesBox->isChecked();
    QDialog::done(result);
}

// Turns a digit key of the main keyboard into a grade and tells whether it did. Digits from the
// keypad are left to the control that has the focus.
bool TLeechManagerDlg::digitKey(QKeyEvent *event)
{
    if (event->modifiers() & Qt::KeypadModifier)
        return false;
    const int key = event->key();
    if (key < Qt::Key_0 || key > Qt::Key_5)
        return false;
    // 0 and 1 both give grade 1, the lowest; 3 gives grade 3.
    GradeClick(key == Qt::Key_0 ? 1 : key - Qt::Key_0);
    return true;
}

// Sees key presses meant for the child controls. Returning true stops a digit that was used as a
// grade from reaching the control as well.
bool TLeechManagerDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && digitKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Covers keys that reach the dialog itself, which the filter on its children does not see.
void TLeechManagerDlg::keyPressEvent(QKeyEvent *event)
{
    if (!digitKey(event))
        QDialog::keyPressEvent(event);
}

void ShowLeechManagerDialog(TLeechTarget &target)
{
    TLeechManagerDlg dialog(target, StartupWindows().ElWind.data());
    // Paints once before showing, so that the canvases and label colours are set from the start.
    dialog.PaintBars();
    ShowModal(&dialog);
}

void ShowLeechManagerDialog()
{
    // The target is a local variable; that suffices because the call below returns after the modal
    // dialog has closed.
    TLeechTarget target;
    ShowLeechManagerDialog(target);
}
