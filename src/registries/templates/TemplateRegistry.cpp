/*
 * Keeps element templates as registry members, with the components of a template saved as one
 * record in the component store. Saving takes a component set without a parent element, registers
 * its objects, writes it, and puts the offset and room that come back into the member's slot and
 * slot data. A stored template counts as a user of the objects it shows, so the old uses have to
 * be released when it is replaced or deleted. The search for a similar template works on names
 * alone. Methods that open the registry files pass their flag to the matching close, which lets
 * them call one another.
 */
#include "registries/templates/TemplateRegistry.h"

#include "components/ComponentData.h"
#include "core/Messages.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/files/Files.h"
#include "database/Database.h"
#include "database/elements/ComponentStore.h"

#include <memory>

TTemplateRegistry::TTemplateRegistry(TDatabase *owner, const QString &filename, bool predefined)
    : TRegistry(rtTemplate, filename, owner)
{
    // A registry that already has positions is left as it is, so a built-in template missing from
    // it is not put back here.
    if (predefined && GetLastPosition() == 0) {
        // The store's empty record comes first, so that no template lands at
        // its offset 0 in a collection whose files are still being made.
        if (Owner() && !FileExistsFast(ComponentFileName()))
            Owner()->CreateComponentFile();
        AddPredefinedTemplates();
    }
}

int TTemplateRegistry::AddNamedTemplate(const QString &name, int TheElement, const TComponentData &CData,
                                        bool WithObjects)
{
    bool opened = false;
    int result = 0;
    std::unique_ptr<TComponentData> copy;
    try {
        OpenRegistryFiles(opened);
        copy = NewComponentData(Owner());
        // The work is done on a copy, because dropping the parent and the content must not touch
        // the caller's set.
        copy->CopyData(CData, true);
        copy->SetParentElement(0);
        if (!WithObjects)
            copy->RemoveContent();
        // The new uses are registered before UnregisterTemplate releases the old ones, so an
        // object shown by both versions does not drop to zero uses in between.
        copy->RegisterObjects();
        const uint8_t type = TheElement != 0 && Owner() ? uint8_t(Owner()->GetElementType(TheElement)) : uint8_t(etTopic);
        int position = 0;
        if (FindPosition(name, position)) {
            UnregisterTemplate(position);
            const TRegistryMemberRecord record = ReadMemberRecord(position);
            int32_t at = record.Slot;
            // Slot data has 32 bits but the store takes a 16-bit room: 70000 is passed as 65535
            // and -1 as 0.
            uint16_t room = uint16_t(std::clamp<int32_t>(record.SlotData, 0, UINT16_MAX));
            if (copy->SaveComponentData(0, QString(), at, room)) {
                SetSlot(position, at);
                SetSlotData(position, room);
            }
            SetFormat(position, type);
            result = position;
        } else {
            // Offset -1 with room 0 stands for a record that has no place yet; the save fills in
            // both, and the member is added only after it succeeds.
            int32_t at = -1;
            uint16_t room = 0;
            if (copy->SaveComponentData(0, QString(), at, room)) {
                result = AddMemberSlotData(name, at, room);
                if (result != 0)
                    SetFormat(result, type);
            }
        }
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot add template"), &e);
        result = 0;
    }
    // Placed after the catch so that the copy is disposed of on failure too; it is null when its
    // creation threw.
    if (copy)
        copy->DisposeData();
    CloseRegistryFiles(opened);
    return result;
}

int TTemplateRegistry::AddPredefinedTemplate(int Template)
{
    const QString name = PredefinedTemplateName(Template);
    if (RecovRegistry || name.isEmpty())
        return 0;
    bool opened = false;
    OpenRegistryFiles(opened);
    int position = 0;
    // A member that already has the name is returned untouched, so changes made to a built-in
    // template survive.
    if (!FindPosition(name, position)) {
        std::unique_ptr<TComponentData> data = NewComponentData(Owner());
        data->SetPredefined(Template);
        position = AddNamedTemplate(name, 0, *data, false);
        // AddNamedTemplate was called with element 0 and has therefore stored etTopic as the
        // format, which is corrected here.
        if (position != 0)
            SetFormat(position, etTemplate);
        data->DisposeData();
    }
    CloseRegistryFiles(opened);
    return position;
}

void TTemplateRegistry::AddPredefinedTemplates()
{
    if (RecovRegistry)
        return;
    bool opened = false;
    OpenRegistryFiles(opened);
    // Each template is built in a set of its own: nothing of one (its
    // colour, say) carries over into the next.
    for (int t = tmpRTFItem; t <= tmpVideoTopic; ++t)
        AddPredefinedTemplate(t);
    CloseRegistryFiles(opened);
}

int32_t TTemplateRegistry::WriteTemplate(int Posit, TComponentData &MData, TComponentData &TData, bool Impose)
{
    bool opened = false;
    int32_t offset = -1;
    try {
        OpenRegistryFiles(opened);
        MData.RemoveContent();
        MData.ImportContent(TData, Impose ? mmImposeTemplate : mmUpdateTemplate);
        MData.SetParentElement(0);
        // As in AddNamedTemplate, the new uses are counted before those of TData are released.
        MData.RegisterObjects();
        TData.UnRegisterObjects();
        const TRegistryMemberRecord record = ReadMemberRecord(Posit);
        offset = record.Slot;
        uint16_t room = uint16_t(std::clamp<int32_t>(record.SlotData, 0, UINT16_MAX));
        MData.ClearTemplateExtras(false);
        MData.SetModified(true);
        // The save may move the record, so offset and room are passed by reference and written
        // back to the member once it succeeds.
        if (MData.SaveComponentData(0, QString(), offset, room)) {
            SetSlot(Posit, offset);
            SetSlotData(Posit, room);
        }
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot overwrite template data"), &e);
    }
    CloseRegistryFiles(opened);
    return offset;
}

// The record is loaded to learn which objects its components use. The record and the slot stay as
// they are, so this has to run before the slot is overwritten or the member deleted. A negative
// slot has no record and nothing to release.
void TTemplateRegistry::UnregisterTemplate(int Posit)
{
    bool opened = false;
    try {
        OpenRegistryFiles(opened);
        int32_t at = SlotFromPosition(Posit);
        if (at >= 0) {
            std::unique_ptr<TComponentData> data = NewComponentData(Owner());
            if (data->LoadComponentData(0, QString(), at))
                data->UnRegisterObjects();
            data->DisposeData();
        }
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error unregistering template"), &e);
    }
    CloseRegistryFiles(opened);
}

int TTemplateRegistry::FindTemplateType(const QString &NameStr, int TemplateType)
{
    try {
        int position = 0;
        // The name wins over the number: with a name found at 20 and TemplateType 3 the result is
        // 20, and 3 is tried only when the name is empty or unknown.
        if (!NameStr.isEmpty() && FindPosition(NameStr, position))
            return position;
        if (TemplateType >= 1 && TemplateType <= GetLastPosition() && !IsDeleted(TemplateType))
            return TemplateType;
        return 0;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error searching for a template"), &e);
        return 0;
    }
}

int TTemplateRegistry::findSimilarTemplate(const QString &name, const QString &P, const QString &S, QStringList &List)
{
    const auto add = [&List](const QString &found) {
        // Sorted by name, without duplicates.
        if (List.contains(found))
            return;
        auto at = std::lower_bound(List.begin(), List.end(), found);
        List.insert(at, found);
    };
    int position = 0;
    // Only a name with both parts, in either order, decides the round. For "Classic" with "
    // Picture2" and " Sound1" these are "Classic Picture2 Sound1" and "Classic Sound1 Picture2";
    // the names with one part are merely collected in List for a later choice.
    for (const QString &candidate : {name + P + S, name + S + P}) {
        if (FindPosition(candidate, position)) {
            add(GetShortName(position));
            return position;
        }
    }
    for (const QString &partial : {name + P, name + S}) {
        if (FindPosition(partial, position))
            add(GetShortName(position));
    }
    return 0;
}

bool TTemplateRegistry::offerSimilarTemplate(int Candidate, int &TemplateNo, bool Confirm)
{
    if (Candidate == 0)
        return false;
    if (Confirm) {
        try {
            int position = Candidate;
            // No and Cancel both count as a refusal of this candidate, so GetSimilarTemplate goes
            // on to its next round.
            if (AskYesNoCancel(QStringLiteral("Do you want to apply a similar template?\r\n") + GetShortName(position))
                != mrYes)
                return false;
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error matching templates"), &e);
            return false;
        }
    }
    TemplateNo = Candidate;
    return true;
}

int TTemplateRegistry::GetSimilarTemplate(int &TemplateNo, int PictureCount, int SoundCount, bool Confirm)
{
    if (TemplateNo == 0)
        return mrNo;
    int position = TemplateNo;
    const QString name = GetShortName(position);
    QString P = QStringLiteral(" Picture") + QString::number(PictureCount);
    QString S = QStringLiteral(" Sound") + QString::number(SoundCount);
    if (P == QLatin1String(" Picture0"))
        P.clear();
    if (S == QLatin1String(" Sound0"))
        S.clear();
    QStringList list;
    // The rounds go from exact to loose. Two pictures and one sound give " Picture2" and "
    // Sound1", then " Picture" and " Sound", then "P" and "S"; a part whose count is 0 stays empty
    // in all three.
    const QString rounds[3][2] = {{P, S},
                                  {P.isEmpty() ? P : QStringLiteral(" Picture"), S.isEmpty() ? S : QStringLiteral(" Sound")},
                                  {P.isEmpty() ? P : QStringLiteral("P"), S.isEmpty() ? S : QStringLiteral("S")}};
    for (const auto &round : rounds)
        if (offerSimilarTemplate(findSimilarTemplate(name, round[0], round[1], list), TemplateNo, Confirm))
            return mrYes;
    if (list.size() > 1 && Confirm) {
        try {
            const int chosen = ChooseFromList(QStringLiteral("Which template should be used?"), list);
            int found = 0;
            // The choice is 1-based, so 1 means list[0]; anything below 1 ends as mrCancel.
            if (chosen >= 1 && FindPosition(list[chosen - 1], found)) {
                TemplateNo = found;
                return mrYes;
            }
            return mrCancel;
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error chosing from template options"), &e);
            return mrNo;
        }
    }
    int candidate = 0;
    if (list.size() != 1 || !FindPosition(list.first(), candidate))
        return mrNo;
    if (!Confirm) {
        TemplateNo = candidate;
        return mrYes;
    }
    int at = candidate;
    // Unlike in the rounds, the answer is returned as given, so a Cancel reaches the caller.
    const int answer = AskYesNoCancel(QStringLiteral("Do you want to apply a similar template?\r\n") + GetShortName(at));
    if (answer == mrYes)
        TemplateNo = candidate;
    return answer;
}

bool TTemplateRegistry::DeleteMember(int Posit, bool confirm)
{
    bool impose = true;
    // Without confirm, or without users, no question is asked and impose stays true. An empty mode
    // or "C" leaves before anything has changed.
    if (confirm && GetUserCount(Posit) > 0) {
        QString mode;
        ChooseTemplateDeleteMode(mode);
        if (mode.isEmpty() || mode.toUpper() == QLatin1String("C"))
            return false;
        impose = mode.toUpper() == QLatin1String("I");
    }
    if (Owner())
        Owner()->RemoveTemplateUsership(Posit, impose);
    // Has to come before the inherited deletion, since it finds the component record through the
    // member's slot.
    UnregisterTemplate(Posit);
    return TRegistry::DeleteMember(Posit, confirm);
}
