/*
 * Turns the open browser documents into records for the web import, and decides whether a page
 * address is already held in a registry. Collection normalises each address, classifies it by the
 * configured sites and stores a record with a display name in TIEs, which the counting function
 * then reads. The duplicate search tries several spellings of an address; each look-up goes to a
 * registry, which compares neighbouring names with CompareURLs. Classification and comparison both
 * read the shared site settings, so these should be loaded before either is used; until then the
 * built-in defaults apply.
 */
#include "exchange/web/BrowserDocuments.h"
#include "exchange/web/SitePages.h"

#include "components/VideoLinks.h"
#include "components/images/ImageFormats.h"
#include "core/Messages.h"
#include "core/dialogs/MsgDlg.h"
#include "core/text/HtmlText.h"
#include "core/text/StrUtils.h"
#include "core/text/WebAddress.h"
#include "database/Database.h"
#include "platform/IniFile.h"
#include "registries/Registry.h"

#include <QUrl>

namespace {

// Shared by the whole process. It is filled from the defaults of TWebSites and replaced field by
// field in ReadWebSites; WebSites hands out a reference to this same object.
TWebSites Sites;

QString hostOf(const QString &address)
{
    // A setting may hold a full address or a bare host name. When URLHost finds no host, the text
    // itself is taken, trimmed and in lower case, because it is later searched for in addresses
    // that were put in lower case.
    const QString host = URLHost(address);
    return host.isEmpty() ? address.trimmed().toLower() : host;
}

bool removePrefix(QString &s, const QString &prefix)
{
    if (!s.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    s.remove(0, prefix.size());
    return true;
}

// The host of the search engine's query address, in lower case.
QString searchEngineHome()
{
    return URLHost(SearchEngineAddress());
}

} // namespace

TWebSites &WebSites()
{
    return Sites;
}

void ReadWebSites(const TCustomIniFile &ini)
{
    const QString web = QStringLiteral("Web");
    // A fresh TWebSites supplies the fallback values, so reading settings again returns a missing
    // key to its default instead of keeping the value read before.
    const TWebSites defaults;
    Sites.Encyclopedia =
        ini.ReadString(web, QStringLiteral("Encyclopedia domain"), defaults.Encyclopedia).trimmed().toLower();
    Sites.HelpWiki = hostOf(ini.ReadString(web, QStringLiteral("Help wiki"), defaults.HelpWiki));
    Sites.Compendium = hostOf(ini.ReadString(web, QStringLiteral("User wiki"), defaults.Compendium));
    Sites.CompendiumMirror = hostOf(ini.ReadString(web, QStringLiteral("User wiki mirror"), defaults.CompendiumMirror));
    Sites.Articles = hostOf(ini.ReadString(web, QStringLiteral("Article site"), defaults.Articles));
}

bool IsWikipediaURL(const QString &address)
{
    const QString lower = address.toLower();
    // The domain is searched anywhere in the address, so language hosts such as
    // "en.wikipedia.org/wiki/Cat" match. An empty domain must be ruled out first: otherwise "/w"
    // alone would match a great many other sites.
    return !Sites.Encyclopedia.isEmpty()
           && (lower.contains(Sites.Encyclopedia + QStringLiteral("/w"))
               || lower.contains(Sites.Encyclopedia + QStringLiteral("/?title=")));
}

bool IsWikiSpecialPage(const QString &address)
{
    // These marks are compared with their letter case, so callers must pass the address as it was,
    // not a lower-case copy.
    for (const char *mark : {"&action=", "/wiki/Special:", "/wiki/File:", "?title=Special:"})
        if (address.contains(QLatin1String(mark)))
            return true;
    return false;
}

// The first test that fits decides, so videos and pictures are recognised before the sites that
// may host them. A special page of a known wiki or article site falls back to itAll, and a site
// whose setting is empty is never matched.
TImportableType ClassifyURL(const QString &address)
{
    if (IsYouTubeURL(address))
        return itYT;
    if (IsImageURL(address))
        return itPictures;
    const QString lower = address.toLower();
    auto site = [&](TImportableType type) { return IsWikiSpecialPage(address) ? itAll : type; };
    auto at = [&](const QString &host, const char *path) {
        return !host.isEmpty() && lower.contains(host + QLatin1String(path));
    };
    if (IsWikipediaURL(address))
        return site(itWiki);
    if (at(Sites.HelpWiki, "/wiki"))
        return site(itQVHelp);
    if (at(Sites.Compendium, "/"))
        return site(itQVCompendium);
    if (at(Sites.Articles, "/"))
        return site(itQVArticles);
    if (at(Sites.CompendiumMirror, "/"))
        return site(itQVCompendium);
    return itAll;
}

void CorrectImportName(QString &name, TImportableType type)
{
    try {
        name.replace(QStringLiteral("%20"), QStringLiteral(" "));
        // "Cat - Wikipedia" becomes "Wiki - Cat". Everything from the suffix on is cut, which also
        // removes text that follows it.
        if (type == itWiki) {
            const qsizetype at = name.indexOf(QStringLiteral(" - Wikipedia"));
            if (at >= 0)
                name.truncate(at);
            name.prepend(QStringLiteral("Wiki - "));
        }
        const QString google = QStringLiteral("Google Image Result for ");
        if (name.startsWith(google)) {
            name.remove(0, google.size());
            // What follows the search prefix is expected to be an address, and its file name makes
            // the shorter title. When no file name can be found in it, the whole remainder is kept
            // after "Image: ".
            const QString file = URLFileName(name);
            if (!file.isEmpty())
                name = file;
            name.prepend(QStringLiteral("Image: "));
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error correcting import name:\r\n") + name, &e);
    }
}

bool MatchesSourceFilter(TImportableType type, int filter)
{
    switch (filter) {
    case 1:
        return type == itPictures;
    case 2:
        // Filter 2 covers the help, second wiki and article types as well as the encyclopedia.
        // Filter 0 and any number not listed let every type pass.
        return type == itWiki || type == itQVHelp || type == itQVCompendium || type == itQVArticles;
    case 3:
        return type == itYT;
    default:
        return true;
    }
}

bool CollectBrowserDocuments()
{
    TIEs.clear();
    // Kept outside the loop so that the outer error message can name the last page reached. Errors
    // of a single document are caught inside the loop and only cost that document.
    QString lastAddress, lastTitle;
    const QList<TBrowserDocument *> documents = OpenBrowserDocuments();
    try {
        for (int i = 0; i < documents.size(); ++i) {
            TBrowserDocument *document = documents[i];
            if (!document)
                continue;
            try {
                lastAddress = document->Address();
                // A fresh tab shows nothing at all: as "about:blank".
                if (lastAddress.isEmpty() || lastAddress == QStringLiteral("about:blank"))
                    continue;
                lastTitle = document->Title();
                QString normalised = lastAddress;
                NormalizeURL(normalised);
                TIERecord record;
                record.WB = document;
                record.TheType = ClassifyURL(normalised);
                record.Title = lastTitle;
                QString name = lastTitle;
                CorrectImportName(name, record.TheType);
                // Shortening comes before the address is appended, so the limit of 40 applies to
                // the title alone and the address in the brackets stays whole.
                ShortenAndTrim(name, 40);
                record.Name = name + QStringLiteral(" (") + normalised + QStringLiteral(")");
                TIEs << record;
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Cannot import document #") + QString::number(i + 1), &e);
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error collecting web browser data\r\nBrowser instances found: ")
                        + QString::number(documents.size()) + QStringLiteral("\r\nLast URL: ")
                        + URLForDisplay(lastAddress) + QStringLiteral("\r\nLast title: ") + lastTitle,
                    &e);
    }
    return !TIEs.isEmpty();
}

int CountBrowserDocuments(TImportableType type)
{
    int count = 0;
    for (const TIERecord &r : TIEs)
        if (type == itAll || r.TheType == type)
            ++count;
    return count;
}

// Compares in stages from strict to loose, and the first stage that decides returns. Both
// addresses are taken by value because each stage simplifies them further; equality after lower
// case, decoding and removal of the fragment already counts as the same page.
int CompareURLs(QString A, QString B)
{
    A = A.toLower();
    B = B.toLower();
    DecodeReservedURLChars(A);
    DecodeReservedURLChars(B);
    // Remembered now because the later steps rewrite the addresses, while the last containment
    // test still needs to know whether both were videos.
    const bool videoA = IsYouTubeURL(A), videoB = IsYouTubeURL(B);
    NormalizeYouTubeURL(A);
    NormalizeYouTubeURL(B);
    if (A == B)
        return 2;
    StripURLFragment(A);
    StripURLFragment(B);
    if (A == B)
        return 2;
    // For encyclopedia articles and search pages, containment proves nothing: "/wiki/Cat" is part
    // of "/wiki/Cattle". Anything not equal by now is therefore different, even when only the
    // protocol differs; FindDuplicateURL makes up for that by trying each protocol.
    const QString home = searchEngineHome();
    if ((!Sites.Encyclopedia.isEmpty() && A.contains(Sites.Encyclopedia + QStringLiteral("/wiki/")))
        || (!home.isEmpty() && A.contains(home)))
        return 0;
    const bool contained = A.contains(B) || B.contains(A);
    for (const char *s : {"www.", "http://", "https://"}) {
        A.remove(QLatin1String(s));
        B.remove(QLatin1String(s));
    }
    if (A == B)
        return 2;
    // Only the part before the first "&" is compared from here on. "a.org/p?id=5&x=1" and
    // "a.org/p?id=5&x=2" both become "a.org/p?id=5" and give 1, a likely match.
    A = A.section(QLatin1Char('&'), 0, 0);
    B = B.section(QLatin1Char('&'), 0, 0);
    if (A == B)
        return 1;
    if (!A.contains(QLatin1Char('?')) && !B.contains(QLatin1Char('?')))
        return contained ? 1 : 0;
    if (A.contains(B) || B.contains(A))
        return videoA && videoB ? 2 : 1;
    return contained ? 1 : 0;
}

int FindDuplicateURL(const QString &address, int &member, const TURLLookup &lookup)
{
    member = 0;
    QString bare = address;
    NormalizeURL(bare);
    removePrefix(bare, QStringLiteral("http://"));
    removePrefix(bare, QStringLiteral("https://"));
    removePrefix(bare, QStringLiteral("www."));
    int best = 0;
    for (const char *prefix : {"", "http://", "https://", "www.", "http://www.", "https://www."}) {
        int found = 0;
        const QString form = QLatin1String(prefix) + bare;
        const int result = lookup ? lookup(form, found) : FindURLInTextRegistry(form, found);
        // Only a strictly better result replaces the one held, so on a tie the earliest form and
        // its member win. With no match at all, member stays 0.
        if (result > best) {
            best = result;
            member = found;
        }
        if (best == 2)
            break;
    }
    return best;
}

int FindURLInRegistry(TRegistry &registry, const QString &address, int &member)
{
    member = 0;
    int index = 0;
    // When the name is missing, index is still used below as the place around which similar names
    // are looked for. The exact match returns before the subset is changed, so nothing has to be
    // restored on that path.
    if (registry.FindIndex(address, index)) {
        registry.FindPosition(address, member);
        return 2;
    }
    // The neighbours are read through the registry's current subset, which may have to be switched
    // for it. The subset that was active is put back at the end, so the caller finds the registry
    // as it was.
    const TSubsetNo remembered = registry.SubsetNo;
    if (registry.InTopSubset())
        registry.SetSubset(0);
    const int size = registry.SubsetNo < RegistrySubsets ? registry.RegistrySize[registry.SubsetNo] : 0;
    int best = 0;
    for (int i = index - 1; i <= index + 1; ++i) {
        // Index places count from 1, so at either edge of the registry fewer than three names are
        // compared. A size of 0 skips them all.
        if (i < 1 || i > size)
            continue;
        int position = registry.GetPosition(i);
        const int result = CompareURLs(address, registry.GetName(position));
        if (result > best) {
            best = result;
            member = position;
        }
        if (best == 2)
            break;
    }
    if (registry.SubsetNo != remembered && remembered < RegistrySubsets)
        registry.SetSubset(remembered);
    return best;
}

int FindURLInTextRegistry(const QString &address, int &member)
{
    member = 0;
    TDatabase *db = Database();
    if (!db || !db->TextRegistry)
        return 0;
    return FindURLInRegistry(*db->TextRegistry, address, member);
}

QString WikipediaCanonicalURL(TBrowserDocument *document, const QString &address)
{
    QString canonical;
    // Falls back to the given address both when the look-up reports failure and when it succeeds
    // with an empty result, so callers get an address they can go on with.
    return WikipediaCanonicalURL(document, address, canonical) && !canonical.isEmpty() ? canonical : address;
}

int FindPageInCollection(TBrowserDocument *document, const QString &address, int &member)
{
    QString canonical = address;
    if (document && IsWikipediaURL(address))
        canonical = WikipediaCanonicalURL(document, address);
    return FindDuplicateURL(canonical, member);
}

QString GetDocumentSource(TBrowserDocument *document)
{
    return document ? document->PageSource() : QString();
}
