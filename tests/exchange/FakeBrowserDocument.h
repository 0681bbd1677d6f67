/*
 * Stands in for open browser windows: a document gives back the contents it was set up with and
 * counts the calls that would close or raise it, and the source installs a function listing such
 * documents. The function runs at each request, so a document that was quit or deleted drops out
 * of later lists. Use one source at a time, as its destructor clears the installed function
 * instead of restoring an earlier one.
 */
#pragma once
// Test helper: browser documents with set contents, and a source that makes
// them the open documents while it lives.
#include "platform/web/WebBrowser.h"

#include <QList>
#include <QPointer>

class TFakeBrowserDocument : public TBrowserDocument {
public:
    TFakeBrowserDocument(const QString &address, const QString &title, const QString &body = QString())
        : FAddress(address), FTitle(title), Body(body)
    {
    }
    QString FAddress, FTitle;
    QString Body;      // the body's outer HTML; empty: no body
    QString Selection; // the selected HTML
    QList<TPicture> FPictures;
    int Quits = 0, Raised = 0;

    QString Address() override { return FAddress; }
    QString Title() override { return FTitle; }
    bool HasBody() override { return !Body.isEmpty(); }
    QString BodyHTML() override { return Body; }
    QString PageSource() override { return QStringLiteral("<html>") + Body + QStringLiteral("</html>"); }
    QString SelectionHTML() override { return Selection; }
    QString SelectAllHTML() override { return Body; }
    QList<TPicture> Pictures() override { return FPictures; }
    void Quit() override { ++Quits; }
    void BringToFront() override { ++Raised; }
};

class TFakeBrowserSource {
public:
    explicit TFakeBrowserSource(const QList<TFakeBrowserDocument *> &documents)
    {
        for (TFakeBrowserDocument *d : documents)
            Documents << d;
        // The lambda captures this, so it has to be uninstalled before the object goes, which the
        // destructor does.
        SetBrowserDocumentSource([this] {
            QList<TBrowserDocument *> open;
            for (const QPointer<TFakeBrowserDocument> &d : Documents)
                if (d && d->Quits == 0)
                    open << d.data();
            return open;
        });
    }
    ~TFakeBrowserSource() { SetBrowserDocumentSource({}); }
    QList<QPointer<TFakeBrowserDocument>> Documents;
};
