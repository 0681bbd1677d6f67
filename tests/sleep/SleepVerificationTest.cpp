// The checks of the timelines against the repetition history and each other,
// and the mailing of the sleep data.
#include "SleepFixture.h"
#include "memory/HistoryFixture.h"

#include "core/text/NumberDateFormat.h"
#include "core/text/TextFiles.h"
#include "database/elements/DataRecord.h"
#include "database/elements/ElementEnums.h"
#include "sleep/window/SleepForm.h"
#include "sleep/window/SleepPages.h"
#include "sleep/research/SleepVerification.h"
#include "support/FakeMailProgram.h"

#include <QUrl>

namespace {

// Builds small sleep and learning timelines plus a few repetition records, runs the checkers and
// the mailing on them, and compares the resulting reports, messages and files. The tests work
// through the global SleepLog and ActivityTimeline, which SetUp creates empty. A test fills these
// with Learn, Sleep and ItemAt, calls the check, and then reads the report back from the
// collection's reports folder. A recording launcher takes the place of the shell, so a report that
// would be opened is only noted. The mail tests add a sleep file and a stored password before the
// copies are made.
constexpr int D = 7700; // Jan 30, 2021

class SleepVerificationTest : public HistoryFixture {
protected:
    TRecordingLauncher Launcher;
    TShellLauncher *FOldLauncher = nullptr;

    void SetUp() override
    {
        // The base fixture comes first, as the later steps and the tests need its collection.
        // ResetSleepUnit must run before the two timelines are created, so that each test starts
        // from new, empty ones.
        HistoryFixture::SetUp();
        ResetSleepUnit();
        FOldLauncher = SetShellLauncher(&Launcher);
        SleepLog = std::make_unique<TSleepClass>();
        ActivityTimeline = std::make_unique<TSleepClass>();
    }
    void TearDown() override
    {
        // Launcher is a member of this fixture, so the old launcher has to be back before the
        // fixture is destroyed; otherwise the global pointer would outlive its object.
        SetShellLauncher(FOldLauncher);
        ResetSleepUnit();
    }
    static TDateTime T(int day, double hour) { return SleepDayToDate(day) + hour / 24; }
    // An item whose one usable repetition is at t.
    int ItemAt(TDateTime t)
    {
        // The element and its history are made separately: AppendRepetitionRecord starts from head
        // 0, meaning no earlier record, and hands back the new head, which SetHead then ties to
        // the element. Without that last step the item would have no history to check.
        const int e = NewElement(etItem, esMemorized, 2, 0, 5);
        TRepHistRecord r;
        ClearRepetitionRecord(r);
        r.ElNo = e;
        r.RepDate = t;
        r.TheHour = HourOfDay(t);
        r.Repetitions = 2;
        r.Grade = 4;
        int head = 0;
        AppendRepetitionRecord(r, head);
        SetHead(e, head);
        return e;
    }
    // A block is filed under the day on which it starts, even when it ends on the next one. A
    // failed ASSERT here leaves only the helper, not the test that called it.
    void Learn(TDateTime from, TDateTime to) { ASSERT_TRUE(ActivityTimeline->AddBlock(DateToSleepDay(from), from, to)); }
    void Sleep(TDateTime from, TDateTime to) { ASSERT_TRUE(SleepLog->AddBlock(DateToSleepDay(from), from, to)); }
    QStringList ReportLines(const QString &name) const
    {
        return QString::fromUtf8(FileBytes(CollectionFolder() + QStringLiteral("/reports/") + name)).split(QStringLiteral("\r\n"));
    }
};

TEST_F(SleepVerificationTest, EveryRepetitionIsFoundInTheTimelines)
{
    // Learning blocks end 3 and 7 minutes before two repetitions.
    Learn(T(D, 9), T(D, 10));
    // The block ends at 10:00 and this repetition is at 10:03, which still counts as registered.
    // The one at 10:07 on the next day does not, so the tolerance lies between 3 and 7 minutes.
    const int registered = ItemAt(T(D, 10 + 3.0 / 60));
    Learn(T(D + 1, 9), T(D + 1, 10));
    const int missing = ItemAt(T(D + 1, 10 + 7.0 / 60));
    // Learned after midnight, recorded a day early.
    Learn(T(D + 3, 0.5), T(D + 3, 1));
    // 00:45 on D + 2 has no learning block around it, but the same time one day later falls into
    // the block from 00:30 to 01:00. That is what makes it a midnight shift and not a missing
    // block.
    const TDateTime shifted = T(D + 2, 0.75);
    const int shiftedItem = ItemAt(shifted);
    // Learned in bed.
    Learn(T(D + 4, 22), T(D + 4, 23));
    Sleep(T(D + 4, 22.5), T(D + 5, 6));
    // 22:45 lies in the learning block from 22:00 to 23:00 and also in the sleep from 22:30, so
    // the item is registered in the timeline and adds only a sleep error.
    const int inSleep = ItemAt(T(D + 4, 22.75));
    // A topic is not checked.
    const int topic = NewElement(etTopic, esMemorized, 2, 0, 5);
    {
        TRepHistRecord r;
        ClearRepetitionRecord(r);
        // No learning block lies near this noon, so the topic would raise MissingBlocks to 2 if
        // topics were checked.
        r.ElNo = topic;
        r.RepDate = T(D + 6, 12);
        r.TheHour = 12;
        r.Repetitions = 2;
        r.Grade = 4;
        int head = 0;
        AppendRepetitionRecord(r, head);
        SetHead(topic, head);
    }

    const TVerificationTotals totals = VerifyRepetitionHistory();
    EXPECT_EQ(totals.MissingBlocks, 1);
    EXPECT_EQ(totals.MidnightShift, 1);
    EXPECT_EQ(totals.RepetitionsInSleep, 1);
    const QString name = QStringLiteral("Timeline and Repetition history verification.txt");
    const QString text = ReportLines(name).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Searching for discrepancies between repetition history, repetition "
                                               "timeline and sleep timeline\n\n")));
    // The line break in the pattern ends the number, so that element 1 is not mistaken for the
    // start of element 12.
    EXPECT_FALSE(text.contains(QStringLiteral("Element=%1\n").arg(registered)));
    EXPECT_FALSE(text.contains(QStringLiteral("Element=%1\n").arg(topic)));
    EXPECT_TRUE(text.contains(QStringLiteral("Timeline Error #1\n   Repetition not registered in the timeline\n   "
                                             "Element=%1\n")
                                  .arg(missing)));
    // The report uses the collection's own day number, worked out from the hour and the date, and
    // not the sleep day. The corrected date is that of the following day number.
    const int day = Db->RepDateToDayNo(HourOfDay(shifted), shifted);
    EXPECT_TRUE(text.contains(QStringLiteral("Repetition History Error #1\n   Repetitions executed past the midnight "
                                             "shift:\n   Element=%1\n   Day=%2\n   Date=%3\n   Corrected date: %4\n")
                                  .arg(shiftedItem)
                                  .arg(day)
                                  .arg(FormatDateTime(QStringLiteral("mmm dd, yyyy, hh:nn"), shifted),
                                       DayNoToDateStr(day + 1))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Sleep Timeline Error #1\n   Sleep block overlaps with repetitions:\n   "
                                             "Element=%1\n")
                                  .arg(inSleep)));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\nMidnight shift errors: 1\nMissing timeline blocks: 1\nRepetitions in "
                                             "sleep: 1\nTOTAL ERRORS: 3\n")));
    ASSERT_EQ(Launcher.Opened.size(), 1);
    EXPECT_TRUE(Launcher.Opened[0].toLocalFile().endsWith(name));
}

TEST_F(SleepVerificationTest, OverlapsAreMinorUpToTwelveMinutes)
{
    // Sleep ends at 02:00 and learning starts at 01:48, which gives the 12 minutes that are still
    // minor. The second pair starts one minute earlier and becomes an error; the third has an hour
    // between its blocks and is not listed.
    Sleep(T(D, 1), T(D, 2));
    Learn(T(D, 1.8), T(D, 3)); // 12 minutes
    Sleep(T(D + 1, 1), T(D + 1, 2));
    Learn(T(D + 1, 2 - 13.0 / 60), T(D + 1, 3)); // 13 minutes
    Sleep(T(D + 2, 1), T(D + 2, 2));
    Learn(T(D + 2, 3), T(D + 2, 4)); // apart
    // The result counts minor overlaps as well as errors: 1 + 1 = 2, while the report's last total
    // counts only the error.
    EXPECT_EQ(WriteOverlapReport(SleepLog.get(), ActivityTimeline.get()), 2);
    const QStringList lines = ReportLines(QStringLiteral("sleepoverlaps.txt"));
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("Timeline block overlap report"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Generated by Quorvalen on ")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Minor overlap by 12 minute(s) on Day=%1: ").arg(D)));
    EXPECT_EQ(lines[3], QStringLiteral("Minutes: 12"));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("ERROR!!! Block overlap by 13 minute(s) on Day=%1: ").arg(D + 1)));
    // Splitting at the line breaks leaves an empty string after the final one, so the last four
    // entries are a blank line, the two totals and that empty end.
    EXPECT_EQ(lines.mid(lines.size() - 4),
              (QStringList{QString(), QStringLiteral("Total overlaps: 2"), QStringLiteral("TOTAL ERRORS: 1"), QString()}));
    EXPECT_EQ(Launcher.Opened.size(), 1);
}

TEST_F(SleepVerificationTest, WithoutOverlapsOrDataOnlyAMessageIsShown)
{
    // Three cases in turn: a null timeline, then an existing timeline without blocks, and finally
    // two filled ones that do not touch. The first two give the same message, and none of them
    // writes or opens a report.
    WriteOverlapReport(SleepLog.get(), nullptr);
    Sleep(T(D, 1), T(D, 2));
    WriteOverlapReport(SleepLog.get(), ActivityTimeline.get());
    Learn(T(D, 3), T(D, 4));
    EXPECT_EQ(WriteOverlapReport(SleepLog.get(), ActivityTimeline.get()), 0);
    EXPECT_EQ(Messages.Texts, (QStringList{QStringLiteral("No data available for testing"),
                                           QStringLiteral("No data available for testing"),
                                           QStringLiteral("No overlaps found. All timelines are in order")}));
    EXPECT_FALSE(QFile::exists(CollectionFolder() + QStringLiteral("/reports/sleepoverlaps.txt")));
    EXPECT_TRUE(Launcher.Opened.isEmpty());
}

TEST_F(SleepVerificationTest, TheMailedLogIsNamedByTheUserAndTheDateWithoutSpaces)
{
    const TDateTime when = EncodeDate(2021, 3, 1) + 10.0 / 24;
    // Spaces are dropped, a dot and a colon become underscores, a slash becomes an exclamation
    // mark, and hyphens stay. An empty user name is replaced by a fixed word. The 10:00 in the
    // time stamp does not show in the name.
    const struct {
        QString user, file;
    } cases[] = {
        {QStringLiteral("Ann Lee"), QStringLiteral("AnnLee-01-Mar-2021.tim")},
        {QStringLiteral("PC-7-ann"), QStringLiteral("PC-7-ann-01-Mar-2021.tim")},
        {QStringLiteral("a.b: c/d"), QStringLiteral("a_b_c!d-01-Mar-2021.tim")},
        {QString(), QStringLiteral("Noname-01-Mar-2021.tim")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SleepMailFileName(c.user, when), c.file) << c.user.toStdString();
}

class SleepMailTest : public SleepVerificationTest {
protected:
    void SetUp() override
    {
        SleepVerificationTest::SetUp();
        SleepUserName = QStringLiteral("Ann Lee");
        SleepFileName = CollectionsFolder() + QStringLiteral("/my sleep.tim");
        // Each mailed copy needs a source with content: this file for the sleep log, the one
        // repetition for the history, and the collection file, which is written out again so that
        // the password is stored in it.
        WriteBytes(SleepFileName, RawRecords({{7700.9f, 7701.3f}}));
        ItemAt(T(D, 10));
        Db->SetCollectionPassword(QStringLiteral("secret"));
        Db->WriteDatabaseInfoFile(false);
    }
    QString Copy(const char *extension) const
    {
        // The date is spelled out here, so the fixture's current date has to agree with it, or
        // none of the expected paths would match.
        return Db->GetTempPath() + QStringLiteral("/AnnLee-01-Mar-2021.") + QLatin1String(extension);
    }
    QStringList Copies() const { return {Copy("tim"), Copy("dat"), Copy("kno")}; }
};

TEST_F(SleepMailTest, TheDataGoesToTheResearchAddressAsThreeCopies)
{
    const QByteArray header = FileBytes(CollectionFile());
    // Without a stored password the bytes would be zero from the start, and the later check for a
    // blanked password would prove nothing.
    ASSERT_GT(header.at(582), 0) << "the collection has a stored password";
    TFakeMailProgram mail;
    // The mail program reads the attachments after it took the message.
    QList<QByteArray> read;
    // The contents are collected in attachment order, so read[0] is the sleep log, read[1] the
    // history and read[2] the collection file.
    mail.OnSend = [&](const TMailMessage &m) {
        for (const QString &file : m.Attachments)
            read << FileBytes(file);
    };
    InstallSleepPages();
    EXPECT_TRUE(SleepWindowPages().MailSleepData) << "the sleep window's mail button reaches it";
    EXPECT_TRUE(MailSleepData());

    ASSERT_EQ(mail.Sent.size(), 1);
    const TMailMessage &m = mail.Sent[0];
    EXPECT_EQ(m.Recipients, QStringList{SupportAddress(QStringLiteral("help"))});
    EXPECT_EQ(m.Subject, QStringLiteral("Sleep and learning data"));
    EXPECT_EQ(m.Attachments, Copies());
    EXPECT_EQ(m.Text, QStringLiteral("For your research, here is my sleep and learning data from Mar 1, 2021, Mon\r\n"
                                     "\r\nSleep log data: ")
                          + Copy("tim") + QStringLiteral("\r\nRepetition history data: ") + Copy("dat")
                          + QStringLiteral("\r\nCollection statistics: ") + Copy("kno") + QStringLiteral("\r\n"));
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[0], FileBytes(SleepFileName));
    EXPECT_EQ(read[1], FileBytes(HistoryPath()));
    EXPECT_FALSE(read[1].isEmpty());
    // The copy is the collection file without its password: the length byte
    // and the ten characters are zero, every other byte as stored.
    const QByteArray &kno = read[2];
    ASSERT_EQ(kno.size(), header.size());
    // The blanked range starts at 582 and has 1 + 10 bytes, so the unchanged rest begins at 593.
    // That literal below must move along if MaxPasswordLength changes.
    EXPECT_EQ(kno.mid(582, 1 + MaxPasswordLength), QByteArray(1 + MaxPasswordLength, '\0'));
    EXPECT_EQ(kno.left(582), header.left(582));
    EXPECT_EQ(kno.mid(593), header.mid(593));

    // The collection stayed open with its own password, the copies are still
    // there for the mail program and go when the collection closes.
    EXPECT_TRUE(Db->Opened());
    // Only the copy may lose the password; the collection's own file has to be the same byte for
    // byte as before the mailing.
    EXPECT_EQ(FileBytes(CollectionFile()), header);
    for (const QString &copy : Copies())
        EXPECT_TRUE(QFile::exists(copy)) << copy.toStdString();
    EXPECT_TRUE(Messages.Texts.isEmpty()) << Messages.Texts.join(u'|').toStdString();
    Db->CloseDatabase();
    for (const QString &copy : Copies())
        EXPECT_FALSE(QFile::exists(copy)) << copy.toStdString();
}

TEST_F(SleepMailTest, AFailedHandOverIsReportedAndLeavesNoCopies)
{
    TFakeMailProgram mail;
    // A result other than zero stands for a failed hand-over. The message still reaches the mail
    // program once, but the copies are removed at once and do not wait for the collection to
    // close.
    mail.Result = 1;
    EXPECT_FALSE(MailSleepData());
    EXPECT_EQ(mail.Sent.size(), 1);
    EXPECT_EQ(Messages.Texts, QStringList{QStringLiteral("Error sending sleep&learning data files")});
    for (const QString &copy : Copies())
        EXPECT_FALSE(QFile::exists(copy)) << copy.toStdString();
    EXPECT_TRUE(Db->Opened());
}

} // namespace
