/*
 * Checks how files, folders and addresses are opened, and how the program registers itself as the
 * handler of its collection files. Calls go through a recording launcher instead of the real
 * desktop, and questions and errors go to a message recorder that also supplies the answers. A
 * test therefore queues its answers first, makes the call, then compares the result code, the
 * recorded launches and the messages. The registration tests also redirect the data folder to a
 * temporary one and read back the files written there.
 */
#include "core/Shell.h"
#include "core/text/StrUtils.h"
#include "platform/ProgramFolder.h"

#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"
#include "support/TemporaryHome.h"
#include "support/TestPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace {

class ShellTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the recording launcher exists when it is
    // installed. The destructor body runs before they are destroyed, so the shell code is not left
    // pointing at a dead launcher.
    ShellTest() { FOldLauncher = SetShellLauncher(&Launcher); }
    ~ShellTest() override { SetShellLauncher(FOldLauncher); }

    // Creates the parent folders too, so a name may hold a path such as "old/quorvalen". Returns
    // the full path. A failed open is only noted, since a fatal assertion cannot be used in a
    // function that returns a value.
    QString MakeFile(const QString &name, const QByteArray &content = "text", bool executable = false)
    {
        const QString path = Dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // The whole permission set is replaced, so the execute bit depends on the argument alone
        // and not on the process's file mode mask.
        QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        if (executable)
            p |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        QFile::setPermissions(path, p);
        return path;
    }

    TServiceDoubles Doubles;
    TMessageRecorder Messages;
    TRecordingLauncher Launcher;
    QTemporaryDir Dir;

private:
    TShellLauncher *FOldLauncher;
};

// ------------------------------------------------------------------ opening

TEST_F(ShellTest, OpensFilesFoldersAndAddressesThroughTheDesktop)
{
    const QString file = MakeFile("notes.txt");
    // As with the Windows ShellExecute call, a result above 32 means success and the error codes
    // lie at or below it.
    EXPECT_GT(ShellOpenFile(file), 32);
    EXPECT_GT(ShellOpenFile(Dir.path()), 32);
    EXPECT_GT(ShellOpenFile("https://example.org/a?q=1"), 32);
    // A file address is recognised as a local file, so the launcher receives the same URL as for
    // the plain path.
    EXPECT_GT(ShellOpenFile(QUrl::fromLocalFile(file).toString()), 32);
    // Fatal, because the next lines index into the list.
    ASSERT_EQ(Launcher.Opened.size(), 4);
    EXPECT_EQ(Launcher.Opened[0], QUrl::fromLocalFile(file));
    EXPECT_EQ(Launcher.Opened[1], QUrl::fromLocalFile(Dir.path()));
    EXPECT_EQ(Launcher.Opened[2], QUrl("https://example.org/a?q=1"));
    EXPECT_EQ(Launcher.Opened[3], QUrl::fromLocalFile(file));
    EXPECT_TRUE(Launcher.Started.isEmpty());
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(ShellTest, MissingFileIsReported)
{
    const QString missing = Dir.filePath("gone.txt");
    // The file is looked for before the launcher is asked, which is why nothing is recorded as
    // opened.
    EXPECT_EQ(ShellOpenFile(missing), seFileNotFound);
    EXPECT_TRUE(Launcher.Opened.isEmpty());
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().contains("File: " + missing));
    // the default action falls back to Open, which reports once
    EXPECT_EQ(ShellExecuteVerb(missing, QString(), QString(), QString(), swRestore), seFileNotFound);
    // One more than before: the default action that failed and the Open fallback together give one
    // message, not two.
    EXPECT_EQ(Messages.Shown(), 2);
}

TEST_F(ShellTest, EditFallsBackToOpenWithoutAnError)
{
    const QString file = MakeFile("picture.png");
    EXPECT_GT(ShellEditFile(file), 32);
    // Exactly one launch is recorded, so the change from editing to opening leaves no trace for
    // the user.
    EXPECT_EQ(Launcher.Opened, QList<QUrl>{QUrl::fromLocalFile(file)});
    EXPECT_EQ(Messages.Shown(), 0);
}

// What the learner reads when the desktop cannot do what was asked: what
// failed, in words of this system, never an error number read as another.
TEST_F(ShellTest, FailuresAreReportedWithWhatFailed)
{
    const QString file = MakeFile("doc.txt");
    const QString program = MakeFile("tool", "#!/bin/sh\necho hi\n", true);
    const QString missing = Dir.filePath("gone.htm");
    const QString address = "https://example.org/a?q=1";
    const QString missingAddress = QUrl::fromLocalFile(missing).toString();
    // Each row sets whether the launcher succeeds, makes one call that checks its own return code,
    // and names the failure text and target expected in the message. The calls capture the paths
    // above by reference, so they must run while those locals live.
    const struct {
        const char *Name;
        bool DesktopOpens;
        std::function<void()> Call;
        int Result; // of the shell call; 0 for OpenURL
        QString Failure, Target;
    } cases[] = {
        {"a verb the desktop lacks", true,
         [&] { EXPECT_EQ(ShellExecuteVerb(file, QString(), QString(), "Print", swRestore), seNoSuchVerb); },
         seNoSuchVerb, "The desktop has no such action for this file", file},
        {"a file", false, [&] { EXPECT_EQ(ShellOpenFile(file), seNoFileProgram); }, 0,
         "No program opens this file", file},
        {"a file to edit", false, [&] { EXPECT_EQ(ShellEditFile(file), seNoFileProgram); }, 0,
         "No program opens this file", file},
        {"an address", false, [&] { EXPECT_EQ(ShellOpenFile(address), seNoAddressProgram); }, 0,
         "No program opens this address", address},
        {"a program the user lets run", false,
         [&] {
             // Queued before the call, because opening a program asks first. The question is
             // itself recorded, so this row adds two messages: the question and then the failure.
             Messages.Answer("Yes");
             EXPECT_EQ(ShellOpenFile(program), seStartFailed);
         },
         0,
         "The program could not be started", program},
        {"OpenURL of an address", false, [&] { OpenURL(address); }, 0, "No program opens this address", address},
        {"OpenURL of a file", false, [&] { OpenURL(QUrl::fromLocalFile(file).toString()); }, 0,
         "No program opens this file", QUrl::fromLocalFile(file).toString()},
        {"OpenURL of a missing file", false, [&] { OpenURL(missingAddress); }, 0, "The file does not exist",
         missingAddress},
        {"a written file that is gone", true, [&] { EXPECT_EQ(ShellOpenWrittenFile(missing), seFileNotFound); }, 0,
         "The file does not exist", missing},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Launcher.Succeed = c.DesktopOpens;
        // The count before the call proves that the last message is new. Without it, a silent call
        // could pass on the text left by the previous row.
        const int shown = Messages.Shown();
        c.Call();
        ASSERT_GT(Messages.Shown(), shown);
        EXPECT_EQ(Messages.Last(), "System error\r\n" + c.Failure + "\r\nFile: " + c.Target);
    }
    // All but the missing verb and the program were handed to the desktop.
    EXPECT_EQ(Launcher.Opened.size(), 6);
    // The launcher records attempts as well as successes: the tool is listed although its row made
    // the start fail.
    EXPECT_EQ(Launcher.Started.size(), 1);
}

TEST_F(ShellTest, ProgramsAreOpenedOnlyAfterTheQuestion)
{
    const QString script = MakeFile("tool", "#!/bin/sh\necho hi\n", true);
    Messages.Answer("No");
    // A refusal has its own code, so callers can tell it from a failure and stay quiet.
    EXPECT_EQ(ShellOpenFile(script), seRefused);
    EXPECT_EQ(Messages.Shown(), 1); // the question, and no error after it
    EXPECT_TRUE(Messages.Last().contains("This file is a program or a script:\r\n" + script));
    EXPECT_TRUE(Launcher.Opened.isEmpty());
    EXPECT_TRUE(Launcher.Started.isEmpty());
    // a refused default action does not ask again through the Open fallback
    Messages.Answer("No");
    EXPECT_EQ(ShellExecuteVerb(script, QString(), QString(), QString(), swRestore), seRefused);
    // The second refusal adds only its own question. A fallback to Open would have made this 3.
    EXPECT_EQ(Messages.Shown(), 2);

    Messages.Answer("Yes");
    EXPECT_GT(ShellExecuteVerb(script, "-v \"two words\"", Dir.path(), "Open", swRestore), 32);
    ASSERT_EQ(Launcher.Started.size(), 1);
    EXPECT_EQ(Launcher.Started[0].program, script);
    // The argument string is split at spaces outside quotes, and the quotes are dropped: -v "two
    // words" becomes two arguments, not three.
    EXPECT_EQ(Launcher.Started[0].arguments, (QStringList{"-v", "two words"}));
    EXPECT_EQ(Launcher.Started[0].folder, Dir.path());
    // An executable file is started directly with its arguments and folder, and is not passed to
    // the desktop as well.
    EXPECT_TRUE(Launcher.Opened.isEmpty());
}

TEST_F(ShellTest, DesktopFilesAndScriptsWithoutExecuteBitAreHandedToTheDesktopAfterTheQuestion)
{
    const QString entry = MakeFile("evil.desktop", "[Desktop Entry]\nExec=rm -rf ~\n");
    const QString script = MakeFile("setup.sh", "echo\n");
    // Answers are used in the order they are queued: No goes to the desktop entry, Yes to the
    // script.
    Messages.Answer("No").Answer("Yes");
    EXPECT_EQ(ShellOpenFile(entry), seRefused);
    EXPECT_GT(ShellOpenFile(script), 32);
    EXPECT_EQ(Messages.Shown(), 2);
    EXPECT_EQ(Launcher.Opened, QList<QUrl>{QUrl::fromLocalFile(script)});
    // Without the execute bit the script is not started directly. It still needs the question,
    // since the desktop may run it.
    EXPECT_TRUE(Launcher.Started.isEmpty());
}

TEST_F(ShellTest, IsProgramFileTable)
{
    // The rows show separate grounds for calling a file a program: an extension in any letter case
    // (run.SH), the first bytes (noext and binary), or the execute bit alone (data.dat). One
    // ground is enough, and a file with none of them is plain.
    const struct {
        QString name;
        QByteArray content;
        bool executable;
        bool program;
    } cases[] = {
        {"plain.txt", "hello", false, false},
        {"page.htm", "<html>", false, false},
        {"run.SH", "echo", false, true},
        {"noext", "#!/usr/bin/python3\n", false, true},
        {"binary", "\x7f" "ELF\x02", false, true},
        {"setup.exe", "MZ\x90", false, true},
        {"launcher.desktop", "[Desktop Entry]", false, true},
        {"data.dat", "x", true, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsProgramFile(MakeFile(c.name, c.content, c.executable)), c.program) << c.name.toStdString();
    // A folder normally carries execute bits, yet it is not a program. In the next check the .sh
    // extension does not count, because no such file exists.
    EXPECT_FALSE(IsProgramFile(Dir.path()));
    EXPECT_FALSE(IsProgramFile(Dir.filePath("missing.sh")));
}

// ------------------------------------------------------------- registration

class RegistrationTest : public ShellTest {
protected:
    // Registration now writes below a temporary folder, so the user's own associations stay as
    // they are. The base class has already installed the recording launcher.
    RegistrationTest() { SetXdgDataFolder(Data.path()); }
    ~RegistrationTest() override { SetXdgDataFolder(QString()); }

    // A file that cannot be opened reads as a null string, so an absent file fails the text checks
    // instead of stopping the test.
    static QString Read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Returns nothing so that the fatal assertion can be used. The file is closed when f goes out
    // of scope, so the text is on disk when the caller goes on.
    static void Write(const QString &path, const QString &text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // The program the desktop entry's command names.
    static QString RegisteredProgram()
    {
        // The first Exec= line counts, and mid(5) cuts off those five characters. With no such
        // line the result is null, which matches no program path.
        for (const QString &line : Read(CollectionDesktopFile()).split('\n'))
            if (line.startsWith("Exec="))
                return ProgramOfDesktopExec(line.mid(5));
        return QString();
    }
    // Sets up the state left by another copy. The command is built with DesktopExecFor so that its
    // quoting is what the reader expects; the list of default programs is not touched.
    static void RegisterOther(const QString &program)
    {
        Write(CollectionDesktopFile(), "[Desktop Entry]\nType=Application\nName=Quorvalen\nExec=" +
                                           DesktopExecFor(program) + "\n");
    }

    QTemporaryDir Data;
};

TEST_F(RegistrationTest, FirstStartWritesEverythingWithoutAQuestion)
{
    RegisterCollectionFileType();
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_EQ(RegisteredProgram(), QCoreApplication::applicationFilePath());
    const QString entry = Read(CollectionDesktopFile());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    // The line breaks on both sides make the text match a whole line, not part of a longer one.
    EXPECT_TRUE(entry.contains("\nMimeType=application/x-quorvalen-collection;\n"));
    EXPECT_TRUE(entry.contains("\nName=Quorvalen\n"));
    // %f is the field that the desktop replaces with the path of the file being opened.
    EXPECT_TRUE(entry.contains(" %f\n"));
    const QString mime = Read(CollectionMimeFile());
    EXPECT_TRUE(mime.contains("<mime-type type=\"application/x-quorvalen-collection\">"));
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.kno\"/>"));
    EXPECT_TRUE(Read(MimeAppsFile()).contains(
        "[Default Applications]\napplication/x-quorvalen-collection=quorvalen.desktop;\n"));
}

TEST_F(RegistrationTest, SameProgramAgainChangesNothing)
{
    RegisterCollectionFileType();
    const QString entry = Read(CollectionDesktopFile());
    const QString apps = Read(MimeAppsFile());
    // Drops the launches of the first registration, so that only those of the second are judged.
    Launcher.Started.clear();
    RegisterCollectionFileType();
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_EQ(Read(CollectionDesktopFile()), entry);
    EXPECT_EQ(Read(MimeAppsFile()), apps);
    // nothing changed, so the desktop's databases are not rebuilt
    EXPECT_TRUE(Launcher.Started.isEmpty());
}

TEST_F(RegistrationTest, AnotherCopyKeepsTheAssociationOnNoAndIsNeverRenamed)
{
    // The literal is split because a hex escape takes every hex digit that follows: in "\x7fELF"
    // the E would become part of the number.
    const QString other = MakeFile("old/quorvalen", "\x7f" "ELF", true);
    RegisterOther(other);
    Messages.Answer("No");
    RegisterCollectionFileType();
    ASSERT_EQ(Messages.Shown(), 1);
    // The text names the registered program first and the running one second, then the build of
    // the main window.
    EXPECT_EQ(Messages.Last(), "Do you want to change your default Quorvalen?\r\n   From: " + other +
                                   "\r\n   To: " + QCoreApplication::applicationFilePath() +
                                   "\r\n   Version: " + Doubles.MainWindow.Build);
    EXPECT_EQ(RegisteredProgram(), other);
    // the type still belongs to the class, whose command is the other copy
    EXPECT_TRUE(Read(MimeAppsFile()).contains("application/x-quorvalen-collection=quorvalen.desktop;"));
    // The other copy stays under its own name, with no .old file beside it.
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_FALSE(QFile::exists(other + ".old"));
    EXPECT_FALSE(QFile::exists(Dir.filePath("old/quorvalen.old")));
}

TEST_F(RegistrationTest, AnotherCopyOnYesOnlyMovesTheAssociation)
{
    const QString other = MakeFile("old/quorvalen", "\x7f" "ELF", true);
    RegisterOther(other);
    Messages.Answer("Yes");
    RegisterCollectionFileType();
    EXPECT_EQ(Messages.Shown(), 1); // the question only, no rename notice
    EXPECT_EQ(RegisteredProgram(), QCoreApplication::applicationFilePath());
    EXPECT_TRUE(QFile::exists(other));
    // The listing proves that the folder holds the one original file, neither renamed nor joined
    // by another.
    EXPECT_EQ(QDir(Dir.filePath("old")).entryList(QDir::Files), QStringList{"quorvalen"});
}

TEST_F(RegistrationTest, AVanishedCopyIsReplacedWithoutAQuestion)
{
    // This path is never created. A registered program that no longer exists gives the user
    // nothing to choose between, so it is replaced at once.
    RegisterOther(Dir.filePath("gone/quorvalen"));
    RegisterCollectionFileType();
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_EQ(RegisteredProgram(), QCoreApplication::applicationFilePath());
}

TEST_F(RegistrationTest, OtherAssociationsInTheListStay)
{
    // The list already holds another group, another type and a different default for the
    // collection type. Only that last value may change.
    Write(MimeAppsFile(), "[Added Associations]\ntext/plain=gedit.desktop;\n\n"
                          "[Default Applications]\ntext/html=firefox.desktop;\n"
                          "application/x-quorvalen-collection=other.desktop;\n");
    RegisterCollectionFileType();
    // The whole text is compared, so the blank line, the group order and the unrelated entries
    // must survive the rewrite.
    EXPECT_EQ(Read(MimeAppsFile()), "[Added Associations]\ntext/plain=gedit.desktop;\n\n"
                                    "[Default Applications]\ntext/html=firefox.desktop;\n"
                                    "application/x-quorvalen-collection=quorvalen.desktop;\n");
}

TEST_F(RegistrationTest, AnUnwritableDataFolderIsSilent)
{
    // No folder can be made below a regular file, whatever rights the user has, so writing fails
    // even for an administrator.
    const QString blocked = MakeFile("blocked");
    SetXdgDataFolder(blocked); // a file where the folder should be
    RegisterCollectionFileType();
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_FALSE(QFileInfo(blocked).isDir());
}

TEST_F(RegistrationTest, ARelativeDataFolderVariableMeansTheOneInTheHomeFolder)
{
    // The XDG rules ignore a relative XDG_DATA_HOME: the registration goes
    // where the program folder goes, nothing below the working folder.
    TTemporaryHome home;
    qputenv("XDG_DATA_HOME", "rel/data");
    // Takes away the folder set by the fixture. While it stood, the environment variable would not
    // be consulted and the rule would go untested.
    SetXdgDataFolder(QString());
    // Starts empty, so a folder such as rel/data created relative to it would show up in the check
    // below.
    QTemporaryDir working;
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    RegisterCollectionFileType();
    // Goes back before the temporary folder is removed, so the process is not left in a folder
    // that no longer exists.
    QDir::setCurrent(current);

    const QString data = home.Path() + "/.local/share";
    // Both functions must agree, or the registration and the program folder would end up in
    // different places.
    EXPECT_EQ(XdgDataFolder(), data);
    EXPECT_EQ(UserDataFolder(), data);
    EXPECT_TRUE(QDir(working.path()).isEmpty()) << QDir(working.path()).entryList().join(' ').toStdString();
    for (const QString &file : {CollectionDesktopFile(), MimeAppsFile(), CollectionMimeFile()}) {
        EXPECT_TRUE(file.startsWith(data + "/")) << file.toStdString();
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    }
    // Each helper that was started must have been given one folder inside the home folder. The
    // loop also passes when none was started.
    for (const TRecordingLauncher::Start &start : Launcher.Started) {
        ASSERT_EQ(start.arguments.size(), 1);
        EXPECT_TRUE(start.arguments[0].startsWith(data + "/")) << start.arguments[0].toStdString();
    }
}

TEST_F(RegistrationTest, ConfirmDefaultProgramChangeRules)
{
    // True means that the registration may be changed. No registered program and a vanished one
    // both give true without a question; the running program gives false, since there is nothing
    // to change.
    EXPECT_TRUE(ConfirmDefaultProgramChange(QString()));
    EXPECT_FALSE(ConfirmDefaultProgramChange(QCoreApplication::applicationFilePath()));
    // The upper-case path must be taken as the same program: were it treated as an unknown path
    // with no file behind it, the answer would be true, as in the next check.
    EXPECT_FALSE(ConfirmDefaultProgramChange(QCoreApplication::applicationFilePath().toUpper()));
    EXPECT_TRUE(ConfirmDefaultProgramChange(Dir.filePath("nothing/here")));
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST(DesktopExec, QuotesAndReadsBackAnyPath)
{
    // The third path holds the characters that need special treatment: space, quote, dollar,
    // backtick, backslash and percent.
    for (const QString &program : {QString("/usr/bin/quorvalen"), QString("/opt/My Apps/quorvalen"),
                                   QString("/opt/a \"q\" $HOME `x` \\ 100%/quorvalen")}) {
        const QString exec = DesktopExecFor(program);
        EXPECT_TRUE(exec.endsWith("\" %f"));
        EXPECT_EQ(ProgramOfDesktopExec(exec), program) << exec.toStdString();
    }
    // Escaping happens twice, once for the quoted argument and once for the value in the desktop
    // file, so one backslash becomes two and then four.
    EXPECT_EQ(DesktopExecFor("/a\\b"), "\"/a\\\\\\\\b\" %f");
    // The dollar gets one backslash from quoting, which the second step doubles. The percent sign
    // is doubled instead, so that it is not read as a field code.
    EXPECT_EQ(DesktopExecFor("/a$b%c"), "\"/a\\\\$b%%c\" %f");
    // commands written by other tools
    EXPECT_EQ(ProgramOfDesktopExec("/usr/bin/quorvalen %f"), "/usr/bin/quorvalen");
    EXPECT_EQ(ProgramOfDesktopExec(""), "");
}

} // namespace
