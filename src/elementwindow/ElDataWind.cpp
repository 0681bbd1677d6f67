/*
 * Shows the data of one element as a seven by seven grid of buttons and mirrors part of it in the
 * labels, tooltip and status text of the element window. Update keeps the element's number and
 * stored record, then UpdateExt gathers the record, repetition history, memory model and priority
 * and writes each value to its cell by key. Between a grade and its commit, ShowItemRepetitionData
 * and ShowTopicRepetitionData put a preview of the coming repetition over some cells, and
 * UpdateExt spares those that must survive while the element window is in stNextRepetition. The
 * first window built is the one ElDataWind() returns. Its standard place is remembered so that it
 * can move once, on first coming up, off the element window's title and menu bars.
 */
#include "elementwindow/ElDataWind.h"

#include "core/Fonts.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "database/Database.h"
#include "database/DisplayColours.h"
#include "database/elements/ElementEnums.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/Layouts.h"
#include "memory/history/HistoryQuestions.h"
#include "memory/model/MemoryCategories.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/MemoryReplay.h"
#include "database/seams/MemoryServices.h"
#include "memory/model/NewInterval.h"
#include "memory/priority/Priority.h"
#include "memory/history/RepetitionHistory.h"
#include "memory/older/OlderServices.h"
#include "platform/widgets/CategoryButtons.h"
#include "platform/widgets/ScreenPlacement.h"
#include "platform/Rounding.h"
#include "registries/Registry.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

// The order is tied to the tables below: category c owns entries c*7 to c*7+6 of ElDataCells and
// entry c of CategoryColours.
const char *const ElDataCategories[7] = {"Priority", "Dates", "Interval", "DSR Stats", "Repetitions", "Difficulty",
                                         "Status"};

// Each entry holds a key, a label and a hint. The label "?" means that the key itself is the
// label, and an empty label shows the value alone. Blank entries pad a category to seven, so
// adding or removing one shifts every later cell: "Reps" at index 28 is category 4, place 0.
const TElDataCell ElDataCells[ElDataCellCount] = {
    {"Priority", "?", "Element's priority"},
    {"Posit", "?", "Position in the priority queue"},
    {"NewPr", "New pr.", "New priority"},
    {"NewPos", "New pos.", "New priority position"},
    {"Change", "?", "Priority change (in queue positions)"},
    {"", "", ""},
    {"", "", ""},
    {"NextDate", "Next", "Next repetition date"},
    {"LastDate", "Last", "Last repetition date"},
    {"LastTime", "Time", "Last repetition time (nt=night)"},
    {"FirstDate", "First", "First repetition date"},
    {"RepPosit", "Due", "Position in the outstanding queue"},
    {"Workload", "?", "Workload"},
    {"", "", ""},
    {"Int", "?", "Currently used interval"},
    {"Prev", "?", "Previously used interval"},
    {"Passed", "?", "Time since the last repetition"},
    {"NewInt", "New", "Newly computed or chosen interval"},
    {"Int16", "?", "Optimum next interval (Alg QV-15, grade=4)"},
    {"Int18", "?", "Optimum next interval (Alg QV-17, grade=4)"},
    {"Int18 v Int16", "?", "Interval difference: (Int18-Int16)/Int16 [%]"},
    {"S", "?", "Current item stability"},
    {"R", "?", "Retrievability"},
    {"SInc", "?", "Best estimate of stability increase"},
    {"SInc[]", "?", "Stability increase matrix entry"},
    {"Next S", "?", "Next stability assuming no stability re-estimate at repetition (NextS=S*SInc)"},
    {"Next R", "?", "Next retrievability"},
    {"", "", ""},
    {"Reps", "?", "Repetitions"},
    {"Lapses", "?", "Memory lapses"},
    {"Grade", "?", "Grade"},
    {"Postpones", "?", "Review postpones (total and recent)"},
    {"Future", "?", "Future repetitions"},
    {"Future Sec", "?", "Future repetitions time"},
    {"U-Factor", "?", "U-Factor"},
    {"Diff", "?", "Element difficulty"},
    {"Old", "?", "Old-type difficulty"},
    {"A-Factor", "?", "A-Factor"},
    {"", "", ""},
    {"", "", ""},
    {"", "", ""},
    {"", "", ""},
    {"Type", "?", "Element's type"},
    {"Concept", "", "Concept group name"},
    {"Template", "", "Current tempate"},
    {"FI", "?", "Requested forgetting index"},
    {"Ord", "?", "Ordinal"},
    {"", "", ""},
    {"", "", ""},
};

namespace {

// Set by the first window constructed and cleared when that same window is destroyed, so
// ElDataWind() can return null.
TElDataWind *TheElDataWind = nullptr;

const QColor CategoryColours[7] = {{234, 234, 255}, {234, 255, 235}, {255, 235, 234}, {234, 255, 255},
                                   {244, 244, 244}, {234, 234, 255}, {255, 235, 234}};

// The object name of a cell's button: its key, or "Cell<n>" for an empty one.
QString cellName(int k)
{
    const QString key = QLatin1String(ElDataCells[k].Key);
    // The number is the index in the whole table, not the place within a category: the first blank
    // cell under Priority is "Cell5".
    return key.isEmpty() ? QStringLiteral("Cell%1").arg(k) : key;
}

QString positionText(int position)
{
    return FormatFloat(QStringLiteral("#,##0"), position);
}

QString dateText(TDateTime date)
{
    return FormatDateTime(QStringLiteral("mmm dd, yyyy"), date);
}

// Replaces the label's whole style sheet, so a colour that is not passed is dropped rather than
// kept from the last call. A null label is ignored.
void setLabel(QLabel *label, const QString &text, const QColor *background = nullptr, const QColor *font = nullptr,
              bool bold = false)
{
    if (!label)
        return;
    label->setText(text);
    QString style;
    if (background)
        style += QStringLiteral("background-color: %1;").arg(background->name());
    if (font)
        style += QStringLiteral("color: %1;").arg(font->name());
    // The weight is written in both cases, so a label that was bold for one element returns to
    // normal for the next.
    style += bold ? QStringLiteral("font-weight: bold;") : QStringLiteral("font-weight: normal;");
    label->setStyleSheet(style);
}

} // namespace

TElDataWind *ElDataWind()
{
    return TheElDataWind;
}

TElDataWind::TElDataWind(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ElDataWind"));
    setWindowTitle(QStringLiteral("Element data"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 3, 3);
    QV17Stats = new TCategoryButtons(this);
    QV17Stats->setObjectName(QStringLiteral("QV17Stats"));
    QPalette palette = QV17Stats->palette();
    palette.setColor(QPalette::Window, QColor(255, 174, 174));
    QV17Stats->setPalette(palette);
    QFont font;
    // The font is changed only when the main window supplies one, and its size is then fixed at 9
    // points.
    if (Services().MainWindow().MainFont(font)) {
        font.setPointSize(9);
        QV17Stats->setFont(font);
    }
    for (int c = 0; c < 7; ++c) {
        QV17Stats->AddCategory(QLatin1String(ElDataCategories[c]), CategoryColours[c]);
        for (int b = 0; b < 7; ++b) {
            // Cell and SetRow undo this mapping with k / 7 and k % 7. Category 2, place 3 gives
            // 17, the "NewInt" entry.
            const int k = c * 7 + b;
            QPushButton *button = QV17Stats->AddButton(c, cellName(k));
            button->setToolTip(QLatin1String(ElDataCells[k].Hint));
        }
    }
    column->addWidget(QV17Stats);
    connect(QV17Stats, &TCategoryButtons::ButtonClicked, this, &TElDataWind::QV17StatsButtonClicked);
    connect(QV17Stats, &TCategoryButtons::CategoryCollapsed, this, [] {
        if (TElWind *w = ElWind())
            w->BringToFront();
    });
    // The hovered button's tooltip is copied to the window, so the window's own tooltip follows
    // the button last hovered.
    connect(QV17Stats, &TCategoryButtons::ButtonHovered, this,
            [this](QPushButton *b) { setToolTip(b->toolTip()); });

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    MIDifficulty = PopupMenu->addAction(QStringLiteral("&Difficulty"));
    MIDifficulty->setObjectName(QStringLiteral("MIDifficulty"));
    MIRestoreLayout = PopupMenu->addAction(QStringLiteral("&Restore layout"));
    MIRestoreLayout->setObjectName(QStringLiteral("MIRestoreLayout"));
    MIRestoreLayout->setShortcut(QKeySequence(QStringLiteral("Ctrl+F5")));
    MIElementWindow = PopupMenu->addAction(QStringLiteral("&Element window"));
    MIElementWindow->setObjectName(QStringLiteral("MIElementWindow"));
    MIElementWindow->setShortcut(QKeySequence(Qt::Key_Escape));
    MIFormatIntervals = PopupMenu->addAction(QStringLiteral("Format intervals"));
    MIFormatIntervals->setObjectName(QStringLiteral("MIFormatIntervals"));
    MIFormatIntervals->setCheckable(true);
    // Actions that live only in a closed popup menu do not answer their shortcuts. Adding them to
    // the window makes Ctrl+F5 and Escape work without opening the menu.
    addActions(PopupMenu->actions());
    // The FormatIntervals field is the real state, and the check mark is set from it each time the
    // menu opens.
    connect(PopupMenu, &QMenu::aboutToShow, this, [this] { MIFormatIntervals->setChecked(FormatIntervals); });
    connect(MIFormatIntervals, &QAction::triggered, this, [this] {
        FormatIntervals = !FormatIntervals;
        // The cells hold finished text, so a change of format shows only after the whole element
        // has been written again.
        if (TElWind *w = ElWind())
            Update(w->TheElement());
    });
    connect(MIElementWindow, &QAction::triggered, this, [] {
        if (TElWind *w = ElWind())
            w->BringToFront();
    });
    connect(MIRestoreLayout, &QAction::triggered, this, [] { ApplyDefaultLayout(); });
    connect(MIDifficulty, &QAction::triggered, this, [] {
        TElWind *w = ElWind();
        TDatabase *db = OpenCollection();
        if (!w || !db || w->TheElement() == 0)
            return;
        TItemInfo record;
        db->GetItemInfo(w->TheElement(), record);
        // Difficulty is reported only for a memorized item. The type is tested first, so a topic
        // gets the message about items whatever its status. The estimate is a fraction, so 0.35
        // reads as 35.0%.
        if (record.EType != etItem)
            InfoMsg(QStringLiteral("Only items provide difficulty estimates"));
        else if (record.EStatus != esMemorized)
            InfoMsg(QStringLiteral("Element not memorized"));
        else
            InfoMsg(db->ElementDescription(w->TheElement()) + QStringLiteral("\r\nDifficulty: ")
                    + FormatFloat(QStringLiteral("0.0"), db->GetOldDifficulty(record) * 100) + u'%');
    });

    int captionHeight = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // The corner lies three title bar heights in from the left and from the top, so the place
    // scales with the desktop style.
    SetStandardBounds(3 * captionHeight, 3 * captionHeight);
    if (!TheElDataWind)
        TheElDataWind = this;
}

TElDataWind::~TElDataWind()
{
    // Destroying a second window must not clear the pointer to the first.
    if (TheElDataWind == this)
        TheElDataWind = nullptr;
}

// ---- Cells ----

QPushButton *TElDataWind::Cell(const QString &Key) const
{
    // Blank cells all share the empty key, so an empty Key is refused instead of finding the first
    // blank. An unknown key gives null.
    for (int k = 0; k < ElDataCellCount; ++k)
        if (Key == QLatin1String(ElDataCells[k].Key) && !Key.isEmpty())
            return QV17Stats->Button(k / 7, k % 7);
    return nullptr;
}

// Returns the caption as displayed, label included, such as "Int: 12". An unknown key gives an
// empty string, the same as a button without text.
QString TElDataWind::CellText(const QString &Key) const
{
    QPushButton *b = Cell(Key);
    return b ? b->text() : QString();
}

// Writes one cell and its tooltip by key. "NewPr" with 12.500 gives "New pr.: 12.500", "S" with 40
// gives "S: 40" because its label is "?", and "Concept" shows the bare value because its label is
// empty. A key missing from the table brings up an error message.
void TElDataWind::SetRow(const QString &Key, const QString &Value, int ImageIndex)
{
    for (int k = 0; k < ElDataCellCount; ++k) {
        if (Key.isEmpty() || Key != QLatin1String(ElDataCells[k].Key))
            continue;
        const QString shortLabel = QLatin1String(ElDataCells[k].Label);
        const QString label = shortLabel == QLatin1String("?") ? Key : shortLabel;
        const QString caption = label.isEmpty() ? Value : label + QStringLiteral(": ") + Value;
        QPushButton *b = QV17Stats->Button(k / 7, k % 7);
        b->setText(caption);
        // The form hint: "caption" matters, since QV17StatsButtonClicked looks for the colon,
        // space and quote to split the text.
        b->setToolTip(QLatin1String(ElDataCells[k].Hint) + QStringLiteral(": \"") + caption + u'"');
        b->setProperty("ImageIndex", ImageIndex);
        return;
    }
    ErrorMsg(QStringLiteral("Field not found ") + Key);
}

// With formatting off, the days are written as a whole number, so fractions such as the 0.7 floor
// of Int16 are rounded.
QString TElDataWind::IntervalText(double Days) const
{
    return FormatIntervals ? FormatInterval(Days) : FormatFloat(QStringLiteral("0"), Days);
}

// Clears the four preview cells that UpdateExt does not write itself. Without this, a preview
// would stay on show after moving to another element.
void TElDataWind::ClearRepetitionData()
{
    try {
        SetRowText(QStringLiteral("NewPr"), QStringLiteral("-"));
        SetRowText(QStringLiteral("NewPos"), QStringLiteral("-"));
        SetRowText(QStringLiteral("Change"), QStringLiteral("-"));
        SetRowText(QStringLiteral("NewInt"), QStringLiteral("-"));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error resetting repetition data"), e);
    }
}

// Previews the result of a grade before it is committed: cells change, but nothing is stored.
// UpdateExt leaves NewPr, NewPos, Change, NewInt, Reps, Lapses and Grade alone for the current
// element while the element window is in stNextRepetition.
void TElDataWind::ShowItemRepetitionData(const TItemOptimizationData &D)
{
    TDatabase *db = OpenCollection();
    TElWind *w = ElWind();
    if (!db || !w)
        return;
    try {
        // The data must belong to the element now in the element window. Otherwise the message
        // names both elements and no cell is touched.
        if (D.ElementNo != w->TheElement()) {
            ErrorMsg(QStringLiteral("Wrong item learning optimization data\r\nDisplaying: ")
                     + db->ElementDescription(w->TheElement()) + QStringLiteral("\r\nData for: ")
                     + db->ElementDescription(D.ElementNo));
            return;
        }
        const double P = GetElementPriority(D.ElementNo);
        // The change is signed and added to the present priority: a priority of 10 with a change
        // of -2 previews as 8.
        const double C = GradePriorityChange(D.TheGrade);
        SetRow(QStringLiteral("NewPr"), FormatFloat(QStringLiteral("0.000"), P + C), 138);
        SetRowText(QStringLiteral("NewPos"), positionText(PriorityToPosition(P + C)));
        if (C != 0) {
            // The size of the change is converted on its own, so the sign is lost and has to be
            // put back as text. A change of zero leaves the cell as it was.
            const int positions = PriorityToPosition(std::abs(C));
            SetRowText(QStringLiteral("Change"),
                       (C < 0 ? QStringLiteral("-") : QString()) + positionText(positions));
        }
        // The new interval counts from today, not from the last repetition: on day 100, an
        // interval of 12 leads to day 112.
        const QString next = FormatDateTime(QStringLiteral("mmm d, yyyy"), db->DayNoToDate(db->Today() + D.NewInterval));
        SetRowText(QStringLiteral("NextDate"), next);
        if (QLabel *label = w->Form()->NextRepLabel)
            label->setText(QString::number(D.TheGrade) + QChar(0x2192) + next);
        SetRow(QStringLiteral("NewInt"), IntervalText(D.NewInterval), 208);
        // The arrow separates the value before the repetition from the value after it, as in 4→5.
        SetRowText(QStringLiteral("Reps"),
                   QString::number(D.Repetitions) + QChar(0x2192) + QString::number(D.NewRepetitions));
        SetRowText(QStringLiteral("Lapses"), QString::number(D.Lapses) + QChar(0x2192) + QString::number(D.NewLapses));
        // The grade just given comes first, with the element window's RecentGrade in brackets.
        SetRowText(QStringLiteral("Grade"), QString::number(D.TheGrade) + QStringLiteral(" (")
                                                + QString::number(w->RecentGrade) + u')');
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error displaying repetition data"), e);
    }
}

// A topic previews only its new interval. No element number is passed, so unlike the item preview
// this one cannot check that it matches the element on show.
void TElDataWind::ShowTopicRepetitionData(int NewInterval)
{
    try {
        SetRow(QStringLiteral("NewInt"), IntervalText(NewInterval), 208);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error displaying repetition data"), e);
    }
}

// ---- The refresh ----

// The stored record of an element (empty when no collection is open or the
// element is none).
static QByteArray storedRecord(int Element)
{
    TDatabase *db = OpenCollection();
    if (!db || Element == 0)
        return {};
    TItemInfo record;
    db->GetItemInfo(Element, record);
    // The record is kept in its written form, so ShowsAsStored can compare all of it as bytes
    // instead of field by field.
    return record.Write();
}

// True only if this element is the one last passed to Update and its record still has the same
// bytes. The comparison covers the record alone, not the history or the memory model. A record
// that cannot be read counts as changed.
bool TElDataWind::ShowsAsStored(int Element) const
{
    if (Element == 0 || Element != FShownElement)
        return false;
    try {
        return storedRecord(Element) == FShownRecord;
    } catch (const std::exception &) {
        return false;
    }
}

void TElDataWind::Update(int Element)
{
    FShownElement = Element;
    // Cleared before the read, so that if the read throws, the bytes of the previous element are
    // not left standing beside the new number.
    FShownRecord.clear();
    try {
        FShownRecord = storedRecord(Element);
        UpdateExt(Element);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error displaying element data"), e);
    }
}

// Fills the grid in numbered steps and builds two summaries on the way: T, whose lines become the
// navigation bar's tooltip, and status, a single line for the main window. Many cells get a dash
// first and a value only if one exists, so nothing remains from the previous element. Exceptions
// are left to Update, which reports them.
void TElDataWind::UpdateExt(int Element)
{
    TDatabase *db = OpenCollection();
    TElWind *w = ElWind();
    TElWindForm *form = w ? w->Form() : nullptr;
    // 1. Caption.
    if (Element == 0 || isMinimized() || !db) {
        // A minimised window takes the plain title but still goes on, because the labels of the
        // element window depend on this refresh too. Only a missing element or collection stops it
        // here.
        setWindowTitle(QStringLiteral("Element data"));
        if (Element == 0 || !db)
            return;
    } else {
        setWindowTitle(db->ElementDescription(Element));
    }
    // 2. The summaries and the record.
    QStringList T;
    QString status;
    TItemInfo record;
    db->GetItemInfo(Element, record);
    // 3. The preview stays while the shown element waits for its commit.
    if (!(w && Element == w->TheElement() && w->ElementState == stNextRepetition))
        ClearRepetitionData();
    // 4.
    if (record.EStatus == esDeleted)
        return;
    // 5. Start values and the history.
    double S = 0, R = 0, matrixEntry = 0, D = 1.0, int16 = 0, int18 = 0, ratio = 0, nextS = 0, nextR = 0;
    TRepHistory history;
    TDSRArray states;
    // Either result may come back empty. Without history, the last date is taken from the record;
    // without states, S and R stay 0 and the memory cells show dashes.
    MemoryServices().GetDSRData(Element, history, states);
    TDateTime lastDate = 0;
    // Keeps this start value when there is no history. IsKnownRepetitionHour decides further down
    // whether the hour may be used.
    double theHour = 255;
    if (!history.isEmpty()) {
        lastDate = history.last().RepDate;
        theHour = history.last().TheHour;
    } else if (record.LastRepetition > 0 && (record.EStatus == esMemorized || record.Repetitions > 0)) {
        // Without a history, the record's day is a repetition's only for an
        // element that is in the schedule or was repeated: a pending
        // element's is the day it was added or forgotten, a dismissed one's
        // the day it was dismissed.
        lastDate = db->DayNoToDate(record.LastRepetition);
    }
    const TDateTime now = db->ClockNow();
    // With no last date, this and the passed time count from zero and mean nothing on their own,
    // which is why later steps test lastDate or the status before showing them.
    const TDateTime scheduledDate = lastDate + record.Interval;
    const double passed = now - lastDate;
    const bool item = record.EType == etItem;
    // 6. The memory model's view of an item.
    if (item && !states.isEmpty()) {
        db->GetDSR(Element, D, S, R);
        // A span under 0.1 day (a forgotten item has interval 0) is not asked.
        if (scheduledDate - lastDate >= 0.1) {
            double r = 0;
            nextS = NewStabilityForInterval(r, D, S, lastDate, scheduledDate);
            nextR = r;
        }
        if (S > 0) {
            // The categories are held between 1 and CategoryCount before the matrix is read, so an
            // estimate beyond either end uses the nearest entry.
            const auto category = [](int c) { return std::clamp(c, 1, int(CategoryCount)); };
            matrixEntry = MemoryModel().SInc(category(DifficultyCategory(D)), category(StabilityCategory(S)),
                                             category(RetrievabilityCategory(R)));
        }
        int oi16 = 0;
        double oi17 = 0;
        GetOutcomeIntervals(Element, 4, oi16, oi17);
        int16 = oi16;
        int18 = oi17;
        // The floor keeps the division below away from zero. With Int16 at 10 and Int18 at 12 the
        // ratio is 0.2, shown as +20%.
        if (int16 < 0.7)
            int16 = 0.7;
        ratio = (int18 - int16) / int16;
    }
    // 7. Priority.
    const double P = GetElementPriority(Element);
    const int position = PriorityToPosition(P);
    if (form) {
        // Both labels take the colour of the same priority, lightened by two different amounts so
        // that the percentage and the position can be told apart.
        const QColor light30 = ColorToQColor(LightenColor(PriorityColor(P), 30));
        const QColor light45 = ColorToQColor(LightenColor(PriorityColor(P), 45));
        setLabel(form->PriorityPercent, u' ' + FormatFloat(QStringLiteral("0.#"), P) + QStringLiteral("% "), &light30);
        setLabel(form->PriorityPosition, QStringLiteral(" (") + positionText(position) + QStringLiteral(") "),
                 &light45);
    }
    const QString priorityPiece = QStringLiteral("Priority=") + FormatFloat(QStringLiteral("0.#"), P)
                                  + QStringLiteral("% (Posit=") + QString::number(position) + u')';
    T << priorityPiece;
    status = priorityPiece;
    SetRow(QStringLiteral("Priority"), FormatFloat(QStringLiteral("0.####"), P) + u'%', 138);
    SetRowText(QStringLiteral("Posit"), positionText(position));
    // 8.
    SetRowText(QStringLiteral("Postpones"),
               QString::number(record.RecentPostpones) + QStringLiteral(" (") + QString::number(record.TotalPostpones)
                   + u')');
    // 9. Intervals.
    double current = record.Interval, previous = -1;
    // Both arguments carry start values. previous begins at -1, and only a result above zero is
    // shown as a previous interval.
    ComputeCurrentAndPreviousIntervals(record, history, current, previous);
    QString intervalText;
    if (record.Interval != 0) {
        // The interval goes in front of the priority, while later steps append to the end, so the
        // line runs from interval through priority to dates and repetitions.
        status = QStringLiteral(" Int=") + QString::number(record.Interval) + u' ' + status;
        intervalText = IntervalText(current);
        SetRow(QStringLiteral("Int"), intervalText, 208);
        if (form)
            setLabel(form->IntervalLabel, u' ' + intervalText + u' ');
        if (previous > 0) {
            intervalText += QStringLiteral(" (prev ") + IntervalText(previous) + u')';
            SetRowText(QStringLiteral("Prev"), IntervalText(previous));
        } else {
            SetRowText(QStringLiteral("Prev"), QStringLiteral("-"));
        }
    } else {
        intervalText = QStringLiteral("-");
        if (form)
            setLabel(form->IntervalLabel, QStringLiteral(" 0 days "));
        SetRowText(QStringLiteral("Int"), QStringLiteral("0 days"));
        SetRowText(QStringLiteral("Prev"), QStringLiteral("-"));
    }
    T << QStringLiteral("Interval=") + intervalText;
    // 10.
    // An element never repeated has no last repetition to count from.
    SetRowText(QStringLiteral("Passed"), lastDate > 0 ? IntervalText(passed) : QStringLiteral("-"));
    // int16 and int18 are computed only for an item with memory states. For other elements they
    // are still 0 here and the cells show dashes.
    SetRowText(QStringLiteral("Int16"), int16 > 0 ? IntervalText(int16) : QStringLiteral("-"));
    SetRowText(QStringLiteral("Int18"), int18 > 0 ? IntervalText(int18) : QStringLiteral("-"));
    // FormatFloat writes a minus sign but no plus, so the plus is added by hand: 0.2 gives +20%
    // and -0.25 gives -25%. A ratio of exactly zero is shown as a dash.
    SetRowText(QStringLiteral("Int18 v Int16"),
               ratio == 0  ? QStringLiteral("-")
               : ratio > 0 ? u'+' + FormatFloat(QStringLiteral("0"), ratio * 100) + u'%'
                           : FormatFloat(QStringLiteral("0"), ratio * 100) + u'%');
    // 11. The last date, less the hour when known.
    const bool hourKnown = IsKnownRepetitionHour(theHour);
    SetRowText(QStringLiteral("LastDate"), QStringLiteral("-"));
    if (lastDate > 0) {
        // Taking off the hour returns a night repetition to the day it belongs to. A date of day
        // 100 plus 26/24 lies in day 101, and less 26/24 it is day 100 again, marked (n).
        QString text = dateText(hourKnown ? lastDate - theHour / 24 : lastDate);
        if (hourKnown && theHour >= 24)
            text += QStringLiteral(" (n)");
        SetRow(QStringLiteral("LastDate"), text, 208);
    }
    // 12. The last-repetition summary.
    QString X = QStringLiteral("-");
    if (record.EStatus == esMemorized) {
        const QString date = dateText(lastDate);
        status += QStringLiteral(" Last=[") + date + u']';
        // "Today" is decided by day number. Earlier days show the time elapsed since the last
        // date, to one decimal.
        X = db->Today() == record.LastRepetition
                ? date + QStringLiteral(" (today)")
                : date + QStringLiteral(" (") + FormatFloat(QStringLiteral("0.#"), now - lastDate)
                      + QStringLiteral(" d.a.)");
    } else if (record.EStatus == esDismissed && record.LastRepetition > 0) {
        X = QStringLiteral("[dsm: ") + FormatDateTime(QStringLiteral("mmm d, yyyy"), db->DayNoToDate(record.LastRepetition))
            + u']';
    } else if (record.EStatus == esPending && record.LastRepetition > 0) {
        X = QStringLiteral("[add: ") + FormatDateTime(QStringLiteral("mmm d, yyyy"), db->DayNoToDate(record.LastRepetition))
            + u']';
    }
    // 13. The time of the last repetition (a night hour past 24).
    SetRowText(QStringLiteral("LastTime"), QStringLiteral("-"));
    if (hourKnown) {
        // An hour of 26 becomes 2 and reads 02:00:00 (nt). The division by 24 turns hours into the
        // fraction of a day that the formatter takes.
        const double h = theHour >= 24 ? theHour - 24 : theHour;
        QString text = FormatDateTime(QStringLiteral("hh:nn:ss"), h / 24);
        if (theHour >= 24)
            text += QStringLiteral(" (nt)");
        SetRow(QStringLiteral("LastTime"), text, 83);
    }
    T << QStringLiteral("Last rep=") + X;
    // 14.
    SetRowText(QStringLiteral("NextDate"), QStringLiteral("-"));
    if (record.Interval > 0) {
        // "Now" goes with the date shown: a night repetition's next date falls
        // a calendar day after its record's due day.
        SetRow(QStringLiteral("NextDate"), (IsDayDue(scheduledDate) ? QStringLiteral("Now: ") : QString())
                                               + dateText(scheduledDate), 208);
    }
    // 15. The first repetition (a day number with the hour as a fraction).
    const double firstDay = MemoryServices().GetFirstRepetitionDate(Element, record);
    // A day number that rounds to less than 1 means there was no first repetition.
    if (std::nearbyint(firstDay) < 1) {
        SetRowText(QStringLiteral("FirstDate"), QStringLiteral("-"));
    } else {
        // DayNoToDate is given whole days, so the fraction is split off and added back as the
        // time: 120.5 is day 120 at 12:00:00. A whole number carries no hour, and the time is then
        // left out.
        const double whole = std::floor(firstDay);
        const TDateTime first = db->DayNoToDate(int(whole)) + (firstDay - whole);
        SetRowText(QStringLiteral("FirstDate"),
                   FormatDateTime(firstDay == whole ? QStringLiteral("mmm dd, yyyy")
                                                    : QStringLiteral("mmm dd, yyyy, hh:nn:ss"),
                                  first));
    }
    // 16. Due position, workload and the next-repetition label.
    SetRowText(QStringLiteral("Workload"), QStringLiteral("-"));
    SetRowText(QStringLiteral("RepPosit"), QStringLiteral("Not due"));
    QString Y, labelText;
    QColor labelColour, labelFont;
    bool labelBold = false;
    if (record.EStatus == esMemorized) {
        const QString nextText = dateText(scheduledDate);
        status += QStringLiteral(" Next=[") + nextText + u']';
        // A position above zero means the element is waiting in the outstanding queue. Zero covers
        // both an absent queue and an element that is not in it.
        const int outstanding = db->Outstanding ? db->Outstanding->Locate(Element) : 0;
        if (outstanding > 0) {
            SetRowText(QStringLiteral("RepPosit"), QString::number(outstanding) + QStringLiteral(" posit."));
            Y = nextText + QStringLiteral(" (Pos=") + QString::number(outstanding) + u')';
            SetRowText(QStringLiteral("Workload"), QString::number(db->Outstanding->Size));
        } else {
            int items = 0, topics = 0;
            // DayBurden is asked about the day the element falls due and fills items and topics
            // separately. The cell counts only elements of the same kind, while the tooltip gives
            // the total. Negative results are shown as 0.
            const int total = std::max(0, db->DayBurden(record.LastRepetition + record.Interval, items, topics));
            SetRowText(QStringLiteral("Workload"), QString::number(std::max(0, item ? items : topics)));
            Y = nextText + QStringLiteral(" (") + QString::number(total) + QStringLiteral(" reps)");
        }
        labelText = nextText;
        labelColour = QColor(0, 0, 219);
        labelFont = Qt::white;
        labelBold = true;
    } else if (record.EStatus == esPending) {
        const int size = db->Pending ? db->Pending->Size : 0;
        const int p = db->Pending ? db->Pending->Locate(Element) : 0;
        // The first place is 0% and the last is 100%, so place 3 of 5 gives (3-1)/(5-1), or 50.0.
        // A queue of one or none would divide by zero and is written as 100.
        const QString percentage =
            size <= 1 ? QStringLiteral("100") : FormatFloat(QStringLiteral("0.0"), double(p - 1) / (size - 1) * 100);
        Y = QStringLiteral("Pending: ") + QString::number(p) + QStringLiteral(" (") + percentage + QStringLiteral("%)");
        labelText = QStringLiteral("Pending");
        labelColour = QColor(113, 255, 255);
        labelFont = Qt::black;
    } else {
        // Whatever is neither memorized nor pending ends here. Deleted elements returned in step
        // 4.
        Y = QStringLiteral("Not scheduled");
        labelText = QStringLiteral("Dismissed");
        labelColour = QColor(255, 255, 4);
        labelFont = Qt::black;
    }
    if (form)
        setLabel(form->NextRepLabel, u' ' + labelText + u' ', &labelColour, &labelFont, labelBold);
    T << QStringLiteral("Next rep=") + Y;
    // 17. Memory cells.
    const bool memoryShown = record.EStatus == esMemorized && item && S >= 0.7 && R >= 0.00001 && nextS >= 0.7;
    // Writing the label's own text back clears its old colours before either branch below sets new
    // ones.
    if (form)
        setLabel(form->SLabel, form->SLabel->text());
    // memoryShown demands an S of at least 0.7, so the quotient nextS / S cannot divide by zero.
    // nextS is still 0 when the scheduled span was under 0.1 day, and such an item shows dashes.
    if (memoryShown) {
        const QString s = IntervalText(S);
        SetRowText(QStringLiteral("S"), s);
        const QColor sColour = ColorToQColor(StabilityColor(S));
        const QColor sFont = S > 2000 ? QColor(Qt::white) : QColor(Qt::black);
        const QString r = FormatFloat(QStringLiteral("0.0"), R * 100) + u'%';
        SetRowText(QStringLiteral("R"), r);
        const QColor rColour = ColorToQColor(RetentionColor(R));
        if (form) {
            setLabel(form->SLabel, QStringLiteral("   ") + s + QStringLiteral("   "), &sColour, &sFont);
            setLabel(form->RLabel, QStringLiteral("   ") + r + QStringLiteral("   "), &rColour);
        }
        // This increase is the quotient of the two stabilities, so 10 growing to 25 gives 2.5. The
        // "SInc[]" cell shows the matrix entry for the item's categories instead, and the two may
        // differ.
        SetRowText(QStringLiteral("SInc"), FormatFloat(QStringLiteral("0.####"), nextS / S));
        SetRowText(QStringLiteral("SInc[]"), FormatFloat(QStringLiteral("0.####"), matrixEntry));
        SetRowText(QStringLiteral("Next S"), FormatFloat(QStringLiteral("0.####"), nextS));
        SetRowText(QStringLiteral("Next R"), FormatFloat(QStringLiteral("0.####"), nextR));
    } else {
        for (const char *key : {"S", "R", "SInc", "SInc[]", "Next S", "Next R"})
            SetRowText(QLatin1String(key), QStringLiteral("-"));
        if (form) {
            // The form's own background colour makes the empty labels blend into it.
            const QColor panel = form->palette().color(QPalette::Window);
            setLabel(form->SLabel, QStringLiteral("  -  "), &panel);
            setLabel(form->RLabel, QStringLiteral("  -  "), &panel);
        }
    }
    // 18. Repetitions and lapses.
    QString A = record.Repetitions == 1 ? QStringLiteral("1 rep") : QString::number(record.Repetitions) + QStringLiteral(" reps");
    // B is the long wording for the tooltip and status line, as in "3 reps, 1 lapse". A is the
    // short one for the label, as in "3 reps (1)".
    QString B = A;
    if (record.Lapses > 0) {
        B = A + QStringLiteral(", ") + QString::number(record.Lapses) + QStringLiteral(" lapse")
            + (record.Lapses > 1 ? QStringLiteral("s") : QString());
        A = A + QStringLiteral(" (") + QString::number(record.Lapses) + u')';
    }
    status += u' ' + B;
    if (form)
        setLabel(form->RepsLabel, u' ' + A + u' ');
    T << QStringLiteral("Reviews: ") + B;
    // The same test as in step 3: while a grade waits for its commit, the before and after values
    // of the preview must not be overwritten.
    if (!(w && Element == w->TheElement() && w->ElementState == stNextRepetition)) {
        SetRowText(QStringLiteral("Reps"), QString::number(record.Repetitions));
        SetRowText(QStringLiteral("Lapses"), item ? QString::number(record.Lapses) : QStringLiteral("-"));
    }
    // 19. Future repetitions.
    SetRowText(QStringLiteral("Future"), QStringLiteral("-"));
    SetRowText(QStringLiteral("Future Sec"), QStringLiteral("-"));
    if (record.EStatus == esMemorized) {
        if (item) {
            const int n = FutureReps(std::min<int>(record.Repetitions, 255), db->OptimizationRecord,
                                     db->GetFI(record.FI), record.AF.ToDouble(), record.Interval);
            SetRowText(QStringLiteral("Future"), QString::number(n) + QStringLiteral(" reps"));
            // The product is in seconds and is divided by the seconds of a day, as 10 repetitions
            // of 8.64 seconds make 0.001 day.
            SetRowText(QStringLiteral("Future Sec"),
                       FormatRepetitionTime(n * db->DataRecord.ATim.ToDouble() / (24 * 3600)));
        } else if (record.EType == etTopic) {
            // Topics get a count of reviews but no time estimate, so their "Future Sec" cell keeps
            // its dash.
            const int n = CountFutureReviews(record.Interval, record.AF.ToDouble());
            SetRowText(QStringLiteral("Future"), QString::number(n) + QStringLiteral(" in 30 years"));
        }
    } else {
        SetRowText(QStringLiteral("Future"), QStringLiteral("0 reps"));
        SetRowText(QStringLiteral("Future Sec"), QStringLiteral("0 sec"));
    }
    // 20.
    if (!(w && Element == w->TheElement() && w->ElementState == stNextRepetition))
        SetRowText(QStringLiteral("Grade"), item && w ? QStringLiteral("Last: ") + GradeToText(w->RecentGrade)
                                                      : QStringLiteral("-"));
    // 21.
    SetRowText(QStringLiteral("U-Factor"), FormatFloat(QStringLiteral("0.###"), record.UF.ToDouble()));
    SetRowText(QStringLiteral("Diff"), QStringLiteral("-"));
    SetRowText(QStringLiteral("Old"), QStringLiteral("-"));
    if (record.EStatus == esMemorized && item) {
        // D comes from the memory model and keeps its start value of 1.0, shown as 100.0%, when
        // the item has no states. The "Old" cell is worked out from the record alone.
        SetRowText(QStringLiteral("Diff"), FormatFloat(QStringLiteral("0.0"), D * 100) + u'%');
        SetRowText(QStringLiteral("Old"), FormatFloat(QStringLiteral("0.0"), db->GetOldDifficulty(record) * 100) + u'%');
    }
    SetRowText(QStringLiteral("A-Factor"), FormatFloat(QStringLiteral("0.###"), record.AF.ToDouble()));
    // 22. Status.
    SetRow(QStringLiteral("Type"), ElementTypeName(record.EType), int(record.EType));
    SetRowText(QStringLiteral("Ord"), FormatFloat(QStringLiteral("0"), record.Ordinal.ToDouble()));
    SetRowText(QStringLiteral("FI"), db->GetFIStr(record.FI) + u'%');
    // The fallback stays when the record names no concept group or the registry is absent. The
    // template below is handled the same way.
    QString conceptName = QStringLiteral("No group");
    if (record.ConceptGroup > 0 && db->ConceptRegistry) {
        int p = record.ConceptGroup;
        conceptName = db->ConceptRegistry->GetShortName(p);
    }
    SetRow(QStringLiteral("Concept"), conceptName, 209);
    QString templateName = QStringLiteral("No template");
    if (record.Template > 0 && db->TemplateRegistry) {
        int p = record.Template;
        templateName = db->TemplateRegistry->GetShortName(p);
    }
    SetRow(QStringLiteral("Template"), templateName, 113);
    // 23. The navigation bar's hint and the status bar's summary.
    if (w && form && Element == w->TheElement()) {
        // Tooltip and status line describe the element in the element window, so a refresh for any
        // other element leaves both alone.
        form->NavBar->setToolTip(T.join(QStringLiteral("\r\n")).trimmed());
        Services().MainWindow().SetElementSummary(status);
    }
    ShowPleaseWait(QString());
}

// ---- Window ----

void TElDataWind::SetStandardBounds(int X, int Y)
{
    // The width of 800 serves only when no screen is reported. Otherwise the window takes three
    // quarters of the primary screen, 1440 on a width of 1920.
    int width = 800;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        width = int(Round(0.75 * screen->geometry().width()));
    setGeometry(X, Y, width, 145);
    // Read back from the window after it has been placed. KeepClearOfElementWindowBars uses it to
    // tell whether the window still stands where it was put.
    FStandardPlace = geometry();
}

// The height is what the window needs around the grid, plus seven button heights and 17. A window
// of 145 with a grid of 140 and buttons of 20 gives 5 + 140 + 17 = 162. For the width, buttons of
// 100 give 7 * 123 + 17 = 878.
void TElDataWind::GetOptimumSize(int &W, int &H) const
{
    H = height() - QV17Stats->height() + 7 * QV17Stats->ButtonSize.height() + 17;
    W = 7 * (QV17Stats->ButtonSize.width() + 23) + 17;
}

void TElDataWind::QV17StatsButtonClicked(QPushButton *button)
{
    QString text = button->toolTip();
    // Puts the quoted caption on a line of its own. A cell that was never written has only its
    // hint as tooltip, finds no match and is shown unchanged.
    text.replace(QStringLiteral(": \""), QStringLiteral(":\r\n\""));
    InfoMsg(text);
    if (TElWind *w = ElWind())
        w->BringToFront();
}

void TElDataWind::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

void TElDataWind::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // If the window comes up minimised, this call returns early and changeEvent repeats it when
    // the window is restored.
    KeepClearOfElementWindowBars();
}

void TElDataWind::KeepClearOfElementWindowBars()
{
    // Shown at its standard place (near the top of the screen, and taller
    // than the standard height when its cells need more), the window would
    // cover the element window's title and menu bars: it opens clear of them.
    // Only the first time it comes up (not minimised) there.
    if (isMinimized() || !isVisible())
        return;
    // Only the corner is compared, because the window may have grown taller than its standard
    // height.
    const bool standard = !FStandardPlace.isNull() && geometry().topLeft() == FStandardPlace.topLeft();
    // Forgotten even if no move follows, so the check happens once per call of SetStandardBounds
    // and a window the user places later is left where it is. The early return above keeps it for
    // a window that is still minimised or hidden.
    FStandardPlace = QRect();
    TElWind *w = ElWind();
    QWidget *element = w ? w->Form() : nullptr;
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!standard || !element || !element->isVisible() || !screen)
        return;
    QRect bars = WindowFrameRect(element);
    // geometry() leaves out the frame, so the row above its top is the last one of the title bar.
    // That is the lower limit unless a visible menu bar extends it.
    int barsBottom = element->geometry().top() - 1;
    if (const auto *menu = element->findChild<QMenuBar *>(); menu && menu->isVisibleTo(element))
        barsBottom = element->mapToGlobal(menu->geometry().bottomLeft()).y();
    bars.setBottom(barsBottom);
    const QRect frame = WindowFrameRect(this);
    // Both rectangles include the window frames, so the title bar of this window counts as well.
    // The window is moved only if the result differs from where it stands.
    const QRect clear = FrameClearOf(frame, bars, screen->availableGeometry());
    if (clear != frame)
        SetFrameRect(this, clear);
}

void TElDataWind::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A minimised window carries the plain title, in line with UpdateExt, which also avoids the
    // element's description while minimised.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        setWindowTitle(QStringLiteral("Element data"));
    if (event->type() == QEvent::WindowStateChange)
        KeepClearOfElementWindowBars();
}

void TElDataWind::contextMenuEvent(QContextMenuEvent *event)
{
    PopupMenu->popup(event->globalPos());
}

void TElDataWind::keyPressEvent(QKeyEvent *event)
{
    // Enter, Escape, Control alone or any key with Alt hands control to the element window, and
    // the key goes no further. Without an element window, the key gets the default handling below.
    const bool toFront = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
                         || event->key() == Qt::Key_Control || event->key() == Qt::Key_Escape
                         || (event->modifiers() & Qt::AltModifier);
    if (toFront)
        if (TElWind *w = ElWind()) {
            w->BringToFront();
            return;
        }
    QWidget::keyPressEvent(event);
}
