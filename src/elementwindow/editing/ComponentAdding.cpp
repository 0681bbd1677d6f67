// Components coming into the shown element and going out of it: the add
// commands, a component drawn with the mouse, the component that receives
// inserted data, pasted pictures and sounds, deleting one, several or all
// components, and swapping question and answer.
#include "elementwindow/ElWind.h"

#include "components/ComponentEditor.h"
#include "components/web/Web.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "database/Database.h"
#include "elementwindow/editing/EditingScopes.h"
#include "elementwindow/editing/LayoutRules.h"
#include "elementwindow/ElWindForm.h"
#include "registries/Registry.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollArea>

// ---- Adding ----

bool TElWind::AddComponentExt(TComponentType TheType, TDisplayState TheState, TCreateType CreateType, double Fraction)
{
    if (!ComponentData || FTheElement == 0)
        return false;
    try {
        // Turns ctAsk into a definite placement; other values pass through unchanged. An empty
        // element cascades, the first component of its type is squeezed in (a sound with
        // ctSqueezeB, others with ctSqueezeR), and a bulk operation tiles without asking. So a
        // second image put beside a text and an image brings up the question, while a first sound
        // does not.
        if (CreateType == ctAsk) {
            if (ComponentNo() == 0)
                CreateType = ctCascade;
            else if (ComponentData->CountTypeComponents(TheType) == 0)
                CreateType = TheType == ctSound ? ctSqueezeB : ctSqueezeR;
            else if (BulkOperationRunning)
                CreateType = ctTile;
            else
                switch (AskYesNoCancel(QStringLiteral("Do you want to tile ") + ComponentTypeName(TheType).toLower()
                                       + QStringLiteral(" components?"))) {
                case mrYes:
                    CreateType = ctTile;
                    break;
                case mrNo:
                    CreateType = ctCascade;
                    break;
                // Cancel returns before the template is imposed or a component added, so the
                // element stays as it was.
                default:
                    return false;
                }
        }
        ImposeTemplate(false, false);
        if (!ComponentData->AddComponentExt(TheType, Fraction, CreateType))
            return false;
        SetModified(ModifyFlags(modSource));
        SetElementState(stDisplay);
        RefreshElement();
        // The added component is the last one, so ComponentNo() is its number. Its state is set
        // after the element-wide stDisplay, which would otherwise be applied on top of TheState.
        SetState(ComponentNo(), TheState);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding component"), e);
        return false;
    }
}

// Makes a text component from the rectangle drawn with the mouse. Dragging mode and the shadow are
// ended before the checks, so they also go away when nothing can be created.
void TElWind::CreateDrawnComponent(int X1, int Y1, int X2, int Y2)
{
    SetComponentDragging(false);
    HideShadow();
    if (!ComponentData || FTheElement == 0)
        return;
    if (ComponentNo() >= MaxComponents) {
        ErrorMsg(QStringLiteral("Too many components"));
        return;
    }
    try {
        // The mouse may be dragged up or to the left, so the two corners can come in any order.
        const QRect r = OrderedRect(X1, Y1, X2, Y2);
        const int n = CreateNewComponent(ctText, r.x(), r.y(), r.width(), r.height());
        if (n == 0) {
            ErrorMsg(QStringLiteral("Error creating new component"));
            return;
        }
        // A DefaultFontItem of zero means that no default is set, and the component keeps the font
        // it was created with.
        if (TDatabase *db = OpenCollection(); db && db->DefaultFontItem > 0)
            ComponentData->SetFontItem(n, db->DefaultFontItem);
        SetState(n, stEdit);
        MakeCurrent(n);
        SetModified(ModifyStatusForChange(ComponentData->SourceExtra(n), ComponentData->TemplateExtra(n)));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error creating new component"), e);
    }
}

// ---- The component that receives inserted data ----

void TElWind::ChooseInsertMode(int &CompNo, TComponentType CType, QString &Choice, bool Confirm, int &Posit)
{
    // Answers through its reference parameters. Choice becomes N (add a component), R (replace the
    // data in this component only), O (overwrite the member for its users) or empty. Empty with
    // CompNo set to 0 means cancelled; empty with CompNo kept means that the global overwrite was
    // declined. Posit receives the component's registry member, or 0 if it has none.
    Choice.clear();
    Posit = 0;
    try {
        if (CompNo == 0) {
            Choice = QStringLiteral("N");
            return;
        }
        Posit = ComponentData->GetComponentItem(CompNo);
        // A component without a member has nothing to lose, so it is filled without a question.
        if (Posit == 0) {
            Choice = QStringLiteral("R");
            return;
        }
        // Without confirmation existing data are not replaced; the new data go to a component of
        // their own.
        if (!Confirm) {
            Choice = QStringLiteral("N");
            return;
        }
        TRegistry *reg = ComponentData->GetPrimaryRegistry(CompNo);
        const int users = reg ? reg->GetUserCount(Posit) : 0;
        // A count of 0, also used when there is no registry, reads the same as a count of 1.
        const QString Users = users < 2 ? QStringLiteral("only one user") : QString::number(users) + QStringLiteral(" users");
        const QString member = reg ? reg->MemberStr(Posit) : QString();
        ShowChoices(QStringLiteral("How do you want to add data?"),
                    {QStringLiteral("N"), QStringLiteral("R"), QStringLiteral("O"), QStringLiteral("C")}, Choice,
                    {QStringLiteral("Create a &new component"),
                     QStringLiteral("&Local: Replace the object in Component #") + QString::number(CompNo),
                     QStringLiteral("&Global: Overwrite in ") + Users + QStringLiteral(" of ") + member,
                     QStringLiteral("&Cancel")});
        // A dialog that leaves Choice empty counts as Cancel. Zeroing CompNo makes
        // GetComponentToInsertExt return 0, which its callers take as nothing to insert.
        if (Choice == QLatin1String("C") || Choice.isEmpty()) {
            Choice.clear();
            CompNo = 0;
            return;
        }
        // Only a member with two or more users needs the second question, since overwriting it
        // changes other places too. Any answer but Yes clears Choice and leaves CompNo alone.
        if (Choice == QLatin1String("O") && users >= 2
            && AskYesNoDefaultNo(QStringLiteral("Are you sure?\r\nThis member will be replaced throughout your "
                                                "collection\r\nThere are ")
                                 + Users + QStringLiteral(" of ") + member)
                   != mrYes)
            Choice.clear();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine component overwrite mode"), e);
    }
}

// Returns the number of the component that is to receive the data, or 0 when the user cancels or
// something fails. Candidates are tried in this order: CompNo itself, the current component if
// empty, the first empty one, then the first one of the type. Overwrite tells the caller to
// rewrite the registry member instead of importing a new one; IsNew is set only when a component
// was added here.
int TElWind::GetComponentToInsertExt(int CompNo, TComponentType CType, bool Confirm, double Fraction,
                                     QString &ProposedName, bool &Overwrite, bool &IsNew)
{
    Overwrite = false;
    IsNew = false;
    if (!ComponentData || FTheElement == 0)
        return 0;
    try {
        if (ProposedName.isEmpty())
            ProposedName = WindowCaption();
        int P = 0;
        // CompNo counts only if it exists and has the wanted type. An image aimed at text
        // component 3 therefore falls through to the search below.
        if (CompNo >= 1 && CompNo <= ComponentNo() && ComponentData->GetType(CompNo) == CType) {
            P = CompNo;
        } else {
            // Empty components are returned without a question, and ProposedName stays as the
            // caller gave it or as the window caption.
            if (ValidCurrentComponent() && ComponentData->GetType(TheCurrentComponent) == CType
                && ComponentData->GetComponentItem(TheCurrentComponent) == 0)
                return TheCurrentComponent;
            if (const int empty = GetFirstEmptyComponent(1, {CType}))
                return empty;
            P = GetFirstComponent(1, {CType});
        }
        QString Choice;
        int Posit = 0;
        // P is passed by reference and comes back as 0 after a cancel, which then reaches the last
        // return.
        ChooseInsertMode(P, CType, Choice, Confirm, Posit);
        if (Choice == QLatin1String("O")) {
            Overwrite = true;
            return P;
        }
        if (Choice == QLatin1String("R")) {
            if (Posit != 0)
                if (TRegistry *reg = ComponentData->GetPrimaryRegistry(P)) {
                    int named = Posit;
                    // For CompNo 2 and a member named Cell the proposal is "Cell (2)"; MakeUnique
                    // then keeps it apart from names already in the registry.
                    ProposedName = reg->GetName(named) + QStringLiteral(" (") + QString::number(CompNo)
                                   + QStringLiteral(")");
                    reg->MakeUnique(ProposedName);
                }
            return P;
        }
        if (Choice == QLatin1String("N")) {
            // P is 0 here only when the element has no component of this type, so a template that
            // brings one may be offered. After Yes the search starts at the current component; if
            // it finds none, or after No, a component is added below.
            if ((CType == ctImage || CType == ctSound) && P == 0) {
                const int answer = ApplyInsertTemplate(Confirm, CType);
                if (answer == mrCancel)
                    return 0;
                if (answer == mrYes)
                    if (const int found = GetFirstComponent(TheCurrentComponent, {CType}))
                        return found;
            }
            // The placement is always definite here, so AddComponentExt does not ask a question of
            // its own. An existing component of the type leads to tiling, a first one to
            // squeezing.
            const TCreateType placement = P != 0 ? ctTile : CType == ctSound ? ctSqueezeB : ctSqueezeR;
            if (!AddComponentExt(CType, stDrag, placement, Fraction))
                return 0;
            IsNew = true;
            const int n = ComponentNo();
            // A third component under the caption Heart is proposed as "Heart (Component 3)".
            ProposedName = WindowCaption() + QStringLiteral(" (Component ") + QString::number(n) + QStringLiteral(")");
            return n;
        }
        // The second question declined: the data replace P's member here only.
        return P;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error searching for an insert component"), e);
        return 0;
    }
}

int TElWind::GetComponentToInsert(int CompNo, TComponentType CType, bool Confirm, double Fraction,
                                  QString &ProposedName, bool &IsNew)
{
    bool overwrite = false;
    return GetComponentToInsertExt(CompNo, CType, Confirm, Fraction, ProposedName, overwrite, IsNew);
}

// Replaces the file behind the member while the component keeps its link, so other users of the
// same member get the new data as well. The component is reloaded only if the registry accepted
// the file.
void TElWind::OverwriteComponentMember(int CompNo, const QString &TempFile)
{
    if (InvalidComponentNo(CompNo, QStringLiteral("Overwriting component member")))
        return;
    if (TRegistry *reg = ComponentData->GetPrimaryRegistry(CompNo))
        if (reg->OverwriteRegistryFile(ComponentData->GetComponentItem(CompNo), TempFile, false))
            ReloadComponent(CompNo);
}

// The picture's width is measured against the visible width of the scroll box. The resulting
// fraction matters only if a new component has to be added.
int TElWind::ImageInsertComponent(int CompNo, int ImageWidth, QString &ProposedName, bool &Overwrite, bool &IsNew)
{
    const double fraction = ImageFraction(ImageWidth, FForm->ScrollBox1->width());
    return GetComponentToInsertExt(CompNo, ctImage, true, fraction, ProposedName, Overwrite, IsNew);
}

// ---- Pictures ----

void TElWind::PasteImage(int CompNo)
{
    // The picture is read from the clipboard before any question appears, so the file written
    // below does not depend on what happens to the clipboard meanwhile.
    TDatabase *db = OpenCollection();
    const QImage image = QApplication::clipboard()->image();
    if (!db || FTheElement == 0 || image.isNull())
        return;
    const QString folder = db->GetTempPath();
    QDir().mkpath(folder);
    // Element 120 gives pasted-120.png. The same name serves each paste into that element, and
    // each way out from here on removes the file.
    const QString file = folder + QStringLiteral("/pasted-") + QString::number(FTheElement) + QStringLiteral(".png");
    try {
        if (!image.save(file, "PNG"))
            throw std::runtime_error("cannot write the picture");
        // Only an HTML component that is being edited can take the picture into its text, so only
        // then is there something to ask.
        if (ValidCurrentComponent() && ComponentData->GetType(TheCurrentComponent) == ctHTM
            && ComponentData->GetState(TheCurrentComponent) == stEdit) {
            const int answer = AskYesNoCancel(QStringLiteral("Do you want to create an image component?"));
            // Neither No nor Cancel needs the temporary file. Cancel then leaves without pasting
            // anything.
            if (answer != mrYes) {
                QFile::remove(file);
                // No: the picture goes into the text being edited.
                if (answer == mrNo)
                    PasteImageToHTML(TheCurrentComponent, WindowCaption());
                return;
            }
        }
        QString name;
        bool overwrite = false, isNew = false;
        const int n = ImageInsertComponent(CompNo, image.width(), name, overwrite, isNew);
        if (n == 0) {
            QFile::remove(file);
            return;
        }
        // An overwritten member keeps its number, so the component needs no new link and the
        // proposed name is not used.
        if (overwrite) {
            OverwriteComponentMember(n, file);
        } else {
            // The proposed name usually starts from the caption, which may carry a source note:
            // "Heart (source=Atlas) (Component 3)" becomes "Heart (Component 3)".
            static const QRegularExpression source(QStringLiteral(" \\(source=[^)]*\\)"));
            name.remove(source);
            TRegistry *images = db->RegistryFromRType(rtImage);
            int member = 0;
            if (images) {
                TNoRegistryQuestions quiet;
                member = images->ImportFile(file, name);
            }
            // A member of 0 means that nothing was imported. The element is marked as modified
            // only once the component has accepted the new link.
            if (member > 0 && ComponentData->SetComponentItem(n, member, rtImage)) {
                SetModified(OwnDataFlags());
                ReloadComponent(n);
            }
        }
        QFile::remove(file);
    } catch (const std::exception &e) {
        QFile::remove(file);
        ErrorMsgExc(QStringLiteral("Error pasting image"), e);
    }
}

// ---- Sounds ----

bool TElWind::PasteSound(int CompNo)
{
    // The result says whether the clipboard held a sound, not whether it was inserted: after a
    // cancel or an error it is still true.
    if (!ClipboardHoldsWave())
        return false;
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return true;
    try {
        QString name;
        bool isNew = false;
        const int n = GetComponentToInsert(CompNo, ctSound, true, 0.16, name, isNew);
        if (n == 0)
            return true;
        const QString folder = db->GetTempPath();
        QDir().mkpath(folder);
        // The component count already includes one added just above. Element 120 with two
        // components gives pasted-120-3.wav.
        const QString file = folder + QStringLiteral("/pasted-") + QString::number(FTheElement) + QStringLiteral("-")
                             + QString::number(ComponentNo() + 1) + QStringLiteral(".wav");
        // The questions above let other programs change the clipboard.
        if (SaveClipboardWave(file))
            InsertPastedSound(n, file, isNew, name);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error pasting sound"), e);
    }
    return true;
}

// Takes over the temporary file and deletes it after the import. A component added for this sound
// is also resized, offered for renaming and made current; an existing one only gets the new data.
void TElWind::InsertPastedSound(int CompNo, const QString &FileName, bool IsNew, const QString &ProposedName)
{
    try {
        SetElementState(stDisplay);
        if (IsNew)
            ComponentData->SqueezeFraction(0.2, false);
        ImportSoundFile(CompNo, FileName, ProposedName);
        QFile::remove(FileName);
        // The item is read after the import, so the user is asked to rename the member that was
        // just linked.
        if (TRegistry *reg = ComponentData->GetPrimaryRegistry(CompNo); reg && IsNew)
            reg->RenameAsk(ComponentData->GetComponentItem(CompNo), true);
        if (IsNew)
            MakeCurrent(CompNo);
        RefreshElement();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error pasting sound to element"), e);
    }
}

// Imports the file into the sound registry and links the result to the component. The file itself
// is left for the caller to remove.
void TElWind::ImportSoundFile(int CompNo, const QString &FileName, const QString &ProposedName)
{
    TDatabase *db = OpenCollection();
    if (!db || InvalidComponentNo(CompNo, QStringLiteral("Importing sound file")))
        return;
    if (ComponentData->GetType(CompNo) != ctSound) {
        ErrorMsg(QStringLiteral("ImportSoundFile called on non-sound component"));
        return;
    }
    TRegistry *sounds = db->RegistryFromRType(rtSound);
    if (!sounds)
        return;
    int member = 0;
    {
        // The block limits the suppressed registry questions to the import; they are allowed again
        // before the component is reloaded.
        TNoRegistryQuestions quiet;
        member = sounds->ImportFile(FileName, ProposedName);
    }
    // The import failed if member is 0. If it is the member the component already holds, there is
    // nothing to change and the element is not marked as modified.
    if (member > 0 && member != ComponentData->GetComponentItem(CompNo)) {
        ComponentData->SetComponentItem(CompNo, member, rtSound);
        SetModified(OwnDataFlags());
        ReloadComponent(CompNo);
    }
}

// ---- Deleting ----

void TElWind::AskDeleteComponent(int CompNo, bool Ask)
{
    if (InvalidComponentNo(CompNo, QStringLiteral("Deleting component")))
        return;
    // The description is taken while the component still exists, because the error message may
    // need it after a partly completed removal.
    QString text;
    ComponentStr(CompNo, text);
    try {
        if (Ask
            && AskYesNoCancel(QStringLiteral("Delete ") + ComponentTypeName(GetType(CompNo)) + QStringLiteral(" component?")
                              + QStringLiteral("\r\n") + text)
                   != mrYes)
            return;
        // Scripts are stopped before the removal frees the component's object and renumbers those
        // behind it.
        StopScripts();
        RemoveComponent(CompNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot delete  ") + text, e);
    }
}

// Removes a component without asking. The component's data, its object and its editor must go
// together, and those behind it move down one number in all three places. The template link and
// the title component are then put right, and the result is saved.
void TElWind::RemoveComponent(int CompNo)
{
    if (InvalidComponentNo(CompNo, QStringLiteral("Removing component")))
        return;
    QString text;
    ComponentStr(CompNo, text);
    try {
        TModifyStatus Status = 0;
        // Remembered because the steps below can change FTemplateUsed, and the link is compared
        // with this value at the end.
        const int T = FTemplateUsed;
        {
            // Holds back updates while the component data and the two arrays disagree about
            // numbering.
            TUpdateLockScope lock(*this);
            // Marks go by component number and would point to the wrong components after the
            // shift.
            MarkedComponents.fill(0);
            // Saved while the numbers still match the editors, before anything is freed.
            SaveComponents();
            // Must be worked out before DeleteComponent, after which CompNo stands for the next
            // component or for none.
            Status = ModifyStatusForChange(ComponentData->SourceExtra(CompNo), ComponentData->TemplateExtra(CompNo));
            ImposeTemplateData();
            HideShadow();
            FreeComponentObject(CompNo);
            FreeEditor(CompNo);
            ComponentData->DeleteComponent(CompNo);
            // Numbers start at 1 and array slots at 0. When component 2 of 4 is deleted, the
            // object in slot 2 moves to slot 1 and is tagged as 2, then slot 3 moves to slot 2 and
            // is tagged as 3. Widgets and editors carry their own number, so both have to be told.
            for (int i = CompNo; i < MaxComponents; ++i) {
                Objects[i - 1] = Objects[i];
                Editors[i - 1] = Editors[i];
                if (QWidget *o = Objects[i - 1])
                    TagComponentWidgets(o, i);
                if (TComponentEditor *editor = Editors[i - 1])
                    editor->CompNo = i;
            }
            // The loop copies the last slot down but does not clear it; with a full element two
            // slots would otherwise hold the same object.
            Objects[MaxComponents - 1] = nullptr;
            Editors[MaxComponents - 1] = nullptr;
            // The old current number may now mean another component, so it is dropped before the
            // first one is made current.
            TheCurrentComponent = 0;
            MakeCurrent(1);
            FForm->ComponentArea->update();
        }
        SetModified(Status);
        ValidCurrentComponent();
        // The title component is also kept as a number, so it has to be found again after the
        // shift.
        DetectTitleComponent();
        // Unless a detach is pending, a template lost on the way is linked again. If T was 57 and
        // FTemplateUsed is now 0, the element goes back to template 57.
        if (!(ModifyStatus & ModifyFlags(modDetach)) && T != 0 && FTemplateUsed != T) {
            if (TDatabase *db = OpenCollection())
                db->SetTemplate(FTheElement, T);
            FTemplateUsed = T;
        }
        // When the change is to go to the template, the source flag is dropped, so that the save
        // below sees only one of the two.
        if (ModifyStatus & ModifyFlags(modImposeOnTemplate))
            ModifyStatus &= TModifyStatus(~ModifyFlags(modImposeOnSource));
        SaveComponents();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error removing ") + text, e);
    }
}

void TElWind::DeleteAllComponents()
{
    if (!ComponentData || FTheElement == 0)
        return;
    try {
        ImposeTemplateData();
        // Goes from the last to the first, so the numbers still to come do not shift. Counting up
        // in an element of three would delete 1, then the former 3, and then find no component 3.
        for (int i = ComponentNo(); i >= 1; --i)
            AskDeleteComponent(i, false);
        TitleComponent = 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error deleting components"), e);
    }
}

// Checked is both the starting choice and the result, with component 1 at index 0. False means a
// wrong size, a cancel or an error; true can still come with a Count of 0.
bool TElWind::ChooseComponents(const QString &Message, QList<bool> &Checked, int &Count)
{
    Count = 0;
    try {
        if (Checked.size() != ComponentNo()) {
            ErrorMsg(QStringLiteral("Wrong component count"));
            return false;
        }
        QStringList captions;
        QString variables;
        for (int i = 1; i <= ComponentNo(); ++i) {
            QString line;
            ComponentStr(i, line);
            captions << line;
            // One letter stands for each component, a capital for a ticked one: three components
            // with the second ticked give "aAa".
            variables += Checked[i - 1] ? QLatin1Char('A') : QLatin1Char('a');
        }
        QString result;
        ChooseChecks(Message, variables, captions, result);
        // A result of another length cannot be matched to the components, so Checked keeps its
        // starting values.
        if (result.size() != Checked.size())
            return false;
        for (int i = 0; i < result.size(); ++i) {
            Checked[i] = IsCheckedLetter(result[i]);
            Count += Checked[i];
        }
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error choosing components"), e);
        return false;
    }
}

void TElWind::DeleteChosenComponents(const QList<bool> &Checked, int Count)
{
    if (Count < 1)
        return;
    if (AskYesNoCancel(QStringLiteral("Delete ") + QString::number(Count) + QStringLiteral(" component")
                       + (Count > 1 ? QStringLiteral("s") : QString()) + QStringLiteral("?"))
        != mrYes)
        return;
    DeleteListedComponents(Checked);
    // Only an element that has lost its last component is dismissed; if some remain, it stays on
    // display.
    if (ComponentNo() == 0 && FTheElement != 0)
        DismissCurrentElement();
}

void TElWind::MIDeleteComponentsClick()
{
    if (!ComponentData || ComponentNo() == 0)
        return;
    // Components in the edit or drag state are ticked in advance, so what the user was working on
    // is the starting choice.
    QList<bool> checked;
    for (int i = 1; i <= ComponentNo(); ++i) {
        const TDisplayState state = ComponentData->GetState(i);
        checked << (state == stEdit || state == stDrag);
    }
    int count = 0;
    if (ChooseComponents(QStringLiteral("Choose components to delete"), checked, count))
        DeleteChosenComponents(checked, count);
}

void TElWind::MIDeleteComponentClick()
{
    if (ValidCurrentComponent())
        AskDeleteComponent(TheCurrentComponent, true);
}

// ---- Question and answer ----

void TElWind::SwapQuestionAnswer()
{
    // Swaps in the element's stored data instead of the components on display: the window is
    // deactivated, a separate copy is loaded, changed and saved, and the element is then loaded
    // again.
    TDatabase *db = OpenCollection();
    if (!db || !ComponentData || FTheElement == 0)
        return;
    try {
        // Only the first question text and the first answer text take part. Either number is 0 if
        // there is none, and the swap ends before anything is changed.
        const int Q = ComponentData->FindFirstQTextComponent();
        const int A = ComponentData->FindFirstATextComponent();
        if (Q == 0) {
            ErrorMsg(QStringLiteral("No question components"));
            return;
        }
        if (A == 0) {
            ErrorMsg(QStringLiteral("No answer components"));
            return;
        }
        MyDeactivate();
        // Once swapped, component Q will hold the answer's text, so the title has to follow. The
        // text is read from A before the swap.
        if (Q == TitleComponent)
            db->SetTitle(FTheElement, ComponentData->GetComponentPlainText(A));
        DestroyQVComponents();
        auto own = NewComponentData(db);
        // Q and A were found in the displayed data, while the element's own data may hold fewer
        // components. With A at 2 and only one component of its own, nothing is swapped or saved.
        if (own->Load(FTheElement) && Q <= own->DComponentNo() && A <= own->DComponentNo()) {
            own->SwapTextItems(Q, A);
            // The fonts move along with the texts, so each text keeps its look in its new place.
            own->SwapFontItems(Q, A);
            own->SetModified(true);
            own->Save(FTheElement);
        }
        own->DisposeData();
        // Requested before the window is activated again, so that the display is built from the
        // saved data.
        SetElementReload(true);
        MyActivate(false);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot swap question with answer"), e);
    }
}
