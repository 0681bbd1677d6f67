/*
 * Works out menu states and web addresses from plain values, without touching a widget, so the
 * handlers only have to copy the results onto their actions. The functions keep no state between
 * calls; the two readers take the layout names and the web hosts from a settings file passed in.
 * The hosts read by ReadWebHosts are then handed to WebPageAddress or WebSearchAddress, which only
 * put strings together and leave the opening to the caller.
 */
#include "mainwindow/menu/MenuRules.h"

#include "platform/IniFile.h"

#include <algorithm>
#include "core/text/HtmlText.h"
#include "mainwindow/help/HelpTopics.h"

#include <QUrl>

// Relies on the level values being consecutive. Testing with >= before adding keeps the cast from
// giving a value past levProfessional.
TQuorvalenLevel NextLevel(TQuorvalenLevel level)
{
    return level >= levProfessional ? levBeginner : TQuorvalenLevel(level + 1);
}

TQuorvalenLevel PreviousLevel(TQuorvalenLevel level)
{
    return level <= levBeginner ? levProfessional : TQuorvalenLevel(level - 1);
}

bool IsLocalizedName(const QString &localizationName)
{
    // Upper-casing makes the comparison blind to case, so "English" and "ENGLISH" both mean no
    // translation.
    const QString name = localizationName.isEmpty() ? QStringLiteral("NONE") : localizationName.toUpper();
    return name != QLatin1String("NONE") && name != QLatin1String("ENGLISH");
}

bool IsSimplifiedAt(TQuorvalenLevel level, const QString &localizationName)
{
    return level <= levBasic && IsLocalizedName(localizationName);
}

QString ContextMenuEntry(bool contentsActive, bool browserExists, bool registryExists)
{
    if (contentsActive)
        return QStringLiteral("MIContentsMenu");
    if (browserExists)
        return QStringLiteral("MIBrowserMenu");
    if (registryExists)
        return QStringLiteral("MIRegistryMenu");
    return QStringLiteral("MIElementMenu");
}

TCountedEntry RegistryCountEntry(const QString &caption, int count, TQuorvalenLevel level)
{
    TCountedEntry entry;
    // Only the first word is kept, which also strips a count added earlier: "Text (12)" gives
    // "Text". A caption of several words would lose the rest.
    const QString first = caption.section(QLatin1Char(' '), 0, 0);
    if (level >= levProfessional) {
        entry.Caption = first + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
        // At Professional an empty registry stays reachable, as "Text (0)"; at the lower levels it
        // is hidden and disabled.
        entry.Visible = entry.Enabled = true;
    } else {
        entry.Caption = first;
        entry.Visible = entry.Enabled = count > 0;
    }
    return entry;
}

std::vector<TLayoutEntry> CustomLayoutMenu(const QStringList &layouts, const QString &defaultLayout)
{
    // The result has nine entries however many layouts there are, so callers can index it without
    // a test; entries past the last name stay invisible, and names past the ninth are left out.
    std::vector<TLayoutEntry> entries(CustomLayoutEntries);
    for (int i = 0; i < CustomLayoutEntries && i < layouts.size(); ++i) {
        // The ampersand makes the digit the entry's access key: a second layout named "Wide"
        // becomes "&2 Wide".
        entries[size_t(i)].Caption = QLatin1Char('&') + QString::number(i + 1) + QLatin1Char(' ') + layouts[i];
        entries[size_t(i)].Visible = true;
        entries[size_t(i)].Checked = layouts[i] == defaultLayout;
    }
    return entries;
}

QStringList ReadLayoutNames(const TCustomIniFile &layoutFile)
{
    QStringList names;
    // The stored number is held between 0 and 200, so a damaged value can neither run the loop for
    // long nor make it negative.
    const int count = std::clamp(layoutFile.ReadInteger(QStringLiteral("Layouts"), QStringLiteral("Number"), 0), 0, 200);
    for (int n = 1; n <= count; ++n) {
        const QString name = layoutFile.ReadString(QStringLiteral("Layouts"), QStringLiteral("Layout") + QString::number(n),
                                                   QString());
        // Empty slots are passed over, so a place in the list need not match the slot number: with
        // Layout1 and Layout3 filled and Layout2 empty, the third slot comes second.
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

TLearnMenuState LearnMenuState(const TQueueSizes &sizes)
{
    TLearnMenuState state;
    state.Outstanding = sizes.Outstanding > 0;
    state.New = sizes.Pending > 0;
    state.Drill = sizes.Drill > 0;
    state.Learn = state.Outstanding || state.New || state.Drill;
    // Random learning needs at least two pending elements; a single one enables New and Learn but
    // not this.
    state.RandomLearning = sizes.Pending >= 2;
    return state;
}

TViewMenuState ViewMenuState(const TQueueSizes &sizes)
{
    TViewMenuState state;
    state.Pending = sizes.Pending > 0;
    state.Drill = sizes.Drill > 0;
    state.Outstanding = sizes.Outstanding > 0;
    state.Memorized = sizes.Memorized > 0;
    // Dismissed elements have no size of their own and are what remains: with 100 in total, 60
    // memorized and 30 pending, 10 are left and the entry is enabled.
    state.Dismissed = sizes.Total - sizes.Memorized - sizes.Pending > 0;
    return state;
}

TWebHosts ReadWebHosts(const TCustomIniFile &ini)
{
    TWebHosts hosts;
    const QString web = QStringLiteral("Web");
    hosts.HelpWiki = HelpWikiAddress();
    // The default of each read is the value the structure starts with, so a setting that is absent
    // leaves the built-in host in place.
    hosts.MakerSite = ini.ReadString(web, QStringLiteral("Maker site"), hosts.MakerSite).trimmed();
    hosts.UserWiki = ini.ReadString(web, QStringLiteral("User wiki"), hosts.UserWiki).trimmed();
    hosts.VideoSite = ini.ReadString(web, QStringLiteral("Video site"), hosts.VideoSite).trimmed();
    hosts.VideoChannel = ini.ReadString(web, QStringLiteral("Video channel"), hosts.VideoChannel).trimmed();
    hosts.SearchEngine = ini.ReadString(web, QStringLiteral("Web search host"), hosts.SearchEngine).trimmed();
    hosts.GroupSearch = ini.ReadString(web, QStringLiteral("Group search host"), hosts.GroupSearch).trimmed();
    // The only host here without a built-in default. When empty, WebPageAddress falls back to the
    // maker's FAQ page; otherwise it is trimmed first and then cut to 57 characters.
    hosts.FAQHost = ini.ReadString(web, QStringLiteral("FAQ host"), QString()).trimmed().left(57);
    return hosts;
}

namespace {

// "https://host" of the help wiki's address.
QString wikiHost(const TWebHosts &hosts)
{
    // Only the host part is kept, so the path that ends the wiki address does not get in the way
    // of the paths the callers add.
    const QUrl url(hosts.HelpWiki.isEmpty() ? DefaultHelpWiki : hosts.HelpWiki);
    return QStringLiteral("https://") + url.host();
}

} // namespace

QString WebPageAddress(TWebAddress page, const TWebHosts &hosts)
{
    switch (page) {
    case wpOnlineHelp:
        return wikiHost(hosts) + QStringLiteral("/wiki/Main_Page");
    case wpVideos:
        return QStringLiteral("https://") + hosts.VideoSite + QStringLiteral("/channel/") + hosts.VideoChannel
               + QStringLiteral("/videos?flow=grid&sort=p&view=0");
    case wpFAQ:
        return QStringLiteral("http://") + hosts.MakerSite + QStringLiteral("/help/faq/index.htm");
    case wpWebFAQ:
        return hosts.FAQHost.isEmpty() ? WebPageAddress(wpFAQ, hosts) : QStringLiteral("http://") + hosts.FAQHost;
    case wpSupport:
        return QStringLiteral("http://") + hosts.MakerSite + QStringLiteral("/help/support.htm");
    case wpUserSurvey:
        return QStringLiteral("https://") + hosts.UserWiki + QStringLiteral("/wiki/User_Survey");
    }
    // Reached only by a value outside the enumeration, which gives an empty address.
    return QString();
}

QString WebSearchAddress(TWebSearch search, const QString &text, const TWebHosts &hosts)
{
    // Every character that could change the address is encoded; blanks come
    // out as "%20", the wiki takes them as "+".
    const QString encoded = PercentEncodeURL(text, false);
    switch (search) {
    case wsWiki:
        // The encoded text is copied before the replacement, which works in place: "spaced recall"
        // is encoded as "spaced%20recall" and goes out as "spaced+recall".
        return wikiHost(hosts) + QStringLiteral("/index.php?title=Special%3ASearch&search=")
               + QString(encoded).replace(QStringLiteral("%20"), QStringLiteral("+"))
               + QStringLiteral("&ns0=1&fulltext=Search");
    case wsHelpSite:
    case wsCompendium: {
        // Both searches use the same query and differ only in the site it is limited to. The %22
        // on either side are quotation marks, so the text is looked for as one phrase.
        const QString site = search == wsHelpSite ? hosts.MakerSite + QStringLiteral("/help") : hosts.UserWiki;
        return QStringLiteral("https://") + hosts.SearchEngine + QStringLiteral("/search?hl=en&lr=&as_qdr=all&q=+site%3A")
               + site + QStringLiteral(" %22") + encoded + QStringLiteral("%22");
    }
    case wsWeb:
        return QStringLiteral("https://") + hosts.SearchEngine + QStringLiteral("/search?q=Quorvalen+") + encoded;
    case wsGroups:
        return QStringLiteral("https://") + hosts.GroupSearch
               + QStringLiteral("/groups?hl=en&lr=&ie=UTF-8&edition=us&q=quorvalen+") + encoded;
    }
    return QString();
}

