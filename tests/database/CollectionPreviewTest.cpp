/*
 * Checks the text, colours and usability flag that a preview gives for a collection file in
 * different states: closed, open, older, newer, cut short, absent, incomplete, inconsistent and
 * held by another process. Most tests create a real collection, close it, rewrite its header on
 * disk and then build the preview from the file's path. The open-collection test changes the
 * header in memory instead, to show which copy the preview reads. The last test goes through the
 * text box rather than the preview structure.
 */
#include "database/CollectionFixture.h"
#include "database/CollectionPreview.h"

#include "core/text/DateText.h"
#include "core/files/Files.h"
#include "core/text/NumberDateFormat.h"
#include "platform/FileStream.h"

#include <QFile>
#include <QTextEdit>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class CollectionPreviewTest : public CollectionFixture {
protected:
    // Creates the test collection, closes it and rewrites its header with
    // change applied.
    void MakeClosedCollection(const std::function<void(TDataRecord &)> &change)
    {
        ASSERT_TRUE(CreateCollection());
        // The close comes before the patch, so the header is rewritten on disk while no open
        // database holds the file.
        Db->CloseDatabase();
        PatchClosedHeader(change);
    }
    // Reads the header now on disk, so successive patches add up: a field changed by one call
    // stays changed in the next. The rewritten bytes are flushed when f goes out of scope, before
    // a caller can build a preview.
    void PatchClosedHeader(const std::function<void(TDataRecord &)> &change)
    {
        TDataRecord r;
        r.Read(HeaderBytes());
        change(r);
        QFile f(CollectionFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(r.Write());
    }
    TCollectionPreview Preview()
    {
        TCollectionPreview p;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(BuildCollectionPreview(CollectionFile(), p));
        return p;
    }
};

// Figures picked so that derived and rounded output shows: 5 elements less 3 items gives 2 topics,
// 1.23456 prints as 1.2346, and 1234567 gets thousands separators. OldestLastDay counts from the
// first day as day 1, so 11 with first day 40000 gives day 40010.
void setFigures(TDataRecord &r)
{
    r.Total = 5;
    r.MemorizedCount = 2;
    r.ItemTotal = 3;
    r.ItemMemorized = 1;
    r.ItemBurden = TReal48::FromDouble(1.23456);
    r.TopicBurden = TReal48::FromDouble(0.5);
    r.TotalRepetitionTime = 0.5;
    r.TotalRepetitionsCounter = 1234567;
    r.MeasuredFI = TReal48::FromDouble(9.87);
    r.FirstDay = 40000;
    r.OldestLastDay = 11;
}

} // namespace

TEST_F(CollectionPreviewTest, ClosedCollectionShowsItsHeaderFigures)
{
    MakeClosedCollection(setFigures);
    const TCollectionPreview p = Preview();
    const QString expected = QStringLiteral("Name=test\r\nTotal=5\r\nItems=3\r\nTopics/Tasks=2\r\nMemorized=2\r\n"
                                            "Memorized items=1\r\nItem burden=1.2346\r\nTopic burden=0.5\r\n"
                                            "Total time=")
                             + FormatRepetitionTime(0.5) + QStringLiteral("\r\nRepetitions=1,234,567\r\nMeasured FI=9.87\r\n")
                             + QStringLiteral("First day=") + FormatDateTime(QStringLiteral("c"), DayToDate(40000))
                             + QStringLiteral("\r\nLast day=") + FormatDateTime(QStringLiteral("c"), DayToDate(40010))
                             + QStringLiteral("\r\nVersion=") + CollectionVersionName(CurrentCollectionVersion);
    EXPECT_EQ(p.Text, expected);
    EXPECT_FALSE(p.Unusable());
    // An invalid colour means that the preview asks for no special background.
    EXPECT_FALSE(p.Background.isValid());
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(CollectionPreviewTest, OpenCollectionIsPreviewedFromMemoryWithoutItsPassword)
{
    ASSERT_TRUE(CreateCollection());
    Db->SetCollectionPassword(QStringLiteral("Secret7"));
    const int32_t total = Db->DataRecord.Total;
    Db->DataRecord.Total = 77; // in memory only
    const TCollectionPreview p = Preview();
    // The real count goes back before CheckInvariants; 77 would disagree with the element records.
    Db->DataRecord.Total = total;
    EXPECT_TRUE(p.Text.contains(QStringLiteral("\r\nTotal=77\r\n")));
    EXPECT_TRUE(p.Text.endsWith(QStringLiteral("\r\n\r\n\r\nCURRENTLY OPENED")));
    // Case is ignored so that the password is also caught if it is shown in another case.
    EXPECT_FALSE(p.Text.contains(QStringLiteral("Secret7"), Qt::CaseInsensitive));
    EXPECT_FALSE(p.Text.contains(QStringLiteral("Password"), Qt::CaseInsensitive));
    EXPECT_EQ(p.Background, QColor(255, 255, 0));
    EXPECT_FALSE(p.Unusable());
    CheckInvariants();
}

TEST_F(CollectionPreviewTest, VersionsOlderAndNewer)
{
    struct Case {
        int version;
        QString prefix;
        QColor background, text;
        bool unusable;
    };
    const Case cases[] = {
        {18, QStringLiteral("OLD ") + CollectionVersionName(18) + QStringLiteral(" collection: \r\n\r\nName=test"),
         QColor(0, 255, 0), QColor(0, 0, 0), false},
        {23, QStringLiteral("NEWER Quorvalen collection: \r\n\r\nName=test"), QColor(0, 0, 0), QColor(255, 255, 255), true},
    };
    MakeClosedCollection([](TDataRecord &) {});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        // Only the version changes between cases; the rest of the header stays as first created.
        PatchClosedHeader([&](TDataRecord &r) { r.Version = uint8_t(c.version); });
        const TCollectionPreview p = Preview();
        EXPECT_TRUE(p.Text.startsWith(c.prefix)) << p.Text.toStdString();
        EXPECT_EQ(p.Background, c.background);
        EXPECT_EQ(p.TextColor, c.text);
        EXPECT_EQ(p.Unusable(), c.unusable);
    }
}

TEST_F(CollectionPreviewTest, ShortEarlyHeaderReadsMissingFieldsAsZero)
{
    MakeClosedCollection([](TDataRecord &r) {
        setFigures(r);
        r.Version = 18;
    });
    // The header must be read before the file is opened below, since Truncate empties it.
    const QByteArray early = HeaderBytes().left(790);
    QFile f(CollectionFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // left() returns fewer bytes if the header is shorter, so this also proves that the cut was
    // really made at 790.
    ASSERT_EQ(f.write(early), 790);
    f.close();
    const TCollectionPreview p = Preview();
    EXPECT_TRUE(p.Old);
    // Every field shown lies within the early record.
    EXPECT_TRUE(p.Text.contains(QStringLiteral("\r\nTotal=5\r\nItems=3\r\nTopics/Tasks=2\r\n"))) << p.Text.toStdString();
    EXPECT_TRUE(p.Text.contains(QStringLiteral("\r\nTopic burden=0.5\r\n")));
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_FALSE(p.Unusable());
}

TEST_F(CollectionPreviewTest, MissingFileAndIncompleteCollection)
{
    TCollectionPreview p;
    // An absent file still counts as a built preview: the call returns true and the text carries
    // the problem.
    ASSERT_TRUE(BuildCollectionPreview(CollectionsFolder() + QStringLiteral("/absent.kno"), p));
    EXPECT_TRUE(p.Text.startsWith(QStringLiteral("FILE NOT FOUND!\r\n\r\n")));
    EXPECT_TRUE(p.Text.endsWith(QStringLiteral("/absent.kno"), Qt::CaseInsensitive)) << p.Text.toStdString();
    EXPECT_EQ(p.Background, QColor(0, 0, 128));
    EXPECT_TRUE(p.Bold);
    EXPECT_TRUE(p.Unusable());

    MakeClosedCollection([](TDataRecord &) {});
    // Removing this one file is enough for the collection to be reported as incomplete, yet the
    // header figures still follow the warning.
    ASSERT_TRUE(QFile::remove(ResolvePathCase(CollectionFolder() + QStringLiteral("/info/compon.dat"))));
    p = Preview();
    EXPECT_TRUE(p.Text.startsWith(
        QStringLiteral("Name=test\r\n\r\nMISSING FOLDERS!!!\r\nThis collection is incomplete!\r\n\r\nTotal=")));
    EXPECT_EQ(p.Background, QColor(255, 0, 0));
    EXPECT_TRUE(p.Unusable());
}

TEST_F(CollectionPreviewTest, BurdenAndMemorizedCountsBeyondTotalAreReported)
{
    // Breaks both limits at once: the burdens add up to 1.5 + 1.25 = 2.75, above the Total of 2,
    // and 3 memorized elements exceed it too. Each gives its own message, the burden first.
    MakeClosedCollection([](TDataRecord &r) {
        r.Total = 2;
        r.MemorizedCount = 3;
        r.ItemBurden = TReal48::FromDouble(1.5);
        r.TopicBurden = TReal48::FromDouble(1.25);
    });
    const TCollectionPreview p = Preview();
    EXPECT_TRUE(p.Text.contains(QStringLiteral("Total=2")));
    // Fatal, because the lines below index the two messages.
    ASSERT_EQ(Messages.Shown(), 2);
    EXPECT_EQ(Messages.Texts[0],
              QStringLiteral("Burden is greater than Total!\r\nItem burden: 1.5\r\nTopic burden: 1.25\r\nTotal: 2"));
    EXPECT_EQ(Messages.Texts[1], QStringLiteral("Memorized element count is greater than total element count!"));
}

// Two pipes order the processes: the child reports on ready once it holds the file, and keeps it
// until release reaches end of file.
TEST_F(CollectionPreviewTest, CollectionHeldByAnotherProcessIsInUse)
{
    MakeClosedCollection([](TDataRecord &) {});
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    if (child == 0) {
        // The child must drop its own copy of the write end, or its read would never see end of
        // file and the parent would wait forever.
        close(release[1]);
        try {
            TFileStream held(CollectionFile(), fmOpenReadWrite | fmShareExclusive);
            char c = 1;
            if (write(ready[1], &c, 1) != 1)
                _exit(2);
            // End of file returns 0 and is the expected signal; only a negative result is an
            // error.
            if (read(release[0], &c, 1) < 0)
                _exit(3);
            // _exit ends the child without running the test program's exit handlers a second time;
            // the held file is closed with the process.
            _exit(0);
        } catch (...) {
            _exit(1);
        }
    }
    close(release[0]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    const TCollectionPreview p = Preview();
    close(release[1]);
    int status = 0;
    // Waiting for the child's end makes sure that the file is released before the second preview.
    waitpid(child, &status, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(p.Text, QStringLiteral("Collection in use (or protected): \r\n") + CollectionFile() + QStringLiteral("\r\n"));
    EXPECT_EQ(p.Background, QColor(255, 0, 255));
    EXPECT_EQ(p.TextColor, QColor(255, 255, 255));
    EXPECT_TRUE(p.Unusable());

    // Released, the same file previews normally.
    EXPECT_TRUE(Preview().Text.startsWith(QStringLiteral("Name=test\r\n")));
}

TEST_F(CollectionPreviewTest, BoxTakesTheTextColoursAndUsability)
{
    MakeClosedCollection([](TDataRecord &r) { r.Version = 23; });
    QTextEdit edit;
    bool unusable = false;
    PreviewCollectionData(CollectionFile(), &edit, unusable);
    EXPECT_TRUE(unusable);
    EXPECT_TRUE(edit.toPlainText().startsWith(QStringLiteral("NEWER Quorvalen collection:")));
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(0, 0, 0));
    EXPECT_TRUE(edit.font().bold());

    // The same box and flag are used again, so this also shows that unusable is set back to false.
    PatchClosedHeader([](TDataRecord &r) { r.Version = CurrentCollectionVersion; });
    PreviewCollectionData(CollectionFile(), &edit, unusable);
    EXPECT_FALSE(unusable);
    // Either line ending is accepted, since the text box may turn the preview's line breaks into
    // plain newlines.
    EXPECT_TRUE(edit.toPlainText().startsWith(QStringLiteral("Name=test\r\n")) || edit.toPlainText().startsWith(QStringLiteral("Name=test\n")));
}
