#pragma once
// Letter case, the program's special characters (the characters that end a
// word), whole-word search and the matching of typed answers.
#include "core/text/StrUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// In this order: the characters 1 to 47, 58 to 64 and 123 to 160, then U+2013
// (en dash) and U+2019 (right single quotation mark). Digits, letters and the
// characters 91 to 96 are not special.
extern QString SpecialChars;
// The members of SpecialChars below 256.
extern TCharSet SpecialCharSet;

// Builds SpecialChars and SpecialCharSet (start-up runs it; they are ready
// before it as well).
void BuildSpecialChars();

// ---- Letter case ----

// Sentence case: the text in lower case with its first character above "A"
// (normally its first letter) in upper case, by the locale's rules; digits,
// blanks and punctuation before it stay.
QString CapitalizeWords(const QString &S);

// ---- Words and answers ----

// S becomes its first word: the characters of SpecialCharSet before it and
// from the next one on are dropped.
void StripSpecialChars(QString &S);
// True when Word occurs in Text as a whole word: neither preceded nor followed
// by a character that is not in SpecialChars. Case-sensitive. Text is consumed
// while searching (callers pass a copy). An empty Word is never found.
bool FindWholeWord(const QString &Word, QString &Text);
// Both texts without line breaks, blanks and ! ( ) , . / ? [ \ ] | at their
// ends; true when A is not empty and equals B exactly.
bool SameWhenTrimmed(const QString &A, const QString &B);
// Whether a typed answer matches an item's answer: after blanks around the
// separators / \ | , ( ) [ and line breaks are removed and repeated separators
// collapsed, the answer equals the correct text, or one of its alternatives
// (separated by / ; \ |) when trimmed. Letter case counts.
bool AnswerMatches(const QString &Answer, const QString &Correct);
