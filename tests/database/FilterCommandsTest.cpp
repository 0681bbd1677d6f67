/*
 * Runs the text filter commands on a collection created in the test, with recording doubles in
 * place of the main window, the element window, the contents window and the launcher. The
 * fixture's constructor installs the doubles and its destructor puts the previous ones back. A
 * test writes a filter file with PickFilter, runs FilterCollection or FilterRegistry, then
 * compares the registry texts, the report file and what the doubles recorded. CreateCollection
 * must come first, since the helpers work through Db. One plain test checks the wording of the
 * count message without a collection.
 */
#include "database/CollectionFixture.h"

#include "contents/ContentsServices.h"
#include "core/Shell.h"
#include "database/elements/TextFilters.h"
#include "platform/AnsiCodec.h"
#include "registries/Registry.h"

#include <QFile>

namespace {

// The main window's filter picker: picks the filter file the test names, or
// is cancelled; the windows it is asked to close are counted.
class TFilterMainWindow : public TCollectionMainWindow {
public:
    QString Picked;
    int Picks = 0, BrowserCloses = 0, RegistryWindowCloses = 0;
    bool OpenReplaceFilter() override
    {
        // Counted before the cancel check, so a cancelled pick still shows up as one pick.
        ++Picks;
        if (Picked.isEmpty())
            return false;
        // The chosen file reaches the command through the collection's FilterFile; the return
        // value only tells whether one was chosen. A cancelled pick leaves FilterFile as it was.
        Database()->FilterFile = Picked;
        return true;
    }
    void CloseBrowsers() override { ++BrowserCloses; }
    void CloseRegForms() override { ++RegistryWindowCloses; }
};

class TRecordingContents : public TContentsWindowServices {
public:
    int Current = 1;
    int Rebuilds = 0;
    QList<int> Shown;
    int CurrentElementNo() const override { return Current; }
    void NewTree() override { ++Rebuilds; }
    void MakeVisible(int element, bool clearSelection) override { Shown << element; }
};

// The three methods write to one list, so a test can check the order between them: deactivation
// first, reloads in between, activation last.
class TRecordingWindow : public TRecordingElementWindow {
public:
    QStringList Calls;
    void MyDeactivate() override { Calls << "deactivate"; }
    void MyActivate(bool displayState) override { Calls << "activate"; }
    void SetElementReload(bool recreate) override { Calls << "reload"; }
};

class FilterCommands : public CollectionFixture {
protected:
    FilterCommands()
    {
        // Each setter returns what was installed before, and the destructor needs those pointers
        // to undo the change.
        FOldMain = Services().SetMainWindow(&Window);
        FOldElement = Services().SetElementWindow(&Element);
        FOldContents = SetContentsServices(&Contents);
        FOldLauncher = SetShellLauncher(&Launcher);
    }
    ~FilterCommands() override
    {
        // The doubles are members and die with the fixture, so the services must stop pointing at
        // them here.
        SetShellLauncher(FOldLauncher);
        SetContentsServices(FOldContents);
        Services().SetElementWindow(FOldElement);
        Services().SetMainWindow(FOldMain);
        // Rules loaded by one test must not reach the next one.
        ReplaceFilter = TReplaceFilter();
    }
    // Writes a filter file and makes it the one the picker picks.
    void PickFilter(const QByteArray &text)
    {
        Window.Picked = CollectionsFolder() + QStringLiteral("/pick.flt");
        QFile f(Window.Picked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // A new topic below the root titled title.
    int Titled(const QString &title)
    {
        const int e = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
        TItemInfo r;
        Db->GetItemInfo(e, r);
        // The title text is a member of the text registry and the record holds only its position.
        // The record is therefore read, given the new TitlePtr and written back.
        r.TitlePtr = Db->TextRegistry->AddMemberWithUser(title, e);
        Db->SetItemInfo(e, r);
        return e;
    }
    QString Title(int e)
    {
        int p = Db->GetTitleItem(e);
        return Db->TextRegistry->GetName(p);
    }
    QString Report(const QString &name) const
    {
        return AnsiToString(
            FileBytes(CollectionFolder() + QStringLiteral("/reports/") + name + QStringLiteral(".txt")));
    }

    TFilterMainWindow Window;
    TRecordingWindow Element;
    TRecordingContents Contents;
    TRecordingLauncher Launcher;

private:
    TMainWindowServices *FOldMain;
    TElementWindowServices *FOldElement;
    TContentsServices *FOldContents;
    TShellLauncher *FOldLauncher;
};

} // namespace

// Zero has a text without a number, and only 1 takes the singular.
TEST(FilterCountText, OneManyOrNothing)
{
    EXPECT_EQ(FilterCountText(0), "Nothing changed");
    EXPECT_EQ(FilterCountText(1), "1 registry member has been modified");
    EXPECT_EQ(FilterCountText(2), "2 registry members have been modified");
}

// The titles cover the separate cases: "Old road" meets the capitalised rule, "Plain" meets none,
// and "old town[draft]" meets the lower-case rule and also loses its bracketed part to the
// delimiters.
TEST_F(FilterCommands, TheWholeCollectionIsFiltered)
{
    ASSERT_TRUE(CreateCollection());
    ShowRoot();
    const int first = Titled("Old road");
    const int second = Titled("Plain");
    const int third = Titled("old town[draft]");
    const int gone = Titled("Old gone");
    // The deleted element's title holds a matching word too, yet the count expected below stays at
    // 2.
    ASSERT_TRUE(Db->DeleteNode(gone));
    PickFilter("[DELIMITERS]\r\n[ ]\r\n[REPLACE]\r\nOld New\r\nold new\r\n");
    // Set to something other than the root, so that the check on Shown proves the command returns
    // to the element that was current before the tree was rebuilt.
    Contents.Current = second;

    FilterCollection();

    EXPECT_EQ(Title(first), "New road");
    EXPECT_EQ(Title(second), "Plain");
    EXPECT_EQ(Title(third), "new town");
    EXPECT_EQ(Window.BrowserCloses, 1);
    EXPECT_EQ(Window.RegistryWindowCloses, 1);
    // Each renamed member marks the components for reloading, and the pass
    // once more at its end.
    EXPECT_EQ(Element.Calls, QStringList({"deactivate", "reload", "reload", "reload", "activate"}));
    EXPECT_EQ(Contents.Rebuilds, 1);
    EXPECT_EQ(Contents.Shown, QList<int>({second}));
    const QString report = Report(QStringLiteral("Filtering collection"));
    EXPECT_TRUE(report.contains("Replacing: Old road\r\n   with: New road")) << report.toStdString();
    EXPECT_TRUE(report.contains("2 registry members have been modified")) << report.toStdString();
    EXPECT_EQ(Launcher.Opened.size(), 1) << "the report is shown at the end";
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    CheckInvariants();
}

// Picked stays empty, so the picker reports a cancel. The command has to stop before it closes a
// browser or touches the element window.
TEST_F(FilterCommands, CancelledPickerChangesNothing)
{
    ASSERT_TRUE(CreateCollection());
    ShowRoot();
    const int e = Titled("Old road");
    FilterCollection();
    EXPECT_EQ(Window.Picks, 1);
    EXPECT_EQ(Title(e), "Old road");
    EXPECT_EQ(Window.BrowserCloses, 0);
    EXPECT_TRUE(Element.Calls.isEmpty());
    CheckInvariants();
}

TEST_F(FilterCommands, ARegistryIsFilteredWhereTheWindowShowsIt)
{
    ASSERT_TRUE(CreateCollection());
    ShowRoot();
    TRegistry &texts = *Db->TextRegistry;
    const int shown = texts.AddMemberWithUser("colour one", 1);
    const int hidden = texts.AddMemberWithUser("colour two", 1);
    const int other = texts.AddMemberWithUser("colour three", 1);
    // A filter file may leave out the delimiters section.
    PickFilter("[REPLACE]\r\ncolour color\r\n");

    // The predicate gets a registry position and answers whether the window shows it. With the
    // hidden member excluded, two of the three are changed.
    FilterRegistry(&texts, [&](int position) { return position != hidden; });

    int p = shown;
    EXPECT_EQ(texts.GetName(p), "color one");
    p = hidden;
    EXPECT_EQ(texts.GetName(p), "colour two");
    p = other;
    EXPECT_EQ(texts.GetName(p), "color three");
    EXPECT_EQ(Messages.Last(), "2 registry members have been modified");
    const QString report = Report(QStringLiteral("Filtering registry"));
    EXPECT_TRUE(report.contains("Replacing: colour one\r\n   with: color one")) << report.toStdString();

    // Without a shown subset every member is visited: the hidden one is left.
    FilterRegistry(&texts);
    EXPECT_EQ(Messages.Last(), "1 registry member has been modified");
    p = hidden;
    EXPECT_EQ(texts.GetName(p), "color two");
    // "color" does not contain "colour", so a further pass finds nothing to replace and the count
    // is 0.
    FilterRegistry(&texts);
    EXPECT_EQ(Messages.Last(), "Nothing changed");
    CheckInvariants();
}
