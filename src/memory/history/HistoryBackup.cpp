/*
 * Converts repetition histories to text and back, writes them to a backup file, and compares or
 * merges such a file with the open collection. Histories are held oldest first in memory but
 * written newest first, so the readers prepend each line. An export makes one block per element,
 * closed by a blank line; the import reads block by block, decodes the records, completes what
 * they leave out, and merges or replaces according to a one-letter mode. The mode, the import
 * counters and the current progress box are globals shared by these steps.
 */
#include "memory/history/HistoryBackup.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/ProgressBox.h"
#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/elements/ItemInfo.h"
#include "memory/history/HistoryCollection.h"
#include "memory/MemoryModel.h"
#include "memory/priority/Priority.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "memory/history/HistoryCheck.h"
#include "memory/history/HistoryCompletion.h"
#include "platform/AnsiCodec.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"
#include "platform/SafeWrite.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <memory>

// V, M and B only compare, while A, O and R also save. V and O merge in both directions, M and A
// from the backup into the collection, B from the collection into the backup; R takes the backup's
// history as it is.
QChar RepetitionHistoryImportMode = u'V';
// Reset at the start of each import. BytesRead is advanced by the two line readers and drives the
// progress display.
TRepetitionHistoryImportCounts RepetitionHistoryImportCounts;

namespace {

const QString LineBreak = QStringLiteral("\r\n");
const QString Indent = QStringLiteral("\r\n   ");
// Day 0 of TDateTime: a value of 2 is 1 January 1900.
const QDate DateBase(1899, 12, 30);

QString description(int element)
{
    return HistoryElementDescription(element);
}

QDate calendarDate(TDateTime value)
{
    // The fraction is the time of day and is cut off, so 2.75 still falls on 1 January 1900.
    return DateBase.addDays(qint64(std::floor(value)));
}

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

int queueSize()
{
    TDatabase *db = ActiveHistoryCollection();
    // Without a collection or a queue the size is 0, so a record can be converted with no
    // collection open.
    return db && db->PQueue ? db->PQueue->Size : 0;
}

bool failing(int grade)
{
    return GradeProperties(grade) & gpFailed;
}

double readNumber(const QString &text, bool &ok)
{
    double value = text.toDouble(&ok);
    if (!ok) {
        QString comma = text;
        comma.replace(u',', u'.');
        value = comma.toDouble(&ok);
    }
    return value;
}

uint16_t wholeNumber(const QString &text, const char *field)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // Text such as "3.5" or an empty value throws, and TextToRepetitionRecord reports it with the
    // token it came from.
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a whole number").arg(text));
    return RecordFieldValue<uint16_t>(value, field);
}

// d.m.y as a date; false when it is none.
bool parseDate(const QString &text, TDateTime &date)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 3)
        return false;
    bool okDay = false, okMonth = false, okYear = false;
    // An impossible day such as 31.2.2021 gives an invalid QDate and is refused below.
    const QDate d(parts[2].toInt(&okYear), parts[1].toInt(&okMonth), parts[0].toInt(&okDay));
    if (!okDay || !okMonth || !okYear || !d.isValid())
        return false;
    date = TDateTime(DateBase.daysTo(d));
    return true;
}

bool isElementLine(const QString &line)
{
    for (const char *kind : {"Item #", "Topic #", "Concept #", "Task #"})
        if (line.startsWith(QLatin1String(kind)))
            return true;
    return false;
}

} // namespace

// ---- One record ----

QString RepetitionRecordToText(const TRepHistRecord &record)
{
    try {
        QString s;
        s.reserve(112);
        s += QStringLiteral("ElNo=") + QString::number(record.ElNo) + QStringLiteral(" Rep=")
             + QString::number(record.Repetitions) + QStringLiteral(" Laps=") + QString::number(record.Lapses);
        // An hour of 200 or more marks an unknown time of day; the same limit applies wherever
        // TheHour is used here.
        const bool known = record.TheHour < 200;
        // RepDate includes the hour, so it is taken off to get the day the repetition belongs to.
        // With an hour of 25.5 that is the day before the calendar day of RepDate.
        // TextToRepetitionRecord adds the hour back.
        const QDate day = calendarDate(known ? record.RepDate - record.TheHour / 24 : record.RepDate);
        s += QStringLiteral(" Date=") + twoDigits(day.day()) + u'.' + twoDigits(day.month()) + u'.'
             + QString::number(day.year());
        if (known)
            s += QStringLiteral(" Hour=") + FormatFloat(QStringLiteral("0.###"), record.TheHour);
        s += QStringLiteral(" Int=") + QString::number(record.LastInterval) + QStringLiteral(" Grade=")
             + QString::number(record.Grade);
        // A negative position means no priority. The text carries a percentage because a position
        // has a meaning only for a queue of a given size.
        if (record.PriorityPos >= 0)
            s += QStringLiteral(" Priority=")
                 + FormatFloat(QStringLiteral("0.####"), PositionPriority(record.PriorityPos, queueSize()));
        if (record.Postpones != 0)
            s += QStringLiteral(" Postpones=") + QString::number(record.Postpones);
        // Stored in ten-thousandths, negative when there is none: 3500 is written as 0.35. Three
        // decimals are kept, so 3504 also becomes 0.35.
        if (record.Difficulty >= 0)
            s += QStringLiteral(" Difficulty=") + FormatFloat(QStringLiteral("0.###"), record.Difficulty / 10000.0);
        if (record.ExpFI > 0)
            s += QStringLiteral(" expFI=") + QString::number(record.ExpFI);
        return s;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot export repetition history record"), &e);
        return QString();
    }
}

QString RepetitionRecordToCSV(const TRepHistRecord &record)
{
    try {
        QString s = QString::number(record.ElNo) + u',' + QString::number(record.Repetitions) + QStringLiteral(",\"")
                    + FormatDateTime(QStringLiteral("yyyy-mm-dd"), record.RepDate) + QStringLiteral("\",");
        // An unknown hour, like a grade outside 0 to 5 below, leaves its column empty but keeps
        // the comma, so the later columns stay in place.
        if (record.TheHour < 200)
            s += FormatFloat(QStringLiteral("0.##"), record.TheHour);
        s += u',';
        if (record.Grade >= 0 && record.Grade <= 5)
            s += QString::number(record.Grade);
        s += u',' + QString::number(record.LastInterval) + u',' + QString::number(record.Lapses) + u',';
        return s;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot export repetition history record"), &e);
        return QString();
    }
}

// Tokens may come in any order, and unknown keys are ignored. The first value that throws ends the
// line: the error is shown and the record returned with the fields read up to then, its date not
// yet set.
TRepHistRecord TextToRepetitionRecord(const QString &line)
{
    TRepHistRecord r;
    ClearRepetitionRecord(r);
    QString key, value, dateText;
    try {
        for (const QString &token : line.split(u' ', Qt::SkipEmptyParts)) {
            const qsizetype eq = token.indexOf(u'=');
            if (eq < 1)
                continue;
            // Keys are matched regardless of case by bringing them to one form: "ElNo" becomes
            // "Elno" and "expFI" becomes "Expfi", which is why the comparisons use those
            // spellings.
            key = token.left(eq).toLower();
            key[0] = key[0].toUpper();
            value = token.mid(eq + 1);
            bool ok = false;
            if (key == QLatin1String("Rep")) {
                r.Repetitions = wholeNumber(value, "Repetitions");
            } else if (key == QLatin1String("Int")) {
                r.LastInterval = wholeNumber(value, "Interval");
            } else if (key == QLatin1String("Laps")) {
                r.Lapses = wholeNumber(value, "Lapses");
            } else if (key == QLatin1String("Postpones")) {
                r.Postpones = wholeNumber(value, "Postpones");
            } else if (key == QLatin1String("Elno")) {
                const int n = value.toInt(&ok);
                if (!ok)
                    throw EConvertError(QStringLiteral("'%1' is not a whole number").arg(value));
                r.ElNo = n;
            } else if (key == QLatin1String("Grade")) {
                const int g = value.toInt(&ok);
                // A grade that cannot be read or does not fit the field becomes gradeNone, which
                // CompleteDecodedRecords later turns into 3.
                r.Grade = int8_t(ok && g >= -128 && g <= 127 ? g : gradeNone);
            } else if (key == QLatin1String("Hour")) {
                const double h = readNumber(value, ok);
                if (!ok)
                    throw EConvertError(QStringLiteral("'%1' is not a number").arg(value));
                r.TheHour = h;
            } else if (key == QLatin1String("Date")) {
                // Only remembered here: the hour is part of RepDate and follows the date in the
                // lines written above.
                dateText = value;
            } else if (key == QLatin1String("Difficulty")) {
                const double d = readNumber(value, ok);
                // Limited to 0 to 1 before scaling, so the result fits the 16-bit field: 0.35
                // becomes 3500 and 1.2 becomes 10000.
                if (ok)
                    r.Difficulty = int16_t(Round(std::clamp(d, 0.0, 1.0) * 10000));
            } else if (key == QLatin1String("Expfi")) {
                const double f = readNumber(value, ok);
                if (ok)
                    r.ExpFI = RecordFieldValue<int8_t>(Round(f), "Expected forgetting index");
            } else if (key == QLatin1String("Priority")) {
                double percent = readNumber(value, ok);
                if (!ok)
                    throw EConvertError(QStringLiteral("'%1' is not a number").arg(value));
                // Reported with the element's number, which is known here only if ElNo came
                // earlier in the line, as it does in exported text.
                if (percent > 100) {
                    if (ProgressBox)
                        ProgressBox->Report(QStringLiteral("Element priority is ") + value + Indent
                                                + QStringLiteral("at ") + description(r.ElNo),
                                            true);
                    percent = 100;
                }
                // A position needs the collection's queue, so without a collection the record has
                // no priority.
                r.PriorityPos = ActiveHistoryCollection() ? PriorityToPosition(percent) : -1;
            }
        }
        if (!dateText.isEmpty()) {
            TDateTime date = 0;
            // With hour 12 the result is the day plus 0.5; with an unknown hour it is the bare
            // day.
            if (parseDate(dateText, date))
                r.RepDate = r.TheHour < 200 ? date + r.TheHour / 24 : date;
            else
                ErrorMsg(QStringLiteral("Cannot convert date: ") + dateText);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error converting text to repetition history record") + LineBreak
                        + QStringLiteral("Line=") + line + LineBreak + QStringLiteral("Token=") + key + LineBreak
                        + QStringLiteral("Value=") + value,
                    &e);
    }
    return r;
}

// ---- Lists of record lines ----

void ReadRepetitionHistoryList(QStringList &lines, TRepHistory &history)
{
    try {
        while (!lines.isEmpty()) {
            const QString &line = lines.first();
            // The closing line is left in the list for the caller, while the lines before it are
            // removed whether or not they hold a record.
            if (line.contains(QLatin1String("End RepHist #")) || line.contains(QLatin1String("End Element #"))
                || line.contains(QLatin1String("Begin Element #")))
                break;
            // The text runs from newest to oldest, so prepending leaves the history oldest first.
            if (line.contains(QLatin1String("Rep=")) && line.contains(QLatin1String("Date="))
                && line.contains(QLatin1String("Int=")))
                history.prepend(TextToRepetitionRecord(line));
            lines.removeFirst();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error reading repetition history list"), &e);
    }
}

void DecodeRepetitionHistoryText(const QString &text, TRepHistory &history)
{
    history.clear();
    const QStringList lines = text.split(u'\n');
    qsizetype at = 0;
    try {
        for (; at < lines.size(); ++at) {
            QString line = lines[at];
            // Splitting at the line feed leaves the carriage return of a CRLF file at the end of
            // the line.
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (isElementLine(line))
                continue;
            // A blank or very short line ends the history, and any text after it is not read.
            if (line.size() < 4)
                break;
            history.prepend(TextToRepetitionRecord(line));
        }
        // Has to wait until all lines are in, since each record is completed from the one before
        // it in time.
        CompleteDecodedRecords(history);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot decode repetition history:") + Indent
                        + lines.mid(at).join(QStringLiteral("\n")),
                    &e);
    }
}

// Expects the records oldest first and works forwards, so the previous record is already complete
// when the next one draws on it. The steps depend on their order: the grade is settled before it
// is tested for failure, and the dates before the intervals are counted.
void CompleteDecodedRecords(TRepHistory &history)
{
    int lastElNo = 0;
    const TDateTime now = Now();
    for (qsizetype i = 0; i < history.size(); ++i) {
        TRepHistRecord &r = history[i];
        const TRepHistRecord *previous = i > 0 ? &history[i - 1] : nullptr;
        // A record without a number takes the last one seen; those ahead of the first numbered
        // record keep 0.
        if (r.ElNo == 0)
            r.ElNo = lastElNo;
        else
            lastElNo = r.ElNo;
        if (r.Grade == gradeNone)
            r.Grade = 3;
        // A repetition without a number continues the previous count with the same lapses. The
        // first record, or one with a failing grade, starts at 1.
        if (r.Repetitions == 0) {
            if (previous && !failing(r.Grade)) {
                r.Repetitions = RecordFieldValue<uint16_t>(previous->Repetitions + 1, "Repetitions");
                r.Lapses = previous->Lapses;
            } else {
                r.Repetitions = 1;
            }
        }
        // This overrides the values read from the text as well: after a record with Laps=1, a
        // failing grade gives Laps=2 and Rep=1.
        if (previous && failing(r.Grade)) {
            r.Lapses = RecordFieldValue<uint16_t>(previous->Lapses + 1, "Lapses");
            r.Repetitions = 1;
        }
        // A date below 1 counts as not given. With the previous repetition on day 100 and an
        // interval of 12 the date becomes 112.
        if (previous && r.RepDate < 1)
            r.RepDate = previous->RepDate + r.LastInterval;
        if (r.RepDate >= now) {
            ErrorMsg(QStringLiteral("Repetitions could not have been made into the future"));
            // Sets the date 2.4 hours back, just before the time taken at the start of the pass.
            r.RepDate = now - 0.1;
        }
        if (previous && r.LastInterval == 0) {
            // Counts day boundaries and not elapsed time: after SubtractHours, 100.9 and 103.1 are
            // 3 days apart. Records out of order would give a negative number, which is raised to
            // 0 for the unsigned field.
            const double days = std::floor(SubtractHours(r.TheHour, r.RepDate))
                                - std::floor(SubtractHours(previous->TheHour, previous->RepDate));
            r.LastInterval = RecordFieldValue<uint16_t>(int64_t(std::max(0.0, days)), "Interval");
        }
    }
}

// ---- One element ----

bool RepetitionHistoryToText(int elNo, bool complete, QStringList &lines)
{
    try {
        TRepHistory history;
        const bool changed = GetRepetitionHistory(elNo, history);
        // The gaps are filled in the local copy only; nothing is saved here.
        if (complete)
            CompleteGapsInRepetitionHistory(history, !HistoryCollection().IsItem(elNo));
        for (qsizetype i = history.size() - 1; i >= 0; --i)
            lines << RepetitionRecordToText(history[i]);
        return changed;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error converting repetition history to text at element #%1").arg(elNo), &e);
        return false;
    }
}

QString ExportRepetitionHistoryText(int elNo, bool complete)
{
    TDatabase &db = HistoryCollection();
    // The empty text tells the backup writer to skip the element and not to count it.
    if (db.IsDeleted(elNo))
        return QString();
    QStringList lines{db.ElementDescription(elNo)};
    RepetitionHistoryToText(elNo, complete, lines);
    return lines.join(LineBreak) + LineBreak;
}

// ---- The backup file ----

namespace {

// Thrown when the user breaks the export off: the old file stays.
struct TExportBrokenOff {};

} // namespace

// Returns the number of element blocks written, or -1 after an error or a break; neither case
// needs a further message from the caller.
int WriteRepetitionHistoryBackup(const QString &fileName)
{
    int count = 0;
    std::unique_ptr<TProgressBox> ownBox;
    TProgressBox *const previousBox = ProgressBox;
    try {
        TDatabase &db = HistoryCollection();
        const int total = db.ItemInfoSize();
        ownBox = std::make_unique<TProgressBox>();
        ProgressBox = ownBox.get();
        ownBox->Show(QStringLiteral("Exporting repetition history"), total);
        RewriteFile(fileName, [&](QIODevice &out) {
            QString header = QStringLiteral("Repetition history backup (Quorvalen 18)") + LineBreak
                             + QStringLiteral("Collection=") + db.DatabasePath() + LineBreak + QStringLiteral("Date=")
                             + FormatDateTime(QStringLiteral("mmm d, yyyy, ddd, hh:nn"), Now()) + LineBreak
                             + LineBreak;
            QByteArray buffer = LearnerTextBytes(header);
            // Held open over the whole loop, as is the records scope, while every element's
            // history is read.
            TRepHistoryFileScope history;
            TRecordsScope records(db);
            for (int n = 1; n <= total; ++n) {
                if (n % 100 == 0) {
                    ownBox->ShowDone(n);
                    if (ownBox->Break())
                        throw TExportBrokenOff();
                }
                const QString block = ExportRepetitionHistoryText(n, false);
                if (block.isEmpty())
                    continue;
                // The extra line break makes the blank line at which ReadRepetitionHistoryBlock
                // ends a block.
                buffer += LearnerTextBytes(block + LineBreak);
                ++count;
                // Written out in portions of at least 1 MiB, which avoids one small write per
                // element; the rest follows after the loop.
                if (buffer.size() >= (1 << 20)) {
                    WriteAll(out, buffer);
                    buffer.clear();
                }
            }
            WriteAll(out, buffer);
        });
    } catch (const TExportBrokenOff &) {
        count = -1;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error exporting repetitions"), &e);
        count = -1;
    }
    ownBox.reset();
    // Puts back the box that was current before, so an export started under another progress box
    // leaves that one in use.
    ProgressBox = previousBox;
    return count;
}

void ExportRepetitionHistoryFile()
{
    try {
        TDatabase &db = HistoryCollection();
        const QString name = Services().MainWindow().SetTextSaveDialog(db.SourceTextPath, QString());
        if (name.isEmpty())
            return;
        // Remembered before writing, so the next file dialog starts in this folder even if the
        // export fails.
        db.SourceTextPath = QFileInfo(name).absolutePath();
        const int count = WriteRepetitionHistoryBackup(name);
        if (count < 0)
            return;
        InfoMsg(QStringLiteral("Records exported: %1").arg(count));
        ShellOpenWrittenFile(name);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error exporting repetitions"), &e);
    }
}

// ---- Reading the backup ----

bool ReadRepetitionHistoryBlock(QIODevice &file, int &elNo, QString &text)
{
    elNo = 0;
    text.clear();
    bool read = false;
    try {
        while (!file.atEnd()) {
            QByteArray raw = file.readLine();
            read = true;
            // Counted before the line end is removed, so the total can be compared with the file
            // size.
            RepetitionHistoryImportCounts.BytesRead += raw.size();
            while (raw.endsWith('\n') || raw.endsWith('\r'))
                raw.chop(1);
            if (raw.isEmpty())
                break;
            const QString line = DecodeUtf8OrAnsi(raw);
            if (isElementLine(line)) {
                const qsizetype hash = line.indexOf(u'#'), colon = line.indexOf(u':', hash);
                // The number lies between the # and the colon and may have thousands separators:
                // "Item #12,345: ..." gives 12345.
                QString number = line.mid(hash + 1, colon < 0 ? -1 : colon - hash - 1);
                number.remove(u',');
                bool ok = false;
                const int n = number.trimmed().toInt(&ok);
                if (!ok || colon < 0) {
                    ErrorMsg(QStringLiteral("Cannot decode element # line") + LineBreak + line);
                    continue;
                }
                elNo = n;
                text += line + u'\n';
            } else if (line.startsWith(QLatin1String("ElNo="))) {
                const qsizetype space = line.indexOf(u' ');
                // "ElNo=" has 5 characters. A number that cannot be read becomes 0 and so does not
                // match the element of the block.
                const int n = line.mid(5, space < 0 ? -1 : space - 5).toInt();
                if (n != elNo) {
                    ErrorMsg(QStringLiteral("Element number mismatch in element #%1: ").arg(elNo) + line);
                    break;
                }
                if (line.contains(QLatin1String("Date=")))
                    text += line + u'\n';
                else
                    ErrorMsg(QStringLiteral("Incorrect repetition history data: ") + Indent + line);
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error reading repetition history for ") + description(elNo), &e);
    }
    return read;
}

bool AskRepetitionHistoryImportMode()
{
    // Keys and captions belong together by position, so both lists have to change in step.
    const QStringList keys{QStringLiteral("V"), QStringLiteral("M"), QStringLiteral("B"), QStringLiteral("A"),
                           QStringLiteral("O"), QStringLiteral("R"), QStringLiteral("H"), QStringLiteral("C")};
    const QStringList captions{QStringLiteral("&Compare import's and collection's repetition histories"),
                               QStringLiteral("List new repetition records in import's history"),
                               QStringLiteral("List new repetition records in collection's history"),
                               QStringLiteral("&Add new import's repetition records to collection's history"),
                               QStringLiteral("Add new collection's repetition records to imported history"),
                               QStringLiteral("&Replace collection's repetition history"),
                               QStringLiteral("Help"),
                               QStringLiteral("Cancel")};
    QString answer;
    ShowChoicesCentered(QStringLiteral("How do you want to import or verify repetition history?"), keys, answer,
                        captions);
    if (answer == QLatin1String("H")) {
        Services().MainWindow().OpenHelpTopic(QStringLiteral("repetition history import"));
        // Help ends the question without a choice, so the caller has to ask again.
        return false;
    }
    if (answer.isEmpty() || answer == QLatin1String("C"))
        return false;
    RepetitionHistoryImportMode = answer[0];
    return true;
}

void MergeRepetitionHistories(TRepHistory &collection, TRepHistory &backup, bool backupIntoCollection,
                              bool collectionIntoBackup)
{
    // Taken before the first loop adds records from the backup. Otherwise the second loop would
    // work on the merged history and no longer on what the collection itself held.
    const TRepHistory original = collectionIntoBackup ? collection : TRepHistory();
    if (backupIntoCollection)
        for (const TRepHistRecord &r : std::as_const(backup))
            if (InsertRepetitionRecordByDate(collection, r, false)) {
                ++RepetitionHistoryImportCounts.NewInBackup;
                InfoMsg(QStringLiteral("New record in imported history") + Indent + description(r.ElNo) + Indent
                        + RepetitionRecordToText(r));
            }
    if (collectionIntoBackup)
        for (const TRepHistRecord &r : original)
            if (InsertRepetitionRecordByDate(backup, r, false)) {
                ++RepetitionHistoryImportCounts.NewInCollection;
                InfoMsg(QStringLiteral("New record in collection's history") + Indent + description(r.ElNo) + Indent
                        + RepetitionRecordToText(r));
            }
}

namespace {

// Sets the import's flag for its lifetime and clears it on every path.
class TImportingScope {
public:
    TImportingScope() { ImportingRepetitionHistory = true; }
    ~TImportingScope() { ImportingRepetitionHistory = false; }
};

QString readHeaderLine(QIODevice &file)
{
    QByteArray raw = file.readLine();
    RepetitionHistoryImportCounts.BytesRead += raw.size();
    while (raw.endsWith('\n') || raw.endsWith('\r'))
        raw.chop(1);
    return DecodeUtf8OrAnsi(raw);
}

} // namespace

bool ImportRepetitionHistoryFrom(const QString &fileName)
{
    // These totals are global, so they are cleared to keep an earlier import out of the summary.
    RepetitionHistoryImportCounts = TRepetitionHistoryImportCounts();
    CollectedRepetitionRecords = 0;
    SavedRepetitionRecords = 0;
    // A copy, so the whole import runs in one mode even if the global changes meanwhile.
    const QChar mode = RepetitionHistoryImportMode;
    const bool writes = mode == u'A' || mode == u'O' || mode == u'R';
    std::unique_ptr<TProgressBox> box;
    TProgressBox *const previousBox = ProgressBox;
    bool imported = false;
    try {
        TDatabase &db = HistoryCollection();
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open ") + fileName + QStringLiteral(": ") + file.errorString());
        TRepHistoryFileScope historyFile;
        if (!readHeaderLine(file).contains(QLatin1String("Repetition history"))
            && AskYesNo(QStringLiteral("Wrong repetition history backup header") + LineBreak
                        + QStringLiteral("Continue?"))
                   != mrYes)
            return false;
        // Cuts off "Collection=", which has 11 characters, and leaves the path of the collection
        // that was exported.
        const QString source = readHeaderLine(file).mid(11);
        if (source.compare(db.DatabasePath(), Qt::CaseInsensitive) != 0
            && AskYesNo(QStringLiteral("Source collection mismatch!") + LineBreak + QStringLiteral("Current=")
                        + db.DatabasePath() + LineBreak + QStringLiteral("Source=") + source + LineBreak
                        + QStringLiteral("Continue?"))
                   != mrYes)
            return false;
        // The date line is not used but has to be read, so that the blocks start at the right
        // place.
        readHeaderLine(file);
        box = std::make_unique<TProgressBox>();
        ProgressBox = box.get();
        box->Show(writes ? QStringLiteral("Importing repetition history")
                         : QStringLiteral("Verifying repetition history"),
                  file.size());
        {
            // Both flags are cleared on every path out, an exception included.
            TImportingScope importing;
            TTakeHistoryDataScope takeHistory;
            TRecordsScope records(db);
            int64_t shown = -1;
            int elNo = 0;
            QString text;
            while (ReadRepetitionHistoryBlock(file, elNo, text)) {
                TRepetitionHistoryImportCounts &counts = RepetitionHistoryImportCounts;
                // The display and the break test come once per 1000 bytes at most: 12,345 and
                // 12,900 bytes both give 12. After a break the summary still appears and the
                // import counts as done.
                if (counts.BytesRead / 1000 != shown) {
                    shown = counts.BytesRead / 1000;
                    box->ShowDone(double(counts.BytesRead));
                    box->ShowCount(QStringLiteral("Records found:"), counts.FoundInBackup);
                    if (box->Break())
                        break;
                }
                if (text.isEmpty())
                    continue;
                TRepHistory backup;
                DecodeRepetitionHistoryText(text, backup);
                if (backup.isEmpty())
                    continue;
                // Counted before the element is checked, so records of deleted or unsuitable
                // elements are part of the total too.
                counts.FoundInBackup += backup.size();
                if (elNo < 1 || elNo > db.ItemInfoSize() || db.IsDeleted(elNo) || !db.IsItem(elNo))
                    continue;
                // Replacing saves the decoded backup directly, without reading or merging the
                // collection's own history.
                if (mode == u'R') {
                    SaveRepetitionHistory(backup);
                    ++counts.HistoriesSaved;
                    continue;
                }
                TRepHistory collection;
                GetRepetitionHistory(elNo, collection);
                // The counter runs over the whole import, so its growth during the merge shows
                // whether this element gained records.
                const int64_t before = counts.NewInBackup;
                MergeRepetitionHistories(collection, backup, mode != u'B',
                                         mode == u'V' || mode == u'O' || mode == u'B');
                // A history that gained nothing is not written again.
                if (writes && counts.NewInBackup > before && !collection.isEmpty()) {
                    SaveRepetitionHistory(collection);
                    ++counts.HistoriesSaved;
                }
            }
        }
        const TRepetitionHistoryImportCounts &counts = RepetitionHistoryImportCounts;
        QString summary = QStringLiteral("Element histories found in the collection: ")
                          + FormatThousands(double(CollectedRepetitionRecords)) + LineBreak
                          + QStringLiteral("Repetition records found in the imported text file: ")
                          + FormatThousands(double(counts.FoundInBackup)) + LineBreak;
        if (counts.NewInBackup > 0)
            summary += QStringLiteral("New repetition records found in the imported text file: ")
                       + FormatThousands(double(counts.NewInBackup)) + LineBreak;
        if (counts.NewInCollection > 0)
            summary += QStringLiteral("New repetition records found in the collection: ")
                       + FormatThousands(double(counts.NewInCollection)) + LineBreak;
        summary += QStringLiteral("Element histories saved in the collection: %1").arg(SavedRepetitionRecords);
        box->Report(summary, false);
        // The box is closed and the previous one restored before the message, so no progress
        // window stays up behind it.
        box.reset();
        ProgressBox = previousBox;
        InfoMsg(summary);
        imported = true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error importing repetition history"), &e);
    }
    // Needed after an exception; on success both steps are already done and repeating them changes
    // nothing.
    box.reset();
    ProgressBox = previousBox;
    return imported;
}

void ImportRepetitionHistoryFile()
{
    try {
        TDatabase &db = HistoryCollection();
        const QString name = Services().MainWindow().GetTextFile(db.SourceTextPath);
        if (name.isEmpty())
            return;
        // Runs in whatever mode is set at this point, so AskRepetitionHistoryImportMode has to
        // come first if the user is to choose.
        ImportRepetitionHistoryFrom(name);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error importing repetition history"), &e);
    }
}
