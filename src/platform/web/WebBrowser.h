#pragma once
// The program's own web browser: a "Web browser" tool window whose tabs each
// show one document. Pages the user opens for reading open here, so that the
// web import can read them: address, title, body, page source, the selected
// part, pictures and links. Each tab is a TBrowserDocument; the import holds
// guarded pointers to them, so a tab closed meanwhile reads as gone.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QCloseEvent;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QWebEngineView;

// One document open in the browser.
class TBrowserDocument : public QObject {
    Q_OBJECT
public:
    struct TPicture {
        QString Address;
        QString Name; // the last part of the address
        QString Alt;
        int Width = 0, Height = 0;
        QString FileSize = QStringLiteral("0"); // the engine gives no file sizes
    };

    using QObject::QObject;

    // The readers below that ask the page (all but Address and Title) wait
    // for its answer; when the document's tab is closed meanwhile they throw
    // EWebPageGone (platform/web/WebBridge.h) and the document is gone: its
    // reader touches it no more.
    virtual QString Address() = 0;
    virtual QString Title() = 0;
    // The outer HTML of the body; HasBody false (and an empty text) without one.
    virtual bool HasBody() = 0;
    virtual QString BodyHTML() = 0;
    // The outer HTML of the html element: the whole page source.
    virtual QString PageSource() = 0;
    // The HTML of the user's selection; empty when nothing is selected.
    virtual QString SelectionHTML() = 0;
    // The HTML that selecting the whole page and copying it gives (empty for
    // a page without content).
    virtual QString SelectAllHTML() = 0;
    virtual QList<TPicture> Pictures() = 0;
    // Closes the document's tab; the object goes soon after.
    virtual void Quit() = 0;
    // Shows the document's tab and raises its window.
    virtual void BringToFront() = 0;
};

// The documents open in the browser, in tab order. Tests replace the source;
// an empty function brings back the browser window's tabs.
QList<TBrowserDocument *> OpenBrowserDocuments();
void SetBrowserDocumentSource(std::function<QList<TBrowserDocument *>()> source);

// Opens address in a new tab of the browser window (made and shown when
// needed) and gives the tab's document. With wait, returns when the page has
// loaded (or after timeoutMs).
TBrowserDocument *OpenInWebBrowser(const QString &address, bool wait = false, int timeoutMs = 15000);

class TBrowserTab;

// The "Web browser" window: tabs of pages with an address edit, Back,
// Forward, Reload and Close tab. A page's request for a new window opens a
// tab; a page whose certificate fails is refused.
class TWebBrowserWindow : public QWidget {
    Q_OBJECT
public:
    explicit TWebBrowserWindow(QWidget *parent = nullptr);
    ~TWebBrowserWindow() override;

    QLineEdit *AddressEdit;
    QToolButton *BackBtn, *ForwardBtn, *ReloadBtn, *CloseTabBtn;
    QTabWidget *Tabs;

    TBrowserTab *NewTab(const QString &address);
    QList<TBrowserDocument *> Documents() const;
    void CloseTab(TBrowserTab *tab);
    TBrowserTab *CurrentTab() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void AddressEntered();
    void UpdateControls();
};

// The window, made on first use when create is set (null otherwise).
TWebBrowserWindow *WebBrowserWindow(bool create);
// Shows the window (made when needed) with a first empty tab when it has none.
void ShowWebBrowser();
