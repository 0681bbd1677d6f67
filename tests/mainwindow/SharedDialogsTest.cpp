// The main window's shared file choices and players, on a started program
// with fake players.
#include "support/TestPrinters.h"
#include "MainWindowDoubles.h"
#include "StartupFixture.h"

#include "components/ComponentData.h"
#include "core/files/FileBrowser.h"
#include "database/CollectionSettings.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/menu/MainMenu.h"
#include "platform/ProgramFolder.h"
#include "registries/Registry.h"
#include "support/FakeMediaDevice.h"
#include "support/ScriptedAnswerer.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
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

// The program on the machine's own players (no fakes): a sound that cannot
// be played says why through the one message of the opening of a player, and
// learning goes on.
class MachineSounds : public StartupFixture {
protected:
    TElWindForm *Form() const { return qobject_cast<TElWindForm *>(StartupWindows().ElWind.data()); }
    TElWind &W() const { return Form()->Logic(); }
    // A new item: a question whose sound (of these bytes) plays by itself at
    // the question, and an answer; AutoPlay on. The sound's member comes
    // back in sound.
    int SoundItem(const QByteArray &bytes, int &sound)
    {
        const QString file = Files.filePath(QStringLiteral("bell.wav"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        sound = Db()->SoundRegistry->ImportFile(file, QStringLiteral("Bell"));
        EXPECT_GT(sound, 0);
        const int e = Db()->AddNewElement(-1, 1, dmOnNode, etItem);
        Db()->SetTitle(e, QStringLiteral("Which bell rings?"));
        auto d = NewComponentData(Db());
        d->SetParentElement(e);
        d->SetDefaultElementParameters();
        d->SetAutoPlay(true);
        d->CreateNewComponent(1, ctText);
        d->SetCors(1, 10, 10, 400, 100);
        d->SetText(1, QStringLiteral("Which bell rings?"));
        d->CreateNewComponent(2, ctSound);
        d->SetCors(2, 10, 120, 400, 60);
        d->SetSoundItem(2, sound);
        d->SetShowTime(2, ShownAlways);
        d->SetPlayTime(2, TShowTime(1 << stQuestion));
        d->CreateNewComponent(3, ctText);
        d->SetCors(3, 10, 190, 400, 100);
        d->SetText(3, QStringLiteral("The harbour bell"));
        d->MakeAnswer(3);
        d->SetModified(true);
        d->Save(e);
        d->DisposeData();
        Db()->Pending->Add(e, Unique);
        return e;
    }
    // The messages about the player shown since the given count of messages.
    int Told(int since) const
    {
        int told = 0;
        for (int i = since; i < Messages.Texts.size(); ++i)
            told += Messages.Texts[i].startsWith(QStringLiteral("Cannot open player device"));
        return told;
    }
    QTemporaryDir Files;
};

// Three tries to play: the question's sound as learning shows the item,
// Repeat Autoplay, and the sound of the grade. A file the player cannot
// decode is told with the player's own reason once for each player that
// tries it (the element's sound player, then the grade's); a machine without
// a sound output is told once. The repetition is committed all the same.
TEST_F(MachineSounds, ASoundThatCannotPlaySaysWhyAndLearningGoesOn)
{
    QByteArray noise = "RIFF";
    for (int i = 0; i < 400; ++i)
        noise.append(char(i * 37));
    struct Case {
        const char *Name;
        QByteArray Bytes;
        bool Output;
        int Told;
    };
    const Case cases[] = {
        {"a file the player cannot decode", noise, true, 2},
        {"a wave on a machine without a sound output", ToneWave(250), false, 1},
    };
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TSoundOutputAnswer output(c.Output);
        Start(CollectionPath(QStringLiteral("Bells %1.kno").arg(++run)));
        ASSERT_TRUE(Db() && Db()->Opened());
        Main()->SetLevel(levProfessional);
        int sound = 0;
        const int item = SoundItem(c.Bytes, sound);
        SettingsInForce.SoundMode = 2;
        SettingsInForce.SuccessSound = SettingsInForce.FailureSound = sound;
        // The player's own reason for the file.
        QObject owner;
        TMediaDevice *probe = NewMediaDevice(&owner);
        probe->SetFileName(Db()->SoundRegistry->FilenameFromPosition(sound));
        const QString reason = probe->Open() ? QString() : probe->ErrorText();
        ASSERT_FALSE(reason.isEmpty());
        const int before = Messages.Shown();

        QStringList steps;
        Main()->TheMainMenu()->Item(QStringLiteral("MILearnNew"))->trigger();
        QCoreApplication::processEvents();
        steps << QStringLiteral("learn %1").arg(Told(before));
        ASSERT_EQ(W().TheElement(), item);
        ASSERT_EQ(W().ElementState, stQuestion);
        Form()->MIRepleatAutoPlay->trigger();
        steps << QStringLiteral("autoplay %1").arg(Told(before));
        Form()->Learn->click();
        steps << QStringLiteral("answer %1").arg(Told(before));
        ASSERT_EQ(W().ElementState, stGrading);
        Form()->Good->click();
        QCoreApplication::processEvents();
        steps << QStringLiteral("grade %1").arg(Told(before));
        EXPECT_EQ(Told(before), c.Told) << steps.join(u' ').toStdString() << " " << Messages.Texts.join(u'|').toStdString();
        for (int i = before; i < Messages.Shown(); ++i)
            EXPECT_EQ(Messages.Texts[i].toStdString(),
                      (QStringLiteral("Cannot open player device\r\n") + reason).toStdString());
        // Learning goes on: Next commits the repetition.
        Form()->Learn->click();
        EXPECT_TRUE(Db()->IsMemorized(item));
        Exit();
    }
}

} // namespace
