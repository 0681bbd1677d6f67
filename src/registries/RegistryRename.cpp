// Renaming members, merging them with their users and following and setting
// redirections; replacing the member an element uses.
#include "registries/Registry.h"

#include "core/dialogs/ChoiceDialogs.h"
#include "core/text/HtmlReplace.h"
#include "core/numeric/HugeArray.h"
#include "core/dialogs/InputDialogs.h"
#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/Queue.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "database/elements/ElementEnums.h"
#include "database/elements/TextFilters.h"
#include "platform/Exceptions.h"
#include "registries/lexicon/Lexicon.h"
#include "registries/RegistryTypes.h"

#include <QSet>

// ---- Redirection ----

TRedirect TRegistry::FollowRedirection(int &position, TRegistryMemberRecord &end, int element)
{
    // Walks from position along RedirectPtr until a record with redNone is reached. Only then is
    // position moved, to that last member, and its record put into end. The result is the Redirect
    // kind of the first member, not of a later link. With 5 pointing to 9 and 9 to 12, the caller
    // gets position 12, the record of 12 and the kind stored at 5. A negative position returns at
    // once and leaves end untouched.
    TRedirect result = redNone;
    if (position < 0)
        return result;
    const int start = position;
    int current = position;
    QSet<int> visited;
    try {
        for (bool first = true;; first = false) {
            int usable = current;
            // A link must lead to a position above 0. CheckPosition is asked only about numbers
            // beyond LastPosition, and it gets a copy so that current stays what the record said.
            // On a bad link end is emptied and position keeps its old value.
            if (current <= 0 || (current > LastPosition && CheckPosition(usable))) {
                ErrorMsg(QStringLiteral("Wrong redirection found"));
                end = TRegistryMemberRecord();
                return redNone;
            }
            const TRegistryMemberRecord record = ReadMemberRecord(current);
            if (first)
                result = TRedirect(record.Redirect);
            if (record.Redirect == redNone) {
                end = record;
                position = current;
                if (result != redNone)
                    ReportRedirection(start, current, element);
                return result;
            }
            // The member just read is added before its target is looked up, so a member pointing
            // to itself is caught too. With 5 pointing to 9 and 9 back to 5, the set holds both
            // once 9 is read, and 5 is found in it. Then end gets the record of 5 and position
            // stays 5.
            visited.insert(current);
            if (visited.contains(record.RedirectPtr)) {
                ErrorMsg(QStringLiteral("Circular registry redirection\r\nPosition: ") + QString::number(start)
                         + QStringLiteral("\r\nRedirection: ") + QString::number(record.RedirectPtr));
                end = ReadMemberRecord(start);
                return redNone;
            }
            current = record.RedirectPtr;
        }
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error scanning registry redirections\r\nPosition: ") + QString::number(start)
                          + QStringLiteral("\r\nScanning: ") + QString::number(current),
                      &e);
        position = start;
        end = TRegistryMemberRecord();
        return redNone;
    }
}

// Offers the chain walk to callers that don't need the end record. The change to position is the
// point for MergeMembers and MergeUserLists, which ignore the result.
TRedirect TRegistry::IsRedirected(int &position, int element)
{
    if (position < 0)
        return redNone;
    bool shut = false;
    OpenRegistryFiles(shut);
    TRegistryMemberRecord end;
    const TRedirect result = FollowRedirection(position, end, element);
    CloseRegistryFiles(shut);
    return result;
}

void TRegistry::ReportRedirection(int from, int to, int element)
{
    // Without an open progress box the redirection is followed silently. An element of 0 means
    // that no user is known, and its line is left out.
    if (!ProgressBox)
        return;
    QString line = QStringLiteral("Redirected ") + RegistryTypeName(TheType)
                   + QStringLiteral(" registry reference:\r\n   From Member #") + QString::number(from)
                   + QStringLiteral("\r\n   To ") + MemberStr(to);
    if (element != 0)
        line += QStringLiteral("\r\n   At: ") + ElementDescription(element);
    ProgressBox->Report(line, false);
}

void TRegistry::SetRedirect(int position, int target, TRedirect redirect)
{
    if (position == 0 || CheckPosition(position))
        return;
    try {
        // Just the two redirection fields are set here. Unlike MergeMembers, this moves no users,
        // deletes no files and leaves the name order alone. The target is stored as given;
        // FollowRedirection tests it when the chain is walked.
        ChangeRecordAt(position, [&](TRegistryMemberRecord &record) {
            record.Redirect = redirect;
            record.RedirectPtr = target;
        });
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot set registry position format at ") + QString::number(position), &e);
    }
}

// ---- Renaming ----

int TRegistry::RenameMember(int position, QString name, bool unique)
{
    // These two types may be given a name at a position past LastPosition, so FillEmpty has to run
    // before CheckPosition judges the position.
    if ((TheType == rtTranslation || TheType == rtComment) && position > LastPosition)
        FillEmpty(position);
    if (CheckPosition(position))
        return 0;
    // The test for an empty name has to see the cleaned text. A name that cleans to nothing is
    // built from "#" and made unique, even if the caller passed unique as false.
    CleanRegistryText(name);
    if (name.isEmpty()) {
        name = QStringLiteral("#");
        MakeUnique(name);
    }
    QString oldName;
    const TSubsetNo remembered = SubsetNo;
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        // The deletes and inserts below work on the name order, which is subset 0. The caller's
        // subset is selected again afterwards.
        SetSubset(0);
        // The end of the redirection chain is what gets renamed.
        oldName = GetName(position);
        const int oldIndex = GetIndex(position);
        int index = oldIndex;
        // An unchanged name skips all the writing, and the index it already has is returned.
        if (oldName != name) {
            TLexiconRegistry *lexicon = TextLexicon();
            // The lexicon drops the member under its old name here and gets it back under the new
            // one only at the end, because MakeUnique can still alter the new name.
            if (lexicon)
                lexicon->RemoveFromLexicon(oldName, position);
            if (unique)
                MakeUnique(name);
            TRegistryMemberRecord record = ReadMemberRecord(position);
            if (record.TextPtr != 0)
                BlankMemberText(record.TextPtr, record.TextLen);
            // The new text takes the old place if its UTF-8 size fits; otherwise it goes behind
            // the end of the text storage. A TextLen of 26 leaves 20 bytes: a name of 20 bytes
            // stays, one of 21 moves. Bytes are compared because one character can take several.
            const int oldBytes = record.TextPtr != 0 ? record.TextLen - 6 : -1;
            if (record.TextPtr == 0 || name.toUtf8().size() > oldBytes)
                record.TextPtr = int32_t(RtxSize() + 1);
            WriteMemberName(position, record, name);
            WriteMemberRecord(position, record);
            // The old entry must go before FindIndexExt looks for the new place. A place found
            // earlier would be one too high if the new name sorts after the old one: with the old
            // entry at 3 and a place found at 8, the delete shifts that place to 7.
            if (oldIndex > 0)
                Members->Delete(oldIndex, RegistrySize[0]);
            FindIndexExt(name, index);
            Members->Insert(index, 1, RegistrySize[0]);
            Members->SetItem(index, position);
            if (lexicon)
                lexicon->AddToLexicon(name, position);
        }
        SetSubset(remembered);
        CloseRegistryFiles(shut);
        return index;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot rename registry member\r\nFrom: \"") + oldName
                          + QStringLiteral("\"\r\nTo: \"") + name + u'"',
                      &e);
        return 0;
    }
}

// Hands the choice back in key: N to type another name, M to merge, C for an automatic name, Q to
// quit. An empty key counts as Q, and the result is false for Q alone.
bool TRegistry::AskRenameConflict(const QString &oldName, const QString &newName, QString &key)
{
    ShowChoices(QStringLiteral("Chosen name already exists!\r\n\r\nOld name:\r\n") + oldName.left(500)
                    + QStringLiteral("\r\n\r\nConflict name:\r\n") + newName.left(500),
                {QStringLiteral("N"), QStringLiteral("M"), QStringLiteral("C"), QStringLiteral("Q")}, key,
                {QStringLiteral("Let me choose another &name"), QStringLiteral("&Merge two members into one"),
                 QStringLiteral("&Choose a unique name automatically"), QStringLiteral("&Quit rename operation")});
    if (key.isEmpty())
        key = QStringLiteral("Q");
    return key != QLatin1String("Q");
}

// Asks whose object survives the merger: N for the member being renamed, O for the one that
// already has the name. An empty key becomes C.
void TRegistry::AskMergedObject(const QString &oldName, const QString &newName, QString &key)
{
    const QString quoted = u'"' + newName + u'"';
    ShowChoices(QStringLiteral("Which object should be used after the merger?\r\nNew member name: ") + newName,
                {QStringLiteral("N"), QStringLiteral("O"), QStringLiteral("C")}, key,
                {QStringLiteral("Use &new ") + quoted + QStringLiteral(" object"),
                 QStringLiteral("Use &previous ") + quoted + QStringLiteral(" object"),
                 QStringLiteral("&Cancel merger")});
    if (key.isEmpty())
        key = QStringLiteral("C");
}

bool TRegistry::RenameAsk(int position, bool Simple)
{
    try {
        const QString oldName = GetName(position);
        QString name = oldName;
        // The loop goes round again only for the key N; name then still holds the last entry.
        for (;;) {
            const bool answered =
                Simple ? InputTextDefault(RegistryName + QStringLiteral(" registry"), QStringLiteral("New name:"), name)
                       : InputTextDefault2(QStringLiteral("Name ") + RegistryName + QStringLiteral(" registry member"),
                                           QStringLiteral("New member name:"), name);
            if (!answered)
                return false;
            CleanRegistryText(name);
            // Compared after cleaning, so an entry that differs only in what CleanRegistryText
            // takes away counts as no change.
            if (name == oldName)
                return false;
            int other = 0;
            bool conflict = false;
            // A hit on the member itself is no conflict. Translation registries skip the search,
            // so no question about an existing name comes up for them.
            if (TheType != rtTranslation) {
                UseTopSubset = true;
                conflict = FindPosition(name, other) && other != position;
                UseTopSubset = false;
            }
            bool renamed = false;
            bool unique = true;
            if (conflict) {
                QString key;
                AskRenameConflict(oldName, name, key);
                if (key == QLatin1String("Q"))
                    return false;
                if (key == QLatin1String("N"))
                    continue;
                if (key == QLatin1String("M")) {
                    QString merged;
                    AskMergedObject(oldName, name, merged);
                    // Say member 12 is to take the name of member 30. With O, 12 becomes a
                    // redirection to 30. With N, 30 is redirected to 12 first, which takes its
                    // name out of the order, and only then is 12 renamed; the other way round,
                    // both would be listed under the same name for a while.
                    if (merged == QLatin1String("O")) {
                        RedirectMember(position, other);
                        renamed = true;
                        unique = false;
                    } else if (merged == QLatin1String("N")) {
                        RedirectMember(other, position);
                        RenameMember(position, name, false);
                        renamed = true;
                        unique = false;
                    }
                }
            }
            if (unique) {
                // The name is made unique here, so RenameMember is told not to do it again. An
                // index of 0 from it means failure.
                MakeUnique(name);
                renamed = RenameMember(position, name, false) != 0;
            }
            if (renamed)
                Services().ElementWindow().SetElementReload(false);
            return renamed;
        }
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot rename registry member"), &e);
        return false;
    }
}

// ---- Merging ----

int TRegistry::RedirectMember(int from, int to)
{
    int usableFrom = from, usableTo = to;
    if (CheckPosition(usableFrom) || CheckPosition(usableTo))
        return 0;
    const TSubsetNo remembered = SubsetNo;
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        // MergeMembers deletes the merged name from the list of whichever subset is selected, so
        // the name order has to be selected first.
        SetSubset(0);
        const int result = MergeMembers(from, to);
        SetSubset(remembered);
        CloseRegistryFiles(shut);
        return result;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot redirect registry member from #") + QString::number(from)
                          + QStringLiteral(" to #") + QString::number(to),
                      &e);
        return 0;
    }
}

int TRegistry::MergeMembers(int from, int to)
{
    // Both positions can move while redirections are followed; the numbers asked for are kept for
    // the error text. The position returned is the end of the target's chain, which may differ
    // from the one asked for.
    const int askedFrom = from, askedTo = to;
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        IsRedirected(to);
        const QString name = GetName(from);
        // Two members that are one already: nothing to merge.
        if (from == to) {
            CloseRegistryFiles(shut);
            return to;
        }
        int index = 0;
        // A search by name can land on another member with the same name, so the entry found must
        // point back to from; otherwise the index is looked up by position. An index of 0 brings a
        // message, but the merge goes on and skips only the delete at the end.
        if (!FindIndex(name, index) || GetPosition(index) != from)
            index = GetIndex(from);
        if (index == 0)
            ErrorMsg(QStringLiteral("Merged name not found in registry index: ") + OneLineText(name));
        TRegistryMemberRecord record = ReadMemberRecord(from);
        // The order matters: the files are deleted while the record still describes them, and the
        // users move while it still holds UserCount. Writing the redirection any earlier would
        // lose that data.
        DeleteMemberFiles(from, record);
        MergeUserLists(from, to);
        // The users have moved: the merged member keeps no users file.
        DeleteUsersFile(from);
        record = TRegistryMemberRecord();
        record.Redirect = redActive;
        record.RedirectPtr = to;
        WriteMemberRecord(from, record);
        if (index > 0)
            Members->Delete(index, RegistrySize[SubsetNo]);
        CloseRegistryFiles(shut);
        return to;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot redirect registry member from #") + QString::number(askedFrom)
                          + QStringLiteral(" to #") + QString::number(askedTo),
                      &e);
        return 0;
    }
}

void TRegistry::MergeUserLists(int from, int to)
{
    int usableFrom = from, usableTo = to;
    if (CheckPosition(usableFrom) || CheckPosition(usableTo))
        return;
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        TQueue users(QString(), InMemory);
        GetFullUserList(from, users);
        // The count is read apart from the list, because a member can have uses for which no user
        // is listed.
        const int count = ReadMemberRecord(from).UserCount;
        if (users.Size > 0) {
            AddPositionUsers(to, users, count);
        } else if (count > 0) {
            // Uses without a listed user move as a count.
            IsRedirected(to);
            // This record is changed directly, which is why the chain of the target was followed
            // first. With 5 uses at the target and 3 unlisted ones at from, the target ends up
            // with 8.
            TRegistryMemberRecord record = ReadMemberRecord(to);
            record.UserCount += count;
            WriteMemberRecord(to, record);
        }
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error merging user lists\r\nOld: ") + MemberStr(from)
                          + QStringLiteral("\r\nNew: ") + MemberStr(to),
                      &e);
    }
}

// ---- Replacing ----

int TRegistry::ReplaceMember(int position, const QString &name, int element)
{
    QString word = name;
    CleanRegistryText(word);
    if (position == 0 && word.isEmpty())
        return 0;
    const TSubsetNo remembered = SubsetNo;
    SetSubset(0);
    int result = 0;
    // An emptied name just drops the element's use, and the result is 0.
    if (position > 0 && word.isEmpty()) {
        RemovePositionUser(position, element);
    } else if (position > 0) {
        // GetName can move its argument along a redirection, so it gets a copy. If the name is the
        // same, the position comes back as it was passed and the users stay untouched. Otherwise
        // the old use is removed before the new one is added, and the new member's position is
        // returned.
        int current = position;
        if (GetName(current) == word) {
            result = position;
        } else {
            RemovePositionUser(position, element);
            result = AddMemberWithUser(word, element);
        }
    } else {
        result = AddMemberWithUser(word, element);
    }
    SetSubset(remembered);
    return result;
}

int TRegistry::ReplaceMemberStrings(int position, QString nameText, const QString &oldText, const QString &newText,
                                    unsigned options)
{
    try {
        // The text is edited in the method's own copy, and without a replacement nothing is
        // renamed. Passing unique as true lets MakeUnique settle a clash of names, with no
        // question to the user as in RenameAsk.
        if (!ReplaceWordsCase(nameText, oldText, newText, (options & frMatchCase) != 0))
            return 0;
        RenameMember(position, nameText, true);
        Services().ElementWindow().SetElementReload(false);
        return 1;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error replacing member text"), &e);
        return 0;
    }
}

bool TRegistry::FilterMember(int position, int &Count)
{
    if (position < 1 || IsDeleted(position))
        return false;
    const QString oldName = GetName(position);
    QString name = oldName;
    if (!FilterString(name, true, Count))
        return false;
    // The old name serves both as the text and as the search text, so the replacement swaps the
    // full name: "abc" is found in "abc" and becomes the filtered "abd".
    return ReplaceMemberStrings(position, oldName, oldName, name, 0) != 0;
}
