// The Activity Options dialog and the choice-group text it writes.
#include "planning/ActivityOptions.h"

#include "core/Messages.h"
#include "core/WindowPlacement.h"
#include "core/text/StrUtils.h"
#include "planning/ScheduleTable.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/StringGrid.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// ChoiceGroupText spells this code point out again in its trim list, so the two must change
// together.
constexpr QChar LineMark{char16_t(0x00A9)};

QString trimBlanksAndBars(const QString &s)
{
    return trimmedOf(s, {u' ', u'|'});
}

// Blanks around the number are accepted. An empty text, "12.5" or "20 min" sets ok to false and
// gives 0.
int readWhole(const QString &text, bool &ok)
{
    return text.trimmed().toInt(&ok);
}

} // namespace

// Each pass takes a length up to the next blank, then an activity up to the next bar or closing
// brace. With maxLen 25, "{#R: 30 Reading | 20 Writing}" gives Reading with 25 and Writing with
// 20. An empty text gives a group without choices.
TChoiceGroup ReadChoiceGroup(const QString &text, int maxLen, const QString &lengthText)
{
    TChoiceGroup group;
    if (text.startsWith(u'{')) {
        group.ByDay = text.size() > 2 && text[2] == u'D';
        // The five characters of a prefix such as "{#R: " come before the first length.
        QString rest = text.mid(5);
        // Choices past the seventh are dropped, as the grid has no row for them.
        while (group.Choices.size() < MaxActivityChoices) {
            rest = trimmedOf(rest, {u' '});
            if (rest.isEmpty() || rest == QLatin1String("}"))
                break;
            const qsizetype blank = rest.indexOf(u' ');
            QString len = trimBlanksAndBars(blank < 0 ? rest : rest.left(blank));
            rest = blank < 0 ? QString() : rest.mid(blank + 1);
            bool ok = false;
            // A length that is not a whole number stays as typed here; ChoiceGroupText replaces it
            // with the maximum when the group is written.
            if (const int n = readWhole(len, ok); ok && n > maxLen)
                len = QString::number(maxLen);
            qsizetype end = rest.indexOf(u'|');
            // The last choice ends at the brace instead of a bar. If neither is found, the
            // remainder is the activity, and the empty rest ends the loop.
            const qsizetype close = rest.indexOf(u'}');
            if (end < 0 || (close >= 0 && close < end))
                end = close;
            const QString activity = trimBlanksAndBars(end < 0 ? rest : rest.left(end));
            rest = end < 0 ? QString() : rest.mid(end + 1);
            group.Choices << TActivityChoice{activity, len};
        }
    } else if (!text.isEmpty()) {
        group.Choices << TActivityChoice{text, lengthText};
    }
    return group;
}

// With maxLen 45, the lengths "60" and "x" both come out as 45, while "30" stays. A group with no
// activity left gives an empty text, which OKClick takes as nothing to store.
QString ChoiceGroupText(const TChoiceGroup &group, int maxLen)
{
    QStringList parts;
    QString single;
    for (const TActivityChoice &c : group.Choices) {
        QString activity = c.Activity;
        // The pair goes first; otherwise one line break of two characters would become two marks.
        activity.replace(QLatin1String("\r\n"), QString(LineMark));
        // Trimming comes before the test for emptiness, so a cell that holds just blanks or line
        // breaks counts as empty.
        activity = trimmedOf(activity, {u' ', u'\r', u'\n', char16_t(0x00A9)});
        activity.replace(u'\r', LineMark).replace(u'\n', LineMark);
        if (activity.isEmpty())
            continue;
        bool ok = false;
        int len = readWhole(c.Len, ok);
        if (!ok || len > maxLen)
            len = maxLen;
        parts << QString::number(len) + u' ' + activity;
        single = activity;
    }
    if (parts.isEmpty())
        return QString();
    // A lone choice is written without braces, so its own length and the choice method are not
    // kept. When it is loaded again, it shows the slot's length and the random method.
    if (parts.size() == 1)
        return single;
    return QStringLiteral("{") + (group.ByDay ? QStringLiteral("#D:") : QStringLiteral("#R:")) + u' '
           + parts.join(QStringLiteral(" | ")) + u'}';
}

// ---- The dialog ----

TPlanParamDlg::TPlanParamDlg(TScheduleTable &plan, QWidget *parent) : QDialog(parent), FPlan(plan)
{
    setObjectName(QStringLiteral("PlanParamDlg"));
    setWindowTitle(QStringLiteral("Activity Options"));
    UseMainWindowFont(this);
    auto *layout = new QVBoxLayout(this);
    StringGrid1 = new TStringGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->SetColCount(3);
    // One row more than the choices, for the headings.
    StringGrid1->SetRowCount(MaxActivityChoices + 1);
    StringGrid1->SetFixedCols(1);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetHeaderRow(true);
    StringGrid1->SetRowMoving(true);
    StringGrid1->SetEditing(true);
    // Modified decides whether done() asks about saving when the dialog is left without OK.
    connect(StringGrid1, &TStringGrid::CellEdited, this, [this] { Modified = true; });
    // Lets eventFilter see the grid's resizes and key presses before the grid handles them.
    StringGrid1->installEventFilter(this);
    layout->addWidget(StringGrid1, 1);

    auto *boxes = new QGridLayout;
    LengthEdit = new QLineEdit(this);
    LengthEdit->setObjectName(QStringLiteral("LengthEdit"));
    LengthEdit->setToolTip(QStringLiteral("Maximum length of the activity"));
    auto *lengthLabel = new QLabel(QStringLiteral("&Length (min)"), this);
    lengthLabel->setBuddy(LengthEdit);
    MarginEdit = new QLineEdit(QStringLiteral("5"), this);
    MarginEdit->setObjectName(QStringLiteral("MarginEdit"));
    MarginEdit->setReadOnly(true);
    auto *marginLabel = new QLabel(QStringLiteral("&Margin (%)"), this);
    marginLabel->setBuddy(MarginEdit);
    boxes->addWidget(lengthLabel, 0, 0);
    boxes->addWidget(LengthEdit, 0, 1);
    boxes->addWidget(marginLabel, 1, 0);
    boxes->addWidget(MarginEdit, 1, 1);
    auto *method = new QGroupBox(QStringLiteral("Choice method"), this);
    method->setObjectName(QStringLiteral("RadioGroup1"));
    auto *methodLayout = new QVBoxLayout(method);
    Random = new QRadioButton(QStringLiteral("&Random"), method);
    Random->setObjectName(QStringLiteral("Random"));
    ByDay = new QRadioButton(QStringLiteral("By &day"), method);
    ByDay->setObjectName(QStringLiteral("ByDay"));
    methodLayout->addWidget(Random);
    methodLayout->addWidget(ByDay);
    boxes->addWidget(method, 0, 2, 2, 1);
    layout->addLayout(boxes);

    auto *buttons = new QHBoxLayout;
    Save = new QToolButton(this);
    Save->setObjectName(QStringLiteral("Save"));
    Save->setText(QStringLiteral("Save"));
    Save->setToolTip(QStringLiteral("Save activities and save the plan"));
    OK = new QPushButton(QStringLiteral("&OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    buttons->addWidget(Save);
    buttons->addStretch();
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    layout->addLayout(buttons);
    connect(OK, &QPushButton::clicked, this, [this] {
        OKClick();
        // For Accepted the done() override does nothing beyond this call, so the base class is
        // called directly.
        QDialog::done(Accepted);
    });
    // reject() arrives in done() with Rejected, where unsaved changes are asked about. Escape
    // takes the same path.
    connect(Cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(Save, &QToolButton::clicked, this, [this] { SaveClick(); });
    // The two buttons exclude each other, so choosing "By day" toggles this one too and a single
    // connection covers both.
    connect(Random, &QRadioButton::toggled, this, [this] { Modified = true; });
    // textEdited is emitted for typing but not for setText, so filling the box in FormShow does
    // not mark a change.
    connect(LengthEdit, &QLineEdit::textEdited, this, [this] { Modified = true; });
    resize(420, 330);
}

// MaxLen and ActivitiesStr must be set before this call, since the fields are filled from them.
void TPlanParamDlg::FormShow()
{
    Modified = false;
    Random->setChecked(true);
    StringGrid1->SetCell(0, 0, QStringLiteral("No"));
    StringGrid1->SetCell(1, 0, QStringLiteral("Activity"));
    StringGrid1->SetCell(2, 0, QStringLiteral("Len"));
    for (int r = 1; r <= MaxActivityChoices; ++r)
        StringGrid1->SetCell(0, r, QString::number(r));
    // Filled before LoadChoices, which reads this box for the length of an activity that is not in
    // a group.
    LengthEdit->setText(QString::number(MaxLen));
    LoadChoices();
    FitGrid();
    // Checking a button while loading can emit toggled and set the flag, so it is cleared again
    // after the fields are filled.
    Modified = false;
}

void TPlanParamDlg::LoadChoices()
{
    const TChoiceGroup group = ReadChoiceGroup(ActivitiesStr, MaxLen, LengthEdit->text());
    (group.ByDay ? ByDay : Random)->setChecked(true);
    // Row r shows choice r - 1. Rows past the last choice are blanked, so nothing stays from an
    // earlier load.
    for (int r = 1; r <= MaxActivityChoices; ++r) {
        const bool has = r <= group.Choices.size();
        StringGrid1->SetCell(1, r, has ? group.Choices[r - 1].Activity : QString());
        StringGrid1->SetCell(2, r, has ? group.Choices[r - 1].Len : QString());
    }
}

TChoiceGroup TPlanParamDlg::Choices() const
{
    TChoiceGroup group;
    group.ByDay = ByDay->isChecked();
    // Blank rows are included, so the list has seven entries; ChoiceGroupText drops the empty
    // ones.
    for (int r = 1; r <= MaxActivityChoices; ++r)
        group.Choices << TActivityChoice{StringGrid1->Cell(1, r), StringGrid1->Cell(2, r)};
    return group;
}

void TPlanParamDlg::OKClick()
{
    bool ok = false;
    const int len = LengthEdit->text().trimmed().toInt(&ok);
    // Settled before the text is built, because it caps the lengths in it. "70000" gives 65535,
    // "-5" gives 0 and unreadable text gives 60.
    MaxLen = quint16(ok ? std::clamp(len, 0, 65535) : 60);
    ActivitiesStr = ChoiceGroupText(Choices(), MaxLen);
    const int activity = FPlan.GetCol(PlanCol::Activity);
    // An empty result leaves the row's activity as it was, and an unchanged one does not mark the
    // plan as modified.
    if (!ActivitiesStr.isEmpty() && ActivitiesStr != FPlan.Text(activity, FPlan.SelRow)) {
        FPlan.SetText(activity, FPlan.SelRow, ActivitiesStr);
        FPlan.SetModified(true);
    }
}

// The fields go into the selected row before the question, and the dialog stays open whatever the
// answer is.
void TPlanParamDlg::SaveClick()
{
    OKClick();
    if (AskYesNo(QStringLiteral("Activities saved in the schedule\r\nDo you want to save the schedule?")) == mrYes)
        FPlan.SaveSchedule(QString(), false);
}

// EditActivityOptions takes an empty ActivitiesStr as the sign to leave the row's length alone.
void TPlanParamDlg::CancelClick()
{
    ActivitiesStr.clear();
}

void TPlanParamDlg::done(int result)
{
    if (result != Accepted) {
        // Clearing comes before the question, so that Yes can rebuild the text through OKClick
        // while No leaves it empty.
        CancelClick();
        if (Modified)
            switch (AskYesNoCancel(QStringLiteral("Save changes?"))) {
            case mrYes: OKClick(); break;
            case mrNo: break;
            // Any other answer keeps the dialog open with its fields untouched.
            default: return;
            }
    }
    QDialog::done(result);
}

void TPlanParamDlg::DeleteChoice()
{
    Modified = true;
    const int row = StringGrid1->currentIndex().row();
    // Row 0 holds the headings, and -1 means that no cell is current.
    if (row < 1 || row > MaxActivityChoices)
        return;
    if (AskYesNo(QStringLiteral("Delete activity?\r\n") + StringGrid1->Cell(1, row)) != mrYes)
        return;
    // Deleting row 5 copies row 6 to 5 and 7 to 6, then blanks row 7 below. Column 0 is not moved,
    // so the numbering stays 1 to 7.
    for (int r = row; r < MaxActivityChoices; ++r) {
        StringGrid1->SetCell(1, r, StringGrid1->Cell(1, r + 1));
        StringGrid1->SetCell(2, r, StringGrid1->Cell(2, r + 1));
    }
    StringGrid1->SetCell(1, MaxActivityChoices, QString());
    StringGrid1->SetCell(2, MaxActivityChoices, QString());
}

bool TPlanParamDlg::eventFilter(QObject *object, QEvent *event)
{
    if (object == StringGrid1 && event->type() == QEvent::Resize)
        FitGrid();
    // Keys reach the grid only outside cell editing.
    if (object == StringGrid1 && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            DeleteChoice();
            // The key is consumed here, so the grid does not act on it as well.
            return true;
        }
        Modified = true;
    }
    return QDialog::eventFilter(object, event);
}

void TPlanParamDlg::FitGrid()
{
    StringGrid1->SetColWidth(0, 60);
    StringGrid1->SetColWidth(2, 60);
    // 120 is the width of the two fixed columns and 6 is kept spare: a contents width of 400
    // leaves 274 pixels.
    StringGrid1->SetColWidth(1, std::max(StringGrid1->contentsRect().width() - 120 - 6, 40));
    // With eight rows, a grid 240 pixels high gives 240 / 8 - 2 = 28 pixels a row, unless the font
    // needs more.
    StringGrid1->SetDefaultRowHeight(
        std::max(StringGrid1->height() / StringGrid1->RowCount() - 2, fontMetrics().height() + 5));
}

void TPlanParamDlg::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The placement is stored when the dialog stops being the active window and read back when it
    // becomes active again, not just on opening and closing.
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            RestoreWindowPlacementExt(this, QStringLiteral("PlanParams"), false, false);
        else
            SaveWindowPlacement(this, QStringLiteral("PlanParams"));
    }
}

void EditActivityOptions(TScheduleTable &plan, QWidget *parent)
{
    const int row = plan.SelRow;
    const int lengthCol = plan.GetCol(PlanCol::Length);
    if (row < 1 || row >= plan.RowCount())
        return;
    const int rounded = int(std::lround(plan.GetNumber(lengthCol, row)));
    TPlanParamDlg dialog(plan, parent);
    dialog.MaxLen = quint16(std::clamp(rounded, 0, 65535));
    dialog.ActivitiesStr = plan.Text(plan.GetCol(PlanCol::Activity), row);
    // Must follow the two assignments above, which it shows in the fields.
    dialog.FormShow();
    ShowModal(&dialog);
    // The activity text was already written by OKClick, so just the length is left to store.
    // Comparing with the value before clamping makes a length outside 0 to 65535 count as changed.
    if (!dialog.ActivitiesStr.isEmpty() && dialog.MaxLen != rounded) {
        plan.SetNumber(lengthCol, row, 0, dialog.MaxLen);
        plan.SetModified(true);
        plan.UpdatePlan(true);
    }
}
