#include "platform/web/WebBrowser.h"

#include "platform/web/WebBridge.h"

#include "support/LocalHttpServer.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QWebEngineView>
#include <QEvent>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(WebBrowser, TabsAreDocumentsThatTheImportReads)
{
    TLocalHttpServer server;
    ASSERT_TRUE(server.Listening());
    server.Routes["/a.html"] = {"200 OK", "text/html",
                                "<html><head><title>Page A</title></head><body><p>Hello <b>world</b></p>"
                                "<img src=\"/pic.png\" alt=\"Pic\"><a href=\"/b.html\">Next</a></body></html>",
                                -1};
    TBrowserDocument *document = OpenInWebBrowser(server.Url("/a.html"), true);
    ASSERT_NE(document, nullptr);
    TWebBrowserWindow *window = WebBrowserWindow(false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Web browser");
    EXPECT_TRUE(OpenBrowserDocuments().contains(document));

    EXPECT_EQ(document->Address(), server.Url("/a.html"));
    EXPECT_EQ(document->Title(), "Page A");
    EXPECT_TRUE(document->HasBody());
    EXPECT_TRUE(document->BodyHTML().startsWith("<body>")) << document->BodyHTML().toStdString();
    EXPECT_TRUE(document->PageSource().contains("<title>Page A</title>"));
    EXPECT_EQ(document->SelectionHTML(), "");
    EXPECT_TRUE(document->SelectAllHTML().contains("Hello <b>world</b>"));
    const QList<TBrowserDocument::TPicture> pictures = document->Pictures();
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].Address, server.Url("/pic.png"));
    EXPECT_EQ(pictures[0].Name, "pic.png");
    EXPECT_EQ(pictures[0].Alt, "Pic");
    EXPECT_EQ(pictures[0].FileSize, "0");

    // Quitting closes the tab; guarded pointers to it clear.
    const int tabs = window->Tabs->count();
    QPointer<TBrowserDocument> guard = document;
    document->Quit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(window->Tabs->count(), tabs - 1);
    window->close();
}

// What runs while the import waits for a tab's answer may close the tab:
// the reading ends without an answer, and the document is gone, so its
// reader stops there; the other tabs still answer.
TEST(WebBrowser, ATabClosedWhileItIsReadEndsTheReading)
{
    TLocalHttpServer server;
    ASSERT_TRUE(server.Listening());
    server.Routes["/a.html"] = {"200 OK", "text/html", "<html><body><img src=\"/pic.png\" alt=\"Pic\"></body></html>",
                                -1};
    TBrowserDocument *other = OpenInWebBrowser(server.Url("/a.html"), true);
    TBrowserDocument *document = OpenInWebBrowser(server.Url("/a.html"), true);
    ASSERT_NE(document, nullptr);
    QPointer<TBrowserDocument> guard = document;
    QTimer::singleShot(0, [guard] {
        if (guard)
            guard->Quit();
    });
    EXPECT_THROW(document->Pictures(), EWebPageGone);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(other->Pictures().size(), 1);
    WebBrowserWindow(false)->close();
}

TEST(WebBrowser, ClosingTheWindowFreesItsTabs)
{
    auto *window = new TWebBrowserWindow;
    for (int i = 0; i < 2; ++i)
        window->NewTab(QString());
    QList<QPointer<TBrowserDocument>> tabs;
    for (TBrowserDocument *document : window->Documents())
        tabs << document;
    ASSERT_EQ(tabs.size(), 2);
    delete window;
    for (const QPointer<TBrowserDocument> &tab : tabs)
        EXPECT_TRUE(tab.isNull());
}

} // namespace

// The browser opened again right after it was closed is a new window, shown
// with a tab, not the closed one that goes with its tabs.
TEST(WebBrowser, OpenedAgainRightAfterClosingItIsANewWindow)
{
    ShowWebBrowser();
    QPointer<TWebBrowserWindow> closed = WebBrowserWindow(false);
    ASSERT_FALSE(closed.isNull());
    closed->close();
    ShowWebBrowser();
    QPointer<TWebBrowserWindow> opened = WebBrowserWindow(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    ASSERT_FALSE(opened.isNull());
    EXPECT_EQ(WebBrowserWindow(false), opened.data());
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(opened->Tabs->count(), 1);
    opened->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

// Pages of the computer that the browser's row goes through: a user opens
// them one after the other through the address edit.
struct TPages {
    QTemporaryDir Folder;
    QUrl Address(int n) const { return QUrl::fromLocalFile(Folder.filePath(QStringLiteral("Page%1.htm").arg(n))); }
    void Write(int n, const QString &title) const
    {
        QFile f(Address(n).toLocalFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<html><head><title>%1</title></head><body><p>%1</p></body></html>").arg(title).toUtf8());
    }
};

QWebEngineView *shownView(const TWebBrowserWindow &window)
{
    return qobject_cast<QWebEngineView *>(window.Tabs->currentWidget());
}

// The tab shows the address with its page loaded.
bool shows(const TWebBrowserWindow &window, const QUrl &address)
{
    QWebEngineView *view = shownView(window);
    auto *page = view ? qobject_cast<TWebPage *>(view->page()) : nullptr;
    return page && view->url() == address && !page->Loading();
}

bool loading(const TWebBrowserWindow &window)
{
    QWebEngineView *view = shownView(window);
    auto *page = view ? qobject_cast<TWebPage *>(view->page()) : nullptr;
    return page && page->Loading();
}

void enter(TWebBrowserWindow &window, const QUrl &address)
{
    window.AddressEdit->setText(address.toString());
    QTest::keyClick(window.AddressEdit, Qt::Key_Return);
}

} // namespace

// Back, Forward and Reload go through the tab's history; from the click on,
// the tab reads as loading until the page they asked for has loaded, so
// whoever waits for the tab's page (the web import) waits for that page.
TEST(WebBrowser, TheRowGoesBackForwardAndReloads)
{
    TPages pages;
    for (int n = 1; n <= 2; ++n)
        pages.Write(n, QStringLiteral("Page %1").arg(n));
    ShowWebBrowser();
    TWebBrowserWindow *window = WebBrowserWindow(false);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->BackBtn->isEnabled());
    EXPECT_FALSE(window->ForwardBtn->isEnabled());
    for (int n = 1; n <= 2; ++n) {
        enter(*window, pages.Address(n));
        EXPECT_TRUE(loading(*window)) << n;
        ASSERT_TRUE(QTest::qWaitFor([&] { return shows(*window, pages.Address(n)); }, 10000)) << n;
    }
    EXPECT_TRUE(window->BackBtn->isEnabled());
    EXPECT_FALSE(window->ForwardBtn->isEnabled());

    struct TStep {
        QToolButton *Button;
        int Page;
        const char *Title;
        bool Back, Forward;
    };
    for (const TStep &step : {TStep{window->BackBtn, 1, "Page 1", false, true},
                              TStep{window->ForwardBtn, 2, "Page 2", true, false},
                              TStep{window->ReloadBtn, 2, "Page 2 changed", true, false}}) {
        const std::string name = step.Button->objectName().toStdString();
        // The page changed on disk meanwhile: Reload shows it as it is now.
        if (step.Button == window->ReloadBtn)
            pages.Write(2, QStringLiteral("Page 2 changed"));
        step.Button->click();
        EXPECT_TRUE(loading(*window)) << name;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return shows(*window, pages.Address(step.Page))
                       && window->Tabs->tabText(window->Tabs->currentIndex()) == QLatin1String(step.Title);
            },
            10000))
            << name << ": " << window->Tabs->tabText(window->Tabs->currentIndex()).toStdString();
        EXPECT_EQ(window->AddressEdit->text(), pages.Address(step.Page).toString()) << name;
        EXPECT_EQ(window->BackBtn->isEnabled(), step.Back) << name;
        EXPECT_EQ(window->ForwardBtn->isEnabled(), step.Forward) << name;
    }

    window->CloseTabBtn->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->Tabs->count(), 0);
    for (QWidget *control : std::initializer_list<QWidget *>{window->BackBtn, window->ForwardBtn, window->ReloadBtn,
                                                             window->CloseTabBtn})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    window->close();
}

// The close button on a tab closes that tab, not the one shown; the pages
// of the other tabs stay.
TEST(WebBrowser, ATabsCloseButtonClosesThatTab)
{
    TPages pages;
    for (int n = 1; n <= 2; ++n)
        pages.Write(n, QStringLiteral("Page %1").arg(n));
    TBrowserDocument *first = OpenInWebBrowser(pages.Address(1).toString(), true);
    TBrowserDocument *second = OpenInWebBrowser(pages.Address(2).toString(), true);
    TWebBrowserWindow *window = WebBrowserWindow(false);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->Tabs->count(), 2);
    ASSERT_EQ(window->Tabs->currentIndex(), 1);
    QTabBar *bar = window->Tabs->tabBar();
    QWidget *close = bar->tabButton(0, QTabBar::RightSide);
    if (!close)
        close = bar->tabButton(0, QTabBar::LeftSide);
    auto *button = qobject_cast<QAbstractButton *>(close);
    ASSERT_NE(button, nullptr);
    QPointer<TBrowserDocument> closed = first;
    button->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(window->Documents(), QList<TBrowserDocument *>{second});
    EXPECT_EQ(window->AddressEdit->text(), pages.Address(2).toString());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
