#pragma once
// The web search tools of bin/search.ini (plain 8-bit text, one tool a line:
// the name, a comma, the address template in which "%TheText%" stands for
// the searched text), the link list of HTML texts, and the platform's known
// folders.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QListWidget;

struct TSearchTool {
    QString Name;
    QString URL;
};

// <program folder>/bin/search.ini.
QString SearchToolsFileName();
// The tools of the file; a file under 10 bytes is deleted first and a
// missing one written with the default tools.
QList<TSearchTool> LoadSearchTools();
// Deletes the file and writes the defaults again.
QList<TSearchTool> RestoreDefaultTools();
// The address of a tool for a text: every "%TheText%" (any case) replaced by
// the percent-encoded text. Empty for the collection's own search.
QString SearchToolAddress(const TSearchTool &tool, const QString &text);
// Offers the tools for a text and runs the chosen one.
void WebSearchSelection(const QString &text);

// The web links of an HTML text: the href values of its anchors, without
// links to elements of the collection.
QStringList HtmlLinks(const QString &html);
// Opens the addresses in order, pausing 1500 ms after the first and 100 ms
// after every later one.
void OpenLinks(const QStringList &urls, const std::function<void(const QString &)> &open,
               const std::function<void(int)> &pause);

// The dialog that lists web links to be opened.
class TURLOpenDlg : public QDialog {
    Q_OBJECT
public:
    explicit TURLOpenDlg(const QStringList &links, QWidget *parent = nullptr);
    QListWidget *ListBox1;
    // The checked addresses in list order.
    QStringList CheckedLinks() const;
    void OpenURLsClick();
    void SelectAllClick();
};
// Shows the links of an HTML text for opening.
void ShowURLOpenDialog(const QString &html);
// The texts of the element's HTML components one after another (the links
// of all its components); empty for an element without them.
QString ElementHtmlText(int element);

// The known folder of an id: "Profiles" is the folder that holds the home
// folder; "Desktop", "Documents", "Downloads", "Music", "Pictures", "Videos",
// "AppData" and "Home" through the desktop's standard places; empty for other ids.
QString GetKnownFolder(const QString &folderId);
