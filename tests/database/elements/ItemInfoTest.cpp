/*
 * Pins down the 118-byte element record, first on its own and then as the database keeps it on
 * disk. The ItemInfoRecord tests work in memory: they write a TItemInfo to bytes, look at those
 * bytes by offset and read them back. The ElementRecords tests start from a new collection, act
 * through Db and compare returned records, raw file bytes and the texts gathered in Messages.
 * Element n has its record at byte (n-1)*118 of ElementInfo.dat and its node at (n-1)*37 of
 * contents.dat. Tests that alter counters or records by hand restore a consistent state before
 * CheckInvariants.
 */
#include "database/CollectionFixture.h"

#include "platform/ByteOrder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <random>

namespace {

// A record whose every field holds a value of its own.
TItemInfo distinctRecord()
{
    // Distinct values make two swapped fields show up in a comparison, and the negative ones show
    // whether the sign survives the trip through the bytes.
    TItemInfo r;
    r.EType = etConcept;
    r.EStatus = esDismissed;
    r.TitlePtr = -1;
    // Four different bytes, so a wrong byte order cannot give the same value.
    r.ComponentPtr = 0x01020304;
    r.MaxComponentSize = 0xABCD;
    r.Repetitions = 7;
    r.Lapses = 3;
    r.Interval = 400;
    r.LastRepetition = -2;
    r.LastRepDate = 44256.5;
    r.AF = TReal48::FromDouble(3.5);
    r.UF = TReal48::FromDouble(2.25);
    r.RepHistPtr = 123456;
    r.ReferenceNo = 77;
    r.FI = 10;
    r.TotalPostpones = 5;
    r.RecentPostpones = -6;
    r.Comment = 8;
    r.Template = 9;
    r.ConceptGroup = 11;
    r.ConceptNo = 12;
    r.LinkNo = 13;
    r.LastVisited = 44257.25;
    r.TasklistNo = 14;
    r.TaskNo = 15;
    r.RootArticle = 16;
    r._ElementDifficulty = TReal48::FromDouble(0.3);
    r.Ordinal = TReal48::FromDouble(1234.5);
    r._FirstGrade = -3;
    r.TheElementNo = 0x7FFFFFFF;
    r.FirstRepetitionDay = 18;
    return r;
}

// The signed little-endian integer of size bytes at offset.
int64_t fieldAt(const QByteArray &b, int offset, int size)
{
    // Only integer fields come here, so the default case means four bytes; the eight-byte dates
    // and six-byte reals are compared in branches of their own.
    switch (size) {
    case 1:
        return int8_t(b.at(offset));
    case 2:
        return GetLE<int16_t>(b.constData() + offset);
    default:
        return GetLE<int32_t>(b.constData() + offset);
    }
}

TEST(ItemInfoRecord, EveryFieldAtItsOffset)
{
    const TItemInfo r = distinctRecord();
    const QByteArray b = r.Write();
    ASSERT_EQ(b.size(), ItemInfoRecordSize);

    enum Kind { Int, Date, Real };
    const struct {
        const char *field;
        int offset, size;
        Kind kind;
        // A double holds any 32-bit integer exactly, so one column can serve integers, dates and
        // reals, and the cast back to int64_t loses nothing.
        double value;
    } fields[] = {
        {"EType", 0, 1, Int, etConcept},
        {"EStatus", 1, 1, Int, esDismissed},
        {"TitlePtr", 2, 4, Int, -1},
        {"ComponentPtr", 6, 4, Int, 0x01020304},
        {"MaxComponentSize", 10, 2, Int, int16_t(0xABCD)},
        {"Repetitions", 12, 2, Int, 7},
        {"Lapses", 14, 2, Int, 3},
        {"Interval", 16, 2, Int, 400},
        {"LastRepetition", 18, 2, Int, -2},
        {"LastRepDate", 20, 8, Date, 44256.5},
        {"AF", 28, 6, Real, 3.5},
        {"UF", 34, 6, Real, 2.25},
        {"RepHistPtr", 40, 4, Int, 123456},
        {"ReferenceNo", 44, 4, Int, 77},
        {"FI", 48, 1, Int, 10},
        {"TotalPostpones", 49, 4, Int, 5},
        {"RecentPostpones", 53, 4, Int, -6},
        {"Comment", 57, 4, Int, 8},
        {"Template", 61, 4, Int, 9},
        {"ConceptGroup", 65, 4, Int, 11},
        {"ConceptNo", 69, 4, Int, 12},
        {"LinkNo", 73, 4, Int, 13},
        {"LastVisited", 77, 8, Date, 44257.25},
        {"TasklistNo", 85, 4, Int, 14},
        {"TaskNo", 89, 4, Int, 15},
        {"RootArticle", 93, 4, Int, 16},
        {"_ElementDifficulty", 97, 6, Real, 0.3},
        {"Ordinal", 103, 6, Real, 1234.5},
        {"_FirstGrade", 109, 1, Int, -3},
        {"TheElementNo", 110, 4, Int, 0x7FFFFFFF},
        {"FirstRepetitionDay", 114, 4, Int, 18},
    };
    // Running end of the fields seen so far. EType ends at 0+1=1, where EStatus must start; that
    // ends at 2, where TitlePtr must start. A gap or an overlap therefore fails at the field that
    // causes it, and the rows must stay in record order.
    int next = 0;
    for (const auto &f : fields) {
        EXPECT_EQ(f.offset, next) << f.field << " does not follow the field before it";
        next = f.offset + f.size;
        switch (f.kind) {
        case Int:
            // fieldAt reads with a sign, which is why the table gives MaxComponentSize as
            // int16_t(0xABCD): 43981 - 65536 = -21555.
            EXPECT_EQ(fieldAt(b, f.offset, f.size), int64_t(f.value)) << f.field;
            break;
        case Date:
            EXPECT_EQ(GetLEDouble(b.constData() + f.offset), f.value) << f.field;
            break;
        case Real: {
            // Reals are compared as their six stored bytes, because a value such as 0.3 is rounded
            // on conversion and would not have to decode to the same double.
            const auto bytes = TReal48::FromDouble(f.value).Bytes();
            EXPECT_EQ(b.mid(f.offset, 6), QByteArray(reinterpret_cast<const char *>(bytes.data()), 6)) << f.field;
            break;
        }
        }
    }
    // The last field starts at 114 and takes 4 bytes, so the sum must come to 118.
    EXPECT_EQ(next, ItemInfoRecordSize) << "the fields do not fill the record";

    TItemInfo back;
    back.Read(b);
    EXPECT_EQ(back, r);
}

// Any 118 bytes read and written again give the same bytes, whatever they
// hold (unknown types, six-byte reals of any form, not-a-number dates).
TEST(ItemInfoRecord, ReadAndWriteKeepEveryByte)
{
    // The fixed seed gives the same bytes on every run, so the index printed on failure leads back
    // to the same record.
    std::mt19937 random(118);
    for (int i = 0; i < 200; ++i) {
        QByteArray bytes(ItemInfoRecordSize, '\0');
        for (char &c : bytes)
            c = char(random());
        TItemInfo r;
        r.Read(bytes);
        // Comparing bytes rather than records matters here: a not-a-number date is unequal even to
        // itself.
        ASSERT_EQ(r.Write(), bytes) << i;
    }
}

TEST(ItemInfoRecord, ShortRecordReadsAsPaddedWithZeros)
{
    const QByteArray full = distinctRecord().Write();
    TItemInfo r;
    // The cut at 50 falls inside TotalPostpones, which covers bytes 49 to 52. Its low byte is kept
    // and the other three count as zero, as do all later fields; 50 + 68 makes up the full 118.
    r.Read(full.left(50));
    EXPECT_EQ(r.Write(), full.left(50) + QByteArray(68, '\0'));
}

class ElementRecords : public CollectionFixture {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use Db without
    // checking it.
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }
    QString RecordsFile() const { return CollectionFolder() + "/info/ElementInfo.dat"; }
    QString TreeFile() const { return CollectionFolder() + "/info/contents.dat"; }
    // Appends a live pending topic, as element creation will.
    int AddTopic()
    {
        // Returns the number of the new element, which goes under the root as a child; in a new
        // collection the first call gives 2.
        return Db->AddNewElement(-1, 1, dmOnNode, etTopic);
    }
};

TEST_F(ElementRecords, NewCollectionHasItsRootRecord)
{
    EXPECT_EQ(Db->ItemInfoSize(), 1);
    TItemInfo root;
    Db->GetItemInfo(1, root);
    // Fields not set below are expected at the defaults of TItemInfo, so a stray value in any of
    // them fails the comparison.
    TItemInfo expected;
    expected.EType = etConcept;
    expected.EStatus = esDismissed;
    expected.ConceptNo = 1;
    expected.ComponentPtr = -1;
    expected.AF = TReal48::FromDouble(1.2);
    expected.FI = 10;
    expected._FirstGrade = 8;
    expected.LastRepDate = Clock;
    EXPECT_EQ(root, expected);
    EXPECT_EQ(Db->PQueue->Size, 1);
    EXPECT_EQ(Db->PQueue->GetItem(1), 1);
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants();
}

TEST_F(ElementRecords, FreshRecordsOfEachType)
{
    // Total and DefaultFI get unusual values to show where InitItemInfo takes its data from: the
    // 42 must come back as Ordinal and the 13 as FI.
    Db->DataRecord.Total = 42;
    Db->DataRecord.DefaultFI = 13;
    SetClock(2021, 3, 2, 8, 30);
    for (TElementType type : {etTopic, etItem, etTask, etTemplate, etConcept}) {
        // Starting from a filled record proves that InitItemInfo resets every field; one it left
        // alone would keep its distinct value.
        TItemInfo r = distinctRecord();
        Db->InitItemInfo(r, type);
        TItemInfo expected;
        expected.EType = type;
        expected.Ordinal = TReal48::FromDouble(42);
        // The starting AF depends on the type: 3.5 for items and 1.2 for the other four.
        expected.AF = TReal48::FromDouble(type == etItem ? 3.5 : 1.2);
        expected.FI = 13;
        expected._FirstGrade = 8;
        expected.ComponentPtr = -1;
        expected.LastRepDate = Clock;
        EXPECT_EQ(r, expected) << int(type);
    }
    // The collection really holds one element, so the count goes back to 1 before the invariants
    // are checked.
    Db->DataRecord.Total = 1;
    CheckInvariants();
}

TEST_F(ElementRecords, ElementZeroIsReportedAndLeavesTheRecord)
{
    // The record is filled beforehand so that the comparisons after each call can tell an
    // untouched record from one that was reset.
    TItemInfo r = distinctRecord();
    Db->GetItemInfo(0, r);
    EXPECT_EQ(Messages.Texts, QStringList{"Wrong element number! Element #0"});
    EXPECT_EQ(r, distinctRecord());
    Db->GetItemInfo(-3, r);
    EXPECT_EQ(Messages.Last(), "Wrong element number! Element #-3");
    EXPECT_EQ(r, distinctRecord());
    CheckInvariants();
}

TEST_F(ElementRecords, ElementBeyondTheFileGivesAPendingTopic)
{
    TItemInfo r = distinctRecord();
    // The collection ends at element 1, so 2 is the first number past the end. Unlike numbers
    // below 1, it overwrites the caller's record with a fresh topic.
    Db->GetItemInfo(2, r);
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().startsWith("Element ID is greater than the size of the collection!\r\nElement #2\r\n"
                                           "Collection size: 1\r\n"))
        << Messages.Last().toStdString();
    TItemInfo expected;
    Db->InitItemInfo(expected, etTopic);
    EXPECT_EQ(r, expected);
    EXPECT_EQ(r.EStatus, esPending);
    // Both sides pass through TReal48, so the rounding of 1.2 to six bytes is the same on each.
    EXPECT_EQ(r.AF.ToDouble(), TReal48::FromDouble(1.2).ToDouble());
    EXPECT_FALSE(Db->ItemInfoFile.IsOpen());
    CheckInvariants();
}

// The records file marked open but closed under it: the read fails, is
// fatal, and gives a deleted topic; the file stays as it was.
TEST_F(ElementRecords, ReadFailureIsFatalAndGivesADeletedTopic)
{
    const QByteArray before = FileBytes(RecordsFile());
    bool opened = false;
    // The flag receives whether this call opened the file and is handed to the matching close,
    // which lets nested users share one open file.
    Db->OpenItemInfoFile(opened);
    // Closing the file object directly leaves ItemInfoOpened set, so GetItemInfo takes the file as
    // open and its read fails.
    Db->ItemInfoFile.Close();
    TItemInfo r = distinctRecord();
    Db->GetItemInfo(1, r);
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Showed("\r\nCannot read data for element #1\r\nRecords accessible=1\r\nFile not open"))
        << Messages.Last().toStdString();
    TItemInfo expected;
    Db->InitItemInfo(expected, etTopic);
    expected.EStatus = esDeleted;
    EXPECT_EQ(r, expected);
    EXPECT_TRUE(Db->ItemInfoOpened) << "the read closed a file it did not open";
    Db->CloseItemInfoFile(opened);
    EXPECT_EQ(FileBytes(RecordsFile()), before);
    CheckInvariants();
}

// Before anything is memorized no element reads with a last repetition; a
// memorized record keeps its own.
TEST_F(ElementRecords, NothingMemorizedMeansNoLastRepetition)
{
    const int pending = AddTopic();
    TItemInfo r;
    Db->GetItemInfo(pending, r);
    // A pending record with a last repetition is stored on purpose, to see whether reading hides
    // the value.
    r.LastRepetition = 5;
    Db->SetItemInfo(pending, r);
    TItemInfo memorized = r;
    memorized.EStatus = esMemorized;
    memorized.LastRepetition = 6;

    // MemorizedCount is 0 here, so the 5 reads as 0. The file still holds it: record 2 starts at
    // byte 118 and LastRepetition lies 18 bytes in.
    Db->GetItemInfo(pending, r);
    EXPECT_EQ(r.LastRepetition, 0);
    EXPECT_EQ(fieldAt(FileBytes(RecordsFile()), 118 + 18, 2), 5) << "the file was changed";

    // With the count raised by hand the same stored record gives its 5 again, which ties the
    // masking to the count and not to the record.
    Db->DataRecord.MemorizedCount = 1;
    Db->GetItemInfo(pending, r);
    EXPECT_EQ(r.LastRepetition, 5);
    Db->DataRecord.MemorizedCount = 0;

    const int other = AddTopic();
    // MemorizedCount is back at 0, yet this record keeps its 6 because its own status is
    // esMemorized.
    Db->SetItemInfo(other, memorized);
    Db->GetItemInfo(other, r);
    EXPECT_EQ(r.LastRepetition, 6);
    // Leaves no memorized record behind for the invariant check.
    Db->SetStatus(other, esPending);
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants();
}

TEST_F(ElementRecords, WritesAppendOneRecordAtATime)
{
    TItemInfo r = distinctRecord();
    r.EStatus = esPending;
    r.EType = etTopic;
    // With one record in the file, element 2 is the next free place, and the write extends the
    // file by exactly one record.
    Db->SetItemInfo(2, r);
    EXPECT_EQ(Db->ItemInfoSize(), 2);
    EXPECT_EQ(FileBytes(RecordsFile()).mid(118), r.Write());

    // Further out would leave records of zeros that read as live topics.
    Db->SetItemInfo(4, r);
    // The file holds 2 records, so only 3 could be appended; 4 would skip a place and is refused
    // with a message. Element 0 is refused as well.
    EXPECT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().startsWith("Cannot write item information\r\n")) << Messages.Last().toStdString();
    Db->SetItemInfo(0, r);
    EXPECT_EQ(Messages.Shown(), 2);
    EXPECT_EQ(Db->ItemInfoSize(), 2);

    // Make the collection whole again for the invariants.
    Db->SetStatus(2, esDeleted);
    bool opened = false;
    Db->OpenContentsFile(opened);
    // Byte 0 of a node is its deleted flag, so this is a deleted node without links, in step with
    // the record marked esDeleted above.
    QByteArray node(HElementRecordSize, '\0');
    node[0] = 1;
    Db->HFile.WriteRecord(1, node);
    Db->CloseContentsFile(opened);
    CheckInvariants();
}

TEST_F(ElementRecords, PlaceholdersUpToAnElement)
{
    const QByteArray root = FileBytes(RecordsFile());
    const QByteArray rootNode = FileBytes(TreeFile());
    Db->DataRecord.Total = 1;
    // InitItemInfo stamps records with the clock, so the time is fixed before the fill and left
    // alone until the expected placeholder is built.
    SetClock(2021, 3, 1, 11);
    Db->FillDatabaseUpTo(4);
    EXPECT_EQ(Db->ItemInfoSize(), 4);
    const QByteArray records = FileBytes(RecordsFile());
    const QByteArray nodes = FileBytes(TreeFile());
    ASSERT_EQ(records.size(), 4 * 118);
    ASSERT_EQ(nodes.size(), 4 * 37);
    EXPECT_EQ(records.left(118), root);
    EXPECT_EQ(nodes.left(37), rootNode);
    // One expected record serves elements 2 to 4, since the clock and Total that go into it are
    // the same for each of them.
    TItemInfo placeholder;
    Db->InitItemInfo(placeholder, etTopic);
    placeholder.EStatus = esDeleted;
    placeholder.TitlePtr = -1;
    QByteArray node(37, '\0');
    node[0] = 1;
    for (int element = 2; element <= 4; ++element) {
        // For element 3 this compares bytes 236 to 353 of the records and, below, bytes 74 to 110
        // of the tree.
        EXPECT_EQ(records.mid((element - 1) * 118, 118), placeholder.Write()) << element;
        EXPECT_EQ(nodes.mid((element - 1) * 37, 37), node) << element;
        EXPECT_TRUE(Db->IsDeleted(element));
    }
    EXPECT_FALSE(Db->ItemInfoOpened);
    EXPECT_FALSE(Db->HierarchyOpened);

    // Not above the size: nothing is written.
    for (int n : {4, 3, 0, -1})
        Db->FillDatabaseUpTo(n);
    // Comparing whole files shows that the calls for 4, 3, 0 and -1 neither added records nor
    // rewrote or cut existing ones.
    EXPECT_EQ(FileBytes(RecordsFile()), records);
    EXPECT_EQ(FileBytes(TreeFile()), nodes);
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants();
}

// An outer pass holds both files open; the fill leaves them open to it.
TEST_F(ElementRecords, PlaceholdersInsideAnOpenPass)
{
    // Each file has its own flag, since each open must be paired with the close of the same file.
    bool records = false, tree = false;
    Db->OpenItemInfoFile(records);
    Db->OpenContentsFile(tree);
    Db->FillDatabaseUpTo(3);
    EXPECT_TRUE(Db->ItemInfoFile.IsOpen());
    EXPECT_TRUE(Db->HFile.IsOpen());
    EXPECT_EQ(Db->ItemInfoSize(), 3);
    Db->CloseContentsFile(tree);
    Db->CloseItemInfoFile(records);
    EXPECT_FALSE(Db->ItemInfoFile.IsOpen());
    EXPECT_FALSE(Db->HFile.IsOpen());
    CheckInvariants();
}

TEST_F(ElementRecords, StatusAndTypeTests)
{
    const int topic = AddTopic();
    // Element 0 answers as a deleted template without any message, unlike a number past the end,
    // which is reported.
    EXPECT_TRUE(Db->IsDeleted(0));
    EXPECT_EQ(Db->GetElementType(0), etTemplate);
    EXPECT_EQ(Messages.Shown(), 0);

    EXPECT_EQ(Db->GetStatus(1), esDismissed);
    EXPECT_TRUE(Db->IsDismissed(1));
    EXPECT_TRUE(Db->IsConcept(1));
    EXPECT_FALSE(Db->IsTopic(1));
    EXPECT_EQ(Db->GetElementType(1), etConcept);
    EXPECT_TRUE(Db->IsPending(topic));
    EXPECT_TRUE(Db->IsTopic(topic));
    EXPECT_FALSE(Db->IsItem(topic));
    EXPECT_FALSE(Db->IsTask(topic));
    EXPECT_FALSE(Db->IsMemorized(topic));
    EXPECT_FALSE(Db->IsDeleted(topic));

    // The setters change the status byte and nothing else.
    const QByteArray before = FileBytes(RecordsFile());
    // The order matters: SetPending comes last and returns the topic to the status it was created
    // with, before the invariants are checked.
    const struct {
        void (TDatabase::*set)(int);
        TElementStatus status;
    } setters[] = {{&TDatabase::SetMemorized, esMemorized},
                   {&TDatabase::SetDismiss, esDismissed},
                   {&TDatabase::SetPending, esPending}};
    for (const auto &s : setters) {
        (Db.get()->*s.set)(topic);
        const QByteArray after = FileBytes(RecordsFile());
        // The topic is element 2, so its status is at 118 + 1 = 119. The next comparison leaves
        // out just that byte and requires the rest of the file to be equal.
        EXPECT_EQ(after.at(118 + 1), char(s.status));
        EXPECT_EQ(after.left(119) + after.mid(120), before.left(119) + before.mid(120));
        EXPECT_TRUE(Db->IsStatus(topic, s.status));
    }
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants();
}

TEST_F(ElementRecords, FailedTestsAreReportedWithTheirNeutralAnswers)
{
    // Element 5 lies past the single record, so each call fails. Its neutral answer is what a
    // caller gets after the message: pending, not of the type, a template, or deleted.
    const struct {
        const char *name;
        std::function<bool()> call; // true when the neutral answer came
        QString message;
    } cases[] = {
        {"GetStatus", [&] { return Db->GetStatus(5) == esPending; }, "Cannot access status data for Element #5\r\n"},
        {"IsType", [&] { return !Db->IsType(5, etTopic); }, "Cannot access type data for Element #5\r\n"},
        {"GetElementType", [&] { return Db->GetElementType(5) == etTemplate; },
         "Cannot access status data for Element #5"},
        {"IsDeleted", [&] { return Db->IsDeleted(5); }, "Error testing delete status"},
        {"SetStatus",
         [&] {
             // SetStatus gives no answer to test, so the size stands in for one: a failed write
             // must not add a record.
             Db->SetStatus(5, esMemorized);
             return Db->ItemInfoSize() == 1;
         },
         "Cannot write item status at #5"},
    };
    for (const auto &c : cases) {
        // Messages pile up over the cases, so each is counted from here and must add exactly one.
        const int shown = Messages.Shown();
        EXPECT_TRUE(c.call()) << c.name;
        EXPECT_EQ(Messages.Shown(), shown + 1) << c.name;
        EXPECT_TRUE(Messages.Last().startsWith(c.message)) << c.name << ": " << Messages.Last().toStdString();
        EXPECT_FALSE(Db->ItemInfoFile.IsOpen()) << c.name;
    }
    CheckInvariants();
}

TEST_F(ElementRecords, CorrectElementsAndHooks)
{
    const int topic = AddTopic();
    // Makes element 3 a deleted placeholder, while 4 stays beyond the end. Together with 0 and -1
    // the loop below covers every kind of number that is refused.
    Db->FillDatabaseUpTo(3);
    EXPECT_TRUE(Db->CorrectElement(1));
    EXPECT_TRUE(Db->CorrectElement(topic));
    EXPECT_TRUE(Db->CheckHook(1, true));
    EXPECT_TRUE(Db->CheckHook(topic, true));
    for (int element : {0, -1, 3, 4}) {
        EXPECT_FALSE(Db->CorrectElement(element)) << element;
        EXPECT_FALSE(Db->CheckHook(element, false)) << element;
    }
    EXPECT_EQ(Messages.Shown(), 0);
    // The second argument decides whether a missing hook is reported; with false the same answer
    // came silently.
    EXPECT_FALSE(Db->CheckHook(3, true));
    EXPECT_EQ(Messages.Texts, QStringList{"Hook does not exist #3"});
    CheckInvariants();
}

// The root is a correct element even without records; as a hook it is not.
TEST_F(ElementRecords, RootOfAnEmptyFileIsCorrectButNoHook)
{
    // Truncating the file behind the database removes even the root's record; ItemInfoSize then
    // gives 0, so it follows the file on disk.
    ASSERT_TRUE(QFile::resize(RecordsFile(), 0));
    EXPECT_EQ(Db->ItemInfoSize(), 0);
    EXPECT_TRUE(Db->CorrectElement(1));
    EXPECT_FALSE(Db->CheckHook(1, false));
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_FALSE(Db->CheckHook(1, true));
    EXPECT_EQ(Messages.Texts, QStringList{"Hook does not exist #1"});
    // Put the root back for the close.
    TItemInfo root;
    // InitItemInfo alone would not restore the root: it gives a pending record with Ordinal taken
    // from Total, so status, concept number and ordinal are set afterwards.
    Db->InitItemInfo(root, etConcept);
    root.EStatus = esDismissed;
    root.ConceptNo = 1;
    root.Ordinal = TReal48();
    Db->SetItemInfo(1, root);
    EXPECT_EQ(Db->ItemInfoSize(), 1);
    CheckInvariants();
}

} // namespace
