// The research computations, their files and the sleep-recall matrix over an
// open collection whose repetition history meets a sleep log of regular
// nights (23:00 to 07:00).
#include "SleepFixture.h"
#include "memory/HistoryFixture.h"

#include "core/dialogs/ProgressBox.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/TextFiles.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/MemoryServices.h"
#include "sleep/research/AlertnessModel.h"
#include "sleep/research/SleepRecallMatrix.h"
#include "sleep/research/SleepResearch.h"
#include "sleep/SleepStatistics.h"
#include "statistics/StatisticsServices.h"

#include <QUrl>
#include <cmath>

namespace {

// Runs the research computations on small, hand-made sleep logs and repetition histories whose
// hours can be checked on paper. The fixture resets the global switches, sums and logs, and puts
// recorders in place of the launcher and the statistics window. A typical test adds nights, then
// repetitions, calls ComputeSleepResearch with a form number (0 wakefulness, 1 circadian phase, 2
// REM), and reads the global category arrays and the exported file. The last tests fill the
// sleep-recall matrix of the memory model, which keeps its counts from one run to the next until
// it is cleared.
constexpr int D = 7700; // Jan 30, 2021

// Notes the position of each refresh in place of a real matrix window. OnRefresh lets a test step
// in while the matrix is still being computed, which is how the break test asks for a stop.
class TMatrixViewRecorder : public TStatisticsWindowServices {
public:
    QList<int> Positions;
    std::function<void(int)> OnRefresh;
    void RefreshMatrixView(int position) override
    {
        Positions << position;
        if (OnRefresh)
            OnRefresh(position);
    }
};

class SleepResearchTest : public HistoryFixture {
protected:
    TRecordingLauncher Launcher;
    TShellLauncher *FOldLauncher = nullptr;
    TMatrixViewRecorder MatrixView;
    TStatisticsServices *FOldStatistics = nullptr;

    // The switches and results are globals, so each test starts by setting them to known values.
    // The former launcher and statistics services are kept, because TearDown must put them back
    // before the recorders in this fixture are destroyed.
    void SetUp() override
    {
        HistoryFixture::SetUp();
        ResetSleepUnit();
        SleepStatistics.clear();
        ModelWaking = false;
        UseRetrievability = false;
        ResearchExport = false;
        MinSleepBlock = 0.2;
        MatrixSubsetFile().clear();
        MemoryModel().ClearSleepRecall();
        FOldLauncher = SetShellLauncher(&Launcher);
        FOldStatistics = SetStatisticsServices(&MatrixView);
        SleepLog = std::make_unique<TSleepClass>();
        SleepLog->DayOne = D;
    }
    void TearDown() override
    {
        SetStatisticsServices(FOldStatistics);
        SetShellLauncher(FOldLauncher);
        ResearchExport = false;
        SleepStatistics.clear();
        MemoryModel().ClearSleepRecall();
        ResetSleepUnit();
    }
    TDateTime T(int day, double hour) const { return SleepDayToDate(day) + hour / 24; }
    void Sleep(int day, double from, int endDay, double to)
    {
        ASSERT_TRUE(SleepLog->AddBlock(day, T(day, from), T(endDay, to)));
    }
    // Nights from 23:00 to 07:00 starting on days first..last, but skip.
    void Nights(int first, int last, int skip = 0)
    {
        // The default skip of 0 leaves out no night, as the days used here lie around 7700.
        for (int d = first; d <= last; ++d)
            if (d != skip)
                Sleep(d, 23, d + 1, 7);
    }
    // The defaults describe an ordinary later repetition. Passing 1 and 0 for the last two
    // arguments makes a memorisation instead, which the research does not count. TheHour is
    // derived from t, so the two agree unless a test changes one of them.
    static TRepHistRecord Rep(int element, TDateTime t, int grade, int repetitions = 3, int lapses = 0)
    {
        TRepHistRecord r;
        ClearRepetitionRecord(r);
        r.ElNo = element;
        r.RepDate = t;
        r.TheHour = HourOfDay(t);
        r.Repetitions = uint16_t(repetitions);
        r.Lapses = uint16_t(lapses);
        r.Grade = int8_t(grade);
        return r;
    }
    // The element's chain made of the records, in order.
    void AddHistory(int element, QList<TRepHistRecord> records)
    {
        int head = 0;
        for (TRepHistRecord &r : records) {
            // Next takes the head as it was before the append, 0 for the first record, so each
            // record points back to the one added before it. The last record is then the head
            // stored for the element.
            r.Next = head;
            AppendRepetitionRecord(r, head);
        }
        SetHead(element, head);
    }
    QStringList FileLines(const QString &name) const
    {
        QString text = QString::fromUtf8(FileBytes(Doubles.ProgramDir() + QStringLiteral("/sleep/") + name));
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        // The closing line end is cut off before the split, which would otherwise give an extra
        // empty entry. Blank lines inside the file stay as empty strings, so the tests can rely on
        // exact line numbers.
        text.chop(2);
        return text.split(QStringLiteral("\r\n"));
    }
    static QString Date(TDateTime t) { return FormatDateTime(QStringLiteral("dd.mmm.yyyy"), t); }
    // The six lines that end both exported files; they are the 6 at the end of the line totals
    // below.
    QStringList ClosingLines(int cases) const
    {
        return {QString(),
                QStringLiteral("Repetition cases checked: %1").arg(cases),
                QString(),
                QString(),
                QStringLiteral("Please review data carefully and compare it with your sleep logs and repetition history"),
                QStringLiteral("Report any problems at ") + SupportAddress(QStringLiteral("help"))
                    + QStringLiteral(" or current Quorvalen support address")};
    }
};

TEST_F(SleepResearchTest, UsableRepetitions)
{
    const TRepHistRecord good = Rep(5, T(D, 10), 4);
    struct Case {
        const char *what;
        std::function<void(TRepHistRecord &)> change;
        bool usable;
    };
    // Each case changes one thing in a fresh copy of a good record, so a wrong result points to a
    // single rule. Repetitions of 1 is not enough to reject a record: with Lapses 0 it is a
    // memorisation, but with Lapses 1 the element had been learned before, and its recall can be
    // judged.
    const Case cases[] = {
        {"as it is", [](TRepHistRecord &) {}, true},
        {"grade 6", [](TRepHistRecord &r) { r.Grade = 6; }, false},
        {"grade -1", [](TRepHistRecord &r) { r.Grade = -1; }, false},
        {"unknown hour", [](TRepHistRecord &r) { r.TheHour = 255; }, false},
        {"memorisation", [](TRepHistRecord &r) { r.Repetitions = 1; }, false},
        {"first repetition after a lapse", [](TRepHistRecord &r) { r.Repetitions = 1, r.Lapses = 1; }, true},
        {"no element", [](TRepHistRecord &r) { r.ElNo = 0; }, false},
        {"no date", [](TRepHistRecord &r) { r.RepDate = 0; }, false},
    };
    for (const Case &c : cases) {
        TRepHistRecord r = good;
        c.change(r);
        EXPECT_EQ(IsUsableRepetition(r), c.usable) << c.what;
    }
}

TEST_F(SleepResearchTest, RemCoefficientAndCoverageMarks)
{
    // The 8 is the length from 23:00 to 07:00 across midnight. The factor is (70 + 3 * 0.135) / 2
    // = 35.2 percent, and 8 * 0.352 gives about 2.82 hours.
    EXPECT_NEAR(RemCoefficient(23, 7, 3), 8 * ((70 + 3 * std::exp(-2.0)) / 2) / 100, 1e-12);
    EXPECT_NEAR(RemCoefficient(23, 7, 3), 2.82, 0.005);
    struct Case {
        double awake, length, position;
        QList<int> marks;
    };
    // The sleep ends at position - awake and starts length hours earlier, on a circle of 24 hours.
    // In the second case it ends at 1 - 2 = -1, which is 23, and starts at -6, which is 18, so 18
    // to 23 are marked. A length of -1 marks just the end of the sleep, here 4 - 4 = 0.
    const Case cases[] = {
        {5, 3.5, 8, {0, 1, 2, 3}},
        {2, 5, 1, {18, 19, 20, 21, 22, 23}},
        {4, -1, 4, {0}},
    };
    for (const Case &c : cases) {
        SleepCoverage.fill(0);
        AddSleepCoverage(c.awake, c.length, c.position);
        QList<int> marks;
        for (int i = 0; i < ResearchCategories; ++i) {
            // One call may add at most 1 to a category, even where the sleep starts or ends within
            // it.
            EXPECT_LE(SleepCoverage[i], 1);
            if (SleepCoverage[i] > 0)
                marks << i;
        }
        EXPECT_EQ(marks, c.marks) << c.awake << " " << c.length << " " << c.position;
    }
}

TEST_F(SleepResearchTest, FinishingTurnsSumsIntoNormalisedAverages)
{
    // SetUp does not clear these sums, so figures left by an earlier test have to be removed
    // before the test fills in its own.
    for (TNumbers *a : {&ResearchSums, &AlertnessSums, &CircadianSums, &HomeostaticSums, &SleepCoverage,
                        &ResearchCounts})
        a->fill(0);
    for (int c = 1; c <= 24; ++c) {
        // With two cases in a category the averages come out as c itself for the homeostatic level
        // and 100 * exp(-0.05 * c) for recall.
        ResearchCounts[c] = 2;
        HomeostaticSums[c] = 2 * c;
        ResearchSums[c] = 2 * 100 * std::exp(-0.05 * c);
    }
    ResearchCounts[5] = 0;
    ResearchCounts[6] = 4; // keeps the weighted mean at the plain one
    // The sums of category 6 are doubled along with its count, so its averages stay the same and
    // only its weight grows.
    ResearchSums[6] *= 2;
    HomeostaticSums[6] *= 2;
    FinishResearchCategories();
    EXPECT_EQ(RecallAverages[0], NoCasesValue);
    EXPECT_EQ(RecallAverages[5], NoCasesValue);
    EXPECT_EQ(HomeostaticAverages[0], NoCasesValue); // entry 0 is not normalised
    EXPECT_EQ(CoverageAverages[0], 0);
    EXPECT_EQ(CoverageAverages[24], 0);
    // The weighted mean and SD of c over the categories with cases, mapped so
    // that mean - 3 SD is 0 and mean + 3 SD is 1.
    double n = 0, sum = 0;
    // Category 5 adds nothing and category 6 counts double, so n is 48 and sum is 602, which gives
    // a mean of about 12.54.
    for (int c = 1; c <= 24; ++c)
        n += ResearchCounts[c], sum += ResearchCounts[c] * c;
    const double mean = sum / n;
    double variance = 0;
    for (int c = 1; c <= 24; ++c)
        variance += ResearchCounts[c] * (c - mean) * (c - mean);
    // A category without cases enters the SD with its no-cases value at
    // weight 0.
    const double sd = std::sqrt(variance / n);
    for (int c : {1, 12, 24})
        EXPECT_NEAR(HomeostaticAverages[c], (c - (mean - 3 * sd)) / (6 * sd), 1e-12) << c;

    // Recall falling 5% an hour over categories that all have cases.
    ResearchCounts[5] = 2;
    // Fills the gap at category 5 with the value of the same curve. The sums must have survived
    // the first FinishResearchCategories call, because the second one starts from them again.
    ResearchSums[5] = 2 * 100 * std::exp(-0.25);
    FinishResearchCategories();
    double A = 0, B = 0;
    FitRecallDecline(A, B);
    // The line is fitted to the logarithm of recall: ln(100 * exp(-0.05 * c)) = -0.05 * c + ln
    // 100. Hence A is the hourly decline and B the logarithm of recall at hour 0.
    EXPECT_NEAR(A, -0.05, 1e-9);
    EXPECT_NEAR(B, std::log(100.0), 1e-9);
}

TEST_F(SleepResearchTest, HoursSinceWakingWriteTheHomeostaticFile)
{
    // Leaving out the night of D + 6 makes the waking at 07:00 on that day the last one before the
    // repetition at 13:00 on D + 7. That is 30 hours, which are counted in the last category, 24.
    Nights(D - 1, D + 10, D + 6);
    Sleep(D + 4, 12, D + 4, 12 + 10.0 / 60); // a 10-minute nap
    const int e = NewElement(etItem, esMemorized);
    const QList<TRepHistRecord> records = {
        Rep(e, T(D + 3, 10), 4),          // 3 hours after waking
        Rep(e, T(D + 3, 10.5), 1),        // the same hour, failed
        Rep(e, T(D + 7, 13), 5),          // 30 hours after the last waking
        Rep(e, T(D + 4, 13), 4),          // after the nap: skipped
        Rep(e, T(D + 3, 11), 6),          // not a grade
        Rep(e, T(D + 3, 11), 4, 1, 0),    // memorisation
        Rep(e, T(D - 5, 11), 4),          // before the sleep log
    };
    WriteHistory(records);
    ResearchExport = true;
    ComputeSleepResearch(0);
    ResearchExport = false;

    EXPECT_EQ(ResearchCases, 3);
    // Two of the three cases share category 3. Grade 4 scores 100 and grade 1 scores 0, so their
    // average is 50.
    EXPECT_EQ(ResearchCounts[3], 2);
    EXPECT_EQ(ResearchCounts[24], 1);
    EXPECT_EQ(RecallAverages[3], 50);
    EXPECT_EQ(RecallAverages[24], 100);
    EXPECT_EQ(RecallAverages[5], NoCasesValue);

    const QStringList lines = FileLines(QStringLiteral("HomeostaticDeclineInAlertness.csv"));
    // One heading, three cases, four lines of titles, 25 categories from 0 to 24 and six closing
    // lines. Category c is therefore at lines[8 + c], and the closing lines start at 33.
    ASSERT_EQ(lines.size(), 1 + 3 + 4 + 25 + 6);
    EXPECT_EQ(lines[0], QStringLiteral("Waking hour, Repetition hour, Wakefulness, Sleep length, Grade, Day No, "
                                       "RepDate, SleepDate, Score, eFI, Alertness, Circadian, Homeostatic, Element"));
    const int d = D + 3;
    const QStringList row = lines[1].split(QLatin1Char(','));
    ASSERT_EQ(row.size(), 14);
    EXPECT_EQ(row.mid(0, 10), (QStringList{"7.0", "10.0", "3.0", "8.0", "4", QString::number(d), Date(T(d, 10)),
                                           Date(SleepDayToDate(d)), "100", "1.000"}));
    EXPECT_EQ(row[10], QString::number(1 - SleepPropensity(d, 10), 'f', 2));
    EXPECT_EQ(row[12], QString::number(HomeostaticLevel(d, 10), 'f', 2));
    // Commas in the element's description are turned into full stops, as a comma would add a
    // column to the row.
    EXPECT_EQ(row[13], Db->ElementDescription(e).replace(QLatin1Char(','), QLatin1Char('.')));
    // The wakefulness is written as 24.0, not 30.0: the limit applies to the exported value as
    // well as to the category.
    EXPECT_EQ(lines[3].section(QLatin1Char(','), 0, 4), QStringLiteral("7.0,13.0,24.0,8.0,5"));
    EXPECT_EQ(lines.mid(4, 4), (QStringList{QString(), QString(),
                                            "------------------- Cumulative data ---------------------",
                                            "Hours of wakefulness, Average Grade, Repetition cases"}));
    EXPECT_EQ(lines[8], QStringLiteral("0, N/A, 0"));
    EXPECT_EQ(lines[8 + 3], QStringLiteral("3,50.00,2"));
    EXPECT_EQ(lines[8 + 5], QStringLiteral("5, N/A, 0"));
    EXPECT_EQ(lines[8 + 24], QStringLiteral("24,100.00,1"));
    EXPECT_EQ(lines.mid(33), ClosingLines(3));
    ASSERT_EQ(Launcher.Opened.size(), 1);
    EXPECT_TRUE(Launcher.Opened[0].toLocalFile().endsWith(QStringLiteral("sleep/HomeostaticDeclineInAlertness.csv")));

    // Without the switch nothing is written or opened.
    QFile::remove(Doubles.ProgramDir() + QStringLiteral("/sleep/HomeostaticDeclineInAlertness.csv"));
    // The count is 3 again and not 6, because each run starts its sums anew, unlike the
    // sleep-recall matrix.
    ComputeSleepResearch(0);
    EXPECT_EQ(ResearchCases, 3);
    EXPECT_FALSE(QFile::exists(Doubles.ProgramDir() + QStringLiteral("/sleep/HomeostaticDeclineInAlertness.csv")));
    EXPECT_EQ(Launcher.Opened.size(), 1);
}

TEST_F(SleepResearchTest, CircadianPhaseAndRemCategories)
{
    Nights(D - 1, D + 10);
    const int e = NewElement(etItem, esMemorized);
    // With waking at 07:00 the repetitions at 10:00 and 10:15 both fall in phase 3, and the one at
    // 15:00 falls in phase 8.
    WriteHistory({Rep(e, T(D + 3, 10), 4), Rep(e, T(D + 3, 10.25), 1), Rep(e, T(D + 5, 15), 3)});
    ResearchExport = true;
    ComputeSleepResearch(1);
    ResearchExport = false;
    EXPECT_EQ(ResearchCases, 3);
    EXPECT_EQ(ResearchCounts[3], 2);
    EXPECT_EQ(ResearchCounts[8], 1);
    EXPECT_EQ(CoverageAverages[0], 0);
    EXPECT_EQ(CoverageAverages[24], 0);

    const QStringList lines = FileLines(QStringLiteral("CircadianAlertness.csv"));
    // One heading, three cases, a block of 25 lines, four lines of titles, 24 phases and six
    // closing lines. The last table leaves out phase 0, so phase c is at lines[32 + c] and the
    // closing lines start at 57.
    ASSERT_EQ(lines.size(), 1 + 3 + 25 + 4 + 24 + 6);
    EXPECT_EQ(lines[0], QStringLiteral("Circadian phase, Repetition hour, Grade, Element No, Day No, RepDate, "
                                       "SleepDate, Score, Alertness, Circadian, Homeostatic"));
    EXPECT_EQ(lines[1].section(QLatin1Char(','), 0, 7),
              QStringLiteral("3.0,10.0,4,%1,%2,%3,%4,100").arg(e).arg(D + 3).arg(Date(T(D + 3, 10)),
                                                                             Date(SleepDayToDate(D + 3))));
    EXPECT_EQ(lines[4], QStringLiteral("22,0.00, 0.00000000000000E+0000"));
    EXPECT_EQ(lines[4 + 3], QStringLiteral("4,100.00, 2.00000000000000E+0000"));
    EXPECT_EQ(lines.mid(29, 4), (QStringList{QString(), QString(),
                                             "------------------- Cumulative data ---------------------",
                                             "Circadian phase, Average Grade, Repetition cases"}));
    EXPECT_EQ(lines[33], QStringLiteral("1,0.00, 0.00000000000000E+0000"));
    EXPECT_EQ(lines[33 + 2], QStringLiteral("3,50.00, 2.00000000000000E+0000"));
    EXPECT_EQ(lines.mid(57), ClosingLines(3));

    // The REM estimate of the night before: 23:00 to 07:00 around a middle
    // at 03:00 gives 2.82 hours, category 17.
    ComputeSleepResearch(2);
    EXPECT_EQ(ResearchCases, 3);
    // 2.82 hours are about 169 minutes, and the categories are ten minutes wide. The nights are
    // all alike, so the three cases meet in one category.
    EXPECT_EQ(ResearchCounts[17], 3);
    EXPECT_EQ(SleepCoverage[0], 3);
    // Grades 4, 1 and 3 score 100, 0 and 100: grade 3 already counts as recalled.
    EXPECT_EQ(RecallAverages[17], 200.0 / 3);
}

// The memory model's replay as the retrievability form sees it: every record
// at the same retrievability, counting the replays.
class TFixedReplay : public TMemoryModelServices {
public:
    double R = 0.75;
    int Replays = 0;
    void ComputeDSRHistory(const TRepHistory &records, TDSRArray &states) override
    {
        ++Replays;
        // The replay gives one state for each record, in the same order and with the same date, so
        // a repetition can be matched with the recall expected at that moment.
        states.clear();
        for (const TRepHistRecord &r : records) {
            TDSRRecord state;
            state.Date = r.RepDate;
            state.R = R;
            states << state;
        }
    }
};

TEST_F(SleepResearchTest, TheRetrievabilityFormScoresSuccessLessTheExpectedRecall)
{
    Nights(D - 1, D + 10);
    const int item = NewElement(etItem, esMemorized);
    const int topic = NewElement(etTopic, esMemorized);
    const int single = NewElement(etItem, esMemorized);
    // The three histories differ in what makes them fit for a replay. The item starts with its
    // memorisation, the second element has the same start but is a topic, and the third is an item
    // whose memorisation is absent.
    AddHistory(item, {Rep(item, T(D + 2, 9), 4, 1, 0), Rep(item, T(D + 3, 10), 4, 2, 0),
                      Rep(item, T(D + 5, 15), 1, 3, 0)});
    AddHistory(topic, {Rep(topic, T(D + 2, 9), 4, 1, 0), Rep(topic, T(D + 3, 10), 4, 2, 0)});
    AddHistory(single, {Rep(single, T(D + 3, 10), 4, 2, 0)});
    TFixedReplay replay;
    TMemoryServices *old = SetMemoryServices(&replay);
    UseRetrievability = true;
    ResearchExport = true;
    ComputeSleepResearch(1);
    ResearchExport = false;
    // The replay object is local to this test, so the former services must be back before it goes
    // out of scope.
    SetMemoryServices(old);

    // Only the item with a history from its memorisation is replayed, once.
    EXPECT_EQ(replay.Replays, 1);
    EXPECT_EQ(ResearchCases, 2);
    // A case scores its result less 100 * R. With R at 0.75, grade 4 gives 100 - 75 = 25 and grade
    // 1 gives 0 - 75 = -75. The memorisation is replayed but not counted as a case.
    EXPECT_EQ(ResearchSums[3], 25);
    EXPECT_EQ(ResearchSums[8], -75);
    const QStringList lines = FileLines(QStringLiteral("CircadianAlertness.csv"));
    ASSERT_EQ(lines.size(), 1 + 2 + 25 + 4 + 24 + 6);
    EXPECT_EQ(lines[1].section(QLatin1Char(','), 7, 7), QStringLiteral(" 2.50000000000000E+0001"));
    EXPECT_EQ(lines[2].section(QLatin1Char(','), 7, 7), QStringLiteral("-7.50000000000000E+0001"));
}

TEST_F(SleepResearchTest, LongRealForm)
{
    EXPECT_EQ(FormatLongReal(120), QStringLiteral(" 1.20000000000000E+0002"));
    EXPECT_EQ(FormatLongReal(-0.5), QStringLiteral("-5.00000000000000E-0001"));
    EXPECT_EQ(FormatLongReal(0), QStringLiteral(" 0.00000000000000E+0000"));
    // The width is fixed at 23: a sign or space, one digit, the point, 14 decimals, E, the sign of
    // the exponent and its four digits.
    EXPECT_EQ(FormatLongReal(123456789.0).size(), 23);
}

// ---- The sleep-recall matrix ----

TEST_F(SleepResearchTest, SleepRecallCellsAndASecondPassDoublingTheCounts)
{
    Nights(D - 1, D + 5);
    Sleep(D + 7, 2 + 50.0 / 60, D + 7, 3 + 10.0 / 60); // 20 minutes: the day's waking, no episode
    const int a = NewElement(etItem, esMemorized);
    const int b = NewElement(etItem, esMemorized);
    // a: a repetition, a lapse, then learning from the start again.
    AddHistory(a, {Rep(a, T(D + 2, 10), 4), Rep(a, T(D + 3, 10), 2, 1, 1), Rep(a, T(D + 4, 10), 4, 1, 0)});
    // The repetition at 13:10 on D + 7 comes 10 hours after the short sleep that ended at 03:10,
    // but 30 hours after the night that ended at 07:00 on D + 6. The two indices of a cell thus
    // measure different things, and this record keeps them apart.
    AddHistory(b, {Rep(b, T(D + 7, 13 + 10.0 / 60), 3), Rep(b, T(D + 4, 10), 4)});
    TMemoryModel &model = MemoryModel();
    ComputeSleepRecallMatrix();
    // 3 hours after the day's waking and after the last sleep: cell (4, 4).
    EXPECT_EQ(model.SleepRecallCases[SleepIndex(4, 4)], 3);
    EXPECT_NEAR(model.SleepRecall[SleepIndex(4, 4)], 2.0 / 3, 1e-12);
    // 10 hours after the day's waking, 30 after the last episode: (11, 24).
    EXPECT_EQ(model.SleepRecallCases[SleepIndex(11, 24)], 1);
    EXPECT_EQ(model.SleepRecall[SleepIndex(11, 24)], 1);
    int total = 0;
    for (int32_t n : model.SleepRecallCases)
        total += n;
    EXPECT_EQ(total, 4);
    EXPECT_EQ(MatrixView.Positions, (QList<int>{1, 2}));

    // The matrix is not cleared between runs, so the same history is added once more. Counts
    // double, while recall is a mean over the cases and stays as it was.
    ComputeSleepRecallMatrix();
    EXPECT_EQ(model.SleepRecallCases[SleepIndex(4, 4)], 6);
    EXPECT_NEAR(model.SleepRecall[SleepIndex(4, 4)], 2.0 / 3, 1e-12);
    EXPECT_EQ(model.SleepRecallCases[SleepIndex(11, 24)], 2);
    EXPECT_EQ(model.SleepRecall[SleepIndex(11, 24)], 1);
}

TEST_F(SleepResearchTest, ABreakAsksWhetherToContinueAndKeepsWhatWasAdded)
{
    Nights(D - 1, D + 5);
    QList<int> items;
    for (int i = 0; i < 3; ++i) {
        items << NewElement(etItem, esMemorized);
        AddHistory(items.last(), {Rep(items.last(), T(D + 2, 10), 4)});
    }
    // Asks for a stop during the first refresh only. The question still returns for later
    // elements, as the expected lists show, so one answer of Yes does not settle the matter for
    // the whole run.
    MatrixView.OnRefresh = [](int position) {
        if (position == 1 && ProgressBox)
            ProgressBox->Quit = true;
    };
    struct Case {
        QStringList answers;
        QStringList questions;
        int cases;
    };
    // Cancel at the first question leaves the matrix empty. Yes and then No ends the run after one
    // element, and Yes to storing keeps its case. Yes throughout adds the cases of the three
    // items.
    const Case cases[] = {
        {{"Cancel"}, {"Continue iterations?"}, 0},
        {{"Yes", "No", "Yes"}, {"Continue iterations?", "Continue iterations?", "Store results?"}, 1},
        {{"Yes", "Yes", "Yes"}, {"Continue iterations?", "Continue iterations?", "Continue iterations?"}, 3},
    };
    for (const Case &c : cases) {
        // Both the matrix and the recorded questions add up over runs, so they are emptied to let
        // each case be checked by itself.
        MemoryModel().ClearSleepRecall();
        Messages.Texts.clear();
        for (const QString &answer : c.answers)
            Messages.Answer(answer);
        ComputeSleepRecallMatrix();
        EXPECT_EQ(Messages.Texts, c.questions);
        EXPECT_EQ(MemoryModel().SleepRecallCases[SleepIndex(4, 4)], c.cases) << c.answers.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
