/*
 * Builds help addresses by appending an escaped page name to one base address held for the whole
 * program. A key goes through HelpTopicAddress, HelpPage and wikiPage; a title skips the key table
 * and goes from HelpPageAddress straight to wikiPage. HelpKey serves callers that hold a context
 * number, and its result is meant as input for the key functions. The base is read anew for each
 * address, so a changed setting counts from the next page opened.
 */
#include "mainwindow/help/HelpTopics.h"

#include "core/Messages.h"
#include "core/text/StrUtils.h"
#include "platform/IniFile.h"

#include <QHash>
#include <QUrl>

namespace {

// Holds either the default or an address that passed validWikiAddress; SetHelpWikiAddress is its
// only writer.
QString gHelpWiki = DefaultHelpWiki;

// Page names are appended directly, hence the closing slash: the path "/en/wiki/" passes, "/wiki"
// does not. A query or fragment is refused because the page name would end up inside it instead of
// in the path.
bool validWikiAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()
           && url.path().endsWith(QLatin1String("/wiki/")) && !url.hasQuery() && !url.hasFragment();
}

} // namespace

QString HelpWikiAddress()
{
    return gHelpWiki;
}

// A refused address, an empty one included, brings back the default, not the address set before.
void SetHelpWikiAddress(const QString &address)
{
    gHelpWiki = validWikiAddress(address) ? address : DefaultHelpWiki;
}

void ReadHelpWikiAddress(const TCustomIniFile &ini)
{
    SetHelpWikiAddress(ini.ReadString(QStringLiteral("Web"), QStringLiteral("Help wiki"), DefaultHelpWiki).trimmed());
}

// Several numbers may share a key: 11 and 12 give "categs", and 19, 21 and 22 give "statistics".
// 17 has no entry and gives "index", as 0 or 39 would.
QString HelpKey(int context)
{
    static const QHash<int, const char *> keys = {
        {1, "edit"},       {2, "browser"},     {3, "options"},    {4, "contwind"},   {5, "analysis"},
        {6, "main"},       {7, "elmenu"},      {8, "compmenu"},   {9, "recoveropt"}, {10, "mercy"},
        {11, "categs"},    {12, "categs"},     {13, "addnew"},    {14, "browsermenu"}, {15, "eldata"},
        {16, "elparam"},   {18, "element"},    {19, "statistics"}, {20, "qod"},      {21, "statistics"},
        {22, "statistics"}, {23, "taskman"},   {24, "plan"},      {25, "leech"},     {26, "postpone"},
        {27, "reguse"},    {28, "contmenu"},   {29, "calendar"},  {30, "file"},      {31, "tools"},
        {32, "helpmenu"},  {33, "window"},     {34, "search"},    {35, "view"},      {36, "learnmenu"},
        {37, "priority"},  {38, "webimport"},
    };
    const char *key = keys.value(context, "index");
    return QString::fromLatin1(key);
}

// The table's keys must be in upper case, as the lookup uses the upper-cased key. "mercy" has no
// entry, so it becomes "MERCY" and then "Mercy".
QString HelpPage(const QString &key)
{
    static const QHash<QString, const char *> pages = {
        {QStringLiteral("HELP"), "Introduction"},        {QStringLiteral("EDIT"), "Edit menu"},
        {QStringLiteral("CONTWIND"), "Contents"},        {QStringLiteral("MAIN"), "Main menu"},
        {QStringLiteral("ELMENU"), "Element menu"},      {QStringLiteral("COMPMENU"), "Component menu"},
        {QStringLiteral("TASKMAN"), "Tasklist manager"}, {QStringLiteral("RECOVEROPT"), "Repair_options"},
        {QStringLiteral("CATEGS"), "Concepts"},          {QStringLiteral("QOD"), "Question_of_the_Day"},
        {QStringLiteral("ADDNEW"), "Add_new"},           {QStringLiteral("BROWSERMENU"), "Browser menu"},
        {QStringLiteral("ELPARAM"), "Element parameters"}, {QStringLiteral("REGUSE"), "Using registries"},
        {QStringLiteral("CONTMENU"), "Contents menu"},   {QStringLiteral("HELPMENU"), "Help menu"},
        {QStringLiteral("LEARNMENU"), "Learn menu"},     {QStringLiteral("WEBIMPORT"), "Web import"},
        {QStringLiteral("PRIORITY"), "Priority queue"},  {QStringLiteral("FILE"), "File menu"},
        {QStringLiteral("VIEW"), "View menu"},           {QStringLiteral("SEARCH"), "Search menu"},
        {QStringLiteral("WINDOW"), "Window menu"},       {QStringLiteral("TOOLS"), "Toolkit menu"},
        {QStringLiteral("ELEMENT"), "Element window"},   {QStringLiteral("ELDATA"), "Element data"},
        {QStringLiteral("LEECH"), "Leeches"},
    };
    const QString upper = UpperCase(key);
    QString page = pages.contains(upper) ? QString::fromLatin1(pages.value(upper)) : upper;
    page = page.toLower();
    // An empty key stays empty, as there is no first letter to change; its address is then the
    // wiki's base address.
    if (!page.isEmpty())
        page[0] = page[0].toUpper();
    return page;
}

namespace {

// The wiki's address with a page name, the name's characters escaped.
QString wikiPage(const QString &page)
{
    // Slashes, question marks and number signs are escaped too, so a name cannot add path levels
    // or start a query. The result is plain ASCII, which fromLatin1 takes without loss.
    return HelpWikiAddress() + QString::fromLatin1(QUrl::toPercentEncoding(page, "_-.~()"));
}

} // namespace

// Blanks are replaced before escaping, or they would become "%20". The title's case is kept: "Q&A
// (New)" ends as "Q%26A_(New)".
QString HelpPageAddress(const QString &title)
{
    QString page = title;
    page.replace(QLatin1Char(' '), QLatin1Char('_'));
    return wikiPage(page);
}

QString HelpTopicAddress(const QString &key)
{
    return wikiPage(HelpPage(key));
}

void OpenHelpTopic(const QString &key)
{
    OpenURL(HelpTopicAddress(key));
}

void OpenHelpPage(const QString &title)
{
    OpenURL(HelpPageAddress(title));
}
