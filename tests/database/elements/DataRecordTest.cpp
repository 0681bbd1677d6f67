/*
 * Checks that TDataRecord turns the 950-byte collection header into fields and back without losing
 * or moving a byte. Random bytes go through Read and Write in memory, a table pins the listed
 * fields to their offsets and encodings, and the password is tried with too long, empty and
 * damaged values. The later tests take CollectionFixture and compare the header of a real
 * collection before and after it is opened and closed.
 */
#include "database/elements/DataRecord.h"

#include "database/CollectionFixture.h"
#include "platform/ByteOrder.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {

// Draws from the caller's generator by reference, so successive calls go on with its sequence. The
// C++ standard fixes the output of std::mt19937, so a given seed yields the same data on every
// platform.
QByteArray randomBytes(std::mt19937 &random, int n)
{
    QByteArray bytes(n, '\0');
    for (char &b : bytes)
        b = static_cast<char>(random() & 0xFF);
    return bytes;
}

TEST(DataRecord, ReadThenWriteGivesBackEveryByte)
{
    std::mt19937 random(950);
    for (int round = 0; round < 50; ++round) {
        const QByteArray bytes = randomBytes(random, DataRecordSize);
        // A new record for each round keeps bytes left by an earlier Read from hiding a field that
        // Read skips.
        TDataRecord record;
        record.Read(bytes);
        ASSERT_EQ(record.Write(), bytes) << "round " << round;
    }
}

TEST(DataRecord, ShortRecordReadsAsPaddedWithZeros)
{
    std::mt19937 random(790);
    // 790 is the offset at which FI_vs_Priority begins; its 20 entries of 8 bytes fill the
    // remaining 160, up to 950. The short record ends just before that table.
    const QByteArray old = randomBytes(random, 790);
    TDataRecord record;
    record.Read(old);
    const QByteArray written = record.Write();
    ASSERT_EQ(written.size(), DataRecordSize);
    EXPECT_EQ(written.left(790), old);
    EXPECT_EQ(written.mid(790), QByteArray(160, '\0'));
    EXPECT_EQ(record.FI_vs_Priority[19].Count, 0);
}

// Each field lands at its offset: the record is written with one field set and
// the bytes there are compared.
TEST(DataRecord, FieldsAtTheirOffsets)
{
    // The expected bytes are little-endian: 15035 is 0x3abb, stored as bb 3a. A six-byte real
    // starts with its exponent, 0x81 for 1.0 and one more for each doubling, and has its sign in
    // the top bit of the last byte. So 5.0, which is 1.25 * 4, gives 0x83 and the fraction 0.25 *
    // 128 = 0x20. An offset such as 86 + 38 is the start of an array plus index 19 times two
    // bytes.
    const struct Case {
        const char *field;
        std::function<void(TDataRecord &)> set;
        int offset;
        QByteArray bytes;
    } cases[] = {
        {"Total", [](TDataRecord &r) { r.Total = 0x01020304; }, 0, QByteArray::fromHex("04030201")},
        {"MemorizedCount", [](TDataRecord &r) { r.MemorizedCount = -2; }, 4, QByteArray::fromHex("feffffff")},
        {"AllocatedFileSpaceSlots", [](TDataRecord &r) { r.AllocatedFileSpaceSlots = 7; }, 8,
         QByteArray::fromHex("07000000")},
        {"Version", [](TDataRecord &r) { r.Version = 22; }, 12, QByteArray::fromHex("16")},
        {"ItemBurden", [](TDataRecord &r) { r.ItemBurden = TReal48::FromDouble(1.0); }, 13,
         QByteArray::fromHex("810000000000")},
        {"FirstDay", [](TDataRecord &r) { r.FirstDay = 15035; }, 19, QByteArray::fromHex("bb3a")},
        {"OldestLastDay", [](TDataRecord &r) { r.OldestLastDay = 1; }, 21, QByteArray::fromHex("0100")},
        {"DefaultFI", [](TDataRecord &r) { r.DefaultFI = 10; }, 23, QByteArray::fromHex("0a")},
        {"MeasuredFI", [](TDataRecord &r) { r.MeasuredFI = TReal48::FromDouble(-1.0); }, 24,
         QByteArray::fromHex("810000000080")},
        {"MeasuredFICases", [](TDataRecord &r) { r.MeasuredFICases = 60000; }, 30, QByteArray::fromHex("60ea")},
        {"FutureReps", [](TDataRecord &r) { r.FutureReps = TReal48::FromDouble(2.0); }, 32,
         QByteArray::fromHex("820000000000")},
        {"AILR", [](TDataRecord &r) { r.AILR = TReal48::FromDouble(2.0); }, 38, QByteArray::fromHex("820000000000")},
        {"AFI", [](TDataRecord &r) { r.AFI = TReal48::FromDouble(2.0); }, 44, QByteArray::fromHex("820000000000")},
        {"AIR", [](TDataRecord &r) { r.AIR = TReal48::FromDouble(2.0); }, 50, QByteArray::fromHex("820000000000")},
        {"AL", [](TDataRecord &r) { r.AL = TReal48::FromDouble(2.0); }, 56, QByteArray::fromHex("820000000000")},
        {"AII", [](TDataRecord &r) { r.AII = TReal48::FromDouble(2.0); }, 62, QByteArray::fromHex("820000000000")},
        {"AIAF", [](TDataRecord &r) { r.AIAF = TReal48::FromDouble(2.0); }, 68, QByteArray::fromHex("820000000000")},
        {"ATim", [](TDataRecord &r) { r.ATim = TReal48::FromDouble(5.0); }, 74, QByteArray::fromHex("830000000020")},
        {"AG", [](TDataRecord &r) { r.AG = TReal48::FromDouble(4.0); }, 80, QByteArray::fromHex("830000000000")},
        {"AFactorDistribution", [](TDataRecord &r) { r.AFactorDistribution[19] = 0x0102; }, 86 + 38,
         QByteArray::fromHex("0201")},
        {"IntervalDistribution", [](TDataRecord &r) { r.IntervalDistribution[0] = 3; }, 126, QByteArray::fromHex("0300")},
        {"LapsesDistribution", [](TDataRecord &r) { r.LapsesDistribution[14] = 4; }, 152 + 28,
         QByteArray::fromHex("0400")},
        {"RepetitionsDistribution", [](TDataRecord &r) { r.RepetitionsDistribution[0] = 5; }, 182,
         QByteArray::fromHex("0500")},
        {"TotalRepetitionTime", [](TDataRecord &r) { r.TotalRepetitionTime = 1.5; }, 499,
         QByteArray::fromHex("000000000000f83f")},
        {"TotalRepetitionsCounter", [](TDataRecord &r) { r.TotalRepetitionsCounter = 9; }, 507,
         QByteArray::fromHex("09000000")},
        {"ATCount", [](TDataRecord &r) { r.ATCount = 8; }, 511, QByteArray::fromHex("0800")},
        {"UserPassword", [](TDataRecord &r) { r.SetStoredPassword("ab"); }, 582, QByteArray::fromHex("026162")},
        {"ItemTotal", [](TDataRecord &r) { r.ItemTotal = 6; }, 608, QByteArray::fromHex("06000000")},
        {"ItemMemorized", [](TDataRecord &r) { r.ItemMemorized = 5; }, 612, QByteArray::fromHex("05000000")},
        {"TopicBurden", [](TDataRecord &r) { r.TopicBurden = TReal48::FromDouble(1.0); }, 616,
         QByteArray::fromHex("810000000000")},
        {"TopicFutureReps", [](TDataRecord &r) { r.TopicFutureReps = TReal48::FromDouble(1.0); }, 622,
         QByteArray::fromHex("810000000000")},
        {"AP", [](TDataRecord &r) { r.AP = TReal48::FromDouble(1.0); }, 628, QByteArray::fromHex("810000000000")},
        {"TAP", [](TDataRecord &r) { r.TAP = TReal48::FromDouble(1.0); }, 634, QByteArray::fromHex("810000000000")},
        {"ATR", [](TDataRecord &r) { r.ATR = TReal48::FromDouble(1.0); }, 640, QByteArray::fromHex("810000000000")},
        {"TAL", [](TDataRecord &r) { r.TAL = TReal48::FromDouble(1.0); }, 646, QByteArray::fromHex("810000000000")},
        {"ATI", [](TDataRecord &r) { r.ATI = TReal48::FromDouble(1.0); }, 652, QByteArray::fromHex("810000000000")},
        {"ATAF", [](TDataRecord &r) { r.ATAF = TReal48::FromDouble(1.0); }, 658, QByteArray::fromHex("810000000000")},
        {"ATLR", [](TDataRecord &r) { r.ATLR = TReal48::FromDouble(1.0); }, 664, QByteArray::fromHex("810000000000")},
        {"TopicAFactorDistribution", [](TDataRecord &r) { r.TopicAFactorDistribution[1] = 2; }, 672,
         QByteArray::fromHex("0200")},
        {"TopicIntervalDistribution", [](TDataRecord &r) { r.TopicIntervalDistribution[12] = 2; }, 710 + 24,
         QByteArray::fromHex("0200")},
        {"TopicRepetitionsDistribution", [](TDataRecord &r) { r.TopicRepetitionsDistribution[19] = 2; }, 736 + 38,
         QByteArray::fromHex("0200")},
        {"TopicTotalRepetitionTime", [](TDataRecord &r) { r.TopicTotalRepetitionTime = 1.5; }, 776,
         QByteArray::fromHex("000000000000f83f")},
        {"TopicTotalRepetitionsCounter", [](TDataRecord &r) { r.TopicTotalRepetitionsCounter = 3; }, 784,
         QByteArray::fromHex("03000000")},
        {"TopicATCount", [](TDataRecord &r) { r.TopicATCount = 2; }, 788, QByteArray::fromHex("0200")},
        {"FI_vs_Priority",
         [](TDataRecord &r) {
             // An entry is a two-byte count followed by a six-byte real, so both parts are set and
             // compared as one run of 8 bytes. 100.0 is 1.5625 * 64: exponent 0x81 + 6 = 0x87,
             // fraction 0.5625 * 128 = 0x48.
             r.FI_vs_Priority[19].Count = 7;
             r.FI_vs_Priority[19].FI_sum = TReal48::FromDouble(100.0);
         },
         790 + 19 * 8, QByteArray::fromHex("0700" "870000000048")},
    };
    for (const Case &c : cases) {
        TDataRecord record;
        c.set(record);
        const QByteArray bytes = record.Write();
        ASSERT_EQ(bytes.size(), DataRecordSize);
        EXPECT_EQ(bytes.mid(c.offset, c.bytes.size()).toHex(), c.bytes.toHex()) << c.field;
        // Blanks the field with zeros of the same length, which keeps the later offsets in place.
        // Whatever is still not zero was put in a wrong spot by the setter or was not zero in a
        // new record.
        QByteArray rest = bytes;
        rest.replace(c.offset, c.bytes.size(), QByteArray(c.bytes.size(), '\0'));
        EXPECT_EQ(rest, QByteArray(DataRecordSize, '\0')) << c.field << " wrote outside its place";
    }
}

TEST(DataRecord, PasswordKeepsTenCharactersAtMost)
{
    TDataRecord record;
    // Thirteen characters against room for ten: the field takes bytes 582 to 592, one for the
    // length and ten for the text, and a reserved range follows directly at 593.
    record.SetStoredPassword("0123456789abc");
    EXPECT_EQ(record.PasswordLength(), 10);
    EXPECT_EQ(record.StoredPassword(), "0123456789");
    record.SetStoredPassword(QByteArray());
    EXPECT_EQ(record.PasswordLength(), 0);
    // The old characters must be gone from the bytes too, not just hidden behind a length of 0.
    EXPECT_EQ(record.Write(), QByteArray(DataRecordSize, '\0'));
    // A damaged length byte reads no more than the ten characters.
    QByteArray bytes(DataRecordSize, '\0');
    bytes[582] = char(200);
    record.Read(bytes);
    EXPECT_EQ(record.StoredPassword().size(), 10);
    // The length 200 is written back as it was read: the limit of ten applies when the password is
    // fetched, and the stored byte stays untouched.
    EXPECT_EQ(record.Write(), bytes);
}

using CollectionHeader = CollectionFixture;

// A new collection's header: 950 bytes, version 22 and the initial values at
// their offsets; every other byte zero.
TEST_F(CollectionHeader, NewCollectionHeaderLayout)
{
    ASSERT_TRUE(CreateCollection());
    const QByteArray bytes = HeaderBytes();
    ASSERT_EQ(bytes.size(), 950);
    QByteArray expected(950, '\0');
    // Days count from 1 January 1980 as day 0: 41 years with 11 leap days are 14976 days, plus 59
    // up to 1 March 2021 makes 15035. That fits the two unsigned bytes of the field.
    const uint16_t firstDay = QDate(1980, 1, 1).daysTo(QDate(2021, 3, 1));
    PutLE<int32_t>(expected.data() + 0, 1);             // Total
    PutLE<int32_t>(expected.data() + 8, 1);             // AllocatedFileSpaceSlots: the free list's first slot
    expected[12] = 22;                                  // Version
    PutLE<uint16_t>(expected.data() + 19, firstDay);    // FirstDay
    PutLE<uint16_t>(expected.data() + 21, 1);           // OldestLastDay
    expected[23] = 10;                                  // DefaultFI
    expected.replace(74, 6, QByteArray::fromHex("830000000020")); // ATim 5.0
    expected.replace(80, 6, QByteArray::fromHex("830000000000")); // AG 4.0
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    Db->CloseDatabase();
    EXPECT_EQ(HeaderBytes().toHex(), expected.toHex()) << "closing an unchanged collection changed its header";
    CheckInvariants();
}

// What the header holds beyond the known fields survives opening and closing.
TEST_F(CollectionHeader, ReservedRangesAndPasswordSurviveOpenAndClose)
{
    ASSERT_TRUE(CreateCollection());
    // The collection is closed before its header is patched, so that closing it can't write the
    // record in memory over the patched bytes.
    Db->CloseDatabase();
    // The reserved ranges fill the gaps between known fields: 222 + 277 = 499 is
    // TotalRepetitionTime, 513 + 69 = 582 the password and 593 + 15 = 608 ItemTotal. Random bytes
    // make a loss visible that zeros would hide.
    const QByteArray reserved222 = randomBytes(Random, 277);
    const QByteArray reserved513 = randomBytes(Random, 69);
    const QByteArray reserved593 = randomBytes(Random, 15);
    // Nine reals of 6 bytes fill offsets 32 to 85. Recalculating them, or rewriting them in
    // another form, on opening or closing would change these bits.
    const QByteArray averages = randomBytes(Random, 54); // FutureReps .. AG as six-byte reals
    PatchHeader(222, reserved222);
    PatchHeader(513, reserved513);
    PatchHeader(593, reserved593);
    PatchHeader(32, averages);
    // No password, but bytes after the length byte.
    PatchHeader(582, QByteArray(1, '\0') + randomBytes(Random, 10));
    const QByteArray before = HeaderBytes();

    ASSERT_TRUE(Open(CollectionFile()));
    Db->CloseDatabase();
    EXPECT_EQ(HeaderBytes().toHex(), before.toHex());
    CheckInvariants();
}

} // namespace
