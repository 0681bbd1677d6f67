// Hyperlinks of components (a click shows another element) and links written
// into HTML texts: to an element, a registry text or script, an HTML file or a
// web address.
#include "elementwindow/ElWind.h"

#include "components/web/Web.h"
#include "contents/Contents.h"
#include "contents/ContentsRules.h"
#include "database/seams/ContentsServices.h"
#include "contents/History.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/InputDialogs.h"
#include "core/files/FileKinds.h"
#include "database/Database.h"
#include "elementwindow/ElWindForm.h"
#include "elementwindow/editing/TextRules.h"
#include "registries/RegistryTypes.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QUrl>

namespace {

// The address that "Web address" offers first.
const QString ProgramWebAddress = QStringLiteral("https://quorvalen.org");

} // namespace

// Stores the element that a click on the component leads to; 0 removes the link. The cursor is set
// last because SetComponentCursor reads the stored hyperlink back to choose its shape.
void TElWind::SetHyperlink(int CompNo, int ElementNo)
{
    if (!validComponent(CompNo))
        return;
    ComponentData->SetHyperlink(CompNo, ElementNo);
    SetModified(ModifyFlags(modSource));
    SetComponentCursor(CompNo);
}

// Chooses the cursor from what a click on the component would do. Later tests override earlier
// ones: an arrow at first, a custom shape for scripts, binaries and components with click play,
// then the pointing hand for a hyperlink. A script with a hyperlink thus shows the hand.
void TElWind::SetComponentCursor(int CompNo)
{
    try {
        QWidget *o = Object(CompNo);
        // A picture in zoom mode keeps its cross.
        if (!o || !validComponent(CompNo) || CompNo == SelectedImage)
            return;
        Qt::CursorShape shape = Qt::ArrowCursor;
        const TComponentType t = ComponentData->GetType(CompNo);
        if (t == ctScript || t == ctBinary || ComponentData->GetClickPlay(CompNo) != 0)
            shape = CustomCursorShape(32);
        if (ComponentData->GetHyperlink(CompNo) != 0)
            shape = Qt::PointingHandCursor;
        o->setCursor(shape);
        // A sound's player controls say whether a click has something to
        // play; while the sound is edited they keep the arrow.
        if (TPlayerForm *player = t == ctSound ? PlayerForm(CompNo) : nullptr) {
            const TDisplayState state = ComponentData->GetState(CompNo);
            if (state == stEdit || state == stDrag)
                player->unsetCursor();
            else
                player->setCursor(CustomCursorShape(ComponentData->GetSoundItem(CompNo) != 0 ? 33 : 238));
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting the cursor"), e);
    }
}

void TElWind::MIHyperlinkClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c))
        return;
    // The element accepted in the knowledge tree becomes the hyperlink.
    static const bool linked = [] {
        // The static initialiser runs once, at the first click that gets this far, so the handler
        // is registered a single time. The request carries its own window, element and component,
        // which lets one handler serve different windows. A caller that is null or not an element
        // window is ignored.
        SetContentsLinkHandler(lsComponent, [](TContents &, const TContentsLinkRecord &request, int element) {
            if (auto *window = dynamic_cast<TElWind *>(request.Caller.data()))
                window->NewHyperlink(request.CallerElementNo, request.CallerCompNo, element);
        });
        return true;
    }();
    Q_UNUSED(linked);
    // The present hyperlink goes along with the request, followed by the component and element
    // that NewHyperlink will need when the choice comes back.
    ContentsServices().SetUpLink(lsComponent, this, ComponentData->GetHyperlink(c), c, FTheElement);
}

void TElWind::NewHyperlink(int ElementNo, int CompNo, int Hyperlink)
{
    try {
        // The user may have moved to another element while choosing, and CompNo has a meaning only
        // within ElementNo. That element must be shown again before the link is set, or another
        // element's component would receive it.
        NewElement(ElementNo);
        SetHyperlink(CompNo, Hyperlink);
        SetState(CompNo, stDisplay);
        BringToFront();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set a new hyperlink"), e);
    }
}

void TElWind::MIDeleteHyperlinkClick()
{
    const int c = TheCurrentComponent;
    // Without a hyperlink there is nothing to delete, so the question is not asked.
    if (!validComponent(c) || ComponentData->GetHyperlink(c) == 0)
        return;
    QString description;
    ComponentStr(c, description);
    if (AskYesNo(QStringLiteral("Delete hyperlink?\r\nComponent: ") + description + QStringLiteral("\r\n")
                 + QStringLiteral("Hyperlink: ") + ElementText(ComponentData->GetHyperlink(c)))
        != mrYes)
        return;
    // Zero is the stored form of no hyperlink; SetHyperlink also takes the hand cursor away.
    SetHyperlink(c, 0);
    SetState(c, stDisplay);
}

// Gathers the candidates for a link's target and leaves the choice to ProposedLinkNumber. A
// missing history or hyperlink goes in as 0, which is passed over there. If neither text gives a
// number, the history gives 0 and the hyperlink is 57, the proposal is 57.
int TElWind::ProposedElementNumber()
{
    int c = 0;
    const QString selected = GetSelectedTextExt(c, false);
    const QString clipboard = QApplication::clipboard()->text();
    TDatabase *db = Database();
    const int history = db && db->HistoryQueue ? db->HistoryQueue->BackItem(1) : 0;
    const int hyperlink = validComponent(TheCurrentComponent) ? ComponentData->GetHyperlink(TheCurrentComponent) : 0;
    return ProposedLinkNumber(selected, clipboard, history, hyperlink);
}

void TElWind::MILinkComponentToElementClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c))
        return;
    int element = ProposedElementNumber();
    // The proposal is just the starting value; the entry is held to 1 and above, so 0, which would
    // remove the hyperlink, cannot be given here.
    if (!InputInteger(QStringLiteral("Element number:"), element, TMaxLimit(INT32_MAX), TMinLimit(1)))
        return;
    SetHyperlink(c, element);
    SetState(c, stDisplay);
}

// Turns the selection of an HTML text into a link to the given address. The selected text becomes
// the caption and the whole anchor takes its place, so the selection has to be read before it is
// replaced.
void TElWind::InsertLink(int CompNo, const QString &Link)
{
    if (!validComponent(CompNo))
        return;
    if (ComponentData->GetType(CompNo) != ctHTM) {
        InfoMsg(QStringLiteral("Links can only be inserted into HTML texts"));
        return;
    }
    // The edit state comes first, so that the page is looked up and its selection read in the
    // state in which it is changed.
    SetState(CompNo, stEdit);
    TWeb *web = Web(CompNo);
    if (!web)
        return;
    web->ReplaceSelection(TextLinkAnchor(Link, web->SelText()));
}

namespace {

// The current component when it is HTML; otherwise the message, and 0.
int htmlTarget(TElWind &w)
{
    const int c = w.TheCurrentComponent;
    // Having no current component is passed over silently; the message is kept for a component of
    // the wrong kind.
    if (c < 1 || c > w.ComponentNo())
        return 0;
    if (w.GetType(c) != ctHTM) {
        InfoMsg(QStringLiteral("Links can only be inserted into HTML texts"));
        return 0;
    }
    return c;
}

// Opens the registry of the type to link one of its members into the current
// HTML text.
void openLinkRegistry(TElWind &w, TRegistryType type, TCallerType kind)
{
    const int c = htmlTarget(w);
    // The target is checked before the registry opens, so that no registry appears for a component
    // that cannot take the link. The registry window gets the element and component numbers with
    // the request, to know where the chosen member belongs.
    if (c == 0 || !Services().MainWindow().OpenReg(type))
        return;
    if (TRegistryForm *form = RegistryWindowOf(type))
        form->OpenRegistryLink(kind, &w, w.TheElement(), uint8_t(c), 0);
}

} // namespace

void TElWind::MIInsertElementLinkClick()
{
    // Uses the same request as a component's hyperlink, but under lsHTMLText, so the handler of
    // lsComponent does not receive it. The present target is given as 0.
    if (const int c = htmlTarget(*this))
        ContentsServices().SetUpLink(lsHTMLText, this, 0, c, FTheElement);
}

void TElWind::MILinkToTextRegistryClick()
{
    openLinkRegistry(*this, rtText, lsHTMLText);
}

void TElWind::MIInsertRegistryScriptLinkClick()
{
    openLinkRegistry(*this, rtScript, lsHTMLScript);
}

void TElWind::MILinkImageClick()
{
    openLinkRegistry(*this, rtImage, lsHTMLImage);
}

void TElWind::LinkToHTMLFileClick()
{
    const int c = htmlTarget(*this);
    TDatabase *db = Database();
    if (c == 0 || !db)
        return;
    // The program's file browser, in the collection's HTML folder.
    QString folder = db->HTMPath, file;
    GetFileFromBrowser(folder, QString(), ftText, file);
    // An empty name means that no file was chosen. The path becomes a fully encoded file address,
    // in which a blank is written as %20: "my page.htm" ends as "my%20page.htm".
    if (!file.isEmpty())
        InsertLink(c, QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded));
}

void TElWind::MILinkTextToElementNoClick()
{
    const int c = htmlTarget(*this);
    if (c == 0)
        return;
    int element = ProposedElementNumber();
    if (!InputInteger(QStringLiteral("Element number:"), element, TMaxLimit(INT32_MAX), TMinLimit(1)))
        return;
    // ElementLinkText puts the number into the form of a link address; from there an element link
    // is inserted like any other.
    InsertLink(c, ElementLinkText(element));
}

void TElWind::MILinkToURLClick()
{
    const int c = htmlTarget(*this);
    if (c == 0)
        return;
    QString address = ProgramWebAddress;
    if (!InputTextDefault(QStringLiteral("Web address"), QStringLiteral("Input URL"), address))
        return;
    // The scheme is added after the input, so a host name typed alone still becomes a full web
    // address.
    InsertLink(c, WebAddressWithScheme(address));
}

void TElWind::MIOpenHyperlinksClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c) || ComponentData->GetType(c) != ctHTM)
        return;
    if (TWeb *web = Web(c))
        Services().Exchange().ShowHyperlinks(web->SourceText(true));
}

// Links the components being edited or dragged to one registry member, passing over those whose
// kind does not suit the registry.
void TElWind::NewSelectionLink(int RType, int NewPosit)
{
    try {
        for (int i = 1; i <= ComponentNo(); ++i) {
            const TDisplayState s = ComponentData->GetState(i);
            if (s != stEdit && s != stDrag)
                continue;
            const TComponentType t = ComponentData->GetType(i);
            // Fonts need their own test because a font member belongs to a text or sound beside
            // its main member. With a text and a picture both in the edit state, rtFont links the
            // text alone; other registries must match the component's own registry type.
            if (RType == rtFont ? (t == ctText || t == ctSound) : RegistryTypeOfComponent(t) == RType)
                NewRegistryLink(i, RType, NewPosit);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot establish registry link from selected components"), e);
    }
}
