#pragma once
// Web addresses: normalising addresses copied from browsers and search
// results, names and extensions taken from them, full-size pictures behind
// wiki thumbnails, and downloads of an address to a file, from the network or
// from the cache of earlier downloads.
//
// Addresses are texts as the program keeps them (a normalised address may hold
// blanks). Comparisons ignore the case of "a" to "z". A user name or password
// in an address never appears in a message, a hint or a log line: every text
// shown goes through URLForDisplay.
//
// Downloads use the network access of Qt with the program's own disk cache;
// certificates are always checked. A download writes into a temporary file
// beside its target that replaces the target only when the download is
// complete, so a failed or cancelled download leaves no partial file. One
// download runs at a time; while it runs the caller waits in a local event
// loop that keeps timers, painting and input going.
#include <QString>
#include <cstdint>

// ---- Normalising ----

// Addresses encoded twice, "%20" as a blank, "file:///" as "file://",
// doubled slashes collapsed (keeping "://"), the default port ":80/" dropped,
// the reserved characters decoded, a video-site address without its extra
// parameters, a search engine's result address unwrapped to its target, and
// an encyclopedia's "/?title=<name>" address as "/wiki/<name>".
void NormalizeURL(QString &URL);
// Cuts the address before its first "#", unless it holds "#!" or "/#" (pages
// that route by the fragment).
void StripURLFragment(QString &URL);
// The text has the form of an address: a scheme of at least two letters,
// digits, "+", "-" or "." followed by ":" ("x:" is a drive, not a scheme).
bool IsURL(const QString &Text);
// The address begins with "https://" (any case).
bool IsHTTPS(const QString &URL);
// The address without a user name and password ("user:pw@" after the scheme):
// the form every message and log line shows.
QString URLForDisplay(const QString &URL);
// The host of an address ("www.example.org"), in lower case, without user
// name, password and port; empty when the address has no "://".
QString URLHost(const QString &URL);

// ---- Names from addresses ----

// The text after the last "/" ("\" counts as "/"); the whole text when there is
// none.
QString URLFileName(const QString &URL);
// The extension, without dot, of the part after the last "/" and then after
// the last "\".
QString URLExtension(const QString &URL);
// The upper-cased picture extension of the address's last part: its
// extension up to a "?" and after an "="; "BMP" when that is empty or not a
// picture extension.
QString ImageExtensionOfURL(const QString &URL);
// The bare file name of the normalised address (without scheme and
// extension), made a valid file name; empty when the address ends in "/".
QString WebNameOfURL(const QString &URL);
// The address without its last part.
QString ParentURL(const QString &URL);
// ---- Wiki pictures ----

// A thumbnail address ("/thumb/", any case) on the encyclopedia's upload host
// or under "/images/thumb/" of one of the program's own wiki sites.
bool IsWikiThumbnailURL(const QString &URL);
// The normalised address with every "/thumb/" as "/" and without its last
// part: .../thumb/a/ab/Name.jpg/220px-Name.jpg gives .../a/ab/Name.jpg.
QString WikiFullImageURL(const QString &URL);
// WikiFullImageURL, except that rendered previews of files that are not
// pictures (".svg.png", ".pdf.jpg", ".webm.png" ...) are returned unchanged.
QString WikimediaFullImageURL(const QString &URL);

// ---- Downloads ----

// The label that download progress shows on the status bar ("<label>:
// Downloading <total> (<received> done)"); callers may set it before a
// download; empty: the target's file name.
extern QString DownloadLabel;
// A download's progress event: at most every half second the status bar
// shows "<label>: Downloading <total> (<received> done)" (a negative total
// reads "unknown size"). The end of a download, and the status bar's clearing
// of its hint, let the next event show at once.
void ShowDownloadProgress(const QString &label, int64_t received, int64_t total);
void ResetDownloadProgress();

// Deletes File, then downloads URL into it through the download cache,
// showing progress on the status bar; a failed download reports "Download
// error" with the address. True when File exists afterwards. Failures of the
// download itself are reported as "Cannot download from the net".
bool DownloadFileHTTP(const QString &URL, const QString &File);
// DownloadFileHTTP; any failure that escapes it is reported as "Error
// downloading file from: " and the address, and gives false.
bool DownloadFile(const QString &URL, const QString &File);
// A quiet download under the wait cursor: true when it succeeded, false on
// any failure, without a message.
bool DownloadURLToFile(const QString &URL, const QString &File);
// Stops the download in progress (its target keeps its earlier state: absent
// after DownloadFileHTTP). Nothing when none runs.
void CancelDownload();
// True while a download runs.
bool DownloadRunning();
// The bytes the running download has received so far (0 when none runs).
int64_t DownloadReceived();

// The folder of the download cache. Tests point it at a temporary folder; an
// empty folder brings the standard one back (the user's cache folder).
QString DownloadCacheFolder();
void SetDownloadCacheFolder(const QString &Folder);

// The local file that holds the cached copy of the address (written from the
// download cache, its extension from the type the server gave); true when
// that name is not empty and the file exists.
bool FindInInternetCache(const QString &URL, QString &LocalFile);
// Copies the cached copy of the address to File when its extension equals the
// address's own (ignoring case): so a picture address whose cached copy is an
// HTML error page is not taken. True when copied.
bool CopyFromInternetCache(const QString &URL, const QString &File);
