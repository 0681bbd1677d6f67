/*
 * Builds a nested list of titles by growing one text that holds numbered placeholders for titles
 * and for the ends of lists. A run goes from StartDocumentContents through
 * AddDocumentContentsLevel for each element to WriteDocumentContents, all working on one shared
 * object. Elements added before the start are ignored. Titles are filled in only when the page is
 * made, so until then the text depends on element numbers alone.
 */
#include "exchange/html/DocumentContents.h"

#include "core/Messages.h"
#include "core/Shell.h"
#include "core/numeric/Queue.h"
#include "core/text/HtmlText.h"
#include "database/Database.h"
#include "platform/AnsiCodec.h"
#include "platform/SafeWrite.h"

namespace {

// The closing "#" keeps element 1's placeholder from matching the start of
// element 12's.
QString titleMark(int e)
{
    return QStringLiteral("Title#") + QString::number(e) + u'#';
}

QString childrenMark(int e)
{
    return QStringLiteral("Children#") + QString::number(e) + u'#';
}

} // namespace

void TDocumentContents::Start()
{
    FText = QStringLiteral("<Strong>Table of contents</Strong><p>") + titleMark(1) + QStringLiteral("<ol>")
            + childrenMark(1) + QStringLiteral("</ol>");
    FElements = {1};
    FStarted = true;
}

void TDocumentContents::Clear()
{
    FText.clear();
    FElements.clear();
    FStarted = false;
}

void TDocumentContents::AddLevel(TDatabase &db, int ElementNo)
{
    if (!FStarted)
        return;
    TQueue path(QString(), InMemory);
    db.GetPathList(ElementNo, path);
    // Start has put element 1 in, so it can serve as the parent until a nearer ancestor is found.
    int last = 1;
    // The path runs from the element up; the contents are filled from the
    // root down.
    for (int p = path.Size; p >= 1; --p) {
        const int e = path.GetItem(p);
        if (FElements.contains(e)) {
            last = e;
            continue;
        }
        // Adding 12 under 1 turns "Children#1#" into an item with "Title#12#" and its own list,
        // followed by "Children#1#" again. Keeping the mark at the end puts later siblings behind
        // earlier ones.
        FText.replace(childrenMark(last),
                      QStringLiteral("<li>") + titleMark(e) + QStringLiteral("<ol>") + childrenMark(e)
                          + QStringLiteral("</ol>") + childrenMark(last),
                      Qt::CaseInsensitive);
        FElements.append(e);
        last = e;
    }
}

QString TDocumentContents::Page(TDatabase &db) const
{
    QString page = FText;
    // Each element in the list has exactly these two kinds of mark in the text, so no mark of its
    // own is left once its turn is over.
    for (const int e : FElements) {
        page.remove(childrenMark(e), Qt::CaseInsensitive);
        page.replace(titleMark(e), db.GetTitle(e), Qt::CaseInsensitive);
    }
    return page;
}

QString TDocumentContents::Write(TDatabase &db) const
{
    const QString folder = db.GetReportPath();
    if (folder.isEmpty())
        return QString();
    const QString file = folder + u'/' + db.DatabaseName + QStringLiteral(" (document contents).htm");
    try {
        // Characters beyond the code page are kept as numeric references.
        RewriteFile(file, StringToAnsi(ToNumericEntities(Page(db))));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot write the table of contents"), &e);
        // An empty name tells WriteDocumentContents that there is no page to open.
        return QString();
    }
    return file;
}

TDocumentContents &DocumentContents()
{
    static TDocumentContents contents;
    return contents;
}

void StartDocumentContents()
{
    DocumentContents().Start();
}

void AddDocumentContentsLevel(int ElementNo)
{
    if (TDatabase *db = Database())
        DocumentContents().AddLevel(*db, ElementNo);
}

void WriteDocumentContents()
{
    TDatabase *db = Database();
    TDocumentContents &contents = DocumentContents();
    if (db && contents.Started()) {
        const QString file = contents.Write(*db);
        if (!file.isEmpty())
            ShellOpenWrittenFile(file);
    }
    // Cleared even when nothing was written, so that the next export cannot add to this one's
    // list.
    contents.Clear();
}
