#pragma once
// Text and token helpers. Texts are UTF-16; positions are 1-based and lengths
// count UTF-16 code units. Most helpers change an in-out text and report what
// they did, so callers can loop until nothing changes.
//
// Case-insensitive comparisons upper-case "a".."z" only, unless a helper says it
// uses the locale's rules.
#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <bitset>
#include <initializer_list>

// A set of 8-bit character codes. A character above 255 is never a member.
class TCharSet {
public:
    TCharSet() = default;
    TCharSet(std::initializer_list<char16_t> chars)
    {
        for (char16_t c : chars)
            Include(c);
    }
    // Every character of text that is an 8-bit code.
    static TCharSet Of(const QString &text)
    {
        TCharSet s;
        for (QChar c : text)
            s.Include(c.unicode());
        return s;
    }
    // The codes from..to, both included.
    static TCharSet Range(char16_t from, char16_t to)
    {
        TCharSet s;
        for (unsigned c = from; c <= to; ++c)
            s.Include(static_cast<char16_t>(c));
        return s;
    }
    bool Contains(QChar c) const { return c.unicode() < 256 && FBits[c.unicode()]; }
    void Include(char16_t c)
    {
        if (c < 256)
            FBits.set(c);
    }
    void Exclude(char16_t c)
    {
        if (c < 256)
            FBits.reset(c);
    }
    int Count() const { return static_cast<int>(FBits.count()); }
    TCharSet operator+(const TCharSet &o) const
    {
        TCharSet s;
        s.FBits = FBits | o.FBits;
        return s;
    }
    bool operator==(const TCharSet &o) const { return FBits == o.FBits; }

private:
    std::bitset<256> FBits;
};

// Upper case of "a".."z" only; the length never changes.
QString UpperCase(const QString &s);
// Upper case by the locale's rules, character by character (the length never
// changes, so positions in the result are positions in s).
QString AnsiUpperCase(const QString &s);
// 0-based index of the first occurrence of sub in s at or after from, upper-casing
// "a".."z" on both sides; -1 when there is none (and for an empty sub). Nothing
// is copied: a search over a long text costs what it passes.
qsizetype IndexOfText(QStringView sub, QStringView s, qsizetype from = 0);

// Replacing. All occurrences are replaced in one pass from left to right; the
// replaced text is not searched again. An empty oldText replaces nothing.
void ReplaceAllText(QString &s, const QString &oldText, const QString &newText);
// True when s changed.
bool ReplaceTextCase(QString &s, const QString &oldText, const QString &newText, bool caseSensitive);
// The same for a learner's words: unless caseSensitive, letters of every
// script match all their case forms (platform/WordCase.h).
bool ReplaceWordsCase(QString &s, const QString &oldText, const QString &newText, bool caseSensitive);
// As ReplaceAllText; 1 when s changed, else 0 (callers loop while it is > 0).
int ReplaceOnce(QString &s, const QString &oldText, const QString &newText);
// Inside every block from open to close (open found ignoring case, close found
// as given in the upper-cased text) every oldText becomes newText; returns the
// number of blocks that changed. Nothing happens when oldText does not occur.
int ReplaceWithinBlocks(QString &s, const QString &open, const QString &close, const QString &newText,
                        const QString &oldText);

// The word-delimiter set: codes 1 to 47, 58 to 64 and 123 to 160 (characters
// above 255 never delimit).
bool IsWordDelimiter(QChar c);

// The tokenizer of every list, INI value and line format that splits on one
// character:
// - unless delim is a comma, leading delimiters are skipped (a comma list keeps
//   empty fields);
// - LF, CR and blanks are trimmed from the end of s on every call;
// - a token in single quotes may hold the delimiter; the quotes are dropped and
//   what follows the closing quote stays in s;
// - otherwise the token is the text before the first delimiter, and s loses it
//   and the delimiter; with no delimiter the token is all of s.
QString NextToken(QString &s, QChar delim);
// before = text before the first delim; s loses it and the delim. No delim:
// before = s and s becomes empty.
void SplitAtDelimiter(QString &s, const QString &delim, bool caseSensitive, QString &before);
// rest = text after the last delim; s keeps the text before it. No delim: s stays
// and rest = s.
void SplitAfterDelimiter(QString &s, const QString &delim, bool caseSensitive, QString &rest);
// As SplitAfterDelimiter, the case-insensitive search using the locale's upper
// case; failures reach the caller.
void TruncateAtLast(QString &s, const QString &delim, bool caseSensitive, QString &rest);
// Skips leading characters of delims, takes characters up to the next one of
// delims, then skips such characters again.
QString TakeUntilAnyChar(QString &s, const QString &delims);
// TakeUntilAnyChar with a character set.
QString DeleteCharSet(QString &s, const TCharSet &set);
// The first line, deleted from the list; empty for an empty list.
QString PopListString(QStringList &list);
// The first line split at "=" (NextToken): name trimmed of blanks, value read as
// UTF-8 bytes kept as 8-bit characters (ToUTF8Ansi). PopListToken deletes the
// line, PeekListToken does not.
void PopListToken(QStringList &list, QString &name, QString &value);
void PeekListToken(const QStringList &list, QString &name, QString &value);

// Cutting. Cuts the blocks from open to close (found ignoring case) out of s into
// cut; see the .cpp for the rules. True when something was cut.
bool CutBetweenDelimiters(QString &s, QString &cut, const QString &open, bool keepDelimiters,
                          bool toEndIfUnclosed, bool repeat, const QString &replacement, const QString &close);
bool CutBetweenDelimitersExt(QString &s, QString &cut, const QString &open, bool toEndIfUnclosed, bool repeat,
                             const QString &replacement, const QString &close);
// Removes every block from open to the next close, both included, in one
// in-place scan. Letters "a".."z" of s compare as upper case with open and close
// in the locale's upper case. Only the first 2,000,000 characters are scanned.
bool RemoveTaggedText(QString &s, const QString &open, const QString &close);

// Trimming and shortening.
bool TrimCharSet(QString &s, const TCharSet &set, bool atStart, bool atEnd);
// Trims LF, CR and blanks at both ends; then every remaining CR becomes
// crReplacement and every remaining LF is removed.
void TrimLineBreaks(QString &s, const QString &crReplacement);
void TrimLinesOfList(QStringList &list, const QString &crReplacement);
// Removes affix (ignoring case) from the start and/or end as long as it is
// there; a text equal to affix becomes empty. True when anything was removed.
bool StripAffix(QString &s, const QString &affix, bool atStart, bool atEnd);
// The shortening rule: a text longer than n (at least 10) characters is cut back
// to a break character and ends in " ...", never below n div 2 characters.
QString ShortenString(const QString &s, int n);
QString ShortenStringTo(const QString &s, int n, bool trimStart);
// ShortenString, then TrimLineBreaks with a blank.
void ShortenAndTrim(QString &s, int n);
// Exactly n characters with "..." in place of the removed part, about a third of
// the kept text before the dots (for long paths in a fixed width).
QString ShortenMiddle(const QString &s, int n);
// ShortenAndTrim to 180, line breaks to blanks, double blanks collapsed.
void OneLineSpaces(QString &s);
// The one-line form of a text for lists and titles.
QString OneLineText(const QString &s);

// Small helpers. Counts above 255 are taken as 255.
QString RepeatChar(int n, QChar ch);
QString Spaces(int n);
QString ReverseString(const QString &s);
void SwapStrings(QString &a, QString &b);
// True when the application's title contains "Quorvalen" (case-sensitive).
bool IsProductTitle();
// Opens the address in the user's browser (or a file with its application);
// "http(old)://" becomes "http://".
void OpenURL(const QString &url);
