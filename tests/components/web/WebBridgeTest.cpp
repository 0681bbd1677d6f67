// The web-page bridge: synchronous scripts of the program's world, their
// failures, and document events that wait for the end of a call.
#include "components/web/WebFixture.h"

#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWebEngineScript>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

void loadAndWait(TWebPage &page, const QString &html)
{
    QEventLoop loop;
    QObject::connect(&page, &TWebPage::LoadEnded, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    page.MarkLoading();
    page.setHtml(html, QUrl::fromLocalFile(QDir::tempPath() + u'/'));
    loop.exec();
}

} // namespace

TEST(WebBridge, ScriptsAnswerAtOnceAndTheirFailuresAreErrors)
{
    TWebPage page;
    page.AddLibrary(QStringLiteral("__testLib"), QStringLiteral("window.twice = function (x) { return 2 * x; }; "
                                                                 "window.__testLib = true;"));
    // The first, empty document gets the library when it is first needed.
    EXPECT_EQ(page.CallFunction(QStringLiteral("twice"), {21}).toInt(), 42);
    loadAndWait(page, QStringLiteral("<p id=p>text</p>"));
    EXPECT_EQ(page.Call(QStringLiteral("return document.getElementById('p').textContent;")).toString(),
              QStringLiteral("text"));
    EXPECT_EQ(page.CallFunction(QStringLiteral("twice"), {2.5}).toDouble(), 5.0);
    EXPECT_EQ(page.CallFunction(QStringLiteral("String"), {QStringLiteral("quote \" and \\ and \u2028 line")})
                  .toString(),
              QStringLiteral("quote \" and \\ and \u2028 line"));
    try {
        page.Call(QStringLiteral("return no.such.thing;"));
        FAIL() << "a failing script must throw";
    } catch (const EWebBridgeError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Script error: ReferenceError"))) << e.Message().toStdString();
    }
}

TEST(WebBridge, NothingOfTheProgramRunsDuringACallAndDocumentEventsWaitForItsEnd)
{
    TWebPage page;
    loadAndWait(page, QStringLiteral("<p>events</p>"));
    QStringList events;
    QObject::connect(&page, &TWebPage::DocumentEvent, [&events](const QString &name, const QVariantMap &data) {
        events << name + u'=' + data.value(QStringLiteral("n")).toString();
    });
    // Wait for the channel of the document.
    for (int i = 0; i < 200 && !page.Call(QStringLiteral("return !!window.__qvHost;")).toBool(); ++i)
        QTest::qWait(5);
    TMessageTarget r;
    PostWindowMessage(&r, 12);
    page.Call(QStringLiteral("__qvEmit('first', {n: 1}); return 0;"));
    EXPECT_TRUE(r.Seen.isEmpty());
    // The event arrives once the call is over.
    for (int i = 0; i < 200 && events.isEmpty(); ++i)
        QTest::qWait(5);
    EXPECT_EQ(events, QStringList{QStringLiteral("first=1")});
    EXPECT_EQ(r.Seen, QStringList{QStringLiteral("msg:12")});
}

// A document's own event (a click, a key) comes in while the engine is busy
// handing it over; the handler asks the document back, as most handlers do,
// and gets its answer.
TEST(WebBridge, AHandlerOfADocumentsOwnEventCanAskTheDocument)
{
    TWebPage page;
    loadAndWait(page, QStringLiteral("<p>one two</p>"));
    for (int i = 0; i < 200 && !page.Call(QStringLiteral("return !!window.__qvHost;")).toBool(); ++i)
        QTest::qWait(5);
    const int oldTimeout = TWebPage::CallTimeout;
    TWebPage::CallTimeout = 2000;
    QStringList answers;
    QObject::connect(&page, &TWebPage::DocumentEvent, [&](const QString &name, const QVariantMap &) {
        try {
            answers << name + u'=' + page.Call(QStringLiteral("return document.body.innerText;")).toString();
        } catch (const EWebBridgeError &e) {
            answers << name + QStringLiteral(" failed: ") + e.Message();
        }
    });
    // Sent by the document on its own: no call of the program waits.
    page.runJavaScript(QStringLiteral("__qvEmit('click', {}); __qvEmit('key', {});"), QWebEngineScript::ApplicationWorld);
    for (int i = 0; i < 600 && answers.size() < 2; ++i)
        QTest::qWait(5);
    TWebPage::CallTimeout = oldTimeout;
    EXPECT_EQ(answers, (QStringList{QStringLiteral("click=one two"), QStringLiteral("key=one two")}));
}

// What runs while a call waits may free the page with its owner: the wait
// ends, the call has no answer, and other pages go on answering.
TEST(WebBridge, APageFreedWhileACallWaitsEndsTheCallWithoutAnAnswer)
{
    TWebPage other;
    QPointer<QObject> owner = new QObject;
    auto *page = new TWebPage(owner);
    loadAndWait(*page, QStringLiteral("<p>going</p>"));
    QTimer::singleShot(0, [owner] { delete owner.data(); });
    EXPECT_THROW(page->Call(QStringLiteral("return document.body.innerText;")), EWebPageGone);
    EXPECT_TRUE(owner.isNull());
    EXPECT_EQ(other.Call(QStringLiteral("return 6 * 7;")).toInt(), 42);
}

TEST(WebBridge, JsLiteralsAreValidScript)
{
    EXPECT_EQ(JsLiteral(QStringLiteral("a\"b\n")), QStringLiteral("\"a\\\"b\\n\""));
    EXPECT_EQ(JsLiteral(3), QStringLiteral("3"));
    EXPECT_EQ(JsLiteral(true), QStringLiteral("true"));
    EXPECT_EQ(JsLiteral(QStringList{QStringLiteral("x")}), QStringLiteral("[\"x\"]"));
}
