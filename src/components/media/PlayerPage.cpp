/*
 * Turns a stored video code into a small HTML page that forwards the browser to the player address
 * with the video id and times in its query, and brings videos in from the clipboard or a browser
 * search. One template string is shared: it starts as the built-in page, LoadYouTubePlayerPage
 * replaces it from disk, and MakeYouTubePlayerPage fills in a copy. The clipboard path parses or
 * builds a code and hands it to the element window, while the search path ends in the web import
 * dialog or a search address.
 */
#include "components/media/PlayerPage.h"

#include "components/VideoLinks.h"
#include "core/Messages.h"
#include "core/dialogs/InputDialogs.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "exchange/web/BrowserDocuments.h"
#include "exchange/web/WebImportDialog.h"
#include "core/Services.h"
#include "platform/AnsiCodec.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>

namespace {

QString &playerPage()
{
    // Built on the first call, so callers that come before LoadYouTubePlayerPage still get the
    // built-in page.
    static QString page = DefaultYouTubePlayerPage();
    return page;
}

// The attribute text of an input of the template that receives a time.
QString timeAttribute(const QString &input, const QString &time)
{
    // MakeYouTubePlayerPage finds an input by this exact text, so attribute order, spacing and
    // quotes must be the same when the template is built and when it is filled.
    return QStringLiteral("value=\"") + time + QStringLiteral("\" id=\"") + input + u'"';
}

// Single quotes and backslashes escaped for a JavaScript string literal.
QString jsString(const QString &text)
{
    QString t = text;
    // Backslashes go first; done after the quotes, this step would double the backslash just put
    // before each quote. For example, a'b becomes 'a\'b'.
    t.replace(u'\\', QStringLiteral("\\\\"));
    t.replace(u'\'', QStringLiteral("\\'"));
    // Keeps a closing script tag inside the text from ending the script element early; JavaScript
    // reads \x3c back as the same character.
    t.replace(u'<', QStringLiteral("\\x3c"));
    return u'\'' + t + u'\'';
}

} // namespace

QString DefaultYouTubePlayerPage()
{
    const QString zero = QStringLiteral("0:00:00");
    auto timeInput = [&](const char *id, const char *change) {
        return QStringLiteral("<input type=\"text\" ") + timeAttribute(QString::fromLatin1(id), zero)
               + QStringLiteral(" onfocus=\"this.select()\" onchange=\"") + QString::fromLatin1(change)
               + QStringLiteral("()\" ondblclick=\"") + QString::fromLatin1(change) + QStringLiteral("()\">\r\n");
    };
    // The inputs are hidden by the style and only carry values to the script. They stand before it
    // because openPlayer() runs as soon as the script is parsed and looks them up by id.
    return QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"windows-1252\">\r\n"
                          "<title>Video</title>\r\n<style>\r\nINPUT { display: none !important; }\r\n"
                          "html, body { margin: 0; height: 100%; }\r\n</style>\r\n</head>\r\n<body>\r\n"
                          "<input type=\"text\" id=\"extractName\" value=\"\">\r\n"
                          "<input type=\"hidden\" id=\"videoid\" value=\"zzzYT-IDzzz\">\r\n"
                          "<input type=\"hidden\" id=\"imposeboundries\" value=\"1\">\r\n")
           + timeInput("resumevideoat", "openPlayer") + timeInput("startvideoat", "openPlayer")
           + timeInput("stopvideoat", "openPlayer")
           + QStringLiteral("<script>\r\n"
                            "function field(id) { return document.getElementById(id).value; }\r\n"
                            "function stamp() {\r\n"
                            "  var d = new Date();\r\n"
                            "  return '' + d.getFullYear() + d.getMonth() + d.getDate() + d.getHours() +\r\n"
                            "    d.getMinutes() + d.getSeconds() + d.getMilliseconds();\r\n"
                            "}\r\n"
                            "function openPlayer() {\r\n"
                            "  var q = 'videoid=' + encodeURIComponent(field('videoid')) +\r\n"
                            "    '&resume=' + encodeURIComponent(field('resumevideoat')) +\r\n"
                            "    '&start=' + encodeURIComponent(field('startvideoat')) +\r\n"
                            "    '&stop=' + encodeURIComponent(field('stopvideoat')) +\r\n"
                            "    '&ts=' + stamp();\r\n"
                            "  window.location.href = ")
           + jsString(VideoSite().PlayerPage)
           + QStringLiteral(" + '?' + q;\r\n"
                            "}\r\n"
                            "openPlayer();\r\n"
                            "</script>\r\n</body>\r\n</html>\r\n");
}

const QString &YouTubePlayerPage()
{
    return playerPage();
}

void LoadYouTubePlayerPage()
{
    // The default goes in first, so a failed read leaves a usable page and a missing file has
    // content to be written from.
    playerPage() = DefaultYouTubePlayerPage();
    const QString file = ReadablePath(QStringLiteral("bin/YouTube.htm"));
    bool ok = true;
    if (QFileInfo(file).isFile()) {
        bool failed = true;
        QByteArray bytes;
        ReadFileBytes(file, failed, bytes, raShippedFile);
        ok = !failed;
        if (ok)
            playerPage() = AnsiToString(bytes);
    } else {
        // The written page contains the player address of this moment; a later load that finds the
        // file takes that address from it, not from VideoSite().
        QDir().mkpath(QFileInfo(file).absolutePath());
        ok = WriteStringToTextFile(file, StringToAnsi(playerPage()));
    }
    if (!ok)
        ErrorMsg(QStringLiteral("Cannot read YouTube script from [quorvalen]\\bin\\YouTube.htm"));
}

// Returns an empty string when the code cannot be split, which WriteYouTubePlayerPage treats as
// failure.
QString MakeYouTubePlayerPage(const QString &CodeText)
{
    QString before, id, start, stop, resume, version;
    if (!SplitYouTubeCode(CodeText, before, id, start, stop, resume, version))
        return QString();
    // A copy, so the shared template keeps its placeholders for the next video.
    QString page = YouTubePlayerPage();
    page.replace(QStringLiteral("zzzYT-IDzzz"), id, Qt::CaseInsensitive);
    const QString zero = QStringLiteral("0:00:00");
    const std::pair<const char *, QString *> inputs[] = {
        {"startvideoat", &start}, {"stopvideoat", &stop}, {"resumevideoat", &resume}};
    // Only an input still holding the zero time in the exact attribute form is filled. With a
    // start of 0:01:30, value="0:00:00" id="startvideoat" becomes value="0:01:30"
    // id="startvideoat"; an input written differently in a loaded page stays as it is.
    for (const auto &[input, time] : inputs)
        page.replace(timeAttribute(QString::fromLatin1(input), zero), timeAttribute(QString::fromLatin1(input), *time));
    // An empty version or "0" leaves the page alone, as does a page without the key. Otherwise the
    // first stretch from the key through the next double quote is rewritten: with version 5,
    // ytplayer&version=3" becomes ytplayer&version=5".
    if (!version.isEmpty() && version != QLatin1String("0")) {
        const QString key = QStringLiteral("ytplayer&version=");
        const qsizetype at = page.indexOf(key, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            const qsizetype quote = page.indexOf(u'"', at + key.size());
            if (quote >= 0)
                page.replace(at, quote + 1 - at, key + version + u'"');
        }
    }
    return page;
}

bool WriteYouTubePlayerPage(const QString &FileName, const QString &CodeText)
{
    const QString page = MakeYouTubePlayerPage(CodeText);
    // Nothing is written for an unusable code, so an existing file keeps its content.
    if (page.isEmpty())
        return false;
    return WriteStringToTextFile(FileName, StringToAnsi(page));
}

QString YouTubeVideoFile()
{
    TDatabase *db = Database();
    // Falls back to the system's temporary folder when there is no database or it has no
    // filespace. The file name is fixed, so writing a page here replaces the one before.
    const QString folder = db && db->FilespaceExists() ? db->GetTempPath() : QDir::tempPath();
    return folder + QStringLiteral("/YouTubeVideo.htm");
}

// False means an empty clipboard, already reported to the user. Text in which no id is found
// returns true with Code and Id both empty.
bool YouTubeCodeFromClipboard(QString &Code, QString &Id)
{
    Code.clear();
    Id.clear();
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) {
        ErrorMsg(QStringLiteral("No YouTube ID found in the clipboard"));
        return false;
    }
    if (IsYouTubeCode(text)) {
        const qsizetype at = text.indexOf(YouTubeCodeMarker);
        const qsizetype close = text.indexOf(u'}', at);
        // Cuts the code out of any surrounding text, closing brace included: a marker at 5 and a
        // brace at 20 give 16 characters.
        Code = text.mid(at, close + 1 - at);
        QString before, start, stop, resume, version;
        SplitYouTubeCode(Code, before, Id, start, stop, resume, version);
        return true;
    }
    QString address = text.trimmed();
    ExtractYouTubeID(address, Id);
    if (!Id.isEmpty())
        FormatYouTubeCode(Id, 3, Code, 0, 0, 0);
    return true;
}

QString YouTubeLinkText(const QString &Id)
{
    // Escaped once for both uses, the quoted attribute and the visible text; an ampersand in the
    // address becomes &amp;.
    const QString address = YouTubeWatchAddress(Id).toHtmlEscaped();
    return QStringLiteral("#Link: <a href=\"") + address + QStringLiteral("\">") + address
           + QStringLiteral("</a><br>#Comment: References will be downloaded in a separate thread");
}

void PasteYouTubeFromClipboard()
{
    QString code, id;
    if (YouTubeCodeFromClipboard(code, id))
        ShowYouTubeElement(code, id);
}

void ShowYouTubeElement(const QString &Code, const QString &Id)
{
    Services().ElementWindow().ShowVideoElement(Code, YouTubeLinkText(Id));
}

void SearchYouTube(const QString &SelectedText)
{
    QString text = SelectedText;
    // Strips line breaks and spaces from both ends, but not tabs, so a selection of blank lines
    // counts as empty and leads to the prompt below.
    while (!text.isEmpty() && (text.front() == u'\r' || text.front() == u'\n' || text.front() == u' '))
        text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' '))
        text.chop(1);
    // A video page open in the browser goes to the web import instead.
    Services().ElementWindow().EnterDisplayState();
    // The count below relies on this collection, so it has to run first. When a video page is
    // found, the selected text is not used.
    CollectBrowserDocuments();
    if (CountBrowserDocuments(itYT) > 0) {
        ShowWebImportDialog(itYT);
        return;
    }
    if (text.isEmpty() && !InputTextDefault(QStringLiteral("YouTube video"), QStringLiteral("Text to search for:"), text))
        return;
    // The prompt can be accepted with nothing typed, and then no search is opened.
    if (text.isEmpty())
        return;
    OpenURL(YouTubeSearchAddress(text));
}

void DownloadYouTubeReferences(int) {}
