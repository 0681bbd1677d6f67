#pragma once
// The video player page: a template page into which the video id and the
// fragment's times of a video code are put; the HTML component shows the
// result (temp/YouTubeVideo.htm). The template is bin/YouTube.htm, written
// from the built-in page when it is missing. The built-in page hands the id
// and the times to the remote player page of the program's settings.
//
// The other video commands: pasting a code or an address as a new video
// element, and searching the video site.
#include <QString>

// A template holds "zzzYT-IDzzz" where the id goes and, for each of the inputs
// "startvideoat", "stopvideoat" and "resumevideoat", the attribute text
// value="0:00:00" id="<input>" that receives its time; optionally
// "ytplayer&version=<n>"" for the player version.
QString DefaultYouTubePlayerPage();
// The template in use (the built-in page until LoadYouTubePlayerPage).
const QString &YouTubePlayerPage();
// Reads bin/YouTube.htm (8-bit text; the user's own or the one shipped with
// the program, read with read access only), or writes the built-in page to
// the user's bin/YouTube.htm when neither is there; "Cannot read YouTube
// script from [quorvalen]\bin\YouTube.htm" when either fails (the built-in
// page stays).
void LoadYouTubePlayerPage();
// The page for a code (empty when the code has no id).
QString MakeYouTubePlayerPage(const QString &CodeText);
// Writes that page as 8-bit text to FileName; nothing for a code without id.
// True when written.
bool WriteYouTubePlayerPage(const QString &FileName, const QString &CodeText);
// The file the HTML component shows a video code through.
QString YouTubeVideoFile();

// The video code and id that the clipboard names (a code, else the id of a
// video address with version 3 and no times). "No YouTube ID found in the
// clipboard" for a clipboard without text.
bool YouTubeCodeFromClipboard(QString &Code, QString &Id);
// The second text of a video element: the link to the watch address and the
// comment line.
QString YouTubeLinkText(const QString &Id);
// The clipboard's video as the displayed element (through the element
// window).
void PasteYouTubeFromClipboard();
void ShowYouTubeElement(const QString &Code, const QString &Id);
// The video-search command: the element window is put into the display state;
// a video page open in the browser goes to the web import dialog (preset to
// video pages); otherwise the text, or one asked for when it is empty, is
// searched on the video site in the desktop's browser.
void SearchYouTube(const QString &SelectedText);
// Fetching the references of video elements is not done: it returns at once.
void DownloadYouTubeReferences(int Element);
