#pragma once
// The documents open in the program's web browser, as the web import sees
// them: a process-wide list with a display name and a source type for each,
// and the comparisons that tell whether two addresses show the same page and
// whether a page is already held in the collection.
#include "platform/web/WebBrowser.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class TCustomIniFile;
class TRegistry;

enum TImportableType : uint8_t { itAll, itPictures, itWiki, itYT, itQVHelp, itQVCompendium, itQVArticles };

// One open browser document. WB is cleared when the program closes its tab
// (or the user does).
struct TIERecord {
    QPointer<TBrowserDocument> WB;
    TImportableType TheType = itAll;
    bool Selected = false;
    QString Name;  // corrected title (at most 40 characters) + " (" + normalised address + ")"
    QString Title; // the title as the browser gives it
};

// The collected documents; cleared when the web import dialog closes.
inline QList<TIERecord> TIEs;

// The web sites the classification knows: section "Web" of the program
// settings, keys "Encyclopedia domain", "Help wiki" (its host), "User wiki"
// (the second wiki), "User wiki mirror" (a further host of it) and "Article
// site"; the search engine is the "Search engine" address.
struct TWebSites {
    QString Encyclopedia = QStringLiteral("wikipedia.org");
    QString HelpWiki = QStringLiteral("help.quorvalen.org");
    QString Compendium = QStringLiteral("wiki.quorvalen.org");
    QString CompendiumMirror = QStringLiteral("compendium.quorvalen.org");
    QString Articles = QStringLiteral("articles.quorvalen.org");
};
TWebSites &WebSites();
void ReadWebSites(const TCustomIniFile &ini);

// Fills TIEs from the open browser documents (not "about:blank"); true when
// at least one was collected.
bool CollectBrowserDocuments();
// The collected documents, or those of one type (itAll: every one).
int CountBrowserDocuments(TImportableType type);

// The encyclopedia's article or script address ("/w" or "/?title=" after its
// domain) and its special pages.
bool IsWikipediaURL(const QString &address);
bool IsWikiSpecialPage(const QString &address);
TImportableType ClassifyURL(const QString &address);
// The display name of a document title of that type.
void CorrectImportName(QString &name, TImportableType type);
// Source filters of the dialog: 0 all, 1 pictures, 2 encyclopedia, 3 videos.
bool MatchesSourceFilter(TImportableType type, int filter);

// 0 different pages, 1 a likely match, 2 the same page.
int CompareURLs(QString A, QString B);

// A look-up of one address form: 0, 1 or 2 and the member found.
using TURLLookup = std::function<int(const QString &address, int &member)>;
// The address in the collection: tried in the forms bare, "http://",
// "https://", "www.", "http://www." and "https://www." by lookup; the best
// result and its member, stopping at the first 2. The default look-up is the
// collection's text registry.
int FindDuplicateURL(const QString &address, int &member, const TURLLookup &lookup = TURLLookup());
// An exact name of the registry gives 2; otherwise the best CompareURLs of
// the names before, at and after the insertion point.
int FindURLInRegistry(TRegistry &registry, const QString &address, int &member);
int FindURLInTextRegistry(const QString &address, int &member);
// FindDuplicateURL after an encyclopedia redirect was replaced by its
// canonical address.
int FindPageInCollection(TBrowserDocument *document, const QString &address, int &member);
// The page source of the document; empty without one.
QString GetDocumentSource(TBrowserDocument *document);
// The canonical address behind an encyclopedia redirect that the document
// shows; the address itself when it is no redirect (exchange/web/SitePages.h).
QString WikipediaCanonicalURL(TBrowserDocument *document, const QString &address);
