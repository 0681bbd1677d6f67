/*
 * Runs the program's interface translation from language file to visible text. The started program
 * reads .tra files from its translat folder into one shared table, and the tests compare that
 * table with the menus, window texts, fonts, settings and message boxes that follow from it. A
 * test writes its language file first and then switches with NewTranslation, which loads it.
 * Answers to message boxes are queued in Messages before the call that asks, in the order the
 * boxes appear. The last two tests cover importing: a language file into the program's folder, and
 * a translation registry into the collection's.
 */
#include "StartupFixture.h"

#include "core/dialogs/InputDialogs.h"
#include "core/InterfaceState.h"
#include "core/files/Files.h"
#include "mainwindow/dialogs/LocalizationDlg.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "mainwindow/Translation.h"
#include "platform/IniFile.h"
#include "platform/widgets/StringGrid.h"
#include "support/Screenshots.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {

class Translation : public StartupFixture {
protected:
    void SetUp() override { Start(CollectionPath("Words.kno")); }

    // The name goes into the path unchanged. Callers pass capitals where they mean the program's
    // own file, because it names the file for "Klingon" KLINGON.tra.
    QString LanguageFile(const QString &language) const
    {
        return Program.filePath("translat/" + language + ".tra");
    }
    // A failed ASSERT here leaves only this helper, and the calling test runs on. The file is
    // closed on return, so the text is on disk before the program reads it.
    void WriteLanguage(const QString &language, const QByteArray &text) const
    {
        QDir().mkpath(Program.filePath("translat"));
        QFile f(LanguageFile(language));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString MenuText(const char *item) const
    {
        TMainMenu *menu = Main()->TheMainMenu();
        // An entry is looked up first. A name such as MIFile that is a submenu has its visible
        // text on the submenu's own action.
        if (QAction *a = menu->Item(item))
            return a->text();
        return menu->Menu(item)->menuAction()->text();
    }
};

// The text is captured by value because the handler runs later, when the dialog is up and the
// caller's temporary string is gone.
std::function<void(QDialog *)> typeText(const QString &text)
{
    return [text](QDialog *d) { d->findChild<QPlainTextEdit *>("Memo1")->setPlainText(text); };
}

} // namespace

TEST_F(Translation, ALanguageFileTranslatesTheInterfaceAndAMissingKeyShowsEnglish)
{
    // The bytes C5 84 are the UTF-8 form of ń. The c after them is written as \x63 because a plain
    // c is a hex digit and would be read as part of the escape before it.
    WriteLanguage("POLSKI", "[Translation]\r\nFile=Plik\r\nExit=Zako\xC5\x84\x63z\r\nLearn=Ucz si\xC4\x99\r\n"
                            "Contents=Spis\r\n[Font]\r\nInterface Font Size=14\r\n");
    NewTranslation("polski", true, false);
    EXPECT_EQ(ProgramSettings.LocalizationName, "polski");
    EXPECT_EQ(TranslatedText(0), "Plik");
    EXPECT_EQ(TranslatedText(3), QString::fromUtf8("Zakończ"));
    EXPECT_EQ(TranslatedText(5), "Beginner"); // no key: English
    EXPECT_EQ(MenuText("MIFile"), "Plik");
    EXPECT_TRUE(MenuText("MIExit").startsWith(QString::fromUtf8("Zakończ\t"))); // the key hint stays
    EXPECT_EQ(MenuText("MIBeginner"), "Beginner");
    EXPECT_EQ(StartupWindows().ElWind->findChild<QAbstractButton *>("ContentsBtn")->text(), "Spis");
    EXPECT_EQ(StartupWindows().Contents->findChild<QAbstractButton *>("Learn")->text(), QString::fromUtf8("Ucz się"));
    // The contents window's title keeps the tree's own form.
    ASSERT_TRUE(Db() && Db()->Opened());
    // The file does translate "Contents", as the button above shows, so an English prefix here
    // proves that the title does not go through the table.
    EXPECT_EQ(StartupWindows().Contents->windowTitle(),
              QString(Main()->IsSimplified() ? "Knowledge tree: " : "Contents: ") + Db()->KNOFileName());
    // The table holds the size as the file gives it, 14, while the element window's own font comes
    // out at 16.
    EXPECT_EQ(TranslationTable().InterfaceFont.Size, 14);
    EXPECT_EQ(StartupWindows().ElWind->font().pointSize(), 16);
    // The element window's texts go through the same table.
    QString learn;
    GetIniDefault(19, learn);
    EXPECT_EQ(learn, QString::fromUtf8("Ucz się"));
}

TEST_F(Translation, NoneAndEnglishReadNoFile)
{
    for (const char *name : {"None", "English", "english", ""}) {
        // The file is a decoy: if one of these names were looked up in capitals, "Wrong" would
        // show up in the table. The empty name gives a file called just ".tra".
        WriteLanguage(QString(name).toUpper(), "[Translation]\r\nFile=Wrong\r\n");
        NewTranslation(name, true, true);
        EXPECT_EQ(TranslatedText(0), "&File") << name;
        EXPECT_EQ(TranslatedText(1), "&New collection") << name;
        EXPECT_EQ(TranslatedText(2), "&Open collection           ") << name;
    }
    // The last argument above asks for missing files to be created, yet no box may announce one
    // for these names.
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(Translation, AMissingFileFallsBackToEnglishOrIsCreated)
{
    // The last argument decides what a missing file leads to: false falls back to English and
    // resets the setting to "None", true writes a new file and keeps the language.
    NewTranslation("Klingon", true, false);
    EXPECT_EQ(Messages.Last(), "File not found\r\n" + LanguageFile("KLINGON") + "\r\nEnglish interface will be used");
    EXPECT_EQ(ProgramSettings.LocalizationName, "None");
    EXPECT_EQ(TranslatedText(0), "&File");

    NewTranslation("Klingon", true, true);
    EXPECT_EQ(Messages.Last(), "Creating new localization file:\r\nLanguage: KLINGON\r\nFile: " + LanguageFile("KLINGON")
                                   + "\r\n(English will be used for empty entries)");
    EXPECT_EQ(ProgramSettings.LocalizationName, "Klingon");
    // The 49 keys (English without "&") and the interface font.
    TIniFile ini(LanguageFile("KLINGON"));
    QStringList keys;
    // The keys come back in file order, so the checks by position below also fix the order of the
    // entries.
    ini.ReadSection("Translation", keys);
    ASSERT_EQ(keys.size(), TranslationEntries);
    EXPECT_EQ(keys.first(), "File");
    EXPECT_EQ(keys[21], "Review");
    EXPECT_EQ(keys.last(), "Language");
    EXPECT_EQ(ini.ReadString("Translation", "New", ""), "&New collection");
    for (const char *key : {"Interface Font Name", "Interface Font Size", "Interface Font Color",
                            "Interface Font Style", "Interface Font Charset"})
        EXPECT_TRUE(ini.ValueExists("Font", key)) << key;
}

TEST_F(Translation, AFileInAnotherLetterCaseIsFound)
{
    // Neither the requested "deutsch" nor its capitals match this name letter for letter, so on a
    // case-sensitive file system an exact lookup would miss it.
    WriteLanguage("Deutsch", "[Translation]\r\nFile=Datei\r\n");
    NewTranslation("deutsch", true, false);
    EXPECT_EQ(TranslatedText(0), "Datei");
}

TEST_F(Translation, SavingUnderNoneAsksAnotherName)
{
    ProgramSettings.LocalizationName = "None";
    // Cancelled: nothing is saved.
    Messages.Answer("Ok").Answer("Cancel");
    // "Ok" closes the notice about the reserved name and "Cancel" leaves the box that asks for
    // another.
    EXPECT_FALSE(SaveTranslationTable(Program.filePath("translat/none.tra")));
    EXPECT_EQ(Messages.Texts.first(), "The name \"none\" is reserved");
    EXPECT_FALSE(QFileInfo::exists(Program.filePath("translat/none.tra")));

    // "NONE" again asks again; then a real name is saved and becomes the language.
    Messages.Answer("Ok").Answer(typeText("NONE"), "OK").Answer("Ok").Answer(typeText("Esperanto"), "OK");
    // The path passed in still says none.tra, but the name typed last decides the file:
    // Esperanto.tra, in the letter case typed.
    EXPECT_TRUE(SaveTranslationTable(Program.filePath("translat/none.tra")));
    EXPECT_EQ(ProgramSettings.LocalizationName, "Esperanto");
    EXPECT_TRUE(QFileInfo(Program.filePath("translat/Esperanto.tra")).isFile());
}

TEST_F(Translation, LanguageNamesMustBePlainFileNames)
{
    for (const char *name : {"a*b", "x?y", "tab\there", "back\\slash"}) {
        // Without this, the message from an earlier name could satisfy the check for the next one.
        Messages.Texts.clear();
        ProgramSettings.LocalizationName = "French";
        ReadTranslationTable(name, true);
        EXPECT_TRUE(Messages.Showed("Invalid file name: ")) << name;
        // A folder that does not exist also lists as empty, so this holds whether or not translat
        // was made.
        EXPECT_TRUE(QDir(Program.filePath("translat")).entryList(QDir::Files).isEmpty()) << name;
    }
}

TEST_F(Translation, ATranslationIsCutAfterItsLastWholeCharacterWithin255Bytes)
{
    struct Case {
        QString Text;
        int Bytes;
    } cases[] = {
        {QString(300, u'a'), 255},
        {QString(127, QChar(0x0119)) + "x", 255},   // 2-byte letters: 254 bytes, then "x"
        {QString(128, QChar(0x0119)), 254},         // the 128th letter would straddle byte 255
        {QString(85, QChar(0x20AC)) + "\u20AC", 255}, // 3-byte signs: 85 fit exactly
        {QString("ab"), 2},
    };
    for (const Case &c : cases) {
        const QByteArray cut = Utf8Cut(c.Text, 255);
        EXPECT_EQ(cut.size(), c.Bytes) << c.Text.size();
        // A cut inside a character would decode to a replacement character at the end, and the
        // text would no longer start with it.
        EXPECT_TRUE(c.Text.startsWith(QString::fromUtf8(cut)));
    }
    // A name other than "None" keeps the save from stopping to ask for one.
    ProgramSettings.LocalizationName = "Long";
    TranslationTable().Translation[0] = QString(128, QChar(0x0119));
    ASSERT_TRUE(SaveTranslationTable(LanguageFile("LONG")));
    NewTranslation("Long", true, false);
    // 128 letters of 2 bytes make 256, one too many, so 127 letters (254 bytes) come back from the
    // file.
    EXPECT_EQ(TranslatedText(0), QString(127, QChar(0x0119)));
}

TEST_F(Translation, SmallLabelSizes)
{
    const struct {
        int Size, Small;
    } cases[] = {{8, 7}, {9, 7}, {11, 7}, {12, 8}, {14, 10}};
    // In these cases the small size is four points less, but at least 7: 14 gives 10, 11 gives 7,
    // and 9 gives 7 instead of 5.
    for (const auto &c : cases)
        EXPECT_EQ(SmallInterfaceFontSize(c.Size), c.Small) << c.Size;
    WriteLanguage("SMALL", "[Translation]\r\n[Font]\r\nInterface Font Size=14\r\n");
    NewTranslation("Small", true, false);
    // The labels follow the 14 set in the file, which gives 10, and not the larger font of the
    // window around them.
    for (const char *label : {"IntervalLabel", "NextRepLabel", "PriorityPercent"})
        EXPECT_EQ(StartupWindows().ElWind->findChild<QWidget *>(label)->font().pointSize(), 10) << label;
}

TEST_F(Translation, TheLocalizationDialogEditsSavesAndDeletes)
{
    WriteLanguage("ITALIANO", "[Translation]\r\nFile=Archivio\r\n");
    NewTranslation("Italiano", true, false);
    TLocalizationDlg dialog(Main());
    dialog.show();
    // The left grid holds the English and the right one the translation. Entry 0 of the table
    // stands in row 1.
    EXPECT_EQ(dialog.StringGrid1->Cell(0, 1), "&File");
    EXPECT_EQ(dialog.StringGrid2->Cell(0, 1), "Archivio");
    EXPECT_TRUE(dialog.windowTitle().startsWith("Localization table Italiano ("));
    KeepScreenshot(&dialog, "localization");

    // The grids keep in step: selection and scrolling.
    dialog.StringGrid2->setCurrentIndex(dialog.StringGrid2->model()->index(30, 0));
    EXPECT_EQ(dialog.StringGrid1->currentIndex().row(), 30);
    // Selection was driven from the right grid, scrolling is driven from the left, so each
    // direction is tried once.
    dialog.StringGrid1->verticalScrollBar()->setValue(dialog.StringGrid1->verticalScrollBar()->maximum());
    EXPECT_EQ(dialog.StringGrid2->verticalScrollBar()->value(), dialog.StringGrid1->verticalScrollBar()->value());

    // Row 4 is entry 3, "Exit".
    dialog.StringGrid2->SetCell(0, 4, "Esci");
    dialog.OKBtn->click();
    EXPECT_EQ(TIniFile(LanguageFile("ITALIANO")).ReadString("Translation", "Exit", ""), "Esci");

    // Delete: asked, the file goes, English again.
    Messages.Answer("Yes");
    dialog.DeleteBtn->click();
    EXPECT_TRUE(Messages.Last().startsWith("Do you want to delete "));
    EXPECT_FALSE(QFileInfo::exists(LanguageFile("ITALIANO")));
    // Deleting leaves the name in capitals, while a missing file leaves "None".
    EXPECT_EQ(ProgramSettings.LocalizationName, "NONE");
    EXPECT_EQ(dialog.StringGrid2->Cell(0, 1), "&File");
}

TEST_F(Translation, ImportCopiesTheChosenFileIntoTranslatAndReadsIt)
{
    QTemporaryDir elsewhere;
    const QString chosen = elsewhere.filePath("Nederlands.tra");
    {
        QFile f(chosen);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Translation]\r\nFile=Bestand\r\n");
    }
    // The learner's file is marked read-only.
    ASSERT_TRUE(
        QFile::setPermissions(chosen, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // Read back from the file instead of reusing the flags set above, since the system may report
    // further bits for the same mode.
    const QFileDevice::Permissions readOnly = QFile::permissions(chosen);
    // The language name comes from the chosen file's name, so this older file is the one the
    // import runs into.
    WriteLanguage("NEDERLANDS", "[Translation]\r\nFile=Oud\r\n");
    TLocalizationDlg dialog(Main());
    // No keeps the old file; Yes replaces it and reads the chosen text.
    Messages.Answer("No");
    EXPECT_FALSE(dialog.ImportTranslation(chosen));
    EXPECT_EQ(TIniFile(LanguageFile("NEDERLANDS")).ReadString("Translation", "File", ""), "Oud");
    Messages.Answer("Yes");
    EXPECT_TRUE(dialog.ImportTranslation(chosen));
    EXPECT_EQ(TIniFile(LanguageFile("NEDERLANDS")).ReadString("Translation", "File", ""), "Bestand");
    EXPECT_EQ(TranslatedText(0), "Bestand");
    EXPECT_EQ(dialog.StringGrid2->Cell(0, 1), "Bestand");
    // The copy is the program's to rewrite, and to replace by another import;
    // the learner's file keeps its mode.
    EXPECT_FALSE(IsReadOnlyFile(LanguageFile("NEDERLANDS")));
    // The earlier import left a file of this name, so the question comes again. Had the copy taken
    // over the read-only mode of its source, replacing it could fail here.
    Messages.Answer("Yes");
    EXPECT_TRUE(dialog.ImportTranslation(chosen)) << Messages.Texts.join("\n").toStdString();
    EXPECT_EQ(QFile::permissions(chosen), readOnly);
}

TEST_F(Translation, ImportingARegistryTranslationDeletesOnlyItsOwnFiles)
{
    // This translat folder belongs to the collection, not to the program's language files.
    const QString folder = Db()->DatabasePath() + "/translat";
    QDir().mkpath(folder);
    // The last two names only begin with SPANISH, so deleting by a bare prefix would take them
    // too.
    for (const char *file : {"SPANISH.ptr", "SPANISH.dat", "SPANISH2.ptr", "SPANISHX.dat"}) {
        QFile f(folder + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A name that is no plain file name is refused.
    Messages.Answer(typeText("../x"), "OK");
    Main()->MITranslationImportClick();
    EXPECT_EQ(Messages.Last(), "Invalid file name: ../x");

    // No, then Yes: the old registry's files go, its neighbours stay; the
    // file choice is cancelled.
    Messages.Answer(typeText("SPANISH"), "OK").Answer("No").Answer("Yes").Answer("Cancel");
    Main()->MITranslationImportClick();
    EXPECT_TRUE(Messages.Showed("Registry SPANISH already exists\r\nDo you want to merge the new data with the old registry"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/SPANISH.dat"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/SPANISH2.ptr"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/SPANISHX.dat"));
    // Although the file choice was cancelled, the new registry name is already set, both in memory
    // and in the collection's settings.
    EXPECT_EQ(Db()->SystemTranslation, "SPANISH");
    EXPECT_EQ(Db()->INIFile->ReadString("Language", "System Translation", ""), "SPANISH");
}
