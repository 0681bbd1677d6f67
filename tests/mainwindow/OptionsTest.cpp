// The options window on a running program: each setting from its home into
// its control and back on OK, the controls that act at once (and stay done
// after Cancel), the password, the storage folder, sounds, lists and fonts.
#include "support/TestPrinters.h"
#include "StartupFixture.h"

#include "contents/Contents.h"
#include "database/CollectionSettings.h"
#include "database/repair/CollectionRepair.h"
#include "elementwindow/ElDataWind.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/options/OptionRules.h"
#include "mainwindow/options/Options.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "mainwindow/Translation.h"
#include "platform/IniFile.h"
#include "platform/widgets/CategoryButtons.h"
#include "registries/Registry.h"
#include "support/Screenshots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

namespace {

// Runs the program on a collection for each test and keeps one options window at a time. Tests
// read results back from three places: the live settings, the two ini files and the header of the
// collection.
class Options : public StartupFixture {
protected:
    void SetUp() override { Start(CollectionPath("Words.kno")); }
    void TearDown() override
    {
        // The window goes before the program it works on; the test that restarts the program keeps
        // the same order.
        FDialog.reset();
        Exit();
    }

    // A new window, loaded and shown (the at-once controls act only then).
    TOptions &Open()
    {
        // Destroys the old window before the new one is built; the assignment alone would let both
        // exist for a moment. Any reference from an earlier Open() is dead from here on, so tests
        // take a new one.
        FDialog.reset();
        FDialog = std::make_unique<TOptions>();
        FDialog->FormCreate();
        FDialog->show();
        return *FDialog;
    }
    // Types into an edit as the user does (which marks it modified).
    static void Type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        // Clears by a key press, since setText would reset the modified mark. With an empty text
        // this is the only change made, which is how a test empties the password.
        QTest::keyClick(edit, Qt::Key_Backspace);
        // keyClicks knows only ASCII keys; other characters come as the text
        // of a key without a code, as an input method sends them.
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // The password dialog answered with a typed text and OK, or cancelled.
    static std::function<void(QDialog *)> TypePassword(const QString &text)
    {
        // The text is captured by copy because the function runs later, when the dialog is up. It
        // only fills the field; the button is named separately in Answer().
        return [text](QDialog *d) { d->findChild<QLineEdit *>("PasswordEdit")->setText(text); };
    }
    QByteArray HeaderBytes() const
    {
        // Writes the header out first, so the bytes read below show the present record and not an
        // earlier state of the file.
        Db()->WriteDatabaseInfoFile(false);
        QFile f(Db()->KNOFileName());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.read(1024);
    }

    // Owned by the fixture; empty until the first Open().
    std::unique_ptr<TOptions> FDialog;
};

TEST_F(Options, EveryRowHasItsControlOnItsPage)
{
    TOptions &d = Open();
    for (const TOptionRow &row : OptionRows()) {
        SCOPED_TRACE(row.Control);
        auto *page = d.findChild<QWidget *>(QLatin1String(row.Page));
        auto *control = d.findChild<QWidget *>(QLatin1String(row.Control));
        // Both pointers are needed below, so a wrong name in the table stops the test here.
        ASSERT_TRUE(page && control);
        // Accepts any depth, so a control may sit in a group box on its page.
        EXPECT_TRUE(page->isAncestorOf(control));
        if (row.Flag) {
            EXPECT_TRUE(qobject_cast<QCheckBox *>(control));
        }
    }
    // The same pages as in the table, here in tab order. The order matters beyond looks, because
    // the last page is remembered by its index.
    const char *pages[] = {"LearningTab", "DataAccessTab", "LanguageTab", "QuorvalenTab", "MouseTab", "Leeches", "Fonts"};
    const char *captions[] = {"&Learning", "A&ccess", "Lan&guage", "&Quorvalen", "&Mouse", "Leeches", "Fonts"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(d.PageControl->widget(i)->objectName(), pages[i]);
        EXPECT_EQ(d.PageControl->tabText(i), captions[i]);
        // Only the current page is drawn, so it has to be selected before the picture is taken.
        d.PageControl->setCurrentIndex(i);
        KeepScreenshot(&d, QStringLiteral("options-") + pages[i]);
    }
    EXPECT_EQ(d.windowTitle(), "Options");
}

TEST_F(Options, SwitchesLoadFromTheirSettingsAndAtOnceOnesSurviveCancel)
{
    for (const TOptionRow &row : OptionRows()) {
        if (!row.Flag)
            continue;
        SCOPED_TRACE(row.Control);
        // Four runs for each switch: from off and from on, each closed with and without OK.
        for (bool start : {false, true}) {
            for (bool ok : {false, true}) {
                *row.Flag = start;
                // Opened after the setting is changed, because the window reads the settings while
                // it loads.
                TOptions &d = Open();
                QCheckBox *box = d.RowBox(row.Control);
                ASSERT_TRUE(box);
                EXPECT_EQ(box->isChecked(), start);
                // click() sends the clicked signal as a user's press does; setChecked() would not.
                box->click();
                // At once: the click already changed the setting.
                EXPECT_EQ(*row.Flag, row.Timing == otAtOnce ? !start : start);
                if (ok) {
                    EXPECT_TRUE(d.OKBtnClick());
                }
                // Also follows a successful OK, to show that closing does not undo what was
                // stored. For a switch that starts off and is not at-once, this leaves false
                // without OK and true with it.
                d.reject();
                EXPECT_EQ(*row.Flag, ok || row.Timing == otAtOnce ? !start : start);
            }
        }
    }
}

TEST_F(Options, SwitchesReachTheirKeysInTheirFiles)
{
    for (const TOptionRow &row : OptionRows())
        if (row.Flag)
            *row.Flag = false;
    // All switches are off at this point, so a true in a file can only come from the boxes checked
    // below.
    TOptions &d = Open();
    for (const TOptionRow &row : OptionRows())
        if (row.Flag)
            d.RowBox(row.Control)->setChecked(true);
    ASSERT_TRUE(d.OKBtnClick());
    // Brings the collection's settings into its ini file; the program's go into a local ini object
    // two lines on. Both must happen before the keys are read.
    Db()->WriteDatabaseConfiguration();
    TMemIniFile program(SettingsFile());
    WriteProgramSettings(program);
    for (const TOptionRow &row : OptionRows()) {
        if (!row.Flag)
            continue;
        SCOPED_TRACE(row.Control);
        // The cast gives both branches one type, so a single reference can stand for either file.
        const TCustomIniFile &file = row.Home == ohProgram ? static_cast<const TCustomIniFile &>(program)
                                                           : *Db()->INIFile;
        // A missing key reads as false and fails, so a wrong section or key name is caught as
        // well.
        EXPECT_TRUE(file.ReadBool(row.Section, row.Key, false));
    }
}

TEST_F(Options, RangedSettingsReachTheirKeysInTheirFiles)
{
    struct Case {
        const char *control;
        std::function<void(TOptions &)> set;
        double stored;
    };
    // The values lie inside their ranges, so limiting plays no part. "55%" must arrive as the bare
    // number 55, and 3.25 is the reason why everything is read back as a float.
    const Case cases[] = {
        {"MidnightShiftBar", [](TOptions &d) { d.MidnightShiftBar->setValue(5); }, 5},
        {"IntervalLengthEdit", [](TOptions &d) { d.IntervalLengthEdit->setText("30"); }, 30},
        {"IntervalDifferenceEdit", [](TOptions &d) { d.IntervalDifferenceEdit->setText("55%"); }, 55},
        {"FactorLevelEdit", [](TOptions &d) { d.FactorLevelEdit->setText("3.25"); }, 3.25},
        {"ChildrenLimit", [](TOptions &d) { d.ChildrenLimit->setValue(250); }, 250},
        {"LeechChoices", [](TOptions &d) { d.SetLeechChoice(3); }, 3},
    };
    TOptions &d = Open();
    // All fields are set in one window and stored by one OK, which also shows that none disturbs
    // another.
    for (const Case &c : cases)
        c.set(d);
    ASSERT_TRUE(d.OKBtnClick());
    Db()->WriteDatabaseConfiguration();
    TMemIniFile program(SettingsFile());
    WriteProgramSettings(program);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        const TOptionRow &row = OptionRow(c.control);
        // Header rows have no section and cannot be read from an ini file; the forgetting index
        // has its own test below.
        ASSERT_NE(row.Home, ohHeader);
        const TCustomIniFile &file = row.Home == ohProgram ? static_cast<const TCustomIniFile &>(program)
                                                           : *Db()->INIFile;
        // None of the stored values is -1, so a missing key cannot pass.
        EXPECT_DOUBLE_EQ(file.ReadFloat(row.Section, row.Key, -1), c.stored);
    }
}

TEST_F(Options, ForgettingIndexIsStoredInTheHeaderWithinItsRange)
{
    const std::pair<int, int> cases[] = {{20, 20}, {10, 10}, {3, 3}};
    for (const auto &[slider, stored] : cases) {
        TOptions &d = Open();
        d.FI->setValue(slider);
        EXPECT_EQ(d.FILabel->text(), QString::number(slider) + " %");
        ASSERT_TRUE(d.OKBtnClick());
        // The index is one byte of the header. The cast compares it as an unsigned number instead
        // of a char.
        EXPECT_EQ(uint8_t(HeaderBytes().at(23)), stored);
    }
    // A header below the range shows and stores the least value.
    Db()->DataRecord.DefaultFI = 1;
    // The 1 went straight into the record, past the slider. Loading lifts it to 3, and OK writes
    // that back although nothing was touched.
    TOptions &d = Open();
    EXPECT_EQ(d.FI->value(), 3);
    ASSERT_TRUE(d.OKBtnClick());
    EXPECT_EQ(Db()->DataRecord.DefaultFI, 3);
}

TEST_F(Options, IntervalAlertsFromTheirFields)
{
    struct Case {
        QString difference, length, factor;
        int wantDifference, wantLength;
        double wantFactor;
    };
    // The cases build on each other: "abc" in the last one keeps 5 and 1 because the case before
    // left them there. Changing the order changes the expected numbers.
    const Case cases[] = {
        {"40%", "14", "2.5", 40, 14, 2.5},
        {"3", "0", "0.5", 5, 1, 1.01},
        {"abc", "abc", "7", 5, 1, 5.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.difference.toStdString());
        TOptions &d = Open();
        // The field shows the setting left by the previous case, with two decimals: 2.5 appears as
        // "2.50".
        EXPECT_EQ(d.FactorLevelEdit->text(), FactorText(ProgramSettings.AlertFactor));
        d.IntervalDifferenceEdit->setText(c.difference);
        d.IntervalLengthEdit->setText(c.length);
        d.FactorLevelEdit->setText(c.factor);
        ASSERT_TRUE(d.OKBtnClick());
        EXPECT_EQ(ProgramSettings.AlertDifference, c.wantDifference);
        EXPECT_EQ(ProgramSettings.AlertLength, c.wantLength);
        EXPECT_DOUBLE_EQ(ProgramSettings.AlertFactor, c.wantFactor);
    }
}

TEST_F(Options, OnlyAChangedMidnightShiftCollectsTheOutstandingElementsAnew)
{
    const int before = ProgramSettings.MidnightShift;
    struct Case {
        int shift;
        bool reloads;
    };
    // The unchanged case has to come first, since the label is compared with the starting shift
    // both times. That shift must be 13 or less, or adding 3 would pass the slider's top of 16.
    for (const Case &c : {Case{before, false}, Case{before + 3, true}}) {
        TOptions &d = Open();
        EXPECT_EQ(d.MidnightShiftLabel->text(), "Midnight shift: " + QString::number(before) + " h");
        d.MidnightShiftBar->setValue(c.shift);
        // A stray entry in today's queue: only a fresh collection drops it.
        ASSERT_TRUE(Db()->Outstanding);
        Db()->Outstanding->Add(1, NotUnique);
        // Counted after the stray entry is in. The same size after OK means the queue was left
        // alone, another size that it was collected anew.
        const int stray = Db()->Outstanding->Size;
        ASSERT_GT(Db()->Outstanding->Locate(1), 0);
        ASSERT_TRUE(d.OKBtnClick());
        EXPECT_EQ(ProgramSettings.MidnightShift, c.shift);
        EXPECT_EQ(Db()->MidnightShift(), c.shift);
        EXPECT_EQ(Db()->Outstanding->Size != stray, c.reloads);
    }
}

TEST_F(Options, LevelButtonsActAtOnce)
{
    // A level that none of the clicks below chooses, so every click is a real change.
    Main()->SetLevel(levBeginner);
    TOptions &d = Open();
    EXPECT_TRUE(d.BeginnerBtn->isChecked());
    // Basic comes last because it is the level expected to remain after Cancel.
    const std::pair<QRadioButton *, TQuorvalenLevel> clicks[] = {
        {d.MiddleBtn, levMiddle}, {d.ProfessionalBtn, levProfessional}, {d.BasicBtn, levBasic}};
    for (const auto &[button, level] : clicks) {
        button->click();
        EXPECT_EQ(QuorvalenLevel(), level);
    }
    d.reject();
    EXPECT_EQ(QuorvalenLevel(), levBasic);
}

TEST_F(Options, ThePasswordAsksForTheOldOneAndIsVerifiedOnOK)
{
    // No password yet: typing asks nothing; OK verifies; twelve characters
    // typed keep ten.
    TOptions &d = Open();
    EXPECT_EQ(d.PasswordEdit->text(), "");
    Type(d.PasswordEdit, "abcdefghijkl");
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_EQ(d.PasswordEdit->text(), "abcdefghij");
    // Queued before OK, which opens the dialog. The answer is the ten characters the edit kept,
    // not the twelve typed.
    Messages.Answer(TypePassword("abcdefghij"), "OKBtn");
    ASSERT_TRUE(d.OKBtnClick());
    EXPECT_EQ(Messages.Last(), "Verify new password:");
    EXPECT_EQ(StoredCollectionPassword(*Db()), "abcdefghij");
    EXPECT_EQ(Db()->DataRecord.PasswordLength(), 10);

    // The old one is asked at the first change; a cancelled question restores the edit.
    TOptions &e = Open();
    EXPECT_EQ(e.PasswordEdit->text(), "abcdefghij");
    // Type() first empties the edit with Backspace, so the question already comes at that key,
    // before the "x".
    Messages.Answer("CancelBtn");
    Type(e.PasswordEdit, "x");
    EXPECT_EQ(Messages.Last(), "Enter old password:");
    EXPECT_EQ(e.PasswordEdit->text(), "abcdefghij");

    // A failed verification keeps the window open and applies nothing.
    const int fi = Db()->DataRecord.DefaultFI;
    // Two dialogs follow in this order: this answer is for the old password, asked while typing,
    // and the cancel queued below is for the verification on OK.
    Messages.Answer(TypePassword("abcdefghij"), "OKBtn");
    Type(e.PasswordEdit, "hush3");
    Messages.Answer("CancelBtn");
    // Picks a value that differs from the present one and is in range. It shows that a failed
    // verification holds back the other settings too.
    e.FI->setValue(fi == 20 ? 19 : 20);
    EXPECT_FALSE(e.OKBtnClick());
    EXPECT_EQ(Db()->DataRecord.DefaultFI, fi);
    EXPECT_EQ(StoredCollectionPassword(*Db()), "abcdefghij");
    // Verified: stored.
    Messages.Answer(TypePassword("hush3"), "OKBtn");
    // The same window goes on, with "hush3" still in the edit. The old password was accepted
    // before, so only the verification needs an answer.
    ASSERT_TRUE(e.OKBtnClick());
    EXPECT_EQ(StoredCollectionPassword(*Db()), "hush3");

    // Emptied: removed, without a verification.
    TOptions &f = Open();
    Messages.Answer(TypePassword("hush3"), "OKBtn");
    // Only Backspace is pressed here; that change is what asks for the old password.
    Type(f.PasswordEdit, "");
    // Taken after the old password was asked, so an equal count below means that OK asked nothing
    // more.
    const int shown = Messages.Shown();
    ASSERT_TRUE(f.OKBtnClick());
    EXPECT_EQ(Messages.Shown(), shown);
    EXPECT_EQ(Db()->DataRecord.PasswordLength(), 0);
    // The password itself must not appear in any message text.
    EXPECT_FALSE(Messages.Showed("hush3"));
}

TEST_F(Options, APasswordOutsideWesternEuropeanCharactersIsRefused)
{
    TOptions &d = Open();
    Type(d.PasswordEdit, QString::fromUtf8("za\u017c\u00f3\u0142"));
    // The refusal comes on OK and not while typing. The window stays open, so the test goes on in
    // it.
    EXPECT_FALSE(d.OKBtnClick());
    EXPECT_EQ(Messages.Last(), PasswordCharactersMessage);
    EXPECT_EQ(Db()->DataRecord.PasswordLength(), 0);
    // Western European characters pass, and come back as typed.
    const QString western = QString::fromUtf8("caf\u00e9\u20ac");
    Type(d.PasswordEdit, western);
    Messages.Answer(TypePassword(western), "OKBtn");
    ASSERT_TRUE(d.OKBtnClick());
    // The text must survive being stored and read back, with é and € unchanged.
    EXPECT_EQ(StoredCollectionPassword(*Db()), western);
}

TEST_F(Options, TheStorageFolderIsWrittenAtOnce)
{
    const QString store = Collections.filePath("Store");
    // Made beforehand, because a folder without it would raise a question on OK.
    QDir().mkpath(store + "/elements");
    TOptions &d = Open();
    // Without a secondary folder the edit shows the collection's own.
    EXPECT_EQ(d.SecondaryStorageEdit->text(), Db()->DatabasePath() + "/");
    d.SecondaryStorageEdit->setText(store + "//");
    ASSERT_TRUE(d.OKBtnClick());
    // The path in use has no final slash, while the stored value below has one. The doubled slash
    // typed above is gone from both.
    EXPECT_EQ(Db()->ElementsPath(), store);
    // The default "?" tells a missing key from an empty value, which matters for the last check of
    // this test.
    EXPECT_EQ(Db()->INIFile->ReadString("Storage", "Secondary", "?"), store + "/");
    // Back to the collection folder: an empty value.
    TOptions &e = Open();
    e.SecondaryStorageEdit->setText("");
    ASSERT_TRUE(e.OKBtnClick());
    EXPECT_EQ(Db()->ElementsPath(), Db()->DatabasePath());
    EXPECT_EQ(Db()->INIFile->ReadString("Storage", "Secondary", "?"), "");
}

TEST_F(Options, SoundFieldsServeOnlyCustomSounds)
{
    TRegistry *sounds = Db()->SoundRegistry;
    ASSERT_TRUE(sounds);
    const int ding = sounds->AddMember("Ding");
    // The checks below need a number above 0, since 0 is what the ini file gives for a missing
    // key.
    ASSERT_GT(ding, 0);
    // Set before the window opens, so that it is loaded while the sounds are switched off.
    SettingsInForce.SuccessSound = ding;
    SettingsInForce.SoundMode = 0;
    TOptions &d = Open();
    EXPECT_TRUE(d.smNoneButton->isChecked());
    for (QWidget *w : std::initializer_list<QWidget *>{d.SuccessSoundEdit, d.FailureSoundEdit, d.PlaySuccess,
                                                       d.PlayFailure, d.SuccessLabel, d.FailureLabel})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Custom sounds enable the fields and turn the stored number back into its name.
    d.smCustomButton->click();
    EXPECT_TRUE(d.SuccessSoundEdit->isEnabled());
    EXPECT_EQ(d.SuccessSoundEdit->text(), "Ding");
    EXPECT_EQ(d.FailureSoundEdit->text(), "");
    d.FailureSoundEdit->setText("Buzz");
    d.PlayFailure->click();
    // Playing an unknown name gives a message and leaves the window usable.
    EXPECT_EQ(Messages.Last(), "Item not found in sound registry\r\nBuzz");
    // Leaving custom sounds empties the fields, so both names are entered again after switching
    // back.
    d.smDefaultButton->click();
    EXPECT_EQ(d.SuccessSoundEdit->text(), "");
    d.smCustomButton->click();
    d.FailureSoundEdit->setText("Ding");
    // The unknown name now goes into the success field, which already has a valid sound, to show
    // that this sound is kept.
    d.SuccessSoundEdit->setText("Buzz");
    ASSERT_TRUE(d.OKBtnClick());
    // A name not in the registry keeps the sound; the others are written at once.
    EXPECT_EQ(SettingsInForce.SuccessSound, ding);
    EXPECT_EQ(SettingsInForce.FailureSound, ding);
    EXPECT_EQ(SettingsInForce.SoundMode, 2);
    // The ini file holds the number from the registry and not the name.
    EXPECT_EQ(Db()->INIFile->ReadInteger("Learning", "Failure Sound", 0), ding);
    EXPECT_EQ(Db()->INIFile->ReadInteger("Learning", "Sound Mode", 0), 2);
}

TEST_F(Options, MouseBindingsAndLeechChoicesExcludeEachOther)
{
    TOptions &d = Open();
    // In the same order as the wanted states, so 1 and 3 are the two middle-button boxes.
    QCheckBox *boxes[] = {d.TranslationMoveBox, d.TranslationMiddleBox, d.TranscriptionMoveBox,
                          d.TranscriptionMiddleBox};
    struct Case {
        int clicked;
        bool want[4];
    };
    const Case cases[] = {{1, {false, true, true, false}}, {3, {true, false, false, true}}};
    for (const Case &c : cases) {
        // The rule hangs on the click, so all four can be set here. If setting a box applied it,
        // the last one would already have cleared box 2, which the first case expects to stay on.
        for (QCheckBox *b : boxes)
            b->setChecked(true);
        // A click toggles, so the box must be off first for the click to check it.
        boxes[c.clicked]->setChecked(false);
        boxes[c.clicked]->click();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(boxes[i]->isChecked(), c.want[i]) << c.clicked << " " << i;
    }
    d.SetLeechChoice(1);
    d.UseSemiLeechesBox->setChecked(true);
    d.findChild<QRadioButton *>("LeechAutoPostpone")->click();
    EXPECT_FALSE(d.UseSemiLeechesBox->isChecked());
    // The box was just cleared, so this click checks it again and has to move the automatic choice
    // back to 1.
    d.UseSemiLeechesBox->click();
    EXPECT_EQ(d.LeechChoice(), 1);
    d.findChild<QRadioButton *>("LeechAutoForget")->click();
    ASSERT_TRUE(d.OKBtnClick());
    EXPECT_EQ(SettingsInForce.LeechMode, 2);
    EXPECT_FALSE(SettingsInForce.HuntSemiLeeches);
}

TEST_F(Options, TheThreeListsComeFromTheirFolders)
{
    // Translations lie with the collection, localizations and phonetics with the program. The
    // files must exist before Open(), which fills the lists.
    for (const QString &file : {Db()->DatabasePath() + "/translat/Spanish.PTR", Program.filePath("translat/Polski.tra"),
                                Program.filePath("phonetic/IPA1.ptr"), Program.filePath("phonetic/IPA2.ptr")}) {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TOptions &d = Open();
    const auto items = [](QComboBox *c) {
        QStringList list;
        for (int i = 0; i < c->count(); ++i)
            list << c->itemText(i);
        return list;
    };
    EXPECT_EQ(items(d.TranslationCombo), (QStringList{"None", "Spanish"}));
    EXPECT_EQ(items(d.LocalizationCombo), (QStringList{"English", "None", "Polski"}));
    EXPECT_EQ(items(d.PhoneticCombo), (QStringList{"NONE", "IPA"}));
    // A name that is no file name is refused and changes nothing.
    d.TranslationCombo->setCurrentText("../up");
    // OK still succeeds: a refused name costs only that one setting and does not keep the window
    // open.
    ASSERT_TRUE(d.OKBtnClick());
    EXPECT_EQ(Messages.Last(), "Invalid file name: ../up");
    EXPECT_EQ(Db()->SystemTranslation, "None");
}

TEST_F(Options, ChoosingALocalizationSwitchesAtOnce)
{
    QDir().mkpath(Program.filePath("translat"));
    QFile f(Program.filePath("translat/POLSKI.tra"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Translation]\r\nFile=Plik\r\n");
    // Closing flushes the text to the disk before the program reads the file.
    f.close();
    TOptions &d = Open();
    d.LocalizationCombo->setCurrentText("POLSKI");
    // Setting the text from code does not send the signal of a user's choice, so the handler is
    // called directly.
    d.LocalizationComboChosen();
    EXPECT_EQ(ProgramSettings.LocalizationName, "POLSKI");
    // Entry 0 is the text under the key File, so the new language is in use without OK.
    EXPECT_EQ(TranslatedText(0), "Plik");
    d.reject();
    EXPECT_EQ(ProgramSettings.LocalizationName, "POLSKI");
}

TEST_F(Options, DeletingATranslationAsksTwiceAndDeletesAllItsFiles)
{
    const QString folder = Db()->DatabasePath() + "/translat/";
    struct Case {
        // The answers in the order of the questions. A "No" ends the asking, so the number of
        // questions equals the number of answers.
        QStringList answers;
        bool deleted;
    };
    const Case cases[] = {{{"No"}, false}, {{"Yes", "No"}, false}, {{"Yes", "Yes"}, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answers.join(",").toStdString());
        QDir().mkpath(folder);
        // Written again for each case before the window opens. Other.ptr is there to show that
        // only names matching "Spanish.*" are deleted.
        for (const char *name : {"Spanish.PTR", "Spanish.ptx", "Spanish.rtx", "Other.ptr"}) {
            QFile f(folder + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        TOptions &d = Open();
        d.TranslationCombo->setCurrentText("Spanish");
        Messages.Texts.clear();
        for (const QString &a : c.answers)
            Messages.Answer(a);
        d.DeleteTranslationClick();
        ASSERT_EQ(Messages.Shown(), c.answers.size());
        EXPECT_EQ(Messages.Texts.value(0),
                  "Do you want to delete all translation files of Spanish\r\n" + folder + "Spanish.*");
        for (const char *name : {"Spanish.PTR", "Spanish.ptx", "Spanish.rtx"})
            EXPECT_EQ(QFile::exists(folder + name), !c.deleted) << name;
        EXPECT_TRUE(QFile::exists(folder + "Other.ptr"));
        // The entry leaves the list together with the files and stays when either question is
        // declined.
        EXPECT_EQ(d.TranslationCombo->findText("Spanish") >= 0, !c.deleted);
    }
    // A registry that is not there: a warning, and no translation.
    TOptions &d = Open();
    // This name is not in the list; the combo takes it because its text can be edited.
    d.TranslationCombo->setCurrentText("Gone");
    Messages.Texts.clear();
    d.DeleteTranslationClick();
    // The whole list is compared, so a missing registry gives this warning and no question about
    // deleting.
    EXPECT_EQ(Messages.Texts, QStringList{"Warning! File not found:\r\n" + folder + "Gone.PTR"});
    EXPECT_EQ(Db()->SystemTranslation.toUpper(), "NONE");
}

TEST_F(Options, TheInterfaceFontIsLimitedForTheWindows)
{
    TOptions &d = Open();
    const std::pair<int, int> cases[] = {{40, 33}, {3, 5}, {12, 12}};
    for (const auto &[chosen, size] : cases) {
        // Acts without OK. A choice of 40 gives 33 for the collection's font and 16 for the
        // windows and the program's settings.
        d.ApplyInterfaceFont(chosen);
        EXPECT_EQ(Db()->InterfaceFont.Size, size);
        EXPECT_EQ(Main()->font().pointSize(), std::min(size, 16));
        EXPECT_EQ(d.font().pointSize(), std::min(size, 16));
        EXPECT_EQ(ProgramSettings.Font.Size, std::min(size, 16));
        auto *data = qobject_cast<TElDataWind *>(StartupWindows().ElDataWind.data());
        ASSERT_TRUE(data);
        // This table keeps 9 points whatever size is chosen.
        EXPECT_EQ(data->QV17Stats->font().pointSize(), 9);
        // The element window shows the chosen font two points larger.
        ASSERT_TRUE(StartupWindows().ElWind);
        // Counts from the limited size and not from the window size: a choice of 40 gives 35 here
        // and not 18.
        EXPECT_EQ(StartupWindows().ElWind->font().pointSize(), size + 2);
    }
}

TEST_F(Options, TheDefaultElementIsPickedInTheKnowledgeTree)
{
    SettingsInForce.DefaultElement = 1;
    TOptions &d = Open();
    EXPECT_EQ(d.DefaultElement->text(), Db()->ElementDescription(1));
    d.SelectDefaultElement->click();
    // The click already resets the setting to 0, shown as "Last visited"; the element comes later,
    // when the tree is accepted.
    EXPECT_EQ(SettingsInForce.DefaultElement, 0);
    EXPECT_EQ(d.DefaultElement->text(), "Last visited");
    auto *tree = qobject_cast<TContents *>(StartupWindows().Contents.data());
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->ContentsLinkRecord.LinkStatus, lsPending);
    // Tells the tree whose request is waiting, so that accepting an element hands it to this
    // setting.
    EXPECT_EQ(tree->ContentsLinkRecord.CallerType, lsDefaultElement);
    tree->MakeVisible(1, true);
    tree->AcceptClick();
    EXPECT_EQ(SettingsInForce.DefaultElement, 1);
    EXPECT_EQ(d.DefaultElement->text(), Db()->ElementDescription(1));
    // The request is used up, so a later accept in the tree no longer changes the default element.
    EXPECT_EQ(tree->ContentsLinkRecord.LinkStatus, lsInactive);
    // Chosen at once: Cancel keeps it.
    d.reject();
    EXPECT_EQ(SettingsInForce.DefaultElement, 1);
}

TEST_F(Options, ThePageIsRememberedUnlessTheSettingsFileIsReadOnly)
{
    TOptions &d = Open();
    d.PageControl->setCurrentIndex(4);
    d.reject();
    // Reads the file afresh from the disk, so the page must have been written when the window
    // closed.
    EXPECT_EQ(TMemIniFile(SettingsFile()).ReadInteger("Windows", "Options page", 0), 4);
    EXPECT_EQ(Open().PageControl->currentIndex(), 4);
    FDialog.reset();
    Exit();
    // Changed while the program is down, so that it meets a read-only file from its start.
    QFile::setPermissions(SettingsFile(), QFile::ReadOwner | QFile::ReadGroup);
    // TearDown calls Exit() once more, so the program has to be running again by then.
    Start(CollectionPath("Words.kno"));
    TOptions &e = Open();
    e.PageControl->setCurrentIndex(2);
    e.reject();
    // Still the 4 from the first run; page 2 was not written.
    EXPECT_EQ(TMemIniFile(SettingsFile()).ReadInteger("Windows", "Options page", 0), 4);
}

TEST_F(Options, TheMenuCommandShowsTheWindowAndExitClosesItFirst)
{
    Main()->SetLevel(levProfessional);
    // Queued before the command, which returns only after the window is closed. The checks in the
    // function therefore run while it is open, and the button then closes it.
    Messages.Answer(
        [](QDialog *d) {
            EXPECT_EQ(d->objectName(), "Options");
            EXPECT_EQ(OptionsWindow(), d);
            // The program's close is refused while the window is open.
            bool canClose = true;
            // The flag starts as true, so a false can only come from this call.
            StartupWindows().QVMain->FormCloseQuery(canClose);
            EXPECT_FALSE(canClose);
        },
        "CancelBtn");
    Main()->TheMainMenu()->Item("MIOptions")->trigger();
    // An unused answer would mean the window did not come up and the checks above did not run.
    EXPECT_EQ(Messages.Pending(), 0);
    EXPECT_EQ(OptionsWindow(), nullptr);
}

} // namespace
