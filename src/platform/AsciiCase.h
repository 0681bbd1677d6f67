#pragma once
// Letter case as the program compares names and texts: only "a".."z" change.
#include <QString>

inline QChar UpCaseAscii(QChar c)
{
    return (c >= u'a' && c <= u'z') ? QChar(char16_t(c.unicode() - 32)) : c;
}

inline QString UpperCaseAscii(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        c = UpCaseAscii(c);
    return r;
}

// Equal when upper-cased the same way.
inline bool SameTextAscii(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (UpCaseAscii(a[i]) != UpCaseAscii(b[i]))
            return false;
    return true;
}
