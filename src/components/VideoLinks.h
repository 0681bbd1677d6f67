#pragma once
// Video links: the code that names a video fragment inside a text,
//   "{QuorvalenYouTube:" id "," start "," stop "," resume "," version "}",
// possibly after other text (the element's title). The marker is matched
// with its letter case. Web import writes the short form with id, start and
// stop only ("{QuorvalenYouTube:" id ",0,0}").
//
// A code counts only when its id is 1 to 64 letters, digits, "_" or "-", its
// times are h:mm:ss, m:ss or s (or empty) and its version 0 to 255 (or
// empty); any other text stays plain text.
//
// The video site's addresses are program settings (TVideoSite); every
// address is built with QUrl, its query percent-encoded.
#include <QString>

class TCustomIniFile;

inline const QString YouTubeCodeMarker = QStringLiteral("{QuorvalenYouTube:");

// The video site and the remote player page. The short-link host and the main
// host share a stem (their first five letters in common).
struct TVideoSite {
    QString MainHost = QStringLiteral("youtube.com");     // "Video host"
    QString ShortHost = QStringLiteral("youtu.be");       // "Video short host"
    QString WebPrefix = QStringLiteral("www.");           // "Video web prefix"
    // "Video player page": the remote page that the built-in player page opens.
    QString PlayerPage = QStringLiteral("https://www.quorvalen.org/iv/yt.htm");

    // The first (up to) five letters that the two hosts share.
    QString Stem() const;
    // https://<prefix><main host> + path.
    QString SiteAddress(const QString &path) const;
};
const TVideoSite &VideoSite();
void SetVideoSite(const TVideoSite &site);
// The settings of section [Web] (defaults for missing keys).
TVideoSite ReadVideoSite(const TCustomIniFile &ini);

// ---- Codes ----

// The text holds a video code: the marker starts at one of its first 250
// characters, and the text after the marker holds a "," and its first "}"
// within 50 characters; the code's fields are valid.
bool IsYouTubeCode(const QString &Text);
// Before: the text before the marker, trimmed; the times and version as
// written (resume and version empty in the short form). False for a text
// whose id is empty or whose fields are not valid.
bool SplitYouTubeCode(const QString &Text, QString &Before, QString &Id, QString &Start, QString &Stop,
                      QString &Resume, QString &Version);
// As SplitYouTubeCode, the times in whole seconds (0 when empty), the version
// as a number (0 when empty).
bool ParseYouTubeCode(const QString &Text, QString &Before, QString &Id, int &StartSec, int &StopSec,
                      int &ResumeSec, int &Version);
// The full five-field code.
void FormatYouTubeCode(const QString &Id, int Version, QString &Code, int StartSec, int StopSec, int ResumeSec);
// "hh:nn:ss" with leading zeros and colons cut: 00:01:23 -> 1:23, 00:00:05
// -> 0:05, 00:00:00 -> 0:00, 01:00:00 stays.
QString ShortenVideoTime(const QString &Time);
// A time in seconds as the code writes it.
QString VideoTimeText(int Seconds);
// The title made safe for a code (" & " and "&" -> " and ", braces ->
// brackets) and the short code after it.
void MakeYouTubeCodeText(const QString &Id, const QString &Title, QString &Text);
// "start stop" (each trimmed of blanks and "-"): both in whole seconds;
// false when either is not a time.
bool ParseHoursRange(const QString &Text, int &StartSec, int &StopSec);

// ---- Addresses ----

bool IsYouTubeURL(const QString &Text);
// A video address loses its extra parameters; true when it is one.
bool NormalizeYouTubeURL(QString &Text);
// The id of a video address (empty when none is found).
void ExtractYouTubeID(const QString &Text, QString &Id);
// The site's watch address of the id, with the fragment's times when given
// (a negative stop leaves out the times).
QString YouTubeWatchAddress(const QString &Id, int StartSec = -1, int StopSec = -1);
// The site's search page for the text.
QString YouTubeSearchAddress(const QString &Text);

// ---- Texts made from a code ----

// The text that shares a fragment with somebody else (lines joined by CR LF);
// empty for a text that is no code.
void MakeYouTubeShareText(const QString &Code, QString &Text);
// The site's embedding frame of the fragment (empty for no code).
void YouTubeEmbedHTML(const QString &Code, QString &Html);
