/*
 * Works on addresses as plain text (normalising them, taking hosts, names and extensions from
 * them, finding the full picture behind a wiki thumbnail) and fetches an address into a file. The
 * downloading functions meet in RunDownload, which waits in a nested event loop; meanwhile
 * gDownload points to its state, so that code run by that loop can cancel the transfer or ask how
 * far it is. Transfers fill a disk cache, which FindInInternetCache later reads from the same
 * folder without using the network.
 */
#include "core/text/WebAddress.h"

#include "core/text/DateText.h"
#include "core/files/FileCopy.h"
#include "core/files/FileTypes.h"
#include "core/files/Files.h"
#include "core/text/HtmlText.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/text/StrUtils.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/SafeWrite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <memory>

// Copied once when a transfer starts, so a change made during a download shows only from the next
// one.
QString DownloadLabel;

namespace {

bool isAsciiAlnum(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

const QString CRLF = QStringLiteral("\r\n");

// The search engine's result addresses are unwrapped at most this deep.
constexpr int MaxUnwrapDepth = 5;

// The encyclopedia's upload host, and the program's own wiki sites whose
// pictures live under "/images/thumb/".
const QString EncyclopediaUploadHost = QStringLiteral("upload.wikimedia.org");
const QString OwnWikiHosts[] = {
    QStringLiteral("wiki.quorvalen.org"),
    QStringLiteral("help.quorvalen.org"),
    QStringLiteral("guide.quorvalen.org"),
    QStringLiteral("learn.quorvalen.org"),
};

// Where the host of an address starts (after "://") and ends (before the first
// "/", "?", "#" or "\"); -1 when the address has no "://".
bool AuthorityBounds(const QString &URL, qsizetype &start, qsizetype &end)
{
    const qsizetype scheme = URL.indexOf(QStringLiteral("://"));
    if (scheme < 0)
        return false;
    start = scheme + 3;
    end = start;
    while (end < URL.size() && !QStringLiteral("/?#\\").contains(URL[end]))
        ++end;
    return true;
}

// The host is name or lies below it ("www.name").
bool HostIs(const QString &host, const QString &name)
{
    // The added dot keeps "myname.org" from passing as "name.org". The comparison is
    // case-sensitive and relies on the lower case that URLHost gives.
    return host == name || host.endsWith(u'.' + name);
}

// The search engine's web and image-search hosts: google.<country>,
// www.google.<country> and images.google.<country>.
bool IsSearchEngineHost(const QString &host)
{
    QString h = host;
    for (const QString &prefix : {QStringLiteral("www."), QStringLiteral("images.")})
        if (h.startsWith(prefix))
            h = h.mid(prefix.size());
    if (!h.startsWith(QStringLiteral("google.")))
        return false;
    // 7 is the length of "google."; six characters leave room for "com.au".
    const QString country = h.mid(7);
    if (country.isEmpty() || country.size() > 6)
        return false;
    for (QChar c : country)
        if (!(c.isLetter() || c == u'.'))
            return false;
    return true;
}

// The value of a parameter (key ends in "=") up to the next "&" or the end;
// empty when the key is missing.
QString ParameterValue(const QString &URL, const QString &key)
{
    qsizetype at = -1;
    // A hit counts only right after "?" or "&", so "url=" is not found inside "imgurl=". Leaving
    // by break keeps the position in at; running out of hits leaves it negative.
    for (qsizetype from = 0; (at = IndexOfText(key, URL, from)) >= 0; from = at + 1)
        if (at > 0 && (URL[at - 1] == u'?' || URL[at - 1] == u'&'))
            break;
    if (at < 0)
        return QString();
    const qsizetype start = at + key.size();
    const qsizetype amp = URL.indexOf(u'&', start);
    return URL.mid(start, amp < 0 ? -1 : amp - start);
}

// Rewrites URL in place, and the order of the steps matters. depth counts the result addresses
// already unwrapped and starts at 0.
void NormalizeOnce(QString &URL, int depth)
{
    // addresses encoded twice
    ReplaceAllText(URL, QStringLiteral("%252520"), QStringLiteral("%20"));
    ReplaceAllText(URL, QStringLiteral("%253F"), QStringLiteral("?"));
    ReplaceAllText(URL, QStringLiteral("%2540"), QStringLiteral("@"));
    // Must follow the "%252520" step, whose "%20" is turned into a blank here.
    ReplaceAllText(URL, QStringLiteral("%20"), QStringLiteral(" "));
    // A file address is "file://" and an absolute path: the slash that
    // starts the path stays (there are no drive letters to follow "file://").
    const QString fileMarker = QStringLiteral("xxx-file-root-xxx");
    ReplaceAllText(URL, QStringLiteral("file:///"), fileMarker);
    // doubled slashes, keeping the one after the scheme
    const QString marker = QStringLiteral("xxx-colon-double-slash-xxx");
    ReplaceAllText(URL, QStringLiteral("://"), marker);
    // Repeated because one pass can leave a new pair: "////" may become "//" first.
    while (URL.contains(QStringLiteral("//")))
        ReplaceAllText(URL, QStringLiteral("//"), QStringLiteral("/"));
    ReplaceAllText(URL, marker, QStringLiteral("://"));
    ReplaceAllText(URL, fileMarker + u'/', fileMarker);
    ReplaceAllText(URL, fileMarker, QStringLiteral("file:///"));
    // The closing slash is part of the match, so ":8080/" is not touched.
    ReplaceAllText(URL, QStringLiteral(":80/"), QStringLiteral("/"));
    DecodeReservedURLChars(URL);
    Services().Media().NormalizeYouTubeURL(URL);
    // a search engine's result page stands for the address it found
    if (IsSearchEngineHost(URLHost(URL))) {
        QString target;
        if (IndexOfText(QStringLiteral("/imgres?"), URL) >= 0)
            target = ParameterValue(URL, QStringLiteral("imgurl="));
        else if (IndexOfText(QStringLiteral("/url?"), URL) >= 0)
            target = ParameterValue(URL, QStringLiteral("url="));
        // Depths 0 to 4 unwrap; at depth 5 the result address is kept as it is, which bounds the
        // recursion. A result page without a target also stays unchanged.
        if (!target.isEmpty() && depth < MaxUnwrapDepth) {
            // The target was itself encoded inside the result address, so it goes through every
            // step again. That inner call also does the title step, hence the return.
            URL = target;
            NormalizeOnce(URL, depth + 1);
            return;
        }
    }
    // the encyclopedia's title query as its article address
    const qsizetype title = IndexOfText(QStringLiteral("wikipedia.org/?title="), URL);
    // Skips the 13 characters of "wikipedia.org" and replaces the 8 of "/?title=", so
    // "en.wikipedia.org/?title=Cat" becomes "en.wikipedia.org/wiki/Cat".
    if (title >= 0)
        URL.replace(title + 13, 8, QStringLiteral("/wiki/"));
}

// "/" and "\" as one separator: the address with "\" turned into "/".
QString ForwardSlashes(const QString &URL)
{
    QString s = URL;
    s.replace(u'\\', u'/');
    return s;
}

} // namespace

// ---- Normalising ----

void NormalizeURL(QString &URL)
{
    try {
        NormalizeOnce(URL, 0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error normalizing URL"), &e);
    }
}

void StripURLFragment(QString &URL)
{
    if (URL.contains(u'#') && !URL.contains(QStringLiteral("#!")) && !URL.contains(QStringLiteral("/#")))
        URL = NextToken(URL, u'#');
}

bool IsURL(const QString &Text)
{
    qsizetype i = 0;
    while (i < Text.size()
           && (isAsciiAlnum(Text[i]) || Text[i] == u'+' || Text[i] == u'-' || Text[i] == u'.'))
        ++i;
    // "C:\dir" stops at i = 1 and fails, "http:" stops at 4 and passes. A text without a colon is
    // refused, and the size test guards the access to Text[i].
    return i >= 2 && i < Text.size() && Text[i] == u':';
}

bool IsHTTPS(const QString &URL)
{
    return UpperCase(URL).startsWith(QStringLiteral("HTTPS://"));
}

QString URLForDisplay(const QString &URL)
{
    // every address in the text, so that messages quoting one lose it too
    QString s = URL;
    // Removal happens behind the scheme mark, so its position stays valid and the search can go on
    // 3 characters further.
    for (qsizetype scheme = s.indexOf(QStringLiteral("://")); scheme >= 0;
         scheme = s.indexOf(QStringLiteral("://"), scheme + 3)) {
        qsizetype start, end;
        // The bounds are relative to the cut-off tail, so the scheme position is added back to
        // both below.
        AuthorityBounds(s.mid(scheme), start, end);
        start += scheme;
        end += scheme;
        const qsizetype at = s.lastIndexOf(u'@', end - 1);
        if (at >= start)
            s.remove(start, at + 1 - start);
    }
    return s;
}

QString URLHost(const QString &URL)
{
    qsizetype start, end;
    if (!AuthorityBounds(URL, start, end))
        return QString();
    QString host = URL.mid(start, end - start);
    // Without an "@" the search gives -1, and the whole host is kept from 0.
    host = host.mid(host.lastIndexOf(u'@') + 1);
    // A host ending in "]" is a bracketed IPv6 address whose colons are its own: "[::1]" stays
    // whole, while "[::1]:80" loses only the port.
    const qsizetype colon = host.lastIndexOf(u':');
    if (colon >= 0 && !host.endsWith(u']'))
        host.truncate(colon);
    return host.toLower();
}

// ---- Names from addresses ----

QString URLFileName(const QString &URL)
{
    const QString s = ForwardSlashes(URL);
    // The query is not cut off: "a/b.jpg?x=1" gives "b.jpg?x=1".
    return s.mid(s.lastIndexOf(u'/') + 1);
}

QString URLExtension(const QString &URL)
{
    return ExtractExtNoDot(URLFileName(URL));
}

QString ImageExtensionOfURL(const QString &URL)
{
    // This value is returned only when an exception cuts the work short; otherwise line by line
    // evaluation below replaces it.
    QString result = QStringLiteral("jpg");
    try {
        const QString name = URL.mid(URL.lastIndexOf(u'/') + 1);
        const qsizetype dot = name.lastIndexOf(u'.');
        QString ext = UpperCase(dot < 0 ? QString() : name.mid(dot + 1));
        // The "?" is cut before "=" is looked for, so an "=" in the query plays no part:
        // "pic.png?w=200" gives "PNG", and "name.x=jpg" gives "JPG".
        const qsizetype question = ext.indexOf(u'?');
        if (question >= 0)
            ext.truncate(question);
        const qsizetype equals = ext.indexOf(u'=');
        if (equals >= 0)
            ext = ext.mid(equals + 1);
        result = ext.isEmpty() || !IsImageExtension(ext) ? QStringLiteral("BMP") : ext;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error verifying image extension"), &e);
    }
    return result;
}

QString WebNameOfURL(const QString &URL)
{
    try {
        QString s = URL;
        NormalizeURL(s);
        ReplaceAllText(s, QStringLiteral("https://"), QString());
        ReplaceAllText(s, QStringLiteral("http://"), QString());
        QString name = FileNameNoExt(ForwardSlashes(s));
        if (!name.isEmpty())
            MakeValidFileName(name);
        return name;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error extracting web name"), &e);
        return QString();
    }
}

QString ParentURL(const QString &URL)
{
    return SplitDirectoryPath(ForwardSlashes(URL));
}

// ---- Wiki pictures ----

bool IsWikiThumbnailURL(const QString &URL)
{
    // The path alone is not enough: the host must match too, and the program's own sites also need
    // the longer "/images/thumb/".
    if (IndexOfText(QStringLiteral("/THUMB/"), URL) < 0)
        return false;
    const QString host = URLHost(URL);
    if (HostIs(host, EncyclopediaUploadHost))
        return true;
    for (const QString &own : OwnWikiHosts)
        if (HostIs(host, own) && IndexOfText(QStringLiteral("/images/thumb/"), URL) >= 0)
            return true;
    return false;
}

QString WikiFullImageURL(const QString &URL)
{
    // Expects a thumbnail address. One without "/thumb/" would still lose its last part.
    QString s = URL;
    NormalizeURL(s);
    ReplaceAllText(s, QStringLiteral("/thumb/"), QStringLiteral("/"));
    return ParentURL(s);
}

QString WikimediaFullImageURL(const QString &URL)
{
    static const char *const Previews[] = {".svg.png", ".pdf.png", ".ogg.png", ".ogv.png", ".webm.png",
                                           ".svg.jpg", ".pdf.jpg", ".ogg.jpg", ".ogv.jpg", ".webm.jpg"};
    // Both sides are upper-cased, so "220px-Map.SVG.png" matches too. Its full address would end
    // in ".SVG", which is why the preview is kept.
    const QString upper = UpperCase(URL);
    for (const char *preview : Previews)
        if (upper.endsWith(UpperCase(QString::fromLatin1(preview))))
            return URL;
    return WikiFullImageURL(URL);
}

// ---- Downloads ----

namespace {

QString gCacheFolder;

// The download in progress.
struct TDownload {
    QEventLoop *Loop = nullptr;
    bool Cancelled = false;
    int64_t Received = 0;
};
// Points to a local variable of RunDownload and is set only during a transfer. It also serves as
// the lock that refuses a second download.
TDownload *gDownload = nullptr;

// When the status bar last showed progress (0: show the next at once).
TDateTime gLastProgress = 0;
// TDateTime counts days, so half a second is 0.5 divided by the 86400 seconds of a day.
constexpr double ProgressInterval = 0.5 / 86400;

// An inactive download ends after this long.
constexpr int TransferTimeoutMs = 60000;

QUrl NetworkAddress(const QString &URL)
{
    // Tolerant parsing accepts the blanks that a normalised address may hold and encodes them.
    return QUrl(URL.trimmed(), QUrl::TolerantMode);
}

bool AllowedScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file")
           || scheme == QLatin1String("data");
}


enum class TDownloadEnd { Done, Failed, Cancelled };

// Downloads URL into File through a temporary file that replaces File only
// when complete. Events go to the status bar and a failed transfer is reported
// unless Quiet. Problems before the transfer starts (an address that cannot be
// fetched, a target that cannot be written, another download running) throw.
TDownloadEnd RunDownload(const QString &URL, const QString &File, bool Quiet)
{
    // The nested loop below keeps handling input, so a second request can arrive while the first
    // is still waiting.
    if (gDownload)
        throw Exception(QStringLiteral("Another download is in progress"));
    const QUrl url = NetworkAddress(URL);
    if (!url.isValid() || !AllowedScheme(url))
        throw Exception(QStringLiteral("Unsupported address"));

    QSaveFile target(File);
    if (!target.open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("Cannot create ") + File + CRLF + target.errorString());

    QNetworkAccessManager manager;
    auto *cache = new QNetworkDiskCache(&manager);
    cache->setCacheDirectory(DownloadCacheFolder());
    manager.setCache(cache);

    QNetworkRequest request(url);
    // Redirects are followed, except from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Quorvalen"));
    request.setTransferTimeout(TransferTimeoutMs);

    const QString label = DownloadLabel.isEmpty() ? LastPathPart(File) : DownloadLabel;
    QNetworkReply *reply = manager.get(request);
    bool writeFailed = false;
    // Declared after manager, so it is destroyed first. That drops the connections made with it as
    // context before the manager deletes the reply, and the lambdas cannot run on locals that are
    // gone.
    QEventLoop loop;
    TDownload download;
    download.Loop = &loop;
    gDownload = &download;
    struct TEnd { // also when leaving early
        ~TEnd()
        {
            gDownload = nullptr;
            ResetDownloadProgress();
        }
    } end;
    // Writes the data as it arrives instead of holding it all in memory. After a write error,
    // abort makes the reply finish, which ends the loop; writeFailed is set first so that abort is
    // called once.
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray data = reply->readAll();
        download.Received += data.size();
        if (target.write(data) < 0 && !writeFailed) {
            writeFailed = true;
            reply->abort();
        }
    });
    if (!Quiet)
        QObject::connect(reply, &QNetworkReply::downloadProgress, &loop,
                         [&](qint64 received, qint64 total) { ShowDownloadProgress(label, received, total); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished does not emit the signal again, and the loop would wait
    // forever.
    if (!reply->isFinished())
        loop.exec();
    // Done before any message below, so code reached from there finds no download running. TEnd
    // repeats it harmlessly.
    gDownload = nullptr;
    ResetDownloadProgress();
    // A cancel ends the wait at once; the transfer is stopped here, outside
    // the reply's own signals.
    if (download.Cancelled)
        reply->abort();

    // HTTP errors such as 404 also set error(), so an error page does not replace File.
    if (!download.Cancelled && !writeFailed && reply->error() == QNetworkReply::NoError) {
        // Picks up data not yet read. QSaveFile remembers a write error, so a failure here makes
        // commit return false.
        target.write(reply->readAll());
        if (target.commit())
            return TDownloadEnd::Done;
        writeFailed = true;
    }
    target.cancelWriting();
    // Tested before the failure report, because the abort after a cancel leaves an error on the
    // reply as well.
    if (download.Cancelled)
        return TDownloadEnd::Cancelled;
    // After a write error the reply only knows that it was aborted, so the reason is given here.
    // Qt's own error text can quote the address, hence URLForDisplay around it too.
    const QString reason = writeFailed ? QStringLiteral("Cannot write ") + File : reply->errorString();
    if (!Quiet)
        ErrorMsg(QStringLiteral("Download error") + CRLF + URLForDisplay(URL) + CRLF + URLForDisplay(reason));
    return TDownloadEnd::Failed;
}

// The cache of earlier downloads, read-only.
std::unique_ptr<QNetworkDiskCache> OpenCache()
{
    auto cache = std::make_unique<QNetworkDiskCache>();
    cache->setCacheDirectory(DownloadCacheFolder());
    return cache;
}

// The extension for a cached copy: the address's own when the type the server
// gave allows it, else the type's usual one, else the address's.
QString CachedCopyExtension(const QString &URL, const QNetworkCacheMetaData &meta)
{
    // Only the path counts, so "/p.jpg?x=1" gives "jpg".
    const QString own = URLExtension(NetworkAddress(URL).path());
    QString type;
    // Parameters after ";" are dropped: "text/html; charset=utf-8" is looked up as "text/html".
    for (const auto &header : meta.rawHeaders())
        if (header.first.compare("Content-Type", Qt::CaseInsensitive) == 0)
            type = QString::fromLatin1(header.second).section(u';', 0, 0).trimmed();
    const QMimeType mime = QMimeDatabase().mimeTypeForName(type);
    if (!mime.isValid())
        return own;
    // A type can have several suffixes, so an address ending in "jpeg" keeps it even where "jpg"
    // is the preferred one.
    for (const QString &suffix : mime.suffixes())
        if (suffix.compare(own, Qt::CaseInsensitive) == 0)
            return own;
    return mime.preferredSuffix().isEmpty() ? own : mime.preferredSuffix();
}

} // namespace

void ShowDownloadProgress(const QString &label, int64_t received, int64_t total)
{
    const TDateTime now = Now();
    // The middle test matters when the clock is set back: the difference would be negative and
    // hold back hints until the old time was reached again.
    if (gLastProgress != 0 && now >= gLastProgress && now - gLastProgress < ProgressInterval)
        return;
    gLastProgress = now;
    const QString totalText = total < 0 ? QStringLiteral("unknown size") : FormatByteSize(double(total));
    Services().MainWindow().DisplayHint(label + QStringLiteral(": Downloading ") + totalText + QStringLiteral(" (")
                                        + FormatByteSize(double(received)) + QStringLiteral(" done)"));
}

void ResetDownloadProgress()
{
    gLastProgress = 0;
}

bool DownloadFileHTTP(const QString &URL, const QString &File)
{
    try {
        // With the old copy gone, a failed or cancelled transfer leaves no File, so the existence
        // test at the end can stand for the result. The old copy is lost even when RunDownload
        // then refuses to start.
        if (QFileInfo::exists(File) && !QFile::remove(File))
            throw EFCreateError(QStringLiteral("Cannot delete ") + File);
        RunDownload(URL, File, false);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot download from the net") + CRLF + QStringLiteral("Address=")
                        + URLForDisplay(URL),
                    &e);
    }
    return FileExistsFast(File);
}

bool DownloadFile(const QString &URL, const QString &File)
{
    try {
        return DownloadFileHTTP(URL, File);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error downloading file from: ") + URLForDisplay(URL), &e);
        return false;
    }
}

bool DownloadURLToFile(const QString &URL, const QString &File)
{
    SetWaitCursor();
    bool ok = false;
    try {
        // Unlike DownloadFileHTTP, this leaves an existing File in place unless the new one is
        // complete.
        ok = RunDownload(URL, File, true) == TDownloadEnd::Done;
    } catch (const std::exception &) {
        ok = false;
    }
    RestoreCursor();
    return ok;
}

void CancelDownload()
{
    if (!gDownload)
        return;
    // Only flags the cancel and wakes RunDownload, which aborts the reply itself once its loop has
    // returned.
    gDownload->Cancelled = true;
    gDownload->Loop->quit();
}

bool DownloadRunning()
{
    return gDownload != nullptr;
}

int64_t DownloadReceived()
{
    return gDownload ? gDownload->Received : 0;
}

QString DownloadCacheFolder()
{
    if (!gCacheFolder.isEmpty())
        return gCacheFolder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/quorvalen/web");
}

void SetDownloadCacheFolder(const QString &Folder)
{
    // Each download and cache lookup asks for the folder anew, so a change applies from the next
    // one.
    gCacheFolder = Folder;
}

bool FindInInternetCache(const QString &URL, QString &LocalFile)
{
    LocalFile.clear();
    try {
        const QUrl url = NetworkAddress(URL);
        auto cache = OpenCache();
        const QNetworkCacheMetaData meta = cache->metaData(url);
        if (!meta.isValid())
            return false;
        // The caller owns the device that the cache returns, and it is destroyed before the cache.
        std::unique_ptr<QIODevice> data(cache->data(url));
        if (!data)
            return false;
        const QString folder = DownloadCacheFolder() + QStringLiteral("/files");
        if (!QDir().mkpath(folder))
            return false;
        // The hash turns an address of any length into 40 hex digits valid as a file name. The
        // same address gives the same name, so a repeated lookup rewrites its file.
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha1).toHex());
        const QString ext = CachedCopyExtension(URL, meta);
        const QString local = folder + u'/' + hash + (ext.isEmpty() ? QString() : u'.' + ext);
        RewriteFile(local, data->readAll());
        // Set only after the write, so a failure leaves LocalFile empty.
        LocalFile = local;
    } catch (const std::exception &) {
        LocalFile.clear();
        return false;
    }
    return !LocalFile.isEmpty() && FileExistsFast(LocalFile);
}

bool CopyFromInternetCache(const QString &URL, const QString &File)
{
    try {
        QString local;
        if (!FindInInternetCache(URL, local))
            return false;
        // An address without an extension, served as a PNG picture, is refused as well: "png"
        // differs from the empty text.
        if (ExtractExtNoDot(local).compare(URLExtension(NetworkAddress(URL).path()), Qt::CaseInsensitive) != 0)
            return false;
        return CopyFileChecked(local, File);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot retrieve from cache") + CRLF + URLForDisplay(URL) + CRLF + File, &e);
        return false;
    }
}
