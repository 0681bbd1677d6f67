/*
 * Turns element types, statuses, registry formats, file extensions, day numbers and format
 * versions into display text, and some of these names back into values. The number-to-name
 * functions go through one bounds-checked table lookup, so an unknown number leaves the caller's
 * text alone or gives an empty string. The name-to-number functions compare upper-cased text and
 * fall back to a fixed value. Describing an element or a day needs the open collection, and these
 * functions have an answer ready for when there is none. The rest converts A-Factors between the
 * topic and item scales and normalizes text.
 */
#include "database/elements/ElementEnums.h"

#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "platform/Exceptions.h"
#include "registries/Registry.h"

#include <algorithm>

namespace {

// The name at index value of a table; name unchanged outside it.
template <size_t N>
void nameFromTable(const char *const (&table)[N], int value, QString &name)
{
    // N is deduced from the array, so the bound follows the table when names are added. A negative
    // value or one equal to N leaves name as the caller set it, which lets MemberFormatName keep
    // its "-".
    if (value >= 0 && value < int(N))
        name = QString::fromLatin1(table[value]);
}

template <size_t N>
QString nameOrEmpty(const char *const (&table)[N], int value)
{
    QString name;
    nameFromTable(table, value, name);
    return name;
}

// The position in each of these tables is the stored enum value, so names must stay in the order
// of the enumeration and new ones go at the end.
const char *const ElementTypeNames[] = {"Topic", "Item", "Task", "Template", "Concept"};
const char *const ElementStatusNames[] = {"Pending", "Memorized", "Dismissed", "Deleted"};
const char *const TriStateNames[] = {"-", "False", "True"};

// The title of an element: the text member that its record's TitlePtr names;
// empty while it names none.
QString recordTitle(TDatabase &db, const TItemInfo &record)
{
    // A pointer of 0 or less means no title member, and the registry itself may be absent; both
    // give an empty string instead of a lookup.
    int title = record.TitlePtr;
    if (title <= 0 || !db.TextRegistry)
        return QString();
    return db.TextRegistry->GetName(title);
}

// The extension upper-cased (a..z only) without one leading ".".
QString bareExtension(const QString &extension)
{
    // One dot at most is dropped: ".txt" and "txt" both become "TXT", while "..txt" becomes ".TXT"
    // and matches no format.
    QString ext = UpperCase(extension);
    if (ext.startsWith(u'.'))
        ext.remove(0, 1);
    return ext;
}

} // namespace

// ---- Names of values ----

void ElementTypeName(int type, QString &name)
{
    nameFromTable(ElementTypeNames, type, name);
}

void ElementStatusName(int status, QString &name)
{
    nameFromTable(ElementStatusNames, status, name);
}

void TriStateName(int state, QString &name)
{
    nameFromTable(TriStateNames, state, name);
}

QString ElementTypeName(int type)
{
    return nameOrEmpty(ElementTypeNames, type);
}

QString ElementStatusName(int status)
{
    return nameOrEmpty(ElementStatusNames, status);
}

QString TriStateName(int state)
{
    return nameOrEmpty(TriStateNames, state);
}

TElementType ElementTypeFromName(const QString &name)
{
    const QString upper = UpperCase(name);
    if (upper == QLatin1String("ITEM"))
        return etItem;
    if (upper == QLatin1String("TOPIC"))
        return etTopic;
    if (upper == QLatin1String("CONCEPT"))
        return etConcept;
    if (upper == QLatin1String("TASK"))
        return etTask;
    ErrorMsg(QStringLiteral("Wrong element type: ") + name);
    return etTopic;
}

TElementStatus ElementStatusFromName(const QString &name)
{
    const QString upper = UpperCase(name);
    // Walks the table that ElementStatusName reads, so both directions agree as long as the table
    // keeps the enum order. The table text is upper-cased as well, to match the upper-cased input.
    for (int s = esPending; s <= esDeleted; ++s)
        if (upper == UpperCase(QLatin1String(ElementStatusNames[s])))
            return TElementStatus(s);
    ErrorMsg(QStringLiteral("Wrong element status: ") + name);
    return esDismissed;
}

QString MemberFormatName(int registryType, int format)
{
    // The default for a code that its registry type does not name; the branches below replace it
    // only when they recognize the code.
    QString name = QStringLiteral("-");
    switch (registryType) {
    case rtText:
        if (format == 0 || format == 3)
            name = QStringLiteral("Text");
        else if (format == 1)
            name = QStringLiteral("RTF");
        else if (format == 2)
            name = QStringLiteral("HTML");
        else if (format == 4)
            name = QStringLiteral("E-mail");
        break;
    case rtImage: {
        static const char *const images[] = {"BMP", "GIF", "JPG", "ICO", "WMF", "PNG", "TIFF"};
        // An image code outside 0..6 fails the bounds check and keeps "-".
        nameFromTable(images, format, name);
        break;
    }
    case rtSound:
        name = QStringLiteral("Sound");
        break;
    case rtVideo:
        name = QStringLiteral("Video");
        break;
    case rtBinary:
        if (format == 0 || format == 88)
            name = QStringLiteral("Unsafe");
        else if (format == 1 || format == 44)
            name = QStringLiteral("Safe");
        break;
    case rtTemplate:
        // A template member's format is read as an element type from 0 to 3, so 3 gives "Template"
        // and 4, the concept type, keeps "-".
        if (format >= etTopic && format <= etTemplate)
            ElementTypeName(format, name);
        break;
    case rtNone:
    case rtStyle:
    case rtLink:
    case rtReference:
        break;
    default:
        if (format == 0)
            name = QStringLiteral("none");
        break;
    }
    return name;
}

uint8_t MemberFormatFromExt(const QString &extension)
{
    // The codes must match those that MemberFormatName decodes: "HTM" gives 2, shown as "HTML" for
    // a text, and "JPG" also gives 2, shown as "JPG" for an image.
    static const struct {
        const char *ext;
        uint8_t format;
    } formats[] = {{"TXT", 3}, {"RTF", 1}, {"HTM", 2},  {"HTML", 2}, {"EML", 4}, {"BMP", 0}, {"GIF", 1},
                   {"JPG", 2}, {"JPEG", 2}, {"WMF", 4}, {"PNG", 5},  {"ICO", 3}, {"TIF", 6}, {"TIFF", 6}};
    const QString ext = bareExtension(extension);
    for (const auto &f : formats)
        if (ext == QLatin1String(f.ext))
            return f.format;
    // This 0 is also the code of "BMP", so the result alone does not tell an unknown extension
    // from a bitmap.
    return 0;
}

TRegistryType FileKindFromExt(const QString &extension)
{
    static const struct {
        TRegistryType kind;
        std::initializer_list<const char *> exts;
    } kinds[] = {
        {rtText, {"TXT", "RTF", "HTM", "HTML", "EML", "SCR", "FLT", "INI"}},
        {rtImage, {"BMP", "GIF", "JPG", "JPEG", "PNG", "ICO", "TIF", "TIFF", "WMF"}},
        {rtSound, {"WAV", "MP3", "M4A", "WMA", "RA", "M3U", "MID", "RMI"}},
        {rtVideo, {"AVI", "MOV", "WMV", "MPG", "MPEG", "MP4", "ASF"}},
    };
    // No dot is stripped here, unlike in MemberFormatFromExt: ".TXT" matches nothing and gives the
    // binary registry.
    const QString ext = UpperCase(extension);
    for (const auto &k : kinds)
        for (const char *e : k.exts)
            if (ext == QLatin1String(e))
                return k.kind;
    return rtBinary;
}

// ---- Elements in messages ----

QString TDatabase::ElementDescription(int element)
{
    // The fallback is built first, so a missing collection, an element number out of range or a
    // failed read still returns a usable text.
    QString text = QStringLiteral("Element #") + FormatFloat(QStringLiteral("###,###,###,##0"), element);
    bool opened = false;
    try {
        if (Filespace && element > 0 && element <= ItemInfoSize()) {
            OpenItemInfoFile(opened);
            TItemInfo record;
            // Elements count from 1 but file records from 0, so element 1 is read from record 0.
            record.Read(ItemInfoFile.ReadRecord(element - 1));
            CloseItemInfoFile(opened);
            // Cleared after the close, so that an exception from the title lookup below makes the
            // handler pass false and not the flag of a file already closed.
            opened = false;
            text = ElementTypeName(record.EType) + QStringLiteral(" #")
                   + FormatFloat(QStringLiteral("###,###,###,##0"), element) + QStringLiteral(": ")
                   + recordTitle(*this, record);
        }
        // Line feeds go before carriage returns become bars, so a title "a\r\nb" shows as "a|b" on
        // one line.
        text.remove(u'\n');
        text.replace(u'\r', u'|');
        if (text.size() > 360)
            text = OneLineText(text);
    } catch (const std::exception &e) {
        CloseItemInfoFile(opened);
        ErrorMsgExc(QStringLiteral("Cannot access element #") + QString::number(element), &e);
    }
    return text;
}

QString ElementDescription(int element)
{
    if (TDatabase *db = Database())
        return db->ElementDescription(element);
    return QStringLiteral("Element #") + FormatFloat(QStringLiteral("###,###,###,##0"), element);
}

// ---- Days ----

QString DayNoToDateStr(int dayNo)
{
    try {
        TDatabase *db = Database();
        // Thrown to reach the handler below, so a missing collection and a failed conversion end
        // in the same message and the same "-".
        if (!db)
            throw EConvertError(QStringLiteral("No collection"));
        return FormatDateTime(QStringLiteral("mmm d, yyyy"), db->DayNoToDate(dayNo));
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Wrong repetition day ") + QString::number(dayNo));
        return QStringLiteral("-");
    }
}

bool IsDayDue(TDateTime date)
{
    TDatabase *db = Database();
    // With no open collection the answer is false. Both sides are day numbers of the same
    // collection, so the time of day does not enter the comparison itself.
    return db && db->DateToDayNo(date) <= db->Today();
}

// ---- Versions ----

QString CollectionVersionName(int version)
{
    // The first tests cover ranges and depend on their order: version 5 passes the first two and
    // stops at the third. From 9 on, the switch names single versions.
    if (version < 0)
        return QStringLiteral("Unknown");
    if (version <= 1)
        return QStringLiteral("Veltrin 1.0");
    if (version <= 6)
        return QStringLiteral("Veltrin 2.0");
    if (version <= 8)
        return QStringLiteral("Quorvalen 7");
    switch (version) {
    case 9:
        return QStringLiteral("Quorvalen 8");
    case 10:
        return QStringLiteral("Quorvalen 9");
    case 11:
    case 12:
        return QStringLiteral("Quorvalen 10");
    case 13:
        return QStringLiteral("Quorvalen 11");
    case 14:
        return QStringLiteral("Quorvalen 12");
    case 15:
        return QStringLiteral("Quorvalen 13");
    case 16:
        return QStringLiteral("Quorvalen 14");
    case 17:
        return QStringLiteral("Quorvalen 15");
    case 18:
        return QStringLiteral("Quorvalen 16/17");
    case 19:
        return QStringLiteral("Quorvalen 18 development build (concepts)");
    case 20:
        return QStringLiteral("Quorvalen 18 development build (element record)");
    case 21:
        return QStringLiteral("Quorvalen 18 development build (repetition history)");
    case 22:
        return QStringLiteral("Quorvalen 18");
    default:
        return QStringLiteral("Unknown");
    }
}

// ---- A-Factors and texts ----

double ConvertAFactorForType(TElementType oldType, TElementType newType, double AF)
{
    const auto topicLike = [](TElementType t) { return t == etTopic || t == etTask || t == etConcept; };
    if (oldType == newType || (topicLike(oldType) && topicLike(newType)))
        return AF;
    if (newType == etItem) {
        // Clamping first keeps the result within the item range. A topic factor of 1.525 lies
        // halfway, (1.525 - 1.05) / 0.95 = 0.5, and becomes 0.5 * 5.2 + 1.3 = 3.9.
        AF = std::clamp(AF, 1.05, 2.0);
        return (AF - 1.05) / 0.95 * 5.2 + 1.3;
    }
    if (newType == etTopic || newType == etTask) {
        // The inverse of the mapping above: 3.9 gives (3.9 - 1.3) / 5.2 = 0.5 and so 0.5 * 0.95 +
        // 1.05 = 1.525. A value that was clamped on the way does not come back.
        AF = std::clamp(AF, 1.3, 6.5);
        return (AF - 1.3) / 5.2 * 0.95 + 1.05;
    }
    return AF;
}

bool SameOneLineText(const QString &first, const QString &second, QString &firstOneLine)
{
    // Set before the comparison, so the caller gets the one-line form even when the result is
    // false.
    firstOneLine = OneLineText(first);
    return firstOneLine == OneLineText(second);
}

void NormalizeLineBreaks(QString &text)
{
    const auto isBreak = [](QChar c) { return c == u'\r' || c == u'\n'; };
    qsizetype start = 0;
    qsizetype end = text.size();
    // The two loops share the bounds start and end, so a text made up of line breaks alone meets
    // in the middle of nothing and becomes empty.
    while (start < end && isBreak(text[start]))
        ++start;
    while (end > start && isBreak(text[end - 1]))
        --end;
    text = text.mid(start, end - start);
    // Carriage returns must go before line feeds are expanded, or "\r\n" would turn into "\r\r\n".
    // Thus "\r\nA\r\nB\n" ends as "A\r\nB", and a lone carriage return inside the text vanishes
    // without a break.
    text.remove(u'\r');
    text.replace(u'\n', QStringLiteral("\r\n"));
}
