/*
 * Places repetitions in the sleeper's day and gathers their recall and the alertness model's
 * values in shared category arrays. ComputeSleepResearch prepares the sleep statistics, zeroes the
 * sums and runs one analysis, which filters records with IsUsableRepetition, adds them through
 * AddCase and ends in FinishResearchCategories. That last step derives the averages from the sums,
 * and FitRecallDecline reads them afterwards. Kinds 0 and 1 run inside WithResearchFile, which
 * supplies a file or a null pointer, so the same pass serves both cases.
 */
#include "sleep/research/SleepResearch.h"

#include "core/ProcessValues.h"
#include "core/Shell.h"
#include "core/dialogs/ProgressBox.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/elements/ItemInfo.h"
#include "memory/history/HistoryCollection.h"
#include "memory/model/MemoryFormulas.h"
#include "database/seams/MemoryServices.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Rounding.h"
#include "platform/SafeWrite.h"
#include "sleep/research/AlertnessModel.h"
#include "sleep/PassProgress.h"
#include "sleep/SleepMeasures.h"
#include "sleep/SleepStatistics.h"
#include "sleep/SleepUnit.h"
#include "memory/MemoryReplay.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <memory>

bool ModelWaking = false;
bool UseRetrievability = false;
bool ResearchExport = false;
double MinSleepBlock = 0.2;
int32_t ResearchCases = 0;

TNumbers ResearchSums{};
TNumbers AlertnessSums{};
TNumbers CircadianSums{};
TNumbers HomeostaticSums{};
TNumbers SleepCoverage{};
TNumbers RecallAverages{};
TNumbers AlertnessAverages{};
TNumbers CircadianAverages{};
TNumbers HomeostaticAverages{};
TNumbers CoverageAverages{};
// Number of cases in each category, the common divisor for all five sums. Coverage is divided by
// it too, although one case can mark several coverage categories.
TNumbers ResearchCounts{};

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString CumulativeLine = QStringLiteral("------------------- Cumulative data ---------------------");

// The hook lives in a function-local static, so it is constructed on first use and starts empty;
// callers test it before calling it.
TAlertnessGraphHook &AlertnessGraphHook()
{
    static TAlertnessGraphHook hook;
    return hook;
}

QString Fixed(double value, int places)
{
    // QString::number writes a dot as the decimal mark whatever the locale, so a number never adds
    // a comma to a row.
    return QString::number(value, 'f', places);
}

QString DateField(TDateTime value)
{
    return FormatDateTime(QStringLiteral("dd.mmm.yyyy"), value);
}

// The research file being written: lines of text for the learner ending in
// CR LF.
class TResearchFile {
public:
    explicit TResearchFile(QIODevice &device) : FDevice(device) {}
    void Line(const QString &text = QString()) { WriteAll(FDevice, LearnerLineBytes(text)); }
    // Fields are joined without quoting, so a field that may hold a comma must have it replaced
    // first, as kind 0 does with the element description.
    void Row(const QStringList &fields) { Line(fields.join(QLatin1Char(','))); }

private:
    // Borrowed from RewriteFile, so this object must not be used after the callback returns.
    QIODevice &FDevice;
};

// Runs pass with the file named in the program folder's sleep/ folder when
// the export switch is on (the file replaced whole, then opened), without a
// file otherwise.
void WithResearchFile(const QString &name, const std::function<void(TResearchFile *)> &pass)
{
    if (!ResearchExport) {
        pass(nullptr);
        return;
    }
    const QString folder = ProgramFolder() + QStringLiteral("/sleep");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    RewriteFile(path, [&](QIODevice &device) {
        TResearchFile file(device);
        pass(&file);
    });
    ShellOpenWrittenFile(path);
}

// The lines from "Repetition cases checked: " to the end.
void WriteClosingLines(TResearchFile &file)
{
    file.Line();
    file.Line(QStringLiteral("Repetition cases checked: %1").arg(ResearchCases));
    file.Line();
    file.Line();
    file.Line(QStringLiteral("Please review data carefully and compare it with your sleep logs and repetition history"));
    file.Line(QStringLiteral("Report any problems at ") + SupportAddress(QStringLiteral("help"))
              + QStringLiteral(" or current Quorvalen support address"));
}

// The model's values at a repetition.
struct TModelValues {
    double Alertness = 0;
    double Circadian = 0;
    double Homeostatic = 0;
};

// Alertness and the circadian value are complements of propensities, so a higher value means less
// sleepy: a circadian propensity of 0.3 and a siesta propensity of 0.1 give 1 - 0.4 = 0.6. The
// homeostatic level is taken as it is.
TModelValues ModelValuesAt(int d, double h)
{
    TModelValues v;
    v.Alertness = 1 - SleepPropensity(d, h);
    v.Circadian = 1 - (CircadianPropensity(d, h) + SiestaPropensity(d, h));
    v.Homeostatic = HomeostaticLevel(d, h);
    return v;
}

// Adds one case to category c. Nothing here checks c, so the caller must keep it within 0 to 24.
// Coverage does not go to c: AddSleepCoverage works out its own categories from the other three
// values.
void AddCase(int c, double scaledScore, const TModelValues &model, double hoursAwake, double sleepLength,
             double position)
{
    ResearchSums[c] += scaledScore;
    AlertnessSums[c] += model.Alertness;
    CircadianSums[c] += model.Circadian;
    HomeostaticSums[c] += model.Homeostatic;
    AddSleepCoverage(hoursAwake, sleepLength, position);
    ResearchCounts[c] += 1;
}

double Success(const TRepHistRecord &r)
{
    return r.Grade >= 3 ? 1 : 0;
}

// The value before scaling. Callers multiply by 100, so with plain success scoring a case adds 100
// or 0 to its category sum.
double Score(const TRepHistRecord &r)
{
    return UseRetrievability ? GradeToScore(r.Grade) : Success(r);
}

// The hour of the learning day, less 24 when above 24.
double RepetitionHour(const TRepHistRecord &r)
{
    // An hour of 25.5, past midnight in the same learning day, becomes 1.5; exactly 24 is left
    // alone.
    return r.TheHour > 24 ? r.TheHour - 24 : r.TheHour;
}

int StatisticsDays()
{
    return static_cast<int>(SleepStatistics.size());
}

// ---- Kind 0 ----

void ComputeHomeostaticDecline()
{
    WithResearchFile(QStringLiteral("HomeostaticDeclineInAlertness.csv"), [](TResearchFile *file) {
        if (file)
            file->Line(QStringLiteral("Waking hour, Repetition hour, Wakefulness, Sleep length, Grade, Day No, "
                                      "RepDate, SleepDate, Score, eFI, Alertness, Circadian, Homeostatic, Element"));
        {
            // The reader and the progress box live in this inner block, so both are gone before
            // the cumulative table is written.
            TRepetitionRecordReader reader;
            TPassProgress progress(QStringLiteral("Collecting data"), reader.Count());
            TRepHistRecord r;
            while (reader.Next(r)) {
                if (reader.Position() % 1000 == 0) {
                    progress.Box().ShowDone(static_cast<double>(reader.Position()));
                    // Breaking ends the reading only; the averages are still made from the records
                    // seen so far.
                    if (progress.Box().Break())
                        break;
                }
                if (!IsUsableRepetition(r))
                    continue;
                const TDateTime t = r.RepDate;
                const int d = DateToSleepDay(t);
                if (d < SleepLog->DayOne)
                    continue;
                double L = 0, unconsolidatedLength = 0;
                const TDateTime W = LastWakingBefore(t, true, MinSleepBlock, L);
                if (W < 0)
                    continue;
                // The search is repeated with the flag off and no minimum length. If it finds a
                // later waking, the first search passed over a sleep after W, and the hours
                // counted from W would not be unbroken wakefulness, so the case is dropped.
                if (LastWakingBefore(t, false, 0, unconsolidatedLength) > W)
                    continue;
                const double wakingHour = HourOfDay(W);
                ++ResearchCases;
                // Capped so that the category below cannot exceed 24. The category is truncated,
                // not rounded: 7.9 hours awake falls in category 7.
                const double H = std::min(GetSleepLength(W, t), 24.0);
                const double h = RepetitionHour(r);
                const double s = Score(r);
                const TModelValues model = ModelValuesAt(d, h);
                // Position and hours awake are both H, so the waking itself marks coverage
                // category 0 and the sleep before it is marked backwards from 23.
                AddCase(static_cast<int>(Trunc(H)), static_cast<double>(Round(100 * s)), model, H, L, H);
                if (file)
                    file->Row({Fixed(wakingHour, 1), Fixed(h, 1), Fixed(H, 1), Fixed(L, 1), QString::number(r.Grade),
                               QString::number(d), DateField(t), DateField(SleepDayToDate(d)),
                               QString::number(Round(100 * s)), Fixed(s, 3), Fixed(model.Alertness, 2),
                               Fixed(model.Circadian, 2), Fixed(model.Homeostatic, 2),
                               HistoryElementDescription(r.ElNo).replace(QLatin1Char(','), QLatin1Char('.'))});
            }
            FinishResearchCategories();
        }
        if (!file)
            return;
        file->Line();
        file->Line();
        file->Line(CumulativeLine);
        file->Line(QStringLiteral("Hours of wakefulness, Average Grade, Repetition cases"));
        for (int c = 0; c < ResearchCategories; ++c) {
            // The average is on the scale of 0 to 100: with success scoring, three successes in
            // four cases print as 75.00.
            const double cases = ResearchCounts[c];
            if (cases > 0)
                file->Line(QStringLiteral("%1,%2,%3").arg(c).arg(Fixed(ResearchSums[c] / cases, 2),
                                                                  Fixed(cases, 0)));
            else
                file->Line(QStringLiteral("%1, N/A, 0").arg(c));
        }
        WriteClosingLines(*file);
    });
}

// ---- Kind 1 ----

// The circadian phase of a repetition at hour h of day d; false when it cannot
// be placed.
bool CircadianPhase(int d, double h, TDateTime t, double &p)
{
    if (!ModelWaking) {
        p = HoursSinceWaking(d, t);
        return true;
    }
    const double half = DayStatistics(d).TrailingNightSleep / 2;
    auto expectedWaking = [half](int day) {
        double ref = HourOfDay(DayStatistics(day)._Middle) + half;
        return ref > 24 ? ref - 24 : ref;
    };
    const double ref = expectedWaking(d);
    // An hour not later than the expected waking belongs to the previous day's cycle, which needs
    // that day's statistics.
    if (ref < h) {
        p = h - ref;
        return true;
    }
    if (d - 1 < 1 || !HasStatistics(d - 1))
        return false;
    const double previous = expectedWaking(d - 1);
    // With a previous expected waking at 7, hour 2 gives 2 + 24 - 7 = 19. Both wakings use half
    // the trailing night of day d.
    p = previous < h ? h - previous : h + 24 - previous;
    return true;
}

// Places one usable repetition of kind 1 with its category-sum score and the
// text of its score field.
void PlaceCircadianCase(const TRepHistRecord &r, double scaledScore, const QString &scoreField,
                        TResearchFile *file)
{
    const TDateTime t = r.RepDate;
    const int d = DateToSleepDay(t);
    if (d < SleepLog->DayOne || d > StatisticsDays())
        return;
    const double h = RepetitionHour(r);
    double p = 0;
    if (!CircadianPhase(d, h, t, p) || p > 24 || p <= 0)
        return;
    // Rounded to the nearest hour, so phases under half an hour land in category 0 and those above
    // 23.5 in category 24.
    const int c = static_cast<int>(Round(p));
    ++ResearchCases;
    double L = 0;
    const TDateTime W = LastWakingBefore(t, true, 0, L);
    const double awake = GetSleepLength(HourOfDay(W), h);
    const TModelValues model = ModelValuesAt(d, h);
    // Passing the phase as position puts the coverage mark at the phase of the last waking: phase
    // 10 after 3 hours awake marks 7.
    AddCase(c, scaledScore, model, awake, L, p);
    if (file)
        file->Row({Fixed(p, 1), Fixed(h, 1), QString::number(r.Grade), QString::number(r.ElNo), QString::number(d),
                   DateField(t), DateField(SleepDayToDate(d)), scoreField, Fixed(model.Alertness, 2),
                   Fixed(model.Circadian, 2), Fixed(model.Homeostatic, 2)});
}

const QString CircadianHeader =
    QStringLiteral("Circadian phase, Repetition hour, Grade, Element No, Day No, RepDate, SleepDate, Score, "
                   "Alertness, Circadian, Homeostatic");

void WriteCircadianTables(TResearchFile &file)
{
    for (int c = 0; c < ResearchCategories; ++c) {
        int phase = 2 * c - 2;
        if (phase < 0)
            phase += 24;
        file.Row({QString::number(phase), Fixed(ResearchSums[c], 2), FormatLongReal(ResearchCounts[c])});
    }
    file.Line();
    file.Line();
    file.Line(CumulativeLine);
    file.Line(QStringLiteral("Circadian phase, Average Grade, Repetition cases"));
    for (int c = 1; c <= 24; ++c) {
        const double cases = ResearchCounts[c];
        // A category without cases prints an average of 0.00, so only its count tells it from a
        // real zero.
        file.Row({QString::number(c), Fixed(cases > 0 ? ResearchSums[c] / cases : 0, 2),
                  FormatLongReal(cases)});
    }
    WriteClosingLines(file);
}

void ComputeCircadianAlertness()
{
    WithResearchFile(QStringLiteral("CircadianAlertness.csv"), [](TResearchFile *file) {
        if (file)
            file->Line(CircadianHeader);
        TRepetitionRecordReader reader;
        TRepHistRecord r;
        while (reader.Next(r)) {
            if (!IsUsableRepetition(r))
                continue;
            // The rounded score goes into both the sum and the row, so the file's rows add up to
            // its totals.
            const int64_t score = Round(100 * Score(r));
            PlaceCircadianCase(r, static_cast<double>(score), QString::number(score), file);
        }
        FinishResearchCategories();
        if (file)
            WriteCircadianTables(*file);
    });
}

// Scores each repetition by how far its result departs from the retrievability the memory model
// predicted, so a category's average shows recall above or below expectation. It needs whole item
// histories for the replay, hence the walk over elements instead of the record reader.
void ComputeCircadianAlertnessR()
{
    WithResearchFile(QStringLiteral("CircadianAlertness.csv"), [](TResearchFile *file) {
        if (file)
            file->Line(CircadianHeader);
        TDatabase &db = HistoryCollection();
        {
            TRecordsScope records(db);
            const int size = db.ItemInfoSize();
            TPassProgress progress(QStringLiteral("Computing circadian performance"), size);
            for (int n = 1; n <= size; ++n) {
                if (n % 5000 == 0) {
                    progress.Box().ShowDone(n);
                    if (progress.Box().Break())
                        break;
                    // The averages must be renewed before the hook runs, since the sums alone have
                    // moved on. The sums are left intact, so adding can continue afterwards.
                    FinishResearchCategories();
                    if (AlertnessGraphHook())
                        AlertnessGraphHook()();
                }
                TItemInfo info;
                db.GetItemInfo(n, info);
                if (info.EType != etItem || info.EStatus == esDeleted)
                    continue;
                TRepHistory history;
                MemoryServices().GetRepetitionHistory(n, history);
                // The replay needs the history from its first repetition; a single record or a
                // history starting later is skipped.
                if (history.size() < 2 || history.first().Repetitions != 1)
                    continue;
                TDSRArray states;
                bool replayed = false;
                for (qsizetype j = 0; j < history.size(); ++j) {
                    const TRepHistRecord &r = history[j];
                    if (!IsUsableRepetition(r))
                        continue;
                    // The replay is put off until a usable repetition turns up, so items without
                    // one do not cost a computation.
                    if (!replayed) {
                        replayed = true;
                        MemoryServices().ComputeDSRHistory(history, states);
                        if (states.isEmpty())
                            break;
                    }
                    // The index j counts all records, skipped ones included, to stay in step with
                    // the states; the replay may give fewer states than records.
                    if (j >= states.size())
                        break;
                    // With a predicted R of 0.9 a success scores +10 and a failure -90, so the
                    // sums can be negative.
                    const double score = 100 * (Success(r) - states[j].R);
                    PlaceCircadianCase(r, score, FormatLongReal(score), file);
                }
            }
        }
        FinishResearchCategories();
        if (file)
            WriteCircadianTables(*file);
    });
}

// ---- Kind 2 ----

void ComputeREMvsRecall()
{
    TRepetitionRecordReader reader;
    TRepHistRecord r;
    while (reader.Next(r)) {
        if (!IsUsableRepetition(r))
            continue;
        const int d = DateToSleepDay(r.RepDate);
        if (d < SleepLog->DayOne || d == 1 || d - 1 > StatisticsDays())
            continue;
        const double m = HourOfDay(DayStatistics(d - 1)._Middle);
        const double h = RepetitionHour(r);
        const TDateTime T = SleepDayToDate(d) + h / 24;
        TDateTime lastWake = -1, lastRetire = -1;
        double lastLength = 0, nightLength = 0, napLength = 0;
        SleepLog->GetSleepStats(T, true, 24, 2.0, lastWake, lastRetire, lastLength, nightLength, napLength);
        // RemCoefficient gives hours and the factor 60 turns them into minutes. Without a valid
        // retiring time the estimate is 0 and the case falls in category 0.
        const double rem = IsSleepDateTime(lastRetire)
                               ? RemCoefficient(HourOfDay(lastRetire), HourOfDay(lastWake), m) * 60
                               : 0;
        ++ResearchCases;
        // Steps of ten minutes: 92 minutes give category 9, and about 240 or more share category
        // 24.
        const int c = static_cast<int>(std::min<int64_t>(Round(rem / 10), 24));
        // A REM case marks only the coverage category of the waking.
        AddCase(c, static_cast<double>(Round(100 * Score(r))), ModelValuesAt(d, h), 0, 0, 0);
    }
    FinishResearchCategories();
}

} // namespace

TAlertnessGraphHook SetAlertnessCGraphHook(TAlertnessGraphHook hook)
{
    // After the swap the parameter holds the former hook, which goes back to the caller so that it
    // can be restored later.
    std::swap(AlertnessGraphHook(), hook);
    return hook;
}

bool IsUsableRepetition(const TRepHistRecord &R)
{
    return R.TheHour <= 200 && R.Grade >= 0 && R.Grade <= 5 && !(R.Repetitions == 1 && R.Lapses == 0)
           && R.ElNo != 0 && R.RepDate != 0;
}

// Averages two REM percentages, one from the phase at waking (A, at most 70) and one from the
// phase at retiring (B, at most 40), and applies the result to the sleep length. With s1 = -4, s2
// = 4 and 8 hours, A is capped at 70, B is about 0.41, and the result is about 2.8 hours.
double RemCoefficient(double RetireHour, double WakeHour, double MiddleHour)
{
    const double s1 = GetPhaseShift(MiddleHour, RetireHour);
    const double s2 = GetPhaseShift(MiddleHour, WakeHour);
    const double len = GetSleepLength(RetireHour, WakeHour);
    const double A = std::min(10 * std::exp(s2 / 2), 70.0);
    const double B = std::min(0.3 * 10 * std::exp(s1 / 2), 40.0);
    return len * ((A + B) / 2) / 100;
}

void AddSleepCoverage(double HoursAwake, double SleepLength, double Position)
{
    // The category of the waking; a value below 0 lies before the start of the cycle and wraps
    // round by 24.
    double x = Position - HoursAwake;
    if (x < 0)
        x += 24;
    int64_t i = std::clamp<int64_t>(Round(x), 0, 24);
    SleepCoverage[static_cast<size_t>(i)] += 1;
    for (;;) {
        // Each whole hour of sleep moves one category back and a remainder is ignored: from x = 0,
        // a sleep of 7.5 hours marks 23 down to 17.
        SleepLength -= 1;
        if (SleepLength < 0)
            return;
        x -= 1;
        i = Round(x);
        if (i < 0)
            i += 24;
        // Still negative after one wrap means the sleep reaches back beyond a full day, and
        // marking stops.
        if (i < 0)
            return;
        SleepCoverage[static_cast<size_t>(i)] += 1;
    }
}

// Reads the sums and counts without changing them, so it can be called on partial data and again
// at the end.
void FinishResearchCategories()
{
    struct TPair {
        const TNumbers &sums;
        TNumbers &averages;
    };
    const TPair pairs[] = {{ResearchSums, RecallAverages},
                           {AlertnessSums, AlertnessAverages},
                           {CircadianSums, CircadianAverages},
                           {HomeostaticSums, HomeostaticAverages},
                           {SleepCoverage, CoverageAverages}};
    for (int c = 0; c < ResearchCategories; ++c) {
        const double n = ResearchCounts[c];
        for (const TPair &pair : pairs)
            pair.averages[c] = n > 0 ? pair.sums[c] / n : NoCasesValue;
    }
    // Recall is left out of the normalisation and keeps its own scale, which FitRecallDecline
    // relies on. The counts serve as weights for the mean and deviation.
    for (TNumbers *averages : {&HomeostaticAverages, &CircadianAverages, &AlertnessAverages, &CoverageAverages}) {
        double mean = 0, sd = 0;
        WeightedMeanAndSD(*averages, ResearchCounts, 24, mean, sd);
        NormalizeThreeSigma(*averages, 24, sd, mean);
    }
    // These two values are overwritten after normalising, so the zeros do not enter the mean or
    // deviation.
    if (!ModelWaking) {
        CoverageAverages[0] = 0;
        CoverageAverages[24] = 0;
    }
}

// Fits a straight line to the logarithm of recall, weighted by cases. Recall is on the scale of 0
// to 100, so an average of 75 enters as about 4.32. The regression returns B, the intercept,
// before A, the slope.
void FitRecallDecline(double &A, double &B)
{
    TNumbers X{}, Y{}, W{};
    for (int i = 1; i <= 20; ++i) {
        X[i] = i;
        W[i] = ResearchCounts[i];
        // A category without cases keeps weight 0, and its NoCasesValue never reaches the
        // logarithm.
        if (ResearchCounts[i] > 0) {
            const double average = RecallAverages[i];
            // The floor of -3 stands in for averages of 0 or less, which have no logarithm, and
            // limits the pull of very small ones.
            Y[i] = average > 0 ? std::max(std::log(average), -3.0) : -3;
        }
    }
    LinearRegressionXY(X, Y, W, 20, B, A);
}

void ComputeSleepResearch(uint8_t Kind)
{
    TWaitCursor cursor;
    TRepHistoryFileScope history;
    ComputeSleepStatistics(false);
    ResearchCases = 0;
    // Only entries 0 to 24 are cleared, and this must happen before any analysis, because AddCase
    // adds to whatever is there.
    for (TNumbers *sums : {&ResearchSums, &AlertnessSums, &CircadianSums, &HomeostaticSums, &SleepCoverage,
                           &ResearchCounts})
        std::fill(sums->begin(), sums->begin() + ResearchCategories, 0.0);
    // Without sleep data (already reported) or history nothing can be placed.
    if (!SleepLog || SleepStatistics.empty() || !RepetitionHistoryFileOpen()) {
        // Run on zero counts, this sets the recall averages to NoCasesValue, so results of an
        // earlier computation do not linger.
        FinishResearchCategories();
        return;
    }
    switch (Kind) {
    case 0:
        ComputeHomeostaticDecline();
        break;
    case 1:
        if (UseRetrievability)
            ComputeCircadianAlertnessR();
        else
            ComputeCircadianAlertness();
        break;
    case 2:
        ComputeREMvsRecall();
        break;
    default:
        break;
    }
}
