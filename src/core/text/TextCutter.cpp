/*
 * Holds a text in two pieces, a finished front in FBuilt and the tail of FSource from FRest on, so
 * that cuts made from left to right leave the tail where it is. Reads and searches translate a
 * text position into one piece or the other. Changes pass through prepareChangeAt first, which
 * brings the border between the pieces to the change or just after it. CutBlock chains these
 * steps: find, copy out, remove, replace, close up blanks.
 */
#include "core/text/TextCutter.h"

#include "core/text/StrUtils.h"
#include "platform/AsciiCase.h"

#include <algorithm>
#include <cstdlib>

namespace {

// How far before the end of the built part a change is made in place; a
// change further back starts a new source there.
constexpr qsizetype NearTheEnd = 256;

} // namespace

TTextCutter::TTextCutter(const QString &text) : FSource(text) {}

QChar TTextCutter::At(qsizetype i) const
{
    const qsizetype built = FBuilt.size();
    // With 10 characters built and FRest at 25, text position 12 is source position 27.
    return i < built ? FBuilt[i] : FSource[FRest + i - built];
}

QString TTextCutter::Mid(qsizetype from, qsizetype length) const
{
    QString r;
    r.reserve(length);
    const qsizetype built = FBuilt.size(), end = from + length;
    if (from < built)
        r += QStringView(FBuilt).mid(from, std::min(end, built) - from);
    if (end > built) {
        const qsizetype start = std::max(from, built);
        r += QStringView(FSource).mid(FRest + start - built, end - start);
    }
    return r;
}

QString TTextCutter::Text() const
{
    QString text;
    text.reserve(Size());
    text += FBuilt;
    text += QStringView(FSource).mid(FRest);
    return text;
}

bool TTextCutter::matchesAt(qsizetype at, QStringView needle) const
{
    if (at + needle.size() > Size())
        return false;
    for (qsizetype k = 0; k < needle.size(); ++k)
        if (UpCaseAscii(At(at + k)) != UpCaseAscii(needle[k]))
            return false;
    return true;
}

qsizetype TTextCutter::Find(QStringView needle, qsizetype from)
{
    const qsizetype m = needle.size(), built = FBuilt.size();
    if (m == 0 || from < 0 || from > Size() - m)
        return -1;
    if (from < built) {
        const qsizetype inside = IndexOfText(needle, FBuilt, from);
        if (inside >= 0)
            return inside;
        // A match across the border begins at most m - 1 places before it: with 10 built
        // characters and a needle of 4, the starts 7, 8 and 9 are compared.
        for (qsizetype i = std::max(from, built - m + 1); i < built; ++i)
            if (matchesAt(i, needle))
                return i;
        from = built;
    }
    const qsizetype found = findInSource(needle, FRest + from - built);
    return found < 0 ? -1 : built + found - FRest;
}

// The source never changes, so what a search found stays true; a later
// search that starts before an earlier one only looks at the stretch between.
qsizetype TTextCutter::findInSource(QStringView needle, qsizetype from)
{
    for (TFound &f : FFound) {
        if (QStringView(f.Needle) != needle)
            continue;
        // With From 10 and At 50, a search from 30 returns 50 at once.
        if (from >= f.From && (f.At < 0 || from <= f.At))
            return f.At;
        if (from < f.From) {
            // The limit lets a match begin only before f.From: with From 100 and a needle of 3 the
            // stretch ends at 102, so the last start is 99. Without a match there, the old At
            // holds for the longer range too.
            const qsizetype limit = std::min(FSource.size(), f.From + needle.size() - 1);
            const qsizetype at = IndexOfText(needle, QStringView(FSource).left(limit), from);
            f.From = from;
            if (at >= 0)
                f.At = at;
            return f.At;
        }
        f.From = from;
        f.At = IndexOfText(needle, FSource, from);
        return f.At;
    }
    FFound.append({needle.toString(), from, IndexOfText(needle, FSource, from)});
    return FFound.last().At;
}

void TTextCutter::build(qsizetype at)
{
    const qsizetype more = at - FBuilt.size();
    if (more <= 0)
        return;
    FBuilt += QStringView(FSource).mid(FRest, more);
    FRest += more;
}

void TTextCutter::rebase(qsizetype at)
{
    QString source;
    source.reserve(Size() - at);
    source += QStringView(FBuilt).mid(at);
    source += QStringView(FSource).mid(FRest);
    FSource = std::move(source);
    FBuilt.truncate(at);
    FRest = 0;
    // The remembered positions count in the old source.
    FFound.clear();
}

void TTextCutter::prepareChangeAt(qsizetype at)
{
    // A double blank that begins one place before a change may be new.
    FNoDoubleBlankBefore = std::min(FNoDoubleBlankBefore, std::max<qsizetype>(0, at - 1));
    // With 1000 built characters a change at 900 is made in place; one at 700 lies 300 back, more
    // than NearTheEnd, and rebases.
    if (at >= FBuilt.size())
        build(at);
    else if (FBuilt.size() - at > NearTheEnd)
        rebase(at);
}

void TTextCutter::Remove(qsizetype from, qsizetype length)
{
    if (length <= 0)
        return;
    prepareChangeAt(from);
    const qsizetype built = FBuilt.size(), end = from + length;
    if (end <= built) {
        FBuilt.remove(from, length);
    } else {
        // The tail's share of the removal is skipped by moving FRest: with 10 built, removing 5
        // from position 8 moves FRest by 3 and cuts FBuilt to 8.
        FRest += end - built;
        FBuilt.truncate(from);
    }
}

void TTextCutter::Insert(qsizetype at, QStringView text)
{
    if (text.isEmpty())
        return;
    prepareChangeAt(at);
    FBuilt.insert(at, text);
}

bool TTextCutter::CutBlock(QStringView open, QStringView close, bool toEndIfUnclosed, qsizetype from,
                           QStringView replacement, TCut &cut)
{
    const qsizetype p = Find(open, from);
    if (p < 0)
        return false;
    // Starting after open keeps close from matching characters that belong to open.
    const qsizetype c = Find(close, p + open.size());
    qsizetype end;
    if (c >= 0)
        end = c + close.size();
    else if (toEndIfUnclosed)
        end = Size();
    else
        return false;
    cut.Block = Mid(p, end - p);
    cut.At = p;
    cut.Closed = c >= 0;
    Remove(p, end - p);
    Insert(p, replacement);
    cut.Next = p + replacement.size();
    if (Size() == 0)
        return true;
    // Close up double blanks left at the cut.
    for (;;) {
        const qsizetype d = Find(u"  ", FNoDoubleBlankBefore);
        if (d < 0) {
            FNoDoubleBlankBefore = Size();
            break;
        }
        FNoDoubleBlankBefore = d;
        if (std::abs(d - p) > 1)
            break;
        // Remove lowers FNoDoubleBlankBefore to just before d, so three blanks in a row are found
        // a second time and shrink to one.
        Remove(d, 1);
        if (d < cut.Next)
            --cut.Next;
    }
    return true;
}
