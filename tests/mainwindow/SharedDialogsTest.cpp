// The main window's shared file choices and players, on a started program
// with fake players.
#include "support/TestPrinters.h"
#include "MainWindowDoubles.h"
#include "StartupFixture.h"

#include "core/files/FileBrowser.h"
#include "platform/ProgramFolder.h"
#include "support/FakeMediaDevice.h"
#include "support/ScriptedAnswerer.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

// Sound members' files by position, installed while it lives.
class TSoundFiles : public TFakeRegistries {
public:
    TSoundFiles() { FPrevious = Services().SetRegistries(this); }
    ~TSoundFiles() override { Services().SetRegistries(FPrevious); }
    QString &Sound(int position) { return Files[{rtSound, position}]; }

private:
    TRegistryServices *FPrevious;
};

class SharedDialogs : public StartupFixture {
protected:
    QString MakeFile(const QString &name)
    {
        const QString path = Files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
        return path;
    }
    TFakeMediaDevices Devices;
    QTemporaryDir Files;
};

TEST_F(SharedDialogs, ATextFileToWriteInAFolderThatIsMissing)
{
    Start(CollectionPath("Export.kno"));
    const QString temp = Db()->GetTempPath();
    const QString missing = Files.filePath("reports/new");
    ScriptedAnswerer script;
    QString startFolder, proposed;
    auto browse = [&](QDialog *d) {
        auto *browser = qobject_cast<TFileBrowser *>(d);
        ASSERT_NE(browser, nullptr);
        startFolder = browser->Folder();
        proposed = browser->FileNameEdit->text();
    };
    // No: the collection's temp folder takes its place.
    script.Click("No").Then(browse, "Cancel");
    QString folder = missing;
    EXPECT_EQ(Main()->SetTextSaveDialog(folder, "NodeAsText"), QString());
    EXPECT_EQ(script.Titles().first(), "Question");
    EXPECT_EQ(startFolder, temp);
    EXPECT_EQ(proposed, "NodeAsText.txt");
    EXPECT_EQ(folder, temp);
    EXPECT_FALSE(QFileInfo::exists(missing));

    // Yes makes the folder; a name with an extension keeps it.
    script.Click("Yes").Then(
        [&](QDialog *d) {
            browse(d);
            static_cast<TFileBrowser *>(d)->FileNameEdit->setText("Export.csv");
        },
        "OK");
    folder = missing;
    EXPECT_EQ(Main()->SetTextSaveDialog(folder, "Export.csv"), missing + "/Export.csv");
    EXPECT_EQ(proposed, "Export.csv");
    EXPECT_EQ(folder, missing);
    EXPECT_TRUE(QFileInfo(missing).isDir());
    Exit();
}

TEST_F(SharedDialogs, AFilterFileThatDoesNotExistMayMeanUnfilteredText)
{
    Start(CollectionPath("Filter.kno"));
    ScriptedAnswerer script;
    auto choose = [](const QString &name) {
        return [name](QDialog *d) { static_cast<TFileBrowser *>(d)->FileNameEdit->setText(name); };
    };
    const QString chosen = ProgramPath("filters/absent.flt");
    script.Then(choose("absent.flt"), "OK").Click("No");
    EXPECT_FALSE(Main()->OpenReplaceFilter());
    EXPECT_TRUE(Db()->FilterFile.isEmpty());
    EXPECT_TRUE(QFileInfo(ProgramPath("filters")).isDir());

    QString question;
    script.Then(choose("absent.flt"), "OK").Then(
        [&](QDialog *d) { question = d->findChild<QLabel *>("MsgLabel")->text(); }, "Yes");
    EXPECT_TRUE(Main()->OpenReplaceFilter());
    EXPECT_EQ(question, "Filter file does not exist\r\nDo you want to export unfiltered text?\r\nFile: " + chosen);
    EXPECT_EQ(Db()->FilterFile, chosen);

    // Cancelled: nothing changes.
    script.Click("Cancel");
    EXPECT_FALSE(Main()->OpenReplaceFilter());
    EXPECT_EQ(Db()->FilterFile, chosen);
    Exit();
}

TEST_F(SharedDialogs, ATemplateFileIsNamedInTheCollectionsFilesFolder)
{
    Start(CollectionPath("Templates.kno"));
    ScriptedAnswerer script;
    QString shownFolder;
    script.Then([&](QDialog *d) {
        auto *dialog = qobject_cast<QFileDialog *>(d);
        ASSERT_NE(dialog, nullptr);
        shownFolder = dialog->directory().absolutePath();
        EXPECT_EQ(dialog->windowTitle(), "Name for a template file");
        dialog->selectFile(shownFolder + "/Vocabulary.tpl");
        d->accept();
    });
    const QString file = Main()->GetTemplateFile();
    EXPECT_EQ(shownFolder, Db()->DatabasePath() + "/FILES");
    EXPECT_EQ(file, shownFolder + "/Vocabulary.tpl");
    script.Then([](QDialog *d) { d->reject(); });
    EXPECT_EQ(Main()->GetTemplateFile(), QString());
    Exit();
}

TEST_F(SharedDialogs, SoundsPlayThroughTheSharedPlayerAndOneFileHasOnePlayer)
{
    Start(CollectionPath("Sounds.kno"));
    auto *shared = dynamic_cast<TFakeMediaDevice *>(Main()->MediaPlayer1);
    ASSERT_NE(shared, nullptr);
    auto soundFiles = std::make_unique<TSoundFiles>();
    TSoundFiles &sounds = *soundFiles;
    sounds.Sound(3) = MakeFile("bell.wav");
    sounds.Sound(4) = Files.filePath("gone.wav");

    Main()->PlaySound(0);
    Main()->PlaySound(4); // its file is missing: nothing, and no message
    EXPECT_TRUE(shared->Calls.isEmpty());
    Main()->PlaySound(3);
    EXPECT_EQ(shared->Calls, QStringList({"Open", "Play"}));
    EXPECT_EQ(shared->Mode(), mpPlaying);

    // Another player of the same file: the shared one lets the file go, and so
    // does the active registry window's player, but not one of another file.
    auto recorder = std::make_unique<TRecordingElWind>();
    TRecordingElWind &window = *recorder;
    auto *component = static_cast<TFakeMediaDevice *>(NewMediaDevice(Main()));
    auto *registryPlayer = static_cast<TFakeMediaDevice *>(NewMediaDevice(Main()));
    auto *other = static_cast<TFakeMediaDevice *>(NewMediaDevice(Main()));
    registryPlayer->SetFileName(sounds.Sound(3));
    ASSERT_TRUE(registryPlayer->Open());
    other->SetFileName(MakeFile("other.wav"));
    ASSERT_TRUE(other->Open());
    Main()->ActiveRegistryPlayer = [registryPlayer] { return registryPlayer; };
    component->SetFileName(sounds.Sound(3));
    Main()->OpenPlayer(component, false);
    EXPECT_TRUE(component->IsOpen());
    EXPECT_FALSE(shared->IsOpen());
    EXPECT_FALSE(registryPlayer->IsOpen());
    EXPECT_TRUE(other->IsOpen());
    EXPECT_EQ(window.Calls, QStringList({"CloseSameFilePlayers"}));

    // An open player stays as it is unless it is to be opened anew.
    component->Calls.clear();
    Main()->OpenPlayer(component, false);
    EXPECT_TRUE(component->Calls.isEmpty());
    Main()->OpenPlayer(component, true);
    EXPECT_EQ(component->Calls, QStringList({"Close", "Open"}));

    // A device that cannot open says why.
    component->Close();
    component->FailWith = "No audio device";
    Main()->OpenPlayer(component, false);
    EXPECT_EQ(Messages.Last(), "Cannot open player device\r\nNo audio device");
    Main()->ActiveRegistryPlayer = nullptr;
    recorder.reset();
    soundFiles.reset();
    Exit();
}

} // namespace
