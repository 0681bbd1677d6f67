// Templates in the element window: applying, merging and adding a template,
// detaching and imposing it, the source view, saving templates to the
// registry, to the record and to template files, pasting them, the template
// flags, the built-in layouts and the templates chosen for new elements.
#include "elementwindow/ElWind.h"

#include "components/templates/TemplateElWind.h"
#include "components/templates/TemplateLayouts.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/InputDialogs.h"
#include "core/files/FileCopy.h"
#include "core/Messages.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/editing/EditingScopes.h"
#include "elementwindow/editing/LayoutRules.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/SafeWrite.h"
#include "platform/widgets/ModalPresenter.h"
#include "registries/Concept.h"
#include "registries/templates/TemplateRegistry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"

#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>

namespace {

TTemplateRegistry *templates()
{
    TDatabase *db = OpenCollection();
    return db ? db->TemplateRegistryExt() : nullptr;
}

// The open dialog for a template file, in folder; empty when cancelled.
QString chooseTemplateFile(const QString &folder)
{
    QFileDialog dialog(ElWind() ? ElWind()->DialogOwner() : nullptr, QStringLiteral("Select a template file"), folder,
                       QStringLiteral("Template file (*.TPL *.tpl)"));
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("TPL"));
    // This is only a proposal in the name field: in ExistingFile mode the dialog does not accept a
    // name that is not on the disk.
    dialog.selectFile(QStringLiteral("Noname.tpl"));
    if (ShowModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

// ---- Using a template ----

void TElWind::NewTemplate(int Posit, int Mode)
{
    if (FTheElement == 0)
        return;
    try {
        // Scripts and players act on the components that are about to be destroyed, so they end
        // first.
        StopScripts();
        ClosePlayers();
        // Position 0 stands for no template. It needs no type check, and Mode plays no part in it.
        if (Posit == 0) {
            DetachTemplate();
            return;
        }
        // UseTemplate reads the element back from the collection, so text still only in the window
        // would be missing from the result. Saving before the question also keeps that text when
        // the user refuses the template.
        SaveComponents();
        if (!ConfirmTemplateType(Posit))
            return;
        EmployTemplate(Posit, Mode);
        // EmployTemplate leaves the window without component widgets; the reload flag and then
        // MyActivate bring the element back on screen.
        SetElementReload(true);
        AdjustTitle();
        MyActivate(false);
        SetLearnFocus();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot load template"), e);
    }
}

bool TElWind::ConfirmTemplateType(int Posit)
{
    try {
        TDatabase *db = OpenCollection();
        TTemplateRegistry *reg = templates();
        // True means go on. It is also the answer when there is nothing to compare with, and after
        // an error, so a failed check does not block the template.
        if (!db || !reg)
            return true;
        // GetFormat works on a copy, so that Posit is still the number passed in when MemberStr
        // uses it below.
        int p = Posit;
        const int templateType = reg->GetFormat(p);
        const TElementType elementType = db->GetElementType(FTheElement);
        // A template of type etTemplate fits every element. Otherwise the types must be equal: an
        // item template on a topic leads to the question, on an item it does not.
        if (templateType == elementType || templateType == etTemplate)
            return true;
        const QString text = QStringLiteral("Template type differs from the element type:\r\n\r\nElement type: ")
                             + ElementTypeName(elementType) + QStringLiteral("\r\nTemplate type: ")
                             + ElementTypeName(templateType) + QStringLiteral("\r\n") + reg->MemberStr(Posit)
                             + QStringLiteral("\r\n") + ElementText(FTheElement)
                             + QStringLiteral("\r\n\r\nAccept template anyway?");
        return AskYesNo(text) == mrYes;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error verifying template type"), e);
        return true;
    }
}

bool TElWind::EmployTemplate(int Posit, int Mode)
{
    if (FTheElement == 0 || Posit == 0)
        return false;
    try {
        // The widgets go before UseTemplate replaces the data they show; SaveComponents then
        // stores the new data.
        DestroyQVComponents();
        UseTemplate(Posit, Mode);
        SaveComponents();
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error employing template #") + QString::number(Posit), e);
        return false;
    }
}

void TElWind::UseTemplate(int Posit, int Mode)
{
    TDatabase *db = OpenCollection();
    TTemplateRegistry *reg = templates();
    if (!db || !reg)
        return;
    const int E = FTheElement;
    // The three sets are worked on apart from the window: the stored element, the template and the
    // outcome. ComponentData is replaced only once the outcome is complete, so an error while
    // combining leaves it untouched.
    auto own = NewComponentData(db);
    auto templ = NewComponentData(db);
    auto result = NewComponentData(db);
    try {
        // An element with no stored components takes part as an empty set with default parameters.
        if (!own->Load(E)) {
            own->DisposeData();
            own->SetParentElement(E);
            own->SetDefaultElementParameters();
        }
        int32_t slot = reg->SlotFromPosition(Posit);
        // A missing slot or a failed load makes the element's own data stand in for the template.
        // The test for a negative slot comes first so that such a slot is never loaded.
        if (slot < 0 || !templ->LoadComponentData(0, QString(), slot))
            templ->CopyData(*own, true);
        TModifyStatus flags = ModifyFlags(modSource);
        switch (Mode) {
        // Applying starts from the template and fills in the element's content, so the layout is
        // the template's. With modSource alone, the flags ask for no detaching, and the template
        // is attached further down.
        case tmApply:
            result->CopyData(*templ, true);
            result->ImportContent(*own, mmApplyTemplate);
            break;
        case tmMerge:
            result->CopyData(*templ, true);
            result->ImportContent(*own, mmMergeTemplate);
            // The merged view becomes the element's own data: it takes the
            // uses of what it shows, and no template stays attached.
            flags = modImposeOnSource | modDetach;
            break;
        default: {
            result->CopyData(*own, true);
            // Adding keeps the element's components in front and appends the template's. With 3 of
            // its own and 2 from the template, first is 4 and the loop registers 4 and 5 only; the
            // parent is set before that so the uses are recorded for this element.
            const int first = result->DComponentNo() + 1;
            result->AddComponents(*templ);
            result->SetParentElement(E);
            for (int n = first; n <= result->DComponentNo(); ++n)
                result->RegisterComponentObjects(n);
            break;
        }
        }
        ComponentData->DisposeData();
        ComponentData->CopyData(*result, true);
        ComponentData->SetParentElement(E);
        ComponentData->ParentElWind = this;
        // ImposeTemplateData refuses to work unless LoadedElement matches the shown element, so it
        // has to be set together with the data.
        LoadedElement = E;
        // Only applying ties the element to the template. Merging asks for detaching through its
        // flags, and adding leaves the attachment as it was.
        if (Mode == tmApply)
            AttachTemplate(Posit);
        // Flags left from earlier edits are cleared first, so that exactly those chosen for this
        // mode remain.
        SetModified(0);
        SetModified(flags);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot use template"), e);
    }
    // The catch does not leave the method, so the working copies are disposed of after success and
    // failure alike.
    own->DisposeData();
    templ->DisposeData();
    result->DisposeData();
}

void TElWind::DetachTemplate()
{
    if (FTheElement == 0)
        return;
    SaveComponents();
    DestroyQVComponents();
    AttachTemplate(0);
    // Pending edits were saved above, while the template was still attached. Clearing the flags
    // here keeps them from being stored again for the element without a template.
    SetModified(0);
    LoadComponents();
    // This has to follow LoadComponents, which fills ComponentData anew.
    ComponentData->ClearTemplateExtras(false);
}

void TElWind::ImposeTemplate(bool QueryOverwrite, bool QueryDetach)
{
    if (FTheElement == 0)
        return;
    try {
        // The number is kept because ImposeTemplateData detaches the template; it is needed again
        // if the user wants the template to stay.
        const int T = FTemplateUsed;
        if (T == 0) {
            if (QueryOverwrite)
                InfoMsg(QStringLiteral("This element has no template attached"));
            return;
        }
        if (QueryOverwrite) {
            int p = T;
            const QString name = templates() ? templates()->GetName(p) : QString();
            if (AskYesNo(QStringLiteral("Overwrite source data with the current template?\r\nTemplate=") + name)
                != mrYes)
                return;
        }
        ImposeTemplateData();
        // The template is already detached at this point, so refusing means attaching it again.
        // With QueryDetach false nothing is asked and it stays detached, which ApplyInsertTemplate
        // relies on before it attaches a similar one.
        if (QueryDetach && AskYesNo(QStringLiteral("Detach the template?")) != mrYes)
            AttachTemplate(T);
        else if (!QueryDetach)
            return;
        SetModified(0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error imposing the template"), e);
    }
}

void TElWind::ImposeTemplateData()
{
    // If the loaded data belonged to another element, saving it under this number would overwrite
    // the wrong source; a mismatch therefore ends the work here.
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0 || !ComponentData || FTemplateUsed == 0 || LoadedElement != FTheElement)
        return;
    try {
        TNoRegistryQuestions quiet;
        SaveComponents();
        const int E = FTheElement;
        // This is the element as stored before the imposition; it is needed only to know which
        // uses to release. If it cannot be loaded, it is emptied and there is nothing to release.
        auto stored = NewComponentData(db);
        if (!stored->Load(E))
            stored->DisposeData();
        ComponentData->SetParentElement(E);
        // The new uses are taken before the old ones are released, so a member found in both sets
        // is not without a user in between.
        ComponentData->RegisterObjects();
        // Only the uses the element holds go: a member it let go of before
        // (a component relinked before this imposition) keeps its users.
        stored->UnRegisterHeldObjects();
        stored->DisposeData();
        ComponentData->ClearTemplateExtras(false);
        ComponentData->SetModified(true);
        AttachTemplate(0);
        // The flag is raised again after AttachTemplate, so it is up whatever attaching does to
        // it.
        ComponentData->SetModified(true);
        // The source is written through a separate copy under the element's number. The copy is
        // marked modified after CopyData, so that the flag is certainly set when Save runs.
        auto source = NewComponentData(db);
        source->SetParentElement(E);
        source->CopyData(*ComponentData, true);
        source->SetModified(true);
        source->Save(E);
        source->DisposeData();
        SetModified(0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error imposing template data"), e);
    }
}

void TElWind::SetSourceView(bool TurnOn)
{
    if (ViewSource == TurnOn)
        return;
    try {
        // Edits are saved while ViewSource still has the value under which they were made; then
        // the flag changes and the element is loaded under the new one.
        SaveComponents();
        ViewSource = TurnOn;
        // The check mark is set here so that it also follows calls that do not come from the menu.
        FForm->MISwapSourceView->setChecked(TurnOn);
        SetElementReload(true);
        LoadComponents();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting source view"), e);
    }
}

// ---- Saving templates ----

int TElWind::SaveAsTemplate(bool WithObjects)
{
    TDatabase *db = OpenCollection();
    TTemplateRegistry *reg = templates();
    if (!db || !reg || FTheElement == 0)
        return 0;
    QString name = db->GetTitle(FTheElement);
    // The loop ends with a free name, with consent to replace, or with 0 when the user cancels.
    // Answering no asks again, with the refused name still in the field.
    for (;;) {
        if (!InputTextDefault(QStringLiteral("Template Registry"), QStringLiteral("Input template name"), name))
            return 0;
        int index = 0;
        // The registry is searched for the cleaned form of the name, while the message and the
        // saving use the name as typed.
        QString clean = name;
        TRegistry::CleanRegistryText(clean);
        if (!reg->FindIndexExt(clean, index))
            break;
        const int answer = AskYesNoCancel(QStringLiteral("Template ") + name + QStringLiteral(" already exists")
                                          + QStringLiteral("\r\n") + QStringLiteral("Do you want to replace?"));
        if (answer == mrYes)
            break;
        if (answer != mrNo)
            return 0;
    }
    return SaveAsNamedTemplate(name, WithObjects);
}

int TElWind::SaveAsNamedTemplate(const QString &Name, bool WithObjects)
{
    TTemplateRegistry *reg = templates();
    if (!reg)
        return 0;
    try {
        // The template is made from ComponentData, so what is still being typed has to be stored
        // there first.
        SaveComponents();
        const int Posit = reg->AddNamedTemplate(Name, FTheElement, *ComponentData, WithObjects);
        if (Posit == 0) {
            ErrorMsg(QStringLiteral("Error saving named template"));
            return 0;
        }
        // The element uses the new template from here on. The flags are cleared because its data
        // has just been saved.
        AttachTemplate(Posit);
        SetModified(0);
        return Posit;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error saving named template"), e);
        return 0;
    }
}

void TElWind::SaveTemplateAsDefault()
{
    TDatabase *db = OpenCollection();
    // A result of 0 means cancelled or failed, and then the concept is left alone.
    const int Posit = SaveAsTemplate(false);
    if (Posit == 0 || !db)
        return;
    // The change is made on a copy; the registry learns of it only through WriteConcept. For an
    // element that is not a topic, item or task, the template stays saved but no concept refers to
    // it.
    TConcept record = CurrentConcept;
    switch (db->GetElementType(FTheElement)) {
    case etTopic:
        record.TopicTemplate = Posit;
        break;
    case etItem:
        record.ItemTemplate = Posit;
        break;
    case etTask:
        record.TaskTemplate = Posit;
        break;
    default:
        return;
    }
    if (TConceptRegistry *concepts = db->ConceptRegistryExt())
        concepts->WriteConcept(CurrentConceptNo, record);
}

void TElWind::SaveTemplateFile()
{
    // The shown components, an element's or (in the template window) a
    // template's.
    SaveComponents();
    const QString path = Services().MainWindow().GetTemplateFile();
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path) && !AskOverwriteFile(path, path, QStringLiteral("template")))
        return;
    WriteTemplateFile(path);
}

bool TElWind::WriteTemplateFile(const QString &Path)
{
    try {
        // RewriteFile supplies the open device and the lambda fills it; an exception thrown while
        // writing ends in the message below and a result of false.
        RewriteFile(Path, [this](QIODevice &file) { ComponentData->WriteToTextFile(file); });
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot write components text to: ") + Path, e);
        return false;
    }
}

void TElWind::ChooseTemplateFile()
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    try {
        const QString path = chooseTemplateFile(db->DatabasePath() + QStringLiteral("/files"));
        if (!path.isEmpty() && QFileInfo::exists(path))
            LoadTemplateFile(path);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot load template from file"), e);
    }
}

bool TElWind::LoadTemplateFile(const QString &Path)
{
    try {
        QFile file(Path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        // The text is read once beforehand to find the member files it names and to ask about
        // them. A refusal therefore comes before any component is destroyed.
        const QStringList named = MemberFilesOfText(QString::fromUtf8(file.readAll()));
        if (!AllowMemberFiles(named))
            return false;
        // The first reading left the file at its end; without going back, the loader would find
        // nothing to read.
        file.seek(0);
        DestroyQVComponents();
        ComponentData->SetParentElement(FTheElement);
        ComponentData->ParentElWind = this;
        ComponentData->LoadFromTemplateFile(file);
        LoadedElement = FTheElement;
        UseElementParameters();
        // The new components count as a change to the element's own source. Their widgets are
        // created last, from data that is by then complete.
        SetModified(modSource);
        CreateComponents();
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot load template from: ") + Path, e);
        return false;
    }
}

void TElWind::PasteTemplateFromClipboard()
{
    TDatabase *db = OpenCollection();
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (!db || FTheElement == 0 || !mime || !mime->hasText())
        return;
    try {
        const QString text = mime->text();
        // Both questions come after saving and before anything is destroyed, so either refusal
        // leaves the element complete. The first is asked only when there are components to lose.
        SaveComponents();
        if (ComponentNo() > 0 && AskYesNo(QStringLiteral("Overwrite components?")) != mrYes)
            return;
        if (!AllowMemberFiles(MemberFilesOfText(text)))
            return;
        // The pair of carriage return and line feed has to be tried first, so that a Windows line
        // end counts once: otherwise one such break between two lines would yield an empty line
        // between them.
        QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        // The element's title line comes before its components.
        QString PastedTitle;
        for (const QString &line : lines) {
            const QString l = line.trimmed();
            if (l.startsWith(QLatin1String("Begin Component"), Qt::CaseInsensitive))
                break;
            // Only the lines before the first component are searched, so a line of the same form
            // inside a component is not taken for the title. The 6 is the length of the prefix:
            // "Title=Sea" gives "Sea".
            if (l.startsWith(QLatin1String("Title="), Qt::CaseInsensitive))
                PastedTitle = l.mid(6);
        }
        DestroyQVComponents();
        AttachTemplate(0);
        {
            // The element lets go of the members of its components.
            auto old = NewComponentData(db);
            // An element without stored components has nothing to release.
            if (old->Load(FTheElement))
                old->UnRegisterHeldObjects();
            old->DisposeData();
        }
        {
            // The block limits the silence to loading; saving and everything after it run without
            // this object.
            TNoRegistryQuestions quiet;
            ComponentData->SetParentElement(FTheElement);
            ComponentData->ParentElWind = this;
            ComponentData->LoadFromList(lines);
        }
        LoadedElement = FTheElement;
        SetModified(0);
        // As in ImposeTemplateData, a marked copy is saved as the element's source, here before
        // the widgets are built.
        auto source = NewComponentData(db);
        source->SetParentElement(FTheElement);
        source->CopyData(*ComponentData, true);
        source->SetModified(true);
        source->Save(FTheElement);
        source->DisposeData();
        UseElementParameters();
        CreateComponents();
        // Text without a title line leaves the element's title unchanged.
        if (!PastedTitle.isEmpty())
            db->SetTitle(FTheElement, PastedTitle);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot paste template from clipboard"), e);
    }
}

// ---- Built-in layouts ----

void TElWind::CreateTemplate(int TheType)
{
    if (FTheElement == 0)
        return;
    DestroyQVComponents();
    AttachTemplate(0);
    ComponentData->SetParentElement(FTheElement);
    ComponentData->ParentElWind = this;
    LoadedElement = FTheElement;
    ComponentData->SetPredefined(TheType);
    // The flags are cleared and set to the source alone, because the layout is to be the element's
    // own. Saving comes before the reload, or LoadComponents would bring back the old components.
    SetModified(0);
    SetModified(modSource);
    SaveComponents();
    SetElementReload(true);
    LoadComponents();
}

void TElWind::SetPredefinedLayout(int Kind, bool TryRegistry)
{
    // A template found for this kind wins and ends the method. Otherwise the built-in layout is
    // set and saved, but unlike CreateTemplate, this path does not call LoadComponents afterwards.
    if (TryRegistry && ApplyPredefinedTemplate(Kind))
        return;
    AttachTemplate(0);
    ComponentData->SetPredefined(Kind);
    SetModified(modSource);
    SaveComponents();
}

void TElWind::CreateClassicTemplate(TComponentType TextType, bool DoSound, bool DoImages)
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    try {
        DeleteAllComponents();
        const QSize area = ComponentAreaSize();
        const TClassicLayout l = ClassicLayout(area.width(), area.height(), DoSound, DoImages);
        // The lambda returns the number of the new component, and the callers below treat 0 as not
        // created.
        const auto add = [this](TComponentType type, const QRect &r) {
            return CreateNewComponent(type, r.x(), r.y(), r.width(), r.height());
        };
        // The question is created first in the emptied element and so becomes component 1, the one
        // that MakeCurrent(1) selects at the end.
        add(TextType, l.Question);
        // Only a component that was really created is turned into an answer; the sound below is
        // handled the same way, while the image stays part of the question.
        if (const int a = add(TextType, l.Answer))
            ComponentData->MakeAnswer(a);
        if (DoSound)
            if (const int s = add(ctSound, l.Sound))
                ComponentData->MakeAnswer(s);
        if (DoImages)
            add(ctImage, l.Image);
        ComponentData->SetAutoPlay(true);
        db->SetTitle(FTheElement, QString());
        SetElementType(etItem, false);
        MakeCurrent(1);
        SetModified(modSource);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error creating classic template"), e);
    }
}

void TElWind::CreateMCTTemplate(int AnswerNo)
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    try {
        DeleteAllComponents();
        const QSize area = ComponentAreaSize();
        // Each rectangle of the layout becomes one text component. The element was emptied before,
        // so the first rectangle is the component made current below.
        for (const QRect &r : MCTLayout(area.width(), area.height(), AnswerNo))
            CreateNewComponent(ctText, r.x(), r.y(), r.width(), r.height());
        db->SetTitle(FTheElement, QString());
        SetElementType(etItem, false);
        MakeCurrent(1);
        SetModified(modSource);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error creating MCT template"), e);
    }
}

// ---- Templates chosen for the element ----

int TElWind::ApplyInsertTemplate(bool Confirm, TComponentType CType)
{
    TTemplateRegistry *reg = templates();
    if (!reg || FTemplateUsed == 0)
        return mrNo;
    try {
        // The component about to be inserted is not among the existing ones yet, so it is added to
        // the count. With one image present and another coming, P is 2 and S is only what is
        // there.
        const int P = CountComponentType({ctImage}, true) + (CType == ctImage ? 1 : 0);
        const int S = CountComponentType({ctSound}, true) + (CType == ctSound ? 1 : 0);
        // The search starts from the template in use, and this variable also carries the template
        // found back for AttachTemplate.
        int similar = FTemplateUsed;
        const int answer = reg->GetSimilarTemplate(similar, P, S, Confirm);
        if (answer == mrYes) {
            SaveComponents();
            // The content becomes the element's own and the old template is detached without
            // questions; only then can the similar one be attached without losing what the element
            // shows.
            ImposeTemplate(false, false);
            DestroyQVComponents();
            AttachTemplate(similar);
            SetModified(0);
            // During a bulk operation the element is not redrawn and saved again here.
            if (!BulkOperationRunning) {
                RefreshElement();
                SaveComponents();
            }
        }
        return answer;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error matching similar template"), e);
        return mrNo;
    }
}

int TElWind::UseSimilarTemplate(int ElementNo, int &TemplateNo, bool Ask, bool FilledOnly)
{
    TTemplateRegistry *reg = templates();
    // The counts come from the components in this window, so for any element other than the shown
    // one the answer is no.
    if (!reg || ElementNo != FTheElement || FTheElement == 0)
        return mrNo;
    // The flag is passed on inverted: with FilledOnly true, empty components are left out of the
    // count.
    const int pictures = CountComponentType({ctImage}, !FilledOnly);
    const int sounds = CountComponentType({ctSound}, !FilledOnly);
    return reg->GetSimilarTemplate(TemplateNo, pictures, sounds, Ask);
}

void TElWind::ApplyTemplatePerRequest(int ElementNo, int InConcept)
{
    TDatabase *db = OpenCollection();
    TTemplateRegistry *reg = templates();
    if (!db || !reg || InConcept <= 0)
        return;
    try {
        TConceptRegistry *concepts = db->ConceptRegistryExt();
        if (!concepts)
            return;
        int position = InConcept;
        const TConcept record = concepts->GetConcept(position);
        // Starting from amNever means that nothing is applied unless GetConceptTemplate sets
        // another way.
        TAutoApply apply = amNever;
        // A concept without a template of the type prescribes the built-in one.
        int T = GetConceptTemplate(record, db->GetElementType(ElementNo), apply);
        // A deleted template counts as none, so the element keeps what it has.
        if (T > 0 && reg->IsDeleted(T))
            T = 0;
        if (T == 0 || apply == amNever)
            return;
        if (record.SimilarAutoApply != amNever) {
            // T goes in as the concept's template and may come back as a similar one. Yes uses
            // that one, cancel ends everything, and no goes on to the ordinary question below.
            const int similar = UseSimilarTemplate(ElementNo, T, record.SimilarAutoApply == amAsk, true);
            if (similar == mrYes) {
                // The choice is written to the collection and not attached in the window, whose
                // FTemplateUsed stays as it was; NewElementWithStandardTemplate compares the two
                // afterwards.
                db->SetTemplate(ElementNo, T);
                return;
            }
            if (similar == mrCancel)
                return;
        }
        // Any way of applying other than amNever, handled above, and amAsk goes ahead without a
        // question.
        if (apply == amAsk) {
            int p = T;
            if (AskYesNo(QStringLiteral("Do you want to apply this template\r\n") + reg->GetShortName(p)) != mrYes)
                return;
        }
        db->SetTemplate(ElementNo, T);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error applying template per request"), e);
    }
}

TModifyStatus TElWind::ModifyStatusForChange(bool ImposeOnSource, bool TemplateOnly)
{
    // Without a template there is only the element itself to change, so nothing is asked.
    if (FTemplateUsed == 0)
        return ModifyFlags(modSource);
    if (ImposeOnSource)
        return ModifyFlags(modImposeOnSource);
    QString choice;
    ShowChoices(QStringLiteral("What do you want to change?"), {QStringLiteral("L"), QStringLiteral("G")}, choice,
                {QStringLiteral("Modify only this &element"), QStringLiteral("Modify &all elements using this template")});
    // Only "G" reaches the other elements. Any other outcome, including a choice left empty,
    // changes this element alone and detaches it. TemplateOnly decides whether the element's own
    // source is left out of the wider change.
    if (choice == QLatin1String("G"))
        return TemplateOnly ? ModifyFlags(modImposeOnTemplate) : TModifyStatus(modImposeOnSource | modImposeOnTemplate);
    return modImposeOnSource | modDetach;
}

void TElWind::DeleteListedComponents(const QList<bool> &Flags)
{
    try {
        // The shown components first become the element's own and the template is let go, so that
        // the removal concerns this element only.
        ImposeTemplateData();
        TNoRegistryQuestions quiet;
        // Components are numbered from 1 and flags from 0. Removal runs backwards because later
        // components move down: with 2 and 3 flagged, removing 2 first would make the old 3 the
        // new 2, and the next step would hit the old 4.
        for (int n = std::min(int(Flags.size()), ComponentNo()); n >= 1; --n)
            if (Flags[n - 1])
                RemoveComponent(n);
        // After a removal the remembered number could point to a different component.
        TitleComponent = 0;
    } catch (const std::exception &e) {
        ErrorMsg(QStringLiteral("Error deleting listed component"));
    }
}

// ---- Menu ----

void TElWind::ApplyTemplate()
{
    TTemplateRegistry *reg = templates();
    if (!reg || FTheElement == 0 || int(QuorvalenLevel()) < 2 || reg->GetLastPosition() < 1)
        return;
    // The registry window calls NewTemplate when a template is accepted.
    requestTemplate(lsTemplateApply);
}

void TElWind::MIAddTemplateClick()
{
    if (FTheElement != 0)
        requestTemplate(lsTemplateAdd);
}

void TElWind::requestTemplate(TCallerType kind)
{
    // The registry window has to be open before RegistryWindowOf can return it. It is given this
    // window and the element so that the choice can come back to them, along with the template now
    // in use.
    if (!Services().MainWindow().OpenReg(rtTemplate))
        return;
    if (TRegistryForm *form = RegistryWindowOf(rtTemplate))
        form->OpenRegistryLink(kind, this, FTheElement, 0, FTemplateUsed);
}

void TElWind::ToggleExtrasFlag(int Bit)
{
    // Only bits 0 to 3 are accepted. The exclusive or flips one and leaves the others: with extras
    // at 5, bit 1 gives 7 and bit 2 gives 1.
    if (!ComponentData || Bit < 0 || Bit > 3)
        return;
    ComponentData->ElementParameters.SetExtras(TExtrasSet(ComponentData->ElementParameters.Extras() ^ (1u << Bit)));
    SetModified(modTemplate | modSource);
    RefreshElement();
}

void TElWind::SetTemplateMenu()
{
    // Detaching, imposing and the source view make sense only with a template attached, so these
    // three entries depend on it.
    const bool has = FTemplateUsed != 0;
    FForm->MISwapSourceView->setCheckable(true);
    FForm->MISwapSourceView->setChecked(ViewSource);
    FForm->MIDetachTemplate->setEnabled(has);
    FForm->MIImposeTemplate->setEnabled(has);
    FForm->MISwapSourceView->setEnabled(has);
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    // The clipboard may supply no data object at all, so the pointer is tested before its text.
    FForm->MIPasteTemplate1->setEnabled(mime && mime->hasText());
    // The empty key sequence takes the shortcut away while no template is attached.
    FForm->MIImposeTemplate->setShortcut(has ? QKeySequence(QStringLiteral("Ctrl+Shift+F2")) : QKeySequence());
}

void TElWind::NewElementWithStandardTemplate(int element)
{
    TDatabase *db = OpenCollection();
    if (!db || element <= 0)
        return;
    NewElement(element);
    // The window may not have moved to the new element, or the element may already have a
    // template; in both cases the built-in layout must not overwrite anything.
    if (FTheElement != element || db->GetTemplate(element) != 0)
        return;
    // The built-in layout of the type becomes the element's own components:
    // a field to type in whatever the template registry holds.
    CreateTemplate(db->GetElementType(element) == etItem ? tmpWebItem : tmpWeb);
    // The current concept group's template comes on top only where the
    // group applies it to new elements.
    ApplyTemplatePerRequest(element, CurrentConceptNo);
    // ApplyTemplatePerRequest records a template only in the collection. If that differs from the
    // one the window uses, the element is loaded again to show it.
    if (FTheElement == element && db->GetTemplate(element) != FTemplateUsed) {
        SetElementReload(true);
        MyActivate(false);
    }
}
