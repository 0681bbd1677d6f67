// The plan window: the grid, its colours, keys and mouse, the boxes, the
// commands and the window's settings.
#include "planning/PlanWindow.h"
#include "platform/widgets/NamedWidget.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/WindowMessages.h"
#include "core/WindowPlacement.h"
#include "core/dialogs/ComboBoxes.h"
#include "core/text/NumberDateFormat.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/startup/StartupWindows.h"
#include "planning/ActivityOptions.h"
#include "planning/PlanReports.h"
#include "planning/PlanStatistics.h"
#include "planning/PlanningServices.h"
#include "platform/EventHold.h"
#include "platform/IniFile.h"
#include "platform/widgets/ScreenPlacement.h"
#include "platform/widgets/StringGrid.h"
#include "platform/widgets/PaintFreeze.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

// Runs an editable schedule grid in a window of its own. The window owns a schedule table that
// works on the grid: keys, clicks, menu commands and buttons are passed to the table, which calls
// back through hooks to commit an edit, refresh the boxes, repaint or close. Columns are found by
// their header text, so the headers must be set before widths, colours or key rules mean anything.
// Before each paint the row for the present time is worked out and handed to the cell delegate.
// ShowPlanWindow creates the window when there is none and prepares it before it is shown; closing
// saves widths, placement and the last schedule.
QPointer<TPlanDlg> PlanDlg;

namespace {

const QString SectionPlan = QStringLiteral("Plan");
const QString SectionSchedule = QStringLiteral("Schedule");
const QString KeyLastSchedule = QStringLiteral("Last schedule");
const QString DefaultSchedule = QStringLiteral("Default schedule");
// Serves as the width of both flag columns, as the header's minimum section size and in the sum of
// the window's needed width, so these agree when it is changed.
constexpr int FlagColumnWidth = 23;

// A null result means there are no settings: the readers fall back on defaults and the writers
// skip their work.
TCustomIniFile *mainSettings()
{
    return Services().MainWindow().INIFile();
}

// The delegate compares a cell's fill with this very colour to choose dark blue text, so a grey
// written out separately in PlanCellColor would get black text.
const QColor LightGrey(225, 225, 225);

// A key event with the same key and an asterisk for its text.
QKeyEvent asteriskKey(const QKeyEvent *e)
{
    return QKeyEvent(e->type(), Qt::Key_Asterisk, e->modifiers(), QStringLiteral("*"), e->isAutoRepeat());
}

// Enter, Tab and Backspace carry control characters as their text, which are not printable, so
// they are never masked. Combinations with Ctrl or Alt are taken as commands, not typing.
bool isTyping(const QKeyEvent *e)
{
    return !e->text().isEmpty() && e->text()[0].isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

// ---- The grid ----

class TPlanGrid : public TStringGrid {
public:
    explicit TPlanGrid(TPlanDlg *owner) : TStringGrid(owner), FOwner(owner) {}

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // The window sees each key first. True means the key is used up, and the grid must not
        // handle it as well.
        if (FOwner->StringGrid1KeyDown(e->key(), e->modifiers()))
            return;
        const int col = currentIndex().column();
        if (isTyping(e)) {
            // The plan is marked as modified on the first key typed, before the cell's edit has
            // been accepted.
            FOwner->TypedInColumn(col);
            if (FOwner->MaskedColumn(col)) {
                // In a computed column the base class receives an asterisk in place of the typed
                // character, so the character itself does not reach the cell. Keys typed later, in
                // an open editor, are masked by the delegate's event filter.
                QKeyEvent masked = asteriskKey(e);
                TStringGrid::keyPressEvent(&masked);
                return;
            }
        }
        TStringGrid::keyPressEvent(e);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        const QModelIndex at = indexAt(e->position().toPoint());
        // The window is told before the base class handles the press, so a right click has already
        // moved the selection by then. Outside the cells, both column and row are -1.
        FOwner->StringGrid1MouseDown(e->button(), at.column(), at.row());
        TStringGrid::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The cell is looked up before the base class handles the release, so nothing done there
        // changes which cell is reported. The window is told afterwards, and only of left releases
        // on a real cell.
        const QModelIndex at = indexAt(e->position().toPoint());
        TStringGrid::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton && at.isValid())
            FOwner->StringGrid1MouseUp(at.column(), at.row());
    }
    void paintEvent(QPaintEvent *e) override
    {
        // Works out the current row once per paint, so that all cells drawn in this pass are
        // coloured against the same row.
        FOwner->BeforePaint();
        TStringGrid::paintEvent(e);
    }

private:
    TPlanDlg *FOwner;
};

namespace {

// Paints the cells by the plan's colour rules and masks what is typed into
// the computed columns.
class TPlanCellDelegate : public QStyledItemDelegate {
public:
    TPlanCellDelegate(TPlanDlg *owner) : QStyledItemDelegate(owner), FOwner(owner) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        TScheduleTable &plan = FOwner->Plan();
        const int col = index.column(), row = index.row();
        // The header row, the first two columns and a plan that is not ready get an invalid
        // colour, which sends them to the standard painting below. Activity cells without a
        // special colour take the same path.
        const QColor fill = plan.PlanReady && row >= 1 && col >= 2 ? PlanCellColor(plan, col, row, FCurrentRow)
                                                                     : QColor();
        if (!fill.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        // A selected cell keeps its hue but gets darker: a factor of 130 divides the brightness by
        // 1.3, so grey 225 becomes about 173.
        painter->fillRect(option.rect, selected ? fill.darker(130) : fill);
        // The test uses the undarkened fill, so a selected grey cell keeps its dark blue text.
        painter->setPen(fill == LightGrey ? QColor(Qt::darkBlue) : QColor(Qt::black));
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(2, 1, -1, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data().toString());
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The view makes the delegate the editor's event filter.
        if (editor) {
            // The event filter is given only the editor object, so what it must know about the
            // cell travels with the editor as properties. They are set once, when the editor is
            // created.
            editor->setProperty("masked", FOwner->MaskedColumn(index.column()));
            editor->setProperty("col", index.column());
            editor->setProperty("row", index.row());
        }
        return editor;
    }
    // Set by BeforePaint ahead of every paint. Zero stands for no current row and matches no
    // coloured cell, because only rows from 1 on are coloured.
    int FCurrentRow = 0;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // The asterisk sent below passes through this same filter again. The test for an
            // asterisk lets it through; without it the filter would call itself without end.
            // Returning true drops the original key.
            if (object->property("masked").toBool() && isTyping(key) && key->text() != QLatin1String("*")) {
                QKeyEvent masked = asteriskKey(key);
                QCoreApplication::sendEvent(object, &masked);
                return true;
            }
            // Enter accepts the edit, then moves on to the next cell to fill.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                // The position is read from the editor before the base filter runs, because that
                // filter may close the editor. The base filter's result is returned unchanged, so
                // the editor still gets the key when the base class wants it to.
                const int col = object->property("col").toInt(), row = object->property("row").toInt();
                const bool handled = QStyledItemDelegate::eventFilter(object, event);
                FOwner->MoveAfterEnter(col, row);
                return handled;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TPlanDlg *FOwner;
};

// Takes over the choice of a schedule and passes all other calls to the hooks that were installed
// before it, so the other combo boxes keep working while this window is open. The next hooks are
// not owned and may be null; the calls then do nothing, and OldTemplate gives 0.
class TPlanComboHooks : public TComboHooks {
public:
    explicit TPlanComboHooks(TPlanDlg *owner, TComboHooks *next) : FOwner(owner), FNext(next) {}
    void PlanNewSelection(QComboBox *box) override
    {
        // NewSelection takes no argument, so the chosen name has to be in ScheduleBox before it is
        // called.
        FOwner->Plan().ScheduleBox = box->currentText().trimmed();
        FOwner->Plan().NewSelection();
    }
    void UpdateTemplateForCategory(int c) override { FNext ? FNext->UpdateTemplateForCategory(c) : void(); }
    void SetNewTemplate(int t) override { FNext ? FNext->SetNewTemplate(t) : void(); }
    int OldTemplate() const override { return FNext ? FNext->OldTemplate() : 0; }
    void ApplyTemplate(int t) override { FNext ? FNext->ApplyTemplate(t) : void(); }
    void SetMailCategory(int c) override { FNext ? FNext->SetMailCategory(c) : void(); }
    void LoadTasks(int t) override { FNext ? FNext->LoadTasks(t) : void(); }

private:
    TPlanDlg *FOwner;
    TComboHooks *FNext;
};

} // namespace

// ---- Rules ----

const QList<QPair<QString, int>> &PlanColumnWidthDefaults()
{
    // The header text is both the key for finding the column and the name under which its width is
    // stored, so changing a header loses the saved width. The activity column is absent because
    // its width is computed from what the others leave over.
    static const QList<QPair<QString, int>> widths = {
        {PlanCol::Start, 50},    {PlanCol::Length, 60},   {PlanCol::ActLen, 60}, {PlanCol::ActShift, 65},
        {PlanCol::Total, 65},    {PlanCol::OptLen, 60},   {PlanCol::OptStart, 65}, {PlanCol::OptShift, 65},
        {PlanCol::Marg, 31},     {PlanCol::Delay, 43},    {PlanCol::Percent, 42}};
    return widths;
}

// Each other column costs its width plus 3 pixels. With a grid of 800 and columns of 60, 60 and
// 23, the activity gets 800 - 63 - 63 - 26 = 648. With a grid of 200 and columns of 50 and 60 only
// 84 would be left, so the minimum of 120 applies and the columns together exceed the grid.
int FitActivityWidth(int gridWidth, const QList<int> &otherWidths)
{
    int width = gridWidth;
    for (int w : otherWidths)
        width -= w + 3;
    return std::max(width, 120);
}

// Keeps the length between 0.3 and 50 hours: 0 becomes 0.3 and 60 becomes 50. A NaN would pass
// through unchanged, so callers must rule it out first.
double ClampScheduleLength(double hours)
{
    return std::clamp(hours, 0.3, 50.0);
}

QString StopAlarmCaption(TDateTime now, TDateTime alarmTime)
{
    // An alarm time of 0 means that no alarm is set. Otherwise, at 07:00:00 with an alarm at
    // 07:30:00, the caption reads "&Stop: 07:00:00->07:30:00 (00:30:00)". The absolute difference
    // keeps the span positive when the alarm time has already passed.
    if (alarmTime == 0)
        return QStringLiteral("Stop");
    const QString f = QStringLiteral("hh:nn:ss");
    return QStringLiteral("&Stop: ") + FormatDateTime(f, now) + QStringLiteral("->") + FormatDateTime(f, alarmTime)
           + QStringLiteral(" (") + FormatDateTime(f, std::fabs(alarmTime - now)) + u')';
}

// The rules run from weakest to strongest and each may overwrite the one before, so their order
// decides the colour. In the current row the actual length cell turns from yellow to orange, while
// the start and length cells keep their own colours. An activity cell that no rule touches returns
// an invalid colour, which leaves it to the standard painting.
QColor PlanCellColor(const TScheduleTable &plan, int col, int row, int currentRow)
{
    const QString header = plan.Grid()->Cell(col, 0);
    QColor c;
    if (header != PlanCol::Activity)
        c = LightGrey;
    if (header == PlanCol::ActLen)
        c = QColor(255, 255, 0);
    if (row == currentRow && col > 2)
        c = QColor(254, 197, 175);
    const bool fixed = plan.IsFixed(row);
    if (header == PlanCol::Start)
        c = fixed ? QColor(181, 255, 106) : QColor(255, 255, 157);
    // A fixed row wins over the R flag: with both set the length cell is the light green of fixed
    // rows, and the R flag's green shows only on rows that are not fixed.
    if (header == PlanCol::Length)
        c = fixed ? QColor(181, 255, 106) : plan.HasRFlag(row) ? QColor(0, 240, 120) : QColor(166, 202, 240);
    // Comes last, so it recolours the whole row, start and length included. An actual length of 0
    // or 0.5 turns the row blue, while 1 does not. An empty cell is tested for separately, so that
    // an activity without an actual length is not taken for one of zero.
    const int actLen = plan.GetCol(PlanCol::ActLen);
    if (actLen > 0 && !plan.Text(actLen, row).isEmpty() && plan.GetNumber(actLen, row) < 1)
        c = QColor(134, 190, 247);
    return c;
}

// ---- The window ----

TPlanDlg::TPlanDlg(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("PlanDlg"));
    setWindowTitle(QStringLiteral("Schedule plan"));
    // Closing deletes the window, which clears the global PlanDlg pointer; ShowPlanWindow then
    // builds a new one the next time.
    setAttribute(Qt::WA_DeleteOnClose);
    UseMainWindowFont(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    layout->addWidget(toolBar);
    auto *panel = new QWidget(toolBar);
    panel->setObjectName(QStringLiteral("Panel2"));
    auto *panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(2, 0, 2, 0);
    LenEdit = new QLineEdit(QStringLiteral("16"), panel);
    LenEdit->setObjectName(QStringLiteral("LenEdit"));
    LenEdit->setToolTip(QStringLiteral("Determine the length of the schedule (in hours)"));
    LenEdit->setFixedWidth(40);
    Label1 = new QLabel(QStringLiteral("&hours"), panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setBuddy(LenEdit);
    panelLayout->addWidget(LenEdit);
    panelLayout->addWidget(Label1);
    ComboBox1 = new QComboBox(panel);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setToolTip(QStringLiteral("Select a schedule by its name"));
    ComboBox1->setMinimumWidth(170);
    panelLayout->addWidget(ComboBox1);
    toolBar->addWidget(panel);
    auto button = [&](const char *name, const QString &caption) { return NamedToolButton(toolBar, name, caption); };
    MenuBtn = button("MenuBtn", QStringLiteral("&Menu"));
    SaveBtn = button("SaveBtn", QStringLiteral("Save"));
    SetTimeBtn = button("SetTimeBtn", QStringLiteral("&Begin"));
    ExportBtn = button("ExportBtn", QStringLiteral("Export"));
    OffendersBtn = button("OffendersBtn", QStringLiteral("Delays"));
    EditBtn = button("EditBtn", QStringLiteral("&Edit"));
    Totals = button("Totals", QStringLiteral("Totals"));
    AdjustBtn = button("AdjustBtn", QStringLiteral("Adjust"));
    SplitBtn = button("SplitBtn", QStringLiteral("S&plit"));
    ToolButton2 = button("ToolButton2", QStringLiteral("&Fix"));

    FGrid = new TPlanGrid(this);
    StringGrid1 = FGrid;
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    auto *delegate = new TPlanCellDelegate(this);
    StringGrid1->setItemDelegate(delegate);
    layout->addWidget(StringGrid1);
    // The paint, key and mouse handlers of the grid all go through this table, so it must exist
    // before the first such event arrives.
    FPlan = std::make_unique<TScheduleTable>(StringGrid1);
    StringGrid1->SetHeaderRow(true);
    // Without a lowered minimum the header could refuse to make the flag columns this narrow.
    StringGrid1->horizontalHeader()->setMinimumSectionSize(FlagColumnWidth);
    StringGrid1->SetRowMoving(true);
    StringGrid1->SetColMoving(true);
    StringGrid1->SetEditing(true);
    StringGrid1->setTabKeyNavigation(true);
    connect(StringGrid1, &TStringGrid::CellEdited, this, [this](int col, int row) { FPlan->AcceptCellEdit(col, row); });
    connect(StringGrid1, &QAbstractItemView::doubleClicked, this, [this] { FPlan->EditActivity(); });

    // The lambdas below capture the table itself through this reference, not the local name, so
    // they stay valid after the constructor. They would dangle if FPlan were ever given another
    // table during the window's life.
    TScheduleTable &p = *FPlan;
    p.Hooks.CommitEdit = [this] { FGrid->CommitEdit(); };
    p.Hooks.BoxesChanged = [this] { ShowBoxes(); };
    p.Hooks.Recomputed = [this] {
        StringGrid1->viewport()->update();
        // Focus returns to the grid after a recomputation only when no cell editor is open;
        // otherwise the editor would lose the focus while the user is typing in it.
        if (isVisible() && !FGrid->CellEditorOpen())
            StringGrid1->setFocus();
    };
    p.Hooks.SuspendPainting = [this](bool on) {
        if (on)
            FreezePainting(StringGrid1);
        else
            ThawPainting(StringGrid1);
    };
    // The close waits for the event loop, so the table's method that asked for it can return
    // first. With the window as context the call is dropped if the window has gone by then.
    p.Hooks.CloseWindow = [this] { QTimer::singleShot(0, this, &QWidget::close); };
    p.Hooks.EditActivityOptions = [this] { EditActivityOptions(); };

    // The commands.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    using K = QKeySequence;
    addCommand(PopupMenu1, "MIOpen", QStringLiteral("&Open"), K(Qt::CTRL | Qt::Key_O), [&p] { p.MIOpenClick(); });
    addCommand(PopupMenu1, "MINew", QStringLiteral("&New"), K(Qt::CTRL | Qt::Key_N), [&p] { p.MINewClick(); });
    addCommand(PopupMenu1, "Save1", QStringLiteral("Save"), K(Qt::CTRL | Qt::Key_S),
               [&p] { p.SaveSchedule(QString(), false); });
    addCommand(PopupMenu1, "MISaveAs", QStringLiteral("Save as"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
               [&p] { p.SaveScheduleAs(); })
        ->setToolTip(QStringLiteral("Save the schedule template for daily execution"));
    addCommand(PopupMenu1, "MIEdit", QStringLiteral("&Edit"), K(Qt::CTRL | Qt::Key_E), [&p] { p.EditActivity(); });
    addCommand(PopupMenu1, "MIEditParameters", QStringLiteral("&Activities"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
               [this] { EditActivityOptions(); });
    addCommand(PopupMenu1, "MIBegin1", QStringLiteral("&Begin"), K(Qt::ALT | Qt::Key_B), [&p] { p.BeginActivity(); });
    addCommand(PopupMenu1, "MIInsert", QStringLiteral("&Insert"), K(Qt::Key_Insert), [&p] { p.MIInsertClick(); });
    addCommand(PopupMenu1, "MIDelete", QStringLiteral("&Delete"), K(Qt::CTRL | Qt::Key_Delete),
               [&p] { p.DeleteActivity(); });
    addCommand(PopupMenu1, "MISplit", QStringLiteral("&Split"), K(Qt::CTRL | Qt::Key_T), [&p] { p.SplitActivity(); });
    addCommand(PopupMenu1, "MIMerge", QStringLiteral("&Merge"), K(), [&p] { p.MIMergeClick(); });
    addCommand(PopupMenu1, "MIFixStartTime", QStringLiteral("&Fix"), K(Qt::CTRL | Qt::Key_F),
               [&p] { p.ToggleFixed(p.SelRow); });
    addCommand(PopupMenu1, "MITerminate", QStringLiteral("&Terminate"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_Return),
               [&p] { p.Terminate(); });

    Alarm1 = PopupMenu1->addMenu(QStringLiteral("&Alarm"));
    Alarm1->setObjectName(QStringLiteral("Alarm1"));
    connect(Alarm1, &QMenu::aboutToShow, this, [this] { Alarm1Click(); });
    addCommand(Alarm1, "MIBegin2", QStringLiteral("Begin"), K(), [&p] { p.BeginActivity(); });
    addCommand(Alarm1, "MIREmind", QStringLiteral("Remind"), K(), [&p] { p.MIREmindClick(); });
    addCommand(Alarm1, "MISetAlarm", QStringLiteral("Set alarm"), K(), [] { PlanningServices().AskAlarmMinutes(); });
    addCommand(Alarm1, "MIStopAlarm", QStringLiteral("Stop alarm"), K(), [] { PlanningServices().StopAlarm(true); });
    addCommand(Alarm1, "MIChooseMP3", QStringLiteral("Choose music"), K(),
               [] { PlanningServices().ChooseAlarmSound(); });

    Tools1 = PopupMenu1->addMenu(QStringLiteral("&Tools"));
    Tools1->setObjectName(QStringLiteral("Tools1"));
    addCommand(Tools1, "MIExport", QStringLiteral("&Export"), K(), [&p] { ExportReport(p, PlanReportKind::Export); });
    addCommand(Tools1, "otals1", QStringLiteral("&Totals"), K(), [&p] { TotalsClick(p); });
    addCommand(Tools1, "MIDelays", QStringLiteral("&Delays"), K(), [&p] { ExportReport(p, PlanReportKind::Delays); });
    addCommand(Tools1, "MIArchive", QStringLiteral("Archive"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
               [&p] { p.MIArchiveClick(); });
    addCommand(Tools1, "MIAdjust", QStringLiteral("Adjust"), K(), [&p] { p.AskAdjust(); });
    addCommand(Tools1, "MIAdjustFromNow", QStringLiteral("Adjust from now"), K(), [&p] { p.AdjustFromNow(); });
    addCommand(Tools1, "MIAdjustFromSelected", QStringLiteral("Adjust from selected"), K(),
               [&p] { p.AdjustFromSelected(); });
    addCommand(Tools1, "MIReset", QStringLiteral("&Reset"), K(), [&p] { p.ResetStartTimes(); });
    addCommand(Tools1, "MIPasteFromDiary", QStringLiteral("&Paste from diary"), K(),
               [&p] { PasteFromDiary(p, ClipboardText()); });
    addCommand(PopupMenu1, "Close1", QStringLiteral("&Close"), K(Qt::Key_Escape), [this] { close(); });

    // Hidden: F12 opens the sleep window; a few keys of other windows do
    // nothing here.
    addCommand(nullptr, "InvDozemark1", QStringLiteral("Inv: Sleep chart"), K(Qt::Key_F12), [] {
        // The command is borrowed from the main window by looking up its action by name. If the
        // main window or the action is not there, the key does nothing.
        if (TQVMain *main = StartupWindows().QVMain)
            if (QAction *a = main->findChild<QAction *>(QStringLiteral("MIDozemark")))
                a->trigger();
    });
    // Each key gets a real shortcut of this window with an empty handler, which is what uses it
    // up.
    const QKeySequence swallowed[] = {K(Qt::ALT | Qt::Key_S), K(Qt::ALT | Qt::Key_N), K(Qt::Key_F3),
                                      K(Qt::CTRL | Qt::Key_D), K(Qt::CTRL | Qt::Key_R), K(Qt::Key_F11)};
    int n = 0;
    for (const QKeySequence &key : swallowed)
        addCommand(nullptr, QByteArray("InvSwallow" + QByteArray::number(++n)).constData(), QString(), key, [] {});

    connect(MenuBtn, &QToolButton::clicked, this,
            [this] { PopupMenu1->popup(MenuBtn->mapToGlobal(QPoint(0, MenuBtn->height()))); });
    connect(SaveBtn, &QToolButton::clicked, this, [&p] { p.SaveSchedule(QString(), false); });
    connect(SetTimeBtn, &QToolButton::clicked, this, [&p] { p.BeginActivity(); });
    connect(ExportBtn, &QToolButton::clicked, this, [&p] { ExportReport(p, PlanReportKind::Export); });
    connect(OffendersBtn, &QToolButton::clicked, this, [&p] { ExportReport(p, PlanReportKind::Delays); });
    connect(EditBtn, &QToolButton::clicked, this, [&p] { p.EditActivity(); });
    connect(Totals, &QToolButton::clicked, this, [&p] { TotalsClick(p); });
    connect(AdjustBtn, &QToolButton::clicked, this, [&p] { p.AskAdjust(); });
    connect(SplitBtn, &QToolButton::clicked, this, [&p] { p.SplitActivity(); });
    connect(ToolButton2, &QToolButton::clicked, this, [&p] { p.ToggleFixed(p.SelRow); });

    // The textEdited signal comes only from the user's typing. Text set by ShowBoxes or
    // LenEditExit does not raise it, and so does not mark the plan as modified.
    connect(LenEdit, &QLineEdit::textEdited, this, [this] { LenEditChange(); });
    connect(LenEdit, &QLineEdit::editingFinished, this, [this] { LenEditExit(); });
    // The editingFinished signal comes both on Enter and on loss of focus, so the length is taken
    // over either way; Enter also moves on to the grid.
    connect(LenEdit, &QLineEdit::returnPressed, this, [this] { StringGrid1->setFocus(); });

    SetComboRole(ComboBox1, crPlan, StringGrid1);
    // A schedule's name typed in full loads it at once.
    ConnectComboBox(ComboBox1, true);
    // The hooks in force are read here, before the new ones are installed. In the opposite order
    // the new hooks would pass calls on to themselves.
    FComboHooks = std::make_unique<TPlanComboHooks>(this, &ComboHooks());
    FOldComboHooks = SetComboHooks(FComboHooks.get());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(20000);
    // A repaint every 20 seconds is enough to move the current row's colour along with the clock,
    // since each paint works out that row anew.
    connect(Timer1, &QTimer::timeout, this, [this] { StringGrid1->viewport()->update(); });

    p.SetModified(false);
    p.LoadedSchedule = QStringLiteral("none");
    p.OpenFolder = TScheduleTable::PlansFolder() + u'/';
    resize(820, 460);
}

TPlanDlg::~TPlanDlg()
{
    // The old hooks are put back only while this window's own are still in force. If others have
    // been installed since, they are left alone.
    if (&ComboHooks() == FComboHooks.get())
        SetComboHooks(FOldComboHooks);
    // The hooks capture this window, so they are emptied before the lock is released and the table
    // is destroyed; nothing can then call back into a half-destroyed window. After a normal close
    // the lock has been released once already; this call covers a window destroyed without
    // closing.
    FPlan->Hooks = TPlanWindowHooks();
    FPlan->ReleaseLock();
}

// The action is added to the window as well as to the menu, so its shortcut works while the menu
// is closed. A null menu makes a command reachable only by its key. The name becomes the object
// name by which actions are looked up, as Alarm1Click does with MIStopAlarm.
QAction *TPlanDlg::addCommand(QMenu *menu, const char *name, const QString &caption, const QKeySequence &key,
                              std::function<void()> handler)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    if (menu)
        menu->addAction(action);
    addAction(action);
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    return action;
}

// Must run once, before the window is first shown. The headers come before the settings, which
// find columns by header, and the placement comes before them too, because they may widen the
// restored window. The boxes get the last schedule's name before that schedule is loaded.
void TPlanDlg::FormShow()
{
    RestoreWindowPlacement(this, QStringLiteral("Plan"));
    FPlan->ListSchedules();
    FPlan->SetColumnHeaders();
    StringGrid1->SetDefaultRowHeight(fontMetrics().height() + 9);
    LoadPlanWindowSettings();
    FPlan->TotalTime = 16;
    TCustomIniFile *ini = mainSettings();
    const QString last = ini ? ini->ReadString(SectionSchedule, KeyLastSchedule, DefaultSchedule) : DefaultSchedule;
    FPlan->ScheduleBox = last;
    ShowBoxes();
    FPlan->LoadSchedule(last);
    Timer1->start();
}

void TPlanDlg::LoadPlanWindowSettings()
{
    try {
        TCustomIniFile *ini = mainSettings();
        StringGrid1->SetColWidth(FPlan->GetCol(PlanCol::F), FlagColumnWidth);
        StringGrid1->SetColWidth(FPlan->GetCol(PlanCol::R), FlagColumnWidth);
        // A column is at first as wide as its header's caption needs.
        const QFontMetrics captions = StringGrid1->horizontalHeader()->fontMetrics();
        // Starts at 2 * 23 + 120 = 166 pixels: the two flag columns and the least activity width.
        // The 120 has to match the minimum in FitActivityWidth, and the 3 added per column below
        // matches the allowance there.
        int needed = 2 * FlagColumnWidth + 120;
        for (const auto &[header, width] : PlanColumnWidthDefaults()) {
            const int col = FPlan->GetCol(header);
            if (col <= 0)
                continue;
            // A caption 40 pixels wide needs 52, so a default of 31 is raised to 52 while a
            // default of 60 stays. This is only the fallback: a saved width is used as it is, even
            // a narrower one.
            const int fitting = std::max(width, captions.horizontalAdvance(header) + 12);
            StringGrid1->SetColWidth(col, ini ? ini->ReadInteger(SectionPlan, header, fitting) : fitting);
            needed += StringGrid1->ColWidth(col) + 3;
        }
        // The window shows every column beside the activity's least width,
        // with the grid's frame and scroll bar. Measured from the grid's own
        // sides: the window is not laid out before it is first shown, so its
        // width less the viewport's is not yet what the grid takes.
        const QMargins around = layout() ? layout()->contentsMargins() : QMargins();
        needed += StringGrid1->verticalScrollBar()->sizeHint().width() + 2 * StringGrid1->frameWidth() + around.left()
                  + around.right();
        // The window is only ever widened here. A wider window may reach past the edge of the
        // screen, so it is placed again.
        if (width() < needed) {
            resize(needed, height());
            PlaceInsideScreen(this);
        }
        FitActivityColumn();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error reading plan window size"), e);
    }
}

// Stores the widths under the names that LoadPlanWindowSettings reads. The flag columns are not
// stored because their width is fixed, nor is the activity column, which is computed again each
// time.
void TPlanDlg::SavePlanWindowSettings()
{
    TCustomIniFile *ini = mainSettings();
    if (!ini)
        return;
    try {
        for (const auto &[header, width] : PlanColumnWidthDefaults())
            if (const int col = FPlan->GetCol(header); col > 0)
                ini->WriteInteger(SectionPlan, header, StringGrid1->ColWidth(col));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error writing Plan window size"), e);
    }
}

void TPlanDlg::FitActivityColumn()
{
    const int activity = FPlan->GetCol(PlanCol::Activity);
    // A resize can come before the headers have been set. Without an activity column the widths
    // are left alone.
    if (activity < 0)
        return;
    QList<int> others;
    for (int c = 0; c < StringGrid1->ColCount(); ++c)
        if (c != activity)
            others << StringGrid1->ColWidth(c);
    StringGrid1->SetColWidth(activity, FitActivityWidth(StringGrid1->viewport()->width(), others));
}

// The fraction of the day times 24 gives the hour: a clock value ending in .75 becomes 18, or six
// in the evening.
int TPlanDlg::ClockRow() const
{
    const TDateTime now = FPlan->Clock();
    return FPlan->CurrentRow((now - std::floor(now)) * 24);
}

void TPlanDlg::BeforePaint()
{
    auto *delegate = static_cast<TPlanCellDelegate *>(StringGrid1->itemDelegate());
    delegate->FCurrentRow = FPlan->PlanReady ? ClockRow() : 0;
    // The first paint that finds a current row selects it and records it in TimeInRow. While that
    // stays non-zero, later paints leave the user's selection where it is. The selected column is
    // at least 2, which keeps it off the flag columns.
    if (delegate->FCurrentRow > 0 && FPlan->TimeInRow == 0) {
        FPlan->TimeInRow = delegate->FCurrentRow;
        FPlan->Select(std::max(FPlan->SelCol, 2), delegate->FCurrentRow);
    }
}

void TPlanDlg::ShowBoxes()
{
    // Filling the boxes may set off handlers that ask for the boxes to be shown again; the flag
    // turns such a nested call into nothing.
    if (FShowingBoxes)
        return;
    FShowingBoxes = true;
    const TScheduleTable &p = *FPlan;
    // The length is not overwritten while the user is in the box, so half-typed text survives a
    // recomputation.
    if (!LenEdit->hasFocus() && LenEdit->text() != p.LengthText)
        LenEdit->setText(p.LengthText);
    {
        const TComboGuardScope guard;
        QStringList items;
        for (int i = 0; i < ComboBox1->count(); ++i)
            items << ComboBox1->itemText(i);
        // The list is rebuilt only when it differs from the table's, and the text is set only when
        // it differs, so a refresh without changes does not disturb the box.
        if (items != p.ScheduleList) {
            ComboBox1->clear();
            for (int i = 0; i < p.ScheduleList.size(); ++i)
                ComboBox1->addItem(p.ScheduleList[i], i);
        }
        if (ComboBox1->currentText() != p.ScheduleBox)
            ComboBox1->setEditText(p.ScheduleBox);
    }
    SaveBtn->setEnabled(p.Modified);
    FShowingBoxes = false;
}

// Runs on each keystroke and changes only the stored total; the plan is recomputed in LenEditExit.
// Numbers are read with a decimal point whatever the system's locale, and text that is not a
// finite number keeps the previous total.
void TPlanDlg::LenEditChange()
{
    TScheduleTable &p = *FPlan;
    const QString text = LenEdit->text().trimmed();
    bool ok = false;
    const double x = QLocale::c().toDouble(text, &ok);
    // Text equal to the rounded display counts as no change: a total of 7.333 shown as 7.33 is not
    // replaced by the shorter number.
    if (text != FormatFloat(QStringLiteral("0.##"), p.TotalTime) && ok && std::isfinite(x) && x != p.TotalTime) {
        p.TotalTime = x;
        p.SetModified(true);
    }
    // Typing 60 stores 50 at once, but the box goes on showing 60 until the user leaves it.
    p.TotalTime = ClampScheduleLength(p.TotalTime);
}

// Writes the accepted total back, so 60 turns into 50 and an emptied box shows the last valid
// length again. LengthText is set too, so that ShowBoxes agrees with the box.
void TPlanDlg::LenEditExit()
{
    TScheduleTable &p = *FPlan;
    p.LengthText = FormatFloat(QStringLiteral("0.##"), p.TotalTime);
    LenEdit->setText(p.LengthText);
    p.UpdatePlan(true);
}

// Returns true when the key has been dealt with. Delete removes the activity only while no cell
// editor is open, because there it belongs to the text, and Ctrl+Delete is left to the menu
// command. Alt+Enter edits the activity, while a plain Enter goes on to the grid.
bool TPlanDlg::StringGrid1KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    TScheduleTable &p = *FPlan;
    if (key == Qt::Key_Delete && !(modifiers & (Qt::ControlModifier | Qt::AltModifier)) && !FGrid->CellEditorOpen()) {
        p.DeleteActivity();
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (modifiers & Qt::AltModifier)) {
        p.EditActivity();
        return true;
    }
    return false;
}

// Enter leads from start to activity to length and then to the activity of the next row. In any
// other column the selection stays.
void TPlanDlg::MoveAfterEnter(int col, int row)
{
    TScheduleTable &p = *FPlan;
    const QString header = p.Grid()->Cell(col, 0);
    if (header == PlanCol::Start) {
        p.Select(p.GetCol(PlanCol::Activity), row);
    } else if (header == PlanCol::Activity) {
        p.Select(p.GetCol(PlanCol::Length), row);
    } else if (header == PlanCol::Length) {
        // In the last row a new one is added to move into: from row 5 of a grid with 6 rows, the
        // count becomes 7 and row 6 exists.
        if (row + 1 >= p.RowCount())
            p.Grid()->SetRowCount(row + 2);
        p.Select(p.GetCol(PlanCol::Activity), row + 1);
    }
}

// Only start, activity and length take typed text. The first two columns are not masked either;
// TypedInColumn leaves them out by its own test.
bool TPlanDlg::MaskedColumn(int col) const
{
    const QString header = StringGrid1->Cell(col, 0);
    return col >= 2 && header != PlanCol::Start && header != PlanCol::Activity && header != PlanCol::Length;
}

void TPlanDlg::TypedInColumn(int col)
{
    if (col >= 2 && !MaskedColumn(col))
        FPlan->SetModified(true);
}

void TPlanDlg::StringGrid1MouseDown(Qt::MouseButton button, int col, int row)
{
    TScheduleTable &p = *FPlan;
    // Every press clears the flag, so a release that was to be ignored cannot suppress a later
    // click.
    p.IgnoreMouseUp = false;
    if (button != Qt::RightButton)
        return;
    // A right click moves the selection to the clicked cell. On the header or outside the rows the
    // selected row is kept. The R column stands for the start column, and the F column or a point
    // outside the columns keeps the selected column.
    const int r = row >= 1 ? row : p.SelRow;
    int c = p.SelCol;
    if (col == p.GetCol(PlanCol::R))
        c = p.GetCol(PlanCol::Start);
    else if (col > p.GetCol(PlanCol::F) && col >= 0)
        c = col;
    p.Select(c, r);
}

void TPlanDlg::StringGrid1MouseUp(int col, int row)
{
    TScheduleTable &p = *FPlan;
    // The header row has no flags to toggle, so releases there are ignored, as are those for which
    // IgnoreMouseUp was set after the press.
    if (p.IgnoreMouseUp || row < 1)
        return;
    if (col == p.GetCol(PlanCol::F))
        p.ToggleFixed(row);
    else if (col == p.GetCol(PlanCol::R))
        p.ToggleRFlag(row);
}

// Runs each time the alarm menu is about to open, so the times in the caption are those of that
// moment and do not advance while it is open.
void TPlanDlg::Alarm1Click()
{
    const TDateTime alarm = PlanningServices().AlarmTime();
    if (QAction *stop = findChild<QAction *>(QStringLiteral("MIStopAlarm"))) {
        stop->setEnabled(alarm != 0);
        stop->setText(StopAlarmCaption(FPlan->Clock(), alarm));
    }
}

// The leading colons reach the free function; the member of the same name would otherwise hide it.
void TPlanDlg::EditActivityOptions()
{
    ::EditActivityOptions(*FPlan, this);
}

void TPlanDlg::closeEvent(QCloseEvent *event)
{
    // An open cell editor is committed first, so that the question whether the schedule may close
    // takes the last typed text into account. If the answer is no, nothing has been saved, stopped
    // or released and the window carries on.
    FGrid->CommitEdit();
    if (!FPlan->CanCloseSchedule()) {
        event->ignore();
        return;
    }
    Timer1->stop();
    SavePlanWindowSettings();
    SaveWindowPlacement(this, QStringLiteral("Plan"));
    if (TCustomIniFile *ini = mainSettings()) {
        const QString last = FPlan->LoadedSchedule.trimmed();
        // A blank name is stored as the default schedule, so the next FormShow always has a name
        // to load.
        ini->WriteString(SectionSchedule, KeyLastSchedule, last.isEmpty() ? DefaultSchedule : last);
    }
    if (QWidget *elWind = StartupWindows().ElWind)
        PostWindowMessage(elWind, WM_QV_RESTOREFOCUS, 0, Services().ElementWindow().TheElement());
    FPlan->ReleaseLock();
    event->accept();
}

void TPlanDlg::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitActivityColumn();
}

// The width fitted in FormShow was measured before the layout was final, so the activity column is
// fitted again once the window is shown.
void TPlanDlg::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FitActivityColumn();
}

// The placement is saved whenever the window loses activation as well as on closing, so it is kept
// even if the window never gets a normal close.
void TPlanDlg::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            BringDialogToFront();
        else
            SaveWindowPlacement(this, QStringLiteral("Plan"));
    }
}

void ShowPlanWindow()
{
    // An open window is only brought forward, which keeps its schedule and selection; FormShow
    // runs for a new window alone, because it would load the last schedule over the current one.
    if (!PlanDlg) {
        PlanDlg = new TPlanDlg(StartupWindows().ElWind);
        PlanDlg->FormShow();
    }
    PlanDlg->show();
    PlanDlg->raise();
    PlanDlg->activateWindow();
}
