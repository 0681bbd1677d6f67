/*
 * Puts text into sentence case, finds words in it and compares typed answers with the expected
 * ones. One list of word-ending characters serves FindWholeWord as a string and StripSpecialChars
 * as a set, so both forms have to be built together. AnswerMatches does not use that list: it
 * normalizes both texts, then tries the alternatives one by one through SameWhenTrimmed.
 */
#include "core/text/Letters.h"

#include "core/Messages.h"

namespace {

QString specialCharsText()
{
    QString s;
    auto add = [&s](char16_t from, char16_t to) {
        // The upper bound must stay below 0xFFFF, or c would wrap to 0 and the loop would not end.
        for (char16_t c = from; c <= to; ++c)
            s += QChar(c);
    };
    add(1, 47);
    add(58, 64);
    add(123, 160);
    s += QChar(char16_t(0x2013));
    s += QChar(char16_t(0x2019));
    return s;
}

} // namespace

// Must stay above SpecialCharSet, whose initializer reads it.
QString SpecialChars = specialCharsText();
TCharSet SpecialCharSet = TCharSet::Of(SpecialChars);

void BuildSpecialChars()
{
    SpecialChars = specialCharsText();
    SpecialCharSet = TCharSet::Of(SpecialChars);
}

// ---- Letter case ----

QString CapitalizeWords(const QString &S)
{
    QString r = S;
    for (QChar &c : r)
        c = c.toLower();
    for (QChar &c : r) {
        // "12 ABC" is "12 abc" by now; digits and the blank lie below 65, so "a" is raised, giving
        // "12 Abc".
        if (c.unicode() > 65) {
            c = c.toUpper();
            break;
        }
    }
    return r;
}

// ---- Words and answers ----

void StripSpecialChars(QString &S)
{
    S = DeleteCharSet(S, SpecialCharSet);
    TrimCharSet(S, SpecialCharSet, true, true);
}

bool FindWholeWord(const QString &Word, QString &Text)
{
    if (Word.isEmpty())
        return false;
    try {
        while (!Text.isEmpty()) {
            const qsizetype p = Text.indexOf(Word);
            if (p < 0)
                return false;
            if (p > 0 && !SpecialChars.contains(Text[p - 1])) {
                Text.remove(0, p + 1);
                continue;
            }
            // With the match removed, Text[0] is the character after it, and an empty Text means
            // the match ended the text.
            Text.remove(0, p + Word.size());
            if (Text.isEmpty() || SpecialChars.contains(Text[0]))
                return true;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error searching for word \"") + Word + QStringLiteral("\" in text:\r\n") + Text, &e);
    }
    return false;
}

namespace {

const TCharSet AnswerTrimSet{u'\n', u'\r', u' ', u'!', u'(', u')', u',', u'.', u'/', u'?', u'[', u'\\', u']', u'|'};
const TCharSet AlternativeSeparators{u'/', u';', u'\\', u'|'};

// Blanks around the separators removed and repeated separators collapsed.
QString normalizedAnswer(QString s)
{
    static const char16_t separators[] = {u'/', u'\\', u'|', u' ', u'\r', u'\n', u',', u'(', u')', u'['};
    for (char16_t sep : separators) {
        const QString c(QChar{sep});
        // One replace only turns "////" into "//", so each form is repeated until it is gone.
        const QString forms[][2] = {{c + c, c}, {u' ' + c, c}, {c + u' ', c}};
        for (const auto &form : forms)
            while (s.contains(form[0]))
                s.replace(form[0], form[1]);
    }
    return s;
}

} // namespace

bool SameWhenTrimmed(const QString &A, const QString &B)
{
    QString a = A, b = B;
    TrimCharSet(a, AnswerTrimSet, true, true);
    TrimCharSet(b, AnswerTrimSet, true, true);
    return !a.isEmpty() && a == b;
}

bool AnswerMatches(const QString &Answer, const QString &Correct)
{
    const QString answer = normalizedAnswer(Answer);
    QString correct = normalizedAnswer(Correct);
    // Comparing whole texts first lets an answer contain separators itself; two empty texts match
    // here too.
    if (answer == correct)
        return true;
    for (;;) {
        // Takes the next alternative off correct: with "grey/gray" and the answer "gray.", "grey"
        // fails, then "gray" equals the trimmed answer.
        const QString alternative = DeleteCharSet(correct, AlternativeSeparators);
        if (alternative.isEmpty())
            return false;
        if (SameWhenTrimmed(answer, alternative))
            return true;
    }
}
