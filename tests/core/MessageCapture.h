#pragma once
// Collects the texts of the message boxes that code under test shows. Each
// expected box is closed as it comes; a box that was not expected fails the test.
#include "support/ScriptedAnswerer.h"

#include <QDialog>
#include <QLabel>
#include <QStringList>

class MessageCapture {
public:
    explicit MessageCapture(int expected = 0) { Expect(expected); }

    // The next n boxes are expected.
    MessageCapture &Expect(int n)
    {
        for (int i = 0; i < n; ++i)
            FAnswers.Then([this](QDialog *d) { FTexts.append(textOf(d)); });
        return *this;
    }
    // All label texts of each box shown so far, joined by line breaks.
    const QStringList &Texts() const { return FTexts; }
    int Pending() const { return FAnswers.Pending(); }

private:
    static QString textOf(QDialog *d)
    {
        QStringList parts;
        for (const QLabel *l : d->findChildren<QLabel *>())
            if (!l->text().isEmpty())
                parts.append(l->text());
        return parts.join(u'\n');
    }
    ScriptedAnswerer FAnswers;
    QStringList FTexts;
};
