// The components' links to registry members: the owner's uses of them,
// replacing a component's member, the registry of a component, and removing
// content or components together with their uses.
#include "components/ComponentData.h"

#include "components/ComponentRecords.h"
#include "core/Messages.h"
#include "core/numeric/Queue.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "registries/lexicon/Lexicon.h"
#include "registries/Registry.h"

using F = TComponentField;

namespace {

QString number(int n) { return QString::number(n); }

} // namespace

// Null without a database or for rtNone; callers test for it and then skip the registry work.
TRegistry *TComponentData::registry(TRegistryType rtype) const
{
    return FDb && rtype != rtNone ? FDb->RegistryFromRType(rtype) : nullptr;
}

// ---- Uses ----

void TComponentData::moveComponentUses(int n, bool add)
{
    // Goes through the member fields that the component's type has and adds or removes
    // FParentElement as a user of each member. A position of 0 means no member and is skipped.
    // FRegistered is left to the caller.
    const TComponentDataRecord &s = Directory(n);
    for (const TMemberUse &use : MemberUses(s.TheType)) {
        TRegistry *r = registry(use.Registry);
        int position = field(n, use.Field, 0);
        if (!r || position == 0)
            continue;
        // The registry may change the position it is handed, so the old value is kept for
        // comparison and the record is written only on a difference.
        const int asked = position;
        if (add)
            r->AddPositionUser(position, FParentElement);
        else
            r->RemovePositionUser(position, FParentElement);
        // A redirected or deleted member comes back corrected.
        if (position != asked)
            putField(n, use.Field, position);
    }
}

void TComponentData::RegisterComponentObjects(int n)
{
    moveComponentUses(n, true);
}

void TComponentData::UnRegisterComponentObjects(int n)
{
    moveComponentUses(n, false);
}

void TComponentData::moveAllUses(bool add)
{
    // The background image belongs to the element rather than to a component, so the loop below
    // would miss it. Its position is written back because the registry may correct it.
    if (TRegistry *images = registry(rtImage)) {
        int background = ElementParameters.Background();
        if (add)
            images->AddPositionUser(background, FParentElement);
        else
            images->RemovePositionUser(background, FParentElement);
        ElementParameters.SetBackground(background);
    }
    for (int n = 1; n <= FCount; ++n)
        moveComponentUses(n, add);
    // From here on the flag tells replaceComponents and AddComponents whether they have uses to
    // keep in step.
    FRegistered = add;
}

void TComponentData::RegisterObjects() { moveAllUses(true); }

void TComponentData::UnRegisterObjects() { moveAllUses(false); }

void TComponentData::UnRegisterHeldObjects()
{
    // Removes a use only where this element is found among the member's users, for data whose uses
    // may be registered just in part. The list is read again for each field, so a member held by
    // two components is checked both times.
    const auto release = [this](TRegistry *r, int &position) {
        if (!r || position == 0)
            return;
        // A member of many uses keeps them in a users file, from which only a
        // listed user is taken: the (long) list need not be read here.
        if (r->GetUserCount(position) <= MaxChainUsers) {
            TQueue users(QString(), InMemory);
            r->GetFullUserList(position, users);
            if (!users.InQueue(FParentElement))
                return;
        }
        r->RemovePositionUser(position, FParentElement);
    };
    // Works on copies: corrected positions are not written back here, unlike in moveComponentUses.
    int background = ElementParameters.Background();
    release(registry(rtImage), background);
    for (int n = 1; n <= FCount; ++n)
        for (const TMemberUse &use : MemberUses(Directory(n).TheType)) {
            int position = field(n, use.Field, 0);
            release(registry(use.Registry), position);
        }
    FRegistered = false;
}

// ---- Replacing members ----

bool TComponentData::replaceMember(int n, TComponentField f, TRegistryType rtype, int Posit)
{
    // Returns true only when the field was changed; a type without this field and an unchanged
    // position both give false, with nothing touched.
    if (ComponentFieldOffset(Directory(n).TheType, f) < 0)
        return false;
    int old = field(n, f, 0);
    if (Posit == old)
        return false;
    FModified = true;
    // Going from member 5 to member 8 takes the element off 5 and puts it on 8. The field is
    // written last because AddPositionUser may correct the position, and the corrected one must be
    // stored.
    int position = Posit;
    if (TRegistry *r = registry(rtype)) {
        r->RemovePositionUser(old, FParentElement);
        r->AddPositionUser(position, FParentElement);
    }
    putField(n, f, position);
    return true;
}

// False can mean an unchanged position, a type without text or a reported failure, so it is no
// proof of an error.
bool TComponentData::SetTextItem(int n, int Posit)
{
    try {
        return replaceMember(n, F::TextItem, rtText, Posit);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set text item #") + number(Posit), &e);
        return false;
    }
}

bool TComponentData::SetImageItem(int n, int Posit) { return replaceMember(n, F::ImageItem, rtImage, Posit); }
bool TComponentData::SetSoundItem(int n, int Posit) { return replaceMember(n, F::SoundItem, rtSound, Posit); }
bool TComponentData::SetVideoItem(int n, int Posit) { return replaceMember(n, F::VideoItem, rtVideo, Posit); }
bool TComponentData::SetOLEItem(int n, int Posit) { return replaceMember(n, F::OLEItem, rtOLE, Posit); }

// Scripts and programs share the field ScriptItem but live in different registries. The type test
// keeps a script position out of a binary component, which the field check in replaceMember could
// not tell apart.
bool TComponentData::SetScriptItem(int n, int Posit)
{
    return Directory(n).TheType == ctScript && replaceMember(n, F::ScriptItem, rtScript, Posit);
}

bool TComponentData::SetProgramItem(int n, int Posit)
{
    return Directory(n).TheType == ctBinary && replaceMember(n, F::ScriptItem, rtBinary, Posit);
}

// RType picks the field to set, whatever the component's main member is: rtText on a sound
// component sets its text, not its sound. Registry types not listed give false.
bool TComponentData::SetComponentItem(int n, int Posit, int RType)
{
    try {
        switch (RType) {
        case rtText: return SetTextItem(n, Posit);
        case rtFont: return SetFontItem(n, Posit);
        case rtImage: return SetImageItem(n, Posit);
        case rtSound: return SetSoundItem(n, Posit);
        case rtVideo: return SetVideoItem(n, Posit);
        case rtScript: return SetScriptItem(n, Posit);
        case rtBinary: return SetProgramItem(n, Posit);
        case rtOLE: return SetOLEItem(n, Posit);
        default: return false;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get component #") + number(n) + QStringLiteral(" item number"), &e);
        return false;
    }
}

// ---- The registry of a component ----

TRegistry *TComponentData::GetPrimaryRegistry(int n) const
{
    return registry(RTypeFromCompNo(n));
}

TRegistryType TComponentData::RTypeFromCompNo(int n) const
{
    return RegistryTypeOfComponent(Directory(n).TheType);
}

// Empty when the component has no registry or no member. Unless the original is asked for, the
// name is passed through OneLineSpaces for display.
QString TComponentData::GetRegisteredName(int n, bool original) const
{
    try {
        TRegistry *r = GetPrimaryRegistry(n);
        int position = GetComponentItem(n);
        if (!r || position == 0)
            return QString();
        QString name = r->GetShortName(position);
        if (!original)
            OneLineSpaces(name);
        return name;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get registered name of component #") + number(n), &e);
        return QString();
    }
}

// 0 stands for no member, no registry or a reported failure.
int TComponentData::GetFormat(int n) const
{
    try {
        int position = GetComponentItem(n);
        TRegistry *r = GetPrimaryRegistry(n);
        return r && position != 0 ? r->GetFormat(position) : 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get component file format"), &e);
        return 0;
    }
}

int TComponentData::ObjectUseCount(int RType, int Posit) const
{
    try {
        int count = 0;
        for (int n = 1; n <= FCount; ++n)
            count += GetComponentItem(n) == Posit;
        // The element's title uses a text member too: a text shown in two components that is also
        // the title counts 3.
        if (RType == rtText && FDb && FParentElement > 0 && Posit == FDb->GetTitleItem(FParentElement))
            ++count;
        return count;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot count object use of components"), &e);
        return 0;
    }
}

// Stops at the first component with a member that does not list this element as its user, or with
// a text the lexicon does not know. Registries that are not there are passed over, so without a
// database the result is true.
bool TComponentData::VerifyRegistration()
{
    TRegistry *texts = registry(rtText);
    // The cast gives null when there is no lexicon, and the text check below is then left out.
    auto *lexicon = dynamic_cast<TLexiconRegistry *>(registry(rtLexicon));
    TRegistryFilesScope textFiles(texts), lexiconFiles(lexicon);
    for (int n = 1; n <= FCount; ++n) {
        const TComponentType type = Directory(n).TheType;
        bool passed = true;
        for (const TMemberUse &use : MemberUses(type)) {
            // The stylesheet is no part of the check.
            if (use.Registry == rtStyle)
                continue;
            TRegistry *r = registry(use.Registry);
            if (r && !r->IsRegistered(field(n, use.Field, 0), FParentElement, true))
                passed = false;
        }
        const int text = field(n, F::TextItem, 0);
        if (texts && lexicon && text != 0 && !lexicon->IsTextRegistered(*texts, text))
            passed = false;
        if (!passed)
            return false;
    }
    return true;
}

// Both components must have the field. No uses are moved: the two belong to the same element,
// which uses the same members after the swap as before.
bool TComponentData::swapField(int C1, int C2, TComponentField f)
{
    const int a = field(C1, f, 0), b = field(C2, f, 0);
    const bool both = ComponentFieldOffset(Directory(C1).TheType, f) >= 0
                      && ComponentFieldOffset(Directory(C2).TheType, f) >= 0;
    if (!both || a == b)
        return false;
    putField(C1, f, b);
    putField(C2, f, a);
    FModified = true;
    return true;
}

void TComponentData::SwapTextItems(int C1, int C2)
{
    try {
        swapField(C1, C2, F::TextItem);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot swap text items"), &e);
    }
}

void TComponentData::SwapFontItems(int C1, int C2) { swapField(C1, C2, F::FontItem); }

// Empties the member fields but keeps the components with their places. Uses have to be released
// before this, as the positions needed for that are gone afterwards.
void TComponentData::RemoveContent()
{
    FModified = true;
    for (int n = 1; n <= FCount; ++n) {
        const TComponentType type = Directory(n).TheType;
        const TComponentField main = MainMemberField(type);
        if (main != F::Count)
            putField(n, main, 0);
        // The main member of a sound is not its text, so the text has to be cleared separately.
        if (type == ctSound)
            putField(n, F::TextItem, 0);
    }
}

// ---- Deleting components ----

void TComponentData::DeleteComponent(int n)
{
    // The uses are released while the record still holds its positions, and the count is noted
    // before the component is disposed of.
    UnRegisterComponentObjects(n);
    const int last = FCount;
    DisposeComponent(n);
    // Closes the gap, component i being stored at index i - 1. Deleting 2 of 4 moves 3 to 2 and 4
    // to 3 and clears slot 4, so numbers kept elsewhere for later components are one too high
    // afterwards.
    for (int i = n; i < last; ++i)
        FDirectory[size_t(i - 1)] = std::move(FDirectory[size_t(i)]);
    if (last >= n)
        clearSlot(last);
    FModified = true;
}

void TComponentData::DeleteEmptyTypeComponents(TComponentType type)
{
    int n = 1;
    // The number advances only past a component that stays, because a deletion brings the next one
    // to the same number. With 2 and 3 both empty, the old 3 is checked as 2. FCount is read anew
    // on each round, since it shrinks on the way.
    while (n <= FCount) {
        if (Directory(n).TheType == type && GetComponentItem(n) == 0)
            DeleteComponent(n);
        else
            ++n;
    }
}
