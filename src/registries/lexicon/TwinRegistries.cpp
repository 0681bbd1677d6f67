/*
 * Keeps words and their transcriptions as two registries that point at each other, and builds
 * transcriptions of words and whole texts from them. Each change of a pair touches both sides: the
 * slot names one current partner, the user list names the partners in the other twin. Adding a
 * pair goes through ReplaceTwinMember when the word already had another transcription. Looking up
 * goes from a word's position through its slot to the partner's name, and a word that is no member
 * is taken apart and its pieces looked up by recursion.
 */
#include "registries/lexicon/TwinRegistries.h"

#include "core/Messages.h"
#include "core/numeric/Queue.h"
#include "platform/AnsiCodec.h"
#include "registries/lexicon/Lexicon.h"

namespace {

bool isCapital(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool isLetter(QChar c)
{
    return isCapital(c) || (c >= u'a' && c <= u'z');
}

// Equal apart from the case of A to Z.
bool sameLetters(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    // Only a to z are folded, by 32 down to A to Z (97 becomes 65); accented letters must match
    // exactly.
    for (qsizetype i = 0; i < a.size(); ++i) {
        QChar x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z')
            x = QChar(x.unicode() - 32);
        if (y >= u'a' && y <= u'z')
            y = QChar(y.unicode() - 32);
        if (x != y)
            return false;
    }
    return true;
}

// Cuts s at the first delim: "well-known" returns "well" and leaves "known". Without a delim the
// whole string is returned and s ends empty.
QString before(QString &s, QChar delim)
{
    const qsizetype at = s.indexOf(delim);
    if (at < 0) {
        QString all = s;
        s.clear();
        return all;
    }
    QString head = s.left(at);
    s.remove(0, at + 1);
    return head;
}

} // namespace

// ---- One twin ----

void TOneTwinRegistry::DeleteTwinMember(int Posit, bool confirm)
{
    try {
        // The partners are gathered before the deletion, because the member's own user list is
        // what names them.
        TQueue partners(QString(), InMemory);
        GetSiftedUserList(Posit, partners);
        DeleteMember(Posit, confirm);
        for (int i = 1; i <= partners.Size; ++i) {
            int partner = partners.GetItem(i);
            Twin->RemovePositionUser(partner, Posit);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error deleting twin registry member"), &e);
    }
}

void TOneTwinRegistry::ReplaceTwinMember(int Posit, const QString &NewWord)
{
    const int Old = SlotFromPosition(Posit);
    const int New = Twin->ReplaceMember(Old, NewWord, Posit);
    // The old partner's slot may still name Posit. If words 5 and 9 shared transcription 3 and
    // word 5 leaves it, slot 3 is set to the first user that remains.
    if (Old != 0 && Old != New && !Twin->IsDeleted(Old) && Twin->GetUserCount(Old) > 0)
        Twin->SetSlot(Old, Twin->GetFirstUser(Old));
    // Without a new partner this member's own slot and users stay as they were.
    if (New == 0)
        return;
    Twin->SetSlot(New, Posit);
    // The new partner is added before the old one is taken off, so the member is not left without
    // a user in between.
    if (Old != New) {
        int at = Posit;
        AddPositionUser(at, New);
        if (Old != 0) {
            at = Posit;
            RemovePositionUser(at, Old);
        }
    }
    SetSlot(Posit, New);
}

// ---- The pair ----

TTwinRegistries::TTwinRegistries(const QString &name)
{
    const QString twin = TwinName(name);
    Twin1 = std::make_unique<TOneTwinRegistry>(rtPhonetic1, twin + u'1');
    Twin2 = std::make_unique<TOneTwinRegistry>(rtPhonetic2, twin + u'2');
    // Plain pointers into the two objects the pair owns. The twin methods use Twin without a
    // check, so both must be set before any pairing.
    Twin1->Twin = Twin2.get();
    Twin2->Twin = Twin1.get();
    Twin1->Parent = this;
    Twin2->Parent = this;
}

void TTwinRegistries::OpenRegistryFiles(bool &shut1, bool &shut2)
{
    Twin1->OpenRegistryFiles(shut1);
    Twin2->OpenRegistryFiles(shut2);
}

void TTwinRegistries::CloseRegistryFiles(bool shut1, bool shut2)
{
    Twin1->CloseRegistryFiles(shut1);
    Twin2->CloseRegistryFiles(shut2);
}

int TTwinRegistries::AddItem(const QString &AWord1, const QString &AWord2)
{
    const int P1 = Twin1->AddMember(AWord1);
    const int P2 = Twin2->AddMember(AWord2);
    // If only the transcription could not be added, the word's position still comes back, but
    // nothing is paired.
    if (P1 == 0 || P2 == 0)
        return P1;
    // A word has one current transcription: if word 12 held 4 and now gets 7, ReplaceTwinMember
    // detaches 4 first.
    const int previous = Twin1->SlotFromPosition(P1);
    if (previous != 0 && previous != P2)
        Twin1->ReplaceTwinMember(P1, AWord2);
    int at = P1;
    // The checks keep a pair that is added twice, or was just joined by ReplaceTwinMember, from
    // getting a second user entry.
    if (!Twin1->IsRegistered(P1, P2, false))
        Twin1->AddPositionUser(at, P2);
    at = P2;
    if (!Twin2->IsRegistered(P2, P1, false))
        Twin2->AddPositionUser(at, P1);
    Twin1->SetSlot(P1, P2);
    // A shared transcription's slot names the word paired last, while its user list keeps the
    // others.
    Twin2->SetSlot(P2, P1);
    return P1;
}

void TTwinRegistries::ReplaceMember(const QString &OldText, const QString &NewTwinText)
{
    int position = 0;
    if (Twin1->FindPosition(OldText, position) && position != 0)
        Twin1->ReplaceTwinMember(position, NewTwinText);
    else
        AddItem(OldText, NewTwinText);
}

QString TTwinRegistries::TranscriptionFromPosition(int Posit)
{
    int partner = Twin1->SlotFromPosition(Posit);
    // Slot 0 means no partner, and a number past the other twin's last position is not followed;
    // both give an empty string.
    if (partner <= 0 || partner > Twin2->GetLastPosition())
        return QString();
    return Twin2->GetShortName(partner);
}

QString TTwinRegistries::WordFromPosition(int Posit)
{
    int partner = Twin2->SlotFromPosition(Posit);
    if (partner <= 0 || partner > Twin1->GetLastPosition())
        return QString();
    return Twin1->GetShortName(partner);
}

// The steps run from the surest to the weakest and the first that fits answers, so a compound that
// is itself a member is not split. Each recursion gets a shorter word, which ends it.
QString TTwinRegistries::GetWordTranscription(const QString &AWord)
{
    QString result = QStringLiteral("?");
    try {
        if (AWord.size() > 30)
            return result;
        int position = 0;
        if (Twin1->FindPosition(AWord, position) && position != 0)
            return TranscriptionFromPosition(position);
        int index = 0;
        // The exact word is missing, so the member just before its place in the index is tried,
        // ignoring case. At index 1 or less there is no such member.
        Twin1->FindIndex(AWord, index);
        if (index <= 1)
            return result;
        int previous = Twin1->GetPosition(index - 1);
        if (previous != 0 && sameLetters(Twin1->GetName(previous), AWord))
            return TranscriptionFromPosition(previous);
        if (AWord.contains(u'-')) {
            QString rest = AWord;
            const QString first = before(rest, u'-');
            return GetWordTranscription(first) + u'-' + GetWordTranscription(rest);
        }
        // "dog's" gives the transcription of "dog" with z added; what follows the first apostrophe
        // is dropped.
        if (AWord.contains(QStringLiteral("'s"))) {
            QString rest = AWord;
            return GetWordTranscription(before(rest, u'\'')) + u'z';
        }
        if (AWord.endsWith(u'\''))
            return GetWordTranscription(AWord.chopped(1));
        // Only the first two characters must be capitals, so "PCs" is spelled like "BBC". The
        // minimum of 2 also stops SpellOut's single letters from coming back here.
        if (AWord.size() >= 2 && AWord.size() <= 7 && isCapital(AWord[0]) && isCapital(AWord[1]))
            return SpellOut(AWord);
        return QString(AWord.size(), u'?');
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error fetching transcription for ") + AWord, &e);
        return result;
    }
}

QString TTwinRegistries::SpellOut(const QString &AWord)
{
    if (AWord.isEmpty())
        return QString();
    QStringList parts;
    // Characters other than A to Z in either case stand for themselves, so the 2 of "B2B" is kept.
    for (const QChar c : AWord)
        parts << (isLetter(c) ? GetWordTranscription(QString(c)) : QString(c));
    return u'"' + parts.join(u' ') + u'"';
}

QString TTwinRegistries::GetTranscription(const QString &AWord)
{
    QString rest = AWord;
    QString result;
    try {
        for (;;) {
            // GetWord shortens rest at each turn, and an empty word ends the loop. The cut to 30
            // matches GetWordTranscription's limit, so a longer word is looked up by its beginning
            // instead of giving "?".
            const QString word = AnsiToString(StringToAnsi(GetWord(rest))).left(30);
            if (word.isEmpty())
                break;
            result += u' ' + GetWordTranscription(word);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get transcription of ") + rest, &e);
    }
    return result.trimmed();
}

void TTwinRegistries::CollectUsers(int Which, int Posit, QList<QPair<QString, int>> &List)
{
    TOneTwinRegistry &registry = Which == 1 ? *Twin1 : *Twin2;
    List.clear();
    try {
        TQueue users(QString(), InMemory);
        registry.GetSiftedUserList(Posit, users);
        for (int i = 1; i <= users.Size; ++i) {
            int position = users.GetItem(i);
            // Users are positions in the other twin, so the names must come from registry.Twin.
            List << qMakePair(registry.Twin->GetShortName(position), int(users.GetItem(i)));
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot enumerate over registry users at member ") + QString::number(Posit), &e);
    }
}
