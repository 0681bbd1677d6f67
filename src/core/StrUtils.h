#pragma once
// Text and token helpers. Positions are 1-based; lengths count UTF-16 code units.
#include <QString>

// Trims LF, CR and blanks at both ends; then every remaining CR becomes
// crReplacement and every remaining LF is removed.
void TrimLineBreaks(QString &s, const QString &crReplacement);

// The shortening rule: a text longer than n (at least 10) characters is cut back
// to a break character and ends in " ...", never below n div 2 characters.
QString ShortenString(const QString &s, int n);
QString ShortenStringTo(const QString &s, int n, bool trimStart);
// ShortenString, then TrimLineBreaks with a blank.
void ShortenAndTrim(QString &s, int n);

// True when the application's title contains "Quorvalen" (case-sensitive).
bool IsProductTitle();
