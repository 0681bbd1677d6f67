// The target chooser: its stored lists, one-key shortcuts, captions, list
// widths, adding and deleting entries, and the switch to another running copy.
#include "contents/TargetChooser.h"
#include "database/CollectionFixture.h"
#include "platform/IniFile.h"
#include "support/Screenshots.h"

#include <QFile>
#include <QListWidget>
#include <QSplitter>
#include <QTest>
#include <QTextEdit>
#include <sys/file.h>

namespace {

// Drives the target chooser both through its list functions and through the dialog itself, with
// the outside world replaced. Program settings live in a TMemIniFile, and browsing is a hook that
// records the requested type in Browsed and returns NextBrowsed. Tests store a list, open or build
// a dialog, and read the stored list back to see what was kept. The hook captures the fixture and
// Main.Settings points into it, so TearDown must undo both before the fixture goes.
class TargetChooser : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        Program = std::make_unique<TMemIniFile>(CollectionsFolder() + "/quorvalen.ini");
        Main.Settings = Program.get();
        FOldBrowse = BrowseForTarget;
        BrowseForTarget = [this](TChooserType type) {
            Browsed << type;
            return NextBrowsed;
        };
    }
    void TearDown() override
    {
        BrowseForTarget = FOldBrowse;
        Main.Settings = nullptr;
    }
    void Store(TChooserType type, const QStringList &entries) { SaveChooserList(type, entries); }

    std::unique_ptr<TMemIniFile> Program;
    QList<TChooserType> Browsed;
    QString NextBrowsed;
    std::function<QString(TChooserType)> FOldBrowse;
};

TEST_F(TargetChooser, KeysTakeTheFirstFreeLetterOfTheNameThenThePoolThenADot)
{
    // "Apple" finds its "a" taken by "Alpha" and gets "p"; "Abba" then gets "b". Once "z" is used,
    // the other two "Zz" have no letter of their own left and draw "a" and "b" from the pool.
    EXPECT_EQ(ChooserKeys({"Alpha", "Apple", "Abba"}), QStringList({"a", "p", "b"}));
    EXPECT_EQ(ChooserKeys({"Zz", "Zz", "Zz"}), QStringList({"z", "a", "b"}));
    // The first four take s, a, m and e from the name and the rest draw on the pool. The 36 single
    // keys end with "9", so entry 37 gets the dot, which is no longer unique.
    const QStringList keys = ChooserKeys(QStringList(37, "Same"));
    EXPECT_EQ(keys[0], "s");
    EXPECT_EQ(keys[35], "9");
    EXPECT_EQ(keys[36], ".");
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.begin() + 36).size(), 36);
    // The display name drops the folder and the extension and capitalises each word.
    EXPECT_EQ(ChooserDisplayName("/data/one/my french words.kno"), "My French Words");
}

TEST_F(TargetChooser, ListsAreKeptAsGivenSortedWithoutDuplicatesInTheirSections)
{
    // Collections in the program settings, transfer targets in the
    // collection's; paths keep their case.
    Store(ctCollection, SortedChooserList({"/b/Apple.kno", "/a/Alpha.kno", "/a/Alpha.kno", "/a/alpha.kno"}));
    // Stored entries are numbered from 1 within their section.
    EXPECT_EQ(Program->ReadString("Collections", "Collection #1", ""), "/a/Alpha.kno");
    EXPECT_EQ(ReadChooserList(ctCollection), QStringList({"/a/Alpha.kno", "/a/alpha.kno", "/b/Apple.kno"}));
    EXPECT_TRUE(ReadChooserList(ctTransfer).isEmpty());
    // Tasklist numbers may have gaps, but reading stops short of #31 since a list holds at most
    // thirty. "Home" comes before "Work" although its number is higher, so names are sorted on
    // reading.
    Db->INIFile->WriteString("Tasklists", "Tasklist #4", "Home");
    Db->INIFile->WriteString("Tasklists", "Tasklist #31", "Beyond");
    Db->INIFile->WriteString("Tasklists", "Tasklist #2", "Work");
    EXPECT_EQ(ReadTasklistNames(), QStringList({"Home", "Work"}));
    // Saving numbers the entries afresh: "Home" moves from #4 to #1 and the old #4 is cleared, or
    // it would be read twice.
    SaveTasklistList(ReadTasklistNames());
    EXPECT_EQ(Db->INIFile->ReadString("Tasklists", "Tasklist #1", ""), "Home");
    EXPECT_EQ(Db->INIFile->ReadString("Tasklists", "Tasklist #4", ""), "");
}

TEST_F(TargetChooser, CaptionsAndThePartsShownFollowTheType)
{
    const struct {
        TChooserType type;
        const char *caption;
        bool folders;
    } cases[] = {{ctCollection, "Choose collection", true},
                 {ctTransfer, "Choose", false},
                 {ctTasklist, "Choose tasklist", false},
                 {ctSubset, "Choose subset", false}};
    for (const auto &c : cases) {
        TTargetDlg dialog(c.type, {"/x/One.kno"});
        EXPECT_EQ(dialog.windowTitle(), c.caption);
        // These dialogs are never shown, so isVisible would be false for all parts; isHidden still
        // tells the parts that were hidden on purpose.
        EXPECT_EQ(dialog.ListBox2->isHidden(), !c.folders);
        EXPECT_EQ(dialog.RichEdit1->isHidden(), !c.folders);
        // An entry reads as its key, a dot and the display name.
        EXPECT_EQ(dialog.ListBox1->item(0)->text(), "o. One");
    }
    // The first entry is the collection of this test, so the selected row has a real file behind
    // it when the picture is taken.
    TTargetDlg shown(ctCollection, {CollectionFile(), "/x/French Words.kno", "/y/Alpha.kno"});
    shown.resize(900, 400);
    shown.show();
    shown.ListBox1->setCurrentRow(0);
    KeepScreenshot(&shown, "t5_chooser");
}

TEST_F(TargetChooser, ListWidthsAreHeldAndScaledTo75Percent)
{
    // Widths that add up to 75 or less stay, as 40 and 35 do. 50 and 50 are scaled by 75/100 to
    // 37.5 and rounded to 38 each. Scaling alone would turn 5 and 90 into about 4 and 71; the
    // expected 8 and 67 show that a very narrow list is widened first.
    const struct {
        int s1, s2, w1, w2;
    } cases[] = {{33, 33, 33, 33}, {50, 50, 38, 38}, {5, 90, 8, 67}, {40, 35, 40, 35}, {80, 80, 38, 38}};
    for (const auto &c : cases) {
        int a = c.s1, b = c.s2;
        ChooserSplits(a, b);
        EXPECT_EQ(std::pair(a, b), std::pair(c.w1, c.w2)) << c.s1 << " " << c.s2;
    }
    // The collection dialog takes them from and gives them back to [Window].
    Db->INIFile->WriteInteger("Window", "Split1", 50);
    Db->INIFile->WriteInteger("Window", "Split2", 50);
    TTargetDlg dialog(ctCollection, {"/x/One.kno"});
    dialog.resize(1000, 400);
    // The dialog is not shown, so the splitter gets its 1000 pixels by hand; one percent is then
    // 10 pixels.
    dialog.Splitter->resize(1000, 300);
    dialog.FormActivate();
    dialog.FormDeactivate();
    // The widths go from percent to pixels and back, so rounding may shift them by one.
    EXPECT_NEAR(Db->INIFile->ReadInteger("Window", "Split1", 0), 38, 1);
    EXPECT_NEAR(Db->INIFile->ReadInteger("Window", "Split2", 0), 38, 1);
}

TEST_F(TargetChooser, KeysSelectAndOkChooses)
{
    Store(ctSubset, {"/s/Alpha.sub", "/s/Apple.sub", "/t/Abba.sub"});
    // ChooseTarget does not return until its dialog closes, so the key presses are queued
    // beforehand and run on the open dialog, followed by the OK button. Shift makes no difference
    // to a key, and "q", which belongs to no entry, leaves the selection where it was.
    Messages.Answer(
        [](QDialog *d) {
            auto *dialog = static_cast<TTargetDlg *>(d);
            EXPECT_EQ(dialog->ListBox1->currentRow(), 0);
            QTest::keyClick(dialog, Qt::Key_P, Qt::ShiftModifier);
            EXPECT_EQ(dialog->ListBox1->currentRow(), 1);
            QTest::keyClick(dialog, Qt::Key_Q);
            EXPECT_EQ(dialog->ListBox1->currentRow(), 1);
        },
        "OK");
    EXPECT_EQ(ChooseTarget(ctSubset), "/s/Apple.sub");
    EXPECT_TRUE(Browsed.isEmpty());
    // Cancel gives an empty string, which callers must take as no choice.
    Messages.Answer("Cancel");
    EXPECT_EQ(ChooseTarget(ctSubset), "");
}

TEST_F(TargetChooser, AddBrowsesAndTheListKeepsThirtyInSortedOrder)
{
    QStringList thirty;
    for (int i = 10; i < 40; ++i)
        thirty << QString("/s/n%1.sub").arg(i);
    Store(ctSubset, thirty);
    NextBrowsed = "/s/n05.sub";
    Messages.Answer("Add");
    EXPECT_EQ(ChooseTarget(ctSubset), "/s/n05.sub");
    EXPECT_EQ(Browsed, QList<TChooserType>({ctSubset}));
    // The new n05 sorts to the front and makes 31 entries, so the last one, n39, drops out and n10
    // to n38 remain.
    QStringList expected = QStringList{"/s/n05.sub"} + thirty.mid(0, 29);
    EXPECT_EQ(ReadChooserList(ctSubset), expected);

    // An empty list goes straight to browsing; tasklists cannot be browsed.
    NextBrowsed = "/c/New.kno";
    EXPECT_EQ(ChooseTarget(ctTransfer), "/c/New.kno");
    EXPECT_EQ(ReadChooserList(ctTransfer), QStringList({"/c/New.kno"}));
    // Add on a tasklist returns nothing and leaves the list alone. Browsed stays at two, one for
    // the subset and one for the transfer target.
    Store(ctTasklist, {"Home"});
    Messages.Answer("Add");
    EXPECT_EQ(ChooseTarget(ctTasklist), "");
    EXPECT_EQ(ReadTasklistNames(), QStringList({"Home"}));
    EXPECT_EQ(Browsed.size(), 2);
}

TEST_F(TargetChooser, DeletingTheLastEntryLeavesAnEmptySectionAndNoSelection)
{
    Store(ctTasklist, {"Home", "Work"});
    TTargetDlg dialog(ctTasklist, ReadTasklistNames());
    dialog.ListBox1->setCurrentRow(1);
    dialog.DelBtnClick();
    // The selection moves up to the remaining row, and the shorter list is already stored without
    // OK being pressed.
    EXPECT_EQ(dialog.ListBox1->currentRow(), 0);
    EXPECT_EQ(ReadTasklistNames(), QStringList({"Home"}));
    dialog.DelBtnClick();
    EXPECT_EQ(dialog.ListBox1->count(), 0);
    EXPECT_EQ(dialog.ListBox1->currentRow(), -1);
    EXPECT_FALSE(Db->INIFile->SectionExists("Tasklists") && !ReadTasklistNames().isEmpty());
}

TEST_F(TargetChooser, ACollectionOpenInAnotherCopyIsSwitchedToInsteadOfChosen)
{
    const auto old = TTargetDlg::SwitchToCopy;
    QStringList asked;
    bool answers = false;
    // The hook is static and this one captures local variables, so the old one has to be put back
    // before the test returns.
    TTargetDlg::SwitchToCopy = [&](const QString &file) {
        asked << file;
        return answers;
    };
    // The collection held by another copy (a lock of another descriptor).
    Db->CloseDatabase();
    QFile held(CollectionFile());
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    // A flock lock belongs to the open file, not to the process, so this second descriptor stands
    // in for another running copy. LOCK_NB makes a held lock fail at once instead of waiting.
    ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
    TTargetDlg dialog(ctCollection, {CollectionFile()});
    dialog.ListBox1->setCurrentRow(0);
    EXPECT_TRUE(dialog.OpenElsewhere[0]);
    EXPECT_TRUE(dialog.RichEdit1->toPlainText().startsWith("Collection in use"));
    // A failed switch reports it and leaves the dialog undecided, so OK can be tried again.
    dialog.OKClick();
    EXPECT_EQ(Messages.Last(), "Cannot switch to another collection");
    EXPECT_FALSE(dialog.SwitchedToOtherCopy);
    answers = true;
    dialog.OKClick();
    EXPECT_TRUE(dialog.SwitchedToOtherCopy);
    // Even after a successful switch TheChoice stays empty, so this copy does not open the
    // collection as well.
    EXPECT_TRUE(dialog.TheChoice.isEmpty());
    EXPECT_EQ(asked, QStringList({CollectionFile(), CollectionFile()}));
    TTargetDlg::SwitchToCopy = old;
}

} // namespace
