#pragma once
// The HTML export: a branch of the knowledge tree (or the whole collection)
// as linked static pages in the collection's "html" folder. Every element
// with children gets a page ("index.htm" for the export root, "<n>.htm"
// otherwise) showing its components, a navigation table, its children with
// their components, and a footer with the author's data. A template file with
// tags can give the pages a layout of their own.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TDatabase;
class TComponentData;
class TProgressBox;
class QIODevice;

enum THTMLStatus : int { hsFree, hsShareware, hsCommercial };

struct THTMLExportSettings {
    QString Title, Author, EMail, Website, Address, DownloadURL, InfoURL, Price, TemplateFile;
    int Status = hsFree;
    bool UseTemplate = false;
};

// The settings of the running program: [HTML] of collection.ini read over
// what is held (the title defaults to the collection's name, the author is
// the collection's author), and written back.
THTMLExportSettings &HTMLExportSettings();
void ReadHTMLExportSettings(TDatabase &db, THTMLExportSettings &s);
void WriteHTMLExportSettings(TDatabase &db, const THTMLExportSettings &s);

// The line of the footer that tells where to get the collection.
QString HTMLDownloadInfo(const THTMLExportSettings &s);

class THTMLExport {
public:
    THTMLExport(TDatabase &db, const THTMLExportSettings &settings, int root);
    ~THTMLExport();

    // The whole export (the template check, the folder, the pages, the tag
    // warning); false when it did not run. Opening the index page is the
    // caller's.
    bool Run();
    // One stand-alone page of the element into a file (no navigation, no
    // children).
    bool WriteStandAlonePage(int element, const QString &fileName);

    QString Folder;
    // Tags the template pages used.
    bool ContentUsed = false, PagesUsed = false;

private:
    struct TPage;
    TDatabase &FDb;
    THTMLExportSettings FSettings;
    int FRoot;
    std::unique_ptr<TComponentData> FOwn, FTemplate, FMerged;
    std::unique_ptr<TProgressBox> FProgress;
    int FDone = 0;
    bool FBroken = false;

    QString pageName(int element) const;
    QString pageFile(int element) const;
    bool countPage();
    void writePage(int element);
    void writeBuiltInPage(TPage &page, int element, bool standAlone);
    void writeTemplatePage(int element);
    void writeNavigationTable(TPage &page, int element);
    void writePathList(TPage &page, int element);
    void writeChildList(TPage &page, int element);
    void writePages(TPage &page, int element);
    void writeElementBlock(TPage &page, int element, bool child, bool &first);
    void writeComponentHTML(TPage &page, TComponentData &data, int n);
    void writeFooter(TPage &page);
    void writeAboutParagraph(TPage &page);
    void writeContactData(TPage &page);
    void writeErrorReportLine(TPage &page);
    int nextWithChildren(int element, bool forward);
    int siblingWithChildren(int element, bool forward);
};

// The export dialog's entry: the dialog on the element's branch, then the
// export and the index page opened.
void ShowHTMLExportDialog(int startElement);
// Runs the export of the branch of root with settings: the template check,
// the pages and the warning; the index page is then opened with the desktop.
bool ExportHTML(TDatabase &db, const THTMLExportSettings &settings, int root);
