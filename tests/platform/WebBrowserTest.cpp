#include "platform/web/WebBrowser.h"

#include "platform/web/WebBridge.h"

#include "support/LocalHttpServer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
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

} // namespace
