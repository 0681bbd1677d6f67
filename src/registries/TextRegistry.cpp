/*
 * Finds or adds registry members by their text and turns stored texts into plain ones. Methods
 * that touch the files directly open them first and hand the flag from the opening to the closing.
 * Failures in storing a title or converting a text are reported here and do not reach the caller.
 */
#include "registries/TextRegistry.h"

#include "components/ComponentData.h"
#include "core/Messages.h"

int TTextRegistry::SetTitle(int titlePosition, const QString &title, int element)
{
    try {
        return ReplaceMember(titlePosition, title, element);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot store title in the text registry\r\nTitle=") + title
                        + QStringLiteral("\r\nElement=") + QString::number(element),
                    &e);
        return 0;
    }
}

void TTextRegistry::SaveHTMLToBestPosition(const QString &Source, const QString &MemberName, int &TheTextPosit,
                                           int &TheTextSlot)
{
    TheTextPosit = 0;
    if (MemberName.isEmpty())
        return;
    bool opened = false;
    OpenRegistryFiles(opened);
    int index = 0;
    // The index from the lookup serves both outcomes: it leads to the position of a member found,
    // or tells AddNewMember where to work.
    TheTextPosit = FindIndexExt(MemberName, index) ? GetPosition(index) : AddNewMember(index, MemberName, 0);
    CloseRegistryFiles(opened);
}

void TTextRegistry::MakeSimpleText(int Posit)
{
    if (Posit == 0 || CheckPosition(Posit))
        return;
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        TRegistryMemberRecord record = ReadMemberRecord(Posit);
        // The count is lowered from 1 to 0 only in this copy, which DeleteMemberFiles judges by;
        // the stored user count stays 1.
        TRegistryMemberRecord forDeletion = record;
        if (forDeletion.UserCount == 1)
            forDeletion.UserCount = 0;
        if (DeleteMemberFiles(Posit, forDeletion)) {
            // Read again so that anything the deletion changed in the stored record is not
            // overwritten with the older copy.
            record = ReadMemberRecord(Posit);
            record.Format = 3;
            record.Slot = 0;
            record.SlotData = 0;
            WriteMemberRecord(Posit, record);
        }
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error converting texts to plain format"), &e);
    }
}

int TTemplateRegistry::AddPredefinedTemplate(int Template)
{
    const QString name = PredefinedTemplateName(Template);
    if (RecovRegistry || name.isEmpty())
        return 0;
    bool opened = false;
    OpenRegistryFiles(opened);
    int index = 0, position = 0;
    if (FindIndexExt(name, index)) {
        position = GetPosition(index);
    } else {
        position = AddNewMember(index, name, 0);
        // Only a member just added gets format 3; one found by name keeps the format it has.
        if (position != 0)
            SetFormat(position, 3);
    }
    CloseRegistryFiles(opened);
    return position;
}
