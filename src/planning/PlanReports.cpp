// The plan's HTML reports (schedule, delays, totals) and the diary import.
#include "planning/PlanReports.h"

#include "core/Messages.h"
#include "core/Shell.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/text/DateText.h"
#include "core/text/HtmlText.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "planning/ScheduleTable.h"
#include "platform/Rounding.h"
#include "platform/SafeWrite.h"
#include "platform/widgets/StringGrid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>

// Filled by CollectTotals and read by ExportReport, which does not collect by itself: the Totals
// page shows what the last collection left here.
TTotals PlanTotals;

namespace {

// Separates the lines inside one activity cell. The schedule page turns it into a line break, the
// delays and totals into a blank.
constexpr QChar LineMark{char16_t(0x00A9)};

// Takes a copy because TextToHTML works in place; the caller's text stays as it was.
QString escaped(QString text)
{
    TextToHTML(text);
    return text;
}

// A cell's text read as a number; 0 when it does not read.
double numberOf(const QString &text)
{
    double value = 0;
    int code = 0;
    StrToFloatAnySep(text.trimmed(), value, code);
    return code == 0 && !text.trimmed().isEmpty() ? value : 0;
}

// Unlike numberOf, tells an unreadable text from a real 0, and does not trim. Empty text is never
// a number.
bool readsAsNumber(const QString &text, double &value)
{
    int code = 0;
    StrToFloatAnySep(text, value, code);
    return code == 0 && !text.isEmpty();
}

QString lengthText(const TScheduleTable &plan)
{
    return FormatFloat(QStringLiteral("0.##"), plan.TotalTime);
}

// Leaves the paragraph and the list open; each page adds its items and closes the list, body and
// html itself. Title and heading go in as markup, so callers escape them first. PasteFromDiary
// relies on this layout: it cuts at "<ul " and reads the name and the hours from the heading
// before it.
QStringList head(const QString &title, const QString &heading)
{
    return {QStringLiteral("<html>"),
            QStringLiteral("<head>"),
            QStringLiteral("<meta name=\"GENERATOR\" content=\"Quorvalen\">"),
            QStringLiteral("<title>") + title + QStringLiteral("</title>"),
            QStringLiteral("</head>"),
            QStringLiteral("<body>"),
            QStringLiteral("<p><b><font size=\"4\">") + heading + QStringLiteral("</font> </b></p>"),
            QStringLiteral("<p>"),
            QStringLiteral("<ul type=\"circle\">")};
}

QString cell(const TScheduleTable &plan, const QString &col, int row)
{
    return plan.Text(plan.GetCol(col), row);
}

// Characters that end a statistics value: codes 1..47, 58..64 and 123..160
// except "+", "-" and ".".
bool endsValue(QChar c)
{
    // A comma ends a value, so "12,50" is read as 12, while letters don't and make the value
    // unreadable.
    const ushort u = c.unicode();
    if (c == u'+' || c == u'-' || c == u'.')
        return false;
    return (u >= 1 && u <= 47) || (u >= 58 && u <= 64) || (u >= 123 && u <= 160);
}

// After each mark in item: the name (up to a blank or ":") and the value.
QList<QPair<QString, QString>> markedFields(QString text, const QString &mark)
{
    // "Run ++Dist: 5 ++Kcal:300" with the mark "++" gives (Dist, 5) and (Kcal, 300). A plus sign
    // does not end a value, so such fields need a blank or another separator between them. A mark
    // with nothing after its name gives an empty value, which the collectors report.
    QList<QPair<QString, QString>> fields;
    for (qsizetype at = text.indexOf(mark); at >= 0; at = text.indexOf(mark)) {
        text = text.mid(at + mark.size());
        qsizetype i = 0;
        while (i < text.size() && text[i] != u' ' && text[i] != u':')
            ++i;
        const QString name = text.left(i);
        while (i < text.size() && (text[i] == u' ' || text[i] == u':'))
            ++i;
        qsizetype j = i;
        while (j < text.size() && !endsValue(text[j]))
            ++j;
        fields << qMakePair(name, text.mid(i, j - i));
        // Cutting off what was read moves the search on, so the loop ends even when name and value
        // are both empty.
        text = text.mid(j);
    }
    return fields;
}

// Adds the value of each "++" field to the total of its name. An unreadable value is reported and
// the remaining fields still count; a zero adds nothing, not even a line. Negative values lower
// the sum.
void collectStatisticsFields(TTotals &totals, const QString &item)
{
    for (const auto &[name, value] : markedFields(item, QStringLiteral("++"))) {
        double x = 0;
        if (!readsAsNumber(value, x))
            InfoMsg(QStringLiteral("Warning! Invalid statistics field:\r\nName: ") + name + QStringLiteral("\r\nValue: ")
                    + value);
        else if (x != 0)
            AddToTotals(totals, name, item.left(200), x);
    }
}

// A "**" field gives a factor per minute. For 40 minutes, "**Pages 0.5" adds 40 * 0.5 = 20 to
// Pages and the 40 minutes themselves to PagesTime, so that the amount can be set against the time
// it took.
void collectEstimators(TTotals &totals, const QString &item, double minutes)
{
    for (const auto &[name, factorText] : markedFields(item, QStringLiteral("**"))) {
        double factor = 0;
        if (!readsAsNumber(factorText, factor)) {
            InfoMsg(QStringLiteral("Warning! Invalid estimator statistic:\r\nName: ") + name
                    + QStringLiteral("\r\nValue: ") + factorText);
            continue;
        }
        const QString text = u'(' + factorText + u'*' + FormatFloat(QStringLiteral("0.#"), minutes)
                             + QStringLiteral("): ") + item;
        if (minutes != 0) {
            AddToTotals(totals, name, text, minutes * factor);
            AddToTotals(totals, name + QStringLiteral("Time"), text, minutes);
        }
    }
}

} // namespace

// ---- The pages ----

QString PlanReportFile(const TScheduleTable &plan, PlanReportKind kind)
{
    const QString folder = TScheduleTable::PlansFolder() + QStringLiteral("/reports/");
    // Asking for the name already creates the folder, so the caller can write at once. The name
    // depends on the loaded schedule and the kind alone: a repeated report goes to the same file.
    ForceFolderPath(folder);
    const QString base = FileNameNoExt(plan.LoadedSchedule);
    switch (kind) {
    case PlanReportKind::Delays: return folder + QStringLiteral("Delay ") + base + QStringLiteral(".htm");
    case PlanReportKind::Totals: return folder + QStringLiteral("Totals ") + base + QStringLiteral(".htm");
    case PlanReportKind::Export: break;
    }
    return folder + base + QStringLiteral(".htm");
}

QStringList ScheduleExportLines(TScheduleTable &plan)
{
    const QString box = escaped(plan.ScheduleBox);
    QStringList lines = head(QStringLiteral("Quorvalen Schedule: ") + box,
                             box + QStringLiteral(" (") + lengthText(plan) + QStringLiteral(" h)"));
    // The first of a run of rows with hardly any length waits here. A longer row after it drops
    // it, so only such a row at the end of the plan is written: for lengths 30, 0, 45, 0, 0 the
    // first, third and fourth rows appear.
    QString held;
    for (int row = 1; row < plan.RowCount(); ++row) {
        if (plan.IsEmptyRow(row))
            continue;
        // Split before escaping, so that the line breaks joined in afterwards stay markup while
        // the text between them is escaped.
        QStringList parts = cell(plan, PlanCol::Activity, row).split(LineMark);
        for (QString &part : parts)
            part = escaped(part);
        QString activity = parts.join(QStringLiteral("<br>"));
        activity = trimmedOf(activity, {u'\r', u'\n', u' '});
        // PasteFromDiary takes the start as the first word and skips the second, so the mark
        // between start and activity must stay a single word set off by blanks.
        const QString line = QStringLiteral("<li>") + cell(plan, PlanCol::Start, row)
                             + (plan.IsFixed(row) ? QStringLiteral(" - ") : QStringLiteral(" . "));
        if (plan.GetNumber(plan.GetCol(PlanCol::ActLen), row) <= 0.3) {
            if (held.isEmpty())
                held = line + activity + QStringLiteral("</li>");
            continue;
        }
        const QString actLen = cell(plan, PlanCol::ActLen, row);
        const QString percent = cell(plan, PlanCol::Percent, row);
        const QString shift = cell(plan, PlanCol::ActShift, row);
        // The tail opens with the actual minutes after its bracket, as in "(45 min 150% of 30 min;
        // ...)"; PasteFromDiary reads that number back as the length. A percentage showing 999
        // comes from ComputeColumns and stands for a row without a requested length.
        QString tail;
        if (actLen == QLatin1String("0"))
            tail = QStringLiteral("</li>");
        else if (percent.contains(QLatin1String("999")))
            tail = QStringLiteral("<i><font size=\"1\"> (unplanned ") + actLen + QStringLiteral(" min; shift=") + shift
                   + QStringLiteral(")</font></i></li>");
        else
            tail = QStringLiteral("<i><font size=\"1\"> (") + actLen + QStringLiteral(" min ") + percent
                   + QStringLiteral("% of ") + cell(plan, PlanCol::Length, row) + QStringLiteral(" min; shift=")
                   + shift + QStringLiteral(")</font></i></li>");
        lines << line + activity + tail;
        held.clear();
    }
    if (!held.isEmpty())
        lines << held;
    lines << QStringLiteral("</ul>") << QStringLiteral("</body>") << QStringLiteral("</html>");
    return lines;
}

namespace {

// Copies of the cells as text, so the tests for "0" see what the grid shows, and sorting leaves
// the plan's own rows alone. Delay is actual minus requested length in minutes.
struct TDelayRecord {
    QString ActivityStr;
    double Delay = 0;
    QString Len, OptLen, ActLen;
};

} // namespace

QStringList DelaysLines(TScheduleTable &plan, TDateTime now)
{
    QList<TDelayRecord> records;
    for (int row = 1; row < plan.RowCount(); ++row) {
        TDelayRecord r;
        // The line marks are replaced first, so that each activity stays on one line of the list.
        r.ActivityStr = escaped(cell(plan, PlanCol::Activity, row).replace(LineMark, u' '));
        r.Len = cell(plan, PlanCol::Length, row);
        r.OptLen = cell(plan, PlanCol::OptLen, row);
        r.ActLen = cell(plan, PlanCol::ActLen, row);
        r.Delay = numberOf(r.ActLen) - numberOf(r.Len);
        records << r;
    }
    // Whole minutes, rounded row by row before adding. A row 30->45 adds 15 to delayed, 0->20 adds
    // 20 to extras, and 60->50 adds 10 to lost, which is kept as a positive amount.
    int64_t delayed = 0, extras = 0, lost = 0;
    for (const TDelayRecord &r : records) {
        if (r.ActLen == QLatin1String("0"))
            continue;
        const int64_t d = Round(r.Delay);
        if (r.Len == QLatin1String("0"))
            extras += d;
        else if (d > 0)
            delayed += d;
        else
            lost -= d;
    }
    // Largest overrun first, time saved last; rows with equal delays keep their order in the plan.
    std::stable_sort(records.begin(), records.end(),
                     [](const TDelayRecord &a, const TDelayRecord &b) { return a.Delay > b.Delay; });
    const QString box = escaped(plan.ScheduleBox);
    QStringList lines = head(QStringLiteral("Quorvalen Schedule Offenders: ") + box,
                             QStringLiteral("Delays: ") + box + QStringLiteral(" (") + lengthText(plan)
                                 + QStringLiteral(" h)"));
    for (const TDelayRecord &r : records) {
        // Rows without an actual length (beyond the end of the day) were not
        // done: they are no offenders.
        if (r.ActLen == QLatin1String("0") || r.ActLen.isEmpty())
            continue;
        const int64_t d = Round(r.Delay);
        // The delay counts as none once it rounds to 0. A row without a requested length is not
        // called perfect, however short it was.
        if (d == 0 && r.Len != QLatin1String("0")) {
            lines << QStringLiteral("<li><b>PERFECT</b>: ") + r.ActivityStr;
            continue;
        }
        lines << QStringLiteral("<li><b>") + QString::number(d)
                     + (r.OptLen == QLatin1String("0") ? QStringLiteral(" min. EXTRA</b>: ")
                                                       : QStringLiteral(" min.</b>: "))
                     + r.ActivityStr + QStringLiteral(" <i>(") + r.Len + QStringLiteral("->") + r.ActLen
                     + QStringLiteral(" min.)</i></li>");
    }
    // The sums are whole numbers, so dividing by 60.0 rather than 60 keeps the fraction: 90
    // minutes become 1.5 hours.
    lines << QStringLiteral("</ul>")
          << QStringLiteral("<b>Delayed: </b>") + FormatHoursClock(delayed / 60.0) + QStringLiteral(" hours <br>")
          << QStringLiteral("<b>Extras: </b>") + FormatHoursClock(extras / 60.0) + QStringLiteral(" hours <br>")
          << QStringLiteral("<b>Lost: </b>") + FormatHoursClock(lost / 60.0) + QStringLiteral(" hours <br>")
          << QStringLiteral("<hr>")
          << QStringLiteral("<i>(exported: ") + FormatDateTime(QStringLiteral("dddddd, tt"), now)
                 + QStringLiteral(")</i>")
          << QStringLiteral("</body>") << QStringLiteral("</html>");
    return lines;
}

QStringList TotalsLines(const TScheduleTable &plan, const TTotals &totals)
{
    const QString box = escaped(plan.ScheduleBox);
    QStringList lines = head(QStringLiteral("Quorvalen Schedule Totals: ") + box,
                             QStringLiteral("TOTALS: ") + box + QStringLiteral(" (") + lengthText(plan)
                                 + QStringLiteral(" h)"));
    lines << QStringLiteral("<ol><font size=\"2\">");
    // The name is escaped here, but Text goes in as it is: AddToTotals has built it as list items,
    // and escaping it again would show the tags. Entries that add up to 0 are left out, and the
    // order is that of the list passed in.
    for (const TActivityRec &t : totals)
        if (t.Sum != 0)
            lines << QStringLiteral("<li> ") + escaped(t.Name) + u' ' + FormatFloat(QStringLiteral("0"), t.Sum)
                         + QStringLiteral(" min. (") + FormatHoursClock(t.Sum / 60) + QStringLiteral(") ")
                         + QStringLiteral("<font size=\"1\"><ul> ") + t.Text + QStringLiteral("</ul></li></font>");
    lines << QStringLiteral("</font></ol>") << QStringLiteral("</ul>") << QStringLiteral("</body>")
          << QStringLiteral("</html>");
    return lines;
}

// Ends every line, the last one included, with a carriage return and line feed. A failure is
// reported here and answered with false, so callers need no message of their own.
bool WriteReportLines(const QString &fileName, const QStringList &lines, bool Page)
{
    try {
        // A failed write keeps the file that was there.
        const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        RewriteFile(fileName, Page ? LearnerPageBytes(text) : LearnerTextBytes(text));
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot write to: ") + fileName, e);
        return false;
    }
}

void ExportReport(TScheduleTable &plan, PlanReportKind kind)
{
    const QString file = PlanReportFile(plan, kind);
    QStringList lines;
    switch (kind) {
    case PlanReportKind::Export: lines = ScheduleExportLines(plan); break;
    // The export time on the page comes from the plan's clock, not from a separate reading of the
    // system time.
    case PlanReportKind::Delays: lines = DelaysLines(plan, plan.Clock()); break;
    case PlanReportKind::Totals: lines = TotalsLines(plan, PlanTotals); break;
    }
    // Opened only after a successful write; otherwise an older report of the same name could come
    // up as if it were new.
    if (WriteReportLines(file, lines, true))
        ShellOpenWrittenFile(file);
}

// ---- Totals ----

void AddToTotals(TTotals &totals, const QString &name, const QString &text, double minutes)
{
    // Rounded before adding, so the sum agrees with the lines listed under it: twice 10.6 gives 11
    // + 11 = 22. The text is put into the markup unchanged, so it must arrive escaped.
    const double m = double(Round(minutes));
    const QString line = QStringLiteral("<li> ") + FormatFloat(QStringLiteral("0.#"), m) + u' ' + text
                         + QStringLiteral("</li>");
    // Names differing only in case share one entry, which keeps the spelling met first.
    for (TActivityRec &t : totals)
        if (t.Name.compare(name, Qt::CaseInsensitive) == 0) {
            t.Sum += m;
            t.Text += line;
            return;
        }
    totals << TActivityRec{name, m, line};
}

// CollectTotals leaves the entries in the order they first appear; this puts the largest sum first
// and keeps that order among equal sums.
void SortTotals(TTotals &totals)
{
    std::stable_sort(totals.begin(), totals.end(),
                     [](const TActivityRec &a, const TActivityRec &b) { return a.Sum > b.Sum; });
}

void CollectTotals(TScheduleTable &plan)
{
    // The list outlives the call, so without clearing it a second collection would count each row
    // twice.
    PlanTotals.clear();
    const int activityCol = plan.GetCol(PlanCol::Activity), actLenCol = plan.GetCol(PlanCol::ActLen);
    for (int row = 1; row < plan.RowCount(); ++row) {
        const QString activity = plan.Text(activityCol, row);
        QStringList words;
        QString word;
        // The blank added at the end closes the last word, which would otherwise be lost. Empty
        // words are skipped, so several separators in a row count as one.
        for (QChar c : activity + u' ') {
            if (c == u' ' || c == u',' || c == u':' || c == u';' || c == LineMark) {
                if (!word.isEmpty())
                    words << word;
                word.clear();
            } else {
                word += c;
            }
        }
        // value() answers with an empty string when there are fewer words, so an empty or one-word
        // activity needs no test here.
        const QString name = words.value(0);
        const QString w = words.value(1);
        double minutes = 0;
        // The minutes come from the second word, or from the third when the second is a single
        // capital letter, or else from the actual length: "Run 45" gives 45, "Run A 30" gives 30,
        // and "Run home" takes the row's ActLen.
        if (!readsAsNumber(w, minutes)) {
            const bool letter = w.size() == 1 && w[0] >= u'A' && w[0] <= u'Z';
            if (!letter || !readsAsNumber(activity.section(u' ', 2, 2, QString::SectionSkipEmpty), minutes))
                minutes = plan.GetNumber(actLenCol, row);
        }
        const QString item = escaped(QString(activity).replace(LineMark, u' '));
        // Rows of 0.3 minutes or less add no time and no estimators, but their "++" fields still
        // count, as these don't depend on the length.
        if (minutes > 0.3) {
            AddToTotals(PlanTotals, name, item.left(200), minutes);
            collectEstimators(PlanTotals, item, minutes);
        }
        collectStatisticsFields(PlanTotals, item);
    }
}

// ---- Paste from diary ----

QString ClipboardText()
{
    // Without clipboard data the answer is empty, which PasteFromDiary reports to the user. HTML
    // goes before plain text because the items are found by their list tags.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return {};
    return data->hasHtml() ? data->html() : data->text();
}

// Turns a pasted heading into a file name within the plans folder: "a/b" becomes "a!b", so no part
// of it can act as a folder. Control characters are dropped. A name that comes out empty, "." or
// ".." gives an empty answer, which the caller must treat as invalid.
QString PastedScheduleFileName(const QString &name)
{
    QString result;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\')
            result += u'!';
        else if (c.category() != QChar::Other_Control && c != QChar(0))
            result += c;
    }
    result = result.trimmed();
    if (result == QLatin1String(".") || result == QLatin1String(".."))
        return {};
    return result;
}

void PasteFromDiary(TScheduleTable &plan, const QString &clipboard)
{
    if (clipboard.isEmpty()) {
        InfoMsg(QStringLiteral("No text found in the clipboard"));
        return;
    }
    // The heading stands before the list; without a list the whole text is searched for it.
    qsizetype ul = clipboard.indexOf(QLatin1String("<ul "), 0, Qt::CaseInsensitive);
    QString headText = HTMLToPlainText(ul < 0 ? clipboard : clipboard.left(ul)).remove(QStringLiteral("#Title: "));
    // A whole page also holds its title: the heading is the last line.
    headText = headText.section(QStringLiteral("\n"), -1).trimmed();
    // "Monday (16 h)" gives the name "Monday" and the length 16. The first bracket after a blank
    // decides, so a name holding one is cut there and the length falls back to 18.
    const qsizetype paren = headText.indexOf(QLatin1String(" ("), 0, Qt::CaseInsensitive);
    const QString name = paren < 0 ? headText : headText.left(paren);
    const QString lengthPart = paren < 0 ? QString() : headText.mid(paren + 2).remove(QStringLiteral(" h)")).trimmed();
    double length = 0;
    if (!readsAsNumber(lengthPart, length)) {
        InfoMsg(QStringLiteral("Warning! Cannot decode schedule length\r\nLength set to 18 hours"));
        length = 18;
    }
    const QString fileName = PastedScheduleFileName(name);
    if (fileName.isEmpty()) {
        ErrorMsg(QStringLiteral("Invalid schedule name: \"") + name + u'"');
        return;
    }
    QString text = QStringLiteral("[Length]\r\nHours=") + FormatFloat(QStringLiteral("00.##"), length)
                   + QStringLiteral("\r\n[Schedule]\r\n");
    QString rest = clipboard;
    const qsizetype first = rest.indexOf(QLatin1String("<li>"), 0, Qt::CaseInsensitive);
    // The 4 skips the tag itself. Without any list item the rest is empty and the schedule is
    // written with its length alone.
    rest = first < 0 ? QString() : rest.mid(first + 4);
    for (int i = 1; !rest.isEmpty(); ++i) {
        const qsizetype next = rest.indexOf(QLatin1String("<li>"), 0, Qt::CaseInsensitive);
        const QString item = HTMLToPlainText(next < 0 ? rest : rest.left(next));
        rest = next < 0 ? QString() : rest.mid(next + 4);
        // The last bracket is the one opening the exported tail; the activity may hold brackets of
        // its own. Without a bracket the length becomes 0.
        const qsizetype open = item.lastIndexOf(u'(');
        const QString minutes = open < 0 ? QStringLiteral("0") : item.mid(open + 1).section(u' ', 0, 0, QString::SectionSkipEmpty);
        // Line breaks and repeated blanks become single blanks, so that counting words works.
        // "7:00 - Run (45 min ...)" as the first item ends up as "Activity1=45 7:00 Run".
        const QString before = (open < 0 ? item : item.left(open)).simplified();
        const QString start = before.section(u' ', 0, 0);
        const QString activity = before.section(u' ', 2);
        text += QStringLiteral("Activity") + QString::number(i) + u'=' + minutes + u' ' + start + u' ' + activity
                + QStringLiteral("\r\n");
    }
    // Unsaved changes are written before the pasted schedule takes the plan's place. This happens
    // ahead of the overwrite question, so they are saved even when the user then declines.
    if (plan.Modified)
        plan.SaveSchedule(QString(), false);
    const QString path = TScheduleTable::PlansFolder() + u'/' + fileName + QStringLiteral(".txt");
    if (!AskOverwriteFile(path, QString(), QStringLiteral("Schedule file")))
        return;
    try {
        RewriteFile(path, text.toUtf8());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot write to: ") + path, e);
        return;
    }
    // Reached only after the file is written: a refusal or a failed write leaves the plan with the
    // schedule it had.
    plan.LoadedSchedule.clear();
    plan.LoadSchedule(path);
}
