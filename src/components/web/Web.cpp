// The HTML component: creation, loading, waiting for the document, reading
// text and source back, and saving into the text registry.
#include "components/web/Web.h"

#include "components/web/LoadPump.h"
#include "components/web/WebHost.h"
#include "components/web/WebScript.h"
#include "components/web/WebText.h"
#include "core/files/Drives.h"
#include "core/files/Files.h"
#include "core/text/HtmlText.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/text/StoredPages.h"
#include "core/text/StrUtils.h"
#include "core/SystemInfo.h"
#include "core/text/TextFiles.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/ImagePaths.h"
#include "database/ImportSettings.h"
#include "platform/EventHold.h"
#include "platform/ProgramFolder.h"
#include "platform/web/WebBridge.h"
#include "registries/references/ReferenceFormat.h"
#include "registries/text/TextRegistry.h"

#include <QWebEngineSettings>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

TBrowserData BrowserData;
bool LoadingHTML = false;
bool ClearingHighlight = false;
int NavigationCallbacks = 0;
QString SearchText1;
QString SearchText2;
QString LastHyperlink;
uint8_t KeyboardHookCompNo = 0;

namespace {

// The browser engine builds a view's drawing surface on its first load as a
// window of its own and then moves it into the view, which takes the
// activation from the window the user is in; a window manager gives it back,
// a bare display does not. The window that was active before a load is
// active after it.
class TKeepActiveWindow {
public:
    TKeepActiveWindow() : FWindow(QApplication::activeWindow()) {}
    ~TKeepActiveWindow()
    {
        if (FWindow && FWindow->isVisible() && !QApplication::activeWindow())
            FWindow->activateWindow();
    }
    TKeepActiveWindow(const TKeepActiveWindow &) = delete;
    TKeepActiveWindow &operator=(const TKeepActiveWindow &) = delete;

private:
    QPointer<QWidget> FWindow;
};

// The engine takes a text of at most 2 MB (as an address, so encoded);
// longer texts go through a file.
constexpr qsizetype DirectTextLimit = 1900000;

// The collection's temporary folder, or one of the process while no
// collection is open.
QString temporaryFolder()
{
    TDatabase *db = Database();
    if (db && db->FilespaceExists())
        return db->GetTempPath();
    static QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quorvalen-web-XXXXXX"));
    return scratch.path();
}

// The display copy of component compNo of the element window's element.
QString displayFileName(int compNo)
{
    TDatabase *db = Database();
    if (db && db->FilespaceExists())
        return ElementTempFileName(Services().ElementWindow().TheElement(), compNo) + QStringLiteral(".htm");
    return temporaryFolder() + QStringLiteral("/Element#0-Component#") + QString::number(compNo)
           + QStringLiteral(".htm");
}

QString collectionPath()
{
    TDatabase *db = Database();
    return db && db->FilespaceExists() ? db->DatabasePath() : QString();
}

} // namespace

// ---- Start-up ----

void ReadBrowserData()
{
    BrowserData = TBrowserData();
    BrowserData.appVersion = QStringLiteral("0");
    try {
        TWebPage page;
        QEventLoop loop;
        QObject::connect(&page, &TWebPage::LoadEnded, &loop, &QEventLoop::quit);
        QTimer::singleShot(TWebPage::CallTimeout, &loop, &QEventLoop::quit);
        page.MarkLoading();
        page.load(QUrl(QStringLiteral("about:blank")));
        if (page.Loading())
            loop.exec();
        const QVariantMap n = page.Call(QStringLiteral(
            "var n = navigator; return {appCodeName: n.appCodeName, appMinorVersion: n.appMinorVersion || '', "
            "appName: n.appName, appVersion: n.appVersion, userAgent: n.userAgent, "
            "browserLanguage: n.language || '', userLanguage: (n.languages && n.languages[0]) || n.language || ''};")).toMap();
        BrowserData.appCodeName = n.value(QStringLiteral("appCodeName")).toString();
        BrowserData.appMinorVersion = n.value(QStringLiteral("appMinorVersion")).toString();
        BrowserData.appName = n.value(QStringLiteral("appName")).toString();
        BrowserData.appVersion = n.value(QStringLiteral("appVersion")).toString();
        BrowserData.userAgent = n.value(QStringLiteral("userAgent")).toString();
        BrowserData.browserLanguage = n.value(QStringLiteral("browserLanguage")).toString();
        BrowserData.userLanguage = n.value(QStringLiteral("userLanguage")).toString();
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &) {
        // the engine cannot be reached: the version stays 0
    }
    IEVersion = BrowserVersionOf(BrowserData.appVersion);
    KeyboardHookCompNo = 0;
    LoadingHTML = false;
    ClearingHighlight = false;
    NavigationCallbacks = 0;
}

// ---- The object ----

TWeb::TWeb(QWidget *Owner) : QWebEngineView(Owner)
{
    FPage = new TWebPage(this);
    FPage->AddLibrary(WebLibraryMarker, WebLibrarySource());
    setPage(FPage);
    StyleSheetFile = ProgramPath(QStringLiteral("bin/quorvalen.css"));
    connect(FPage, &TWebPage::DocumentEvent, this, &TWeb::DocumentEvent);
    connect(FPage, &TWebPage::LoadEnded, this, [this](bool) {
        WakeLoadPump();
        // A refused navigation leaves the document, and its events, as they
        // were.
        if (FWriting == 0 && !FPage->LastLoadRefused())
            NavigateComplete2();
    });
    // The browser's events: navigations the document starts, the state of
    // going back, the text of the link under the pointer.
    FPage->NavigationFilter = [this](const QUrl &url, QWebEnginePage::NavigationType type) {
        return BeforeNavigate2(url, type);
    };
    QAction *back = FPage->action(QWebEnginePage::Back);
    connect(back, &QAction::changed, this, [this, back] { CommandStateChange(2, back->isEnabled()); });
    connect(FPage, &QWebEnginePage::linkHovered, this, &TWeb::StatusTextChange);
}

TWeb::~TWeb()
{
    TElementWindowServices &window = Services().ElementWindow();
    if (window.Exists() && window.TheElement() != 0)
        ReassignKeyboardHandler(CompNo(), false);
    // The hook never outlives its component.
    ReleaseKeyboardHook(this);
    // The document goes with the view: only the program's side of its events
    // is cut (no script runs while the object is being destroyed).
    disconnect(FPage, nullptr, this, nullptr);
    FEventsAssigned = false;
    // The watched widgets outlive this part of the view: their last events
    // must not reach it.
    for (QObject *child : children())
        if (child->isWidgetType())
            child->removeEventFilter(this);
    if (QWidget *proxy = focusProxy())
        proxy->removeEventFilter(this);
}

bool TWeb::IsElementWindow() const
{
    TElementWindowServices &window = Services().ElementWindow();
    return TheParentForm && window.Exists() && TheParentForm.data() == window.DialogOwner();
}

bool TWeb::IsTemplateWindow() const
{
    return TheParentForm && TheParentForm.data() == WebHost().TemplateWindow();
}

QString TWeb::ErrorContext() const
{
    if (IsTemplateWindow())
        return QStringLiteral("Displaying HTML in template viewer");
    TElementWindowServices &window = Services().ElementWindow();
    if (!window.Exists())
        return QStringLiteral("Unidentified element ID");
    if (IsElementWindow())
        return Services().Collection().ElementDescription(window.TheElement());
    return QStringLiteral("Element window: Element #") + QString::number(window.TheElement());
}

void TWeb::ReportError(const QString &Text, const std::exception *E) const
{
    ErrorMsgExc(Text + QStringLiteral("\r\n") + ErrorContext(), E);
}

QVariant TWeb::Call(const QString &Function, const QVariantList &Args)
{
    return FPage->CallFunction(QStringLiteral("window.__qvWeb.") + Function, Args);
}

bool TWeb::event(QEvent *e)
{
    if (e->type() == QEvent::Type(QEvent::User + WM_QV_COMPONENTMODIFIED)) {
        Modified = true; // WMComponentModified
        return true;
    }
    // The browser's own widget (the one that takes the keys) is watched.
    if (e->type() == QEvent::ChildAdded)
        if (QObject *child = static_cast<QChildEvent *>(e)->child(); child && child->isWidgetType())
            child->installEventFilter(this);
    return QWebEngineView::event(e);
}

bool LearningKeyForWindow(int Key, Qt::KeyboardModifiers Modifiers)
{
    if (Modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier))
        return false;
    return Key == Qt::Key_Return || Key == Qt::Key_Enter || (Key >= Qt::Key_0 && Key <= Qt::Key_5);
}

bool TWeb::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && watched == focusProxy() && !Editable && TheParentForm
        && IsElementWindow()) {
        const auto *key = static_cast<QKeyEvent *>(e);
        if (LearningKeyForWindow(key->key(), key->modifiers())) {
            // The window's keys: it presses the learn bar's button (or
            // grades); what it does not take goes on to the page.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                           key->count());
            copy.setAccepted(false);
            // The window may replace its components, this view among them,
            // while it handles the key.
            const QPointer<TWeb> alive(this);
            QCoreApplication::sendEvent(TheParentForm, &copy);
            if (!alive || copy.isAccepted())
                return true;
        }
    }
    return QWebEngineView::eventFilter(watched, e);
}

bool TWeb::Visible() const
{
    try {
        if (IsElementWindow()) {
            if (CompNo() < 1 || CompNo() > 100)
                throw Exception(QStringLiteral("Component #") + QString::number(CompNo()));
            return WebHost().ComponentVisible(TheParentForm, CompNo());
        }
        if (IsTemplateWindow())
            return WebHost().ComponentVisible(TheParentForm, CompNo());
        return false;
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Error checking the visibility status of HTML component"), &e);
        return true;
    }
}

// ---- Loading ----

void TWeb::LoadFile(const QString &FileName)
{
    if (!FileExistsFast(FileName)) {
        ErrorMsg(QStringLiteral("File not found: ") + FileName);
        return;
    }
    SetWaitCursor();
    try {
        const QSize size = this->size();
        SafeLoadFile(FileName);
        if (Services().ElementWindow().Exists() && WebHost().ComponentCount() > 0) {
            resize(size);
            FDoc = FBody = false;
            ExternalSite = false;
            HTMLChangedByPasteOrDelete = false;
            CompleteLoading();
            Modified = false;
        }
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Cannot load ") + FileName, &e);
        WebHost().ClearMustReloadComponents();
    }
    RestoreCursor();
}

void TWeb::SafeLoadFile(const QString &FileName)
{
    const TKeepActiveWindow active;
    try {
        QString text;
        for (;;) {
            bool failed = true;
            QByteArray bytes;
            // Showing a page needs only read access: a member may link a
            // page of the learner's that the learner may not write.
            ReadFileBytes(FileName, failed, bytes, raLearnersFile);
            if (!failed) {
                text = StoredPageText(bytes);
                break;
            }
            if (AskYesNoCancel(QStringLiteral("Do you want to attempt to read the file again: \r\n") + FileName)
                == mrYes)
                continue;
            text = QStringLiteral("Error: This HTML file could not be accessed: ") + FileName;
            break;
        }
        CorrectImagePathsInHTML(FileName, text);
        ConvertStorageTokens(text, tdTokensToPaths);
        EncodeFileURLs(text);
        const QString display = displayFileName(CompNo());
        AppendReferences(text);
        // The copy starts with the byte-order mark of UTF-8, which the engine
        // takes before any declaration of the page: it shows the text as the
        // program read it.
        if (!WriteStringToTextFile(display, EncodeText(text, teUTF8)))
            throw EWriteError(display);
        SetFPUChecks(false);
        FDoc = FBody = false;
        IsYouTube = false;
        FPage->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        FPage->MarkLoading();
        FPage->load(QUrl::fromLocalFile(display));
        WaitLoad(true);
        SetFPUChecks(true);
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        SetFPUChecks(true);
        ReportError(QStringLiteral("Cannot navigate to HTML file: \r\n") + FileName, &e);
    }
}

void TWeb::LoadPlainText(const QString &TheText)
{
    // Every character shows as written, also an entity that the text names.
    QString html = PlainTextToHTML(TheText);
    AppendReferences(html);
    SetText(html);
    CompleteLoading();
    SetBorderType(btPlainText);
    TheBorderType = btPlainText;
    Modified = false;
}

void TWeb::ShowVideoPage(const QString &FileName)
{
    const TKeepActiveWindow active;
    IsYouTube = true;
    FPage->triggerAction(QWebEnginePage::Stop);
    FPage->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    FDoc = FBody = false;
    ExternalSite = false;
    FPage->MarkLoading();
    FPage->load(QUrl::fromLocalFile(FileName));
    WaitLoad(true);
    Modified = false;
}

void TWeb::WriteDocument(const QString &HTML)
{
    const TKeepActiveWindow active;
    ++FWriting;
    try {
        FPage->triggerAction(QWebEnginePage::Stop);
        // Only the video player page runs its own script.
        FPage->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        QString text = HTML;
        EncodeFileURLs(text);
        const QString folder = temporaryFolder();
        FDoc = FBody = false;
        FPage->MarkLoading();
        const QByteArray utf8 = text.toUtf8();
        if ((utf8.size() + 2) / 3 * 4 > DirectTextLimit) {
            const QString file = displayFileName(CompNo());
            if (!WriteStringToTextFile(file, ToNumericEntities(text).toLatin1()))
                throw EWriteError(file);
            FPage->load(QUrl::fromLocalFile(file));
        } else {
            FPage->setHtml(text, QUrl::fromLocalFile(folder + u'/'));
        }
        WaitLoad(true);
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (...) {
        --FWriting;
        throw;
    }
    --FWriting;
}

void TWeb::SetHTMLText(const QString &HTML)
{
    if (!Services().ElementWindow().Exists())
        return;
    bool hintsChanged = false;
    SuppressHints(true, hintsChanged);
    LoadingHTML = true;
    try {
        WriteDocument(HTML);
        Modified = true;
        CompleteLoading();
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Error setting HTML text"), &e);
    }
    LoadingHTML = false;
    RestoreHints(hintsChanged);
}

void TWeb::SetText(const QString &HTML)
{
    try {
        if (HasBody())
            Call(QStringLiteral("setBodyHTML"), {HTML});
        else
            SetHTMLText(HTML);
        Modified = true;
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        QString shown = HTML;
        ShortenAndTrim(shown, 150);
        ReportError(QStringLiteral("Cannot set HTML text\r\n") + shown, &e);
    }
}

void TWeb::Clear()
{
    TheTextPosit = 0;
    IsYouTube = false;
    FPage->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    SetHTMLText(QString());
}

void TWeb::ReadDocumentState()
{
    FDoc = FBody = false;
    FReadyState.clear();
    // The first, empty document of a new view is no document of the program's.
    const QUrl url = FPage->url();
    if (FPage->Loading() || url.isEmpty() || url.toString() == QLatin1String("about:blank"))
        return;
    try {
        const QVariantMap state = Call(QStringLiteral("state")).toMap();
        FDoc = state.value(QStringLiteral("html")).toBool();
        FBody = FDoc && state.value(QStringLiteral("body")).toBool();
        FReadyState = state.value(QStringLiteral("ready")).toString();
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const EWebBridgeError &) {
        FDoc = FBody = false;
    }
}

void TWeb::WaitLoad(bool peek)
{
    // Waits for a document of the program's at most LoadPumpLimit pumps
    // (also while the engine has not made one at all); giving up, the
    // document counts as not loaded.
    for (int counter = 0;;) {
        ReadDocumentState();
        if (FDoc && (FReadyState == QLatin1String("complete") || FReadyState == QLatin1String("interactive")))
            return;
        if (!peek)
            return;
        if (++counter > LoadPumpLimit) {
            QApplication::beep();
            FDoc = FBody = false;
            return;
        }
        PumpLoadMessages();
    }
}

void TWeb::CompleteLoading()
{
    try {
        WaitLoad(false);
        if (ReadOnly || !FDoc)
            return;
        AssignDocumentEvents();
        if (IsElementWindow())
            SetState(WebHost().ComponentEdited(TheParentForm, CompNo()));
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Cannot complete loading HTML document"), &e);
    }
}

void TWeb::NavigateComplete2()
{
    CompleteLoading();
}

bool TWeb::HasBody()
{
    if (!FDoc)
        return false;
    // A document of the program's that has shown its body keeps it (no
    // script of its own runs): the page need not be asked again.
    if (FBody)
        return true;
    try {
        FBody = Call(QStringLiteral("state")).toMap().value(QStringLiteral("body")).toBool();
        return FBody;
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const EWebBridgeError &) {
        return false;
    }
}

// ---- Reading back ----

QString TWeb::Text()
{
    QString result;
    try {
        if (!FDoc)
            return result;
        result = Call(QStringLiteral("text")).toString();
        if (FullHTML && result.size() < 1000) {
            QString body = Call(QStringLiteral("bodyHTML")).toString();
            DecodeFileURLs(body);
            result = MarkedPlainText(body, collectionPath());
        }
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Error retrieving text from the HTML component"), &e);
    }
    return result;
}

QString TWeb::SourceText(bool full)
{
    try {
        if (!FDoc)
            return QString();
        QString source;
        if (full) {
            source = Call(QStringLiteral("outerHTML")).toString();
            if (UpperCase(source.left(12)).startsWith(QLatin1String("<HTML XMLNS:")))
                source = Call(QStringLiteral("innerHTML")).toString();
        } else {
            source = Call(QStringLiteral("bodyHTML")).toString();
        }
        return ProgramSource(source);
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Cannot retrieve HTML code from an HTML component"), &e);
        return QString();
    }
}

QString TWeb::SourceWithSelectionAs(const QString &HTML)
{
    try {
        if (!GetTextRange())
            return QString();
        return ProgramSource(Call(QStringLiteral("bodyHTMLWithSelectionAs"), {HTML}).toString());
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Cannot retrieve HTML code from an HTML component"), &e);
        return QString();
    }
}

QString TWeb::SafeFullSource()
{
    if (!FDoc)
        return QString();
    try {
        return FPage
            ->Call(QStringLiteral("var d = document.doctype; return (d ? new XMLSerializer().serializeToString(d) : '') + "
                                  "(document.documentElement ? document.documentElement.outerHTML : '');"))
            .toString();
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const EWebBridgeError &) {
        return QString();
    }
}

// ---- Error pages ----

bool TWeb::NavigationCanceled(const QString &HTML)
{
    if (!LooksLikeNavigationCanceled(HTML) || !NavigationCanceledSource(SourceText(true)))
        return false;
    return AskYesNoDefaultNo(QStringLiteral("Are you sure you want to save \"Navigation Canceled\" text?")) != mrYes;
}

bool TWeb::IsPageNotDisplayed(const QString &HTML)
{
    if (!LooksLikePageNotDisplayed(HTML))
        return false;
    return AskYesNoDefaultNo(QStringLiteral("Are you sure you want to save \"Page cannot be displayed\" text?"))
           != mrYes;
}

bool TWeb::IsPageNotFound(const QString &HTML)
{
    if (!LooksLikePageNotFound(HTML))
        return false;
    return AskYesNoDefaultNo(QStringLiteral("Are you sure you want to save \"Webpage cannot be found\" text?")) != mrYes;
}

bool TWeb::IsErrorPage(const QString &HTML)
{
    return NavigationCanceled(HTML) || IsPageNotDisplayed(HTML) || IsPageNotFound(HTML);
}

// ---- Saving ----

int TWeb::SaveHTML()
{
    try {
        if (IsYouTube)
            return TheTextPosit;
        QString T = Text();
        if (!BulkMode && IsErrorPage(T))
            return TheTextPosit;
        T = HTMLMemberName(T, [this] { return SourceText(false); });
        if (T.isEmpty())
            return 0;
        if (T.startsWith(QLatin1String("The page cannot be displayed")))
            return 0;
        QString Rest, Ref;
        SplitReferences(T, Ref, Rest);
        T = Rest;
        if (Ref.isEmpty())
            Ref = T;
        TDatabase *db = Database();
        TTextRegistry *texts = db ? db->TextRegistryExt() : nullptr;
        if (!texts)
            throw Exception(QStringLiteral("No text registry"));
        bool opened = false;
        texts->OpenRegistryFiles(opened);
        texts->SaveHTMLToBestPosition(SourceText(FullHTML), T, TheTextPosit, TheTextSlot);
        TheBorderType = TheTextSlot == 0 ? btPlainText : FullHTML ? btFull : btInner;
        const int result = TheTextPosit;
        Modified = false;
        UpdateReferences(Ref);
        texts->CloseRegistryFiles(opened);
        return result;
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Error saving HTML file"), &e);
        return 0;
    }
}

void TWeb::ApplyStyleSheet()
{
    if (StyleSheetFile.isEmpty())
        return;
    try {
        if (HasBody())
            Call(QStringLiteral("applyStyleSheet"), {QUrl::fromLocalFile(StyleSheetFile).toString()});
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const std::exception &) {
        // a document without its stylesheet is still shown
    }
}

void TWeb::SetDefaultFont(int &FontItem)
{
    TDatabase *db = Database();
    if (FontItem != 0) {
        TFontRegistry *fonts = db ? db->FontRegistryExt() : nullptr;
        if (!fonts)
            return;
        DefaultFont = &FontDialogFont;
        FontDialogFont = db->QuestionFont;
        FontRecordToFont(FontDialogFont, fonts->GetFontRecord(FontItem));
        return;
    }
    if (SettingsInForce.UseHTMLFont && db)
        DefaultFont = Answer ? &db->AnswerFont : &db->QuestionFont;
}

void TWeb::ApplyDefaultFont()
{
    if (DefaultFont)
        SetFont(*DefaultFont);
}

// The meta-object code of the component stays with it.
#include "moc_Web.cpp"
