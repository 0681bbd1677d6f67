/*
 * Turns an answered question into an entry for an HTML page, a wiki text file and the text of a
 * mail. FillFAQTemplates puts the values of a TFAQEntry into templates, read from files or built
 * in, and AppendToHTMLFAQ and WriteWikiFAQ store the results. The small functions before them
 * supply the parts: the country of an address, a random number for names, and the split into
 * question and answer. Inside the two storing functions write failures travel as exceptions; there
 * they become an error message and a false or empty result.
 */
#include "mainwindow/dialogs/FAQResponse.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/files/Folders.h"
#include "core/numeric/RandomNumbers.h"
#include "core/text/HtmlText.h"
#include "core/text/TextFiles.h"
#include "platform/AnsiCodec.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The template file's text: the user's, else the one shipped with the
// program; when both are missing or empty the built-in template, which is
// written to the user's file (8-bit) for the user to adapt. The user's file is
// read as UTF-8 when it is, else 8-bit.
QString templateText(const QString &relative, const QString &builtIn)
{
    const QByteArray bytes = ReadLearnersFile(ReadablePath(relative));
    if (!bytes.isEmpty())
        return DecodeText(bytes);
    try {
        // A failed write is ignored, so the attempt is repeated at the next use as long as no
        // template can be read.
        RewriteFile(ProgramPath(relative), StringToAnsi(builtIn));
    } catch (const std::exception &) {
        // The built-in template serves all the same.
    }
    return builtIn;
}

// Every tag of the template replaced by its value in one pass (letter case
// ignored), so that a value that happens to hold a tag stays as it is.
QString fillTags(const QString &Template, const QList<std::pair<QString, QString>> &Tags)
{
    // The position i moves over the template only and values go straight to the output: a name
    // given as "#Date#" comes out as "#Date#". A "#" that begins no listed tag is copied like any
    // other character. Each tag ends in "#", so none is the beginning of another and their order
    // does not matter.
    QString out;
    qsizetype i = 0;
    while (i < Template.size()) {
        bool replaced = false;
        if (Template[i] == u'#') {
            for (const auto &[tag, value] : Tags)
                if (QStringView(Template).mid(i).startsWith(tag, Qt::CaseInsensitive)) {
                    out += value;
                    i += tag.size();
                    replaced = true;
                    break;
                }
        }
        if (!replaced)
            out += Template[i++];
    }
    return out;
}

// Takes its argument by value because TextToHTML changes the string in place.
QString html(QString Text)
{
    TextToHTML(Text);
    return Text;
}

QString collectionFolder()
{
    return Services().Collection().DatabasePath();
}

// Treats a short write as a failure too, and throws so that AppendToHTMLFAQ stops before it
// touches the page.
void appendBytes(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes) != bytes.size())
        throw std::runtime_error(("Cannot write " + file).toStdString());
}

} // namespace

// CountryOfAddress searches this text as it stands, so every entry must keep the form: dot, domain
// in small letters, one space, name in round brackets. A name must not hold a closing bracket
// itself.
const QString &FAQCountryTable()
{
    static const QString table = QStringLiteral(
        ".pl (Poland) .edu (USA Educational) .au (Australia) .ca (Canada) .uk (United Kingdom) .de (Germany) "
        ".cz (Czech Republic) .be (Belgium) .nl (Netherlands) .jp (Japan) .fr (France) .br (Brazil) .it (Italy) "
        ".at (Austria) .nz (New Zealand) .sg (Singapore) .ch (Switzerland) .my (Malaysia) .no (Norway) "
        ".ru (Russia) .za (South Africa) .fi (Finland) .org (Non-Profit Organisation) .dk (Denmark) .se (Sweden) "
        ".il (Israel) .us (United States) .es (Spain) .arpa (Old style Arpanet) .mil (USA Military) "
        ".hu (Hungary) .mx (Mexico) .hr (Croatia) .ar (Argentina) .gr (Greece) .ro (Romania) .ua (Ukraine) "
        ".th (Thailand) .tw (Taiwan) .gov (USA Government) .hk (Hong Kong) .pt (Portugal) .sk (Slovakia) "
        ".is (Iceland) .ie (Ireland) .sa (Saudi Arabia) .in (India) .tr (Turkey) .mu (Mauritius) .ee (Estonia) "
        ".id (Indonesia) .uy (Uruguay) .lu (Luxembourg) .cn (China) .ph (Philippines) "
        ".tt (Trinidad and Tobago) .gi (Gibraltar) .int (International) .cy (Cyprus) .lt (Lithuania) "
        ".bm (Bermuda) .pk (Pakistan) .si (Slovenia) .cl (Chile) .ve (Venezuela) .ec (Ecuador) .yu (Yugoslavia) "
        ".cr (Costa Rica) .bg (Bulgaria) .kg (Kyrgyzstan) .ir (Iran) .co (Colombia) "
        ".ba (Bosnia and Herzegovina) .by (Belarus) .bn (Brunei) .ae (United Arab Emirates) .jm (Jamaica) "
        ".lb (Lebanon) .pe (Peru) .mo (Macau) .na (Namibia) .eg (Egypt) .do (Dominican Republic) .lv (Latvia) "
        ".pa (Panama) .to (Tonga) .np (Nepal) .sr (Suriname) .kr (South Korea) .su (Former USSR) "
        ".zw (Zimbabwe) .bz (Belize) .kz (Kazakhstan) .kh (Cambodia) .ge (Georgia) .mk (Macedonia) .ke (Kenya) "
        ".zm (Zambia) .py (Paraguay) .lc (Saint Lucia) .cc (Cocos Islands) .ye (Yemen) .jo (Jordan) "
        ".gy (Guyana) .mt (Malta) .ni (Nicaragua) .gt (Guatemala) .bo (Bolivia) .md (Moldova) .om (Oman) "
        ".kw (Kuwait) .ad (Andorra) .nu (Niue) .aw (Aruba) .tv (TV)");
    return table;
}

// Looks up the part after the last dot: an address ending in ".UK" gives "uk", then ".uk (" is
// found and the text between the brackets, "United Kingdom", is returned. An ending that is not in
// the table, such as ".com", gives an empty string.
QString CountryOfAddress(const QString &Address)
{
    const QString address = Address.toLower();
    const QString domain = address.mid(address.lastIndexOf(u'.') + 1);
    const QString &table = FAQCountryTable();
    // The dot and the " (" around the domain make the match exact; without the latter, a search
    // for ".in" could also stop at ".int".
    const qsizetype at = table.indexOf(u'.' + domain + QStringLiteral(" ("));
    if (domain.isEmpty() || at < 0)
        return QString();
    const qsizetype open = table.indexOf(u'(', at);
    const qsizetype close = table.indexOf(u')', open);
    return table.mid(open + 1, close - open - 1);
}

int FAQRandomNumber()
{
    // A random value of 0.5 gives 5000; the clamp keeps the result to at most four digits, the
    // range WriteWikiFAQ searches.
    return std::clamp(int(Random() * 10000), 0, 9999);
}

// Cuts at the first "<hr>" in any letter case; the 4 is its length. "Why?<HR>Because" gives "Why?"
// and "Because", and later rules stay in the answer. Without one, all the text is the question.
// Text must not be the same string as Question, which is assigned before the answer is cut out.
void SplitFAQText(const QString &Text, QString &Question, QString &Answer)
{
    const qsizetype hr = Text.indexOf(QLatin1String("<hr>"), 0, Qt::CaseInsensitive);
    Question = hr < 0 ? Text : Text.left(hr);
    Answer = hr < 0 ? QString() : Text.mid(hr + 4);
}

// The anchor name is the target of the contents link that AppendToHTMLFAQ writes, so a template
// without #Bookmark# leaves that link with nowhere to go.
const QString DefaultHTMLFAQTemplate = QStringLiteral(
    "<hr><p><b><a name=\"#Bookmark#\">#Title#</a></b><br>\r\n"
    "<small><span style=\"font-style: italic;\">(#Name#, #Country#, #Date#)</span></small>\r\n"
    "<br><b>Question:</b><br>#Question#<br><b>Answer:</b><br>#Answer#");

const QString DefaultWikiFAQTemplate = QStringLiteral(
    "{{FAQ\r\n|From=#Name#\r\n|Country=#Country#\r\n|Sent=#Date#\r\n|Subject=#Title#\r\n|Q=#Question#\r\n"
    "|Hints=\r\n|A=#Answer#}}");

// Changes "<strong>Stop</strong>" into "'''Stop'''" and "<li>" into "*". This must come before the
// conversion to plain text, while the tags are still there to be found. Opening and closing tags
// give the same mark, as wiki markup uses one for both ends.
QString WikiFAQText(const QString &HTML)
{
    QString s = HTML;
    for (const char *bold : {"<strong>", "</strong>"})
        s.replace(QLatin1String(bold), QStringLiteral("'''"), Qt::CaseInsensitive);
    for (const char *italic : {"<em>", "</em>"})
        s.replace(QLatin1String(italic), QStringLiteral("''"), Qt::CaseInsensitive);
    s.replace(QLatin1String("<li>"), QStringLiteral("*"), Qt::CaseInsensitive);
    return HTMLToPlainText(s);
}

void FillFAQTemplates(const TFAQEntry &Entry, bool HTML, bool Wiki, QString &HTMLEntry, QString &WikiEntry)
{
    // Both results are emptied first, so a kind that was not asked for comes back empty.
    HTMLEntry.clear();
    WikiEntry.clear();
    if (HTML) {
        // What came with the mail is escaped: it cannot put markup into the page.
        HTMLEntry = fillTags(templateText(QStringLiteral("bin/FAQ_template.htm"), DefaultHTMLFAQTemplate),
                             {{QStringLiteral("#Title#"), html(Entry.Subject)},
                              {QStringLiteral("#Bookmark#"), Entry.Bookmark},
                              {QStringLiteral("#Question#"), Entry.Question},
                              {QStringLiteral("#Answer#"), Entry.Answer},
                              {QStringLiteral("#Country#"), html(Entry.Country)},
                              {QStringLiteral("#Name#"), html(Entry.Name)},
                              {QStringLiteral("#Date#"), html(Entry.Date)}});
        // Tidies the line of the name, country and date. The country "Poland, " first gives "Jan,
        // Poland, , May 1" and no country gives "Jan, , May 1"; they become "Jan, Poland, May 1"
        // and "Jan, May 1".
        HTMLEntry.replace(QLatin1String(", , "), QLatin1String(", "));
    }
    if (Wiki)
        WikiEntry = fillTags(templateText(QStringLiteral("bin/FAQ_wiki.txt"), DefaultWikiFAQTemplate),
                             {{QStringLiteral("#Title#"), Entry.Subject},
                              {QStringLiteral("#Bookmark#"), Entry.Bookmark},
                              {QStringLiteral("#Question#"), WikiFAQText(Entry.Question)},
                              {QStringLiteral("#Answer#"), WikiFAQText(Entry.Answer)},
                              {QStringLiteral("#Country#"), Entry.Country},
                              {QStringLiteral("#Name#"), Entry.Name},
                              {QStringLiteral("#Date#"), Entry.Date}});
}

// Adds the entry to the page and a line to its table of contents, both in memory, then rewrites
// the page in one go. File is also a result: it returns the name really used, which the caller
// stores.
bool AppendToHTMLFAQ(QString &File, const QString &Entry, const QString &Subject, const QString &Bookmark)
{
    const QString fallback = Services().Collection().GetReportPath() + QStringLiteral("/new.htm");
    try {
        const QString temp = collectionFolder() + QStringLiteral("/temp");
        ForceFolderPath(temp);
        // The entry goes to the backup file before the page is touched, so it is kept there if a
        // later step fails. If the backup itself cannot be written, the page is left as it was.
        appendBytes(temp + QStringLiteral("/FAQ backup.htm"), StringToAnsiHTML(Entry + CRLF));

        if (File.isEmpty())
            File = fallback;
        if (!QFileInfo::exists(File)) {
            if (!CreateEmptyFile(File)) {
                File = fallback;
                ForceFolderPath(QFileInfo(File).absolutePath());
            }
            InfoMsg(QStringLiteral("New FAQ file created:\r\n") + File);
            RewriteFile(File, (FAQTableOfContentsMarker + CRLF).toLatin1());
        }

        // The page may have been edited outside the program: it is read as
        // UTF-8 when it is, and written back in the encoding it had.
        const QByteArray before = ReadLearnersFile(File);
        // The encoding is taken from the same bytes that are decoded, because the decoded text no
        // longer tells it.
        const int encoding = RewriteEncodingOfBytes(before);
        QString page = DecodeText(before);
        if (!page.contains(FAQTableOfContentsMarker)
            && AskYesNo(QStringLiteral("Add table of contents to the FAQ file?\r\n") + File) == mrYes) {
            // The 6 is the length of "<body>": with the tag at 20 the marker goes in at 26.
            // Without exactly this tag it goes to the very start.
            const qsizetype body = page.indexOf(QLatin1String("<body>"), 0, Qt::CaseInsensitive);
            page.insert(body < 0 ? 0 : body + 6, FAQTableOfContentsMarker);
        }
        // The new line goes in before the marker, which thus moves behind it, so the contents stay
        // in the order the entries were added. If the user declined the table there is no marker,
        // and only the entry is added.
        const qsizetype marker = page.indexOf(FAQTableOfContentsMarker);
        if (marker >= 0)
            page.insert(marker, QStringLiteral("<li><a href=\"#") + Bookmark + QStringLiteral("\">") + html(Subject)
                                    + QStringLiteral("</a></li>") + CRLF);
        // Searched after the contents line is in, since that line shifts everything behind it. A
        // page without "</body>" gets the entry at its end.
        const qsizetype end = page.indexOf(QLatin1String("</body>"), 0, Qt::CaseInsensitive);
        page.insert(end < 0 ? page.size() : end, Entry + CRLF);
        RewriteFile(File, encoding == teNoMark ? StringToAnsiHTML(page) : EncodeText(page, encoding));
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error writing FAQ response\r\nFile: ") + File);
        return false;
    }
    if (AskYesNoCancel(QStringLiteral("FAQ stored in the file: ") + File + CRLF + QStringLiteral("View the file?"))
        == mrYes)
        ShellOpenWrittenFile(File);
    return true;
}

// Writes the entry to a new file such as wiki/FAQ12_345.txt and opens it for the user. Returns its
// path, or an empty string after an error message.
QString WriteWikiFAQ(const QString &Entry, int ElementNo)
{
    const QString folder = ProgramPath(QStringLiteral("wiki"));
    const QString stem = folder + QStringLiteral("/FAQ") + QString::number(ElementNo) + u'_';
    QString file = stem + QString::number(FAQRandomNumber()) + QStringLiteral(".txt");
    // A file of that number is never replaced: another number is drawn, and
    // after many draws the first free number is taken.
    for (int draw = 0; QFileInfo::exists(file) && draw < 100; ++draw)
        file = stem + QString::number(FAQRandomNumber()) + QStringLiteral(".txt");
    // The numbers 0 to 9999 are all the random ones there can be, so if the name is still taken
    // after this loop, no such name is free and the function gives up.
    for (int n = 0; QFileInfo::exists(file) && n < 10000; ++n)
        file = stem + QString::number(n) + QStringLiteral(".txt");
    try {
        if (QFileInfo::exists(file) || !ForceFolderPath(folder))
            throw std::runtime_error("no free name");
        // The file object ends with the try block, so the file is closed before it is opened for
        // viewing. The flush makes a failure of the buffered write show up while it can still be
        // reported.
        QFile f(file);
        const QByteArray bytes = LearnerLineBytes(Entry);
        // NewOnly: a file that appeared meanwhile is not replaced either.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write(bytes) != bytes.size() || !f.flush())
            throw std::runtime_error("write failed");
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error writing Wiki FAQ\r\nFile: ") + file);
        return QString();
    }
    ShellOpenWrittenFile(file);
    return file;
}

QStringList FAQFilesOfFolder(const QString &Folder)
{
    QStringList files;
    // An empty path would make QDir list the current directory, so it is answered with an empty
    // list.
    if (Folder.isEmpty())
        return files;
    const QDir dir(Folder);
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.htm")}, QDir::Files, QDir::Name))
        files << info.absoluteFilePath();
    return files;
}

// Builds the mail as plain text. The country brings its own comma, so "Poland, " gives "Jan,
// Poland, asked:", and an empty one gives "Jan asked:". The reference block is added as it comes,
// without conversion.
QString FAQMailText(const QString &Name, const QString &Country, const QString &Question, const QString &AnswerAuthor,
                    const QString &Answer, const QString &ReferenceBlock)
{
    const QString asked =
        Country.isEmpty() ? QStringLiteral(" asked:") : QStringLiteral(", ") + Country + QStringLiteral("asked:");
    return QStringLiteral("---------- ") + Name + asked + CRLF + CRLF + HTMLToPlainText(Question) + CRLF + CRLF
           + QStringLiteral("---------- ") + AnswerAuthor + QStringLiteral(" responded:") + CRLF + CRLF
           + HTMLToPlainText(Answer) + CRLF + CRLF + ReferenceBlock;
}
