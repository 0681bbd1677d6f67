#pragma once
// Pages of the sites the import knows by name: encyclopedia articles, video
// pages and the pages of the program's own sites. Their title suffix goes,
// the page chrome of the wiki sites is cleaned away, a redirect is recorded
// under its canonical address (and flagged when that page is held already),
// and the page gets a reference naming the site. Video pages become video
// elements. Also here: opening an encyclopedia article for the web import.
#include "exchange/web/BrowserDocuments.h"

#include <QString>
#include <functional>

class TComponentData;
struct TReference;

// The encyclopedia's English article base ("https://en.wikipedia.org/wiki/").
QString WikipediaArticleBase();
// The article address of a text (blanks as "_", the rest percent-encoded).
QString WikipediaArticleURL(const QString &text);
// The search page for "<text> Wikipedia", the text percent-encoded.
QString WikipediaSearchURL(const QString &text);

// The reference source label of a type ("Wikipedia", "YouTube" ...; empty for
// itAll).
QString SiteLabel(TImportableType type);
// The root address of a wiki site, with its final "/" (empty for other types).
QString SiteRoot(TImportableType type);
// Removes the site's suffix from a page title (case-sensitive search).
void StripTitleSuffix(QString &title, TImportableType type);

// The clean-up of a wiki page: text before the heading, navigation, edit
// links, table of contents and the footer go; relative addresses become
// absolute; hidden parts show; buttons, frames, scripts and comments are
// filtered; a bold heading slot comes first.
void CleanWikiHTML(QString &html, TImportableType type);

// The canonical address of an encyclopedia redirect from the page source;
// false when the address is no English article, the page no redirect or no
// canonical address was found.
bool WikipediaCanonicalFromSource(const QString &address, const QString &source, QString &canonical);
bool WikipediaCanonicalURL(TBrowserDocument *document, const QString &address, QString &canonical);

// The text put before a page whose canonical address is held by element.
QString DuplicatePrefix(int element);

// The reference of an imported site page. browserAddress is the browser's
// address as it stands; canonical is empty when none was found; dialogTitle
// is the web import dialog's title (empty when it is not open).
TReference SitePageReference(const QString &title, TImportableType type, const QString &browserAddress,
                             const QString &canonical, const QString &dialogTitle, double now);

// Fills the element just added by the web import with the page of document:
// component 1 the cleaned page (a video page: the video code, component 2
// the title), the reference, the title and tomorrow's review. Element 0 does
// nothing.
void ImportSitePage(int elementNo, TBrowserDocument *document, QString title, TImportableType type);
// Changes the element's components: those the element window shows (saved
// and shown again) or, for another element, its stored ones. False when the
// element has no components to change.
bool ChangeElementComponents(int elementNo, const std::function<void(TComponentData &, bool shown)> &change);
// Writes the page into the element's components and sets its A-Factor.
void StorePage(int elementNo, QString html, const QString &title, TImportableType type);

// The advice shown when no article could be opened.
void SuggestOpeningArticles(const QString &title);
// The command that imports an encyclopedia article about selection (or a
// text the user gives).
void OpenWikipediaArticle(const QString &selection);

// OpenWikipediaArticle on the element window's selection (the main menu's
// "Wikipedia" command and the element window's "Import from Wikipedia").
void OpenWikipediaArticleFromElementWindow();

// How the article wait opens an address and shows the web import dialog;
// tests replace them (empty: the browser window and the dialog).
inline std::function<void(const QString &address)> ArticleOpener;
inline std::function<void(int filter)> WebImportShower;
