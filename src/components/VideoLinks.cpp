#include "components/VideoLinks.h"

#include "core/text/DateText.h"
#include "core/text/StrUtils.h"
#include "platform/IniFile.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <cmath>

namespace {

TVideoSite &site()
{
    static TVideoSite s;
    return s;
}

const QString CRLF = QStringLiteral("\r\n");

bool validId(const QString &id)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return re.match(id).hasMatch();
}

bool validTime(const QString &time)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,6}|\\d{1,4}:\\d{1,2}|\\d{1,4}:\\d{1,2}:\\d{1,2})$"));
    return time.isEmpty() || re.match(time).hasMatch();
}

bool validVersion(const QString &version)
{
    if (version.isEmpty())
        return true;
    bool ok = false;
    const int v = version.toInt(&ok);
    return ok && v >= 0 && v <= 255 && !version.startsWith(u'+') && !version.startsWith(u'-');
}

// The fields as written, without the checks.
bool splitFields(const QString &Text, QString &Before, QString &Id, QString &Start, QString &Stop, QString &Resume,
                 QString &Version)
{
    QString rest;
    const qsizetype at = Text.indexOf(YouTubeCodeMarker);
    if (at < 0) {
        Before = Text.trimmed();
    } else {
        Before = Text.left(at).trimmed();
        rest = Text.mid(at + YouTubeCodeMarker.size()).trimmed();
    }
    Id = NextToken(rest, u',');
    Start.clear();
    Stop.clear();
    Resume.clear();
    Version.clear();
    if (Id.isEmpty())
        return false;
    Start = NextToken(rest, u',');
    const QString delims = QStringLiteral(",}");
    Stop = TakeUntilAnyChar(rest, delims);
    Resume = TakeUntilAnyChar(rest, delims);
    const qsizetype close = rest.indexOf(u'}');
    Version = (close < 0 ? rest : rest.left(close)).trimmed();
    return true;
}

int timeSeconds(const QString &time)
{
    double hours = 0;
    if (time.isEmpty() || !ParseTimeToHours(time, hours))
        return 0;
    return int(std::nearbyint(hours * 3600));
}

// A whole seconds value written "hh:nn:ss".
QString longTime(int seconds)
{
    seconds = std::max(0, seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// ---- The site ----

QString TVideoSite::Stem() const
{
    int n = 0;
    while (n < 5 && n < MainHost.size() && n < ShortHost.size() && MainHost[n] == ShortHost[n])
        ++n;
    return MainHost.left(n);
}

QString TVideoSite::SiteAddress(const QString &path) const
{
    return QStringLiteral("https://") + WebPrefix + MainHost + path;
}

const TVideoSite &VideoSite()
{
    return site();
}

void SetVideoSite(const TVideoSite &s)
{
    site() = s;
}

TVideoSite ReadVideoSite(const TCustomIniFile &ini)
{
    TVideoSite s;
    const QString web = QStringLiteral("Web");
    auto read = [&](const char *key, QString &value) {
        const QString v = ini.ReadString(web, QString::fromLatin1(key), value).trimmed();
        if (!v.isEmpty())
            value = v;
    };
    read("Video host", s.MainHost);
    read("Video short host", s.ShortHost);
    read("Video web prefix", s.WebPrefix);
    read("Video player page", s.PlayerPage);
    // The player page is opened by the browser component: web addresses only.
    const QUrl page(s.PlayerPage);
    if (page.scheme() != QLatin1String("https") && page.scheme() != QLatin1String("http"))
        s.PlayerPage = TVideoSite().PlayerPage;
    return s;
}

// ---- Codes ----

bool IsYouTubeCode(const QString &Text)
{
    const qsizetype marker = Text.indexOf(YouTubeCodeMarker);
    if (marker < 0 || marker >= 250)
        return false;
    const QString rest = Text.mid(marker + YouTubeCodeMarker.size());
    const qsizetype close = rest.indexOf(u'}');
    if (!rest.contains(u',') || close < 0 || close >= 50)
        return false;
    QString before, id, start, stop, resume, version;
    return SplitYouTubeCode(Text, before, id, start, stop, resume, version);
}

bool SplitYouTubeCode(const QString &Text, QString &Before, QString &Id, QString &Start, QString &Stop,
                      QString &Resume, QString &Version)
{
    if (!splitFields(Text, Before, Id, Start, Stop, Resume, Version))
        return false;
    return validId(Id) && validTime(Start) && validTime(Stop) && validTime(Resume) && validVersion(Version);
}

bool ParseYouTubeCode(const QString &Text, QString &Before, QString &Id, int &StartSec, int &StopSec,
                      int &ResumeSec, int &Version)
{
    QString start, stop, resume, version;
    StartSec = StopSec = ResumeSec = Version = 0;
    if (!SplitYouTubeCode(Text, Before, Id, start, stop, resume, version))
        return false;
    StartSec = timeSeconds(start);
    StopSec = timeSeconds(stop);
    ResumeSec = timeSeconds(resume);
    Version = version.toInt();
    return true;
}

QString ShortenVideoTime(const QString &Time)
{
    QString t = Time;
    while (t.size() > 4 && (t[0] == u'0' || t[0] == u':'))
        t.remove(0, 1);
    return t;
}

QString VideoTimeText(int Seconds)
{
    return ShortenVideoTime(longTime(Seconds));
}

void FormatYouTubeCode(const QString &Id, int Version, QString &Code, int StartSec, int StopSec, int ResumeSec)
{
    Code = YouTubeCodeMarker + Id + u',' + VideoTimeText(StartSec) + u',' + VideoTimeText(StopSec) + u','
           + VideoTimeText(ResumeSec) + u',' + QString::number(Version) + u'}';
}

void MakeYouTubeCodeText(const QString &Id, const QString &Title, QString &Text)
{
    QString title = Title;
    title.replace(QStringLiteral(" & "), QStringLiteral(" and "));
    title.replace(QStringLiteral("&"), QStringLiteral(" and "));
    title.replace(u'{', u'[');
    title.replace(u'}', u']');
    Text = title + QStringLiteral(" ") + YouTubeCodeMarker + Id + QStringLiteral(",0,0}");
}

bool ParseHoursRange(const QString &Text, int &StartSec, int &StopSec)
{
    const QString text = Text.trimmed();
    const qsizetype blank = text.indexOf(u' ');
    auto clean = [](QString s) {
        while (!s.isEmpty() && (s.front() == u' ' || s.front() == u'-'))
            s.remove(0, 1);
        while (!s.isEmpty() && (s.back() == u' ' || s.back() == u'-'))
            s.chop(1);
        return s;
    };
    const QString start = clean(blank < 0 ? text : text.left(blank));
    const QString stop = clean(blank < 0 ? QString() : text.mid(blank + 1));
    double a = 0, b = 0;
    const bool ok = ParseTimeToHours(start, a) && ParseTimeToHours(stop, b);
    StartSec = int(std::nearbyint(a * 3600));
    StopSec = int(std::nearbyint(b * 3600));
    return ok;
}

// ---- Addresses ----

bool IsYouTubeURL(const QString &Text)
{
    const TVideoSite &s = VideoSite();
    const qsizetype stem = Text.indexOf(s.Stem());
    if (stem < 0 || stem > 16)
        return false;
    return (Text.contains(s.MainHost + QStringLiteral("/watch?")) && Text.contains(QStringLiteral("v=")))
           || Text.contains(s.MainHost + QStringLiteral("/v/"))
           || Text.contains(QStringLiteral("://") + s.ShortHost + u'/')
           || Text.contains(QStringLiteral("://") + s.WebPrefix + s.MainHost + QStringLiteral("/embed/"));
}

void ExtractYouTubeID(const QString &Text, QString &Id)
{
    const TVideoSite &s = VideoSite();
    Id.clear();
    QString rest;
    auto after = [&](const QString &key) {
        const qsizetype at = Text.indexOf(key);
        if (at < 0)
            return false;
        rest = Text.mid(at + key.size());
        return true;
    };
    if (after(u'.' + s.MainHost + QStringLiteral("/v/"))) {
    } else if (after(s.MainHost + QStringLiteral("/watch?"))) {
        const qsizetype v = rest.indexOf(QStringLiteral("v="));
        if (v < 0)
            return;
        rest = rest.mid(v + 2);
    } else if (after(QStringLiteral("://") + s.ShortHost + u'/')) {
    } else if (!after(s.MainHost + QStringLiteral("/embed/"))) {
        return;
    }
    for (const QString &end : {QStringLiteral("\""), QStringLiteral("<br>"), QStringLiteral("&"), QStringLiteral("?"),
                               QStringLiteral("#")}) {
        const qsizetype at = rest.indexOf(end);
        if (at >= 0)
            rest.truncate(at);
    }
    Id = rest;
}

bool NormalizeYouTubeURL(QString &Text)
{
    if (!IsYouTubeURL(Text))
        return false;
    QString t = Text + u'&';
    static const char *const keys[] = {"annotation_id=", "feature=", "list=", "src_vid=", "index=", "t=",
                                       "playnext=",      "version=", "NR=",   "movie_player", "aid="};
    for (const char *key : keys) {
        const QString k = QString::fromLatin1(key);
        for (qsizetype at = t.indexOf(k, 0, Qt::CaseInsensitive); at >= 0;
             at = t.indexOf(k, at, Qt::CaseInsensitive)) {
            // "t=" inside another key's name ("list=" is removed before) is
            // only taken at the start of a parameter.
            if (at > 0 && t[at - 1] != u'&' && t[at - 1] != u'?' && k == QLatin1String("t=")) {
                at += k.size();
                continue;
            }
            const qsizetype amp = t.indexOf(u'&', at + k.size());
            t.remove(at, (amp < 0 ? t.size() : amp + 1) - at);
        }
    }
    while (!t.isEmpty() && (t.front() == u'#' || t.front() == u'&'))
        t.remove(0, 1);
    while (!t.isEmpty() && (t.back() == u'#' || t.back() == u'&'))
        t.chop(1);
    Text = t;
    return true;
}

QString YouTubeWatchAddress(const QString &Id, int StartSec, int StopSec)
{
    QUrl url(VideoSite().SiteAddress(QStringLiteral("/watch")));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("v"), Id);
    if (StopSec >= 0) {
        query.addQueryItem(QStringLiteral("t"), QString::number(StartSec));
        query.addQueryItem(QStringLiteral("end"), QString::number(StopSec));
        query.addQueryItem(QStringLiteral("rel"), QStringLiteral("0"));
    }
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QString YouTubeSearchAddress(const QString &Text)
{
    QUrl url(VideoSite().SiteAddress(QStringLiteral("/results")));
    url.setQuery(QStringLiteral("search_query=") + QString::fromLatin1(QUrl::toPercentEncoding(Text)));
    return url.toString(QUrl::FullyEncoded);
}

// ---- Texts made from a code ----

void MakeYouTubeShareText(const QString &Code, QString &Text)
{
    Text.clear();
    QString before, id, start, stop, resume, version;
    if (!SplitYouTubeCode(Code, before, id, start, stop, resume, version))
        return;
    int startSec = 0, stopSec = 0, resumeSec = 0, ver = 0;
    ParseYouTubeCode(Code, before, id, startSec, stopSec, resumeSec, ver);
    QString rebuilt;
    FormatYouTubeCode(id, ver, rebuilt, startSec, stopSec, resumeSec);
    const QStringList lines = {
        QStringLiteral("Please have a look at this YouTube video:"),
        YouTubeWatchAddress(id, startSec, stopSec),
        QString(),
        QStringLiteral("See the fragment from ") + start + QStringLiteral(" to ") + stop + u'.',
        QString(),
        QStringLiteral("If you are using Quorvalen 16 or later you can also:"),
        QString(),
        QStringLiteral("(1) select this code (e.g. triple click): "),
        QString(),
        QString(8, u' ') + rebuilt,
        QString(),
        QStringLiteral("(2) copy the code to clipboard (e.g. Ctrl+C)"),
        QStringLiteral("(3) use Ctrl+N to paste the code to Quorvalen and play the recommended fragment."),
    };
    Text = lines.join(CRLF);
}

void YouTubeEmbedHTML(const QString &Code, QString &Html)
{
    Html.clear();
    QString before, id;
    int startSec = 0, stopSec = 0, resumeSec = 0, version = 0;
    if (!ParseYouTubeCode(Code, before, id, startSec, stopSec, resumeSec, version))
        return;
    QUrl url(VideoSite().SiteAddress(QStringLiteral("/embed/") + id));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("rel"), QStringLiteral("0"));
    query.addQueryItem(QStringLiteral("start"), QString::number(startSec));
    query.addQueryItem(QStringLiteral("end"), QString::number(stopSec));
    query.addQueryItem(QStringLiteral("version"), QStringLiteral("3"));
    query.addQueryItem(QStringLiteral("showinfo"), QStringLiteral("0"));
    url.setQuery(query);
    Html = QStringLiteral("<iframe width=\"560\" height=\"315\" src=\"") + url.toString(QUrl::FullyEncoded)
           + QStringLiteral("\" frameborder=\"0\" allowfullscreen></iframe>");
}
