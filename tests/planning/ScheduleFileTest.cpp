// The schedule file: rows as text, saving and loading, the day's copy with
// its choices, the lock, new, open, the schedule box and the archive.
#include "PlanFixture.h"

#include "core/dialogs/InputDialogs.h"
#include "core/numeric/RandomNumbers.h"
#include "platform/FileStream.h"
#include "platform/IniFile.h"
#include "support/ScriptedRandom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace {

// The mark that stands before the flag letters of a saved row: row 2 with its R flag is "45 - A2",
// a blank, this character and "R,". Expected texts are put together with it because it has no
// visible form inside a string.
const QString Soh = QString(QChar(1));

// The helpers reach the file through an ini object of their own, so a test can compare what is on
// disk with what the table shows, and a slip in the table's reading cannot hide one in its
// writing.
class ScheduleFile : public PlanFixture {
protected:
    QString Path(const QString &name) const { return Dir.filePath("plans/" + name + ".txt"); }
    // A null hours text leaves the Hours key out. An empty row text writes no key but still uses
    // up its number, so {"a", "", "b"} gives Activity1 and Activity3, which is how a file with
    // gaps is made.
    void WriteFile(const QString &name, const QString &hours, const QStringList &rows)
    {
        QDir().mkpath(Dir.filePath("plans"));
        TMemIniFile ini(Path(name));
        if (!hours.isNull())
            ini.WriteString("Length", "Hours", hours);
        for (int i = 0; i < rows.size(); ++i)
            if (!rows[i].isEmpty())
                ini.WriteString("Schedule", QStringLiteral("Activity%1").arg(i + 1), rows[i]);
        ini.UpdateFile();
    }
    // The file is opened afresh on each call, so the keys are those on disk at that moment and not
    // those of an earlier save.
    QStringList Keys(const QString &name) const
    {
        TMemIniFile ini(Path(name));
        QStringList keys;
        ini.ReadSection("Schedule", keys);
        return keys;
    }
    // A row number that the file does not hold comes back as "?", which tells a row left out of
    // the save from one saved with an empty text.
    QString Row(const QString &name, int n) const
    {
        TMemIniFile ini(Path(name));
        return ini.ReadString("Schedule", QStringLiteral("Activity%1").arg(n), "?");
    }
    // Row 0 is the header, so the names start at row 1. They end at LastRow, not at the grid's row
    // count, which may include an empty row for typing.
    QStringList Activities() const
    {
        QStringList names;
        for (int r = 1; r <= Plan.LastRow; ++r)
            names << Cell(PlanCol::Activity, r);
        return names;
    }
};

TEST_F(ScheduleFile, RowsAreWrittenUnderTheirGridNumbersAndLoadClosedUp)
{
    // Four rows from 8:00 in a schedule of ten hours. Row 3 has no length and loses its name next,
    // so it is empty and leaves a gap in the numbers of the file.
    Build(8, 10, {30, 45, 0, 60});
    Plan.SetText(Col(PlanCol::Activity), 3, "  ");
    Plan.SetRFlag(2, true, false);
    // A row takes one line of the file, so the line break and the blanks around the name have to
    // be gone by the time it is saved.
    Plan.SetText(Col(PlanCol::Activity), 4, " Walk \r\n");
    Plan.UpdatePlan(false);
    ASSERT_TRUE(Plan.SaveSchedule(Path("Plain"), false));
    EXPECT_EQ(Keys("Plain"), QStringList({"Activity1", "Activity2", "Activity4"}));
    // Row 1 is a fixed row, so its clock time is written. Row 2 is free and has a dash in that
    // place.
    EXPECT_EQ(Row("Plain", 1), "30 08:00 A1");
    EXPECT_EQ(Row("Plain", 2), "45 - A2 " + Soh + "R,");
    EXPECT_EQ(Row("Plain", 4), "60 - Walk");
    TMemIniFile ini(Path("Plain"));
    EXPECT_EQ(ini.ReadString("Length", "Hours", ""), "10");
    EXPECT_FALSE(Plan.Modified);
    EXPECT_EQ(Plan.LoadedSchedule, Path("Plain"));
    EXPECT_EQ(Plan.ScheduleBox, "Plain");
    EXPECT_TRUE(Plan.ScheduleList.contains("Plain"));

    // The lock has to go first: a second table is refused a file that another one still holds.
    Plan.ReleaseLock();
    TScheduleTable other;
    other.LoadSchedule(Path("Plain"));
    // The file has the numbers 1, 2 and 4, but the loaded rows close up, so Activity4 becomes row
    // 3. Code that compares a file with the grid cannot match them by number after a gap.
    EXPECT_EQ(other.LastRow, 3);
    EXPECT_EQ(other.Text(Col(PlanCol::Activity), 3), "Walk");
    EXPECT_TRUE(other.HasRFlag(2));
    EXPECT_FALSE(other.IsFixed(2));
    EXPECT_DOUBLE_EQ(other.TotalTime, 10);
    EXPECT_DOUBLE_EQ(other.StartTime, 8);
    EXPECT_FALSE(other.Modified);
    other.ReleaseLock();
}

TEST_F(ScheduleFile, RowTextsParse)
{
    // A row is the length, the start or a dash, the activity and then the flags behind their mark.
    // R sets keep and X does not. A length that is no number, such as "abc", becomes 10 minutes,
    // and the cell shows that 10 too.
    struct Case {
        QString text;
        QString length;
        double minutes;
        bool fixed, keep;
        QString activity;
    } cases[] = {
        {"15 - Email " + Soh + "R,", "15", 15, false, true, "Email"},
        {"15 - Email", "15", 15, false, false, "Email"},
        {"abc - Read a book", "10", 10, false, false, "Read a book"},
        {"20 10:30 Meeting " + Soh + "X,", "20", 20, true, false, "Meeting"},
        {"7.5 - Tea", "7.5", 7.5, false, false, "Tea"},
    };
    Plan.StartTime = 8;
    for (const Case &c : cases) {
        // Set back to 8 for each case, so that a time read from one row cannot push the next case
        // to another day.
        double previous = 8;
        Plan.ParseScheduleRow(3, c.text, previous);
        EXPECT_EQ(Cell(PlanCol::Length, 3), c.length) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(Number(PlanCol::Length, 3), c.minutes) << c.text.toStdString();
        EXPECT_EQ(Plan.IsFixed(3), c.fixed) << c.text.toStdString();
        EXPECT_EQ(Plan.HasRFlag(3), c.keep) << c.text.toStdString();
        EXPECT_EQ(Cell(PlanCol::Activity, 3), c.activity) << c.text.toStdString();
    }
    // All cases use row 3. The fourth sets its start to 10:30, and the dash of the fifth frees the
    // row without touching the start cell, so the old time is still there.
    EXPECT_EQ(Cell(PlanCol::Start, 3), "10:30");
}

TEST_F(ScheduleFile, FixedTimesAfterMidnightLoadAsTheNextDayAndLengthenTheSchedule)
{
    // 01:30 is earlier than the 22:00 before it and so becomes 24 + 1.5 = 25.5. That lies 3.5
    // hours after the start, beyond the 2 hours of the file, and the total grows just far enough
    // to reach it.
    WriteFile("Night", "2", {"60 22:00 Read", "30 01:30 Sleep"});
    Plan.LoadSchedule("Night");
    EXPECT_DOUBLE_EQ(Plan.StartTime, 22);
    EXPECT_DOUBLE_EQ(Number(PlanCol::Start, 2), 25.5);
    EXPECT_DOUBLE_EQ(Plan.TotalTime, 3.5);
    EXPECT_EQ(Plan.LengthText, "3.5");
    EXPECT_EQ(Plan.LoadedSchedule, Path("Night"));

    // A missing or unreadable length is 16 hours.
    WriteFile("NoLength", "many", {"60 08:00 Work"});
    Plan.LoadSchedule("NoLength");
    EXPECT_DOUBLE_EQ(Plan.TotalTime, 16);
    // A name without a file still gives a usable plan with one row and the default length, but
    // there is nothing to lock, and -1 stands for no lock.
    Plan.LoadSchedule("Does not exist");
    EXPECT_DOUBLE_EQ(Plan.TotalTime, 16);
    EXPECT_EQ(Plan.LastRow, 1);
    EXPECT_EQ(Plan.ScheduleLock, -1);
}

// A hand-edited schedule with a length of 1e308 hours loads, and its times
// can still be edited (each step moves on by days at once).
TEST_F(ScheduleFile, AHugeLengthLoadsAndItsTimesCanBeEdited)
{
    // Near 1e308 adding 24 hours leaves a double unchanged, so a loop that added one day at a time
    // until it passed such a bound would not end.
    WriteFile("Huge", "1e308", {"60 22:00 Read", "30 01:30 Sleep", "20 03:00 Dream"});
    Plan.LoadSchedule("Huge");
    EXPECT_DOUBLE_EQ(Plan.StartTime, 22);
    EXPECT_DOUBLE_EQ(Number(PlanCol::Start, 2), 25.5);
    EXPECT_EQ(Plan.LastRow, 3);
    // The bound is handed in as the previous time, so 03:00 has to be moved past it. The result
    // may be rounded, but it must neither overflow to infinity nor fall below the bound.
    double previous = 1e308;
    Plan.ParseScheduleRow(3, "20 03:00 Dream", previous);
    EXPECT_TRUE(std::isfinite(previous));
    EXPECT_GE(previous, 1e308);
}

// A hand-edited row may hold a lone CR or a flag mark inside its activity:
// the row shows as it is saved, and reads back as it was shown.
TEST_F(ScheduleFile, LineBreaksAndFlagMarksInsideAnActivityLoadAsTheyAreSaved)
{
    // The file is written as raw bytes, so that the lone CR and the marks inside the activities
    // reach the loader just as they are.
    QDir().mkpath(Dir.filePath("plans"));
    {
        QFile f(Path("Edited"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The literal is broken after \x01 because a hex escape takes in every hex digit that
        // follows: \x01B would be read as one character and the B would be lost.
        f.write("[Length]\r\nHours=4\r\n[Schedule]\r\nActivity1=30 08:00 Read\rWrite\r\n"
                "Activity2=20 - A \x01" "B \x01X,\r\n");
    }
    const QStringList shown = {"Read Write", "A B"};
    Plan.LoadSchedule("Edited");
    EXPECT_EQ(Activities(), shown);
    // An empty name saves to the schedule that is loaded, here back to the same file, without
    // asking for a name.
    ASSERT_TRUE(Plan.SaveSchedule(QString(), false));
    EXPECT_EQ(Row("Edited", 1), "30 08:00 Read Write");
    EXPECT_EQ(Row("Edited", 2), "20 - A B");
    Plan.ReleaseLock();
    TScheduleTable other;
    other.LoadSchedule(Path("Edited"));
    EXPECT_EQ(other.Text(Col(PlanCol::Activity), 1), shown[0]);
    EXPECT_EQ(other.Text(Col(PlanCol::Activity), 2), shown[1]);
    other.ReleaseLock();
}

TEST_F(ScheduleFile, ARowWithALengthButNoActivityIsAnEmptyRowAndTakesNoTimeBeforeASaveEither)
{
    // Hand-edited rows with a length but neither an activity nor a fixed
    // start: a save leaves them out, so the loaded plan must not count them.
    WriteFile("Gaps", "4", {"30 08:00 Read", "45 - ", "45 - -", "20 - Write " + Soh + "R,", "15 -"});
    // Of the five rows the first and the fourth stay. A lone dash counts as no activity, so "45 -
    // -" goes as well, and the R flag of the fourth row has to move up with it to row 2.
    Plan.LoadSchedule("Gaps");
    EXPECT_EQ(Activities(), QStringList({"Read", "Write"}));
    EXPECT_TRUE(Plan.HasRFlag(2));
    // Taken before the save and compared with the reloaded plan below. If the dropped lengths of
    // 45, 45 and 15 minutes were still counted, the start of "Write" would change between the two.
    const QString writeStarts = Cell(PlanCol::Start, 2);
    ASSERT_TRUE(Plan.SaveSchedule(QString(), false));
    EXPECT_EQ(Keys("Gaps"), QStringList({"Activity1", "Activity2"}));
    Plan.ReleaseLock();
    TScheduleTable other;
    other.LoadSchedule(Path("Gaps"));
    EXPECT_EQ(other.LastRow, 2);
    EXPECT_EQ(other.EncodeScheduleRow(2), Plan.EncodeScheduleRow(2));
    EXPECT_EQ(other.Text(Col(PlanCol::Start), 2), writeStarts);
    other.ReleaseLock();
}

TEST_F(ScheduleFile, TextsOutsideAsciiSurviveAndTheFlagMarkIsOneRawByte)
{
    const QString name = QString::fromUtf8("Čtení – 読書") + LineBreakPlaceholder + "kapitola 2";
    Build(7, 4, {90});
    Plan.SetText(Col(PlanCol::Activity), 1, name);
    Plan.SetRFlag(1, true, false);
    Plan.UpdatePlan(false);
    ASSERT_TRUE(Plan.SaveSchedule(Path("Unicode"), false));
    // Read as plain bytes, since a reader that decodes the text would not show whether the name is
    // UTF-8, the mark a single byte and the line end CR LF.
    QFile f(Path("Unicode"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains(("Activity1=90 07:00 " + name).toUtf8() + " \x01R,\r\n"));

    Plan.ReleaseLock();
    TScheduleTable other;
    // A bare name stands for the file of that name in the plans folder, so this is the file saved
    // above by its full path.
    other.LoadSchedule("Unicode");
    EXPECT_EQ(other.Text(Col(PlanCol::Activity), 1), name);
    EXPECT_TRUE(other.HasRFlag(1));
    other.ReleaseLock();
}

TEST_F(ScheduleFile, TheDaysCopyTakesOneChoiceOfEachGroupAndDropsTheKeepFlags)
{
    // Wednesday: day 3 of a two-choice group is its first choice.
    Build(8, 8, {30, 15, 45});
    Plan.SetText(Col(PlanCol::Activity), 1, "{#D: 20 Gym | 40 Run}");
    Plan.SetRFlag(2, true, false);
    Plan.SetText(Col(PlanCol::Activity), 3, "{#R: 10 Tea|25 Walk|50 Nap}");
    Plan.UpdatePlan(false);
    // The scripted number replaces chance: 0.5 of three choices falls at 1.5, inside the second
    // one, "25 Walk".
    TScriptedRandom random;
    random.Script({0.5}); // the second of three
    const QString today = TScheduleTable::ScheduleNameOfDay(ClockNow);
    EXPECT_EQ(today, "Dec 16, 2026, Wed");
    QString folder, proposal;
    // The hook takes the place of the save dialog. It notes the folder and name it was offered and
    // accepts the name, so the save goes on as if the user had agreed.
    Plan.Hooks.ChooseSaveFile = [&](const QString &f, const QString &p) {
        folder = f;
        proposal = p;
        return Path(p);
    };
    // A schedule called "noname" has no file yet, which makes a save without a name ask for one
    // through the hook.
    Plan.LoadedSchedule = "noname";
    ASSERT_TRUE(Plan.SaveSchedule(QString(), false));
    // Canonical paths are compared because the same folder can be spelled in more than one way.
    EXPECT_EQ(QFileInfo(folder).canonicalFilePath(), QFileInfo(Dir.filePath("plans")).canonicalFilePath());
    EXPECT_EQ(proposal, today);
    // The number in the choice replaces the length of the row: 30 becomes 20 here and 45 becomes
    // 25 in row 3. The fixed start of row 1 stays, and row 2 loses its R flag.
    EXPECT_EQ(Row(today, 1), "20 08:00 Gym");
    EXPECT_EQ(Row(today, 2), "15 - A2");
    EXPECT_EQ(Row(today, 3), "25 - Walk");
    // Nothing is left of the script, so the random choice did draw its number from it.
    EXPECT_EQ(random.Left(), 0u);
    // The grid shows the day's copy.
    EXPECT_EQ(Cell(PlanCol::Activity, 1), "Gym");
    EXPECT_FALSE(Plan.HasRFlag(2));
    EXPECT_DOUBLE_EQ(Number(PlanCol::Length, 1), 20);
    EXPECT_EQ(Plan.LoadedSchedule, Path(today));
}

TEST_F(ScheduleFile, ChoicesOfAGroup)
{
    const QString eight = "{#R: 1 a|2 b|3 c|4 d|5 e|6 f|7 g|8 h}";
    // A group holds seven choices at most, so the eighth is dropped when the text is parsed and
    // not just when one is drawn.
    EXPECT_EQ(TScheduleTable::ParseChoices(eight).size(), 7);
    // Empty places between the bars are skipped and do not count as choices. Otherwise they would
    // shift which choice falls on which day.
    EXPECT_EQ(TScheduleTable::ParseChoices("{#D: | 20 Gym ||  40 Run }"), QStringList({"20 Gym", "40 Run"}));
    TScriptedRandom random;
    random.Script({0.99});
    EXPECT_EQ(TScheduleTable::RandomChoice(eight), "7 g"); // the eighth is never drawn

    const QString group = "{#D: 20 Gym | 40 Run}";
    // Days count from Monday as 1 to Sunday as 7 and go round the choices. With two of them,
    // Tuesday (2) and Saturday (6) give the second, while Monday (1), Wednesday (3) and Sunday (7)
    // give the first.
    struct Case {
        int day; // December 2026: the 14th is a Monday
        QString choice;
    } cases[] = {{14, "20 Gym"}, {15, "40 Run"}, {16, "20 Gym"}, {19, "40 Run"}, {20, "20 Gym"}};
    for (const Case &c : cases)
        EXPECT_EQ(TScheduleTable::ChoiceOfDay(group, EncodeDate(2026, 12, c.day)), c.choice) << c.day;
    // A group without any choice comes back as it was, so no text is lost.
    EXPECT_EQ(TScheduleTable::ChoiceOfDay("{#D: }", EncodeDate(2026, 12, 14)), "{#D: }");

    // The fixture's day is a Wednesday, so the first choice is taken. Its 20 replaces the 30 of
    // the row, while the start of 08:00 is kept.
    EXPECT_EQ(Plan.ResolveChoice("30 08:00 {#D: 20 Gym | 40 Run}"), "20 08:00 Gym");
    // Another method keeps the group, whose first word then stands for the length.
    EXPECT_EQ(Plan.ResolveChoice("30 - {#X: 20 Gym}"), "{#X: - 20 Gym}");
    EXPECT_EQ(Plan.ResolveChoice("30 - Plain"), "30 - Plain");
}

TEST_F(ScheduleFile, AFileAnotherCopyHoldsIsNotOpenedAndTheWindowCloses)
{
    WriteFile("Shared", "16", {"60 08:00 Work"});
    // Two tables in one process play the two copies of the program. The first keeps its lock for
    // as long as the schedule is loaded.
    TScheduleTable first;
    first.LoadSchedule("Shared");
    ASSERT_NE(first.ScheduleLock, -1);
    EXPECT_TRUE(FileIsLocked(Path("Shared")));

    int closed = 0;
    Plan.Hooks.CloseWindow = [&] { ++closed; };
    Plan.LoadSchedule("Shared");
    EXPECT_EQ(D.Messages.Last(), "File already in use: " + Path("Shared"));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Plan.ScheduleLock, -1);
    // The refused file must not reach the grid, or the user could edit rows that belong to the
    // other copy.
    EXPECT_NE(Plan.Text(Col(PlanCol::Activity), 1), "Work");

    // Saving releases the lock and takes it again on the new file.
    first.SetModified(true);
    ASSERT_TRUE(first.SaveSchedule(QString(), false));
    EXPECT_TRUE(FileIsLocked(Path("Shared")));
    first.ReleaseLock();
    EXPECT_FALSE(FileIsLocked(Path("Shared")));
    Plan.LoadedSchedule = "none";
    // With the lock gone the same load succeeds, and the count of closings stays at 1.
    Plan.LoadSchedule("Shared");
    EXPECT_EQ(Plan.Text(Col(PlanCol::Activity), 1), "Work");
    EXPECT_EQ(closed, 1);
}

TEST_F(ScheduleFile, UnsavedChangesAreOfferedForSavingBeforeAnotherScheduleLoads)
{
    WriteFile("One", "16", {"60 08:00 First"});
    WriteFile("Two", "16", {"60 09:00 Second"});
    Plan.LoadSchedule("One");
    Plan.SetText(Col(PlanCol::Activity), 1, "Changed");
    Plan.SetModified(true);

    // Answers are queued before the call that asks. Cancel gives up the load: the old schedule
    // stays loaded and still counts as changed.
    D.Messages.Answer("Cancel");
    Plan.LoadSchedule("Two");
    EXPECT_EQ(D.Messages.Last(), "Save changes to " + Path("One") + "?");
    EXPECT_EQ(Plan.LoadedSchedule, Path("One"));
    EXPECT_TRUE(Plan.Modified);

    // No drops the changes and goes on, so the file of "One" keeps its old row.
    D.Messages.Answer("No");
    Plan.LoadSchedule("Two");
    EXPECT_EQ(Plan.LoadedSchedule, Path("Two"));
    EXPECT_EQ(Row("One", 1), "60 08:00 First");

    Plan.SetText(Col(PlanCol::Activity), 1, "Changed");
    Plan.SetModified(true);
    // Yes has to save to the old file before the new one is read. In the other order "Changed"
    // would be lost or end up in the wrong file.
    D.Messages.Answer("Yes");
    Plan.LoadSchedule("One");
    EXPECT_EQ(Row("Two", 1), "60 09:00 Changed");
    EXPECT_EQ(Cell(PlanCol::Activity, 1), "First");
}

TEST_F(ScheduleFile, ANewScheduleIsSavedThroughTheSaveDialog)
{
    Plan.MINewClick();
    EXPECT_EQ(Plan.LoadedSchedule, "noname");
    EXPECT_EQ(Plan.ScheduleBox, "noname");
    // Two rows are the header and one empty row to type in.
    EXPECT_EQ(Plan.RowCount(), 2);
    int asked = 0;
    // An empty path is what the dialog gives when the user cancels. The save then fails, and the
    // schedule keeps its "noname", so the next save can ask again.
    Plan.Hooks.ChooseSaveFile = [&](const QString &, const QString &) {
        ++asked;
        return QString();
    };
    SetRow(1, 30, "Plan the day", 8);
    EXPECT_FALSE(Plan.SaveSchedule(QString(), false));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Plan.LoadedSchedule, "noname");
}

TEST_F(ScheduleFile, ANameWithoutAFileStartsAnEmptyScheduleOfThatName)
{
    WriteFile("Kept", "16", {"60 08:00 Keep me"});
    Plan.LoadSchedule("Kept");
    Plan.ScheduleBox = "Fresh";
    Plan.NewSelection();
    // The new name is taken at once, before any file exists, so that the later save without a name
    // goes to "Fresh" and not over "Kept".
    EXPECT_EQ(Plan.LoadedSchedule, Path("Fresh"));
    EXPECT_EQ(Plan.RowCount(), 2);
    EXPECT_FALSE(FileIsLocked(Path("Kept")));
    SetRow(1, 45, "New work", 9);
    Plan.UpdatePlan(true);
    ASSERT_TRUE(Plan.SaveSchedule(QString(), false));
    EXPECT_EQ(Row("Fresh", 1), "45 09:00 New work");
    EXPECT_EQ(Row("Kept", 1), "60 08:00 Keep me");

    // A name with a file loads it.
    Plan.ScheduleBox = "Kept";
    Plan.NewSelection();
    EXPECT_EQ(Cell(PlanCol::Activity, 1), "Keep me");
    Plan.ListSchedules();
    QStringList names = Plan.ScheduleList;
    // Sorted first, so the test does not depend on the order in which the folder lists its files.
    names.sort();
    EXPECT_EQ(names, QStringList({"Fresh", "Kept"}));
}

TEST_F(ScheduleFile, OpenLoadsTheChosenFileAndRemembersItsFolder)
{
    QDir().mkpath(Dir.filePath("elsewhere"));
    const QString path = Dir.filePath("elsewhere/Trip.txt");
    {
        TMemIniFile ini(path);
        ini.WriteString("Schedule", "Activity1", "90 06:00 Drive");
        ini.UpdateFile();
    }
    QString startFolder;
    // The hook notes the folder in which the dialog would open and returns a file from another
    // one. That other folder is what OpenFolder must hold afterwards.
    Plan.Hooks.ChooseOpenFile = [&](const QString &folder) {
        startFolder = folder;
        return path;
    };
    Plan.MIOpenClick();
    EXPECT_EQ(QFileInfo(startFolder).canonicalFilePath(), QFileInfo(Dir.filePath("plans")).canonicalFilePath());
    EXPECT_EQ(Cell(PlanCol::Activity, 1), "Drive");
    EXPECT_EQ(Plan.ScheduleBox, "Trip");
    EXPECT_EQ(Plan.OpenFolder, Dir.filePath("elsewhere"));
}

TEST_F(ScheduleFile, ArchivingMovesTheScheduleIntoItsMonthsFolder)
{
    // A name that is a date goes to a folder of its year and month. Another name goes to Backup,
    // in a folder called after its first three letters, "Def" for "Default schedule".
    struct Case {
        QString name, folder;
    } cases[] = {{"Dec 16, 2026, Wed", "archive/2026/Dec/"}, {"Default schedule", "archive/Backup/Def/"}};
    for (const Case &c : cases) {
        WriteFile(c.name, "16", {"60 08:00 Work"});
        Plan.LoadedSchedule = "none";
        Plan.LoadSchedule(c.name);
        D.Messages.Answer("Yes");
        Plan.MIArchiveClick();
        const QString target = Dir.filePath("plans/" + c.folder + c.name + ".txt");
        EXPECT_TRUE(D.Messages.Showed("Move the current schedule to the archive?"));
        EXPECT_EQ(D.Messages.Last(), "Schedule saved in file:\r\n" + QDir::cleanPath(target)) << c.name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(target)) << c.name.toStdString();
        // The file is moved, not copied. The first case is today's own schedule, so after the move
        // no schedule of today is left to load and the box shows "noname".
        EXPECT_FALSE(QFileInfo::exists(Path(c.name))) << c.name.toStdString();
        EXPECT_EQ(Plan.ScheduleBox, "noname");
    }

    // A schedule in the archive stays there.
    const QString archived = Dir.filePath("plans/archive/Backup/Def/Default schedule.txt");
    Plan.LoadSchedule(archived);
    const int shown = D.Messages.Shown();
    Plan.MIArchiveClick();
    // One more message and no more: the notice comes without the question whether to move the
    // schedule.
    EXPECT_EQ(D.Messages.Shown(), shown + 1);
    EXPECT_EQ(D.Messages.Last(), "This schedule is already in the archive");

    // After archiving, today's schedule is loaded when there is one.
    WriteFile("Dec 16, 2026, Wed", "16", {"60 08:00 Today"});
    WriteFile("Spare", "16", {"60 08:00 Spare"});
    Plan.LoadSchedule("Spare");
    D.Messages.Answer("Yes");
    Plan.MIArchiveClick();
    EXPECT_EQ(Plan.ScheduleBox, "Dec 16, 2026, Wed");
    EXPECT_EQ(Cell(PlanCol::Activity, 1), "Today");

    // No: nothing moves.
    D.Messages.Answer("No");
    Plan.MIArchiveClick();
    EXPECT_TRUE(QFileInfo::exists(Path("Dec 16, 2026, Wed")));
}

TEST_F(ScheduleFile, TheDaysCopyShowsEachRowOnceWhenEmptyRowsCloseUp)
{
    // Rows 1, 2 and 4 are written; the reloaded copy must not keep the old row 4.
    Build(8, 8, {30, 15, 0, 45});
    Plan.SetText(Col(PlanCol::Activity), 3, "");
    Plan.SetText(Col(PlanCol::Activity), 4, "{#D: 20 Gym | 40 Run}");
    Plan.UpdatePlan(false);
    const QString today = TScheduleTable::ScheduleNameOfDay(ClockNow);
    // The name is given, so no dialog is needed. The file keeps the number 4 for the last row,
    // while the grid closes up to three rows, and the group in it gives the Wednesday choice
    // "Gym".
    ASSERT_TRUE(Plan.SaveSchedule(Path(today), true));
    EXPECT_EQ(Keys(today), QStringList({"Activity1", "Activity2", "Activity4"}));
    EXPECT_EQ(Activities(), QStringList({"A1", "A2", "Gym"}));
    EXPECT_EQ(Plan.LastRow, 3);
}

TEST_F(ScheduleFile, AFailedSaveSaysSoAndKeepsTheChanges)
{
    Build(8, 8, {30});
    // The true marks the plan as changed. The failed save must leave that mark, or the changes
    // could later be dropped without a question.
    Plan.UpdatePlan(true);
    const QString path = Dir.filePath("no such folder/Lost.txt");
    EXPECT_FALSE(Plan.SaveSchedule(path, false));
    EXPECT_TRUE(D.Messages.Last().startsWith("Cannot save schedule " + path));
    EXPECT_TRUE(Plan.Modified);
    EXPECT_EQ(Plan.ScheduleLock, -1);
}

TEST_F(ScheduleFile, AScheduleThatIsNotSavedIsNotArchived)
{
    Plan.MINewClick();
    SetRow(1, 30, "Unsaved", 8);
    Plan.SetModified(true);
    // The save dialog is cancelled. A schedule without a file cannot be moved, so archiving stops
    // there, creates no archive folder and leaves the row in the grid.
    Plan.Hooks.ChooseSaveFile = [](const QString &, const QString &) { return QString(); };
    D.Messages.Answer("Yes");
    Plan.MIArchiveClick();
    EXPECT_FALSE(D.Messages.Showed("Schedule saved in file:"));
    EXPECT_FALSE(QDir(Dir.filePath("plans/archive")).exists());
    EXPECT_EQ(Cell(PlanCol::Activity, 1), "Unsaved");
}

} // namespace
