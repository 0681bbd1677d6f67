/*
 * Turns an element's record into the texts, icons and colours of a browser row, and supplies the
 * captions, hints, sort keys and refusals around the grid. BrowserRowCells reduces the record to
 * one of three states and asks CellText for each header; BrowserCellColor later sees only the
 * header and the finished text. The colours therefore depend on the exact markers CellText writes:
 * "-", the empty text, "[a" and "[d". Headers are matched as plain strings in several functions,
 * so a renamed header has to change in all of them. Nothing is kept between calls except two
 * constant lookup tables.
 */
#include "contents/browser/BrowserRules.h"

#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "database/Database.h"
#include "database/DisplayColours.h"
#include "database/elements/ItemInfo.h"
#include "memory/priority/NeuralQueue.h"
#include "memory/priority/Priority.h"

#include <QHash>

// Picks a fixed text by type; db and params are read for the outstanding browser alone, whose day
// numbers the database turns into dates.
QString BrowserTypeCaption(TDatabase &db, TBrowserType type, const TBrowserParameters &params, bool simplified)
{
    switch (type) {
    case btGeneral:
        return QStringLiteral("Elements");
    case btPending:
        return QStringLiteral("Pending elements");
    case btDrill:
        return QStringLiteral("Final drill items");
    case btNeural:
        // The type doesn't tell whose queue is listed. The global NeuralQueueOfBrowser decides, so
        // the caption depends on its value at the moment of the call.
        return NeuralQueueOfBrowser ? QStringLiteral("Element's neural queue") : QStringLiteral("Current neural queue");
    case btLinkList:
        return QStringLiteral("Element's links list");
    case btPriority:
        return QStringLiteral("Priority queue");
    case btOutstanding:
        // A range of one day, such as FirstDay 12 and LastDay 12, names the date once instead of
        // repeating it as a range.
        if (params.FirstDay == params.LastDay)
            return QStringLiteral("Elements scheduled on ") + db.DayNoToShortDate(params.FirstDay);
        return QStringLiteral("Outstanding: ") + db.DayNoToShortDate(params.FirstDay) + u'-'
               + db.DayNoToShortDate(params.LastDay);
    case btTopic:
        return QStringLiteral("Topics");
    case btItem:
        return QStringLiteral("Items");
    case btConcept:
        return QStringLiteral("Concepts");
    case btArticle:
        return QStringLiteral("Top level articles");
    case btExtract:
        return QStringLiteral("Extracts");
    case btSources:
        return QStringLiteral("Element sources");
    case btTopicTasks:
        return QStringLiteral("Tasks and topics");
    case btDismissed:
        return QStringLiteral("Dismissed elements");
    case btMemorized:
        return QStringLiteral("Memorized elements");
    case btFilter:
        return QStringLiteral("Filtered elements");
    case btLeeches:
        return QStringLiteral("Leeches");
    case btSemiLeeches:
        return QStringLiteral("SemiLeeches");
    case btSubset:
        // This is the one type whose own caption changes in the simplified interface;
        // BrowserCaption applies the flag again for the count.
        return simplified ? QStringLiteral("Search") : QStringLiteral("Subset elements");
    case btHistory:
        return QStringLiteral("History");
    case btTopPriority:
        return QStringLiteral("High priority elements");
    default: // descendants, all tasks, branch, queue, range, tasklist
        return QStringLiteral("Unknown");
    }
}

// Counts of 0 and below take the empty form. The arg() call binds to the literal alone, so a
// percent sign inside typeCaption is left untouched. With 3 elements "Topics" becomes "Topics (3
// elements)", or "Topics (3)" when simplified.
QString BrowserCaption(const QString &typeCaption, int count, bool simplified)
{
    if (simplified)
        return count > 0 ? typeCaption + QStringLiteral(" (%1)").arg(count) : typeCaption;
    return count > 0 ? typeCaption + QStringLiteral(" (%1 elements)").arg(count)
                     : typeCaption + QStringLiteral(" (no elements)");
}

namespace {

// The states the cell texts tell apart. Deleted elements have no value here because
// BrowserRowCells answers for them before a state is chosen.
enum TState { sPending, sMemorized, sDismissed };

QString RepetitionDate(TDatabase &db, int day)
{
    return FormatDateTime(QStringLiteral("mmm d, yyyy"), db.DayNoToDate(day));
}

// The first matching header returns, and an unknown one gives an empty text. In the scheduling
// columns a pending element reads "-" and a dismissed one is empty; BrowserCellColor turns that
// difference into aqua and yellow, so the two must not be merged.
QString CellText(TDatabase &db, const QString &header, int row, int element, const TItemInfo &r, TState state,
                 const QString &mark)
{
    if (header == u"Sel")
        return mark.isEmpty() ? QStringLiteral("-") : mark;
    if (header == u"No")
        return QString::number(row);
    if (header == u"Title")
        return db.GetTitle(element);
    if (header == u"Reps")
        return state == sPending ? QStringLiteral("-") : state == sMemorized ? QString::number(r.Repetitions) : QString();
    // Lapses are shown for items only. The "-" of the other types is what BrowserCellColor paints
    // lime.
    if (header == u"Laps")
        return r.EType == etItem ? QString::number(r.Lapses) : QStringLiteral("-");
    if (header == u"Post")
        return QString::number(r.RecentPostpones);
    // The priority isn't taken from the record but looked up by element number. The format allows
    // up to three decimals and drops trailing zeros, so 12.5 stays "12.5".
    if (header == u"Prior")
        return FormatFloat(QStringLiteral("0.###"), GetElementPriority(element));
    // Day 0 means that there has been no first repetition, so it must not reach the date
    // conversion.
    if (header == u"FirstRep")
        return r.FirstRepetitionDay == 0 ? QStringLiteral("-")
                                         : FormatDateTimeLong(db.DayNoToDate(r.FirstRepetitionDay));
    if (header == u"Intrv")
        return state == sPending ? QStringLiteral("-") : state == sMemorized ? QString::number(r.Interval) : QString();
    if (header == u"Ord")
        return FormatFloat(QStringLiteral("0.#"), r.Ordinal.ToDouble());
    // The next date is derived: a last repetition on day 100 with an interval of 30 gives day 130.
    // This holds for memorized elements only, hence the markers for the other two states.
    if (header == u"NextRep")
        return state == sPending     ? QStringLiteral("-")
               : state == sMemorized ? db.DayNoToShortDate(r.LastRepetition + r.Interval)
                                     : QString();
    if (header == u"LastRep") {
        if (state == sMemorized)
            return RepetitionDate(db, r.LastRepetition);
        // Outside the memorized state a day of 0 means there is no date to show, so no bracketed
        // text is built from it.
        if (r.LastRepetition == 0)
            return QStringLiteral("-");
        // The date of an element that isn't memorized is bracketed with a state letter.
        // BrowserCellColor tests for "[a" and "[d" at the start, so a changed prefix would lose
        // the colour.
        return (state == sPending ? QStringLiteral("[a: ") : QStringLiteral("[d: ")) + RepetitionDate(db, r.LastRepetition)
               + u']';
    }
    if (header == u"ElNo")
        return QString::number(element);
    // An FI of 0 stands for the default and is shown as "Def" rather than as a number.
    if (header == u"FI")
        return r.FI == 0 ? QStringLiteral("Def") : QString::number(r.FI);
    if (header == u"Type")
        return ElementTypeName(r.EType);
    if (header == u"Dif") {
        // Dismissal is tested before the type, so a dismissed topic has an empty cell while a
        // pending or memorized topic has "-".
        if (state == sDismissed)
            return QString();
        if (state == sPending || r.EType != etItem)
            return QStringLiteral("-");
        // The format asks for at least one decimal, so a difficulty of 3 reads "3.0".
        // BrowserCellColor takes the decimal point as its cue to colour by value; a format without
        // one would leave whole numbers uncoloured.
        return FormatFloat(QStringLiteral("0.0##"), db.GetDifficulty(element));
    }
    if (header == u"AF")
        return FormatFloat(QStringLiteral("0.###"), r.AF.ToDouble());
    if (header == u"UF")
        return FormatFloat(QStringLiteral("0.###"), r.UF.ToDouble());
    return QString();
}

} // namespace

// The result has one cell per header in the same order, so a caller can pair them by index.
QVector<TBrowserCell> BrowserRowCells(TDatabase &db, const QStringList &headers, int row, int element,
                                      const TItemInfo &record, const QString &mark)
{
    QVector<TBrowserCell> cells(headers.size());
    // Deleted elements are answered first, so neither their title nor their priority or difficulty
    // is looked up.
    if (record.EStatus == esDeleted) {
        // Every cell of a deleted row carries the same icon number, whereas a live row has an icon
        // in its Title and Type cells only.
        for (int c = 0; c < headers.size(); ++c)
            cells[c] = {headers[c] == u"ElNo" ? QString::number(element) : QStringLiteral("..."), 16};
        return cells;
    }
    // Whatever is neither pending nor memorized counts as dismissed; a new status would silently
    // land there too.
    const TState state = record.EStatus == esPending     ? sPending
                         : record.EStatus == esMemorized ? sMemorized
                                                         : sDismissed;
    // The icon depends on status and type alone, so one lookup serves the whole row.
    const int icon = ElementImageIndex(record.EStatus, record.EType);
    for (int c = 0; c < headers.size(); ++c) {
        cells[c].Text = CellText(db, headers[c], row, element, record, state, mark);
        if (headers[c] == u"Title" || headers[c] == u"Type")
            cells[c].Object = icon;
    }
    return cells;
}

// Works from the displayed text, not from the record, so it can colour a cell without a database.
// Any change to a marker in CellText has to be repeated here.
TColor BrowserCellColor(const QString &header, const QString &text)
{
    if (header == u"LastRep") {
        if (text.startsWith(u"[a"))
            return clAqua;
        if (text.startsWith(u"[d"))
            return clYellow;
        return clBtnFace;
    }
    if (header == u"NextRep" || header == u"Intrv" || header == u"Reps" || header == u"Dif") {
        // The two markers are tested before the difficulty, so FractionTextColor never receives
        // "-" or an empty text.
        if (text == u"-")
            return clAqua;
        if (text.isEmpty())
            return clYellow;
        if (header == u"Dif" && text.contains(u'.'))
            return FractionTextColor(text);
        return clBtnFace;
    }
    if (header == u"Prior") {
        // A text that isn't a number, such as the "..." of a deleted row, fails the conversion and
        // keeps the neutral background.
        bool ok = false;
        const double p = text.toDouble(&ok);
        return ok ? PriorityColor(p) : clBtnFace;
    }
    if (header == u"Laps") {
        if (text == u"-")
            return clLime;
        if (text.isEmpty())
            return clRed;
    }
    return clBtnFace;
}

// The two system backgrounds get their matching system text colours, which follow the desktop
// theme. Any other background is treated as a highlight and gets black.
TColor BrowserTextColor(TColor background)
{
    if (background == clWindow)
        return clWindowText;
    if (background == clBtnFace)
        return clBtnText;
    return clBlack;
}

// The Title hint is built apart because it depends on the row; the rest come from a table filled
// on the first call.
QString BrowserColumnHint(const QString &header, const QString &title, bool hasElement)
{
    static const QHash<QString, QString> hints = {
        {QStringLiteral("Sel"), QStringLiteral("Selection indicator: selected rows are marked with a checkmark")},
        {QStringLiteral("No"), QStringLiteral("Number of the row in the browser")},
        {QStringLiteral("Reps"), QStringLiteral("Number of repetitions made on the selected element")},
        {QStringLiteral("Laps"), QStringLiteral("Number of times the element has been forgotten")},
        {QStringLiteral("Intrv"), QStringLiteral("Current element's inter-repetition interval [in days]")},
        {QStringLiteral("LastRep"), QStringLiteral("The date of the last repetition of the element")},
        {QStringLiteral("NextRep"), QStringLiteral("The date on which the next repetition should take place")},
        {QStringLiteral("FirstRep"), QStringLiteral("The date of the first repetition")},
        {QStringLiteral("Ord"), QStringLiteral("Ordinal number used in sorting collections")},
        {QStringLiteral("Prior"), QStringLiteral("Priority of the element in the learning process")},
        {QStringLiteral("FI"), QStringLiteral("Element's forgetting index")},
        {QStringLiteral("Post"), QStringLiteral("Number of times the element's repetition has been postponed")},
        {QStringLiteral("Type"), QStringLiteral("Type of the element: item, topic or task")},
        {QStringLiteral("ElNo"), QStringLiteral("Physical number of the element in the collection")},
        {QStringLiteral("Dif"), QStringLiteral("Estimation of the element's difficulty")},
        {QStringLiteral("AF"), QStringLiteral("Indication of the speed at which intervals increase (A-Factor)")},
        {QStringLiteral("UF"), QStringLiteral("Last interval divided by the previous interval (U-Factor)")},
    };
    if (header == u"Title")
        return hasElement ? QStringLiteral("Element title: \"") + title + u'"' : QStringLiteral("Title");
    // A header without an entry serves as its own hint, so the hint is never empty for a named
    // column.
    return hints.value(header, header);
}

// Looks the header up in a table built on the first call. The match is case-sensitive, so "title"
// finds no key although "Title" does.
std::optional<TBrowserSort> SortKeyOfHeader(const QString &header)
{
    static const QHash<QString, TBrowserSort> keys = {
        {QStringLiteral("Intrv"), stInterval}, {QStringLiteral("Dif"), stDif},
        {QStringLiteral("FirstRep"), stFirstRepetition}, {QStringLiteral("LastRep"), stLastRep},
        {QStringLiteral("NextRep"), stNextRep}, {QStringLiteral("Laps"), stLapses},
        {QStringLiteral("Post"), stPostpone}, {QStringLiteral("Prior"), stPrior},
        {QStringLiteral("Reps"), stRep}, {QStringLiteral("Title"), stTitle},
        {QStringLiteral("Type"), stType}, {QStringLiteral("AF"), stAF},
        {QStringLiteral("ElNo"), stElNo}, {QStringLiteral("FI"), stFI},
        {QStringLiteral("Ord"), stOrd}, {QStringLiteral("UF"), stUF},
    };
    const auto it = keys.find(header);
    if (it == keys.end())
        return std::nullopt;
    return *it;
}

// A column of width 0 keeps its earlier entry, so its former width isn't lost. Widths 40, 0 and 70
// change entries 0 and 2 and leave entry 1 alone.
void StoreColumnLayout(const QStringList &headers, const QVector<int> &widths, TBrowserColumns &table)
{
    // The loop ends at the shortest of the three lengths: surplus grid columns are dropped, and
    // table entries beyond the grid stay as they were. The longest header used here, "FirstRep",
    // has exactly 8 characters and so is stored whole.
    for (int i = 0; i < BrowserColumnCount && i < headers.size() && i < widths.size(); ++i)
        if (widths[i] != 0)
            table[i] = {headers[i].left(8), widths[i]};
}

// Refuses a child that would repeat the parent's list or be empty by definition. It reasons from
// the two types alone and never looks at the list, so an empty answer doesn't promise that the
// child will hold any elements.
QString ChildGuard(TBrowserType childType, TBrowserType browserType)
{
    const auto in = [browserType](std::initializer_list<TBrowserType> types) {
        return std::find(types.begin(), types.end(), browserType) != types.end();
    };
    switch (childType) {
    case btMemorized:
        // These browser types are taken to list memorized elements only, so a memorized child
        // would be a copy of its parent. The pending and dismissed types exclude them altogether.
        if (in({btDrill, btOutstanding, btMemorized, btLeeches, btSemiLeeches}))
            return QStringLiteral("All elements are memorized");
        if (in({btPending, btDismissed}))
            return QStringLiteral("No memorized elements");
        break;
    case btPending:
        if (in({btDrill, btOutstanding, btDismissed, btMemorized, btLeeches, btSemiLeeches}))
            return QStringLiteral("No pending elements");
        if (browserType == btPending)
            return QStringLiteral("All elements are pending");
        break;
    case btDismissed:
        if (in({btPending, btDrill, btOutstanding, btMemorized, btLeeches, btSemiLeeches}))
            return QStringLiteral("No dismissed elements");
        if (browserType == btDismissed)
            return QStringLiteral("All elements are dismissed");
        break;
    case btTopic:
        if (browserType == btTopic)
            return QStringLiteral("All elements are topics");
        if (in({btItem, btAllTasks}))
            return QStringLiteral("No topics in non-topic browser");
        break;
    case btItem:
        if (browserType == btItem)
            return QStringLiteral("All elements are items");
        if (in({btTopic, btAllTasks}))
            return QStringLiteral("No items in non-item browser");
        break;
    case btAllTasks:
        if (browserType == btAllTasks)
            return QStringLiteral("All elements are tasks");
        if (in({btTopic, btItem}))
            return QStringLiteral("No tasks in non-task browser");
        break;
    case btTopicTasks:
        // The child takes topics and tasks alike, so a browser holding just one of these kinds
        // would be repeated whole.
        if (browserType == btAllTasks)
            return QStringLiteral("All elements are tasks");
        if (browserType == btTopic)
            return QStringLiteral("All elements are topics");
        break;
    case btExtract:
        if (browserType == btExtract)
            return QStringLiteral("All elements are extracts");
        if (browserType == btArticle)
            return QStringLiteral("No extracts in all-article browser");
        if (browserType == btItem)
            return QStringLiteral("No articles in an item browser");
        break;
    case btArticle:
        if (browserType == btArticle)
            return QStringLiteral("All elements are articles");
        if (browserType == btItem)
            return QStringLiteral("No articles in an item browser");
        break;
    case btSources:
        if (browserType == btSources)
            return QStringLiteral("All elements are sources");
        break;
    case btDescendants:
        if (browserType == btDescendants)
            return QStringLiteral("All descendants already included");
        break;
    // Types without a case, such as the filter, branch and subset children, are never refused.
    default:
        break;
    }
    return QString();
}

// CombineWithSubsetFile appends ".SUB" to this word, so scAdd writes its operand to ADD.SUB. The
// default branch stands for scIntersperse.
QString CombinationWord(TSubsetCombination combination)
{
    switch (combination) {
    case scAdd:
        return QStringLiteral("ADD");
    case scSubtract:
        return QStringLiteral("SUBTRACT");
    case scIntersect:
        return QStringLiteral("INTRSECT");
    default:
        return QStringLiteral("INTERSPERSE");
    }
}

QString CombinationFailure(TSubsetCombination combination)
{
    switch (combination) {
    case scAdd:
        return QStringLiteral("Cannot add two subsets");
    case scSubtract:
        return QStringLiteral("Cannot substract subsets");
    case scIntersect:
        return QStringLiteral("Cannot add subsets");
    default:
        return QStringLiteral("Cannot intersperse a subset");
    }
}
