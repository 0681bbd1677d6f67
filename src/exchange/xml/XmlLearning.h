#pragma once
// The rules of an XML synchronisation that compare texts and learning data:
// the similarity of two texts, of an element's three texts, and whether and
// how the learning data of a copy learned elsewhere joins the collection's.
#include <QString>

struct TItemInfo;

// 0 to 1: how far the two texts (their first 300 plain characters) agree.
double TextSimilarity(const QString &A, const QString &B);
// The similarity of an element's old and new title, question and answer, and
// the report of the differing texts (empty when all three are equal).
double CompareElementTexts(const QString &OldTitle, const QString &OldQ, const QString &OldA,
                           const QString &NewTitle, const QString &NewQ, const QString &NewA, QString &Report);

// The learning values that the rules compare: the collection's record and the
// file's, with today's day number and the element's description for the
// messages.
struct TLearningCase {
    int Today = 0;
    QString Description;
    bool IsItem = true;
};

// Whether the file's record may update the collection's; a recommended
// update of a guessed kind adjusts New (AdjustDuplicatedRepetition).
bool RepetitionUpdateAdvice(const TLearningCase &Case, const TItemInfo &Old, TItemInfo &New);
void AdjustDuplicatedRepetition(const TLearningCase &Case, const TItemInfo &Old, TItemInfo &New);
// Keeps the interval that follows deduced repetitions within reach of the
// last one (P) and the old one; U is the U-Factor it leaves.
void ProtectInterval(int LastInterval, int OldInterval, int &Interval, int FI, int Grade, int Repetitions, double &U);
// The description followed by the old and new values of the record.
QString LearningChangeText(const TLearningCase &Case, const TItemInfo &Old, const TItemInfo &New);
