/*
 * Runs a browser window with tabs and hands the documents in them to the rest of the program as
 * TBrowserDocument objects. Each tab pairs a view with a page, and reads its document by sending
 * small scripts through the page's Call, which waits for the answer. The window lists its tabs by
 * matching its child objects with the views in the tab widget, so the tab widget decides what
 * counts as open. Loads started from the controls are marked on the page before they begin, so
 * that Loading is already true for anyone who waits. The free functions at the end find or make
 * the one current window, and can take their list of documents from a replaceable source instead.
 */
#include "platform/web/WebBrowser.h"

#include "platform/web/WebBridge.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// While this is set, OpenBrowserDocuments returns its list and does not look at the window's tabs.
std::function<QList<TBrowserDocument *>()> DocumentSource;
QPointer<TWebBrowserWindow> TheWindow;

// Going from one address to another loads another document, unless both
// are places in one document.
bool loadsDocument(const QUrl &from, const QUrl &to)
{
    // With the fragments removed, going from page.htm to page.htm#two compares equal and gives
    // false. The callers mark a load only on true: a mark with no load behind it would keep
    // Loading true until some later load starts or the renderer ends.
    return !to.isEmpty() && to.adjusted(QUrl::RemoveFragment) != from.adjusted(QUrl::RemoveFragment);
}

// For pics/cat.png this gives cat.png. An address without a slash comes back whole, and one that
// ends in a slash gives an empty string.
QString lastPart(const QString &address)
{
    const qsizetype slash = address.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? address : address.mid(slash + 1);
}

} // namespace

// A page of the browser: its documents run their own scripts and follow
// their links; windows they ask for open as tabs.
class TBrowserPage : public TWebPage {
public:
    // The base constructor has just switched scripts and script-opened windows off, so they are
    // switched on here, after it, in this page's own settings.
    TBrowserPage(TWebBrowserWindow *window, QObject *parent) : TWebPage(parent), FWindow(window)
    {
        QWebEngineSettings *s = settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
        // An unset filter refuses the navigations a document starts itself, so links work only
        // because this one accepts them.
        NavigationFilter = [](const QUrl &, NavigationType) { return true; };
        connect(this, &QWebEnginePage::certificateError, this, [](const QWebEngineCertificateError &error) {
            // The signal hands over a const reference and rejecting is not a const operation,
            // hence the copy.
            QWebEngineCertificateError refused = error;
            refused.rejectCertificate();
        });
    }

protected:
    QWebEnginePage *createWindow(WebWindowType) override;

private:
    QPointer<TWebBrowserWindow> FWindow;
};

// Owned by the window as its child object, while the view sits in the tab widget. Deleting the tab
// deletes the view, and the page goes with the view as its child.
class TBrowserTab : public TBrowserDocument {
public:
    TBrowserTab(TWebBrowserWindow *window) : TBrowserDocument(window), Window(window)
    {
        View = new QWebEngineView;
        Page = new TBrowserPage(window, View);
        View->setPage(Page);
    }
    ~TBrowserTab() override { delete View; }

    TWebBrowserWindow *Window;
    QWebEngineView *View;
    TBrowserPage *Page;

    QString Address() override { return Page->url().toString(); }
    // Gives an empty string for an untitled page. Without its scheme an address begins with two
    // slashes, which mid(2) cuts: //host/a becomes host/a, the form compared with the title.
    QString Title() override
    {
        const QString title = Page->title();
        // The engine names an untitled page by its address.
        return title == Page->url().toString(QUrl::RemoveScheme).mid(2) || title == Address() ? QString() : title;
    }
    // A failed script gives an invalid value, which reads as false here, and as an empty string or
    // list in the methods below.
    bool HasBody() override { return call(QStringLiteral("return !!document.body;")).toBool(); }
    QString BodyHTML() override
    {
        return call(QStringLiteral("return document.body ? document.body.outerHTML : '';")).toString();
    }
    QString PageSource() override
    {
        return call(QStringLiteral("return document.documentElement ? document.documentElement.outerHTML : '';"))
            .toString();
    }
    // A collapsed selection is a mere caret and counts as none. The ranges are cloned into an
    // element that is never attached, so the document stays as it was.
    QString SelectionHTML() override
    {
        return call(QStringLiteral("var s = window.getSelection();"
                                   "if (!s || s.rangeCount == 0 || s.isCollapsed) return '';"
                                   "var d = document.createElement('div');"
                                   "for (var i = 0; i < s.rangeCount; i++) d.appendChild(s.getRangeAt(i).cloneContents());"
                                   "return d.innerHTML;"))
            .toString();
    }
    // Selects nothing on the page: it returns the body's markup, or an empty string when the body
    // has neither visible text nor an image. A page with a single picture and no text still counts
    // as content.
    QString SelectAllHTML() override
    {
        return call(QStringLiteral("var b = document.body;"
                                   "if (!b || (b.innerText.trim() == '' && b.getElementsByTagName('img').length == 0))"
                                   "  return '';"
                                   "return b.innerHTML;"))
            .toString();
    }
    QList<TPicture> Pictures() override
    {
        QList<TPicture> pictures;
        // The script's order of src, alt, width and height must match the indexes read below. The
        // sizes are the picture's own, not those it is drawn at, and are zero while it has not
        // loaded.
        const QVariantList list =
            call(QStringLiteral("return Array.from(document.images).map(function (i) {"
                                "return [i.src, i.alt, i.naturalWidth, i.naturalHeight]; });"))
                .toList();
        for (const QVariant &v : list) {
            const QVariantList f = v.toList();
            TPicture p;
            p.Address = f.value(0).toString();
            p.Name = lastPart(p.Address);
            p.Alt = f.value(1).toString();
            p.Width = f.value(2).toInt();
            p.Height = f.value(3).toInt();
            pictures << p;
        }
        return pictures;
    }
    void Quit() override
    {
        if (Window)
            Window->CloseTab(this);
    }
    void BringToFront() override
    {
        if (!Window)
            return;
        Window->Tabs->setCurrentWidget(View);
        Window->show();
        Window->raise();
        Window->activateWindow();
    }

private:
    // A script's answer; none when the script fails. A tab closed while
    // the call waits is gone with its page: that is passed on, so that the
    // reader stops touching the document.
    QVariant call(const QString &body)
    {
        // EWebPageGone derives from EWebBridgeError, so its handler has to come first, or a closed
        // tab would look like an empty answer.
        try {
            return Page->Call(body);
        } catch (const EWebPageGone &) {
            throw;
        } catch (const EWebBridgeError &) {
            return QVariant();
        }
    }
};

// The engine loads the requested address into the page returned, so the tab is made with no
// address of its own. A null result means no window opens.
QWebEnginePage *TBrowserPage::createWindow(WebWindowType)
{
    return FWindow ? FWindow->NewTab(QString())->Page : nullptr;
}

TWebBrowserWindow::TWebBrowserWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("WebBrowser"));
    setWindowTitle(QStringLiteral("Web browser"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto button = [&](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        bar->addWidget(b);
        return b;
    };
    BackBtn = button("BackBtn", QStringLiteral("Back"));
    ForwardBtn = button("ForwardBtn", QStringLiteral("Forward"));
    ReloadBtn = button("ReloadBtn", QStringLiteral("Reload"));
    AddressEdit = new QLineEdit(this);
    AddressEdit->setObjectName(QStringLiteral("AddressEdit"));
    bar->addWidget(AddressEdit, 1);
    CloseTabBtn = button("CloseTabBtn", QStringLiteral("Close tab"));
    layout->addLayout(bar);
    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    Tabs->setTabsClosable(true);
    Tabs->setDocumentMode(true);
    layout->addWidget(Tabs, 1);
    resize(1000, 750);

    connect(AddressEdit, &QLineEdit::returnPressed, this, &TWebBrowserWindow::AddressEntered);
    // A tab whose page loads another document reads as loading from the
    // moment the load is asked for, as a new tab does: whoever waits for the
    // page waits for that document.
    connect(BackBtn, &QToolButton::clicked, this, [this] {
        // The back item is read only after canGoBack has confirmed there is one. The mark comes
        // before the move because the start of the load clears it.
        if (TBrowserTab *t = CurrentTab(); t && t->View->history()->canGoBack()) {
            if (loadsDocument(t->View->url(), t->View->history()->backItem().url()))
                t->Page->MarkLoading();
            t->View->back();
        }
    });
    connect(ForwardBtn, &QToolButton::clicked, this, [this] {
        if (TBrowserTab *t = CurrentTab(); t && t->View->history()->canGoForward()) {
            if (loadsDocument(t->View->url(), t->View->history()->forwardItem().url()))
                t->Page->MarkLoading();
            t->View->forward();
        }
    });
    connect(ReloadBtn, &QToolButton::clicked, this, [this] {
        if (TBrowserTab *t = CurrentTab()) {
            // A tab that has no address yet has nothing to load again, so it is not marked.
            if (!t->View->url().isEmpty())
                t->Page->MarkLoading();
            t->View->reload();
        }
    });
    connect(CloseTabBtn, &QToolButton::clicked, this, [this] {
        if (TBrowserTab *t = CurrentTab())
            CloseTab(t);
    });
    connect(Tabs, &QTabWidget::tabCloseRequested, this, [this](int index) {
        // The signal gives only a position, so the tab is found through its view. The loop is left
        // at once, since closing shifts the positions.
        for (TBrowserDocument *d : Documents())
            if (auto *t = static_cast<TBrowserTab *>(d); Tabs->indexOf(t->View) == index)
                return CloseTab(t);
    });
    connect(Tabs, &QTabWidget::currentChanged, this, &TWebBrowserWindow::UpdateControls);
    UpdateControls();
}

TWebBrowserWindow::~TWebBrowserWindow()
{
    // The tabs go first: each frees its view, which the tab widget would
    // otherwise free before them.
    for (TBrowserDocument *document : Documents())
        delete document;
}

// The guarded pointer would clear itself only when the window is destroyed, which comes later than
// the close. The comparison keeps an older window from clearing the pointer to a newer one.
void TWebBrowserWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // A closed window goes with its tabs: from now on the browser is a new
    // window, and the pages opened meanwhile open there.
    if (event->isAccepted() && TheWindow == this)
        TheWindow = nullptr;
}

// The window owns the returned tab. With an empty address no load starts, so Loading stays false.
TBrowserTab *TWebBrowserWindow::NewTab(const QString &address)
{
    auto *tab = new TBrowserTab(this);
    const int index = Tabs->addTab(tab->View, QStringLiteral("New tab"));
    Tabs->setCurrentIndex(index);
    QWebEngineView *view = tab->View;
    connect(view, &QWebEngineView::titleChanged, this, [this, view](const QString &title) {
        // The position is looked up at each change, because closing other tabs moves it; it is -1
        // once this view has been removed.
        const int i = Tabs->indexOf(view);
        if (i >= 0) {
            Tabs->setTabText(i, title.left(30));
            Tabs->setTabToolTip(i, title);
        }
    });
    connect(view, &QWebEngineView::urlChanged, this, [this] { UpdateControls(); });
    if (!address.isEmpty()) {
        tab->Page->MarkLoading();
        tab->View->load(QUrl::fromUserInput(address));
    }
    UpdateControls();
    return tab;
}

// The outer loop gives the documents in the order of the tabs, not of their creation. A tab that
// was closed but not yet freed is still a child, yet its view is no longer in the tab widget, so
// it is left out.
QList<TBrowserDocument *> TWebBrowserWindow::Documents() const
{
    QList<TBrowserDocument *> documents;
    for (int i = 0; i < Tabs->count(); ++i)
        for (QObject *child : children())
            if (auto *tab = dynamic_cast<TBrowserTab *>(child); tab && tab->View == Tabs->widget(i))
                documents << tab;
    return documents;
}

// removeTab does not delete the view, so it is hidden here and freed with the tab. The deletion is
// deferred because Quit comes here from a method of the tab itself, which must still exist when
// this returns.
void TWebBrowserWindow::CloseTab(TBrowserTab *tab)
{
    const int index = Tabs->indexOf(tab->View);
    if (index >= 0)
        Tabs->removeTab(index);
    tab->View->hide();
    tab->deleteLater();
    UpdateControls();
}

TBrowserTab *TWebBrowserWindow::CurrentTab() const
{
    for (TBrowserDocument *d : Documents())
        if (static_cast<TBrowserTab *>(d)->View == Tabs->currentWidget())
            return static_cast<TBrowserTab *>(d);
    return nullptr;
}

void TWebBrowserWindow::AddressEntered()
{
    const QString address = AddressEdit->text().trimmed();
    if (address.isEmpty())
        return;
    if (TBrowserTab *t = CurrentTab()) {
        const QUrl url = QUrl::fromUserInput(address);
        // On page.htm, entering page.htm#two only moves within the document and is not marked,
        // while entering page.htm again loads it anew and is marked.
        if (loadsDocument(t->View->url(), url) || !url.hasFragment())
            t->Page->MarkLoading();
        t->View->load(url);
    } else
        NewTab(address);
}

// Sets every control from the current tab, so any change of tab, address or number of tabs can
// simply call it. Without a tab the buttons are disabled and the address is empty.
void TWebBrowserWindow::UpdateControls()
{
    TBrowserTab *t = CurrentTab();
    BackBtn->setEnabled(t && t->View->history()->canGoBack());
    ForwardBtn->setEnabled(t && t->View->history()->canGoForward());
    ReloadBtn->setEnabled(t);
    CloseTabBtn->setEnabled(t);
    AddressEdit->setText(t ? t->View->url().toString() : QString());
}

// With create false the result may be null, and asking does not bring a window into being.
TWebBrowserWindow *WebBrowserWindow(bool create)
{
    if (!TheWindow && create)
        TheWindow = new TWebBrowserWindow;
    return TheWindow;
}

void ShowWebBrowser()
{
    TWebBrowserWindow *window = WebBrowserWindow(true);
    if (window->Tabs->count() == 0)
        window->NewTab(QString());
    window->show();
    window->raise();
    window->activateWindow();
    window->AddressEdit->setFocus();
}

QList<TBrowserDocument *> OpenBrowserDocuments()
{
    if (DocumentSource)
        return DocumentSource();
    TWebBrowserWindow *window = WebBrowserWindow(false);
    return window ? window->Documents() : QList<TBrowserDocument *>();
}

// An empty function makes OpenBrowserDocuments use the window's tabs again.
void SetBrowserDocumentSource(std::function<QList<TBrowserDocument *>()> source)
{
    DocumentSource = std::move(source);
}

TBrowserDocument *OpenInWebBrowser(const QString &address, bool wait, int timeoutMs)
{
    TWebBrowserWindow *window = WebBrowserWindow(true);
    window->show();
    window->raise();
    TBrowserTab *tab = window->NewTab(address);
    // NewTab has already marked the load, so this is true even before the engine reports a start;
    // with no address there is nothing to wait for.
    if (wait && tab->Page->Loading()) {
        QEventLoop loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        // LoadEnded comes after the page has updated its load counts, and for failed loads too.
        // The tab is returned whether the load succeeded, failed or ran past the time-out.
        QObject::connect(tab->Page, &TWebPage::LoadEnded, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return tab;
}
