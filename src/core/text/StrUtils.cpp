/*
 * Finds, replaces, splits, cuts, trims and shortens text, mostly by changing the caller's string.
 * Several searches that ignore case run on a folded copy, and the positions found there are
 * applied to the original, so a fold has to keep the length. The replace functions share
 * replaced(), the splitting ones build on takeBefore(), takeUntil() and splitAfterLast(), and
 * shortening ends up in ShortenStringTo(). The tokenizers take their token off the front of the
 * caller's text, so repeated calls walk a line from left to right. Nothing changeable is
 * remembered between calls.
 */
#include "core/text/StrUtils.h"

#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "platform/AsciiCase.h"
#include "platform/WordCase.h"

#include "core/InterfaceState.h"
#include "core/text/ListText.h"
#include "core/text/TextCutter.h"
#include "core/Messages.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>
#include <algorithm>

namespace {

// LF, CR, blank, ",", "-", ".", "/", ":", "\", "_", "|": where a shortened text
// may be cut.
bool isBreakChar(QChar c)
{
    switch (c.unicode()) {
    case u'\n': case u'\r': case u' ': case u',': case u'-': case u'.':
    case u'/': case u':': case u'\\': case u'_': case u'|':
        return true;
    default:
        return false;
    }
}

bool isLineBreakOrBlank(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u' ';
}

void trimBreaksAtEnd(QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && isBreakChar(s[n - 1]))
        --n;
    s.truncate(n);
}

void trimBreaksAtStart(QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && isBreakChar(s[i]))
        ++i;
    s.remove(0, i);
}


// Folds "a".."z" for replaced(), in the form of its function pointer, which takes a view. One
// character gives one character, so indexes in the copy are indexes in the source.
QString upperCaseView(QStringView s)
{
    QString r = s.toString();
    for (QChar &c : r)
        c = UpCaseAscii(c);
    return r;
}

// s with every oldText replaced by newText in one left-to-right pass, both
// compared through fold (none for a case-sensitive pass), which keeps the
// length of a text.
QString replaced(const QString &s, const QString &oldText, const QString &newText, QString (*fold)(QStringView))
{
    // The test for an empty oldText is also what lets the loop below end: an empty needle is found
    // at every position and from would never advance.
    if (oldText.isEmpty() || s.size() < oldText.size())
        return s;
    const QString hay = fold ? fold(s) : s;
    const QString needle = fold ? fold(oldText) : oldText;
    qsizetype p = hay.indexOf(needle);
    if (p < 0)
        return s;
    QString out;
    out.reserve(s.size());
    qsizetype from = 0;
    while (p >= 0) {
        out += QStringView(s).mid(from, p - from);
        out += newText;
        // The search goes on in hay, behind the match, and never looks at out. Replacing "a" by
        // "aa" in "aba" therefore ends after two matches with "aabaa".
        from = p + oldText.size();
        p = hay.indexOf(needle, from);
    }
    out += QStringView(s).mid(from);
    return out;
}

// The last occurrence of delim in s, searched in the upper-cased copy that
// upper() gives (the identity for a case-sensitive search).
template <typename Upper>
void splitAfterLast(QString &s, const QString &delim, QString &rest, Upper upper)
{
    const qsizetype p = delim.isEmpty() ? -1 : upper(s).lastIndexOf(upper(delim));
    if (p < 0) {
        rest = s;
        return;
    }
    // rest has to be taken before s is truncated, as the truncation drops the text it is copied
    // from. With "/" the text "a/b/c" leaves "a/b" in s and "c" in rest.
    rest = s.mid(p + delim.size());
    s.truncate(p);
}

// Takes one token off the front of s in three scans: over leading members of the set, over the
// token, and over the members behind it. With blank and comma as the set, "  ab, c" gives "ab" and
// leaves "c". A text made of members only gives an empty token and ends up empty, so a caller's
// loop still makes progress.
template <typename InSet>
QString takeUntil(QString &s, InSet inSet)
{
    qsizetype b = 0;
    while (b < s.size() && inSet(s[b]))
        ++b;
    qsizetype e = b;
    while (e < s.size() && !inSet(s[e]))
        ++e;
    QString token = s.mid(b, e - b);
    qsizetype r = e;
    while (r < s.size() && inSet(s[r]))
        ++r;
    s.remove(0, r);
    return token;
}

// Takes the line by value, since NextToken eats it from the front; the caller's list entry stays
// as it was. Only the name loses its blanks on both sides: "key = v" gives "key" and a value that
// starts with the blank before "v". As NextToken skips leading delimiters, "=x" gives the name "x"
// and nothing is left for the value.
void splitListLine(QString line, QString &name, QString &value)
{
    name = NextToken(line, u'=');
    qsizetype b = 0, e = name.size();
    while (b < e && name[b] == u' ')
        ++b;
    while (e > b && name[e - 1] == u' ')
        --e;
    name = name.mid(b, e - b);
    value = ToUTF8Ansi(line);
}


// The text before position p; s loses it and the delimiter of length n there.
// No position (p < 0): all of s, which becomes empty.
QString takeBefore(QString &s, qsizetype p, qsizetype n)
{
    // SplitAtDelimiter also arrives here with p = -1 for an empty delimiter, so that case hands
    // over the whole text.
    if (p < 0) {
        QString all = s;
        s.clear();
        return all;
    }
    QString part = s.left(p);
    s.remove(0, p + n);
    return part;
}

} // namespace


QString UpperCase(const QString &s)
{
    return UpperCaseAscii(s);
}

// QChar::toUpper maps one code unit to one code unit. A letter whose full upper case is longer,
// such as the German sharp s, stays as it is, which is what keeps positions valid for
// splitAfterLast.
QString AnsiUpperCase(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        c = c.toUpper();
    return r;
}

qsizetype IndexOfText(QStringView sub, QStringView s, qsizetype from)
{
    const qsizetype m = sub.size(), last = s.size() - m;
    // A sub longer than s makes last negative, so the test of from against last covers that case
    // as well.
    if (m == 0 || from < 0 || from > last)
        return -1;
    const QChar first = UpCaseAscii(sub[0]);
    // Only a letter has two forms to look for. first is already upper case, and adding 32 gives
    // the small letter ("A" is 65, "a" is 97). A sub that starts with another character, such as
    // "<", takes the branch that jumps from hit to hit with indexOf.
    const bool letter = first >= u'A' && first <= u'Z';
    const QChar small = letter ? QChar(char16_t(first.unicode() + 32)) : first;
    for (qsizetype i = from; i <= last; ++i) {
        if (letter) {
            if (s[i] != first && s[i] != small)
                continue;
        } else {
            // Characters other than letters match only themselves.
            i = s.indexOf(first, i);
            if (i < 0 || i > last)
                return -1;
        }
        // The first character has matched by now, so the comparison starts at the second. Since i
        // is at most last, s[i + k] stays inside the text.
        qsizetype k = 1;
        while (k < m && UpCaseAscii(s[i + k]) == UpCaseAscii(sub[k]))
            ++k;
        if (k == m)
            return i;
    }
    return -1;
}

namespace {

bool replaceChanged(QString &s, const QString &oldText, const QString &newText, QString (*fold)(QStringView))
{
    QString r = replaced(s, oldText, newText, fold);
    // Compares the texts instead of counting matches: replacing a text by itself reports false, so
    // a caller that loops until nothing changes can stop.
    if (r == s)
        return false;
    s = std::move(r);
    return true;
}

} // namespace

void ReplaceAllText(QString &s, const QString &oldText, const QString &newText)
{
    s = replaced(s, oldText, newText, upperCaseView);
}

bool ReplaceTextCase(QString &s, const QString &oldText, const QString &newText, bool caseSensitive)
{
    return replaceChanged(s, oldText, newText, caseSensitive ? nullptr : upperCaseView);
}

// The positions found in the CaseKeys copy are used on the original text, so CaseKeys has to
// return exactly as many code units as it is given.
bool ReplaceWordsCase(QString &s, const QString &oldText, const QString &newText, bool caseSensitive)
{
    return replaceChanged(s, oldText, newText, caseSensitive ? nullptr : CaseKeys);
}

// Replaces every occurrence, not just one; the result is a flag and no count. In a loop that runs
// while it is 1, a newText that is longer than oldText and contains it changes s on each call, and
// the loop does not end.
int ReplaceOnce(QString &s, const QString &oldText, const QString &newText)
{
    return ReplaceTextCase(s, oldText, newText, false) ? 1 : 0;
}

int ReplaceWithinBlocks(QString &s, const QString &open, const QString &close, const QString &newText,
                        const QString &oldText)
{
    // Checking for oldText first spares the upper-cased copy and the rebuild of s when there is
    // nothing to replace anywhere.
    if (open.isEmpty() || close.isEmpty() || IndexOfText(oldText, s) < 0)
        return 0;
    const QString upper = UpperCase(s);
    const QString openU = UpperCase(open);
    QString out;
    out.reserve(s.size());
    int count = 0;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype p = upper.indexOf(openU, pos);
        if (p < 0)
            break;
        // Close is looked for as given: a close with small letters is never found.
        const qsizetype c = upper.indexOf(close, p + open.size());
        if (c < 0)
            break;
        out += QStringView(s).mid(pos, p - pos);
        const qsizetype end = c + close.size();
        // The block includes both delimiters, so oldText is replaced in them too. With "<" and ">"
        // as delimiters, turning "a" into "b" in "x<aa>a" gives "x<bb>a" and a count of 1: the
        // count is of blocks, not of replacements.
        const QString block = s.mid(p, end - p);
        const QString changed = replaced(block, oldText, newText, upperCaseView);
        if (changed != block)
            ++count;
        out += changed;
        pos = end;
    }
    // Copies what follows the last closed block. An open without a close ends the loop, so the
    // text from there on is kept unchanged.
    out += QStringView(s).mid(pos);
    s = out;
    return count;
}

QString NextToken(QString &s, QChar delim)
{
    if (s.isEmpty())
        return QString();
    // With ";" as delimiter "a;;b" gives "a" and "b"; with a comma "a,,b" gives "a", an empty
    // token and "b". A caller that splits at commas must therefore test s for the end of the list,
    // not the token. An empty field after a last comma is not reported, because s is already empty
    // by then.
    if (delim != u',') {
        qsizetype i = 0;
        while (i < s.size() && s[i] == delim)
            ++i;
        s.remove(0, i);
    }
    qsizetype e = s.size();
    while (e > 0 && isLineBreakOrBlank(s[e - 1]))
        --e;
    s.truncate(e);
    if (s.isEmpty())
        return QString();
    if (s[0] == u'\'') {
        const qsizetype q = s.indexOf(u'\'', 1);
        // A quote that is never closed counts as an ordinary character, and the token is then
        // split at the delimiter as usual. Two quotes in a row give an empty token.
        if (q > 0) {
            QString token = s.mid(1, q - 1);
            s.remove(0, q + 1);
            return token;
        }
    }
    // Positions are full-width: a delimiter far into a long line is found like
    // any other.
    return takeBefore(s, s.indexOf(delim), 1);
}

void SplitAtDelimiter(QString &s, const QString &delim, bool caseSensitive, QString &before)
{
    try {
        const qsizetype p = delim.isEmpty() ? -1
                            : caseSensitive ? s.indexOf(delim)
                                            : IndexOfText(delim, s);
        before = takeBefore(s, p, delim.size());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error extracting an actom string\r\n   ") + s, &e);
    }
}

void SplitAfterDelimiter(QString &s, const QString &delim, bool caseSensitive, QString &rest)
{
    try {
        if (caseSensitive)
            splitAfterLast(s, delim, rest, [](const QString &x) -> const QString & { return x; });
        else
            splitAfterLast(s, delim, rest, UpperCase);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot retrieve the remnants of a string past a delimiter"), &e);
    }
}

// Unlike SplitAfterDelimiter, which folds "a".."z" only, this one also matches accented letters in
// either case.
void TruncateAtLast(QString &s, const QString &delim, bool caseSensitive, QString &rest)
{
    if (caseSensitive)
        splitAfterLast(s, delim, rest, [](const QString &x) -> const QString & { return x; });
    else
        splitAfterLast(s, delim, rest, AnsiUpperCase);
}

QString TakeUntilAnyChar(QString &s, const QString &delims)
{
    return takeUntil(s, [&delims](QChar c) { return delims.contains(c); });
}

// Despite its name it returns the first token between members of the set and leaves the later ones
// alone: with "-" in the set, "--a-b" returns "a" and leaves "b".
QString DeleteCharSet(QString &s, const TCharSet &set)
{
    return takeUntil(s, [&set](QChar c) { return set.Contains(c); });
}

QString PopListString(QStringList &list)
{
    try {
        if (list.isEmpty())
            return QString();
        return list.takeFirst();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error getting list string"), &e);
    }
    return QString();
}

void PopListToken(QStringList &list, QString &name, QString &value)
{
    try {
        // The line is off the list before it is split. If the split fails, the line is not put
        // back, so a loop over the list still moves on.
        splitListLine(PopListString(list), name, value);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error getting list token"), &e);
    }
}

void PeekListToken(const QStringList &list, QString &name, QString &value)
{
    try {
        // Cleared first so that an empty list gives an empty name and value instead of what the
        // caller's variables held before.
        name.clear();
        value.clear();
        if (!list.isEmpty())
            splitListLine(list.first(), name, value);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error peeking at first token"), &e);
    }
}

bool CutBetweenDelimiters(QString &s, QString &cut, const QString &open, bool keepDelimiters,
                          bool toEndIfUnclosed, bool repeat, const QString &replacement, const QString &close)
{
    ShowPleaseWait(QStringLiteral("Processing tags"));
    // cut is emptied before the checks below, so the caller gets an empty cut even when nothing is
    // searched. With repeat, the blocks are appended to it one after the other without a
    // separator.
    cut.clear();
    bool result = false;
    if (s.size() <= 2 || open.isEmpty())
        return false;
    TTextCutter text(s);
    try {
        // A replacement that holds open itself must not be cut again, or a
        // repeated cut would never end.
        const bool replacementHoldsOpen = IndexOfText(open, replacement) >= 0;
        qsizetype from = 0;
        TTextCutter::TCut block;
        while (text.CutBlock(open, close, toEndIfUnclosed, from, replacement, block)) {
            result = true;
            if (!keepDelimiters) {
                block.Block.remove(0, open.size());
                // A block taken up to the end of the text for want of a close has none to remove;
                // chopping anyway would take characters of the content.
                if (block.Closed)
                    block.Block.chop(close.size());
            }
            cut += block.Block;
            if (!repeat || text.Size() == 0)
                break;
            // The text before the cut holds no open, but one may end where the
            // cut joined it to what followed.
            from = replacementHoldsOpen ? std::max<qsizetype>(block.Next, 0)
                                        : std::max<qsizetype>(block.At - open.size(), 0);
        }
        // s gets the changed text only here, once the last cut is done.
        s = text.Text();
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot cut string delimiters in ") + ShortenString(s, 80));
    }
    return result;
}

bool CutBetweenDelimitersExt(QString &s, QString &cut, const QString &open, bool toEndIfUnclosed, bool repeat,
                             const QString &replacement, const QString &close)
{
    return CutBetweenDelimiters(s, cut, open, true, toEndIfUnclosed, repeat, replacement, close);
}

bool RemoveTaggedText(QString &s, const QString &open, const QString &close)
{
    if (open.isEmpty() || close.isEmpty() || s.size() < open.size() + close.size())
        return false;
    const QString o = AnsiUpperCase(open);
    const QString c = AnsiUpperCase(close);
    const qsizetype n = s.size();
    const qsizetype lo = o.size();
    const qsizetype lc = c.size();
    constexpr qsizetype kScanLimit = 2000000;
    // The pointer stays valid because s keeps its size until the scan is over; the truncation
    // comes last.
    QChar *d = s.data();
    auto matchesAt = [d](qsizetype at, const QString &pattern) {
        for (qsizetype k = 0; k < pattern.size(); ++k)
            if (UpCaseAscii(d[at + k]) != pattern[k])
                return false;
        return true;
    };
    // One pass: r reads, w writes; a removed block is simply not copied down, and
    // the scan goes on with the text that follows it.
    qsizetype r = 0, w = 0;
    bool removed = false;
    bool closeMayFollow = true;
    while (r < n) {
        // The limit applies to where an open may begin. A block that begins below it is removed
        // even if its close lies beyond, and the text behind the limit is still copied down. The
        // length test keeps matchesAt inside the text.
        if (closeMayFollow && r < kScanLimit && r + lo + lc <= n && matchesAt(r, o)) {
            qsizetype q = r + 1;
            while (q + lc <= n && !matchesAt(q, c))
                ++q;
            if (q + lc <= n) {
                // Jumps behind the close while w stays put. With "<!" and ">" in "a<!x>b", the
                // open is at 1 and the close at 4, so r becomes 5, "b" is copied to index 1 and
                // the final length is 2.
                r = q + lc;
                removed = true;
                continue;
            }
            // No close anywhere further on: no later open can be closed either.
            closeMayFollow = false;
        }
        // w never passes r, so copying down cannot overwrite a character that has not been read
        // yet.
        d[w++] = d[r++];
    }
    if (removed)
        s.truncate(w);
    return removed;
}

bool TrimCharSet(QString &s, const TCharSet &set, bool atStart, bool atEnd)
{
    qsizetype b = 0, e = s.size();
    if (atStart)
        while (b < e && set.Contains(s.at(b)))
            ++b;
    // Stops at b, so a text made only of members of the set becomes empty without the two ends
    // crossing.
    if (atEnd)
        while (e > b && set.Contains(s.at(e - 1)))
            --e;
    if (b == 0 && e == s.size())
        return false;
    s = s.mid(b, e - b);
    return true;
}

// Line ends inside the text depend on the CR: with a blank as replacement, CR LF between "a" and
// "b" gives "a b", whereas a lone LF simply disappears and gives "ab".
void TrimLineBreaks(QString &s, const QString &crReplacement)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isLineBreakOrBlank(s[b]))
        ++b;
    while (e > b && isLineBreakOrBlank(s[e - 1]))
        --e;
    QString r;
    r.reserve(e - b);
    for (qsizetype i = b; i < e; ++i) {
        const QChar c = s[i];
        if (c == u'\r')
            r += crReplacement;
        else if (c != u'\n')
            r += c;
    }
    s = r;
}

void TrimLinesOfList(QStringList &list, const QString &crReplacement)
{
    for (QString &line : list)
        TrimLineBreaks(line, crReplacement);
}

bool StripAffix(QString &s, const QString &affix, bool atStart, bool atEnd)
{
    if (s.isEmpty() || affix.isEmpty())
        return false;
    const QString a = UpperCase(affix);
    // Only a text longer than the affix is stripped in loops, and these can use it up: "ababab"
    // without "ab" at the start becomes empty. A text of the same length is compared as a whole
    // further down, where atStart and atEnd play no part.
    if (affix.size() < s.size()) {
        bool any = false;
        if (atStart)
            while (s.size() >= a.size() && UpperCase(s.left(a.size())) == a) {
                s.remove(0, a.size());
                any = true;
            }
        if (atEnd)
            while (s.size() >= a.size() && UpperCase(s.right(a.size())) == a) {
                s.chop(a.size());
                any = true;
            }
        return any;
    }
    if (UpperCase(s) == a) {
        s.clear();
        return true;
    }
    return false;
}

QString ShortenStringTo(const QString &text, int n, bool trimStart)
{
    QString s = text;
    try {
        if (n < 10)
            n = 10;
        if (s.size() <= n)
            return s;
        // Bounds the work on very long texts before the ends are trimmed; 600 characters beyond n
        // are kept so that trimming has something to take away.
        s.truncate(qsizetype(n) + 600);
        trimBreaksAtEnd(s);
        if (s.size() <= n)
            return s;
        if (trimStart) {
            trimBreaksAtStart(s);
            if (s.size() <= n)
                return s;
        }
        // Leaves room for the four characters of " ...", so the result is never longer than n.
        // With n = 16, "alpha beta gamma delta" is cut to "alpha beta g", goes back to the blank,
        // loses it, and becomes "alpha beta ...", 14 characters.
        s.truncate(n - 4);
        // Back to the last break character, then drop the break characters, but
        // never below n div 2 characters.
        const qsizetype floor = n / 2;
        while (s.size() > floor && !isBreakChar(s[s.size() - 1]))
            s.chop(1);
        while (s.size() > floor && isBreakChar(s[s.size() - 1]))
            s.chop(1);
        s += QStringLiteral(" ...");
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error when shortening a string:\r\n") + text.left(200), &e);
    }
    return s;
}

QString ShortenString(const QString &s, int n)
{
    return ShortenStringTo(s, n, true);
}

void ShortenAndTrim(QString &s, int n)
{
    s = ShortenString(s, n);
    TrimLineBreaks(s, QStringLiteral(" "));
}

QString ShortenMiddle(const QString &s, int n)
{
    if (n < 0)
        n = 0;
    if (s.size() <= n)
        return s;
    // The dots alone take three characters, so a smaller n gets only as many dots as fit.
    if (n < 3)
        return QStringLiteral("...").left(n);
    const qsizetype len = s.size();
    // The three dots count as part of the result, so three characters more than the excess have to
    // go. For 30 characters and n = 10, cut is 23 and head is 1: one character, the dots and the
    // last six make 10. The lower bound of 0 for head matters for small n, where the division
    // gives 0.
    const qsizetype cut = len - n + 3;
    // The cut starts at 1-based position (len - cut) div 3.
    const qsizetype head = std::max<qsizetype>((len - cut) / 3 - 1, 0);
    return s.left(head) + QStringLiteral("...") + s.mid(head + cut);
}

void OneLineSpaces(QString &s)
{
    ShortenAndTrim(s, 180);
    TrimLineBreaks(s, QStringLiteral(" "));
    // One replace pass only halves a run of blanks, four becoming two, so it is repeated until no
    // pair is left.
    while (s.contains(QLatin1String("  ")))
        s.replace(QLatin1String("  "), QLatin1String(" "));
}

QString OneLineText(const QString &s)
{
    // A first, generous cut keeps the steps below cheap on long texts. The final cut to 180 comes
    // after them, because they change the length.
    QString r = ShortenString(s, 540);
    Services().Exchange().CleanTitleMarkers(r);
    static const struct {
        const char16_t *from;
        // The order matters: runs of one character are collapsed before that character becomes a
        // full stop, and the later steps tidy up the stops made earlier. A CR LF between "a" and
        // "b" first gives CR and ". ", then ". . ", and finally "a. b".
        const char16_t *to;
    } steps[] = {
        {u"\t\t", u"\t"}, {u"\t", u"."},    {u"\n\n", u"\n"}, {u"\n", u". "}, {u"\r\r", u"\r"},
        {u"\r", u". "},   {u"..", u"."}, {u". . ", u". "}, {u"  .", u"."},
    };
    // Most titles hold nothing the steps look for: a tab, a line break, "..",
    // ". " (which begins ". . ") or "  .". One look at them skips the steps.
    const auto stepsFind = [](QStringView t) {
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QChar c = t[i];
            if (c == u'\t' || c == u'\n' || c == u'\r')
                return true;
            if (c == u'.' && i + 1 < t.size() && (t[i + 1] == u'.' || t[i + 1] == u' '))
                return true;
            if (c == u' ' && i + 2 < t.size() && t[i + 1] == u' ' && t[i + 2] == u'.')
                return true;
        }
        return false;
    };
    const bool any = stepsFind(r);
    for (const auto &step : steps) {
        // Most steps find nothing: only a step that finds its text builds it.
        if (!any || !r.contains(QStringView(step.from)))
            continue;
        const QString from = QString::fromUtf16(step.from);
        const QString to = QString::fromUtf16(step.to);
        // Repeated because a replacement can form the searched text anew, as three tabs do. It
        // ends because no replacement contains the text it stands for.
        while (r.contains(from))
            r.replace(from, to);
    }
    r = ShortenString(r, 180);
    qsizetype b = 0, e = r.size();
    while (b < e && r[b] == u' ')
        ++b;
    while (e > b && r[e - 1] == u' ')
        --e;
    return r.mid(b, e - b);
}

QString RepeatChar(int n, QChar ch)
{
    return n <= 0 ? QString() : QString(std::min(n, 255), ch);
}

QString Spaces(int n)
{
    return RepeatChar(n, u' ');
}

QString ReverseString(const QString &s)
{
    QString r = s;
    std::reverse(r.begin(), r.end());
    return r;
}

void SwapStrings(QString &a, QString &b)
{
    a.swap(b);
}

bool IsProductTitle()
{
    return ApplicationTitle().contains(QStringLiteral("Quorvalen"));
}

void OpenURL(const QString &url)
{
    QString address = url;
    try {
        // Has to come before the address is parsed, since brackets are not allowed in a URL
        // scheme. fromUserInput then also accepts what a user would type, such as a host without a
        // scheme.
        ReplaceAllText(address, QStringLiteral("http(old)://"), QStringLiteral("http://"));
        const int result = ShellOpenURL(QUrl::fromUserInput(address));
        // A result of 32 or less is taken as a failure code and reported together with the address
        // that was actually tried.
        if (result <= 32)
            ShellErrorMsg(result, address);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot access this URL:\r\n") + url, &e);
    }
}

bool IsWordDelimiter(QChar c)
{
    const ushort u = c.unicode();
    // Codes 91 to 96, with the square brackets, the backslash and the underscore, lie between the
    // ranges and count as part of a word, as do code 0 and everything above 160. The no-break
    // space, 160, still delimits.
    return (u >= 1 && u <= 47) || (u >= 58 && u <= 64) || (u >= 123 && u <= 160);
}
