#pragma once
// A text that blocks are cut out of one after another, as the cutting of
// tags and table cells does: the text before the last change is kept as built,
// the text after it is read from the untouched rest of the source. A change
// near the last one copies only what lies between them, so cutting a text from
// left to right takes time that grows with its length, not with its length
// times the number of cuts. Positions are 0-based positions in the current
// text; searches compare "a".."z" as upper case.
#include <QList>
#include <QString>
#include <QStringView>

class TTextCutter {
public:
    explicit TTextCutter(const QString &text);

    qsizetype Size() const { return FBuilt.size() + FSource.size() - FRest; }
    QChar At(qsizetype i) const;
    QString Mid(qsizetype from, qsizetype length) const;
    QString Text() const;

    // The first occurrence of needle at or after from; -1 when there is none
    // (and for an empty needle).
    qsizetype Find(QStringView needle, qsizetype from);
    void Remove(qsizetype from, qsizetype length);
    void Insert(qsizetype at, QStringView text);

    // One cut: the first block from open (looked for at or after from) to the
    // end of the next close after it, or to the end of the text when there is
    // no close and toEndIfUnclosed, goes into Block and out of the text;
    // replacement is put where it began, and then, while the text's first
    // double blank lies at most one position away from there, one blank of it
    // is removed. False, with nothing changed, when there is no such block.
    struct TCut {
        QString Block; // with its delimiters
        qsizetype At = -1; // where the block began
        qsizetype Next = 0; // just after the replacement, after the blanks went
        bool Closed = false;
    };
    bool CutBlock(QStringView open, QStringView close, bool toEndIfUnclosed, qsizetype from,
                  QStringView replacement, TCut &cut);

private:
    // Moves the source up to position at of the text into the built part.
    void build(qsizetype at);
    // Makes position at of the text the end of the built part, the rest being
    // read from a new source.
    void rebase(qsizetype at);
    // Where the built part may be changed without a rebase: close to its end.
    void prepareChangeAt(qsizetype at);
    qsizetype findInSource(QStringView needle, qsizetype from);
    bool matchesAt(qsizetype at, QStringView needle) const;

    QString FBuilt;
    QString FSource;
    qsizetype FRest = 0; // where the rest of the text begins in FSource
    // What searches in the source found: no occurrence of Needle begins in
    // [From, At), and one begins at At (-1: none from From on).
    struct TFound {
        QString Needle;
        qsizetype From = 0, At = -1;
    };
    QList<TFound> FFound;
    qsizetype FNoDoubleBlankBefore = 0;
};
