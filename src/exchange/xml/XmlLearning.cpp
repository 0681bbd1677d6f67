/*
 * Scores how alike two versions of an element's texts are, and decides whether a file's learning
 * record may update the collection's record. Texts are reduced to short plain strings, compared
 * word by word and by letter groups in both directions, and the scores of title, question and
 * answer are merged into one figure with a readable report. For learning data, clear cases are
 * settled by rules in a fixed order and the rest by a weighted score; a record accepted by score
 * is rewritten in place before the caller gets it. ProtectInterval works apart from these and
 * limits a computed interval.
 */
#include "exchange/xml/XmlLearning.h"

#include "core/Messages.h"
#include "core/text/HtmlText.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "database/elements/ElementEnums.h"
#include "database/elements/ItemInfo.h"

#include <cmath>
#include <stdexcept>

namespace {

// The cut to 3000 characters bounds the conversion work, the cut to 300 the comparison. Inner line
// breaks are dropped without a space, so words parted by nothing else are joined.
QString prepared(const QString &text)
{
    QString s = HTMLToPlainText(text.left(3000)).left(300);
    int b = 0, e = s.size();
    auto trimmable = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; };
    while (b < e && trimmable(s[b]))
        ++b;
    while (e > b && trimmable(s[e - 1]))
        --e;
    s = s.mid(b, e - b);
    s.remove(u'\r');
    s.remove(u'\n');
    return s;
}

bool delimiter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 1 && u <= 47) || (u >= 58 && u <= 64) || (u >= 123 && u <= 160);
}

// The share of Y's words that occur in X, as case-sensitive substrings. With X "the cat sat" and Y
// "cat sits" one of two is found: 0.5. Repeated words count each time.
double wordScore(const QString &X, const QString &Y)
{
    if (X == Y)
        return 1;
    int taken = 0, found = 0;
    int i = 0;
    const int n = Y.size();
    // The body runs at least once, so taken is 1 or more and the division below is defined even
    // for an empty Y.
    do {
        while (i < n && delimiter(Y[i]))
            ++i;
        const int start = i;
        while (i < n && !delimiter(Y[i]))
            ++i;
        const QString word = Y.mid(start, i - start);
        ++taken;
        if (!word.isEmpty() && X.contains(word))
            ++found;
        while (i < n && delimiter(Y[i]))
            ++i;
    } while (i < n);
    return double(found) / taken;
}

// The share of Y's overlapping N-letter groups found in X. With N = 2, Y "cart" gives ca, ar, rt;
// X "car" holds two of them: 2/3.
double gramScore(const QString &X, const QString &Y, int N)
{
    if (X == Y)
        return 1;
    const int taken = Y.size() - N + 1;
    // Y is too short for a single group, so a whole X inside Y earns a fixed 0.8 instead.
    if (taken <= 0)
        return !X.isEmpty() && Y.contains(X) ? 0.8 : 0;
    int found = 0;
    for (int i = 0; i < taken; ++i)
        if (X.contains(QStringView(Y).mid(i, N)))
            ++found;
    return double(found) / taken;
}

// The weights add up to 1.75, so the division brings the result back to 0 to 1. Longer groups
// weigh more because they match less by chance.
double directed(const QString &X, const QString &Y)
{
    return (0.65 * wordScore(X, Y) + 0.1 * gramScore(X, Y, 2) + 0.2 * gramScore(X, Y, 3) + 0.35 * gramScore(X, Y, 4)
            + 0.45 * gramScore(X, Y, 5))
           / 1.75;
}

// Throws instead of clamping; the callers catch it and report the record.
int asByte(int count)
{
    if (count < 0 || count > 255)
        throw std::range_error("count out of range");
    return count;
}

// Maps 0 upwards onto 0 up to just under 1, with 0.5 reached at x = k.
double ratio(double x, double k)
{
    return x / (x + k);
}

// Relies on the default rounding mode, where ties go to the even number: 28.5 gives 28, 7.5 gives
// 8.
int roundHalfEven(double v)
{
    return int(std::nearbyint(v));
}

QString dateText(int day)
{
    TDatabase *db = Database();
    return db ? FormatDateTime(QStringLiteral("dd.mm.yyyy"), db->DayNoToDate(day)) : QString::number(day);
}

} // namespace

double TextSimilarity(const QString &A, const QString &B)
{
    const QString a = prepared(A), b = prepared(B);
    if (a == b)
        return 1;
    // Each direction alone depends on which text is searched; the geometric mean makes the result
    // symmetric, and a 0 in either direction makes it 0.
    return std::sqrt(directed(a, b) * directed(b, a));
}

double CompareElementTexts(const QString &OldTitle, const QString &OldQ, const QString &OldA,
                           const QString &NewTitle, const QString &NewQ, const QString &NewA, QString &Report)
{
    Report.clear();
    if (NewQ == OldQ && NewA == OldA && NewTitle == OldTitle)
        return 1;
    const QString sep = QStringLiteral("\r\n   ");
    auto compare = [&](const QString &oldText, const QString &newText, const char *oldLabel, const char *newLabel,
                       const char *simLabel) {
        // A text added where there was none counts as full agreement and stays out of the report.
        if (oldText == newText || oldText.isEmpty())
            return 1.0;
        const double s = TextSimilarity(newText, oldText);
        Report += QLatin1String(oldLabel) + OneLineText(oldText) + sep + QLatin1String(newLabel) + OneLineText(newText)
                  + sep + QLatin1String(simLabel) + FormatFloat(QStringLiteral("0.####"), s * 100) + u'%' + sep;
        return s;
    };
    const double TS = compare(OldTitle, NewTitle, "Old Title: ", "New Title: ", "Title similarity: ");
    const double QS = compare(OldQ, NewQ, "Old Q: ", "New Q: ", "Question similarity: ");
    const double AS = compare(OldA, NewA, "Old A: ", "New A: ", "Answer similarity: ");
    // The question enters both means and the final root, so it dominates. With title 1, question
    // 0.5 and answer 1: AS2 = 0.833, TS2 = 0.667, M = 0.745, similarity = 0.61.
    const double AS2 = (2 * AS + QS) / 3;
    const double TS2 = (2 * QS + TS) / 3;
    const double M = std::sqrt(TS2 * AS2);
    const double similarity = std::sqrt(QS * M);
    Report.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n"));
    Report += QStringLiteral("SIMILARITY: ") + FormatFloat(QStringLiteral("0.###"), similarity * 100) + u'%';
    return similarity;
}

QString LearningChangeText(const TLearningCase &Case, const TItemInfo &Old, const TItemInfo &New)
{
    const QString sep = QStringLiteral("\r\n   ");
    auto pair = [&](const char *label, const QString &o, const QString &n) {
        return sep + QLatin1String(label) + o + QStringLiteral("->") + n;
    };
    auto factor = [](const TReal48 &r) { return FormatFloat(QStringLiteral("0.###"), r.ToDouble()); };
    return Case.Description + pair("Reps: ", QString::number(Old.Repetitions), QString::number(New.Repetitions))
           + pair("Lapses: ", QString::number(Old.Lapses), QString::number(New.Lapses))
           + pair("Interval: ", QString::number(Old.Interval), QString::number(New.Interval))
           + pair("Last rep: ", dateText(Old.LastRepetition), dateText(New.LastRepetition))
           + pair("Next rep: ", dateText(Old.LastRepetition + Old.Interval),
                  dateText(New.LastRepetition + New.Interval))
           + pair("UF: ", factor(Old.UF), factor(New.UF)) + pair("AF: ", factor(Old.AF), factor(New.AF)) + sep;
}

// The order of the tests matters: the score is reached only by cases the rules above it leave
// open. New is changed only on the scored path; the earlier acceptances pass it on as it came.
bool RepetitionUpdateAdvice(const TLearningCase &Case, const TItemInfo &Old, TItemInfo &New)
{
    try {
        const int OI = Old.Interval, NI = New.Interval, OL = Old.LastRepetition, NL = New.LastRepetition;
        const int OR = asByte(Old.Repetitions), NR = asByte(New.Repetitions);
        const int OLp = asByte(Old.Lapses), NLp = asByte(New.Lapses);
        if (NI == 0) {
            InfoMsg(QStringLiteral("Warning! Igoring element not in the process\r\n") + Case.Description);
            return false;
        }
        // Plain progress: later, more repetitions, no new lapse. The interval may be shorter by at
        // most 29 days: 71 passes against 100, 70 does not.
        if (NL > OL && NR > OR && NLp == OLp && NI + 30 > OI)
            return true;
        if (NL > OL && NR < 4 && NLp > OLp)
            return true;
        if (OI == 0)
            return true;
        // The collection is exactly one repetition or one fresh lapse ahead of the file, so the
        // file's record is simply the older state.
        if (OL > NL && ((OR == NR + 1 && OLp == NLp) || (OLp == NLp + 1 && OR == 1)))
            return false;
        if (Case.Today - NL < 6 && Case.Today - OL < 6) {
            ErrorMsg(QStringLiteral("Repetition guess not attempted for short-interval mismatch\r\n") + Case.Description);
            return false;
        }
        const int D = NL - OL;
        // Equal dates give 0.5; 30 days later gives 0.75, 30 days earlier 0.25.
        const double recency = D > 0 ? 0.5 + 0.5 * ratio(D, 30) : 0.5 - 0.5 * ratio(-D, 30);
        // X is 0 for equal intervals and grows with their ratio either way; the added 10 damps
        // differences between short ones. From 10 to 30 days: 0.5 + 2 - 2 = 0.5, so boost is 0.75.
        const double X = double(OI + 10) / (NI + 10) + double(NI + 10) / (OI + 10) - 2;
        const double boost = NI > OI ? 1 - ratio(X, 1.5) : ratio(X, 1.3);
        const int dL = NLp - OLp, dR = NR - OR;
        const double sequence = dL == 0 ? (dR > 0 ? 1 - ratio(dR - 1, 2) : 0.35 * (1 - ratio(NR - 1, 2)))
                                        : 1 - ratio(NR - 1, 4);
        // The weights add up to 1. Recency 0.75, boost 0.75 and an unchanged count of 3
        // repetitions (sequence 0.175) give 0.2625 + 0.1875 + 0.07 = 0.52, which is accepted.
        const double advice = 0.35 * recency + 0.25 * boost + 0.4 * sequence;
        if (advice < 0.5)
            return false;
        AdjustDuplicatedRepetition(Case, Old, New);
        const QString sep = QStringLiteral("\r\n   ");
        InfoMsg(QStringLiteral("SPECIAL REPETITION CASE CONSIDERED") + sep + QStringLiteral("Recency=")
                + FormatFloat(QStringLiteral("0.#"), recency * 100) + u'%' + sep + QStringLiteral("Interval Boost=")
                + FormatFloat(QStringLiteral("0.#"), boost * 100) + u'%' + sep + QStringLiteral("Repetition Sequence=")
                + FormatFloat(QStringLiteral("0.#"), sequence * 100) + u'%' + sep + QStringLiteral("Advice=")
                + FormatFloat(QStringLiteral("0.##"), advice * 100) + u'%' + sep + QStringLiteral("UPDATE RECOMMENDED"));
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine repetition update recommendation"), &e);
        return false;
    }
}

// Treats the file's record as one more repetition on top of the collection's: either a
// continuation or a lapse. New is written at the end, so an out-of-range count leaves it
// untouched.
void AdjustDuplicatedRepetition(const TLearningCase &Case, const TItemInfo &Old, TItemInfo &New)
{
    try {
        const int OI = Old.Interval, OL = Old.LastRepetition;
        const int OR = asByte(Old.Repetitions), OLp = asByte(Old.Lapses);
        int NI = New.Interval, NL = New.LastRepetition, NR = asByte(New.Repetitions), NLp = asByte(New.Lapses);
        const bool continuation = (OLp == NLp && (NR > OR || NI > OI)) || !Case.IsItem;
        if (continuation)
            NR = OR + 1;
        else {
            if (NR > 3)
                NR = 1;
            if (NLp <= OLp)
                NLp = OLp + 1;
        }
        if (NL <= OL)
            NL = Case.Today;
        // The steps build on each other. OI = 10 turns 30 into 17, and 5 into 8; 9 averages to
        // 9.5, rounds to 10 and is then raised to 11 by the equality test.
        if (continuation) {
            if (NI > 1.7 * OI)
                NI = roundHalfEven(1.7 * OI);
            if (NI < OI)
                NI = roundHalfEven((OI + NI) / 2.0);
            if (NI == OI)
                NI = OI + 1;
        } else if (NI > OI)
            NI = roundHalfEven(OI + 0.2 * (NI - OI));
        New.Repetitions = uint16_t(NR);
        New.Lapses = uint16_t(NLp);
        New.Interval = uint16_t(NI);
        New.LastRepetition = int16_t(NL);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adjusting TItemInfo for duplicated repetition"), &e);
    }
}

// Interval and U are both in and out. For grades that fail the second test both stay as passed,
// and with no last interval U is not set, so the caller must initialise it.
void ProtectInterval(int LastInterval, int OldInterval, int &Interval, int FI, int Grade, int Repetitions, double &U)
{
    if (Repetitions == 1) {
        U = Interval;
        return;
    }
    if (!(Grade > 2 || Grade == -1))
        return;
    const int P = LastInterval, entry = Interval;
    int I = Interval;
    // Scales the interval by the forgetting index relative to 10%: at FI = 5 the factor is about
    // 0.487, so 100 days become 49.
    if (FI > 0 && FI < 10 && Grade > 2)
        I = roundHalfEven(I * std::log(1 - FI / 100.0) / std::log(0.9));
    if (P > 0) {
        U = double(I) / P;
        if (U > 1.7) {
            U = 1.7;
            I = roundHalfEven(P * 1.7);
        }
        if (U < 1.03)
            InfoMsg(QStringLiteral("Warning! Very low U-Factor: ") + FormatFloat(QStringLiteral("0.###"), U));
    }
    // Applied after the 1.7 cap and may exceed it again: with P = 10 and an old interval of 40, 17
    // becomes 28. That is why U is recomputed below, giving 2.8.
    if (I < OldInterval)
        I = roundHalfEven((OldInterval + I) / 2.0);
    if (I < P)
        I = P + 1;
    if (P > 0)
        U = std::min(double(I) / P, 60.0);
    if (I != entry)
        InfoMsg(QStringLiteral("Interval protectively changed from: ") + QString::number(entry) + QStringLiteral(" to ")
                + QString::number(I));
    Interval = I;
}
