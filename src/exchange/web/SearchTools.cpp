/*
 * Reads a list of search tools that the learner may edit, offers it for a text and either runs the
 * collection's own search or opens the chosen tool's address in the browser. LoadSearchTools
 * creates the file when needed, so the menu and the restore command both go through it. A second
 * part collects anchor addresses from HTML with a regular expression, shows them in a checkable
 * list and opens the checked ones with pauses between them. The element text and known folder
 * helpers at the end share no state with these.
 */
#include "exchange/web/SearchTools.h"

#include "database/Database.h"

#include "components/ComponentData.h"

#include "contents/search/TextSearch.h"
#include "core/Messages.h"
#include "core/Shell.h"
#include "core/WindowPlacement.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/files/Files.h"
#include "core/text/HtmlText.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "platform/AnsiCodec.h"
#include "platform/ProgramFolder.h"
#include "platform/web/WebBrowser.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/NamedWidget.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Marks the collection's own search where a web address would stand. WebSearchSelection and
// SearchToolAddress both test for it, case-sensitively, so the default line for the collection has
// to begin with exactly this text.
const QString CollectionSearch = QStringLiteral("SearchQuorvalen+");

QString DefaultTools()
{
    const QString engine = QStringLiteral("https://www.google.com");
    const QStringList lines{
        QStringLiteral("&Collection (Quorvalen),SearchQuorvalen+%TheText%"),
        QStringLiteral("&Free dictionary,https://www.thefreedictionary.com/%TheText%"),
        QStringLiteral("&Google,") + engine + QStringLiteral("/search?hl=en&q=%TheText%"),
        QStringLiteral("&Help Wiki (Quorvalen),https://wiki.quorvalen.org/index.php?title=Special%3ASearch&search=%TheText%"),
        QStringLiteral("&Images (Google),") + engine + QStringLiteral("/search?hl=en&tbm=isch&q=%TheText%"),
        QStringLiteral("&News (Google),https://news.google.com/news/search?aq=f&pz=1&cf=all&ned=us&hl=en&q=%TheText%"),
        QStringLiteral("Quor&valen (Google),") + engine + QStringLiteral("/search?q=quorvalen+%TheText%"),
        QStringLiteral("&Quorvalen Articles,") + engine +
            QStringLiteral("/search?hl=en&q=quorvalen%20articles%20%TheText%&gws_rd=ssl"),
        QStringLiteral("Quorvalen&Compendium,") + engine +
            QStringLiteral("/search?hl=en&q=quorvalen%20compendium%20%TheText%&gws_rd=ssl"),
        QStringLiteral("&Wikipedia,") + engine + QStringLiteral("/search?hl=en&q=wikipedia+%TheText%"),
        QStringLiteral("&YouTube,https://www.youtube.com/results?search_query=%TheText%"),
    };
    return lines.join(QStringLiteral("\r\n"));
}

TSearchTool ToolOfLine(const QString &line)
{
    // Only the first comma separates, so an address may hold commas itself: "Name, a,b," gives the
    // name "Name" and the address "a,b" once blanks and commas are taken off both ends. A line
    // without a comma becomes a name with an empty address.
    const qsizetype comma = line.indexOf(u',');
    if (comma < 0)
        return {line, QString()};
    QString url = line.mid(comma + 1);
    while (!url.isEmpty() && (url.front() == u' ' || url.front() == u','))
        url.remove(0, 1);
    while (!url.isEmpty() && (url.back() == u' ' || url.back() == u','))
        url.chop(1);
    return {line.left(comma), url};
}

} // namespace

QString SearchToolsFileName()
{
    return OwnCopyOf(ProgramPath(QStringLiteral("bin/search.ini")));
}

QList<TSearchTool> LoadSearchTools()
{
    const QString file = SearchToolsFileName();
    const QFileInfo info(file);
    // The deletion comes before the existence test below, so the same call goes on to write the
    // defaults. A file of exactly 10 bytes is kept.
    if (info.exists() && info.size() < 10)
        DeleteFileSafe(file);
    if (!QFileInfo::exists(file)) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        WriteStringToTextFile(file, StringToAnsi(DefaultTools()));
    }
    QList<TSearchTool> tools;
    // The learner edits the list in a text editor of their own.
    QString text = ReadLearnersText(file);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // One final line break is dropped because it would otherwise add a tool without a name. Blank
    // lines elsewhere in the file still give such an entry.
    if (text.endsWith(u'\n'))
        text.chop(1);
    // Splitting an empty text would give one empty line, and so one nameless tool, instead of an
    // empty list.
    if (text.isEmpty())
        return tools;
    for (const QString &line : text.split(u'\n'))
        tools << ToolOfLine(line);
    return tools;
}

QList<TSearchTool> RestoreDefaultTools()
{
    DeleteFileSafe(SearchToolsFileName());
    return LoadSearchTools();
}

QString SearchToolAddress(const TSearchTool &tool, const QString &text)
{
    if (tool.URL.startsWith(CollectionSearch))
        return QString();
    QString url = tool.URL;
    url.replace(QStringLiteral("%TheText%"), PercentEncodeURL(text, false), Qt::CaseInsensitive);
    return url;
}

void WebSearchSelection(const QString &text)
{
    const QList<TSearchTool> tools = LoadSearchTools();
    if (tools.isEmpty())
        return;
    QStringList keys, captions;
    for (qsizetype i = 0; i < tools.size() && i < 252; ++i) {
        keys << QString(QChar(u'A' + int(i % 26)));
        captions << tools[i].Name;
    }
    keys << QStringLiteral("X") << QStringLiteral("Y") << QStringLiteral("Z");
    captions << QStringLiteral("Define your own tools") << QStringLiteral("Restore default tools")
             << QStringLiteral("Cancel");
    // Only this copy is flattened and shortened for the caption; the search below gets the text
    // unchanged.
    QString shown = text;
    TrimLineBreaks(shown, QStringLiteral("|"));
    ShortenAndTrim(shown, 50);
    QString result;
    ShowChoices(QStringLiteral("Searching for: ") + QuotedText(shown), keys, result, captions);
    if (result.isEmpty() || result == QStringLiteral("Z"))
        return;
    if (result == QStringLiteral("Y")) {
        RestoreDefaultTools();
        return;
    }
    if (result == QStringLiteral("X")) {
        ShellEditFile(SearchToolsFileName());
        return;
    }
    // Turns the key letter back into a position in the list: "C" is 67 - 65 = 2, the third tool.
    const int index = result.at(0).unicode() - u'A';
    if (index < 0 || index >= tools.size())
        return;
    const TSearchTool &tool = tools[index];
    // The collection's search has to be told apart here, since SearchToolAddress returns an empty
    // address for it.
    if (tool.URL.startsWith(CollectionSearch))
        SearchString(text);
    else
        OpenInWebBrowser(SearchToolAddress(tool, text));
}

QStringList HtmlLinks(const QString &html)
{
    // One alternative each for double-quoted, single-quoted and bare values. A match fills only
    // one of the three groups, so joining them below gives the value whichever form was used.
    static const QRegularExpression anchor(
        QStringLiteral(R"re(<a\b[^>]*?\bhref\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList links;
    for (auto it = anchor.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString href = m.captured(1) + m.captured(2) + m.captured(3);
        // HTML writes the ampersand between query parameters as an entity, which has to be undone
        // before the address can be opened. Other entities stay as they are.
        href.replace(QStringLiteral("&amp;"), QStringLiteral("&"), Qt::CaseInsensitive);
        if (!href.isEmpty() && !href.contains(QStringLiteral("QuorvalenElementNo=")))
            links << href;
    }
    return links;
}

void OpenLinks(const QStringList &urls, const std::function<void(const QString &)> &open,
               const std::function<void(int)> &pause)
{
    for (qsizetype i = 0; i < urls.size(); ++i) {
        open(urls[i]);
        // The last address is followed by a pause too: three links wait 1500 + 100 + 100 = 1700 ms
        // in all.
        pause(i == 0 ? 1500 : 100);
    }
}

TURLOpenDlg::TURLOpenDlg(const QStringList &links, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("URLOpenDlg"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    ListBox1 = named(new QListWidget(this), "ListBox1");
    for (const QString &link : links) {
        // Passing the list to the item's constructor appends the item and makes the list its
        // owner.
        auto *item = new QListWidgetItem(link, ListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws a check box only for an item that has a check state, so the flag alone would
        // not show one.
        item->setCheckState(Qt::Unchecked);
    }
    setWindowTitle(links.isEmpty()    ? QStringLiteral("No links found")
                   : links.size() == 1 ? QStringLiteral("One link found")
                                       : QString::number(links.size()) + QStringLiteral(" links found"));
    auto *open = NamedButton(this, "OpenURLs", QStringLiteral("&Open"));
    open->setDefault(true);
    auto *cancel = NamedButton(this, "Cancel", QStringLiteral("Cancel"));
    auto *selectAll = NamedButton(this, "SelectAll", QStringLiteral("Select &All"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(open);
    buttons->addWidget(selectAll);
    buttons->addStretch();
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1);
    layout->addLayout(buttons);
    connect(open, &QPushButton::clicked, this, &TURLOpenDlg::OpenURLsClick);
    connect(selectAll, &QPushButton::clicked, this, &TURLOpenDlg::SelectAllClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    RestoreWindowPlacement(this, QStringLiteral("URL-List"));
}

QStringList TURLOpenDlg::CheckedLinks() const
{
    QStringList links;
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->checkState() == Qt::Checked)
            links << ListBox1->item(i)->text();
    return links;
}

void TURLOpenDlg::SelectAllClick()
{
    for (int i = 0; i < ListBox1->count(); ++i)
        ListBox1->item(i)->setCheckState(Qt::Checked);
}

void TURLOpenDlg::OpenURLsClick()
{
    // The checked links are copied out and the window's placement is saved while the dialog is
    // still open; accept() then closes it before the first page opens.
    const QStringList links = CheckedLinks();
    SaveWindowPlacement(this, QStringLiteral("URL-List"));
    accept();
    OpenLinks(
        links, [](const QString &url) { OpenInWebBrowser(url); },
        [](int ms) {
            // A local event loop waits without freezing the program: the timer quits it after ms
            // milliseconds. Other events are handled meanwhile, so further user actions can run
            // before the remaining links are opened.
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec();
        });
}

void ShowURLOpenDialog(const QString &html)
{
    try {
        QStringList links;
        // A failure while collecting is reported here and leaves the list empty, so the dialog
        // still appears, titled "No links found". The outer handler covers the dialog itself.
        try {
            links = HtmlLinks(html);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot collect the list of HTML links"), &e);
        }
        TURLOpenDlg dialog(links);
        ShowModal(&dialog);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error displaying URL List"), &e);
    }
}

QString ElementHtmlText(int element)
{
    TDatabase *db = Database();
    if (!db || !db->Opened() || element <= 0 || !db->CorrectElement(element))
        return QString();
    TComponentData data(db);
    if (!data.Load(element))
        return QString();
    QString html;
    // Component numbers run from 1 up to and including DComponentNo(). The line feed after each
    // text keeps the end of one from running into the start of the next.
    for (int n = 1; n <= data.DComponentNo(); ++n)
        if (data.GetType(n) == ctHTM)
            html += data.GetComponentHTMLText(n) + u'\n';
    return html;
}

QString GetKnownFolder(const QString &folderId)
{
    const QString home = QDir::homePath();
    // With the home folder /home/user this gives /home.
    if (folderId == QStringLiteral("Profiles"))
        return QFileInfo(home).absolutePath();
    // This id is answered by the program's own UserDataFolder(), ahead of the table of platform
    // places. Ids are compared case-sensitively.
    if (folderId == QStringLiteral("AppData"))
        return UserDataFolder();
    static const struct {
        const char *id;
        QStandardPaths::StandardLocation location;
    } places[] = {
        {"Desktop", QStandardPaths::DesktopLocation},     {"Documents", QStandardPaths::DocumentsLocation},
        {"Downloads", QStandardPaths::DownloadLocation},  {"Music", QStandardPaths::MusicLocation},
        {"Pictures", QStandardPaths::PicturesLocation},   {"Videos", QStandardPaths::MoviesLocation},
        {"Home", QStandardPaths::HomeLocation},
    };
    for (const auto &p : places)
        if (folderId == QLatin1String(p.id))
            return QStandardPaths::writableLocation(p.location);
    return QString();
}
