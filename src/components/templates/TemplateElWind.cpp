/*
 * Runs an element window on a template registry member instead of an element. ShowTemplate guards
 * against being entered again and leaves the work to buildTemplate, which saves the old template,
 * empties the component data, loads the new one and creates its components. TemplatePosit ties the
 * methods together: saving and the element type both go to the member it names, so it may change
 * only after the old edits are written. ApplyPredefinedTemplate stands apart and works on the
 * ordinary element window.
 */
#include "components/templates/TemplateElWind.h"

#include "core/Messages.h"
#include "database/Database.h"
#include "elementwindow/ElWindForm.h"
#include "platform/Exceptions.h"
#include "registries/templates/TemplateRegistry.h"

#include <QAction>
#include <QPushButton>
#include <QScopeGuard>
#include <utility>

TTemplateElWind::TTemplateElWind(TElWindForm *form) : TElWind(form, true)
{
    // Called here because a virtual call made in the base constructor would not reach this
    // override.
    SetTemplateMenu();
}

TElWindForm *TTemplateElWind::CreateForm(QWidget *parent)
{
    return new TElWindForm(parent, true,
                           [](TElWindForm *form) { return std::make_unique<TTemplateElWind>(form); });
}

void TTemplateElWind::ShowTemplate(int Posit)
{
    if (FBuilding) {
        // A later request replaces an earlier one: if 7 and then 9 are asked for while 4 is being
        // built, 9 follows.
        FAskedMeanwhile = Posit;
        return;
    }
    {
        FBuilding = true;
        // The flag must fall before the call below, which would otherwise just be noted again, and
        // it must fall when buildTemplate throws too.
        const auto built = qScopeGuard([this] { FBuilding = false; });
        buildTemplate(Posit);
    }
    const int asked = std::exchange(FAskedMeanwhile, -1);
    if (asked >= 0 && asked != TemplatePosit)
        ShowTemplate(asked);
}

void TTemplateElWind::buildTemplate(int Posit)
{
    TElWindForm *form = Form();
    ResizeElWind();
    for (QWidget *w : {form->NavBar, form->LearnPanel, static_cast<QWidget *>(form->Learn),
                       static_cast<QWidget *>(form->AddNew), static_cast<QWidget *>(form->CancelShowAnswer)})
        w->hide();
    form->setWindowFlag(Qt::FramelessWindowHint, true);
    FTheElement = 0;
    form->show();
    if (Posit == 0) {
        TemplatePosit = 0;
        return;
    }
    try {
        THourglassScope busy(*this);
        MyDeactivate();
        InitElementVariables();
        SetElementState(stDisplay);
        // Must come before TemplatePosit changes and before the components are destroyed: it takes
        // the open editors' content and writes it to the member TemplatePosit still names.
        SaveComponents();
        TemplatePosit = Posit;
        DestroyQVComponents();
        TDatabase *db = OpenCollection();
        if (!db || !db->TemplateRegistry)
            throw EReadError(QStringLiteral("No template registry"));
        ComponentData->DisposeData();
        ComponentData->SetParentElement(0);
        int32_t at = db->TemplateRegistry->SlotFromPosition(Posit);
        // With a negative slot nothing is loaded and the window shows the data just emptied.
        if (at >= 0)
            ComponentData->LoadComponentData(0, QString(), at);
        // Unmodified, and nothing of the template shown before pending.
        SetModified(0);
        UseElementParameters();
        CreateComponents();
        OpenPlayers();
        SetElementState(stDisplay);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error loading template #") + QString::number(Posit));
    }
}

TElementType TTemplateElWind::GetElementType()
{
    TDatabase *db = OpenCollection();
    if (!db || !db->TemplateRegistry || TemplatePosit == 0)
        return etTopic;
    int position = TemplatePosit;
    return TElementType(db->TemplateRegistry->GetFormat(position));
}

void TTemplateElWind::SaveComponents()
{
    if (TemplatePosit == 0)
        return;
    // The editors go first, because SaveAsTemplate writes what ComponentData holds.
    SaveEditors();
    ComponentData->SaveAsTemplate(TemplatePosit);
}

// The type goes straight to the registry as the member's format byte, where GetElementType reads
// it back; the second argument is not used.
void TTemplateElWind::SetElementType(TElementType EType, bool)
{
    TDatabase *db = OpenCollection();
    if (db && db->TemplateRegistry && TemplatePosit != 0)
        db->TemplateRegistry->SetFormat(TemplatePosit, uint8_t(EType));
}

void TTemplateElWind::SetTemplateMenu()
{
    TElWindForm *f = Form();
    for (QAction *a : {f->MISaveAsTemplate, f->MISaveAsDefault, f->Savewithobjects1, f->MIApplyTemplate,
                       f->MIDetachTemplate, f->MIImposeTemplate, f->MIAddTemplate, f->MISwapSourceView,
                       f->MILoadTemplateFromFile, f->MIPasteTemplate1})
        a->setEnabled(false);
}

bool ApplyPredefinedTemplate(int Template)
{
    try {
        TDatabase *db = OpenCollection();
        TTemplateRegistry *templates = db ? db->TemplateRegistryExt() : nullptr;
        if (!templates)
            return false;
        const int position = templates->FindTemplateType(PredefinedTemplateName(Template), Template);
        if (position == 0 || !ElWind())
            return false;
        ElWind()->EmployTemplate(position, 0);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set predefined template"), &e);
        return false;
    }
}
