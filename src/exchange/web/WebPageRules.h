#pragma once
// The texts and choices of the web page import that need no window: link and
// live pages, the link list, titles of pages without one, frameset pages, the
// choice of a page's pictures, the picture area, the picture file names and
// the lines of the picture reports. Titles and addresses that come from web
// pages are escaped wherever they enter HTML.
#include "platform/web/WebBrowser.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// The address may be loaded by a live page's script: http, https, ftp and
// file addresses only.
bool IsLiveAddress(const QString &address);
// The address as a double-quoted script string: "\", the double quote, "<"
// and line breaks escaped.
QString ScriptString(const QString &address);
// An anchor whose target and text are both the address.
QString AddressAnchor(const QString &address);
// The HTML of a link element (Name, "<p>", the anchor) or, with live, of a
// page that loads the address when it is shown (an empty name shows the
// address). A live page of an address that a script may not load is a link
// page.
QString MakeLinkPageHTML(const QString &address, const QString &name, bool live);

// The link list: its head (the dialog title and the time of the import), one
// entry per document and its end.
QString LinkListHead(const QString &dialogTitle, const QString &now);
QString LinkListEntry(const QString &title, const QString &address);
QString LinkListEnd();

// Empty, or "redirect notice" in any case.
bool IsMissingTitle(const QString &title);
// The last part of the normalised address ("/" read as "\").
QString TitleFromAddress(const QString &address);

// The page's HTML holds frames ("<FRAME" in any case).
bool IsFramesetPage(const QString &html);
// The text of a local page: the text of a frameset page as plain text, and a
// page left without text saying so with the address.
QString LocalPageText(const QString &text, const QString &address, bool frameset);
// The lines of the hint shown for a frameset page.
QString FramesetHint(const QString &title);

// The limits of the picture choice.
struct TPictureLimits {
    int MaxPictures = 25; // 0: any number
    int MinPicSize = 3000; // below 1: any size
    // The largest picture alone when none qualifies (modes 4 and 5).
    bool LargestWhenNone = false;
};
// The size a picture is taken to have: its file size, or width x height / 4
// when that is smaller or the size is below 1; false when the size text is
// not a whole number.
bool PictureSize(const TBrowserDocument::TPicture &picture, int64_t &size);
// The positions (0-based, in the page's order) of the pictures to import.
QList<int> ChoosePictures(const QList<TBrowserDocument::TPicture> &pictures, const TPictureLimits &limits);
// The pictures' addresses once each: an address seen before is dropped.
bool FirstTimeAddress(QStringList &seen, const QString &address);

// The strip of the component area freed for pictures when the components
// are squeezed to the fraction of the width.
QRect FreedPictureArea(QSize box, double fraction);

// The local path of a "file://" picture address (the scheme in any case):
// the slashes after the scheme fold into one and percent escapes are decoded.
QString LocalPicturePath(const QString &address);
// Copies a local picture to the target, replacing it: only a regular file
// (not a link) that reads as a picture is copied. True when copied.
bool CopyLocalPicture(const QString &path, const QString &target);

// "<temporary folder>/ImageDownload-<element>-<index>.<extension>".
QString ImportPictureFileName(const QString &tempFolder, int element, int index, const QString &extension);

// A search engine's host in the address (the pages whose pictures are links
// to other pages).
bool IsSearchEngineAddress(const QString &address);
// The target of a search engine's image-result address ("imgurl=" value,
// decoded); empty when there is none.
QString UnwrapSearchResultURL(const QString &address);

// The lines of a picture report.
QString ZeroSizeNotice(const QString &address);
QString PictureReportLine(const QString &name, int64_t size, bool listItem);
QString InvalidPictureNotice();
QString NotRetrievedLine(const QString &address);
