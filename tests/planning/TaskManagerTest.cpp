// The task manager and the tasklist editor on an open collection.
#include "TasklistFixture.h"

#include "core/dialogs/ComboBoxes.h"
#include "core/numeric/Queue.h"
#include "core/numeric/RandomNumbers.h"
#include "planning/TaskManager.h"
#include "planning/TasklistEditor.h"
#include "platform/WordCase.h"
#include "platform/widgets/StringGrid.h"
#include "registries/TasklistRegistry.h"
#include "support/ScriptedAnswerer.h"
#include "support/ServiceDoubles.h"
#include "support/TaskWindowDoubles.h"

#include <QComboBox>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

// The tests drive the task manager window and the tasklist editor by calling their handlers
// directly, on a collection that the fixture creates anew in SetUp. A typical test adds tasks,
// which go into the current tasklist, then builds a TTaskManager and calls FormShow, which fills
// the grid. After that it compares the grid cells with what Db->Tasklist has stored and with the
// texts collected in Messages. Boxes that open during a call are answered by a ScriptedAnswerer,
// so its answers have to be queued before that call. CurrentTasklistNo, DefaultTasklist and
// RandomPreferredRatio live outside the window and carry state from one call to the next.
class TaskManagerWindow : public TasklistFixture {
protected:
    void SetUp() override
    {
        TasklistFixture::SetUp();
        // The ratio is a global that outlives a window and a test. The window stops asking for it
        // once it is set, so a value left by an earlier test would suppress the question that
        // RandomPreferredAsksOnceForTheWholeRun waits for.
        RandomPreferredRatio = 0;
    }
    int AddTask(const QString &description, double value, double time)
    {
        return AddTaskElement(description, value, time);
    }
    int RowOf(TTaskManager &w, int task) { return w.FindTaskRow(task); }
    // Writes a cell through the grid's model with the edit role, so the window handles it as an
    // edit and not as a mere change of display. Row 0 is the heading; tasks start at row 1.
    void Type(TTaskManager &w, const QString &header, int row, const QString &text)
    {
        // The list repeats the grid's column order, so its index is the column: Priority 1, Value
        // 2, Time 3, Description 4. A header missing from it gives -1, and a column moved in the
        // grid has to be moved here too.
        const int col = QStringList({"No", "Priority", "Value", "Time", "Description", "Deadline"}).indexOf(header);
        w.StringGrid1->model()->setData(w.StringGrid1->model()->index(row, col), text, Qt::EditRole);
    }
};

TEST_F(TaskManagerWindow, TheGridShowsTheTasksByPriorityAndStoresTypedCells)
{
    const int alpha = AddTask(QStringLiteral("Alpha"), 10, 1);
    const int beta = AddTask(QStringLiteral("Beta"), 0, 1);
    const int gamma = AddTask(QStringLiteral("Gamma"), 3, 2);
    TTaskManager w;
    // The task to select has to be set before FormShow, which fills the grid and places the
    // selection on it.
    w.DefaultTask = gamma;
    w.FormShow();
    EXPECT_EQ(w.windowTitle(), "Tasklist: Tasks (3 tasks) [" + Db->Tasklist->Path() + "]");
    ASSERT_EQ(w.TaskRows(), 3);
    EXPECT_EQ(w.SelectedTask(), gamma);
    EXPECT_EQ(w.StringGrid1->currentIndex().column(), 2);
    // Beta has value 0, so it has no priority to compute: the grid shows "max" and "N/A" and puts
    // it first. Of the others, Alpha stands at 10 / 1 = 10 and Gamma at 3 / 2 = 1.5.
    const QStringList first = {"1", "max", "N/A", "1", "Beta", "-"};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(w.StringGrid1->Cell(c, 1), first[c]);
    // Column 0 carries the task's position as its object, which ties a row to its task whatever
    // number the cell shows.
    EXPECT_EQ(w.StringGrid1->Object(0, 1), beta);
    EXPECT_EQ(w.StringGrid1->Cell(1, RowOf(w, gamma)), "1.5");

    // A typed priority rescales the value.
    const int row = RowOf(w, alpha);
    // Priority is value / time, so with the time of 1 kept, a typed 20 makes the value 20 * 1 =
    // 20. Alpha's row number stays usable through all these edits: its priorities of 20 and later
    // 5 still lie between Beta's "max" and Gamma's 1.5.
    Type(w, "Priority", row, "20");
    TTaskParams stored;
    Db->Tasklist->GetTaskParams(alpha, stored);
    EXPECT_EQ(stored.Value, 20);
    EXPECT_EQ(w.StringGrid1->Cell(2, row), "20");
    // Time and description.
    Type(w, "Time", row, "4");
    // The value of 20 stays when the time changes, so the priority follows: 20 / 4 = 5.
    Db->Tasklist->GetTaskParams(alpha, stored);
    EXPECT_EQ(stored.Time, 4);
    EXPECT_EQ(w.StringGrid1->Cell(1, row), "5");
    Type(w, "Description", row, "Alpha two");
    EXPECT_EQ(Db->Tasklist->GetDescription(alpha), "Alpha two");
    // A text that is no number changes nothing and stays until the reload.
    Type(w, "Time", row, "soon");
    // The store is read again because the cell and the record now differ: the grid shows "soon"
    // while the record keeps the time of 4.
    Db->Tasklist->GetTaskParams(alpha, stored);
    EXPECT_EQ(stored.Time, 4);
    EXPECT_EQ(w.StringGrid1->Cell(3, row), "soon");
}

TEST_F(TaskManagerWindow, WithoutTasksTheGridHasOnlyItsHeaderAndCannotBeEdited)
{
    TTaskManager w;
    // A title set beforehand shows that FormShow rewrites it for an empty list as well.
    w.setWindowTitle("Before");
    w.FormShow();
    EXPECT_EQ(w.TaskRows(), 0);
    // RowCount includes the heading and TaskRows does not, hence 1 against 0.
    EXPECT_EQ(w.StringGrid1->RowCount(), 1);
    EXPECT_FALSE(w.StringGrid1->Editing());
    // The title counts the tasks the grid lists: none.
    EXPECT_EQ(w.windowTitle(), "Tasklist: Tasks (0 tasks) [" + Db->Tasklist->Path() + "]");
    // There is no row to draw, so both commands have to return without a message.
    w.MIRandomJumpClick();
    w.MIRandomPreferredClick();
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(TaskManagerWindow, TheSearchGoesDownFromTheSelectionWithoutWrapping)
{
    AddTask(QStringLiteral("Read a book"), 30, 1);
    AddTask(QStringLiteral("Write a letter"), 20, 1);
    AddTask(QStringLiteral("Read mail"), 10, 1);
    TTaskManager w;
    w.FormShow();
    // The values 30, 20 and 10 with time 1 put the tasks in rows 1 to 3 in the order they were
    // added. Row 1 also contains "Read", but the search begins below the selected row and so stops
    // at row 3.
    w.SearchForTask(QStringLiteral("read"), false, false);
    EXPECT_EQ(w.StringGrid1->currentIndex().row(), 3);
    EXPECT_EQ(w.StringGrid1->currentIndex().column(), 4);
    EXPECT_EQ(w.LastSearch, "read");
    EXPECT_EQ(Messages.Shown(), 0);
    // The repeated search takes its text from LastSearch. Nothing lies below row 3, and the match
    // in row 1 is not taken, as the search does not wrap; the selection stays where it was.
    w.MIFindNextClick();
    EXPECT_EQ(Messages.Last(), "Text not found: READ");
    EXPECT_EQ(w.StringGrid1->currentIndex().row(), 3);
    w.SelectRow(1);
    w.SearchForTask(QStringLiteral("Read"), true, false);
    EXPECT_EQ(w.StringGrid1->currentIndex().row(), 3);
    // A case-sensitive search reports the text as typed, whereas the message above shows the
    // upper-case form used for comparing.
    w.SearchForTask(QStringLiteral("read"), true, false);
    EXPECT_EQ(Messages.Last(), "Text not found: read");
}

TEST_F(TaskManagerWindow, TheSearchMatchesLettersOfEveryScriptInAnyCase)
{
    AddTask(QStringLiteral("Über Sokrates"), 30, 1);
    AddTask(QStringLiteral("ΣΩΚΡΆΤΗΣ lesen"), 20, 1);
    AddTask(QStringLiteral("Москва"), 10, 1);
    TTaskManager w;
    w.FormShow();
    // A row of 0 means that no task may be found. The Greek text ends in the final sigma, which
    // has to match the capital sigma of the task. The last case is only the beginning of a word,
    // so the whole-word search has to refuse it.
    const struct {
        QString text;
        bool caseSensitive, wholeWords;
        int row;
    } cases[] = {
        {QStringLiteral("über"), false, false, 1},
        {QStringLiteral("σωκράτης"), false, false, 2},
        {QStringLiteral("σωκράτης"), false, true, 2},
        {QStringLiteral("МОСКВА"), false, false, 3},
        {QStringLiteral("σωκράτης"), true, false, 0},
        {QStringLiteral("ΣΩΚΡΆ"), false, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The search starts below the heading.
        w.StringGrid1->setCurrentIndex(w.StringGrid1->model()->index(0, 4));
        // Cases without a match leave their message behind, so a hit is checked against the count
        // before the search and not against zero.
        const int shown = Messages.Shown();
        w.SearchForTask(c.text, c.caseSensitive, c.wholeWords);
        if (c.row > 0) {
            EXPECT_EQ(w.StringGrid1->currentIndex().row(), c.row);
            EXPECT_EQ(Messages.Shown(), shown);
        } else {
            // A search that ignores case compares and reports folded text, so the expected message
            // is folded with CaseKeys as well.
            const QString shownText = c.caseSensitive ? c.text : CaseKeys(c.text);
            EXPECT_EQ(Messages.Last(), QStringLiteral("Text not found: ") + shownText);
        }
    }
}

TEST_F(TaskManagerWindow, RandomPreferredAsksOnceForTheWholeRun)
{
    // The fixed seed makes the draws repeatable; the check further down that the selection moved
    // to another row depends on it.
    RandSeed(72);
    for (int i = 1; i <= 10; ++i)
        AddTask(QStringLiteral("Task %1").arg(i), i, 1);
    // The box opens inside MIRandomPreferredClick, so both answers are queued beforehand: first 9,
    // which is refused, then 5. The first step also keeps the prompt and the proposed number for
    // the checks after the click.
    ScriptedAnswerer script;
    QString prompt, proposal;
    script.Then(
        [&](QDialog *d) {
            prompt = d->findChild<QLabel *>("Label1")->text();
            auto *memo = d->findChild<QPlainTextEdit *>("Memo1");
            proposal = memo->toPlainText();
            memo->setPlainText("9");
        },
        "OK");
    script.Then([](QDialog *d) { d->findChild<QPlainTextEdit *>("Memo1")->setPlainText("5"); }, "OK");
    TTaskManager w;
    w.FormShow();
    const int before = w.StringGrid1->currentIndex().row();
    w.MIRandomPreferredClick();
    EXPECT_TRUE(prompt.contains("How many top tasks should be hit half of the time?"));
    EXPECT_TRUE(prompt.contains("1..5"));
    EXPECT_EQ(proposal, "5");
    // 9 is beyond 1..5: asked again.
    EXPECT_EQ(script.Shown(), 2);
    // The answer is stored as a share of the list: 5 of 10 tasks gives 0.5.
    EXPECT_DOUBLE_EQ(RandomPreferredRatio, 0.5);
    EXPECT_NE(w.StringGrid1->currentIndex().row(), before);
    w.MIRandomPreferredClick();
    // The ratio is now set, so neither command asks again and the count of boxes stays at 2.
    w.MIRandomJumpClick();
    EXPECT_EQ(script.Shown(), 2);
}

TEST_F(TaskManagerWindow, RandomPreferredRowsFollowTheRatio)
{
    // ratio 1/2: x^1, so row = draw + 1 plus the spread.
    EXPECT_EQ(RandomPreferredRow(10, 0.5, 0, 0), 1);
    // Draws count from 0 and rows from 1: draw 0 gives row 1 and draw 9 gives row 10. A spread of
    // 0.6 moves draw 3 from row 4 to row 6, while draw 9 with a spread of 0.9 is held at the last
    // row, 10.
    EXPECT_EQ(RandomPreferredRow(10, 0.5, 9, 0), 10);
    EXPECT_EQ(RandomPreferredRow(10, 0.5, 3, 0.6), 4 + 2);
    EXPECT_EQ(RandomPreferredRow(10, 0.5, 9, 0.9), 10);
    // ratio 1/4: x^2, the top rows are drawn more often.
    EXPECT_EQ(RandomPreferredRow(10, 0.25, 4, 0), 2);
    EXPECT_EQ(JumpTopRow(3, 10, 50), 3);
    // Row 3 can stand at the top as it is, but row 45 of 50 is too near the end and is held to 42.
    // For a list of 5 the result is the first row, never 0 or less.
    EXPECT_EQ(JumpTopRow(45, 10, 50), 42);
    EXPECT_EQ(JumpTopRow(2, 10, 5), 1);
}

TEST_F(TaskManagerWindow, AnExportKeepsTheFileItReplacesAsBak)
{
    AddTask(QStringLiteral("Alpha"), 10, 1);
    const QString file = CollectionFolder() + QStringLiteral("/reports/Tasks.txt");
    QDir().mkpath(CollectionFolder() + QStringLiteral("/reports"));
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The file is opened without text translation, so these exact bytes, line end included, have
    // to turn up in the .bak file.
    old.write("old list\r\n");
    old.close();
    TTaskManager w;
    w.FormShow();
    w.ExportTasks(file, AsText);
    // The extension is replaced, not extended: Tasks.txt is kept as Tasks.bak.
    EXPECT_EQ(FileBytes(CollectionFolder() + QStringLiteral("/reports/Tasks.bak")), "old list\r\n");
    EXPECT_TRUE(FileBytes(file).endsWith("    Alpha\r\n"));
}

// The export and the import take the file chosen in the file box the
// presenter shows: the box proposes the tasklist's name in the reports folder
// (the export) or beside the tasklist (the import).
TEST_F(TaskManagerWindow, ExportAndImportUseTheFileChosenInTheBox)
{
    AddTask(QStringLiteral("Alpha"), 10, 1);
    TInstalledLauncher launcher;
    TTaskManager w;
    w.FormShow();
    // Finds the action by its object name and triggers it as the menu would. The assertion leaves
    // only this lambda, so after a missing action the test fails but still runs on.
    const auto trigger = [&w](const char *name) {
        QAction *action = w.findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    };
    const QString reports = Db->GetReportPath();
    // The chosen file lies outside the reports folder, so an export that ignored the choice and
    // used the proposal would be noticed.
    const QString chosen = CollectionsFolder() + QStringLiteral("/chosen/list.txt");
    ASSERT_TRUE(QDir().mkpath(CollectionsFolder() + QStringLiteral("/chosen")));
    ScriptedAnswerer script;
    QString folder, proposal;
    bool saving = false;
    // Makes the answer to one file box: it records what the box proposed, then picks the file, or
    // cancels when the name is empty. The name is captured by value because the answer runs after
    // this call has returned; the recorded variables are captured by reference and outlive the
    // script.
    const auto choose = [&](const QString &file) {
        return [&, file](QDialog *d) {
            auto *box = qobject_cast<QFileDialog *>(d);
            ASSERT_NE(box, nullptr);
            folder = box->directory().absolutePath();
            proposal = box->selectedFiles().value(0);
            saving = box->acceptMode() == QFileDialog::AcceptSave;
            if (file.isEmpty()) {
                d->done(QDialog::Rejected);
                return;
            }
            box->selectFile(file);
            // Calling done closes the box with its result at once and passes by the checks of
            // QFileDialog's accept, such as the question before an existing file is replaced.
            d->done(QDialog::Accepted);
        };
    };

    script.Then(choose(chosen));
    trigger("MIExportAsText");
    EXPECT_TRUE(saving);
    EXPECT_EQ(folder, reports);
    EXPECT_EQ(proposal, reports + QStringLiteral("/Tasks.txt"));
    EXPECT_TRUE(FileBytes(chosen).endsWith("    Alpha\r\n")) << FileBytes(chosen).toStdString();
    EXPECT_EQ(launcher.OpenedFiles(), QStringList{chosen});
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();

    // Chosen again: the file it replaces is kept beside it.
    const QByteArray first = FileBytes(chosen);
    script.Then(choose(chosen));
    trigger("MIExportAsText");
    // The tasks have not changed between the two exports, so the kept file and the new one hold
    // the same bytes.
    EXPECT_EQ(FileBytes(CollectionsFolder() + QStringLiteral("/chosen/list.bak")), first);
    EXPECT_EQ(FileBytes(chosen), first);
    EXPECT_EQ(launcher.OpenedFiles(), QStringList({chosen, chosen}));

    // A cancelled box writes nothing.
    script.Then(choose(QString()));
    trigger("MIExportAsText");
    // The first two exports went to the chosen file, so the proposed one could exist only if the
    // cancelled box had written it.
    EXPECT_FALSE(QFileInfo::exists(reports + QStringLiteral("/Tasks.txt")));
    EXPECT_EQ(launcher.OpenedFiles().size(), 2);

    // The import reads the chosen file: the task's new value.
    QFile edited(chosen);
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    // The line says priority 0, value 20 and time 2. The description matches the existing task, so
    // the import updates Alpha instead of adding a second one.
    edited.write((TaskTextLine(0, 20, 2, QStringLiteral("Alpha")) + QStringLiteral("\r\n")).toLatin1());
    edited.close();
    // The import opens two boxes, the file box and then its report, and the answers are queued in
    // that order.
    script.Then(choose(chosen));
    QString report;
    script.Then([&](QDialog *d) {
        for (const QLabel *label : d->findChildren<QLabel *>())
            report += label->text();
    }, "Ok");
    trigger("MIImportText");
    EXPECT_FALSE(saving);
    EXPECT_EQ(proposal, Db->Tasklist->Path() + QStringLiteral(".txt"));
    EXPECT_TRUE(report.contains("Tasks processed: 1")) << report.toStdString();
    EXPECT_EQ(w.StringGrid1->Cell(2, 1), "20");
    // No answer is left over, so each expected box was really shown.
    EXPECT_EQ(script.Pending(), 0);
}

// "Import text" decides a file's encoding on the whole file, as every reader
// of a learner's text does: a UTF-8 text (a Linux one, with LF line ends) and
// a Windows-1252 text whose only letters beyond ASCII are on a late line, and
// a UTF-16 text as Windows writes "Unicode", import as written, every line
// counted once and no message beyond the count.
TEST_F(TaskManagerWindow, ImportTextReadsTheWholeFileInItsEncoding)
{
    // Set up before the first import and kept to the end of the test, as the imports below add new
    // tasks.
    TCollectionTaskWindow tasks(*Db);
    TTaskManager w;
    w.FormShow();
    QAction *import = w.findChild<QAction *>(QStringLiteral("MIImportText"));
    ASSERT_NE(import, nullptr);
    // Each line holds priority, value, time and description. Sixty plain ASCII lines come before
    // the telling one, so a decision made on the start of the file alone would miss it.
    QByteArray head;
    for (int i = 1; i <= 60; ++i)
        head += "1 " + QByteArray::number(i) + " 1 Plain task " + QByteArray::number(i) + "\n";
    QByteArray unicode("\xFF\xFE");
    // The text is UTF-16 with the low byte first, as the mark FF FE announces, so each character
    // is written as its low byte and then its high byte.
    for (const QChar c : QStringLiteral("1 2 3 Plain start\r\n1 5 1 Λέξεις und Größe\r\n"))
        unicode += char(c.unicode() & 0xFF), unicode += char(c.unicode() >> 8);
    // The second file counts 62 lines: 60 plain ones, an empty one and the last. Its bytes 80, 93
    // and 94 are the euro sign and curly quotes in Windows-1252 but control codes in Latin-1, so
    // the two readings can be told apart.
    const struct {
        const char *file;
        QByteArray bytes;
        int lines;
        QString late;
    } cases[] = {
        {"late-utf8.txt", head + QStringLiteral("1 5 1 Größe prüfen: 5 €\n").toUtf8(), 61,
         QStringLiteral("Größe prüfen: 5 €")},
        {"late-1252.txt", head + "\r\n1 5 1 Caf\xE9 f\xFCr 5 \x80 \x93quoted\x94\r\n", 62,
         QStringLiteral("Café für 5 € “quoted”")},
        {"unicode.txt", unicode, 2, QStringLiteral("Λέξεις und Größe")},
    };
    for (const auto &c : cases) {
        const QString file = CollectionsFolder() + u'/' + QLatin1String(c.file);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(c.bytes), c.bytes.size());
        f.close();
        ScriptedAnswerer script;
        QString report;
        script
            .Then([&](QDialog *d) {
                auto *box = qobject_cast<QFileDialog *>(d);
                ASSERT_NE(box, nullptr);
                box->selectFile(file);
                d->done(QDialog::Accepted);
            })
            .Then(
                [&](QDialog *d) {
                    for (const QLabel *label : d->findChildren<QLabel *>())
                        report += label->text();
                },
                "Ok");
        import->trigger();
        EXPECT_EQ(script.Pending(), 0) << c.file;
        EXPECT_TRUE(report.contains(QStringLiteral("Tasks processed: %1").arg(c.lines))) << report.toStdString();
        // The queue counts from 1 and keeps the tasks of the earlier cases, so the late line is
        // searched for in the whole list.
        QStringList descriptions;
        TQueue *queued = Db->Tasklist->Tasks();
        for (int i = 1; i <= queued->Size; ++i)
            descriptions << Db->Tasklist->GetDescription(queued->GetItem(i));
        EXPECT_TRUE(descriptions.contains(c.late)) << c.file << ": " << descriptions.join(" | ").toStdString();
        // The replacement character would show a failed decoding, and a zero character UTF-16 text
        // that was read byte by byte.
        for (const QString &d : std::as_const(descriptions))
            EXPECT_FALSE(d.contains(QChar(0xFFFD)) || d.contains(QChar(0))) << c.file << ": " << d.toStdString();
    }
    // The plain tasks of both long files are one set, the UTF-16 one's first
    // task another: 60 + 1 + 1 + 1 + 1.
    EXPECT_EQ(Db->Tasklist->Tasks()->Size, 64);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(TaskManagerWindow, ATasklistLookedAtThroughTheComboStaysCurrentOnlyAfterSet)
{
    AddTask(QStringLiteral("Alpha"), 10, 1);
    const int tasks = CurrentTasklistNo;
    // Adding the tasklist does not make it current, which the check after the first visit relies
    // on.
    const int other = AddTasklist(QStringLiteral("Other"));
    {
        ScriptedAnswerer script;
        script.Then([&](QDialog *d) {
            auto *w = static_cast<TTaskManager *>(d);
            // Selecting the other list in the combo fills the grid from it at once; it has no
            // tasks, so no rows are left.
            ApplyComboSelection(w->TaskCombo, other, true);
            EXPECT_EQ(w->TaskRows(), 0);
            d->done(QDialog::Rejected);
        });
        // The call returns only after the scripted answer has closed the window. Each visit has
        // its own block, so the first script is gone before the second is set up.
        ShowTaskManager(0);
    }
    EXPECT_EQ(CurrentTasklistNo, tasks);
    {
        ScriptedAnswerer script;
        script.Then([&](QDialog *d) {
            auto *w = static_cast<TTaskManager *>(d);
            // The beginning of a name is enough: "Oth" selects "Other". The set command makes it
            // both the current and the default tasklist, and closing the window as rejected does
            // not undo that.
            w->TaskCombo->setEditText("Oth");
            w->MISelectTasklistClick();
            d->done(QDialog::Rejected);
        });
        ShowTaskManager(0);
    }
    EXPECT_EQ(CurrentTasklistNo, other);
    EXPECT_EQ(DefaultTasklist, other);
}

TEST_F(TaskManagerWindow, TheEditorHoldsDefaultsToTheirRanges)
{
    TTasklistRegistry &tasklists = *Db->TasklistRegistryExt();
    TTasklistRecord record;
    tasklists.InitializeTasklist(record);
    // A time of 0 lies below the smallest the editor accepts, 0.1, so the test can see what the
    // editor makes of a stored value out of range.
    record.DefaultTime = 0;
    record.DefaultValue = 5;
    const int posit = tasklists.AddTasklist(record, QStringLiteral("Edited"), false);
    TTasklistEditor editor;
    editor.TasklistPosit = posit;
    // The lookup gets a variable of its own, set anew before each read, so posit stays the fixed
    // reference to this tasklist.
    int at = posit;
    editor.TheTasklist = tasklists.GetTasklist(at);
    editor.DisplayTasklistData();
    // The editor shows the time raised to 0.1 and computes the priority from it: 5 / 0.1 = 50.
    EXPECT_EQ(editor.TimeEdit->text(), "0.1");
    EXPECT_EQ(editor.PriorityEdit->text(), "50");
    at = posit;
    // Displaying the data must not write it: the record still holds 0 until a field is left.
    EXPECT_EQ(tasklists.GetTasklist(at).DefaultTime, 0);
    EXPECT_FALSE(editor.CategoryEdit->toPlainText().isEmpty());

    // Times are held to 0.1..1000 and values to 0..10000. The cases run in order on one editor:
    // "0,01" is read with a comma as decimal separator and raised to 0.1, and "later", which is no
    // number, then ends at 0.1 as well.
    const struct {
        QLineEdit *edit;
        QString typed, shown;
        double TTasklistRecord::*field;
        double stored;
    } cases[] = {
        {editor.TimeEdit, "5000", "1000", &TTasklistRecord::DefaultTime, 1000},
        {editor.TimeEdit, "0,01", "0.1", &TTasklistRecord::DefaultTime, 0.1},
        {editor.TimeEdit, "later", "0.1", &TTasklistRecord::DefaultTime, 0.1},
        {editor.ValueEdit, "-3", "0", &TTasklistRecord::DefaultValue, 0},
        {editor.ValueEdit, "12345", "10000", &TTasklistRecord::DefaultValue, 10000},
        {editor.ValueEdit, "2.5", "2.5", &TTasklistRecord::DefaultValue, 2.5},
    };
    for (const auto &c : cases) {
        c.edit->setText(c.typed);
        // Setting the text moves no focus, so the handler for leaving the field is called
        // directly; it corrects the shown text and writes the record.
        if (c.edit == editor.TimeEdit)
            editor.TimeEditExit();
        else
            editor.ValueEditExit();
        EXPECT_EQ(c.edit->text(), c.shown) << c.typed.toStdString();
        at = posit;
        EXPECT_DOUBLE_EQ(tasklists.GetTasklist(at).*c.field, c.stored) << c.typed.toStdString();
    }
    // An accepted concept is written with the record.
    editor.ChangeCategory(1, lsTasklistCategory);
    at = posit;
    EXPECT_EQ(tasklists.GetTasklist(at).Concept, 1);
}

} // namespace
