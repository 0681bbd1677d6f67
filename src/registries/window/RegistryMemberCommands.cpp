// The registry window's member commands: adding, inserting into the element
// window, renaming, opening the users of a member, browsing them, neural
// review, going to a position, the Edit menu and the font button.
#include "registries/window/RegistryFormLogic.h"

#include "components/images/ImageFormats.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/WindowMessages.h"
#include "core/dialogs/InputDialogs.h"
#include "core/numeric/Queue.h"
#include "core/text/Letters.h"
#include "database/Database.h"
#include "database/seams/MemoryServices.h"
#include "memory/priority/NeuralQueue.h"
#include "platform/EventHold.h"
#include "registries/FontRegistry.h"
#include "registries/RegistryTypes.h"
#include "registries/lexicon/AddPronunciation.h"
#include "registries/lexicon/Lexicon.h"
#include "registries/lexicon/TwinRegistries.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"
#include "registries/media/MediaRegistries.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>

namespace {

// Keeps the registry on subset 0 while a member is added, then returns to the
// window's subset.
class TTopSubsetScope {
public:
    // The current subset is saved in the initializer list, before the body switches to subset 0;
    // reading it later would save 0. The registry must outlive this object, which keeps a bare
    // pointer to it.
    explicit TTopSubsetScope(TRegistry *registry) : FRegistry(registry), FSubset(registry->SubsetNo)
    {
        registry->SetSubset(0);
    }
    ~TTopSubsetScope()
    {
        // A saved number above 5 is not restored, and the registry then stays on subset 0.
        if (FSubset <= 5)
            FRegistry->SetSubset(FSubset);
    }

private:
    TRegistry *FRegistry;
    TSubsetNo FSubset;
};

// The clipboard's picture saved as a file; empty without one.
QString ClipboardImageFile()
{
    // The save routine also reports a width, which is not needed here. The file name stays empty
    // when nothing was saved, and callers test for that.
    int width = 0;
    QString file;
    SaveClipboardImage(width, file);
    return file;
}

// True when the clipboard holds a picture; otherwise the user is told.
bool ClipboardHoldsPicture()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (data && data->hasImage())
        return true;
    // Besides answering, a missing picture brings up a message, so callers test this last, after
    // the conditions that fail silently.
    InfoMsg(QStringLiteral("No picture found in the clipboard"));
    return false;
}

} // namespace

void OpenRegistryWindowAtText(TRegistryType type, const QString &text)
{
    // The window is looked up only once the main window has opened the registry; before that there
    // may be none to find.
    if (!Services().MainWindow().OpenReg(type))
        return;
    if (TRegistryForm *w = RegistryWindowOf(type))
        w->UpdateListBoxText(text);
}

QString UsersBrowserCaption(int count, const QString &registryCaption)
{
    // With count 12 and caption "Images" this reads "12 users of Images".
    return QString::number(count) + QStringLiteral(" users of ") + registryCaption;
}

// ---- Add ----

void TRegistryFormLogic::AddClick()
{
    if (!Ready())
        return;
    // The name links the two halves of the method: a branch that ends with a member to show leaves
    // its name here, and an empty name means there is nothing to show.
    QString name;
    TRegistryLinkCallers &windows = RegistryLinkCallers();
    {
        // The inner block ends the subset scope before the list is updated below, so the window
        // shows the new member in its own subset again.
        const TTopSubsetScope top(TheRegistry);
        switch (RegistryType) {
        case rtText: {
            if (!InputTextDefault(QStringLiteral("Add member"), QStringLiteral("Name:"), name) || name.isEmpty()) {
                name.clear();
                break;
            }
            try {
                // A result of 0 or less is turned into an exception, so a refused name and a
                // failure inside the registry reach the user by the same message.
                if (TheRegistry->AddMember(name) <= 0)
                    throw std::runtime_error("The member was not added");
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Error adding new member"), &e);
                name.clear();
            }
            break;
        }
        case rtFont:
            if (auto *fonts = dynamic_cast<TFontRegistry *>(TheRegistry)) {
                TFont start = Db->QuestionFont;
                // The dialog starts from the rich edit's font when there is one. Otherwise null is
                // passed, and the question font set above goes unused.
                const bool fromRichEdit = View.RichEditFont(start);
                int p = fonts->AddFontSelect(fromRichEdit ? &start : nullptr);
                if (p > 0)
                    name = fonts->GetShortName(p);
            }
            break;
        case rtImage:
        case rtSound:
        case rtVideo:
        case rtScript:
        case rtBinary:
            name = ImportFiles();
            break;
        case rtStyle: {
            name = QStringLiteral("New stylesheet");
            if (!InputTextDefault(QStringLiteral("Stylesheet name"), QStringLiteral("New name"), name)
                || name.isEmpty()) {
                name.clear();
                break;
            }
            // Runs before the slot is added and may alter the name; the altered name is also the
            // one used to show the member at the end.
            TheRegistry->MakeUnique(name);
            int p = TheRegistry->AddMemberSlot(name);
            QString style;
            // The member exists by now, so cancelling the text input leaves it in place with no
            // style saved.
            if (p > 0 && InputMemoText(QStringLiteral("New stylesheet"), QStringLiteral("Name"), style))
                if (auto *styles = dynamic_cast<TStyleRegistry *>(TheRegistry))
                    styles->SaveStyle(style, p);
            break;
        }
        case rtTemplate: {
            int p = windows.SaveAsTemplate(windows.ElementWindow());
            if (p > 0)
                name = TheRegistry->GetShortName(p);
            break;
        }
        case rtPhonetic1:
        case rtPhonetic2: {
            QString word, transcription;
            AddPronunciation(word, transcription);
            // One entry yields a word and its transcription. The window shows whichever of the two
            // belongs to its own registry.
            name = RegistryType == rtPhonetic1 ? word : transcription;
            break;
        }
        case rtConcept:
        case rtTasklist: {
            try {
                int p = windows.CreateConceptBranch(RegistryType == rtTasklist);
                if (p > 0 && RegistryType == rtConcept)
                    name = Db->ConceptRegistry->GetShortName(p);
                else if (p > 0)
                    name = Services().Collection().CurrentTasklistName();
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Error adding a tasklist"), &e);
            }
            break;
        }
        case rtReference:
            break;
        default:
            ErrorMsg(QStringLiteral("Cannot add text members to ") + TheRegistry->RegistryName
                     + QStringLiteral(" registry"));
            break;
        }
    }
    // Runs even when nothing was added, and before the list is shown, so that the check marks
    // cover positions up to the last one.
    SetChecksSize(TheRegistry->GetLastPosition());
    if (!name.isEmpty())
        ShowChangedMember(name);
}

// ---- Insert ----

bool TRegistryFormLogic::InsertMember(int p, bool newElement, bool confirm)
{
    TRegistryLinkCallers &windows = RegistryLinkCallers();
    QObject *window = windows.ElementWindow();
    const TComponentType type = ComponentTypeOfRegistry(RegistryType);
    // The new element comes first, since the component is then sought in the window that shows it.
    // A refusal ends the insertion before anything is linked.
    if (newElement && !windows.AppendElementExt(window))
        return false;
    int named = p;
    const QString name = TheRegistry->GetShortName(named);
    // The member's short name is offered as the component's name. A result of 0 or less means no
    // component was chosen or created, and nothing is linked.
    const int comp = windows.GetComponentToInsert(window, type, confirm, 0.4, name);
    if (comp <= 0)
        return false;
    windows.NewRegistryLink(window, comp, RegistryType, p);
    return true;
}

void TRegistryFormLogic::InsertClick()
{
    if (!Ready())
        return;
    if (!OneOf(RegistryType, {rtText, rtImage, rtSound, rtVideo, rtOLE, rtReference})) {
        InfoMsg(CapitalizeWords(RegistryTypeName(RegistryType))
                + QStringLiteral(" registry members cannot be inserted or used to generate new elements"));
        return;
    }
    if (RegistryType == rtSound || RegistryType == rtVideo)
        View.CloseMediaPlayer();
    TRegistryLinkCallers &windows = RegistryLinkCallers();
    QObject *window = windows.ElementWindow();
    // Evaluated when a message is built, not when it is defined, so the text names the element
    // shown after the insertion.
    const auto elementText = [&] { return Db->ElementDescription(Services().ElementWindow().TheElement()); };
    if (!AnyChecked()) {
        const int p = CurrentPosition();
        if (p <= 0)
            return;
        // While another window is waiting for pictures or a reference, Insert means accepting the
        // request, so the member goes to that window and not to the current element.
        if (RegistryLinkRecord.LinkStatus == 0
            && (RegistryLinkRecord.CallerType == lsInsertPictures || RegistryLinkRecord.CallerType == lsInsertReference)) {
            AcceptClick();
            return;
        }
        // A reference belongs to the element as a whole, so no component is asked for.
        if (RegistryType == rtReference) {
            windows.SetReferenceNo(window, p);
            InfoMsg(QStringLiteral("Reference inserted"));
            return;
        }
        // A single insertion asks for confirmation at the component choice; the bulk insertion
        // below passes false, so as not to ask for every member.
        if (!InsertMember(p, false, true))
            return;
        windows.BringToFront(window);
        InfoMsg(QStringLiteral("Member inserted:\r\n\r\nMember: ") + TheRegistry->MemberStr(p)
                + QStringLiteral("\r\n\r\n") + QStringLiteral("Element: ") + elementText());
        View.BringToFront();
        RefreshFacts();
        return;
    }
    // Checked members take this second path, which accepts fewer types than the single insertion:
    // video, OLE and references are turned away here.
    if (!OneOf(RegistryType, {rtText, rtImage, rtSound})) {
        InfoMsg(QStringLiteral("Only texts, images and sounds can be inserted in bulk"));
        return;
    }
    try {
        const int count = ForCheckedMembers(QStringLiteral("Insert?\r\n"), [&](int p) {
            // False tells the loop that this member was not inserted.
            if (!InsertMember(p, false, false))
                return false;
            windows.BringToFront(window);
            return true;
        });
        RefreshMemberList();
        InfoMsg(QStringLiteral("Members inserted: ") + QString::number(count) + QStringLiteral("\r\n")
                + QStringLiteral("Element: ") + elementText());
        View.BringToFront();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error inserting registry members into an element"), &e);
    }
}

void TRegistryFormLogic::RefreshFacts()
{
    const int p = HIP;
    // No member has position -1, so the update below cannot take the member for the one already
    // shown and skip it.
    LastHIP = -1;
    if (p > 0)
        UpdateRegistryObject(p, false, false, false);
}

// ---- Rename ----

void TRegistryFormLogic::RenameClick()
{
    const int p = CurrentPosition();
    if (!Ready() || p <= 0)
        return;
    if (RegistryType == rtSound || RegistryType == rtVideo)
        View.CloseMediaPlayer();
    try {
        // Edits still open in the window are saved before the rename, under the member they belong
        // to.
        SaveMemberEdits(ObjectPosit);
        // The index must be read before the rename, as a new name can move the member in the list.
        // If it stays at, say, 4, redrawing the list is enough; if it moves to 9, the list has to
        // go to the new place.
        const int indexBefore = TheRegistry->GetIndex(p);
        if (TheRegistry->RenameAsk(p, false)) {
            ObjectPosit = p;
            int named = p;
            const QString name = TheRegistry->GetShortName(named);
            if (TheRegistry->GetIndex(p) == indexBefore)
                RefreshMemberList();
            else
                ShowChangedMember(name);
        }
        View.FocusMemberList();
    } catch (const std::exception &e) {
        TheRegistry->RegistryError(QStringLiteral("Cannot rename current member:\r\n   ") + TheRegistry->MemberStr(HIP),
                                   &e);
    }
}

// ---- Users: Go and View ----

void TRegistryFormLogic::GoClick(bool closing, int userRow)
{
    if (!Ready())
        return;
    // List indexes start at 1, so without a current row the first member is used.
    const int index = CurrentIndex() > 0 ? CurrentIndex() : 1;
    // The users on hand may belong to another member, in which case the given row means nothing.
    // If they were collected for index 4 and the current index is 6, they are collected anew and
    // the row is reset: the last one for the lexicon, the first one otherwise.
    if (CollectedIndex != index) {
        CollectMemberUsers(index);
        userRow = RegistryType == rtLexicon ? int(UserIds.size()) - 1 : 0;
    }
    // A row outside the list gives 0. This also covers an empty lexicon list, where the reset row
    // is -1; OpenUser then reports that there is no user.
    const int user = userRow >= 0 && userRow < UserIds.size() ? UserIds[userRow] : 0;
    OpenUser(user, closing);
}

// What user means depends on the registry: a text member for the lexicon, a member of the twin
// registry for the phonetic ones, an element number for the rest. Only the element case heeds
// closing, and a missing or deleted user leaves the window open.
void TRegistryFormLogic::OpenUser(int user, bool closing)
{
    if (RegistryType == rtLexicon) {
        try {
            // The test for 0 or less comes first, so the registry is never asked about a position
            // that cannot exist.
            if (user <= 0 || Db->TextRegistry->IsDeleted(user)) {
                InfoMsg(QStringLiteral("This text has been deleted"));
                return;
            }
            MyDeactivate();
            // The text registry is opened by a message to the main window, with the registry type
            // and the text's position as its two values.
            if (QWidget *main = MainForm())
                PostWindowMessage(main, WM_QV_OPENREGISTRYAT, rtText, user);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot view text at index #") + QString::number(user), &e);
        }
        return;
    }
    if (RegistryType == rtPhonetic1 || RegistryType == rtPhonetic2) {
        try {
            TRegistry *twin = nullptr;
            // The users of a member in one phonetic registry are members of the other, hence the
            // crossed choice of twin.
            if (Db->PhoneticRegistry)
                twin = RegistryType == rtPhonetic1 ? static_cast<TRegistry *>(Db->PhoneticRegistry->Twin2.get())
                                                   : static_cast<TRegistry *>(Db->PhoneticRegistry->Twin1.get());
            if (user <= 0 || !twin) {
                InfoMsg(QStringLiteral("No users associated with the member"));
                return;
            }
            if (twin->IsDeleted(user)) {
                InfoMsg(QStringLiteral("User deleted"));
                return;
            }
            int named = user;
            const QString name = twin->GetShortName(named);
            const TRegistryType other = RegistryType == rtPhonetic1 ? rtPhonetic2 : rtPhonetic1;
            // The twin window is opened by the member's text, not by its position.
            OpenRegistryWindowAtText(other, name);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error viewing the twin registry member"), &e);
        }
        return;
    }
    try {
        if (user <= 0) {
            InfoMsg(QStringLiteral("No elements associated with the member"));
            return;
        }
        if (Db->IsDeleted(user)) {
            InfoMsg(QStringLiteral("Element has already been deleted\r\n") + Db->ElementDescription(user));
            return;
        }
        // An edited template is saved before the element window can move to another element.
        if (RegistryType == rtTemplate)
            View.SaveEmbeddedEditor(ObjectPosit);
        TRegistryLinkCallers &windows = RegistryLinkCallers();
        QObject *window = windows.ElementWindow();
        // When the user is already on show, neither the Accept button nor the element window is
        // touched; only a real move switches Accept off.
        if (windows.ShownElement(window) != user) {
            View.SetAcceptEnabled(false);
            windows.GoToElement(window, user);
        }
        if (closing)
            View.CloseWindow();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error viewing the listed element"), &e);
    }
}

// ---- Browsing ----

void TRegistryFormLogic::BrowseCurrentClick()
{
    if (!Ready())
        return;
    if (AnyChecked()) {
        BrowseSelectedClick();
        return;
    }
    const int p = CurrentPosition();
    // Users of phonetic members are not elements, so there is nothing an element browser could
    // show.
    if (p <= 0 || RegistryType == rtPhonetic1 || RegistryType == rtPhonetic2)
        return;
    if (RegistryType == rtLexicon) {
        // Lexicon users are texts, so the lexicon browses them itself. The window closes only when
        // a browser was opened.
        if (auto *lexicon = dynamic_cast<TLexiconRegistry *>(TheRegistry); lexicon && lexicon->BrowseTextUsers(p))
            View.CloseWindow();
        return;
    }
    if (BrowseUsers(p))
        View.CloseWindow();
}

void TRegistryFormLogic::BrowseSelectedClick()
{
    if (BrowseDisabled())
        return;
    // The checked members are first put into subset 1; when that fails, no browser is opened.
    if (ExtractToSubset(1))
        BrowseAllClick();
}

void TRegistryFormLogic::BrowseAllClick()
{
    if (!Ready() || BrowseDisabled())
        return;
    try {
        const QString folder = Db->GetSubsetPath();
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/registry.sub");
        // The elements go to the browser by way of a file, so the folder has to exist before this
        // call.
        TheRegistry->GenerateElementSubset(file, CapitalizeWords(TheRegistry->RegistryName));
        UpdateSubsetButtons();
        if (Services().MainWindow().BrowseElements(file)) {
            // The file holds four bytes per element, so its size gives the count: 400 bytes make
            // 100 users. The caption is set only after the browser has opened.
            Services().MainWindow().SetSubsetBrowserCaption(
                UsersBrowserCaption(int(QFileInfo(file).size() / 4), Caption));
            View.CloseWindow();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error browsing member users"), &e);
    }
}

bool TRegistryFormLogic::BrowseDisabled() const
{
    // Users of these registries are texts or twin members, not elements. RegistryContextMenuState
    // repeats the same three types and has to be kept in step.
    return RegistryType == rtLexicon || RegistryType == rtPhonetic1 || RegistryType == rtPhonetic2;
}

// ---- Neural review ----

void TRegistryFormLogic::GoNeuralClick()
{
    if (!Ready())
        return;
    if (!OneOf(RegistryType, {rtText, rtImage, rtSound, rtVideo, rtConcept, rtLink, rtReference})) {
        InfoMsg(QStringLiteral("This registry cannot be used in neural review"));
        return;
    }
    const int p = CurrentPosition();
    if (p <= 0)
        return;
    try {
        TQueue users(QString(), InMemory);
        // The users are gathered before the neural queue is created, so a failure here leaves an
        // existing queue alone.
        TheRegistry->GetFullUserList(p, users);
        TMemoryServices &memory = MemoryServices();
        // The order matters: the queue is created, filled with the member's users and then
        // expanded, and learning begins on the result.
        memory.CreateNeuralQueue();
        if (TNeuralQueue *queue = memory.NeuralQueue())
            queue->AddQueue(users, 0.2);
        memory.ExpandNeuralQueue(40, 0.4);
        // Closed only once the queue is ready, so an error up to this point leaves the window
        // open.
        View.CloseWindow();
        TRegistryLinkCallers &windows = RegistryLinkCallers();
        windows.BeginNeuralLearning(windows.ElementWindow());
    } catch (const std::exception &e) {
        TheRegistry->RegistryError(QStringLiteral("Error going neural on a registry member"), &e);
    }
}

// ---- Go to position ----

void TRegistryFormLogic::SelectPositionClick()
{
    const int current = CurrentPosition();
    if (!Ready() || current <= 0)
        return;
    int p = current;
    // The dialog starts at the current position and keeps the input between 1 and the last
    // position.
    if (!InputInteger(QStringLiteral("Input registry member position"), p, TMaxLimit(TheRegistry->GetLastPosition()),
                      TMinLimit(1)))
        return;
    // Positions of deleted members still lie within that range, so a valid number may have no
    // member behind it.
    if (TheRegistry->IsDeleted(p)) {
        InfoMsg(QStringLiteral("Member #") + QString::number(p) + QStringLiteral(" has been deleted"));
        return;
    }
    UpdateListBoxPosition(p, p, true);
}

// ---- Edit menu ----

TEditMenuState TRegistryFormLogic::EditMenuState(bool hasTextView, bool hasMemo)
{
    TEditMenuState s;
    const bool current = Ready() && CurrentPosition() > 0;
    // The first two entries depend on which views the window has; the others need a current member
    // as well.
    s.EditText = hasTextView;
    s.EditTranslation = hasMemo;
    s.CopyPath = current;
    s.Overwrite = current
                  && OneOf(RegistryType, {rtText, rtImage, rtSound, rtVideo, rtScript, rtStyle, rtBinary, rtOLE});
    s.Paste = s.PasteOver = current && RegistryType == rtImage;
    return s;
}

TContextMenuState RegistryContextMenuState(TRegistryType type)
{
    TContextMenuState s;
    s.Browse = !(type == rtLexicon || type == rtPhonetic1 || type == rtPhonetic2);
    // The same types that InsertClick accepts; a change to one list calls for a change to the
    // other.
    s.Generate = OneOf(type, {rtText, rtImage, rtSound, rtVideo, rtOLE, rtReference});
    s.Reference = type == rtImage;
    s.Path = OneOf(type, {rtText, rtImage, rtSound, rtVideo});
    return s;
}

QString TRegistryFormLogic::MemberPathText(int p)
{
    TFileStatus status = fsNone;
    int posit = p;
    const QString file = TheRegistry->FileFromPosition(posit, faFirst, status);
    // The path is used only when the file is really there. Members without a file, and those whose
    // file is missing, give their short name instead.
    if (!file.isEmpty() && status == fsExists)
        return file;
    int named = p;
    return TheRegistry->GetShortName(named);
}

void TRegistryFormLogic::CopyPathClick()
{
    const int p = CurrentPosition();
    if (!Ready() || p <= 0)
        return;
    QApplication::clipboard()->setText(MemberPathText(p));
}

void TRegistryFormLogic::PasteClick()
{
    if (!Ready() || RegistryType != rtImage || !ClipboardHoldsPicture())
        return;
    QString name;
    // The name is asked for before the picture is saved, so cancelling leaves no file behind.
    if (!InputTextDefault(QStringLiteral("New image registry member"), QStringLiteral("Name:"), name))
        return;
    try {
        const QString file = ClipboardImageFile();
        if (file.isEmpty())
            return;
        // The scope's destructor also runs when the import throws, so a failed paste still gives
        // the registry its subset back.
        const TTopSubsetScope top(TheRegistry);
        int p = TheRegistry->ImportObjectFile(file, name, true, false);
        // The file only carries the picture from the clipboard to the registry and is not needed
        // after the import.
        QFile::remove(file);
        SetChecksSize(TheRegistry->GetLastPosition());
        if (p > 0)
            ShowChangedMember(TheRegistry->GetShortName(p));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot paste image"), &e);
    }
}

void TRegistryFormLogic::PasteOverClick()
{
    const int p = CurrentPosition();
    if (!Ready() || RegistryType != rtImage || p <= 0 || !ClipboardHoldsPicture())
        return;
    try {
        const QString file = ClipboardImageFile();
        if (file.isEmpty())
            return;
        TheRegistry->OverwriteRegistryFile(p, file, false);
        QFile::remove(file);
        // The position is the same but its picture is new, so the last shown position is cleared
        // to have the member drawn again.
        LastHIP = -1;
        UpdateRegistryObject(p, false, false, false);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot paste image"), &e);
    }
}

void TRegistryFormLogic::PasteKey()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // Tested here without a message: pressing the key with no picture at hand, or in another
    // registry, does nothing.
    if (!data || !data->hasImage() || RegistryType != rtImage)
        return;
    // Yes replaces the current member's picture, No adds a new member, and Cancel leaves
    // everything as it is.
    switch (AskYesNoCancel(QStringLiteral("Overwrite current member?"))) {
    case mrYes:
        PasteOverClick();
        break;
    case mrNo:
        PasteClick();
        break;
    default:
        break;
    }
}

// ---- Font ----

void TRegistryFormLogic::FontButtonClick()
{
    if (!Ready() || RegistryType != rtFont || SubsetSize() == 0)
        return;
    const int p = CurrentPosition();
    auto *fonts = dynamic_cast<TFontRegistry *>(TheRegistry);
    if (!fonts || p <= 0)
        return;
    fonts->EditFont(p);
    // Editing keeps the font at the same position, so, as in PasteOverClick, the member has to be
    // marked as not yet shown.
    LastHIP = -1;
    UpdateRegistryObject(p, false, false, false);
}
