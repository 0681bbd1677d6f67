// The reference registry: its record file, the records and their texts, the
// users of members and texts, and a member's text and HTML.
#include "registries/references/ReferenceRegistry.h"

#include "core/Messages.h"
#include "core/numeric/Queue.h"
#include "database/Database.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"

#include <QRegularExpression>

namespace {

// The text fields of a record, in their stored order.
constexpr int32_t TReferenceRecord::*TextFields[] = {
    &TReferenceRecord::Title,  &TReferenceRecord::Date,  &TReferenceRecord::Link,   &TReferenceRecord::Source,
    &TReferenceRecord::Author, &TReferenceRecord::EMail, &TReferenceRecord::Comment,
};

// Written as a comment line of a reference block, so it can be shown wherever a block is expected.
const QString DeletedReference = QStringLiteral("#Comment: Error: deleted reference");

// Line breaks and blanks cut at both ends.
QString trimmedBlock(const QString &text)
{
    // from and to enclose the part that is kept, with to just past its end. For a blank, "\r\n",
    // "Ab" and "\n" they become 3 and 5, which gives "Ab". In a text of blanks alone they meet,
    // and the result is empty; breaks inside the text stay.
    qsizetype from = 0, to = text.size();
    const auto cut = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; };
    while (from < to && cut(text[from]))
        ++from;
    while (to > from && cut(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

} // namespace

// Eight numbers of four bytes make up the 32 bytes of ReferenceRecordSize. The order has to stay
// the same as in ReadReferenceRecordBytes.
QByteArray WriteReferenceRecordBytes(const TReferenceRecord &r)
{
    TRecordWriter w;
    for (int32_t v : {r.ArticleElNo, r.Title, r.Date, r.Link, r.Source, r.Author, r.EMail, r.Comment})
        w.I32(v);
    return w.Data();
}

TReferenceRecord ReadReferenceRecordBytes(const QByteArray &bytes)
{
    TReferenceRecord r;
    // Too few bytes give a record of zeros, so a member whose record was not written reads as an
    // empty reference.
    if (bytes.size() < ReferenceRecordSize)
        return r;
    TRecordReader in(bytes);
    r.ArticleElNo = in.I32();
    // The order of TextFields is the file layout; rearranging it would assign stored positions to
    // the wrong fields.
    for (int32_t TReferenceRecord::*field : TextFields)
        r.*field = in.I32();
    return r;
}

TReferenceRegistry::TReferenceRegistry(TDatabase *owner) : TReferenceRegistry(QStringLiteral("reference"), owner) {}

TReferenceRegistry::TReferenceRegistry(const QString &filename, TDatabase *owner)
    : TRecordRegistry(rtReference, filename, owner, QStringLiteral("reference.dat"), ReferenceRecordSize,
                      QStringLiteral("Cannot create "))
{
}

void TReferenceRegistry::RecordFileCreated()
{
    // Without the file no element's reference number means anything.
    if (Owner())
        Owner()->ResetReferenceNoFieldInItemInfoFile();
}

// Throws instead of returning null, so the methods that use the texts need no check of their own.
TRegistry &TReferenceRegistry::Texts() const
{
    TDatabase *db = Owner();
    if (!db || !db->TextRegistry)
        throw Exception(QStringLiteral("No text registry"));
    return *db->TextRegistry;
}

// ---- Records ----

TReferenceRecord TReferenceRegistry::GetReferenceRecord(int &position)
{
    // If the read leaves bytes empty, the conversion below turns that into zeros. The position is
    // passed on by reference, which is why callers hand in a copy when they need the original
    // later.
    QByteArray bytes;
    ReadMemberData(position, QString(), QStringLiteral("Cannot get reference"), bytes);
    return ReadReferenceRecordBytes(bytes);
}

void TReferenceRegistry::WriteReferenceRecord(int position, const TReferenceRecord &record)
{
    // Members count from 1 and the record of member n lies at n - 1, so a lower position has no
    // place in the file.
    if (position < 1)
        throw EWriteError(QStringLiteral("Cannot write reference #") + QString::number(position));
    // Records between the file's end and this one read as zeros: empty
    // references.
    WriteMemberData(position, WriteReferenceRecordBytes(record));
}

void TReferenceRegistry::ReferenceToRecord(int element, const TReference &reference, TReferenceRecord &record)
{
    Q_UNUSED(element);
    TRegistry &texts = Texts();
    // Clears what the caller's record held before, as empty texts below must end up as 0.
    record = TReferenceRecord();
    record.ArticleElNo = reference.ArticleEl != 0 ? reference.ArticleEl : reference.ParentEl;
    // An empty text is stored as 0 and makes no member in the text registry.
    const auto text = [&texts](const QString &value) { return value.isEmpty() ? 0 : texts.AddMember(value); };
    record.Title = text(reference.Subject);
    record.Date = text(reference.Date);
    record.Link = text(reference.Link);
    record.Source = text(reference.Source);
    record.Author = text(reference.Author);
    // The record has one address field: the author's address is preferred, and the sender's is
    // used only if that one is empty.
    record.EMail = text(reference.AuthorAddress.isEmpty() ? reference.FromAddress : reference.AuthorAddress);
    record.Comment = text(reference.Comment);
}

// Opens the files itself and closes them on both paths. Errors are reported, not thrown, so after
// one the caller gets whatever was filled in up to then.
TReference TReferenceRegistry::GetReferences(int &position)
{
    TReference reference;
    ClearReference(reference);
    TRegistry &texts = Texts();
    bool textsShut = false, shut = false;
    texts.OpenRegistryFiles(textsShut);
    OpenRegistryFiles(shut);
    try {
        if (!IsDeleted(position)) {
            // The calls below take their position by reference; separate copies keep the caller's
            // position and each other's unchanged.
            int at = position;
            const TReferenceRecord record = GetReferenceRecord(at);
            int format = position;
            reference.RefFormat = GetFormat(format);
            reference.ArticleEl = record.ArticleElNo;
            TDatabase *db = Owner();
            // An article that is gone is hidden from the caller, while its number stays in the
            // record.
            if (reference.RefFormat == 0 && reference.ArticleEl != 0 && !(db && db->CorrectElement(reference.ArticleEl)))
                reference.ArticleEl = 0;
            // A position outside 1 to LastPosition shows as an empty text and is not looked up.
            const auto text = [&texts](int32_t p) {
                int at = p;
                return p > 0 && p <= texts.LastPosition ? texts.GetName(at) : QString();
            };
            reference.Subject = text(record.Title);
            reference.Date = text(record.Date);
            reference.Link = text(record.Link);
            reference.Source = text(record.Source);
            reference.Author = text(record.Author);
            // Both addresses come from the one stored field, so a reference that is read and
            // stored again keeps the same EMail text.
            reference.AuthorAddress = reference.FromAddress = text(record.EMail);
            reference.Comment = text(record.Comment);
        }
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot get reference"), &e);
    }
    CloseRegistryFiles(shut);
    texts.CloseRegistryFiles(textsShut);
    return reference;
}

void TReferenceRegistry::ModifyReference(int referenceNo, const TReference &newReference)
{
    TReferenceRecord fresh;
    ReferenceToRecord(0, newReference, fresh);
    // Undoes the fallback to ParentEl in ReferenceToRecord: here the record takes ArticleEl alone,
    // or 0.
    fresh.ArticleElNo = newReference.ArticleEl;
    TQueue users(QString(), InMemory);
    const int count = GetFullUserList(referenceNo, users);
    // The new texts gain the users before the old ones lose them. A text in both records with 3
    // uses goes to 6 and back to 3; the other way round it would drop to 0 in between, although it
    // is still needed.
    RegisterFieldUsers(fresh, users, count);
    int at = referenceNo;
    // Has to be read before the write below replaces it, as it names the texts to release.
    const TReferenceRecord old = GetReferenceRecord(at);
    UnregisterFieldUsers(old, users, count);
    WriteReferenceRecord(referenceNo, fresh);
}

// Writes back the position that the callback leaves, so a callback can reset a field by setting it
// to 0. ArticleElNo is not a text and is not visited.
void TReferenceRegistry::EachText(TReferenceRecord &record,
                                  const std::function<void(TRegistry &texts, int &position)> &text)
{
    TRegistry &texts = Texts();
    for (int32_t TReferenceRecord::*field : TextFields) {
        int position = record.*field;
        if (position == 0)
            continue;
        text(texts, position);
        record.*field = position;
    }
}

// Works on the caller's record, so resets reach AddPositionUser, which compares and stores them.
// The unregistering methods use a copy and leave the record alone.
void TReferenceRegistry::RegisterReferences(TReferenceRecord &record, int element)
{
    EachText(record, [element](TRegistry &texts, int &position) { texts.AddPositionUser(position, element); });
}

void TReferenceRegistry::UnregisterReferenceFields(const TReferenceRecord &record, int element)
{
    TReferenceRecord fields = record;
    EachText(fields, [element](TRegistry &texts, int &position) { texts.RemovePositionUser(position, element); });
}

void TReferenceRegistry::RegisterFieldUsers(const TReferenceRecord &record, TQueue &users, int count)
{
    // Without users there is nothing to add, and the texts are not touched.
    if (count == 0 || users.Size == 0)
        return;
    TReferenceRecord fields = record;
    EachText(fields, [&](TRegistry &texts, int &position) { texts.AddPositionUsers(position, users, count); });
}

void TReferenceRegistry::UnregisterFieldUsers(const TReferenceRecord &record, TQueue &users, int count)
{
    if (count == 0 || users.Size == 0)
        return;
    TReferenceRecord fields = record;
    EachText(fields, [&](TRegistry &texts, int &position) { texts.RemovePositionUsers(position, users, count); });
}

int TReferenceRegistry::GetImage(int &position)
{
    // A true result from CheckPosition means here that the position cannot be used; the caller
    // then sees it as 0.
    if (CheckPosition(position)) {
        position = 0;
        return 0;
    }
    try {
        return ReadRecordAt(position).SlotData;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot get reference"), &e);
        return 0;
    }
}

// ---- Text and HTML ----

QString TReferenceRegistry::ReferenceBlockText(int &position)
{
    // Position 0 means no reference and gives an empty text, unlike a member with an empty block,
    // which gives the deleted notice.
    if (position == 0)
        return QString();
    const TReference reference = GetReferences(position);
    const QString block =
        trimmedBlock(BuildReferenceHTML(reference, reference.RefFormat == 1 ? rmImage : rmBlock));
    return block.isEmpty() ? DeletedReference : block;
}

// Replaces the first link line only. A block without such a line, or without a closing tag after
// it, comes back unchanged.
QString TReferenceRegistry::GetReferenceText(int position)
{
    if (position == 0)
        return QString();
    QString text = ReferenceBlockText(position);
    const QString head = QStringLiteral("#Link: <a href=\"");
    const qsizetype from = text.indexOf(head);
    if (from < 0)
        return text;
    const qsizetype end = text.indexOf(QStringLiteral("</a>"), from, Qt::CaseInsensitive);
    if (end < 0)
        return text;
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // "#Link: " has 7 characters. In "#Link: <a href="p">Page</a>" the closing tag is at 23, so 16
    // characters from 7 on are taken; without their tag "Page" remains. The text goes on 4
    // characters later, behind "</a>".
    QString shown = text.mid(from + 7, end - from - 7);
    shown.remove(tags);
    return text.left(from) + QStringLiteral("#Link: ") + shown + text.mid(end + 4);
}

QString TReferenceRegistry::GetReferenceHTML(int &position)
{
    if (position == 0)
        return QString();
    QString text = ReferenceBlockText(position);
    // Line feeds go first so that a "\r\n" pair becomes a single break: "a\r\nb" turns into
    // "a<br>b".
    text.remove(u'\n');
    text.replace(u'\r', QStringLiteral("<br>"));
    return ReferenceBlockHead + text + ReferenceBlockTail;
}

void TReferenceRegistry::EditReference(int)
{
    InfoMsg(QStringLiteral("Use Alt+Q in edited texts to specify references"));
}

// ---- Users and deletion ----

void TReferenceRegistry::AddPositionUser(int &position, int element)
{
    if (position == 0)
        return;
    // The base class call below may change position; the messages and the record write need the
    // one asked for.
    const int asked = position;
    int at = position;
    TReferenceRecord record = GetReferenceRecord(at);
    const TReferenceRecord kept = record;
    try {
        // at is 0 if the position names no member, and then there are no texts to register.
        if (at != 0)
            RegisterReferences(record, element);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot register reference fields of ") + MemberStr(asked), &e);
        // Puts the record back so that the comparison below finds no change and a half-processed
        // record is not written.
        record = kept;
    }
    TRegistry::AddPositionUser(position, element);
    // A difference can only come from fields that the text registry reset, so the usual case ends
    // here without a write.
    if (record == kept)
        return;
    TDatabase *db = Owner();
    ErrorMsg(QStringLiteral("Resetting unused reference fields\r\n   ") + MemberStr(asked) + QStringLiteral("\r\n   ")
             + (db ? db->ElementDescription(element) : QString::number(element)));
    try {
        WriteReferenceRecord(asked, record);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot write reference #") + QString::number(asked), &e);
    }
}

void TReferenceRegistry::RemovePositionUser(int &position, int element)
{
    if (position == 0)
        return;
    int at = position;
    const TReferenceRecord record = GetReferenceRecord(at);
    try {
        // The texts are released while position is still as the caller passed it. An error here is
        // reported, and the user is removed from the member all the same.
        if (at != 0)
            UnregisterReferenceFields(record, element);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot unregister reference fields of ") + MemberStr(position), &e);
    }
    TRegistry::RemovePositionUser(position, element);
}

bool TReferenceRegistry::DeleteMember(int position, bool confirm)
{
    if (position == 0)
        return false;
    try {
        // The record is blanked only when the member really went (a deletion
        // the user declines keeps the reference whole).
        if (!TRegistry::DeleteMember(position, confirm))
            return false;
        // Otherwise the old text positions would stay in the file under this number.
        WriteReferenceRecord(position, TReferenceRecord());
        return true;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot delete reference"), &e);
        // The error may have come after the deletion, for example from the record write, so the
        // answer is whether the member is really gone.
        return IsDeleted(position);
    }
}
