/*
 * Turns the reference blocks carried in texts into TReference values and back. SplitReferences
 * cuts a block out of a text by an HTML or a plain route, ParseReference reads a block tag by tag
 * through ExtractReferenceField and fills gaps in names and addresses from one another, and
 * BuildReferenceHTML writes a reference out again, its block layout using tags the parser looks
 * for. No state is kept here between calls: the functions work on their arguments and ask the open
 * collection for titles and live elements, doing without these when none is open. Anchors come
 * from ReferenceAnchor, which takes a raw target but shown text that is already encoded.
 */
#include "registries/references/ReferenceFormat.h"

#include "core/text/DateText.h"
#include "core/text/HtmlText.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/Services.h"
#include "core/text/StrUtils.h"
#include "core/text/WebAddress.h"
#include "database/Database.h"
#include "registries/ConceptRegistry.h"

#include <exception>

namespace {

const QString CRLF = QStringLiteral("\r\n");
// A part of a plain text after the marker from this length on is no block.
constexpr qsizetype MaxPlainBlock = 1440;

// The open collection, when there is one.
TDatabase *openCollection()
{
    // A closed collection counts as none, so callers need just the one null test before they use
    // the pointer.
    TDatabase *db = Database();
    return db && db->Opened() ? db : nullptr;
}

bool validElement(int ElementNo)
{
    // Zero means "no element" in the reference fields and is refused before the collection is
    // asked; with no collection open, no number is valid.
    TDatabase *db = openCollection();
    return db && ElementNo != 0 && db->CorrectElement(ElementNo);
}

// The title of a live element; empty for any other number.
QString liveTitle(int ElementNo)
{
    return validElement(ElementNo) ? openCollection()->GetTitle(ElementNo) : QString();
}

// Takes its argument by value because CleanReferenceTitle edits in place; this way a title can be
// cleaned inside an expression.
QString cleanTitle(QString title)
{
    CleanReferenceTitle(title);
    return title;
}

// Blanks and control characters trimmed at both ends.
QString trimmed(const QString &s)
{
    // b and e bound the kept part, e exclusive: for two blanks, "ab" and one blank they end at 2
    // and 4, and mid(2, 2) gives "ab". A text of blanks alone ends with b equal to e and gives an
    // empty string. Blanks above U+0020, such as the no-break space, stay.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] <= u' ')
        ++b;
    while (e > b && s[e - 1] <= u' ')
        --e;
    return s.mid(b, e - b);
}

// The characters form a set, not a sequence: their order in the literal does not matter.
void trimChars(QString &s, const char16_t *chars)
{
    TrimCharSet(s, TCharSet::Of(QString::fromUtf16(chars)), true, true);
}

// Every part in square and in angle brackets removed.
QString withoutBracketed(QString s)
{
    RemoveTaggedText(s, QStringLiteral("["), QStringLiteral("]"));
    RemoveTaggedText(s, QStringLiteral("<"), QStringLiteral(">"));
    return s;
}

// The text up to the first closing character (all of it without one).
QString upTo(const QString &s, QChar closing)
{
    const qsizetype p = s.indexOf(closing);
    return p < 0 ? s : s.left(p);
}

// Decides by a fixed list which targets may become an anchor. The element prefix is tested first
// because it holds no colon and would fail the scheme test. A target without a colon, or with one
// at the very start, has no scheme and is refused; the scheme is lowercased, so "HTTP" passes too,
// while the element prefix must match in exact case.
bool isSafeTarget(const QString &target)
{
    if (target.startsWith(ElementLinkPrefix))
        return true;
    const qsizetype colon = target.indexOf(u':');
    if (colon <= 0)
        return false;
    const QString scheme = target.left(colon).toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"ftp" || scheme == u"mailto" || scheme == u"file";
}

// The prefix ends in an open bracket, which the added one closes: element 42 gets the target
// "QuorvalenElementNo=(42)" and the shown text "42".
QString elementAnchor(int ElementNo)
{
    const QString number = QString::number(ElementNo);
    return ReferenceAnchor(ElementLinkPrefix + number + u')', number);
}

} // namespace

void ClearReference(TReference &Ref)
{
    Ref = TReference();
}

QString EncodeReferenceValue(const QString &Value)
{
    // The order matters: markup characters are escaped first and numeric entities made second. The
    // other way round, the ampersand that starts each new entity would be escaped itself and the
    // reader would see the entity's code instead of the character.
    return ToNumericEntities(Value.toHtmlEscaped());
}

QString ReferenceAnchor(const QString &Target, const QString &Shown)
{
    // Target is encoded here, which also keeps a double quote in it from ending the href
    // attribute. Shown goes in as it stands, so callers must encode it first.
    if (!isSafeTarget(Target))
        return Shown;
    return QStringLiteral("<a href=\"") + EncodeReferenceValue(Target) + QStringLiteral("\">") + Shown
           + QStringLiteral("</a>");
}

QString ExtractReferenceField(const QString &Text, const QString &Tag)
{
    QString value;
    try {
        // An empty tag is treated as missing; searching for it would match at position 0 and
        // return the start of the text.
        const qsizetype p = Tag.isEmpty() ? -1 : Text.indexOf(Tag);
        if (p < 0)
            return QString();
        value = Text.mid(p + Tag.size());
        value.replace(QStringLiteral("<br>"), CRLF, Qt::CaseInsensitive);
        value.replace(QStringLiteral("<p>"), CRLF, Qt::CaseInsensitive);
        // Trimming before the first line is cut off lets a value begin on a line below its tag;
        // without it the cut would fall at once and give an empty value.
        trimChars(value, u"\r\n ");
        qsizetype end = 0;
        while (end < value.size() && value[end] != u'\r' && value[end] != u'\n')
            ++end;
        value.truncate(end);
        // The address is moved out of its angle brackets before the conversion to plain text
        // below, where it could pass for a tag. For "Name " followed by "addr" in angle brackets,
        // lt is 5 and gt is 10, so the four characters from 6 are taken and the value becomes
        // "Name [mailto:addr]". An empty pair of brackets, or none, fails the test on gt and
        // leaves the value alone.
        if (IndexOfText(QStringLiteral("FROM"), Tag) >= 0 && IndexOfText(QStringLiteral("MAILTO:"), value) < 0) {
            const qsizetype lt = value.indexOf(u'<');
            const qsizetype gt = lt < 0 ? -1 : value.indexOf(u'>', lt + 1);
            if (gt > lt + 1)
                value = value.left(lt) + QStringLiteral("[mailto:") + value.mid(lt + 1, gt - lt - 1) + u']';
        }
        // An image value is itself a tag, so it must not go through the plain-text conversion the
        // other fields get.
        if (Tag == u"#Image:")
            value = FirstImgTag(value);
        else
            value = ShortenString(HTMLToPlainText(value), 300);
        trimChars(value, u" ");
    } catch (const std::exception &) {
        // The value is cleared so that a failure looks like a missing field; callers then go on to
        // their fallbacks and do not use a half-converted text.
        ErrorMsg(QStringLiteral("Error extracting reference tag"));
        value.clear();
    }
    return value;
}

void ParseReference(int ElementNo, TReference &Ref, const QString &Text, int TextPosit)
{
    // The steps below depend on their order: addresses are taken out of names before the bracketed
    // parts are removed, and later fields fall back on earlier ones. Text is read by reference
    // after Ref has been cleared, so it must not be one of Ref's own strings.
    TDatabase *db = openCollection();
    QString second;
    if (TextPosit != 0 && db && db->TextRegistry) {
        int position = TextPosit;
        second = db->TextRegistry->GetName(position);
    }
    // The fallback works field by field, so one reference can mix values from Text with values
    // from the registry text.
    auto field = [&](const QString &tag) {
        QString value = ExtractReferenceField(Text, tag);
        if (value.isEmpty() && !second.isEmpty())
            value = ExtractReferenceField(second, tag);
        return value;
    };
    // The order of the tags is their rank, and each tag is tried in both texts before the next: a
    // "#From:" in the registry text wins over an "#Author:" in Text.
    auto firstField = [&](std::initializer_list<const char *> tags) {
        for (const char *tag : tags)
            if (QString value = field(QLatin1String(tag)); !value.isEmpty())
                return value;
        return QString();
    };

    ClearReference(Ref);
    // The root article is asked for just when the element window shows this element. Otherwise
    // ArticleEl stays 0 and the "#Article:" line further down may set it.
    if (db && ElementNo > 0 && Services().ElementWindow().TheElement() == ElementNo)
        Ref.ArticleEl = db->GetRootArticle(ElementNo);
    Ref.ElementNo = ElementNo;

    Ref.FromName = firstField({"#From:", "#Author:", "Reply-To:"});

    // Author falls back on the sender, and FromName has itself fallen back on "#Author:", so
    // either tag alone fills both.
    Ref.Author = field(QStringLiteral("#Author:"));
    if (Ref.Author.isEmpty())
        Ref.Author = Ref.FromName;
    // Reached when none of the sender tags gave a value. A mail header's From line has no hash
    // sign and so matches none of those tags; its quoted name is picked up here. The cast gives
    // both pointers the same type, which the braced list needs.
    if (Ref.Author.isEmpty())
        for (const QString *text : {&Text, static_cast<const QString *>(&second)}) {
            const QString quote = QStringLiteral("From: \"");
            const qsizetype p = text->indexOf(quote);
            if (p >= 0) {
                Ref.Author = upTo(text->mid(p + quote.size()), u'"');
                break;
            }
        }

    Ref.FromAddress = ExtractMailAddress(Ref.FromName);
    trimChars(Ref.FromName, u" ");
    // The opening of a bracketed address serves as the tag here, so the value starts right at the
    // address and upTo ends it at the closing bracket. The Reply-To form below works the same way.
    if (Ref.FromAddress.isEmpty()) {
        Ref.FromAddress = upTo(field(QStringLiteral("[mailto:")), u']');
        trimChars(Ref.FromAddress, u" []");
    }
    if (Ref.FromAddress.isEmpty()) {
        Ref.FromAddress = upTo(field(QStringLiteral("Reply-To: <")), u'>');
        trimChars(Ref.FromAddress, u" <>");
    }
    // Last resort: an address found anywhere in the registry text, tied to no tag.
    if (Ref.FromAddress.isEmpty() && !second.isEmpty())
        Ref.FromAddress = ExtractMailAddress(second);

    // Must come before withoutBracketed, which would remove a bracketed address together with its
    // brackets.
    Ref.AuthorAddress = ExtractMailAddress(Ref.Author);
    Ref.Author = withoutBracketed(Ref.Author);
    trimChars(Ref.Author, u" \";");
    // The "#E-mail:" line counts only when the author's own text carries no address.
    if (Ref.AuthorAddress.isEmpty())
        Ref.AuthorAddress = field(QStringLiteral("#E-mail:"));

    Ref.ToName = field(QStringLiteral("#To:"));
    trimChars(Ref.ToName, u" ");
    Ref.ToAddress = ExtractMailAddress(Ref.ToName);
    Ref.ToName = withoutBracketed(Ref.ToName);
    trimChars(Ref.ToName, u" ;");
    // A recipient given as a bare address fills both fields: here the name supplies the address,
    // and below the address supplies a missing name.
    if (Ref.ToName.contains(u'@') && Ref.ToAddress.isEmpty())
        Ref.ToAddress = Ref.ToName;
    if (Ref.ToName.isEmpty())
        Ref.ToName = Ref.ToAddress;

    Ref.Date = field(QStringLiteral("#Date:"));
    Ref.CCs.clear();
    // Only a sender address without an at sign is taken as the name at this point. A real mail
    // address is left to ReferenceSenderName at the end, which tries the author first.
    if (Ref.FromName.isEmpty() && !Ref.FromAddress.contains(u'@'))
        Ref.FromName = Ref.FromAddress;

    Ref.Subject = field(QStringLiteral("#Title:"));
    CleanReferenceTitle(Ref.Subject);
    Ref.Source = field(QStringLiteral("#Source:"));
    Ref.Link = field(QStringLiteral("#Link:"));
    if (!Ref.Link.isEmpty())
        NormalizeURL(Ref.Link);
    Ref.Comment = field(QStringLiteral("#Comment:"));

    // Block lines read "42: Title", so the text before the first colon is the number. A missing
    // line, text that is no number, zero, or an element that is not live in the open collection
    // gives 0.
    auto elementField = [&](const char *tag) {
        bool ok = false;
        const int n = trimmed(upTo(field(QLatin1String(tag)), u':')).toInt(&ok);
        return ok && n != 0 && validElement(n) ? n : 0;
    };
    Ref.ParentEl = elementField("#Element:");
    // A root article found through the element window takes precedence over the one written in the
    // block.
    if (Ref.ArticleEl == 0)
        Ref.ArticleEl = elementField("#Article:");

    // Comes last because the choice looks at Author, FromAddress and AuthorAddress, which have to
    // be final by now.
    Ref.FromName = ReferenceSenderName(Ref);
}

QString ReferenceSenderName(const TReference &Ref)
{
    QString name;
    for (const QString *s : {&Ref.FromName, &Ref.Author, &Ref.FromAddress, &Ref.AuthorAddress})
        if (!s->isEmpty()) {
            name = *s;
            break;
        }
    // Bracketed parts are dropped only if something else remains. A name that is nothing but
    // "[mailto:addr]" would vanish, so it is kept and merely loses its outer brackets, giving
    // "mailto:addr".
    const QString bare = withoutBracketed(name);
    if (!trimmed(bare).isEmpty())
        name = bare;
    trimChars(name, u" \";<>[]");
    return name;
}

void CleanReferenceTitle(QString &Title)
{
    // Just the tags go; the text after them stays in the title. The trim follows the cut, so
    // blanks left at either end by these steps are removed too.
    for (const char *tag : {"#Title:", "#Author:", "#Date:", "#Source:", "#Link:", "#E-mail:"})
        ReplaceAllText(Title, QLatin1String(tag), QString());
    Title = trimmed(ShortenString(Title, 300));
}

// ---- Finding and cutting blocks ----

void SplitReferences(const QString &Text, QString &Ref, QString &Rest)
{
    // Rest is emptied before Text is read, so the two must not be the same string. Ref is not
    // emptied here, and a path that finds no usable block leaves the caller's old value in it.
    Rest.clear();
    try {
        if (IndexOfText(ReferenceOpenTag, Text) >= 0 && IndexOfText(ReferenceCloseTag, Text) >= 0)
            CutHTMLReferences(Text, Ref, Rest);
        else
            SplitAtReferenceMarker(Text, Ref, Rest);
        // CutHTMLReferences removes a single block. If tags of another one remain, they are
        // deleted here and the text between them stays in Rest.
        if (IndexOfText(QStringLiteral("QuorvalenReference"), Rest) >= 0) {
            Rest.remove(ReferenceOpenTag, Qt::CaseInsensitive);
            Rest.remove(ReferenceCloseTag, Qt::CaseInsensitive);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot extract reference\r\nText=") + ShortenString(Text, 100), &e);
        // On failure the whole text is handed back, so a caller that stores Rest loses nothing of
        // it.
        Rest = Text;
    }
}

void CutHTMLReferences(const QString &Text, QString &Ref, QString &Rest)
{
    try {
        // Works on a copy and assigns Rest at the end, so an exception on the way can still return
        // the untouched Text.
        QString text = Text;
        const qsizetype open = IndexOfText(ReferenceOpenTag, text);
        if (open >= 0) {
            // The open tag is 20 characters long and the close tag 21. With open at 100 and close
            // at 300, Ref gets the 180 characters from 120 on, and 221 characters are removed from
            // 100 on. Without a close tag the block runs to the end of the text.
            const qsizetype inner = open + ReferenceOpenTag.size();
            const qsizetype close = IndexOfText(ReferenceCloseTag, text, inner);
            const qsizetype innerEnd = close >= 0 ? close : text.size();
            Ref = text.mid(inner, innerEnd - inner);
            text.remove(open, (close >= 0 ? close + ReferenceCloseTag.size() : text.size()) - open);
            // ReferenceBlockHead puts the separator before the open tag, outside the range just
            // removed, so the surrounding text has to be split at it separately; the part that
            // lands in separated is not used. Ref then loses everything up to and including the
            // marker.
            const qsizetype marker = Ref.indexOf(ReferenceMarker);
            if (marker >= 0) {
                QString separated;
                SplitAfterDelimiter(text, ReferenceSeparator, false, separated);
                Ref.remove(0, marker + ReferenceMarker.size());
            }
            // Follows the order of ReferenceBlockHead, where the closing font tag comes right
            // after the marker and the line break after that.
            StripAffix(Ref, QStringLiteral("</font>"), true, false);
            StripAffix(Ref, QStringLiteral("<br>"), true, true);
        }
        TrimHTMLTail(text);
        Rest = text;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error cutting HTML references"), &e);
        Rest = Text;
    }
}

void SplitAtReferenceMarker(const QString &Text, QString &Ref, QString &Rest)
{
    QString before = Text, after;
    TruncateAtLast(before, ReferenceMarker, true, after);
    // Without a marker the text stays whole and after is all of it.
    const bool marked = before.size() < Text.size();
    // The length is measured before trimming, so line ends and blanks after the marker count: 1439
    // characters pass, 1440 do not. Rest is cut at the marker in both cases.
    if (after.size() < MaxPlainBlock) {
        if (marked)
            trimChars(after, u"\r\n ");
        Ref = after;
    }
    Rest = before;
    // Trims just the end, where the line breaks before the marker were left; a text without a
    // marker keeps its trailing blanks.
    if (marked)
        TrimCharSet(Rest, TCharSet{u'\r', u'\n', u' '}, false, true);
}

QString StripReferences(const QString &Text)
{
    QString ref, rest;
    SplitReferences(Text, ref, rest);
    return rest;
}

// ---- Comparing and combining ----

bool ReferenceHasContent(const TReference &Ref)
{
    // Element numbers do not count: a reference that knows only its parent or article has no
    // content. BuildReferenceHTML likewise writes no element lines on their own.
    for (const QString *s : {&Ref.Subject, &Ref.FromName, &Ref.FromAddress, &Ref.Author, &Ref.AuthorAddress,
                             &Ref.ToName, &Ref.ToAddress, &Ref.Date, &Ref.Source, &Ref.Link, &Ref.Comment, &Ref.CCs})
        if (!s->isEmpty())
            return true;
    return false;
}

QString ReferenceName(const TReference &Ref)
{
    try {
        if (!Ref.Subject.isEmpty())
            return Ref.Subject;
        // A number that is 0 or not live gives an empty title and the loop moves on, so unset
        // fields need no test of their own.
        for (int element : {Ref.ArticleEl, Ref.ElementNo, Ref.ParentEl})
            if (QString title = liveTitle(element); !title.isEmpty())
                return title;
        for (const QString *s : {&Ref.Source, &Ref.Link, &Ref.Author, &Ref.Comment})
            if (!s->isEmpty())
                return *s;
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error choosing reference name"));
    }
    return QStringLiteral("New Reference");
}

bool ReferencesDiffer(const TReference &Stored, const TReference &New)
{
    // Sender name, recipient, CCs and element numbers are not compared, so a change in those alone
    // asks for no rewrite. LinkLine shows an old link behind the "Deprecated link: " prefix, so a
    // link read back from a block can differ from the stored one in form alone.
    return Stored.Subject != New.Subject || Stored.Date != New.Date || Stored.Source != New.Source
           || Stored.Author != New.Author || Stored.AuthorAddress != New.AuthorAddress
           || Stored.FromAddress != New.FromAddress || Stored.Comment != New.Comment
           || (Stored.Link != New.Link && !New.Link.startsWith(QStringLiteral("Deprecated link: ")));
}

void MergeReferenceFields(const TReference &Old, const TReference &New, TReference &Combined)
{
    // Built in a separate value, so Combined may be the same object as Old or New. Fields not
    // named below, such as sender, recipient, CCs, ElementNo and ParentEl, come out empty or zero.
    TReference c;
    auto take = [](const QString &n, const QString &o) { return n.isEmpty() ? o : n; };
    c.ArticleEl = New.ArticleEl != 0 ? New.ArticleEl : Old.ArticleEl;
    c.Date = take(New.Date, Old.Date);
    c.Link = take(New.Link, Old.Link);
    c.Source = take(New.Source, Old.Source);
    c.Author = take(New.Author, Old.Author);
    c.AuthorAddress = take(New.AuthorAddress, Old.AuthorAddress);
    c.Comment = take(New.Comment, Old.Comment);
    c.Subject = take(New.Subject, Old.Subject);
    // Old "A" and new "B" give "B (A)"; equal subjects, or one that is empty, keep the plain value
    // chosen above.
    if (!New.Subject.isEmpty() && !Old.Subject.isEmpty() && New.Subject != Old.Subject)
        c.Subject = New.Subject + QStringLiteral(" (") + Old.Subject + u')';
    Combined = c;
}

QString ElementEmailAddress(const QString &Text, const QString &HTMLSource)
{
    QString address = ExtractMailAddress(Text);
    if (address.isEmpty() && !HTMLSource.isEmpty())
        address = ExtractMailAddress(HTMLSource);
    if (address.isEmpty()) {
        // With 0 for both numbers the parser looks up neither a root article nor a registry text,
        // so the result rests on Text alone.
        TReference ref;
        ParseReference(0, ref, Text, 0);
        for (const QString *s : {&ref.FromAddress, &ref.AuthorAddress, &ref.ToAddress, &ref.FromName})
            if (!s->isEmpty())
                return *s;
    }
    return address;
}

QString GetElementEmailAddress()
{
    QString text, source;
    if (!Services().ElementWindow().FirstTextComponent(text, source))
        return QString();
    return ElementEmailAddress(text, source);
}

// ---- Writing ----

QString BuildReferenceHTML(const TReference &Ref, uint8_t Mode)
{
    QString result;
    try {
        // A copy, because the sender and author step below clears and moves fields.
        TReference r = Ref;
        // The image layout counts as HTML too; the plain mail footer is the one layout whose
        // values are not escaped.
        const bool html = Mode != rmPlainMail;
        // A value the layout encodes: in the HTML layouts escaped as well; in
        // the plain layout its entities are decoded again at the end.
        auto encoded = [html](const QString &v) { return html ? EncodeReferenceValue(v) : ToNumericEntities(v); };
        // A value copied as it is: in the HTML layouts it is escaped too.
        auto copied = [html](const QString &v) { return html ? EncodeReferenceValue(v) : v; };
        auto line = [&result](const QString &s) { result += s + CRLF; };

        if (!r.Subject.isEmpty())
            switch (Mode) {
            case rmBlock: line(QStringLiteral("#Title: ") + encoded(r.Subject)); break;
            case rmPlainMail: line(QStringLiteral("#Subject: ") + r.Subject); break;
            case rmHTMLMail:
                result += QStringLiteral("<strong>Subject: <font style=\"BACKGROUND-COLOR: #0000ff\" "
                                         "color=\"#ffffff\" size=\"2\">")
                          + encoded(r.Subject) + QStringLiteral("</strong></font><br>");
                break;
            case rmImage: line(QStringLiteral("#Image: ") + encoded(r.Subject)); break;
            }

        // Sender and author.
        if (!r.FromAddress.isEmpty() && r.FromAddress == r.AuthorAddress) {
            // Sender and author with the same address are treated as one person and written once,
            // as the author. Clearing FromAddress also has an effect further down: the parent line
            // is then labelled "#Element: " and not "#Message: ".
            if (r.Author.isEmpty())
                r.Author = r.FromName;
            r.FromAddress.clear();
            r.FromName.clear();
        }
        QString sender;
        // When the sender's name merely repeats the address, the author's name stands in for it,
        // so that the address does not appear twice.
        if (!r.FromName.isEmpty())
            sender = r.FromName != r.FromAddress ? r.FromName : r.Author;
        if (!r.FromAddress.isEmpty())
            sender += QStringLiteral(" [mailto:") + r.FromAddress + u']';
        // An author without an address borrows the sender's when both names are equal.
        QString author = r.Author;
        if (!r.AuthorAddress.isEmpty())
            author += QStringLiteral(" [mailto:") + r.AuthorAddress + u']';
        else if (!r.FromAddress.isEmpty() && r.Author == r.FromName)
            author += QStringLiteral(" [mailto:") + r.FromAddress + u']';
        switch (Mode) {
        // The block has a single line for the person, so the sender is written under "#Author:"
        // when there is no author; this is one of the tags ParseReference reads names from.
        case rmBlock:
            if (!author.isEmpty())
                line(QStringLiteral("#Author: ") + encoded(author));
            else if (!sender.isEmpty())
                line(QStringLiteral("#Author: ") + copied(sender));
            break;
        case rmPlainMail:
            if (!sender.isEmpty())
                line(QStringLiteral("#Sender: ") + sender);
            if (!author.isEmpty())
                line(QStringLiteral("#Author: ") + author);
            break;
        case rmHTMLMail:
            if (!sender.isEmpty())
                result += QStringLiteral("<b>From:</b> ") + copied(sender) + QStringLiteral("<br>");
            // Prepended, so the author line stands above the subject line already in result.
            if (!author.isEmpty())
                result.prepend(QStringLiteral("<b>From:</b> ") + encoded(author) + QStringLiteral("<br>"));
            break;
        default:
            break;
        }

        QString to = r.ToName;
        if (!r.ToAddress.isEmpty())
            to += QStringLiteral(" [mailto:") + r.ToAddress + u']';
        if (!to.isEmpty())
            switch (Mode) {
            case rmBlock: line(QStringLiteral("#To: ") + encoded(to)); break;
            case rmPlainMail: line(QStringLiteral("#To: ") + to); break;
            case rmHTMLMail: result += QStringLiteral("<b>To:</b> ") + encoded(to) + QStringLiteral("<br>"); break;
            default: break;
            }

        if (!r.CCs.isEmpty())
            line(QStringLiteral("#CC: ") + copied(r.CCs));

        if (!r.Date.isEmpty()) {
            if (Mode == rmHTMLMail)
                result += QStringLiteral("<b>Sent:</b> ") + encoded(r.Date) + QStringLiteral("<br>");
            else
                line(QStringLiteral("#Date: ") + encoded(r.Date));
        }

        if (!r.Source.isEmpty())
            switch (Mode) {
            case rmBlock: line(QStringLiteral("#Source: ") + encoded(r.Source)); break;
            case rmPlainMail: line(QStringLiteral("#Source: ") + r.Source); break;
            case rmHTMLMail:
                result += QStringLiteral("<b>Source:</b> ") + encoded(r.Source) + QStringLiteral("<br>");
                break;
            // For an image, Source holds the address of its page and so becomes an anchor; the
            // target is passed raw and the shown text encoded.
            case rmImage: line(QStringLiteral("#Page: ") + ReferenceAnchor(r.Source, encoded(r.Source))); break;
            }

        if (!r.Link.isEmpty())
            switch (Mode) {
            case rmBlock: LinkLine(r.Link, result); break;
            case rmPlainMail: line(QStringLiteral("#Link: ") + encoded(r.Link)); break;
            case rmImage: line(QStringLiteral("#URL: ") + ReferenceAnchor(r.Link, encoded(r.Link))); break;
            default: break;
            }

        // In the image layout this field holds the thumbnail's address, hence the different label
        // and a target without "mailto:".
        if (!r.AuthorAddress.isEmpty()) {
            if (Mode == rmBlock)
                line(QStringLiteral("#E-mail: ")
                     + ReferenceAnchor(QStringLiteral("mailto:") + r.AuthorAddress, encoded(r.AuthorAddress)));
            else if (Mode == rmImage)
                line(QStringLiteral("#Thumb: ") + ReferenceAnchor(r.AuthorAddress, encoded(r.AuthorAddress)));
        }

        if (!r.Comment.isEmpty() && Mode != rmHTMLMail)
            line(QStringLiteral("#Comment: ") + encoded(r.Comment));

        TDatabase *db = openCollection();
        const QString collection = db ? db->DatabaseName : QString();
        // The element lines only accompany other lines: with nothing written so far, result stays
        // empty and callers can tell that there is no reference.
        if ((Mode == rmBlock || Mode == rmPlainMail) && r.ParentEl != 0 && !result.isEmpty()) {
            const QString label = r.FromAddress.isEmpty() ? QStringLiteral("#Element: ") : QStringLiteral("#Message: ");
            // The article is named only when it differs from the parent and is live. The parent's
            // number is written without that test, and its title is simply empty if the element is
            // gone.
            const bool article = r.ArticleEl != r.ParentEl && validElement(r.ArticleEl);
            if (Mode == rmBlock) {
                // The colon after the number is what the parser cuts at when it reads this line
                // back.
                line(label + elementAnchor(r.ParentEl) + QStringLiteral(": ")
                     + copied(cleanTitle(liveTitle(r.ParentEl))));
                if (article)
                    line(QStringLiteral("#Article: ") + elementAnchor(r.ArticleEl) + QStringLiteral(": ")
                         + copied(cleanTitle(liveTitle(r.ArticleEl))));
            } else {
                line(label + u'#' + QString::number(r.ParentEl) + QStringLiteral(" of ") + collection
                     + QStringLiteral(".Kno"));
                if (article)
                    line(QStringLiteral("#Article: #") + QString::number(r.ArticleEl) + QStringLiteral(": ")
                         + cleanTitle(liveTitle(r.ArticleEl)));
            }
        }

        if (!result.isEmpty()) {
            if (Mode == rmPlainMail) {
                // The open collection's own clock sets the time; the system time serves when no
                // collection is open.
                const TDateTime now = db ? db->ClockNow() : Now();
                result += QStringLiteral("#Collection: ") + collection + QStringLiteral(" [Element=")
                          + QString::number(r.ElementNo) + u']' + CRLF + QStringLiteral("#Generated: ")
                          + FormatDateTime(QStringLiteral("dddddd, tt"), now) + CRLF + QStringLiteral("#Software: ")
                          + Services().MainWindow().GetBuildString();
                result = CRLF + QString(50, u'=') + CRLF + result;
                // Decoding comes last because date, link and comment were written with numeric
                // entities, which a plain text would show as codes.
                result = DecodeNumericEntities(result);
            } else if (Mode == rmHTMLMail) {
                result = QStringLiteral("<FONT style=\"BACKGROUND-COLOR: #ffff80\" size=2>") + result
                         + QStringLiteral("</font>");
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error formatting references"), &e);
    }
    return result;
}

void LinkLine(const QString &Link, QString &Result)
{
    QString target = Link;
    QString shown = Link;
    // The scheme "http(old)" is not on the list of isSafeTarget, so the target must be changed
    // back for an anchor to be made. For an old link to site/p the anchor points at the http form
    // and shows "Deprecated link: SITE/P".
    const QString old = QStringLiteral("http(old)://");
    if (Link.startsWith(old)) {
        target.replace(old, QStringLiteral("http://"), Qt::CaseInsensitive);
        shown = UpperCase(target);
        shown.remove(QStringLiteral("HTTP://"));
        shown.prepend(QStringLiteral("Deprecated link: "));
    }
    Result += QStringLiteral("#Link: ") + ReferenceAnchor(target, EncodeReferenceValue(shown)) + CRLF;
}

QString ElementLink(int ElementNo)
{
    try {
        if (!validElement(ElementNo))
            return u'#' + QString::number(ElementNo) + QStringLiteral(" (deleted)");
        // The title is converted on its own before it is joined to the anchor, which is already
        // markup and must not be converted again.
        QString title = OneLineText(openCollection()->GetTitle(ElementNo));
        TextToHTML(title);
        return elementAnchor(ElementNo) + QStringLiteral(": ") + title;
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error formatting element link"));
        return QString();
    }
}

QString FormatReferenceLinks(int ParentEl, int ArticleEl, int ConceptNo)
{
    QString result;
    if (ArticleEl != 0)
        result += QStringLiteral("#Article: ") + ElementLink(ArticleEl);
    // A parent that is the article itself is not listed twice. Each line from here on brings its
    // own leading break.
    if (ParentEl != 0 && ParentEl != ArticleEl)
        result += QStringLiteral("<br>#Parent: ") + ElementLink(ParentEl);
    if (ConceptNo != 0) {
        TDatabase *db = openCollection();
        TConceptRegistry *concepts = db ? db->ConceptRegistryExt() : nullptr;
        // No open collection, no registry and a deleted concept all end in the same "None" line.
        if (!concepts || concepts->IsDeleted(ConceptNo)) {
            result += QStringLiteral("<br>#Concept: None");
        } else {
            int position = ConceptNo;
            QString name = concepts->GetShortName(position);
            TextToHTML(name);
            // Set again so that the second lookup starts from ConceptNo whatever the first call
            // did to position.
            position = ConceptNo;
            const TConcept group = concepts->GetConcept(position);
            result += QStringLiteral("<br>#Concept group: ") + name + QStringLiteral(" (") + ElementLink(group.Root)
                      + u')';
        }
    }
    // Without an article line the text would begin with the break of the line that follows; it is
    // removed here, so the lines above need not know which of them is first.
    StripAffix(result, QStringLiteral("<br>"), true, true);
    return result;
}

QString FormatCitation(const TReference &Ref, bool HTML)
{
    // Source, link and date do not count: a reference with just those is still an empty citation.
    if (Ref.Subject.isEmpty() && Ref.Author.isEmpty() && Ref.FromName.isEmpty())
        return QStringLiteral("Empty citation");
    QString result;
    try {
        QString error;
        // A missing date, or one that yields no year above 0, leaves the brackets out; error is
        // not reported. With 1999 the plain form reads "Author (1999) Title. Press."
        const int year = Ref.Date.isEmpty() ? 0 : YearFromText(Ref.Date, error);
        // In HTML the fields are text, never markup.
        const auto field = [HTML](const QString &value) { return HTML ? EncodeReferenceValue(value) : value; };
        const QString author = field(Ref.Author), subject = field(Ref.Subject), source = field(Ref.Source);
        result = year > 0 ? author + QStringLiteral(" (") + QString::number(year) + QStringLiteral(") ")
                          : author + u' ';
        // The subject is already encoded by field, as ReferenceAnchor expects, while the link is
        // passed raw. If the link's scheme is refused, the subject appears as plain text.
        if (HTML && !Ref.Link.isEmpty())
            result += ReferenceAnchor(Ref.Link, subject);
        else
            result += subject;
        if (!Ref.Source.isEmpty())
            result += HTML ? QStringLiteral(". <i>") + source + QStringLiteral("</i>.")
                           : QStringLiteral(". ") + source + u'.';
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error formatting citation"), &e);
    }
    return result;
}
