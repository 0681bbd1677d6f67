/*
 * Runs an HTML text through a fixed chain of search-and-replace passes, switched by option letters
 * apart from the office markup pass, which depends on none. FilterHTMLBy drives the chain;
 * FilterHTML, FilterHTMLWith and WithoutScripts differ only in the letters they hand it. It lifts
 * the reference block out behind a marker first and puts it back last, so the passes between work
 * around it. They share one working string, and their order counts, since a later pass sees what
 * an earlier one left. Passes that edit many places collect a new string and swap it in at the
 * end, so positions found in the old text hold meanwhile. ChooseHTMLFilterOptions stores the
 * user's letters in a file-wide string that FilterHTML reads.
 */
#include "exchange/html/HTMLFilter.h"

#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/ProgressBox.h"
#include "core/text/HtmlReplace.h"
#include "core/text/HtmlText.h"
#include "core/text/StrUtils.h"
#include "database/ImportSettings.h"

#include <algorithm>
#include <memory>

namespace {

// The letters in force for FilterHTML, starting as the defaults. They are read and written without
// a lock, so keep their use to one thread.
QString FilterOptions = DefaultHTMLFilterOptions;

// Ends with the opening quote; disableStyles cuts and prefixes by the length of this string, seven
// characters.
const QString StyleOpening = QStringLiteral("style=\"");
// Put before a tag or property name, it makes a name that browsers do not know, while the old name
// stays readable behind it.
const QString Undone = QStringLiteral("zzz");
// Stands in for the reference block during the passes. It has no angle brackets, so passes that
// look for tags step over it.
const QString ReferenceMarker = QStringLiteral("zzzQVReference");

// Changes the ASCII small letters alone, one character for one, so a position found while ignoring
// case is valid in the text as written. "a" (97) gives "A" (65); "ä" stays.
inline char16_t up(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

// sub stands at i of s, ignoring the case of "a" to "z".
bool matchAt(const QString &s, qsizetype i, const QString &sub)
{
    // Must come before the pointers are formed, which would otherwise run past the text. With 5
    // characters in s, i = 3 and a sub of 3, the end would be 6, so there is no match.
    if (i < 0 || i + sub.size() > s.size())
        return false;
    const QChar *d = s.constData() + i;
    const QChar *p = sub.constData();
    for (qsizetype k = 0; k < sub.size(); ++k)
        if (up(d[k].unicode()) != up(p[k].unicode()))
            return false;
    return true;
}

// The first sub at or after from (and ending by to, when given), ignoring the
// case of "a" to "z"; -1 when none.
qsizetype findI(const QString &s, const QString &sub, qsizetype from = 0, qsizetype to = -1)
{
    // An empty sub counts as not found. If it matched, replaceEach would move on by zero
    // characters and never end.
    if (sub.isEmpty() || from < 0)
        return -1;
    const char16_t first = up(sub.at(0).unicode());
    const QChar *d = s.constData();
    // The last place where sub still ends by to: 10 characters and a sub of 4 give 6. A sub longer
    // than the range gives a last below from, and the loop does not run.
    const qsizetype last = (to < 0 || to > s.size() ? s.size() : to) - sub.size();
    for (qsizetype i = from; i <= last; ++i)
        if (up(d[i].unicode()) == first && matchAt(s, i, sub))
            return i;
    return -1;
}

// Every sub (ignoring case) replaced by what make gives for the matched text,
// in one pass; the replacements are not searched again.
template <typename F>
bool replaceEach(QString &s, const QString &sub, F make, qsizetype from = 0, qsizetype to = -1)
{
    // Here to is a position in the old s. It stays right through the whole pass because s is
    // replaced only after the last search.
    if (to < 0)
        to = s.size();
    qsizetype i = findI(s, sub, from, to);
    // Without a match s is left alone and false is returned; simplifyParagraphs relies on that
    // answer to know when it has finished.
    if (i < 0)
        return false;
    QString out;
    out.reserve(s.size());
    out += QStringView(s).left(i);
    qsizetype pos = i;
    while (i >= 0) {
        out += QStringView(s).mid(pos, i - pos);
        // make gets the text as it stands in s, not sub, so a caller can keep the capitals and
        // small letters of the original.
        out += make(s.mid(i, sub.size()));
        pos = i + sub.size();
        i = findI(s, sub, pos, to);
    }
    out += QStringView(s).mid(pos);
    s = std::move(out);
    return true;
}

bool replaceAllI(QString &s, const QString &sub, const QString &by)
{
    return replaceEach(s, sub, [&](const QString &) { return by; });
}

// Keeps each match in its own case and sets prefix before it: "Display:" with "zzz" becomes
// "zzzDisplay:". With from and to, matches outside that range stay as they are.
bool prefixAllI(QString &s, const QString &sub, const QString &prefix, qsizetype from = 0, qsizetype to = -1)
{
    return replaceEach(s, sub, [&](const QString &m) { return prefix + m; }, from, to);
}

// Every tag "<" + name (and, with closing, "</" + name; closingExact: only
// "</" + name + ">") through its ">" removed, or with undo "zzz" put after
// its "<" or "</". Opening tags only when closing is false.
void handleTags(QString &text, const QString &name, bool closing, bool closingExact, bool undo)
{
    // Walks from one "<" to the next and copies what lies between hits to out. With the name "TD"
    // and undo, "<td>x</TD>" becomes "<zzztd>x</zzzTD>"; without undo only "x" is left.
    QString out;
    out.reserve(text.size() + 64);
    qsizetype pos = 0, i = 0;
    const qsizetype n = text.size();
    bool changed = false;
    while ((i = text.indexOf(QLatin1Char('<'), i)) >= 0) {
        const bool isClosing = i + 1 < n && text.at(i + 1) == QLatin1Char('/');
        const qsizetype nameAt = i + (isClosing ? 2 : 1);
        bool hit = matchAt(text, nameAt, name);
        // A closing tag is held to stricter terms than an opening one. With the name "Frame" and
        // closingExact, "</Frame>" is a hit and "</Frameset>" is not, although the opening
        // "<Frameset" is.
        if (hit && isClosing)
            hit = closing && (!closingExact || (nameAt + name.size() < n && text.at(nameAt + name.size()) == QLatin1Char('>')));
        if (!hit) {
            ++i;
            continue;
        }
        changed = true;
        if (undo) {
            out += QStringView(text).mid(pos, nameAt - pos);
            out += Undone;
            // Continues at the name, behind the "<" just handled. The tag's own text is copied
            // along with the next piece.
            pos = i = nameAt;
            continue;
        }
        const qsizetype gt = text.indexOf(QLatin1Char('>'), nameAt);
        if (gt < 0)
            break; // an unclosed tag stays
        out += QStringView(text).mid(pos, i - pos);
        pos = i = gt + 1;
    }
    if (!changed)
        return;
    // Adds the rest after the last hit. After the break above, this also brings back the unclosed
    // tag and all that follows it.
    out += QStringView(text).mid(pos);
    text = std::move(out);
}

// The first piece from open through close (both kept in the piece) cut out
// and replaced by marker; false when there is none.
bool cutFirst(QString &text, const QString &open, const QString &close, const QString &marker, QString &piece)
{
    const qsizetype b = findI(text, open);
    if (b < 0)
        return false;
    // The search starts behind open, so open and close cannot share characters. When close is
    // missing, neither text nor piece has been changed.
    const qsizetype c = findI(text, close, b + open.size());
    if (c < 0)
        return false;
    piece = text.mid(b, c + close.size() - b);
    text.replace(b, piece.size(), marker);
    return true;
}

// Takes blanks off both ends, but not tabs or line breaks, and does not copy the string when there
// is nothing to take.
void trimBlanks(QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' '))
        --e;
    if (b > 0 || e < s.size())
        s = s.mid(b, e - b);
}

// Every opening tag starting with open (through ">") replaced by by.
void replaceOpeningTags(QString &text, const QString &open, const QString &by)
{
    // open matches as the start of a tag, so its attributes go with it. Text put in through by is
    // not searched again, and an opening without a ">" ends the pass with the rest kept.
    QString out;
    qsizetype pos = 0, i;
    bool changed = false;
    while ((i = findI(text, open, pos)) >= 0) {
        const qsizetype gt = text.indexOf(QLatin1Char('>'), i);
        if (gt < 0)
            break;
        out += QStringView(text).mid(pos, i - pos);
        out += by;
        pos = gt + 1;
        changed = true;
    }
    if (changed) {
        out += QStringView(text).mid(pos);
        text = std::move(out);
    }
}

// Headings of every level become bold paragraphs.
void headingsToParagraphs(QString &text)
{
    // "<h2 id=a>Title</h2>" becomes "<p><b>Title</b><br>". The digit belongs to the search text,
    // so "<HR>" and "<HTML>" are not touched.
    for (int level = 1; level <= 6; ++level) {
        replaceOpeningTags(text, QStringLiteral("<H") + QString::number(level), QStringLiteral("<p><b>"));
        replaceAllI(text, QStringLiteral("</H") + QString::number(level) + QStringLiteral(">"),
                    QStringLiteral("</b><br>"));
    }
}

// Turns paragraphs and line ends into "<br>" and thins out the breaks, in three stages: leading
// breaks and paragraph openings go, then each paragraph is unwrapped, then a set of replacements
// runs until nothing changes. An exception is reported and not passed on, so the filter continues
// with the text as far as it got.
void simplifyParagraphs(QString &text)
{
    try {
        trimBlanks(text);
        while (matchAt(text, 0, QStringLiteral("<BR>")))
            text.remove(0, 4);
        while (matchAt(text, 0, QStringLiteral("<P>")))
            text.remove(0, 3);
        // Paragraphs: inner paragraph openings become line breaks, their ends go.
        QString out;
        qsizetype pos = 0, i = 0;
        while ((i = text.indexOf(QLatin1Char('<'), i)) >= 0) {
            // The bracket or blank after the "p" is part of the test, so "<pre>" and "<param" do
            // not count as paragraphs.
            if (!(matchAt(text, i, QStringLiteral("<p>")) || matchAt(text, i, QStringLiteral("<p ")))) {
                ++i;
                continue;
            }
            const qsizetype c = findI(text, QStringLiteral("</p>"), i);
            if (c < 0)
                break;
            // The piece runs from the opening through its "</p>", four characters. "<p>one</p>"
            // becomes "<br>one", while an opening with attributes is kept and loses just its end
            // tag.
            QString piece = text.mid(i, c + 4 - i);
            replaceAllI(piece, QStringLiteral("<p>"), QStringLiteral("<br>"));
            replaceAllI(piece, QStringLiteral("</p>"), QString());
            out += QStringView(text).mid(pos, i - pos);
            out += piece;
            pos = i = c + 4;
        }
        out += QStringView(text).mid(pos);
        text = std::move(out);
        const QString br = QStringLiteral("<br>"), BR = QStringLiteral("<BR>");
        // One replacement can create the match for another, so the set repeats. "<br> <br>" has no
        // double break at first; removing the blank gives "<br><BR>", and the next round makes
        // that one "<BR>". The loop ends because no replacement brings back the text it searched
        // for.
        bool changed = true;
        while (changed) {
            changed = false;
            changed |= replaceAllI(text, QStringLiteral("<p>"), br);
            changed |= replaceAllI(text, QStringLiteral("\r\n"), br);
            changed |= replaceAllI(text, QStringLiteral("\n\r"), br);
            changed |= replaceAllI(text, QStringLiteral("\r"), br);
            changed |= replaceAllI(text, QStringLiteral("\n"), br);
            changed |= replaceAllI(text, QStringLiteral("&nbsp;"), QStringLiteral(" "));
            changed |= replaceAllI(text, QStringLiteral("</BR>"), QString());
            changed |= replaceAllI(text, QStringLiteral("<NOBR>"), QString());
            changed |= replaceAllI(text, QStringLiteral("<BR><BR>"), BR);
            changed |= replaceAllI(text, QStringLiteral(" <BR>"), BR);
            changed |= replaceAllI(text, QStringLiteral("<BR>-----"), QStringLiteral("-----"));
            // Block quotes are renamed here whatever the undo letter says. The new name no longer
            // matches the search, so this step does not keep the loop running.
            changed |= replaceEach(text, QStringLiteral("<BLOCKQUOTE"),
                                   [](const QString &m) { return QStringLiteral("<zzz") + m.mid(1); });
            changed |= replaceEach(text, QStringLiteral("</BLOCKQUOTE"),
                                   [](const QString &m) { return QStringLiteral("</zzz") + m.mid(2); });
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error replacing HTML paragraphs"), &e);
    }
}

// Colours the header of a forwarded mail, from the separator line to "Subject:", and then the
// subject itself. Two spellings of the separator are tried in turn, and without either the text
// stays unchanged. The header is taken out behind a marker, so the replacements in it cannot reach
// the rest of the mail.
void highlightMailHeader(QString &text)
{
    const QString marker = QStringLiteral("<email header></email header>");
    QString header;
    QString separator = QStringLiteral("-----Original Message-----");
    bool second = false;
    if (!cutFirst(text, separator, QStringLiteral("Subject:"), marker, header)) {
        separator = QStringLiteral("----- Original Message -----");
        second = true;
        if (!cutFirst(text, separator, QStringLiteral("Subject:"), marker, header))
            return;
    }
    replaceAllI(header, separator, QString());
    replaceAllI(header, QStringLiteral("<br>From:"), QStringLiteral("From:"));
    if (second) {
        // The second spelling carries addresses as links in angle brackets; they are rewritten in
        // square brackets. This must come before the quotes are removed, since the search text
        // contains one.
        replaceAllI(header, QStringLiteral(" &lt;<a href=\"mailto:"), QStringLiteral(" [mailto:<a href=\"mailto:"));
        replaceAllI(header, QStringLiteral("</A>&gt;"), QStringLiteral("</A>];"));
        header.remove(QLatin1Char('"'));
        // The replacement above adds a semicolon, so an address already followed by one ends up
        // with two: "</A>&gt;;" becomes "</A>];;" and here "</A>];".
        replaceAllI(header, QStringLiteral(";;"), QStringLiteral(";"));
    }
    const qsizetype m = text.indexOf(marker);
    text.replace(m, marker.size(),
                 QStringLiteral("<FONT style=\"BACKGROUND-COLOR: #ffff80\" size=2>") + header + QStringLiteral("</FONT>"));
    QString subject;
    // The header piece ends with "Subject:", so after wrapping, "Subject:</FONT>" marks where the
    // subject begins. It runs to the next "<br>"; when none follows, only the header is coloured.
    if (cutFirst(text, QStringLiteral("Subject:</FONT>"), QStringLiteral("<br>"), marker, subject)) {
        // Drops the 15 characters of "Subject:</FONT>" in front and the 4 of "<br>" behind, which
        // cutFirst keeps in the piece.
        subject = subject.mid(15, subject.size() - 15 - 4);
        const qsizetype at = text.indexOf(marker);
        text.replace(at, marker.size(),
                     QStringLiteral("<b>Subject:</b><FONT style=\"BACKGROUND-COLOR: #0000ff\" color=#ffffff size=2>"
                                    "<STRONG>")
                         + subject + QStringLiteral("</STRONG></FONT><hr>"));
    }
}

// Takes no undo flag, so the letter U makes no difference here: what is cut is not kept under
// another name.
void cutAdvertising(QString &text)
{
    RemoveTaggedText(text, QStringLiteral("<GPT-AD"), QStringLiteral("</GPT-AD>"));
    const QString notice = QStringLiteral("<span class=ignore>Google Ad cut by Quorvalen</span>");
    ReplaceBalancedBlock(text, QStringLiteral("<IFRAME id=google_ads"), QStringLiteral("<IFrame"), notice,
                         QStringLiteral("</IFrame>"));
    ReplaceBalancedBlock(text, QStringLiteral("<DIV id=google_ads"), QStringLiteral("<Div"), notice,
                         QStringLiteral("</Div>"));
}

// Runs for each text that reaches the passes, whatever the letters, and before the style and
// paragraph passes, so those meet "<p>" where "<P class=MsoNormal ...>" stood.
void removeOfficeMarkup(QString &text)
{
    // This spelling has "zzz" after its bracket and so would not match the "<?xml" search below.
    replaceOpeningTags(text, QStringLiteral("<zzz?xml:namespace"), QString());
    replaceOpeningTags(text, QStringLiteral("<?xml"), QString());
    replaceOpeningTags(text, QStringLiteral("<HTML XML"), QStringLiteral("<HTML>"));
    replaceOpeningTags(text, QStringLiteral("<P class=MsoNormal"), QStringLiteral("<p>"));
    replaceOpeningTags(text, QStringLiteral("<o:SmartTagType"), QString());
    replaceAllI(text, QStringLiteral("<o:p>"), QString());
    replaceAllI(text, QStringLiteral("</o:p>"), QString());
}

// With undo "DISPLAY:none" becomes "zzzDISPLAY:none". Without undo the name goes and its value
// stays: "none".
void disableStyleProperty(QString &piece, const QString &name, bool undo)
{
    if (undo)
        prefixAllI(piece, name, Undone);
    else
        replaceAllI(piece, name, QString());
}

// Handles one style attribute at a time, in a piece from its opening through the next ">". With
// undo, a piece style="DISPLAY:none"> becomes zzzstyle="zzzDISPLAY:none">; without undo the
// opening and the listed names are taken out. box may be null.
void disableStyles(QString &text, bool undo, bool fonts, TProgressBox *box)
{
    // Names that end in a hyphen stand for a family: "MARGIN-" covers "MARGIN-LEFT:" and
    // "MARGIN-TOP:" alike.
    static const QStringList properties = {QStringLiteral("DISPLAY:"), QStringLiteral("TEXT-ALIGN:"),
                                           QStringLiteral("PADDING-"), QStringLiteral("MARGIN-"),
                                           QStringLiteral("LINE-")};
    // Takes the place of the style opening inside finished pieces and is turned back once the
    // whole text is put together.
    const QString kept = QStringLiteral("aaastlaaa");
    QString out;
    qsizetype pos = 0, i;
    int count = 0;
    bool changed = false;
    while ((i = findI(text, StyleOpening, pos)) >= 0) {
        const qsizetype gt = text.indexOf(QLatin1Char('>'), i + StyleOpening.size());
        const qsizetype end = gt < 0 ? text.size() : gt + 1;
        QString piece = text.mid(i, end - i);
        for (const QString &p : properties)
            disableStyleProperty(piece, p, undo);
        if (fonts)
            disableStyleProperty(piece, QStringLiteral("FONT-"), undo);
        // The range covers just the start of the piece, where the attribute that was found stands.
        if (undo)
            prefixAllI(piece, StyleOpening, Undone, 0, StyleOpening.size());
        else
            piece.remove(0, StyleOpening.size());
        replaceAllI(piece, StyleOpening, kept);
        out += QStringView(text).mid(pos, i - pos);
        out += piece;
        pos = end;
        changed = true;
        if (box && ++count % 100 == 0)
            box->Msg(QStringLiteral("Processing style tag #") + QString::number(count));
    }
    if (changed) {
        out += QStringView(text).mid(pos);
        text = std::move(out);
        replaceAllI(text, kept, StyleOpening);
    }
}

// Marks a style attribute that begins with a FONT property, from a "<span" up to its next
// "</span>", with "zzz" in front: <span style="FONT-SIZE: 9pt"> becomes <span zzzstyle="FONT-SIZE:
// 9pt">. There is no undo flag; the mark is used either way.
void disableSpanStyles(QString &text)
{
    const QString fontStyle = StyleOpening + QStringLiteral("FONT");
    QString out;
    qsizetype pos = 0, i = 0;
    bool changed = false;
    while ((i = findI(text, QStringLiteral("<span"), i)) >= 0) {
        qsizetype end = findI(text, QStringLiteral("</span>"), i);
        // A span that is never closed is searched only through the end of its opening tag, so it
        // does not claim the rest of the text.
        if (end < 0) {
            end = text.indexOf(QLatin1Char('>'), i);
            end = end < 0 ? text.size() : end + 1;
        }
        for (qsizetype at = i; (at = findI(text, fontStyle, at, end)) >= 0; at += fontStyle.size()) {
            out += QStringView(text).mid(pos, at - pos);
            out += Undone;
            pos = at;
            changed = true;
        }
        // Goes on behind the range just searched. A span nested in it has been covered already,
        // and its styles must not be marked twice.
        i = std::max(end, i + 1);
    }
    if (changed) {
        out += QStringView(text).mid(pos);
        text = std::move(out);
    }
}

} // namespace

QString HTMLFilterOptions()
{
    return FilterOptions;
}

void SetHTMLFilterOptions(const QString &letters)
{
    FilterOptions = letters;
}

// Each caption belongs to the letter at the same place in DefaultHTMLFilterOptions, so change the
// two together. E has no caption, and the check list does not offer it.
QStringList HTMLFilterCaptions()
{
    return {QStringLiteral("Advertising"), QStringLiteral("Remove Tables"), QStringLiteral("Bulletize Tables"),
            QStringLiteral("Fonts"),       QStringLiteral("Spacing"),       QStringLiteral("Comments"),
            QStringLiteral("Styles"),      QStringLiteral("Buttons"),       QStringLiteral("Scripts"),
            QStringLiteral("Frames"),      QStringLiteral("Enable Undo")};
}

// Takes out the opening and closing tags and keeps what stands between them, unlike CutElement.
void StripTag(QString &text, const QString &name, bool undo)
{
    handleTags(text, name, true, false, undo);
}

// Removes elements with their content: "a<script>x</script>b" becomes "ab". With undo nothing is
// removed; the opening and closing tags are renamed and the content stays.
void CutElement(QString &text, const QString &name, bool undo)
{
    if (undo) {
        handleTags(text, name, true, true, true);
        return;
    }
    const QString open = QStringLiteral("<") + name;
    const QString close = QStringLiteral("</") + name + QStringLiteral(">");
    qsizetype i = findI(text, open);
    if (i >= 0) {
        QString out;
        qsizetype pos = 0;
        bool changed = false;
        while (i >= 0) {
            // The element ends at the first closing tag after its opening, which must be written
            // with ">" directly after the name.
            const qsizetype c = findI(text, close, i + open.size());
            out += QStringView(text).mid(pos, i - pos);
            if (c >= 0) {
                pos = c + close.size();
            } else {
                // An element left open loses its opening tag (a browser
                // would still run or show it); what follows stays as text.
                const qsizetype end = text.indexOf(QLatin1Char('>'), i + open.size());
                pos = end < 0 ? text.size() : end + 1;
            }
            changed = true;
            i = findI(text, open, pos);
        }
        if (changed) {
            out += QStringView(text).mid(pos);
            text = std::move(out);
        }
    }
    // A cut joins text that stood apart, and this can form a new opening tag:
    // "<scr<script>x</script>ipt>" leaves "<script>". This pass takes such tags out.
    handleTags(text, name, false, false, false);
}

void DisableAttribute(QString &text, const QString &attr)
{
    qsizetype i = findI(text, attr);
    if (i < 0)
        return;
    QString out;
    out.reserve(text.size());
    // The scan and the two cached positions only move forward, so many matches do not mean many
    // walks through the text. For nextLt and nextGt, -2 means not searched yet and -1 that none is
    // left.
    qsizetype pos = 0, scanned = 0, lastLt = -1, lastGt = -1, nextLt = -2, nextGt = -2;
    const qsizetype n = text.size();
    while (i >= 0) {
        for (; scanned < i; ++scanned) {
            const QChar c = text.at(scanned);
            if (c == QLatin1Char('<'))
                lastLt = scanned;
            else if (c == QLatin1Char('>'))
                lastGt = scanned;
        }
        const qsizetype after = i + attr.size();
        if (nextLt != -1 && nextLt < after)
            nextLt = text.indexOf(QLatin1Char('<'), after);
        if (nextGt != -1 && nextGt < after)
            nextGt = text.indexOf(QLatin1Char('>'), after);
        // Inside a tag: the last "<" before stands after the last ">" (or no
        // ">" at all stands before: the first tag), and after it a ">" comes
        // before the next "<".
        const bool openBefore = lastLt >= 0 && lastLt > lastGt;
        const bool closedAfter = nextGt >= 0 && nextLt >= 0 && nextGt < nextLt;
        // For "onclick=" in <a onclick="f()">go</a> the match is at 3, the last "<" at 0, the next
        // ">" at 16 and the next "<" at 19: inside a tag. The result is <a "f()">go</a>.
        if (openBefore && closedAfter) {
            out += QStringView(text).mid(pos, i - pos);
            pos = after;
        }
        i = after <= n ? findI(text, attr, after) : -1;
    }
    out += QStringView(text).mid(pos);
    text = std::move(out);
}

QString FilterHTMLWith(const QString &text, const QString &letters)
{
    QString result;
    FilterHTMLBy(text, letters, result);
    return result;
}

QString WithoutScripts(const QString &text)
{
    // The empty text is caught here because FilterHTMLBy would turn it into "HTML code". A text
    // that holds nothing but a script still comes back as "HTML code".
    return text.isEmpty() ? text : FilterHTMLWith(text, QStringLiteral("S"));
}

void FilterHTML(const QString &source, QString &result)
{
    FilterHTMLBy(source, FilterOptions, result);
}

// Works on a copy of source and writes result at the end. Small letters in options switch nothing
// on, but they do fall outside the set tested below, so a text without tags then takes the long
// way to the same result.
void FilterHTMLBy(const QString &source, const QString &options, QString &result)
{
    auto on = [&](char letter) { return options.contains(QLatin1Char(letter)); };
    // A text without a tag (a line of an import) passes the filters that
    // work on tags alone unchanged: the office markup, the reference and
    // the letters B, I, S, C, F, T and U.
    if (!source.contains(QLatin1Char('<'))
        && std::none_of(options.cbegin(), options.cend(), [](QChar c) { return !QStringView(u"BISCFTU").contains(c); })) {
        result = source.isEmpty() ? QStringLiteral("HTML code") : source;
        return;
    }
    TWaitCursor wait;
    const bool undo = on('U');
    QString text = source;
    std::unique_ptr<TProgressBox> box;
    if (text.size() > 100000 && !ElementBatch) {
        box = std::make_unique<TProgressBox>();
        box->Show(QStringLiteral("Filtering"), 15);
    }
    int step = 0;
    // Called after a stage whether or not its letter was on, so the bar moves on evenly.
    auto done = [&] {
        ++step;
        if (box)
            box->ShowDone(step);
    };

    QString reference;
    if (findI(text, QStringLiteral("<QuorvalenReference>")) >= 0) {
        // A block left open is closed at the end of the text; cutFirst needs both ends and would
        // otherwise leave the block to the passes.
        if (findI(text, QStringLiteral("</QuorvalenReference>")) < 0)
            text += QStringLiteral("</QuorvalenReference>");
        cutFirst(text, QStringLiteral("<QuorvalenReference>"), QStringLiteral("</QuorvalenReference>"),
                 ReferenceMarker, reference);
    }
    done();
    if (on('G'))
        cutAdvertising(text);
    if (on('B')) {
        // "Input" usually has no closing tag; CutElement then removes the tag alone. The form
        // loses its tags but keeps its content.
        for (const char *name : {"Select", "Option", "Button", "Input", "Textarea"})
            CutElement(text, QLatin1String(name), undo);
        StripTag(text, QStringLiteral("Form"), undo);
    }
    done();
    removeOfficeMarkup(text);
    done();
    if (on('Y')) {
        disableStyles(text, undo, on('F'), box.get());
        CutElement(text, QStringLiteral("Frame"), undo);
        StripTag(text, QStringLiteral("Strike"), undo);
    }
    done();
    // Both names are needed: a name is compared right after the bracket, so "Frame" does not match
    // "<IFrame".
    if (on('I')) {
        CutElement(text, QStringLiteral("IFrame"), undo);
        CutElement(text, QStringLiteral("Frame"), undo);
    }
    done();
    if (on('S')) {
        for (const char *name : {"applet", "script", "object", "embed", "param"})
            CutElement(text, QLatin1String(name), undo);
        // These have no undo form: the attribute names go even when the letter U is on.
        for (const char *attr : {"src=\"javascript:", "href=\"javascript:", "onmouseover=", "onmousedown=",
                                 "onmousemove=", "onmouseout=", "onclick=", "onscroll=", "onload="})
            DisableAttribute(text, QLatin1String(attr));
    }
    done();
    if (on('C'))
        RemoveTaggedText(text, QStringLiteral("<!--"), QStringLiteral("-->"));
    done();
    if (on('F')) {
        StripTag(text, QStringLiteral("Font"), undo);
        StripTag(text, QStringLiteral("Strike"), undo);
        disableSpanStyles(text);
    }
    done();
    // Runs before O. With both letters on, the table tags have been removed or renamed by the time
    // TablesToLists gets the text.
    if (on('T'))
        for (const char *name : {"Table", "TBody", "THead", "TFoot", "TD", "TR", "TH", "DIV", "Map", "FieldSet"})
            StripTag(text, QLatin1String(name), undo);
    done();
    if (on('O')) {
        for (const char *name : {"Center", "TBody", "DIV"})
            StripTag(text, QLatin1String(name), undo);
        TablesToLists(text);
    }
    done();
    if (on('P')) {
        // simplifyParagraphs goes over the whole text again and again, so long texts skip it. The
        // headings come after it, because it would turn their new "<p>" into "<br>".
        if (text.size() <= 100000)
            simplifyParagraphs(text);
        headingsToParagraphs(text);
    }
    done();
    // Follows the spacing pass, which turns line ends into the "<br>" that the header search looks
    // for.
    if (on('E'))
        highlightMailHeader(text);
    // A null reference means that nothing was taken out. If a pass has removed the marker, the
    // block goes to the end of the text and is not lost.
    if (!reference.isNull()) {
        const qsizetype at = text.indexOf(ReferenceMarker);
        if (at >= 0)
            text.replace(at, ReferenceMarker.size(), reference);
        else
            text += reference;
    }
    done();
    result = text.isEmpty() ? QStringLiteral("HTML code") : text;
}

bool ChooseHTMLFilterOptions()
{
    QString answer;
    ChooseChecks(QStringLiteral("Select HTML codes to be filtered:"), DefaultHTMLFilterOptions, HTMLFilterCaptions(),
                 answer);
    // An empty answer means no choice was made; the letters in force stay.
    if (answer.isEmpty())
        return false;
    if (answer.contains(QLatin1Char('O'))) {
        QString table;
        ChooseChecks(QStringLiteral("Choose bulletted table options:"), QStringLiteral("hC"),
                     {QStringLiteral("Use the first row for column headers"), QStringLiteral("Add column bullets")},
                     table);
        // Leaving the second list drops the first answer too, since the letters are stored only at
        // the end.
        if (table.isEmpty())
            return false;
        TableHeadersFromFirstRow = table.contains(QLatin1Char('H'));
        TableColumnBullets = table.contains(QLatin1Char('C'));
    }
    SetHTMLFilterOptions(answer);
    return true;
}
