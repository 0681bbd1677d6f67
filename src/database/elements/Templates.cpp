// Templates of elements. An element may use a member of the template registry
// (its Template field, the element a user of the member); the template's
// components show merged with the element's own. A template can also be baked
// into an element (imposed), merged into it, appended to it or detached.
#include "database/Database.h"
#include "database/FileScopes.h"

#include "components/ComponentData.h"
#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "registries/text/TextRegistry.h"

#include <memory>

// Reads, changes and applies the template number kept in an element's record. TemplateOperation
// only clears that number to detach; otherwise it loads element and template as component data,
// builds a third set from them and saves it over the element. RemoveTemplateUsership runs this
// operation over the users of one template, relying on GetTemplate to confirm that each still
// holds it. CheckTemplate stands apart and repairs a position that no longer names a usable
// template.
int TDatabase::GetTemplate(int ElementNo)
{
    try {
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        return record.EStatus == esDeleted ? 0 : record.Template;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error reading template for ") + ElementDescription(ElementNo), &e);
        return 0;
    }
}

void TDatabase::SetTemplate(int ElementNo, int Posit)
{
    try {
        TRecordsScope records(*this);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        // Setting the number already held neither counts as an act nor reaches the registry, but
        // the element window below is still told.
        if (record.Template != Posit) {
            ++SubsetOperationRecord.NOActs;
            MoveRecordUse(TemplateRegistry, ElementNo, record, &TItemInfo::Template, Posit);
        }
        TElementWindowServices &window = Services().ElementWindow();
        if (window.Exists() && window.TheElement() == ElementNo)
            window.SetTemplateUsed(record.Template);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set element template ") + QString::number(ElementNo), &e);
    }
}

void TDatabase::TemplateOperation(int ElementNo, int Template, TSubsetOp Operation)
{
    if (Operation == noDetachTemplate) {
        SetTemplate(ElementNo, 0);
        return;
    }
    if (!TemplateRegistry
        || (Operation != noImposeTemplate && Operation != noReplaceTemplate && Operation != noAddTemplate))
        return;
    // Template 0 means the element's own template when imposing, and nothing happens if it has
    // none. Merging and appending need a template named by the caller.
    if (Template == 0) {
        if (Operation != noImposeTemplate) {
            ErrorMsg(QStringLiteral("Cannot merge with empty template"));
            return;
        }
        Template = GetTemplate(ElementNo);
        if (Template == 0)
            return;
    }
    // A template whose format is 1 is merged into or appended to items only, and other templates
    // to non-items only. A mismatch returns without a message.
    if (Operation != noImposeTemplate) {
        int position = Template;
        const bool itemTemplate = TemplateRegistry->GetFormat(position) == 1;
        if (itemTemplate != IsItem(ElementNo))
            return;
    }
    // The flag tells the component code that a template operation builds
    // components; it never outlives the operation.
    struct TRunning {
        TRunning() { TemplateOperationRunning = true; }
        ~TRunning() { TemplateOperationRunning = false; }
    };
    try {
        // Being local to the try block, the flag is cleared before the handler reports an
        // exception. It is a plain bool and not a counter, so operations must not be nested: the
        // inner one would clear it for the outer.
        TRunning running;
        std::unique_ptr<TComponentData> element = NewComponentData(this);
        std::unique_ptr<TComponentData> templ = NewComponentData(this);
        std::unique_ptr<TComponentData> result = NewComponentData(this);
        element->Load(ElementNo);
        int32_t offset = TemplateRegistry->SlotFromPosition(Template);
        templ->LoadComponentData(0, QString(), offset);
        switch (Operation) {
        case noImposeTemplate: {
            result->CopyData(*templ, false);
            result->ImportContent(*element, mmApplyTemplate);
            result->ClearTemplateExtras(false);
            // The element counts once for the whole operation.
            const int acts = SubsetOperationRecord.NOActs;
            // The components become the element's own, so the link to the template is dropped.
            // SetTemplate may add an act, hence the restored count: 7 goes to 8, back to 7, and
            // ends at 8 with the increment after the save.
            SetTemplate(ElementNo, 0);
            SubsetOperationRecord.NOActs = acts;
            break;
        }
        case noReplaceTemplate:
            result->CopyData(*templ, false);
            result->ImportContent(*element, mmMergeTemplate);
            break;
        // Only noAddTemplate gets here, as the check at the top turned other values away. The
        // element is the base here, whereas the two cases above start from the template.
        default:
            result->CopyData(*element, true);
            result->AddComponents(*templ);
            break;
        }
        result->SetParentElement(ElementNo);
        result->Save(ElementNo);
        // The new set is registered before the old one is unregistered, so an object used by both
        // is not left without a user in between.
        result->RegisterObjects();
        element->UnRegisterObjects();
        for (TComponentData *data : {element.get(), templ.get(), result.get()})
            data->DisposeData();
        ++SubsetOperationRecord.NOActs;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding component data for element ") + ElementDescription(ElementNo), &e);
    }
}

void TDatabase::RemoveTemplateUsership(int Posit, bool Impose)
{
    try {
        if (!TemplateRegistry)
            return;
        // The users are collected up front because each operation below takes an element off the
        // template while the loop is still running.
        TQueue users(QString(), InMemory);
        if (TemplateRegistry->GetSiftedUserList(Posit, users) == 0)
            return;
        int position = Posit;
        TProgressBox box;
        box.Show((Impose ? QStringLiteral("Imposing template: ") : QStringLiteral("Detaching template: "))
                     + TemplateRegistry->GetName(position),
                 users.Size);
        for (int i = 1; i <= users.Size; ++i) {
            const int user = users.GetItem(i);
            // Checked again for each user at its turn. An element listed twice is handled once,
            // since its template is 0 after the first time.
            if (!IsDeleted(user) && GetTemplate(user) == Posit)
                TemplateOperation(user, Posit, Impose ? noImposeTemplate : noDetachTemplate);
            if (i % 150 == 0)
                box.ShowDone(i);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error removing template users"), &e);
    }
}

bool TDatabase::CheckTemplate(int &Posit, int T, QString &ErrorStr, const QString &TempType)
{
    TTemplateRegistry *templates = TemplateRegistryExt();
    if (Posit == 0 || !templates)
        return false;
    // A position from 1 to LastPosition that is not deleted is left alone. With LastPosition 40,
    // position 55 goes on to the repair below.
    if (Posit >= 1 && Posit <= TemplateRegistry->LastPosition && !TemplateRegistry->IsDeleted(Posit))
        return false;
    Posit = templates->AddPredefinedTemplate(T);
    int found = 0;
    // The template found under the predefined name takes precedence over the position
    // AddPredefinedTemplate returned. True tells the caller that Posit was changed and a line
    // added to ErrorStr.
    if (TemplateRegistry->FindPosition(PredefinedTemplateName(T), found)) {
        Posit = found;
        ErrorStr += QStringLiteral("\r\nMissing ") + TempType + QStringLiteral(" template replaced with \"")
                    + TemplateRegistry->GetShortName(found) + u'"';
        return true;
    }
    if (Posit != 0) {
        Posit = 0;
        ErrorStr += QStringLiteral("\r\nDeleted ") + TempType + QStringLiteral(" template");
        return true;
    }
    return false;
}
