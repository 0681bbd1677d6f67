#pragma once
// The web-page bridge: the one way the program reads and changes documents
// shown by the embedded browser.
//
// A TWebPage is a page of the engine with the program's settings: its
// documents run none of their own scripts and reach nothing remote from local
// files, while the program's scripts run in a world of their own beside them
// (they see the same document). Call runs such a script and waits for its
// value, so the program can treat the document as it treats its own data: the
// wait is a nested event loop, bounded by a time-out, during which input and
// the program's own messages are held back and come back afterwards in order,
// so nothing of the program runs in the middle of a call.
//
// Pages may give the program's world a library of functions (installed into
// every document before its own content loads, and again on demand when a
// document lacks it). Documents send events to the program through a web
// channel: a script calls __qvEmit(name, data) and the page emits
// DocumentEvent; events that arrive during a call wait until it has ended.
#include "platform/Exceptions.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWebEnginePage>

class QWebChannel;
class QWebEngineProfile;

// A script failed, or the engine did not answer in time.
class EWebBridgeError : public Exception { using Exception::Exception; };
// The page was destroyed while a call waited for its answer (its owner was
// freed by something that ran meanwhile): there is no answer, and neither the
// page nor the object that owned it may be touched any more. Whoever catches
// bridge errors on behalf of such an owner lets this one pass on.
class EWebPageGone : public EWebBridgeError { using EWebBridgeError::EWebBridgeError; };

// Prepares the engine for the process; call before the application object
// exists. Running as root (as CI does) the engine's sandbox is switched off;
// on the offscreen platform the engine draws in software.
void PrepareWebEngine();

// The one profile of the program's pages: nothing kept on disk.
QWebEngineProfile *SharedWebProfile();

// A JavaScript literal of a string, number, Boolean or list of them.
QString JsLiteral(const QVariant &value);

class TWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit TWebPage(QObject *parent = nullptr);
    ~TWebPage() override;

    // The longest wait of one call, in milliseconds.
    static int CallTimeout;

    // Runs body (the body of a JavaScript function: it returns the value) in
    // the program's world and gives its value. Throws EWebBridgeError when the
    // script throws, when there is no answer within CallTimeout, or when the
    // page's renderer has gone; EWebPageGone when the page itself is destroyed
    // while the call waits (the wait ends at once).
    QVariant Call(const QString &body);
    // Call of "return name(args...)".
    QVariant CallFunction(const QString &name, const QVariantList &args = {});

    // Adds a library of functions to the program's world of every document of
    // this page; it must end by setting window[marker] to true.
    void AddLibrary(const QString &marker, const QString &source);

    // A document of the page is loading: a load was asked for (MarkLoading) or
    // started, and has not finished.
    bool Loading() const { return FLoadRequested || FLoadsStarted > FLoadsFinished; }
    // Marks a load the caller is about to start, so that Loading is true from
    // now on even before the engine reports the start.
    void MarkLoading() { FLoadRequested = true; }

    // Decides about navigations that the document itself starts (a followed
    // link, a form); unset, every such navigation is refused. Loads that the
    // program asks for (setHtml, load) always go ahead.
    std::function<bool(const QUrl &url, NavigationType type)> NavigationFilter;

    // The load that ended last was a navigation that was refused: the
    // document shown stays as it was.
    bool LastLoadRefused() const { return FLastLoadRefused; }

signals:
    void DocumentEvent(const QString &name, const QVariantMap &data);
    // A load has finished (after the engine's loadFinished).
    void LoadEnded(bool ok);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    friend class TWebChannelHost;
    void receiveEvent(const QString &name, const QVariantMap &data);
    void flushEvents();
    QVariant callOnce(const QString &script, bool &missingLibrary);

    bool FRefusing = false, FLastLoadRefused = false;
    QWebChannel *FChannel = nullptr;
    QObject *FHost = nullptr;
    struct Library {
        QString marker;
        QString source;
    };
    QList<Library> FLibraries;
    struct PendingEvent {
        QString name;
        QVariantMap data;
    };
    QList<PendingEvent> FPending;
    int FCallDepth = 0;
    bool FRendererGone = false;
    bool FLoadRequested = false;
    int FLoadsStarted = 0;
    int FLoadsFinished = 0;
};
