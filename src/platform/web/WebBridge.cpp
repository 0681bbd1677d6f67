#include "platform/web/WebBridge.h"

#include "platform/AnsiCodec.h"
#include "platform/EventHold.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <memory>

// The object that documents reach through the web channel.
class TWebChannelHost : public QObject {
    Q_OBJECT
public:
    explicit TWebChannelHost(TWebPage *page) : QObject(page), FPage(page) {}
    Q_INVOKABLE void Event(const QString &name, const QVariantMap &data) { FPage->receiveEvent(name, data); }

private:
    TWebPage *FPage;
};

namespace {

// The name under which scripts of the program's world find the host.
const QString HostName = QStringLiteral("qvBridge");

// Connects the program's world of a new document to the host; events sent
// before the channel is up are dropped.
const char *const ChannelBootstrap = R"JS(
(function () {
  window.__qvEmit = function (name, data) {
    if (window.__qvHost) window.__qvHost.Event(name, data || {});
  };
  if (typeof qt !== 'undefined' && qt.webChannelTransport)
    new QWebChannel(qt.webChannelTransport, function (channel) {
      window.__qvHost = channel.objects.qvBridge;
    });
})();
)JS";

QString channelScript()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString source;
    if (file.open(QIODevice::ReadOnly))
        source = QString::fromUtf8(file.readAll());
    return source + QLatin1Char('\n') + QLatin1String(ChannelBootstrap);
}

QWebEngineScript programScript(const QString &name, const QString &source)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(false);
    return script;
}

// The engine's name of the program's 8-bit code page.
QString encodingName(int codePage)
{
    switch (codePage) {
    case 65001:
        return QStringLiteral("utf-8");
    case 28591:
        return QStringLiteral("iso-8859-1");
    default:
        return QStringLiteral("windows-") + QString::number(codePage);
    }
}

} // namespace

QWebEngineProfile *SharedWebProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(QCoreApplication::instance()); // off the record
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    }
    return profile;
}

QString JsLiteral(const QVariant &value)
{
    const QByteArray json = QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

int TWebPage::CallTimeout = 10000;

TWebPage::TWebPage(QObject *parent) : QWebEnginePage(SharedWebProfile(), parent)
{
    QWebEngineSettings *s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setDefaultTextEncoding(encodingName(AnsiCodePage()));

    FHost = new TWebChannelHost(this);
    FChannel = new QWebChannel(this);
    FChannel->registerObject(HostName, FHost);
    setWebChannel(FChannel, QWebEngineScript::ApplicationWorld);
    scripts().insert(programScript(QStringLiteral("qvChannel"), channelScript()));

    connect(this, &QWebEnginePage::loadStarted, this, [this] {
        FLoadRequested = false;
        ++FLoadsStarted;
    });
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (FLoadsFinished < FLoadsStarted)
            ++FLoadsFinished;
        FLastLoadRefused = !ok && FRefusing;
        FRefusing = false;
        emit LoadEnded(ok);
    });
    connect(this, &QWebEnginePage::renderProcessTerminated, this, [this] {
        FRendererGone = true;
        FLoadRequested = false;
        FLoadsFinished = FLoadsStarted;
    });
    connect(this, &QWebEnginePage::loadStarted, this, [this] { FRendererGone = false; });
}

TWebPage::~TWebPage() = default;

void TWebPage::AddLibrary(const QString &marker, const QString &source)
{
    FLibraries.append({marker, source});
    scripts().insert(programScript(marker, source));
}

QVariant TWebPage::callOnce(const QString &script, bool &missingLibrary)
{
    missingLibrary = false;
    if (FRendererGone)
        throw EWebBridgeError(QStringLiteral("The browser component has stopped"));
    struct Answer {
        bool done = false;
        QVariant value;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    // What runs during the wait may free the page (with the window or
    // component that owns it): the wait ends then, and nothing of the page is
    // touched after it.
    const QPointer<TWebPage> self(this);
    ++FCallDepth;
    {
        TEventHold hold(ecAll, ecAll);
        runJavaScript(script, QWebEngineScript::ApplicationWorld, [answer, waiting](const QVariant &v) {
            answer->done = true;
            answer->value = v;
            if (waiting)
                waiting->quit();
        });
        if (!answer->done) {
            QTimer timer;
            timer.setSingleShot(true);
            connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
            connect(this, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
            connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
            timer.start(CallTimeout);
            loop.exec();
        }
        waiting.clear();
    }
    if (!self)
        throw EWebPageGone(QStringLiteral("The browser component was closed"));
    if (--FCallDepth == 0 && !FPending.isEmpty())
        QTimer::singleShot(0, this, &TWebPage::flushEvents);
    if (!answer->done)
        throw EWebBridgeError(QStringLiteral("The browser component does not answer"));
    const QVariantMap result = answer->value.toMap();
    if (result.contains(QStringLiteral("m"))) {
        missingLibrary = true;
        return QVariant();
    }
    if (result.contains(QStringLiteral("e")))
        throw EWebBridgeError(QStringLiteral("Script error: ") + result.value(QStringLiteral("e")).toString());
    if (!result.contains(QStringLiteral("r")))
        throw EWebBridgeError(QStringLiteral("The browser component lost its document"));
    return result.value(QStringLiteral("v"));
}

QVariant TWebPage::Call(const QString &body)
{
    QString ready;
    for (const Library &lib : FLibraries)
        ready += QStringLiteral("!window.") + lib.marker + QStringLiteral(" || ");
    const QString script = QStringLiteral("(function () { if (") + ready
                           + QStringLiteral("false) return {m: 1}; try { return {r: 1, v: (function () {\n") + body
                           + QStringLiteral("\n})()}; } catch (e) { return {e: String(e)}; } })()");
    bool missing = false;
    QVariant value = callOnce(script, missing);
    if (missing) {
        // A document that was not made by a load (the first, empty one, or
        // one written by the program): the libraries go in now.
        bool ignored = false;
        for (const Library &lib : FLibraries)
            callOnce(QStringLiteral("(function () { try { ") + lib.source
                         + QStringLiteral("\n} catch (e) {} return {r: 1}; })()"),
                     ignored);
        value = callOnce(script, missing);
        if (missing)
            throw EWebBridgeError(QStringLiteral("The browser component has no document"));
    }
    return value;
}

QVariant TWebPage::CallFunction(const QString &name, const QVariantList &args)
{
    QStringList literals;
    for (const QVariant &a : args)
        literals << JsLiteral(a);
    return Call(QStringLiteral("return ") + name + u'(' + literals.join(u',') + QStringLiteral(");"));
}

bool TWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // The document's events that came before (the click on a link) are
    // handled before the navigation that they started.
    flushEvents();
    switch (type) {
    case NavigationTypeTyped:
    case NavigationTypeBackForward:
    case NavigationTypeReload:
        if (isMainFrame)
            FRefusing = false;
        return true; // asked for by the program
    default:
        break;
    }
    if (!isMainFrame)
        return true;
    const bool accepted = NavigationFilter && NavigationFilter(url, type);
    FRefusing = !accepted;
    return accepted;
}

void TWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &)
{
    // Documents' own messages are of no use to the learner.
}

void TWebPage::receiveEvent(const QString &name, const QVariantMap &data)
{
    // The channel hands an event over from inside the engine's own work,
    // where the engine answers no call: a handler that asked the document
    // back would wait until the call timed out. The events are handled, in
    // the order they came, once the engine is done: on a timer, since events
    // posted now would still come before the engine's end of that work.
    FPending.append({name, data});
    QTimer::singleShot(1, this, &TWebPage::flushEvents);
}

void TWebPage::flushEvents()
{
    while (FCallDepth == 0 && !FPending.isEmpty()) {
        const PendingEvent e = FPending.takeFirst();
        emit DocumentEvent(e.name, e.data);
    }
}

// The meta-object code of the page stays with it.
#include "WebBridge.moc"
#include "moc_WebBridge.cpp"
