/*
 * Converts one element's record to "Key=value" lines and back. ElementInfoToText writes the whole
 * block. ReadElementInfoKeys takes it up after the title, which ReadElementFromText has already
 * removed. Both go through the keys in one fixed order, so a key added, moved or renamed in the
 * writer needs the same change in the reader. The concept and task groups are the optional part:
 * the writer leaves them out when the element has none, and the reader looks at the next key to
 * learn whether one follows.
 */
#include "exchange/text/ElementInfoText.h"

#include "core/Messages.h"
#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "planning/Tasklist.h"

#include <QDate>
#include <cmath>

namespace {

QString num(int64_t n)
{
    return QString::number(n);
}

void conceptGroup(TDatabase &db, const TItemInfo &info, QStringList &List)
{
    // The group has its own handler, so a failure here is reported and ElementInfoToText still
    // goes on to the later keys.
    try {
        TConceptRegistry *concepts = db.ConceptRegistryExt();
        if (!concepts)
            return;
        int position = info.ConceptNo;
        const TConcept record = concepts->GetConcept(position);
        int name = info.ConceptNo;
        List << QStringLiteral("ConceptName=") + OneLineValue(concepts->GetName(name), u' ');
        List << QStringLiteral("ConceptRoot=") + num(record.Root);
        List << QStringLiteral("ConceptHook=") + num(record.Hook);
        // The priority goes out rounded to a whole number, so a fraction does not survive the
        // transfer: 33.4 is written as 33.
        List << QStringLiteral("ConceptPriority=") + num(int64_t(std::nearbyint(record.DefaultPriority)));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error converting concept to text"), &e);
    }
}

void taskGroup(TDatabase &db, const TItemInfo &info, QStringList &List)
{
    try {
        List << QStringLiteral("TasklistName=") + OneLineValue(db.TasklistName(info.TasklistNo), u' ');
        List << QStringLiteral("TaskName=") + OneLineValue(db.GetTaskDescription(info.TasklistNo, info.TaskNo), u' ');
        const TTaskInfo task = db.GetTaskInfo(info.TasklistNo, info.TaskNo);
        List << QStringLiteral("TaskValue=") + FormatFloat(QStringLiteral("0.###"), task.Value);
        List << QStringLiteral("TaskTime=") + FormatFloat(QStringLiteral("0.###"), task.Time);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error converting task to text"), &e);
    }
}

// The tests run from left to right, so IsDeleted is asked only about a number from 1 to
// LastPosition of a registry that exists.
bool liveTasklist(TDatabase &db, int tasklist)
{
    TRegistry *tasklists = db.TasklistRegistry;
    return tasklists && tasklist > 0 && tasklist <= tasklists->LastPosition && !tasklists->IsDeleted(tasklist);
}

} // namespace

// The text is taken by value because TrimLineBreaks edits it in place; the caller's string stays
// as it was.
QString OneLineValue(QString text, QChar mark)
{
    TrimLineBreaks(text, QString(mark));
    return text;
}

// Works without an open collection too: the title and the reference are then empty, both optional
// groups are left out, and the last repetition is formatted from the bare day number. The keys the
// reader insists on are written in each case.
void ElementInfoToText(int ElementNo, const TItemInfo &ItemInfo, QStringList &List)
{
    TDatabase *db = Database();
    try {
        const TItemInfo &r = ItemInfo;
        List << QStringLiteral("Begin ElementInfo #") + num(ElementNo);
        QString title;
        if (db && db->TextRegistry && r.TitlePtr > 0) {
            int position = r.TitlePtr;
            title = db->TextRegistry->GetName(position);
        }
        // Character 2 stands for a line break inside the title, so that the title fits on one
        // line. "One CR LF Two" goes out with character 2 between the words, and
        // ReadElementFromText turns that back into CR LF.
        List << QStringLiteral("Title=") + OneLineValue(title, QChar(2));
        List << QStringLiteral("Type=") + ElementTypeName(r.EType);
        List << QStringLiteral("Status=") + ElementStatusName(r.EStatus);
        List << QStringLiteral("FirstGrade=") + num(r._FirstGrade);
        List << QStringLiteral("Ordinal=") + QString::number(r.Ordinal.ToDouble(), 'f', 6);
        List << QStringLiteral("Repetitions=") + num(r.Repetitions);
        List << QStringLiteral("Lapses=") + num(r.Lapses);
        List << QStringLiteral("Interval=") + num(r.Interval);
        // Day numbers count from a start that the collection knows, so the text carries a calendar
        // date, which another collection can turn into its own day number.
        const double last = db ? db->DayNoToDate(r.LastRepetition) : double(r.LastRepetition);
        // The year has two digits, so only dates from 1987 to 2086 come back unchanged through
        // DecodeDayMonthYear.
        List << QStringLiteral("LastRepetition=") + FormatDateTime(QStringLiteral("dd.mm.yy"), last);
        List << QStringLiteral("AFactor=") + QString::number(r.AF.ToDouble(), 'f', 3);
        List << QStringLiteral("UFactor=") + QString::number(r.UF.ToDouble(), 'f', 3);
        List << QStringLiteral("ForgettingIndex=") + num(r.FI);
        QString reference;
        if (db && r.ReferenceNo > 0 && db->ReferenceRegistryExt()) {
            int position = r.ReferenceNo;
            reference = OneLineValue(db->ReferenceRegistryExt()->GetReferenceHTML(position), u' ');
        }
        // Written even when the reference is empty, because the reader requires this key.
        List << QStringLiteral("Reference=") + reference;
        if (db && r.ConceptNo > 0)
            conceptGroup(*db, r, List);
        // liveTasklist is asked first because the record may still name a tasklist that is deleted
        // or out of range; the whole group is then left out.
        if (db && r.TaskNo > 0 && liveTasklist(*db, r.TasklistNo))
            taskGroup(*db, r, List);
        List << QStringLiteral("SourceArticle=") + num(r.RootArticle);
        List << QStringLiteral("End ElementInfo #") + num(ElementNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error converting element info record to text"), &e);
    }
}

bool DecodeDayMonthYear(const QString &text, double &date)
{
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() != 3)
        return false;
    bool ok[3] = {};
    const int day = parts[0].toInt(&ok[0]);
    const int month = parts[1].toInt(&ok[1]);
    int year = parts[2].toInt(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2])
        return false;
    // The length of the text decides, not the value: "86" becomes 2086 and "87" becomes 1987,
    // while a year written with three or more digits is taken as it stands.
    if (parts[2].trimmed().size() <= 2)
        year += year < 87 ? 2000 : 1900;
    if (!QDate::isValid(year, month, day))
        return false;
    date = EncodeDate(year, month, day);
    return true;
}

namespace {

// Pops the next key line; false (after the wrong-token report) when its key
// is not Expected.
bool expect(QStringList &List, const char *Expected, QString &Value)
{
    QString key;
    PopListToken(List, key, Value);
    // ReportWrongToken answers true for a mismatch, hence the negation. The line has been popped
    // by then, so a wrong key cannot be tried again under another name.
    return !ReportWrongToken(key, QLatin1String(Expected));
}

// Peeks without removing the line, which lets the reader test for an optional group and leave the
// list intact when there is none.
QString nextKey(const QStringList &List)
{
    QString key, value;
    PeekListToken(List, key, value);
    return key;
}

// Text that is no number gives 0 without a report, unlike the ordinal, the factors and the date,
// which are reported.
int integer(const QString &value)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Writes to result only on success, so a caller's default or earlier value survives an empty or
// unreadable text.
bool real(const QString &value, double &result)
{
    int code = 0;
    double v = 0;
    StrToFloatAnySep(value.trimmed(), v, code);
    if (code != 0 || value.trimmed().isEmpty())
        return false;
    result = v;
    return true;
}

// The element type of a "Type=" value: the names that ElementTypeName writes,
// in any case; any other reported in upper case and read as a topic.
TElementType elementType(const QString &value)
{
    const QString upper = value.trimmed().toUpper();
    // The loop relies on the element types from etTopic to etConcept being consecutive values. A
    // type added outside that range would be written but not recognised here.
    for (int t = etTopic; t <= etConcept; ++t)
        if (upper == ElementTypeName(t).toUpper())
            return TElementType(t);
    ErrorMsg(QStringLiteral("Wrong element type: ") + upper);
    return etTopic;
}

} // namespace

// Stops at the first key that is missing or out of order, but replaces most unreadable values with
// a default and goes on. Names and numbers of the concept and the task go into Data, not into the
// record, and so does the reference text.
bool ReadElementInfoKeys(QStringList &List, TElementData &Data)
{
    TDatabase *db = Database();
    TItemInfo &r = Data.ItemInfo;
    QString v;
    try {
        if (!expect(List, "Type", v))
            return false;
        r.EType = elementType(v);
        if (!expect(List, "Status", v))
            return false;
        r.EStatus = ElementStatusFromName(v);
        if (!expect(List, "FirstGrade", v))
            return false;
        r._FirstGrade = int8_t(integer(v));
        if (!expect(List, "Ordinal", v))
            return false;
        bool ok = false;
        double ordinal = v.trimmed().toDouble(&ok);
        if (!ok) {
            ErrorMsg(QStringLiteral("Wrong ordinal: ") + v);
            // An unreadable ordinal does not stop the import; the element gets 100 instead.
            ordinal = 100;
        }
        r.Ordinal = TReal48::FromDouble(ordinal);
        if (!expect(List, "Repetitions", v))
            return false;
        r.Repetitions = uint16_t(integer(v));
        if (!expect(List, "Lapses", v))
            return false;
        r.Lapses = uint16_t(integer(v));
        if (!expect(List, "Interval", v))
            return false;
        r.Interval = uint16_t(integer(v));
        if (!expect(List, "LastRepetition", v))
            return false;
        double date = 0;
        if (!DecodeDayMonthYear(v, date)) {
            ErrorMsg(QStringLiteral("Cannot decode date: ") + v + QStringLiteral("\r\n")
                     + ElementDescription(Data.ElementNo));
            date = 0;
        }
        // The inverse of the writer's step: the date becomes a day number of the open collection,
        // or is used as the number itself when there is none.
        r.LastRepetition = int16_t(db ? db->DateToDayNo(date) : int(date));
        if (!expect(List, "AFactor", v))
            return false;
        double af = 3.5;
        if (!real(v, af)) {
            ErrorMsg(QStringLiteral("Wrong AFactor: ") + v);
            af = 3.5;
        }
        r.AF = TReal48::FromDouble(af);
        if (!expect(List, "UFactor", v))
            return false;
        double uf = 2.0;
        if (!real(v, uf)) {
            ErrorMsg(QStringLiteral("Wrong UFactor: ") + v);
            uf = 2.0;
        }
        // After a single repetition the factor has to agree with the interval, so Repetitions and
        // Interval must be read before this point. With an interval of 7, a factor of 2.0 is
        // replaced by 7, while 6.8 rounds to 7 and is kept.
        if (r.Repetitions == 1 && int64_t(std::nearbyint(uf)) != r.Interval)
            uf = r.Interval;
        r.UF = TReal48::FromDouble(uf);
        if (!expect(List, "ForgettingIndex", v))
            return false;
        r.FI = uint8_t(integer(v));
        if (!expect(List, "Reference", v))
            return false;
        Data.RefHTML = v;
        // Once the first key of the group is there, the other three are required in order; a wrong
        // one ends the whole read, not just the group.
        if (nextKey(List) == QLatin1String("ConceptName")) {
            try {
                if (!expect(List, "ConceptName", Data.ConceptName))
                    return false;
                if (!expect(List, "ConceptRoot", v))
                    return false;
                Data.ConceptRoot = integer(v);
                if (!expect(List, "ConceptHook", v))
                    return false;
                Data.ConceptHook = integer(v);
                if (!expect(List, "ConceptPriority", v))
                    return false;
                // The result is not checked: an unreadable priority leaves the value Data already
                // had.
                real(v, Data.ConceptPriority);
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Error importing concept from source text"), &e);
            }
        }
        // Follows the same rule as the concept group, and must come after it because the writer
        // puts it there.
        if (nextKey(List) == QLatin1String("TasklistName")) {
            try {
                if (!expect(List, "TasklistName", Data.TasklistName))
                    return false;
                if (!expect(List, "TaskName", Data.TaskName))
                    return false;
                if (!expect(List, "TaskValue", v))
                    return false;
                real(v, Data.TaskValue);
                if (!expect(List, "TaskTime", v))
                    return false;
                real(v, Data.TaskTime);
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Error importing task from source text"), &e);
            }
        }
        if (!expect(List, "SourceArticle", v))
            return false;
        Data.SourceArticle = integer(v);
        // The closing line has no "=", so it is popped as a whole line instead of being split into
        // key and value.
        const QString end = PopListString(List);
        if (!end.contains(QLatin1String("End ElementInfo #"))) {
            QString key = end.section(u'=', 0, 0).trimmed();
            ErrorMsg(QStringLiteral("Expected: End ElementInfo #\r\n   Found: ") + key);
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error reading element data at #") + num(Data.ElementNo), &e);
        return false;
    }
}
