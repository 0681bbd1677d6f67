// The older algorithm's optimisation record, its categories and the outcome
// of a repetition on the working copy.
#include "memory/older/OlderAlgorithm.h"
#include "memory/older/OptimizationRecord.h"

#include "core/numeric/RandomNumbers.h"
#include "core/numeric/Real48.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(OptimizationRecord, FreshRecordBytes)
{
    TServiceDoubles doubles;
    TMessageRecorder messages;
    QByteArray bytes(OptimizationRecordSize, '\x5A');
    CreateOptimizationRecord(bytes);
    ASSERT_EQ(bytes.size(), 18876);
    const char *p = bytes.constData();
    const auto word = [p](int offset) { return GetLE<uint16_t>(p + offset); };
    // OFM and RFM alike: the first interval without lapses 2.484 days, then
    // falling with each lapse; row 1 (A-Factor 1.2) grows by 1.2 in every
    // column; row 2 by 1.5 and 1.35 in columns 2 and 3.
    for (int matrix : {0, 800}) {
        EXPECT_EQ(word(matrix + 0), 2484);
        EXPECT_EQ(word(matrix + 20 * 2), 2347); // e^0.853 after one lapse
        for (int c = 2; c <= 20; ++c)
            EXPECT_EQ(word(matrix + (c - 1) * 2), 1200) << c;
        EXPECT_EQ(word(matrix + (20 + 1) * 2), 1500);
        EXPECT_EQ(word(matrix + (20 + 2) * 2), 1350);
        EXPECT_EQ(word(matrix + (19 * 20 + 19) * 2), 1500); // (6.9 - 1.2) / 19 + 1.2
    }
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(word(1600 + 2 * i), 0) << "cases " << i;
    for (int c = 2; c <= 20; ++c) {
        EXPECT_EQ(word(2400 + 2 * (c - 2)), 10000);
        EXPECT_EQ(word(2438 + 2 * (c - 2)), 1);
    }
    EXPECT_EQ(bytes.mid(2476, 16000), QByteArray(16000, '\0'));
    // The first-grade graph by A-Factor category: 0.267 at 1.2, limited to 5
    // at 6.9; one case each.
    EXPECT_NEAR(Real48ToDouble(p + 18476), 5.2 - std::exp(-0.67 * 1.2 + 2.4), 1e-9);
    EXPECT_NEAR(Real48ToDouble(p + 18476), 0.267, 0.001);
    EXPECT_EQ(Real48ToDouble(p + 18476 + 19 * 6), 5);
    for (int c = 1; c <= 20; ++c)
        EXPECT_EQ(word(18596 + 2 * (c - 1)), 1);
    // The grade by forgetting index: 18 slots from 4.8 down to 3.3.
    EXPECT_NEAR(Real48ToDouble(p + 18636), 4.8, 1e-9);
    EXPECT_NEAR(Real48ToDouble(p + 18636 + 9 * 6), 3.95, 1e-9);
    EXPECT_NEAR(Real48ToDouble(p + 18636 + 17 * 6), 3.3, 1e-9);
    EXPECT_EQ(bytes.mid(18636 + 18 * 6, 12 * 6), QByteArray(72, '\0'));
    EXPECT_EQ(word(18816 + 17 * 2), 1);
    EXPECT_EQ(bytes.mid(18816 + 18 * 2, 24), QByteArray(24, '\0'));
    // Every byte is the default's: a record made from zeros is the same.
    QByteArray fromZeros(OptimizationRecordSize, '\0');
    CreateOptimizationRecord(fromZeros);
    EXPECT_EQ(fromZeros, bytes);
    QByteArray sized;
    CreateOptimizationRecord(sized);
    EXPECT_EQ(sized, bytes);
    EXPECT_EQ(messages.Shown(), 0);

    // The accessors read the same places.
    TOptimizationRecord record(bytes);
    EXPECT_EQ(record.Cell(TOptimizationMatrix::OFM, 2, 3), 1350);
    EXPECT_EQ(record.DFM(20), 10000);
    EXPECT_NEAR(record.FIGradeGraph(18), 3.3, 1e-9);
    record.SetRetCases(20, 20, 20, 7);
    EXPECT_EQ(bytes.at(10476 + 7999), 7);
    EXPECT_THROW(record.Cell(TOptimizationMatrix::RFM, 21, 1), ERangeError);
    EXPECT_THROW(record.DFM(1), ERangeError);
}

TEST(OptimizationRecord, Categories)
{
    TServiceDoubles doubles;
    TMessageRecorder messages;
    const struct {
        double aFactor;
        int category;
    } items[] = {{1.0, 1}, {1.2, 1}, {1.4999999, 2}, {6.9, 20}, {12, 20}};
    for (const auto &c : items)
        EXPECT_EQ(AFactorCategory(1, c.aFactor), c.category) << c.aFactor;
    EXPECT_DOUBLE_EQ(AFactorFromCategory(1, 1), 1.2);
    EXPECT_DOUBLE_EQ(AFactorFromCategory(20, 1), 6.9);
    EXPECT_DOUBLE_EQ(AFactorFromCategory(1, 0), (1.01 + 1.0 / 2000 + 1.01) / 2);
    EXPECT_DOUBLE_EQ(AFactorFromCategory(20, 0), (6859.0 / 2000 + 1.01 + 8000.0 / 2000 + 1.01) / 2);
    for (int c = 1; c <= 20; ++c)
        EXPECT_EQ(AFactorCategory(1, AFactorFromCategory(c, 1)), c);
    // Row 1 spans 1.05 to 2 (Trunc of its A-Factor 1.2 is 1); column 1 is in
    // days.
    EXPECT_DOUBLE_EQ(UFactorFromCategory(1, 2, 1), 1.05);
    EXPECT_DOUBLE_EQ(UFactorFromCategory(1, 2, 20), 2);
    EXPECT_DOUBLE_EQ(UFactorFromCategory(20, 5, 20), 7); // Trunc 6.9 = 6
    EXPECT_EQ(UFactorFromCategory(3, 1, 7), 7);
    EXPECT_EQ(UFactorCategory(1, 2, 9), 20);
    EXPECT_EQ(UFactorCategory(1, 2, 0.5), 1);
    EXPECT_EQ(UFactorCategory(1, 2, 1.5), 10); // 0.45 / 0.95 x 19 = 9
    EXPECT_EQ(UFactorCategory(4, 1, 11), 11);
    EXPECT_NEAR(TheoreticalOFactor(1, 1), 2.4843, 1e-4);
    EXPECT_DOUBLE_EQ(TheoreticalOFactor(5, 2), 2.4);
    EXPECT_DOUBLE_EQ(TheoreticalOFactor(5, 5), 1.5);
    EXPECT_EQ(FirstGradeFromAFactor(6.9, -0.67, 2.4), 5);
    EXPECT_EQ(messages.Shown(), 0);

    // Categories outside 1..20 are reported and give the neutral values.
    EXPECT_EQ(AFactorFromCategory(0, 1), 3);
    EXPECT_EQ(AFactorFromCategory(21, 0), 3);
    EXPECT_EQ(UFactorFromCategory(1, 2, 21), 2);
    EXPECT_EQ(UFactorCategory(0, 2, 1.5), 1);
    EXPECT_EQ(TheoreticalOFactor(21, 1), 1.2);
    ASSERT_EQ(messages.Shown(), 5);
    EXPECT_TRUE(messages.Texts[0].startsWith("Cannot convert item A-Factor category value\r\n"));
    EXPECT_TRUE(messages.Texts[1].startsWith("Cannot convert topic A-Factor category value\r\n"));
    EXPECT_TRUE(messages.Texts[2].startsWith("Cannot convert U-Factor category\r\n"));
    EXPECT_EQ(messages.Texts[3], "Cannot compute U-Factor");
    EXPECT_TRUE(messages.Texts[4].startsWith("Cannot compute theoretical O-Factor\r\n"));
}

// A collection's record held as the open collection holds it.
class OlderAlgorithm : public ::testing::Test {
protected:
    OlderAlgorithm()
    {
        CreateOptimizationRecord(Record);
        AllocateOptimizationRecord(Record);
    }
    ~OlderAlgorithm() override
    {
        if (OptimizationRecordAllocated())
            FreeOptimizationRecord();
    }
    // An item repeated 4 times without lapses, last on day 100 for 10 days,
    // graded on day 112.
    static TItemOptimizationData Outcome(int grade)
    {
        TItemOptimizationData d;
        InitOptimizationData(5, d);
        d.Today = 112;
        d.TheGrade = int8_t(grade);
        d.TheFirstGrade = 4;
        d.LastRepetition = 100;
        d.OldInterval = 10;
        d.Repetitions = 4;
        d.AFactor = 2.5;
        d.UFactor = 2;
        d.RequestedFI = 10;
        d.NewInterval = -1;
        return d;
    }

    TServiceDoubles Doubles;
    TMessageRecorder Messages;
    QByteArray Record;
};

TEST_F(OlderAlgorithm, OutcomeCounters)
{
    const struct {
        const char *name;
        int grade, repetitions, lapses;
        int newRepetitions, newLapses, clampedRepetitions, clampedLapses;
    } cases[] = {
        {"pass", 4, 4, 0, 5, 0, 4, 0},
        {"failure at the fifth repetition with 3 lapses", 1, 5, 3, 1, 4, 5, 3},
        {"failure at memorising is no lapse", 0, 0, 0, 1, 0, 0, 0},
        {"counts beyond the matrices", 2, 30, 25, 1, 26, 20, 19},
        {"a pass beyond them", 5, 30, 25, 31, 25, 20, 19},
        {"memorising", 8, 0, 0, 1, 0, 0, 0},
    };
    for (const auto &c : cases) {
        TItemOptimizationData d = Outcome(c.grade);
        d.Repetitions = uint16_t(c.repetitions);
        d.Lapses = uint16_t(c.lapses);
        ComputeRepetitionParameters(d);
        EXPECT_EQ(d.NewRepetitions, c.newRepetitions) << c.name;
        EXPECT_EQ(d.NewLapses, c.newLapses) << c.name;
        EXPECT_EQ(d.Repetitions, c.clampedRepetitions) << c.name;
        EXPECT_EQ(d.Lapses, c.clampedLapses) << c.name;
        EXPECT_EQ(d.LastRepetition, 112) << c.name;
        EXPECT_EQ(d.RepetitionsCategory == 1, c.repetitions == 0) << c.name;
        EXPECT_GE(d.NewInterval, 1) << c.name;
        EXPECT_EQ(d.NI16, d.NewInterval) << c.name;
    }
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(OlderAlgorithm, OutcomeIntervalsAndFactors)
{
    // 12 days used of 10 scheduled: the U-Factor includes the interval used.
    TItemOptimizationData d = Outcome(4);
    ComputeRepetitionParameters(d);
    EXPECT_EQ(d.UsedInterval, 12);
    EXPECT_DOUBLE_EQ(d.UFactor, 12.0 / 10 * 2);
    EXPECT_EQ(d.TheFirstGrade, 4);

    // The first repetition after memorising keeps its grade as the first
    // grade; an interval of 0 counts as 1 for the U-Factor.
    d = Outcome(2);
    d.Repetitions = 1;
    d.OldInterval = 0;
    d.UsedInterval = 0;
    ComputeRepetitionParameters(d);
    EXPECT_EQ(d.TheFirstGrade, 2);
    EXPECT_EQ(d.OldInterval, 1);
    EXPECT_EQ(d.UsedInterval, 0) << "not measured without a scheduled interval";
    EXPECT_EQ(d.UFactor, 0);

    // Memorising: nothing to measure.
    d = Outcome(8);
    d.Repetitions = 0;
    d.OldInterval = 0;
    d.UFactor = 0;
    ComputeRepetitionParameters(d);
    EXPECT_EQ(d.OldInterval, 0);
    EXPECT_EQ(d.UFactor, 0);
    EXPECT_EQ(d.NewRepetitions, 1);
    EXPECT_EQ(d.NewLapses, 0);
    EXPECT_DOUBLE_EQ(d.NewUFactor, d.NewInterval);
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_EQ(TemporaryOptimizationRecord(), Record) << "memorising teaches the matrices nothing";
}

// Grading twice before the commit: each outcome starts from the committed
// record, also when the record changed after the last commit (a reset of the
// matrices), so that the commit never writes an older copy back.
TEST_F(OlderAlgorithm, EveryOutcomeStartsFromTheCommittedRecord)
{
    SetRandomForTesting([] { return 0.25; });
    TItemOptimizationData alone = Outcome(4);
    ComputeRepetitionParameters(alone);
    const QByteArray learned = TemporaryOptimizationRecord();
    EXPECT_NE(learned, Record);

    TItemOptimizationData first = Outcome(2);
    ComputeRepetitionParameters(first);
    EXPECT_TRUE(TemporaryRecordChanged());
    TItemOptimizationData second = Outcome(4);
    ComputeRepetitionParameters(second);
    EXPECT_EQ(TemporaryOptimizationRecord(), learned);
    EXPECT_EQ(second.NewRepetitions, 5);
    EXPECT_EQ(second.NewLapses, 0);
    EXPECT_EQ(second.NewInterval, alone.NewInterval);
    EXPECT_EQ(second.NewAFactor, alone.NewAFactor);

    CommitOptimizationRecord(second);
    EXPECT_FALSE(TemporaryRecordChanged());
    EXPECT_EQ(Record, learned);
    CreateOptimizationRecord(Record); // the collection resets its record
    TItemOptimizationData next = Outcome(4);
    ComputeRepetitionParameters(next);
    EXPECT_EQ(TemporaryOptimizationRecord(), learned) << "learned once from the reset record";
    SetRandomForTesting({});
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(OlderAlgorithm, CommitMakesTheNewValuesCurrent)
{
    TItemOptimizationData d = Outcome(1);
    ComputeRepetitionParameters(d);
    d.NewInterval = 3;
    d.NewUFactor = 1.5;
    d.NewAFactor = 2.2;
    CommitOptimizationRecord(d);
    EXPECT_EQ(d.Repetitions, 1);
    EXPECT_EQ(d.Lapses, 1);
    EXPECT_EQ(d.OldInterval, 3);
    EXPECT_EQ(d.AFactor, 2.2);
    EXPECT_EQ(d.UFactor, 1.5);
    EXPECT_EQ(d.LastRepetition, 112);
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(OlderAlgorithm, WorkingCopyIsHeldOnce)
{
    QByteArray other(OptimizationRecordSize, '\x22');
    AllocateOptimizationRecord(other);
    EXPECT_EQ(Messages.Texts, QStringList{"Optimization memory already allocated"});
    EXPECT_EQ(TemporaryOptimizationRecord(), Record);
    FreeOptimizationRecord();
    EXPECT_FALSE(OptimizationRecordAllocated());
    EXPECT_TRUE(TemporaryOptimizationRecord().isEmpty());
    FreeOptimizationRecord();
    EXPECT_EQ(Messages.Last(), "Optimization memory must be allocated before calling FreeOptimizationRecord");

    // A collection object that goes away while open lets go of its record
    // only.
    AllocateOptimizationRecord(Record);
    ReleaseOptimizationRecord(other);
    EXPECT_TRUE(OptimizationRecordAllocated());
    ReleaseOptimizationRecord(Record);
    EXPECT_FALSE(OptimizationRecordAllocated());
    EXPECT_EQ(Messages.Shown(), 2);
}

// A collection that a static holds lets go of its record when the process
// ends, after the statics made later are gone: the working copy must still
// be there for it, and the process ends cleanly.
TEST(OptimizationRecordLifetime, ARecordLetGoAtExitEndsTheProcessCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            struct THolder {
                QByteArray Record = QByteArray(OptimizationRecordSize, '\x11');
                ~THolder() { ReleaseOptimizationRecord(Record); }
            };
            static THolder holder; // made before the working copy is
            AllocateOptimizationRecord(holder.Record);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(OlderAlgorithmReports, UninitializedOutcome)
{
    TServiceDoubles doubles;
    TMessageRecorder messages;
    TItemOptimizationData d;
    InitOptimizationData(42, d);
    d.AFactor = 0.0000012345;
    d.Today = 300;
    d.LastRepetition = 290;
    d.OldInterval = 7;
    d.Repetitions = 3;
    d.Cases = 9;
    ReportUninitializedOptimizationData(d);
    EXPECT_EQ(messages.Texts, QStringList{"CommitItemOptimizationData on uninitialized data:\r\nAF=0\r\nToday=300\r\n"
                                          "Grade=11\r\nLast Rep=290\r\nOld Interv=7\r\nReps=3\r\nCases=9\r\nElNo=42"});
}

} // namespace
