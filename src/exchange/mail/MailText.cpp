/*
 * Works on the text of mails and web pages: cuts HTML into sections at chosen markers, cleans
 * single values for a reference, fills a reference from mail headers, peels editing leftovers and
 * wrapper tags off HTML, and finds a nested element. Many searches run on a copy in one letter
 * case, and the positions found there are applied to the original, so both must have the same
 * length. The last marker choice and the custom split string outlive a call: ChooseSplitMarkers
 * sets both, SetSplitCustomString only the string, and CutNextSection reads the string.
 * CutNextSection takes one section off the front of its text, so a caller repeats it until the
 * text is empty.
 */
#include "exchange/mail/MailText.h"

#include "platform/AsciiCase.h"

#include "components/VideoLinks.h"
#include "core/Messages.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/InputDialogs.h"
#include "core/text/DateText.h"
#include "core/text/HtmlText.h"
#include "core/text/StrUtils.h"

#include <exception>

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString CustomString;
QString CurrentMarkers = DefaultSplitMarkers;

// Tells whether a tag name goes on at this character, so that a search for the tag p does not stop
// at pre.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':';
}

// Line breaks, blanks and the given extra characters trimmed at both ends.
QString trimmedOf(const QString &s, const QString &extra)
{
    auto trims = [&](QChar c) { return c == u'\r' || c == u'\n' || c == u' ' || extra.contains(c); };
    qsizetype from = 0, to = s.size();
    while (from < to && trims(s[from]))
        ++from;
    while (to > from && trims(s[to - 1]))
        --to;
    return s.mid(from, to - from);
}

// The first index above 0 of sub in upper (already in capitals) that is before limit; -1 when none.
qsizetype markerBefore(const QString &upper, const QString &sub, qsizetype limit)
{
    // The search starts at 1 because a marker at the very front opens the section being cut;
    // finding it again would cut an empty section and make no progress.
    const qsizetype i = upper.indexOf(sub, 1);
    return i > 0 && i < limit ? i : -1;
}

// The value of the header line beginning with label (at the start of a line), up to its line break.
QString headerLine(const QString &text, const QString &label)
{
    qsizetype at = -1;
    // Only a label at the start of the text or right after a line feed counts, so the "To: "
    // inside "Reply-To: " is not taken.
    if (UpperCase(text.left(label.size())) == UpperCase(label))
        at = 0;
    else {
        const qsizetype i = IndexOfText(QStringLiteral("\n") + label, text);
        if (i >= 0)
            at = i + 1;
    }
    // A missing label and an empty value both give an empty string; ParseMailHeaders looks for
    // "From: " once more to tell them apart.
    if (at < 0)
        return QString();
    const qsizetype from = at + label.size();
    qsizetype end = text.indexOf(u'\n', from);
    if (end < 0)
        end = text.size();
    // A carriage return before the line feed is still in the value, so callers trim what they get.
    return text.mid(from, end - from);
}

// Name before "<" and address between "<" and ">" of a header value.
void splitNameAddress(const QString &value, QString &name, QString &address)
{
    static const QString trim = QStringLiteral("\"");
    const qsizetype lt = value.indexOf(u'<');
    if (lt < 0) {
        name = trimmedOf(value, trim);
        address.clear();
        return;
    }
    name = trimmedOf(value.left(lt), trim);
    QString rest = value.mid(lt + 1);
    const qsizetype gt = rest.indexOf(u'>');
    if (gt >= 0)
        rest.truncate(gt);
    address = trimmedOf(rest, trim);
}

// The end (past ">") of the element of tag that opens at start, nested ones
// counted; -1 when it is not closed. lower is in lower case, tag too.
qsizetype elementEnd(const QString &lower, const QString &tag, qsizetype start)
{
    const QString open = u'<' + tag, close = QStringLiteral("</") + tag;
    // Counts the elements open at the moment: for a div that holds one other div it goes 1, 2, 1
    // and reaches 0 at the outer closing tag, where the end is taken.
    int depth = 0;
    qsizetype i = start;
    while (i >= 0 && i < lower.size()) {
        const qsizetype o = lower.indexOf(open, i);
        const qsizetype c = lower.indexOf(close, i);
        if (c < 0)
            return -1;
        if (o >= 0 && o < c) {
            const qsizetype after = o + open.size();
            if (after >= lower.size() || !isNameChar(lower[after]))
                ++depth;
            i = after;
        } else {
            const qsizetype after = c + close.size();
            if (after < lower.size() && isNameChar(lower[after])) {
                i = after;
                continue;
            }
            if (--depth == 0) {
                const qsizetype gt = lower.indexOf(u'>', after);
                // A closing tag that is cut off before its ">" ends with the text.
                return gt < 0 ? lower.size() : gt + 1;
            }
            i = after;
        }
    }
    return -1;
}

// The first opening tag of tag at or after from (the name must end there).
qsizetype openingTag(const QString &lower, const QString &tag, qsizetype from)
{
    const QString open = u'<' + tag;
    // The text and the tag must come in the same letter case: PeelHTML passes both in capitals,
    // FindInnermostTagContaining both in lower case.
    for (qsizetype i = lower.indexOf(open, from); i >= 0; i = lower.indexOf(open, i + 1)) {
        const qsizetype after = i + open.size();
        if (after >= lower.size() || !isNameChar(lower[after]))
            return i;
    }
    return -1;
}

// The style attribute of a tag text, as [start, end) of " style=..." or an empty range.
std::pair<qsizetype, qsizetype> styleAttribute(const QString &tag)
{
    const qsizetype s = IndexOfText(QStringLiteral("style="), tag);
    if (s < 0)
        return {0, 0};
    qsizetype end = s + 6;
    if (end < tag.size() && (tag[end] == u'"' || tag[end] == u'\'')) {
        const qsizetype q = tag.indexOf(tag[end], end + 1);
        end = q < 0 ? tag.size() : q + 1;
    } else {
        while (end < tag.size() && tag[end] != u' ' && tag[end] != u'>')
            ++end;
    }
    // The one blank in front belongs to the range, so that cutting the range out leaves a single
    // blank before the next attribute.
    const qsizetype start = s > 0 && tag[s - 1] == u' ' ? s - 1 : s;
    return {start, end};
}

// Removes every attribute called name from the text of an opening tag, with
// the blanks before it: the name in any case, its value quoted with ' or ",
// bare, or absent, blanks around "=" allowed.
void removeAttribute(QString &tag, const QString &name)
{
    const auto blank = [&tag](qsizetype i) { return i < tag.size() && tag[i].isSpace(); };
    qsizetype i = 1;
    while (i < tag.size() && !tag[i].isSpace() && tag[i] != u'>' && tag[i] != u'/')
        ++i;
    // Each round reads one attribute: start lies before its blanks, and i ends after its value, or
    // after its name when no "=" follows.
    while (i < tag.size()) {
        const qsizetype start = i;
        while (blank(i))
            ++i;
        if (i >= tag.size() || tag[i] == u'>')
            break;
        // A slash, as in a self-closing tag, is stepped over and kept.
        if (tag[i] == u'/') {
            ++i;
            continue;
        }
        const qsizetype nameStart = i;
        while (i < tag.size() && !tag[i].isSpace() && tag[i] != u'=' && tag[i] != u'>' && tag[i] != u'/')
            ++i;
        const qsizetype nameEnd = i;
        qsizetype j = i;
        while (blank(j))
            ++j;
        if (j < tag.size() && tag[j] == u'=') {
            ++j;
            while (blank(j))
                ++j;
            if (j < tag.size() && (tag[j] == u'"' || tag[j] == u'\'')) {
                const qsizetype close = tag.indexOf(tag[j], j + 1);
                // A quote that is never closed takes in the rest of the tag; a final ">" is left
                // out so that the tag stays closed after the cut.
                i = close >= 0 ? close + 1 : tag.endsWith(u'>') ? tag.size() - 1 : tag.size();
            } else {
                while (j < tag.size() && !tag[j].isSpace() && tag[j] != u'>')
                    ++j;
                i = j;
            }
        }
        if (SameTextAscii(tag.mid(nameStart, nameEnd - nameStart), name)) {
            tag.remove(start, i - start);
            // Reading goes on where the removed attribute stood, so a second one of the same name
            // is found and removed too.
            i = start;
        }
    }
}

} // namespace

void SetSplitCustomString(const QString &text)
{
    CustomString = text;
}

bool ChooseSplitMarkers(QString &Markers)
{
    const QStringList captions = {
        QStringLiteral("Horizontal line <hr>"), QStringLiteral("Wiki headline"),   QStringLiteral("Heading <h1>"),
        QStringLiteral("Heading <h2>"),         QStringLiteral("Headings <h3>..<h6>"),
        QStringLiteral("Sections <div>"),       QStringLiteral("Custom string")};
    // A marker string whose length does not fit the seven captions cannot preset the checks, so
    // the last choice is offered instead.
    const QString current = Markers.size() == captions.size() ? Markers : CurrentMarkers;
    QString answer;
    ChooseChecks(QStringLiteral("Select which markers should be used in the split:"), current, captions, answer);
    if (answer.isEmpty())
        return false;
    if (answer.contains(u'C')) {
        QString custom = CustomString;
        // Giving up here leaves Markers, the last choice and the old custom string untouched.
        if (!InputTextDefault2(QStringLiteral("Custom split string"), QStringLiteral("Input custom HTML text"), custom))
            return false;
        CustomString = custom;
        // Without a string there is nothing to search for. The small letter switches the marker
        // off, as CutNextSection reacts only to capitals.
        if (custom.isEmpty())
            answer.replace(u'C', u'c');
    }
    Markers = answer;
    CurrentMarkers = answer;
    return true;
}

void CutNextSection(QString &Text, QString &Section, const QString &Markers)
{
    Section.clear();
    const QString custom = UpperCase(CustomString);
    // The nearest marker wins: p starts at the length of the text, and each check can only move it
    // to an earlier place. Another round is needed only after a custom string at the front was
    // taken.
    for (;;) {
        const QString upper = UpperCase(Text);
        const qsizetype len = upper.size();
        qsizetype p = len;
        QChar kind;
        if (Markers.contains(u'H')) {
            // A rule tag counts only when its ">" comes less than 50 characters after its start;
            // otherwise the next one is tried.
            for (qsizetype i = upper.indexOf(QStringLiteral("<HR"), 1); i > 0 && i < len;
                 i = upper.indexOf(QStringLiteral("<HR"), i + 1)) {
                const qsizetype gt = upper.indexOf(u'>', i);
                if (gt >= 0 && gt < i + 50) {
                    p = i;
                    kind = u'H';
                    break;
                }
            }
        }
        if (Markers.contains(u'W')) {
            for (const QString &w : {QStringLiteral("CLASS=MW-HEADLINE"), QStringLiteral("CLASS=\"MW-HEADLINE\"")}) {
                const qsizetype i = markerBefore(upper, w, p);
                if (i > 0) {
                    p = i;
                    kind = u'W';
                    break;
                }
            }
        }
        auto take = [&](const QString &marker, QChar letter) {
            const qsizetype i = markerBefore(upper, marker, p);
            if (i > 0) {
                p = i;
                kind = letter;
            }
        };
        if (Markers.contains(u'X'))
            take(QStringLiteral("<H1"), u'X');
        if (Markers.contains(u'Y')) {
            const qsizetype i = markerBefore(upper, QStringLiteral("<H2"), p);
            // A wiki headline commonly sits inside an h2, so a near h2 does not replace it: with
            // the headline at 500, an h2 at 299 wins and one at 300 does not.
            if (i > 0 && (kind != u'W' || i < p - 200)) {
                p = i;
                kind = u'Y';
            }
        }
        if (Markers.contains(u'Z'))
            for (const char *h : {"<H3", "<H4", "<H5", "<H6"})
                take(QString::fromLatin1(h), u'Z');
        if (Markers.contains(u'D'))
            take(QStringLiteral("<DIV"), u'D');
        if (Markers.contains(u'C') && !custom.isEmpty()) {
            const qsizetype i = upper.indexOf(custom);
            // Unlike the tags, the custom string is searched from 0. At the front, where an
            // earlier cut leaves it, it moves into the section and the search starts again; left
            // there, it would hide its later occurrences.
            if (i == 0) {
                Section += Text.left(custom.size());
                Text.remove(0, custom.size());
                continue;
            }
            if (i > 0 && i < p) {
                p = i;
                kind = u'C';
            }
        }
        // No marker is left, or the text was empty: what remains becomes the last section.
        if (p == len) {
            Section += Text;
            Text.clear();
            return;
        }
        Section += Text.left(p);
        Text.remove(0, p);
        // A rule or headline tag is taken out of the text, while a heading, a div or the custom
        // string stays at its front and opens the next section.
        if (kind == u'H' || kind == u'W') {
            const qsizetype gt = Text.indexOf(u'>');
            Text.remove(0, gt + 1);
            // The headline marker lies inside its tag, so the section ends with the tag's front
            // half. The ">" removed with the other half is put back to close it, and the text goes
            // on with the headline's words.
            if (kind == u'W')
                Section += u'>';
        }
        return;
    }
}

void StripFieldLabel(const QString &FieldName, QString &Value)
{
    const QString field = UpperCase(FieldName);
    QStringList labels;
    if (field == QLatin1String("AUTHOR"))
        labels = {"POSTED BY: ", "POSTED BY ", "BY ", "BY: ", "AUTHOR ", "AUTHOR: ", "AUTHORS ", "AUTHORS: ", "FROM: ",
                  "FROM "};
    else if (field == QLatin1String("DATE"))
        labels = {"DATE: ",  "DATE ",       "POSTED ON: ", "POSTED ON?", "POSTED: ",
                  "POSTED ", "PUBLISHED: ", "PUBLISHED ",  "UPDATED: ",  "UPDATED "};
    else if (field == QLatin1String("SOURCE"))
        labels = {"FROM: ", "FROM "};
    else if (field == QLatin1String("TITLE"))
        labels = {"SUBJECT: "};
    // Each label is tried on what the earlier ones left, so several can go: for an author, "Posted
    // by: By Ann" becomes "By Ann" and then "Ann".
    for (const QString &label : labels) {
        // "?" stands for the one character that follows the label, whatever it is.
        const QString word = label.endsWith(u'?') ? label.chopped(1) : label;
        // The label with "?" has to stand before the plain "POSTED ": it turns "Posted on 3 May"
        // into "3 May", where the plain one would leave "on 3 May".
        const qsizetype cut = label.endsWith(u'?') ? word.size() + 1 : word.size();
        if (UpperCase(Value.left(word.size())) == word && Value.size() >= cut)
            Value.remove(0, cut);
    }
    // 21 is the length of this prefix, which must match in exact case, unlike the labels above.
    if (field == QLatin1String("TITLE") && Value.startsWith(QLatin1String("Selected portion of: ")))
        Value.remove(0, 21);
    Value = trimmedOf(Value, QStringLiteral(","));
}

void CleanReferenceField(QString &Value, const QString &FieldName)
{
    try {
        // Breaks and paragraphs turn into commas first, since after the conversion to plain text
        // these tags can no longer be found.
        ReplaceAllText(Value, QStringLiteral("<br>"), QStringLiteral(", "));
        ReplaceAllText(Value, QStringLiteral("<p>"), QStringLiteral(", "));
        Value = HTMLToPlainText(Value);
        // The form with "#" goes first; the other way round, its "#" would be left behind.
        ReplaceAllText(Value, u'#' + FieldName + QStringLiteral(": "), QString());
        ReplaceAllText(Value, FieldName + QStringLiteral(": "), QString());
        Value = trimmedOf(Value, QStringLiteral(","));
        TrimLineBreaks(Value, QStringLiteral(" "));
        // One replacement can create the pattern of another, so the rounds go on until nothing
        // changes: "a, , b" becomes "a,, b" in the first and "a, b" in the second. Every
        // replacement shortens the text, so the loop ends.
        for (bool changed = true; changed;) {
            const QString before = Value;
            Value.replace(QStringLiteral("  "), QStringLiteral(" "));
            Value.replace(QStringLiteral(",,"), QStringLiteral(","));
            Value.replace(QStringLiteral(" , "), QStringLiteral(", "));
            Value.replace(QStringLiteral(", , "), QStringLiteral(", "));
            changed = Value != before;
        }
        StripFieldLabel(FieldName, Value);
        static const QString selected = QStringLiteral("Selected portion of: ");
        // StripFieldLabel cuts this prefix for a title only; here the other fields lose it. The
        // test looks at the front, but the removal takes out every occurrence.
        if (Value.startsWith(selected))
            Value.remove(selected);
        // Tested after all the cleaning, so a date that held nothing but tags or separators also
        // becomes the present time.
        if (Value.isEmpty() && UpperCase(FieldName) == QLatin1String("DATE"))
            Value = NowString();
    } catch (const std::exception &) {
        // The error goes no further than this message, and Value keeps what the steps before it
        // made.
        ErrorMsg(QStringLiteral("Error processing a reference tag"));
    }
}

void ParseMailHeaders(const QString &Text, TReference &Reference)
{
    // The sender: from "From: " to the next ">", on its line.
    const QString from = headerLine(Text, QStringLiteral("From: "));
    // An empty sender line still clears the author and the address, but when "From: " occurs
    // nowhere in the text both keep their old values.
    if (!from.isEmpty() || IndexOfText(QStringLiteral("From: "), Text) >= 0) {
        QString value = from;
        const qsizetype gt = value.indexOf(u'>');
        if (gt >= 0)
            value.truncate(gt + 1);
        splitNameAddress(value, Reference.Author, Reference.FromAddress);
    }
    const QString to = headerLine(Text, QStringLiteral("To: "));
    // A missing or empty recipient line keeps the old name and address, whereas the four fields
    // below are overwritten even with nothing.
    if (!to.isEmpty())
        splitNameAddress(to, Reference.ToName, Reference.ToAddress);
    auto line = [&](const char *label) { return trimmedOf(headerLine(Text, QString::fromLatin1(label)), QString()); };
    Reference.Subject = line("Subject: ");
    Reference.Date = line("Date: ");
    Reference.Source = line("Organization: ");
    Reference.Comment = line("X-Mailer: ");

    // The host goes in front of the organization read above, so that line has to come first:
    // "(HELO mx1)" with the organization Lab gives the source "HELO=mx1 Lab".
    QString host;
    for (const QString &note : {QStringLiteral("(HELO "), QStringLiteral("(EHLO ")}) {
        const qsizetype i = IndexOfText(note, Text);
        if (i < 0)
            continue;
        const qsizetype from2 = i + note.size();
        const qsizetype close = Text.indexOf(u')', from2);
        // Without a closing bracket the host runs to the end of the text. The first note found
        // decides, and HELO is tried before EHLO.
        host = Text.mid(from2, close < 0 ? -1 : close - from2);
        break;
    }
    // A header that names no sending host (no Received line with one, a
    // message never sent) gives no "HELO=" of nothing.
    if (!host.isEmpty())
        Reference.Source = QStringLiteral("HELO=") + host + u' ' + Reference.Source;
}

bool PeelHTML(QString &HTML)
{
    bool result = false;
    try {
        // The editing state of the body.
        for (const QString &editable :
             {QStringLiteral("<BODY contentEditable=false"), QStringLiteral("<BODY contentEditable=true")}) {
            const qsizetype i = IndexOfText(editable, HTML);
            if (i < 0)
                continue;
            const qsizetype gt = HTML.indexOf(u'>', i);
            const qsizetype end = gt < 0 ? HTML.size() : gt + 1;
            const QString tag = HTML.mid(i, end - i);
            // The whole tag is replaced, so its other attributes go with the editing mark; only
            // the writing direction is carried over.
            QString replacement = QStringLiteral("<BODY>");
            if (IndexOfText(QStringLiteral("DIRECTION: rtl"), tag) >= 0)
                replacement = QStringLiteral("<BODY style=\"DIRECTION: rtl\">");
            else if (IndexOfText(QStringLiteral("DIRECTION: ltr"), tag) >= 0)
                replacement = QStringLiteral("<BODY style=\"DIRECTION: ltr\">");
            HTML.replace(i, end - i, replacement);
            result = true;
            break;
        }
        // The first body tag loses its editing attributes and styles.
        const qsizetype body = openingTag(UpperCase(HTML), QStringLiteral("BODY"), 0);
        if (body >= 0) {
            // A body tag is enough for a true result, even when the steps below leave it as it is.
            result = true;
            const qsizetype gt = HTML.indexOf(u'>', body);
            const qsizetype end = gt < 0 ? HTML.size() : gt + 1;
            QString tag = HTML.mid(body, end - body);
            // The editing mark, as the browser writes it back or as it was
            // stored by older versions.
            removeAttribute(tag, QStringLiteral("contentEditable"));
            const auto [s, e] = styleAttribute(tag);
            // Only a right-to-left style survives; a left-to-right one goes too. A tag left
            // without attributes is then exactly the one the wrapper test below looks for, so a
            // right-to-left body keeps its wrapper.
            if (e > s && IndexOfText(QStringLiteral("DIRECTION: rtl"), tag.mid(s, e - s)) < 0)
                tag.remove(s, e - s);
            while (tag.contains(QStringLiteral("  ")))
                tag.replace(QStringLiteral("  "), QStringLiteral(" "));
            tag.replace(QStringLiteral(" >"), QStringLiteral(">"));
            HTML.replace(body, end - body, tag);
        }
        const QString before = HTML;
        // Link tags go first, so that a head that held nothing else counts as empty in the next
        // test.
        RemoveTaggedText(HTML, QStringLiteral("<LINK "), QStringLiteral(">"));
        if (IndexOfText(QStringLiteral("<HEAD></HEAD>"), HTML) >= 0 && IndexOfText(QStringLiteral("<HTML>"), HTML) >= 0
            && IndexOfText(QStringLiteral("<BODY>"), HTML) >= 0) {
            // Everything from the opening html tag through the body tag goes, the head included;
            // the 6 added below is the length of the body tag.
            const qsizetype from = IndexOfText(QStringLiteral("<HTML>"), HTML);
            const qsizetype to = IndexOfText(QStringLiteral("<BODY>"), HTML, from);
            if (to >= 0)
                HTML.remove(from, to + 6 - from);
            ReplaceAllText(HTML, QStringLiteral("</BODY>"), QString());
            ReplaceAllText(HTML, QStringLiteral("</HTML>"), QString());
        }
        if (IsYouTubeCode(HTML))
            DecodeHTMLEntities(HTML, false);
        HTML = StripReferences(HTML);
        // Removing one tag can bring another to the edge. With a BR and then a no-break space at
        // the end, the first round takes the space and the second the BR; a round without change
        // ends the loop.
        for (bool changed = true; changed;) {
            const QString round = HTML;
            HTML = trimmedOf(HTML, QString());
            for (const char *both : {"<P>", "</P>", "<BR>"})
                StripAffix(HTML, QString::fromLatin1(both), true, true);
            for (const char *end : {"<HR>", "&NBSP;", "<HR QUORVALEN>"})
                StripAffix(HTML, QString::fromLatin1(end), false, true);
            changed = HTML != round;
        }
        if (HTML != before)
            result = true;
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error peeling HTML tags"));
    }
    return result;
}

void FindInnermostTagContaining(const QString &HTML, const QString &TagName, const QString &Needle,
                                QString &Element)
{
    // Element stays empty when the first element of this tag is not closed or does not contain the
    // needle.
    Element.clear();
    const QString lower = HTML.toLower(), tag = TagName.toLower(), needle = Needle.toLower();
    qsizetype start = openingTag(lower, tag, 0);
    while (start >= 0) {
        const qsizetype end = elementEnd(lower, tag, start);
        if (end < 0)
            return;
        // Cut from the lower-case copy, so the caller gets the element in lower case, whatever the
        // case in HTML.
        const QString element = lower.mid(start, end - start);
        if (!element.contains(needle))
            return;
        Element = element;
        // Goes one level down: the next opening tag lies inside the present element as long as it
        // comes before end. The walk stops at the first one that lacks the needle or is not
        // closed, and Element keeps the last one that had it.
        start = openingTag(lower, tag, start + 1);
        if (start >= end)
            return;
    }
}
