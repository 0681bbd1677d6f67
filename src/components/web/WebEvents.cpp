// The HTML component: the document's events (they reach the program through
// the page's web channel), the keyboard hook of an edited component, the
// navigations the document starts, focus, and the reference block.
#include "components/web/Web.h"
#include "platform/EventReceiver.h"

#include "components/VideoLinks.h"

#include "components/web/WebHost.h"
#include "core/text/HtmlText.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/ProcessValues.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "database/elements/InternalLinks.h"
#include "platform/EventHold.h"
#include "platform/web/WebBridge.h"
#include "registries/references/ReferenceFormat.h"
#include "registries/references/ReferenceRegistry.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QWebEngineHistory>

namespace {

// Key codes of the keys the component serves.
enum : int {
    vkEnter = 13,
    vkShift = 16,
    vkControl = 17,
    vkAlt = 18,
    vkEscape = 27,
    vkPageUp = 33,
    vkPageDown = 34,
    vkLeft = 37,
    vkUp = 38,
    vkRight = 39,
    vkDown = 40,
    vkInsert = 45,
    vkF5 = 116,
};

bool flag(const QVariantMap &event, const char *name)
{
    return event.value(QLatin1String(name)).toBool();
}

int number(const QVariantMap &event, const char *name)
{
    return event.value(QLatin1String(name)).toInt();
}

// The key code of a key press, as the document's events count keys.
int keyCode(const QKeyEvent *event)
{
    const int key = event->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return vkEnter;
    case Qt::Key_Shift: return vkShift;
    case Qt::Key_Control: return vkControl;
    case Qt::Key_Alt: return vkAlt;
    case Qt::Key_Escape: return vkEscape;
    case Qt::Key_PageUp: return vkPageUp;
    case Qt::Key_PageDown: return vkPageDown;
    case Qt::Key_Left: return vkLeft;
    case Qt::Key_Up: return vkUp;
    case Qt::Key_Right: return vkRight;
    case Qt::Key_Down: return vkDown;
    case Qt::Key_Insert: return vkInsert;
    case Qt::Key_F5: return vkF5;
    default: return 0x10000 + (key & 0xFFFF);
    }
}

bool isArrowKey(int code)
{
    return code >= vkLeft && code <= vkDown;
}

// The application-wide filter through which an edited component sees the
// key presses before anyone else.
class TKeyboardHook : public QObject {
public:
    QPointer<TWeb> Web;
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        return Web && Web->ApplicationMessage(receiver, event);
    }
};

TKeyboardHook *keyboardHook()
{
    static QPointer<TKeyboardHook> hook;
    if (!hook)
        hook = new TKeyboardHook; // freed with the application
    if (!hook->parent() && QCoreApplication::instance())
        hook->setParent(QCoreApplication::instance());
    return hook;
}

void installHook(TWeb *web)
{
    TKeyboardHook *hook = keyboardHook();
    QCoreApplication::instance()->removeEventFilter(hook);
    hook->Web = web;
    QCoreApplication::instance()->installEventFilter(hook);
}

void removeHook()
{
    TKeyboardHook *hook = keyboardHook();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(hook);
    hook->Web = nullptr;
}

} // namespace

void ReleaseKeyboardHook(const TWeb *web)
{
    TKeyboardHook *hook = keyboardHook();
    if (hook->Web == web || !hook->Web) {
        removeHook();
        KeyboardHookCompNo = 0;
    }
}

namespace {

// The last key press the hook decided about (a press travels to the parents
// of its widget when it is not taken).
const QEvent *LastHookedKey = nullptr;
ulong LastHookedTime = 0;
// Set while the hook hands a key press on to the element window.
bool HandingOn = false;

} // namespace

// ---- Document events ----

void TWeb::AssignDocumentEvents()
{
    if (!FDoc)
        return;
    try {
        Call(QStringLiteral("listen"), {true, IsElementWindow()});
        FEventsAssigned = true;
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Cannot define HTML document event handlers"), &e);
    }
}

void TWeb::DocumentEvent(const QString &Name, const QVariantMap &Data)
{
    if (!FEventsAssigned)
        return;
    try {
        if (Name == QLatin1String("keypress"))
            DocumentKeyPress();
        else if (Name == QLatin1String("keydown"))
            DocumentKeyDown(Data);
        else if (Name == QLatin1String("mousedown"))
            DocumentMouseDown(Data);
        // The context menu is the view's own event (contextMenuEvent).
    } catch (const EWebPageGone &) {
        return; // the component went with its page while the event was handled
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Error handling HTML document event"), &e);
    }
}

int TWeb::ElementOfWindow() const
{
    if (!IsElementWindow() && !IsTemplateWindow())
        return -1;
    return WebHost().DisplayedElement(TheParentForm);
}

void TWeb::DocumentKeyPress()
{
    Modified = true;
}

bool TWeb::ClickedHyperlink(const QVariantMap &Event)
{
    LastHyperlink.clear();
    const QString href = Event.value(QStringLiteral("href")).toString();
    if (href.isEmpty())
        return false;
    LastHyperlink = href;
    SetFPUChecks(false);
    return number(Event, "button") == 0;
}

void TWeb::DocumentMouseDown(const QVariantMap &Event)
{
    if (ClickedHyperlink(Event) && !Editable) {
        // A followed link leaves the component's own document.
        if (!flag(Event, "shift")) {
            QuorvalenMenu = false;
            ExternalSite = true;
        }
        return;
    }
    // The page tells whether the document has a body: asking it back from
    // here can wait for an engine that is busy with the click (a right one
    // above all).
    if (!FDoc || ExternalSite || ReadOnly || !flag(Event, "body"))
        return;
    // The template window is another window here: only the element window
    // takes clicks and keys of its pages for itself.
    const bool elementWindow = IsElementWindow();
    if (Editable) {
        if (elementWindow) {
            WebHost().MakeCurrent(TheParentForm, CompNo());
            if (!flag(Event, "alt"))
                return;
            WebHost().SetDragState(TheParentForm, CompNo());
        }
        SetState(true);
        SetFocus();
        return;
    }
    if (number(Event, "button") != 0)
        return;
    const int x = number(Event, "x"), y = number(Event, "y");
    // A click on a scroll bar is the browser's.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (width() - x < bar + 2 || height() - y < bar + 2)
        return;
    LastClickX = x;
    LastClickY = y;
    const int scroll = GetScrollTop();
    if (elementWindow) {
        const bool ctrl = flag(Event, "ctrl");
        WebHost().ElementMouseDown(TheParentForm, this, ctrl, LastClickX, LastClickY);
        if (ctrl)
            return;
    } else {
        SetState(true);
    }
    SetFocus();
    SetScrollTop(scroll);
    PlaceCaretAt(LastClickX, LastClickY);
}

void TWeb::DocumentKeyDown(const QVariantMap &Event)
{
    if (!IsElementWindow()) {
        Modified = true;
        return;
    }
    const int key = number(Event, "key");
    const bool ctrl = flag(Event, "ctrl"), shift = flag(Event, "shift"), alt = flag(Event, "alt");
    QObject *window = TheParentForm;
    const auto post = [window](int message, qintptr wParam = 0, qintptr lParam = 0) {
        if (window)
            PostWindowMessage(window, message, wParam, lParam);
    };
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    const bool bitmapOnly = clip && clip->hasImage() && !clip->hasText();
    switch (key) {
    case vkEnter:
        // The page keeps the selection for this key (it ends editing).
        if (!ctrl && !shift && !alt && number(Event, "sel") > 0) {
            SetState(false);
            post(WM_QV_CONTINUELEARNING);
            return;
        }
        break;
    case vkInsert:
        if (shift && !ctrl && !alt) {
            // The page leaves the pasting of this key to the program.
            Modified = true;
            if (bitmapOnly) {
                post(WM_QV_PASTE, CompNo());
                return;
            }
            if (clip && clip->hasText()) {
                PasteElementLink();
                post(WM_QV_RESTOREFOCUS);
                return;
            }
        }
        break;
    case vkLeft:
        if (alt && !ctrl && !shift) {
            post(WM_QV_HISTORYBACK, 0, WebHost().DisplayedElement(TheParentForm));
            return;
        }
        break;
    case vkRight:
        if (alt && !ctrl && !shift) {
            post(WM_QV_HISTORYFORWARD);
            return;
        }
        break;
    case vkF5:
        WebHost().RunCommand(TWebCommand::SaveEditors);
        if (!ctrl && !shift && !alt)
            WebHost().RunCommand(TWebCommand::WarriorLayout);
        else if (ctrl && !shift && !alt)
            WebHost().RunCommand(TWebCommand::DefaultLayout);
        else if (ctrl && shift && !alt)
            WebHost().RunCommand(TWebCommand::NewLayout);
        post(WM_QV_ESCAPE);
        return;
    case Qt::Key_I:
        if (ctrl && shift && !alt) {
            WebHost().RunCommand(TWebCommand::IgnoreStyle);
            return;
        }
        break;
    case Qt::Key_L:
        if (ctrl && !alt) {
            if (shift)
                ToggleBullet();
            else
                post(WM_QV_CONTINUELEARNING);
            return;
        }
        break;
    case Qt::Key_S:
        if (ctrl && !shift && !alt) {
            WebHost().RunCommand(TWebCommand::FindTexts);
            return;
        }
        break;
    case Qt::Key_V:
        if (ctrl && !shift && !alt) {
            Modified = true;
            if (bitmapOnly) {
                WebHost().PasteImage(TheParentForm, CompNo());
                return;
            }
        }
        break;
    case vkUp:
        if (ctrl && !alt && !shift) {
            post(WM_QV_GOTOPARENT);
            return;
        }
        break;
    default:
        break;
    }
    if (key != vkControl && key != vkEscape && !isArrowKey(key) && !ctrl && !alt && Editable)
        Modified = true;
}

bool TWeb::DocumentContextMenu(const QPoint &GlobalPos)
{
    if (Services().MainWindow().IsSimplified() || !QuorvalenMenu || !IsElementWindow() || !FDoc || ExternalSite
        || ReadOnly)
        return false;
    WebHost().PopupComponentMenu(TheParentForm, CompNo(), GlobalPos);
    return true;
}

void TWeb::contextMenuEvent(QContextMenuEvent *e)
{
    if (DocumentContextMenu(e->globalPos()))
        e->accept();
    else
        QWebEngineView::contextMenuEvent(e);
}

// ---- The keyboard hook ----

void TWeb::ReassignKeyboardHandler(uint8_t CompNo, bool TurnOn)
{
    try {
        QPushButton *learn = WebHost().LearnButton();
        if (!Services().ElementWindow().Exists() || !learn)
            return;
        if (TheParentForm && WebHost().IsRegistryWindow(TheParentForm)) {
            WebHost().EnableRegistryShortcuts(TheParentForm, !TurnOn);
            return;
        }
        if (TurnOn)
            learn->setDefault(false);
        if (TurnOn && CompNo != 0) {
            installHook(this);
            KeyboardHookCompNo = CompNo;
        } else if (!TurnOn && CompNo == KeyboardHookCompNo) {
            removeHook();
            KeyboardHookCompNo = 0;
        }
        if (IsElementWindow())
            learn->setDefault(KeyboardHookCompNo == 0);
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Error reassigning the keyboard handler"), &e);
    }
}

bool TWeb::ApplicationMessage(QObject *Receiver, QEvent *Event)
{
    const QEvent::Type type = Event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    // Key presses for the widgets of the component's window, while no other
    // window is modal; a press that travels on to a parent counts once.
    auto *target = ReceiverWidget(Receiver);
    if (HandingOn || !target || target->window() != window())
        return false;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != window())
        return false;
    auto *key = static_cast<QKeyEvent *>(Event);
    const int code = keyCode(key);
    const bool ctrl = CtrlToBeProcessed, shift = ShiftToBeProcessed;
    // What the sequence of presses asks for: Ctrl, perhaps Shift, then the
    // letter.
    const auto command = [&]() -> int {
        switch (code) {
        case Qt::Key_L: return ctrl && !shift ? code : 0;
        case Qt::Key_N:
        case Qt::Key_O:
        case Qt::Key_P:
        case Qt::Key_F: return ctrl ? code : 0;
        default: return 0;
        }
    }();
    if (type == QEvent::ShortcutOverride) {
        // The hook's commands go before the shortcuts of the windows.
        if (command == 0)
            return false;
        Event->accept();
        return true;
    }
    if (Event == LastHookedKey && key->timestamp() == LastHookedTime)
        return false;
    LastHookedKey = Event;
    LastHookedTime = key->timestamp();

    // A character typed with Alt is the element window's (its menus).
    if (key->modifiers().testFlag(Qt::AltModifier) && !key->modifiers().testFlag(Qt::ControlModifier)
        && !key->text().isEmpty() && key->text().at(0).isPrint() && TheParentForm) {
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
        HandingOn = true;
        QCoreApplication::sendEvent(TheParentForm, &copy);
        HandingOn = false;
        return true;
    }
    switch (command) {
    case Qt::Key_L:
        CtrlToBeProcessed = false;
        WebHost().RunCommand(TWebCommand::LearnOutstanding);
        return true;
    case Qt::Key_N:
        CtrlToBeProcessed = false;
        WebHost().RunCommand(TWebCommand::AddArticle);
        return true;
    case Qt::Key_O:
        CtrlToBeProcessed = false;
        if (QObject *main = WebHost().MainWindow())
            PostWindowMessage(main, WM_QV_FAVORITES);
        return true;
    case Qt::Key_P:
    case Qt::Key_F:
        // With Shift as well, both presses are used up.
        CtrlToBeProcessed = false;
        if (shift)
            ShiftToBeProcessed = false;
        else if (command == Qt::Key_F)
            WebHost().LockReadPointOnSearch();
        WebHost().RunCommand(command == Qt::Key_P ? (shift ? TWebCommand::ElementParameters : TWebCommand::Plan)
                                                  : (shift ? TWebCommand::LinkFont : TWebCommand::FindElements));
        return true;
    default:
        break;
    }
    if (code == vkShift) {
        ShiftToBeProcessed = true;
        return true;
    }
    if (code == vkControl) {
        CtrlToBeProcessed = true;
        return true;
    }
    CtrlToBeProcessed = ShiftToBeProcessed = false;
    if (Editable && code != vkEscape && code != vkPageUp && code != vkPageDown && !isArrowKey(code))
        Modified = true;
    return false;
}

// ---- The browser's events ----

bool TWeb::BeforeNavigate2(const QUrl &URL, int NavigationType)
{
    const QString address = QUrl::fromPercentEncoding(URL.toEncoded());
    if (ProcessInternalHyperlink(address)) {
        LastHyperlink.clear();
        ExternalSite = false;
        return false;
    }
    // A jump within the document shown.
    if (URL.hasFragment() && URL.matches(FPage->url(), QUrl::RemoveFragment))
        return true;
    // A video player page opens the remote player page of the settings.
    if (IsYouTube && URL.matches(QUrl(VideoSite().PlayerPage), QUrl::RemoveQuery | QUrl::RemoveFragment)) {
        ExternalSite = true;
        return true;
    }
    // Outside addresses only by a click on a web link (and the redirections
    // of the page it opens).
    const bool web = URL.scheme() == QLatin1String("http") || URL.scheme() == QLatin1String("https");
    const bool allowed = web
                         && (NavigationType == QWebEnginePage::NavigationTypeLinkClicked
                             || (NavigationType == QWebEnginePage::NavigationTypeRedirect && ExternalSite));
    if (allowed && address.toUpper().startsWith(QLatin1String("HTTP")))
        ExternalSite = true;
    if (!allowed && NavigationType == QWebEnginePage::NavigationTypeLinkClicked) {
        // The click that announced a followed link leaves the document as it
        // was.
        ExternalSite = false;
        QuorvalenMenu = true;
    }
    return allowed;
}

void TWeb::CommandStateChange(int Command, bool Enable)
{
    if (Command != 2 || Enable)
        return;
    if (ExternalSite) {
        if (QObject *elementWindow = Services().ElementWindow().DialogOwner())
            QCoreApplication::removePostedEvents(elementWindow, QEvent::Type(QEvent::User + WM_QV_HISTORYBACK));
        if (NavigationCallbacks < 3) {
            if (TheParentForm)
                PostWindowMessage(TheParentForm, WM_QV_RELOADCOMPONENT, CompNo(),
                                  WebHost().DisplayedElement(TheParentForm));
        } else {
            ErrorMsg(QStringLiteral("This HTML page keeps calling back navigation\r\nPlease filter, edit or delete!\r\n"
                                    "Script filters with F6 might help"));
        }
        ++NavigationCallbacks;
        SetFPUChecks(true);
    }
    ExternalSite = false;
}

void TWeb::StatusTextChange(const QString &Text)
{
    WebHost().ShowStatusText(Text);
}

bool TWeb::Backtrack()
{
    if (IsYouTube || !FPage->history()->canGoBack())
        return false;
    FPage->triggerAction(QWebEnginePage::Back);
    return true;
}

void TWeb::SetFocus()
{
    try {
        if (!FDoc || BulkMode)
            return;
        Call(QStringLiteral("focus"));
        if (TheParentForm && TheParentForm->isVisible() && Visible() && isEnabled() && focusPolicy() != Qt::NoFocus)
            setFocus();
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ErrorMsgExcHelp(QStringLiteral("Error setting focus on HTML component"), &e);
    }
}

// ---- The reference block ----

void TWeb::AppendReferences(QString &HTML)
{
    if (Answer)
        return;
    const int element = ElementOfWindow();
    TDatabase *db = Database();
    TReferenceRegistry *references = db ? db->ReferenceRegistryExt() : nullptr;
    if (element <= 0 || !references || UpgradePending)
        return;
    const int reference = db->GetReferenceNo(element);
    if (reference == 0)
        return;
    HadReferences = true;
    int position = reference;
    QString block = references->GetReferenceHTML(position);
    if (block.contains(QStringLiteral("#Title:"))) {
        const bool item = db->GetElementType(element) == etItem;
        const int parent = db->GetParent(element);
        const int article = db->GetRootArticle(element);
        const QString links = FormatReferenceLinks(item ? 0 : parent, item && parent == article ? 0 : article,
                                                   db->GetConceptGroup(element));
        block.remove(ReferenceBlockTail);
        block += QStringLiteral("<br>") + links + ReferenceBlockTail;
    }
    // A text saved with its block gets the current block in its place.
    if (IndexOfText(ReferenceOpenTag, HTML) >= 0) {
        QString old, rest;
        CutHTMLReferences(HTML, old, rest);
        HTML = rest;
    }
    AppendBeforeBodyEnd(HTML, block);
}

void TWeb::UpdateReferences(const QString &TheRef)
{
    try {
        const int element = ElementOfWindow();
        TDatabase *db = Database();
        TReferenceRegistry *references = db ? db->ReferenceRegistryExt() : nullptr;
        if (element < 0 || !references)
            return;
        if (!references->UpdateReferenceText(element, TheRef) && HadReferences) {
            db->SetReferenceNo(element, 0);
            HadReferences = false;
        }
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Cannot update HTML references"), &e);
    }
}
