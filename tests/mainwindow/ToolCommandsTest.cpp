// The main window's commands on the collection as a whole, on a started
// program with recording doubles for the exports, imports and searches:
// transfers, the text search, the File menu's tools and the desktop entries.
#include "support/TestPrinters.h"
#include "support/ServiceDoubles.h"
#include "StartupFixture.h"

#include "contents/ContentsServices.h"
#include "core/files/FileBrowser.h"
#include "core/Shell.h"
#include "core/text/DateText.h"
#include "database/CollectionSettings.h"
#include "database/elements/ElementEnums.h"
#include "mainwindow/PickList.h"
#include "mainwindow/startup/DesktopShortcuts.h"
#include "platform/IniFile.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace {

// The path is captured by value, so the returned function stays usable after the argument is gone.
// It only fills in the file name; the button that closes the dialog is named separately in
// Messages.Answer. The dialog must be a TFileBrowser, since the cast is unchecked.
std::function<void(QDialog *)> chooseFile(const QString &file)
{
    return [file](QDialog *d) { static_cast<TFileBrowser *>(d)->FileNameEdit->setText(file); };
}

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The exports and imports: each export writes its file and is recorded, as
// are the imports.
class TTransferExchange : public TNullExchange {
public:
    // Takes the place of the exchange in force and keeps the old one for the destructor to put
    // back. Doubles of this kind that overlap must therefore be destroyed in the reverse order of
    // their creation.
    TTransferExchange() { FPrevious = Services().SetExchange(this); }
    ~TTransferExchange() override { Services().SetExchange(FPrevious); }
    QStringList Calls;
    // Left empty, it plays a cancelled export; given a path, ShowHTMLExport creates that file.
    QString HTMLFile;
    // Mode and AllOptions keep the latest options until ExportBranchAsText writes them into its
    // record, so the record also proves that the options were set before the export.
    int Mode = 0;
    bool AllOptions = false;
    void SetTextExportOptions(int mode, bool components, bool learningProcess, bool repetitionHistory) override
    {
        Mode = mode;
        // True only when all three options are on; a single one missing drops " all" from the
        // record.
        AllOptions = components && learningProcess && repetitionHistory;
    }
    bool ExportBranchAsText(int element, const QString &file) override
    {
        Calls << QStringLiteral("branch %1 %2 mode %3%4").arg(element).arg(file).arg(Mode).arg(AllOptions ? " all" : "");
        QFile f(file);
        // Succeeds only if the file opens and takes some bytes. The fixed content lets a test
        // recognize the file later.
        return f.open(QIODevice::WriteOnly) && f.write("elements") > 0;
    }
    void ImportTransferFile(const QString &file) override { Calls << "import " + file; }
    void ImportTranslationFile(const QString &file) override { Calls << "translation " + file; }
    void ShowHTMLExport(int element) override
    {
        Calls << QStringLiteral("html %1").arg(element);
        if (HTMLFile.isEmpty())
            return;
        QDir().mkpath(QFileInfo(HTMLFile).absolutePath());
        // Opening for writing is enough to create an empty file; the temporary QFile closes it at
        // the end of the statement.
        QFile(HTMLFile).open(QIODevice::WriteOnly);
    }

private:
    TExchangeServices *FPrevious;
};

// The text search: finds Hits elements and records its calls.
class TSearchContents : public TContentsWindowServices {
public:
    TSearchContents() { FPrevious = SetContentsServices(this); }
    ~TSearchContents() override { SetContentsServices(FPrevious); }
    // The result handed back by each search: 0 stands for nothing found, -1 for a search that did
    // not run.
    int Hits = 0;
    QStringList Calls;
    int SearchRegistryTexts(const QString &text, const QString &subsetFile) override
    {
        Calls << text + " -> " + subsetFile;
        return Hits;
    }

private:
    TContentsServices *FPrevious;
};

} // namespace

// Each test starts the program on its own collection, queues the answers to the coming dialogs in
// Messages, and then calls a command of the main window. The answers must be queued first, since
// the dialogs are answered during the call. Exchange is a member, so it is already installed when
// the test body calls Start.
class ToolCommands : public StartupFixture {
protected:
    TTransferExchange Exchange;
};

TEST_F(ToolCommands, ATransferGoesThroughTheSourcesTempFolderIntoTheOpenedDestination)
{
    // Opened and closed once so that Target exists as a collection; otherwise the transfer would
    // ask whether to create it.
    Start(CollectionPath("Target.kno"));
    Exit();
    Start(CollectionPath("Origin.kno"));
    const QString source = Db()->DatabasePath();

    // The open collection in another letter case is the same file.
    Messages.Answer(chooseFile(CollectionPath("ORIGIN.kno")), "OK");
    Main()->TransferNode(1);
    // The message shows the extension as .Kno although .kno was typed, and the expected text
    // follows that.
    EXPECT_EQ(Messages.Last(), "Transfer source is the same as the destination\r\n" + CollectionPath("ORIGIN.Kno"));

    // A destination that does not exist and may not be made: nothing moves.
    Messages.Answer(chooseFile(CollectionPath("Absent.kno")), "OK").Answer("No");
    Main()->TransferNode(1);
    EXPECT_TRUE(Messages.Last().endsWith(" does not exist\r\nDo you want to create it?"));
    ASSERT_TRUE(Db()->Opened());
    // Refusing leaves the source collection open, with no file made and no export started.
    EXPECT_EQ(Db()->DatabasePath(), source);
    EXPECT_FALSE(QFileInfo::exists(CollectionPath("Absent.kno")));
    EXPECT_TRUE(Exchange.Calls.isEmpty());

    const QString destination = CollectionPath("Target.Kno");
    Messages.Answer(chooseFile(destination), "OK").Answer("Yes");
    Main()->TransferNode(1);
    EXPECT_EQ(Messages.Last(), "Do you want to transfer elements?\r\nSource collection: " + source
                                   + "\r\nScope: Entire collection\r\nDestination: " + destination);
    // The path is built from the source folder saved at the start, because Db() has moved to the
    // destination by now.
    const QString transferFile = source + "/temp/transfer.txt";
    EXPECT_EQ(Main()->TransferFile, transferFile);
    EXPECT_EQ(readAll(transferFile), "elements");
    ASSERT_TRUE(Db()->Opened());
    // The command itself closes the source and opens the destination before it returns; only the
    // import is still to come.
    EXPECT_EQ(Db()->DatabasePath(), CollectionPath("Target"));
    // Without this the list would hold the export record alone, as the import waits in the event
    // queue.
    QCoreApplication::processEvents(); // the posted import
    EXPECT_EQ(Exchange.Calls, QStringList({"branch 1 " + transferFile + " mode 2 all", "import " + transferFile}));
    Exit();
}

TEST_F(ToolCommands, ABranchTransferNamesTheBranchAndNoAnswerMovesNothing)
{
    Start(CollectionPath("Target.kno"));
    Exit();
    Start(CollectionPath("Branches.kno"));
    // A branch other than element 1 is needed here: transferring element 1 is reported as the
    // entire collection, this one by its title.
    const int branch = Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
    Db()->SetTitle(branch, "Chapter");
    Messages.Answer(chooseFile(CollectionPath("Target.kno")), "OK").Answer("No");
    Main()->TransferNode(branch);
    EXPECT_TRUE(Messages.Last().contains("\r\nScope: Branch: Chapter\r\n"));
    EXPECT_EQ(Db()->DatabasePath(), CollectionPath("Branches"));
    EXPECT_TRUE(Exchange.Calls.isEmpty());
    Exit();
}

TEST_F(ToolCommands, TheSearchBrowsesHitsOrSaysNothingWasFound)
{
    Start(CollectionPath("Search.kno"));
    TSearchContents contents;
    const QString subset = Db()->GetSubsetPath() + "/searched.sub";
    Main()->SearchString("needle");
    // Hits is still 0, which leads to the message. The search must nevertheless have been called
    // once, with the subset file it was to fill.
    EXPECT_EQ(Messages.Last(), "String not found: needle");
    EXPECT_EQ(contents.Calls, QStringList({"needle -> " + subset}));

    contents.Hits = -1; // the search did not run: it has said why
    const int shown = Messages.Shown();
    Main()->SearchString("needle");
    // An unchanged count shows that -1 is not mistaken for "nothing found" and adds no second
    // message.
    EXPECT_EQ(Messages.Shown(), shown);
    Exit();
}

TEST_F(ToolCommands, TheCollectionSizeBox)
{
    Start(CollectionPath("Sized.kno"));
    const QString report = Main()->CollectionSizeReport();
    const QStringList lines = report.split("\r\n");
    ASSERT_GE(lines.size(), 13);
    EXPECT_EQ(lines[0], "Collection name: Sized");
    EXPECT_TRUE(lines[1].startsWith("Date: "));
    EXPECT_EQ(lines[2], "Path: " + Db()->DatabasePath());
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "Primary storage: " + FormatByteSize(double(Db()->CollectionSize())));
    EXPECT_EQ(lines[5], "Secondary storage: " + FormatByteSize(0));
    // The total equals the primary storage because the secondary storage of this collection is 0.
    EXPECT_EQ(lines[6], "Total Size: " + FormatByteSize(double(Db()->CollectionSize())));
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "Collection File Structure: " + CollectionVersionName(Db()->DataRecord.Version));
    EXPECT_EQ(lines[9], "Program File Structure: " + CollectionVersionName(22));
    EXPECT_EQ(lines[10], "Vacated storage slots: " + QString::number(Main()->VacatedStorageSlots()));
    EXPECT_EQ(lines[11], "Running Quorvalen: " + QCoreApplication::applicationFilePath());
    EXPECT_EQ(lines[12], Main()->GetBuildString());
    EXPECT_TRUE(report.endsWith("\r\n"));
    Main()->MICollectionSizeClick();
    // Section 2 onward drops the first two lines, the name and the date, and compares the rest of
    // the box with the report.
    EXPECT_EQ(Messages.Last().section("\r\n", 2), report.section("\r\n", 2));
    Exit();
}

TEST_F(ToolCommands, ViewAsHTMLAndViewFAQs)
{
    Start(CollectionPath("Pages.kno"));
    const QString index = Db()->DatabasePath() + "/html/index.htm";
    Messages.Answer("No");
    Main()->MIViewHTMLClick();
    EXPECT_EQ(Messages.Last(), "HTML files not found\r\nFile: " + index + "\r\nExport as HTML?");
    EXPECT_TRUE(Exchange.Calls.isEmpty());
    EXPECT_TRUE(Launcher.Opened.isEmpty());

    // Yes and a cancelled export: nothing is opened.
    Messages.Answer("Yes");
    Main()->MIViewHTMLClick();
    EXPECT_EQ(Exchange.Calls, QStringList({"html 1"}));
    // The double made no file, so the command must look for it again after the export instead of
    // opening the path on trust.
    EXPECT_TRUE(Launcher.Opened.isEmpty());

    // From here on the double creates the index page, so the same answer now leads to one opened
    // file.
    Exchange.HTMLFile = index;
    Messages.Answer("Yes");
    Main()->MIViewHTMLClick();
    ASSERT_EQ(Launcher.Opened.size(), 1);
    EXPECT_EQ(Launcher.Opened.first().toLocalFile(), index);

    const QString faq = SettingsInForce.FAQFile;
    Main()->MIViewFAQClick();
    EXPECT_EQ(Messages.Last(), "You have not created any FAQs yet\r\nFile does not exist: " + faq
                                   + "\r\nUse E-mail : E-mail FAQ on the element menu");
    QDir().mkpath(QFileInfo(faq).absolutePath());
    // An empty file will do: the command depends on the file's existence, not on its content.
    QFile(faq).open(QIODevice::WriteOnly);
    Main()->MIViewFAQClick();
    ASSERT_EQ(Launcher.Opened.size(), 2);
    EXPECT_EQ(Launcher.Opened.last().toLocalFile(), faq);
    Exit();
}

TEST_F(ToolCommands, ResetAndPublishAskTwice)
{
    Start(CollectionPath("Shared.kno"));
    const QString settings = Db()->DatabasePath() + "/collection.ini";
    // The reset itself asks whether to sort the pending queue.
    const struct {
        QStringList answers;
        // Both commands run through the same cases. One "No" at either of the two questions stops
        // them; the third answer, "No", goes to a later question that does not stop the work.
        bool done;
    } cases[] = {{{"No"}, false}, {{"Yes", "No"}, false}, {{"Yes", "Yes", "No"}, true}};
    for (const auto &c : cases) {
        for (const QString &a : c.answers)
            Messages.Answer(a);
        const int shown = Messages.Shown();
        Main()->MIResetClick();
        // A completed reset shows one box more than its answers: three questions and the closing
        // message make four. A refused one shows just the questions answered, one or two.
        EXPECT_EQ(Messages.Shown(), shown + c.answers.size() + (c.done ? 1 : 0));
        // Comparing two booleans checks both directions: the message must appear after a completed
        // reset and must be absent after a refused one.
        EXPECT_EQ(Messages.Last() == "Reset complete.\r\nYou can now restart learning or\r\npass this collection to "
                                     "your friends",
                  c.done);
    }
    for (const auto &c : cases) {
        for (const QString &a : c.answers)
            Messages.Answer(a);
        Main()->MIPublishClick();
        // The settings file is there until publishing goes through, and is gone afterwards.
        EXPECT_EQ(QFileInfo::exists(settings), !c.done);
        // Only the completed publishing halts the program, and it does so once.
        EXPECT_EQ(Halts, c.done ? 1 : 0);
    }
    EXPECT_EQ(Messages.Last(),
              "Collection Shared has been cleaned up for publishing\r\nDo not open it with Quorvalen before publishing!");
    Free();
}

TEST_F(ToolCommands, ATranslationFileGoesToTheTranslationImport)
{
    Start(CollectionPath("Words.kno"));
    const QString file = CollectionPath("words.txt");
    Main()->ImportTranslationFile(file);
    EXPECT_EQ(Exchange.Calls, QStringList({"translation " + file}));
    Exit();
}

TEST_F(ToolCommands, IconsInstalledTwiceLeaveOneEntryEach)
{
    QTemporaryDir desktop;
    // Sends the desktop entry to a temporary folder, so the test does not write to the user's
    // desktop.
    SetDesktopFolder(desktop.filePath("Desktop"));
    Start(CollectionPath("Icons.kno"));

    Messages.Answer("No");
    Main()->MIInstallIconsClick();
    EXPECT_FALSE(QFileInfo::exists(DesktopShortcutFile()));

    const QByteArray exec = "Exec=" + DesktopExecFor(QCoreApplication::applicationFilePath()).toUtf8() + "\n";
    // The second round must replace the entries of the first. The folder listings are compared
    // whole, so a second file under another name would fail.
    for (int round = 0; round < 2; ++round) {
        Messages.Answer("Yes");
        Main()->MIInstallIconsClick();
        EXPECT_EQ(Messages.Last(), "Icons installed");
        EXPECT_EQ(QDir(desktop.filePath("Desktop")).entryList(QDir::Files), QStringList({"QV17.desktop"}));
        EXPECT_EQ(QDir(Xdg.filePath("applications")).entryList({"*.desktop"}), QStringList({"quorvalen.desktop"}));
        // Checked before the comparison below, which would also hold for two missing files, as
        // readAll returns an empty array for both.
        EXPECT_TRUE(readAll(DesktopShortcutFile()).contains(exec));
        EXPECT_EQ(readAll(MenuShortcutFile()), readAll(DesktopShortcutFile()));
        // The desktop file must be executable by its owner.
        EXPECT_TRUE(QFileInfo(DesktopShortcutFile()).permissions() & QFile::ExeOwner);
    }

    // A desktop folder that cannot be made: the file is named.
    QFile blocker(desktop.filePath("Blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Blocked is a plain file, so no folder can be created beneath it and the installation has to
    // fail.
    SetDesktopFolder(desktop.filePath("Blocked/Desktop"));
    Messages.Answer("Yes");
    Main()->MIInstallIconsClick();
    EXPECT_EQ(Messages.Last(), "Cannot install icons:\r\n" + DesktopShortcutFile());
    // Turns the setting away from the temporary folder, which is deleted when the test ends.
    SetDesktopFolder(QString());
    Exit();
}

TEST_F(ToolCommands, TheFirstRegistryWindowComesForwardAndAllCloseWithTheCollection)
{
    Start(CollectionPath("Registries.kno"));
    // The text registry is opened last, yet it is the one that must come forward: the choice does
    // not follow the order of opening.
    for (int type : {rtReference, rtImage, rtText}) {
        ASSERT_TRUE(Main()->OpenReg(type));
        RegistryWindowOf(type)->showMinimized();
    }
    Main()->ShowFirstRegistryWindow();
    EXPECT_FALSE(RegistryWindowOf(rtText)->isMinimized());
    EXPECT_TRUE(RegistryWindowOf(rtImage)->isMinimized());

    Main()->CloseOldDatabase();
    // Windows released with deleteLater are destroyed only when that event is delivered. Sending
    // it here lets the lookups below see the final state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int type : {rtReference, rtImage, rtText})
        EXPECT_EQ(RegistryWindowOf(type), nullptr);
    Free();
}

TEST_F(ToolCommands, ASubsetTransferStopsWhenEitherChoiceIsCancelled)
{
    Start(CollectionPath("Subsets.kno"));
    const QString source = Db()->DatabasePath();
    const QString subset = source + "/subsets/chosen.sub";
    QDir().mkpath(QFileInfo(subset).absolutePath());
    // The subset file has to exist so that the second attempt gets past the first choice and on to
    // the destination.
    QFile(subset).open(QIODevice::WriteOnly);
    Messages.Answer("Cancel");
    Main()->TransferElements(TQVMain::tmSubset, 0);
    EXPECT_EQ(Messages.Shown(), 1);
    Messages.Answer(chooseFile(subset), "OK").Answer("Cancel");
    Main()->TransferElements(TQVMain::tmSubset, 0);
    // The first attempt showed one dialog. The second shows two, the subset choice and the
    // cancelled destination, which makes three in all.
    EXPECT_EQ(Messages.Shown(), 3);
    EXPECT_EQ(Db()->DatabasePath(), source);
    EXPECT_TRUE(Exchange.Calls.isEmpty());
    Exit();
}
