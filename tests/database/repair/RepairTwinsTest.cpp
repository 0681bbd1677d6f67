// The repair of a phonetic pair: each word and its transcription list each
// other among their users afterwards, and a cancel stops both directions.
#include "database/repair/CollectionRepair.h"
#include "database/RepairFixture.h"

#include "core/numeric/Queue.h"
#include "registries/lexicon/TwinRegistries.h"

namespace {

// A twin that stops the repair at the first user it has to add.
class TCancellingTwin : public TOneTwinRegistry {
public:
    using TOneTwinRegistry::TOneTwinRegistry;
    void AddPositionUser(int &position, int element) override
    {
        TRegistry::AddPositionUser(position, element);
        if (ProgressBox)
            ProgressBox->Quit = true;
    }
};

class RepairTwins : public CollectionFixture {
protected:
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }
    // Words and transcriptions 1..count, each the partner of the one of the
    // same number, and no users anywhere.
    std::unique_ptr<TTwinRegistries> Pair(int count)
    {
        auto twins = std::make_unique<TTwinRegistries>("test");
        for (int i = 1; i <= count; ++i) {
            for (TRegistry *twin : {twins->Twin1.get(), twins->Twin2.get()}) {
                int index = 0;
                twin->FindIndexExt(QStringLiteral("w%1").arg(i, 3, 10, QChar('0')), index);
                const int p = twin->AddNewMember(index, QStringLiteral("w%1").arg(i, 3, 10, QChar('0')), 0);
                twin->SetSlot(p, i);
            }
        }
        return twins;
    }
    QString ReportText() const
    {
        return QString::fromLatin1(FileBytes(CollectionFolder() + "/reports/Recovering twin registry.txt"));
    }
};

} // namespace

TEST_F(RepairTwins, PartnersBecomeEachOthersUsersAndASecondRunFindsNothing)
{
    auto twins = Pair(3);
    // The third word also has the first transcription as a user; that
    // transcription does not list it.
    int third = 3;
    twins->Twin1->AddPositionUser(third, 1);
    RecoverTwinRegistries(*twins, 1);
    const QString first = ReportText();
    for (int p = 1; p <= 3; ++p) {
        EXPECT_TRUE(MemberUsers(*twins->Twin2, p).contains(p)) << p;
        EXPECT_TRUE(MemberUsers(*twins->Twin1, p).contains(p)) << p;
    }
    EXPECT_TRUE(MemberUsers(*twins->Twin2, 1).contains(3));
    // Three words missing from their partners, the third word from the first
    // transcription, and three transcriptions missing from their words.
    EXPECT_EQ(first.count("ERROR #"), 7) << qPrintable(first);
    EXPECT_TRUE(first.contains("Cannot find Phonetic source #3: w003 among users of Phonetic transcription #1: w001"))
        << qPrintable(first);

    RecoverTwinRegistries(*twins, 2);
    EXPECT_EQ(ReportText().count("ERROR #"), 0) << qPrintable(ReportText());
}

TEST_F(RepairTwins, AMemberWithoutPartnerIsNotedAndItsUsersStillChecked)
{
    auto twins = Pair(2);
    twins->Twin1->SetSlot(2, 0);
    int first = 1;
    twins->Twin1->AddPositionUser(first, 2);
    RecoverTwinRegistries(*twins, 1);
    const QString report = ReportText();
    EXPECT_TRUE(report.contains("Warning! No association for Phonetic source #2: w002")) << qPrintable(report);
    // Word 1's user 2 is a transcription that must list word 1.
    EXPECT_TRUE(MemberUsers(*twins->Twin2, 2).contains(1));
}

TEST_F(RepairTwins, ACancelInTheFirstDirectionStopsTheSecondAtItsTenthMember)
{
    auto twins = Pair(12);
    // The transcriptions cancel at the first user the repair adds to them.
    twins->Twin2.reset();
    twins->Twin2 = std::make_unique<TCancellingTwin>(rtPhonetic2, "test2");
    twins->Twin1->Twin = twins->Twin2.get();
    twins->Twin2->Twin = twins->Twin1.get();
    RecoverTwinRegistries(*twins, 1);
    // The first direction added words 1 to 9 to their transcriptions and
    // stopped at the tenth word; the second checked transcriptions 1 to 9.
    for (int p = 1; p <= 12; ++p) {
        EXPECT_EQ(MemberUsers(*twins->Twin2, p).contains(p), p <= 9) << p;
        EXPECT_EQ(MemberUsers(*twins->Twin1, p).contains(p), p <= 9) << p;
    }
}
