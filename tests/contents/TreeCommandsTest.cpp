/*
 * Triggers the contents window's actions by object name and checks which service each one reaches
 * and with what arguments. Doubles for the exchange, main window and element window services
 * append to one shared list of calls, so the order of calls across services is checked too. The
 * fixture installs them once the tree is built and puts the old services back before the base
 * teardown. A separate table covers how element titles become XML export names.
 */
#include "ContentsFixture.h"
#include "support/ServiceDoubles.h"
#include "contents/BranchOperations.h"
#include "contents/FindDialog.h"
#include "contents/concepts/ConceptMap.h"
#include "database/learning/SubsetFiles.h"
#include "core/Services.h"

#include <QAction>
#include <QMenu>

namespace {

// The windows the tree's commands reach, recording what they were asked.
class TTreeTargets : public TRecordingExchange {
public:
    QStringList Calls;
    void ExportToXML(const TQueue &elements, const QString &name) override
    {
        Calls << QStringLiteral("ExportToXML %1 %2").arg(elements.Size).arg(name);
    }
    void ShowHTMLExport(int element) override { Calls << QStringLiteral("ShowHTMLExport %1").arg(element); }
    void ExportElementsAsText(int root) override { Calls << QStringLiteral("ExportElementsAsText %1").arg(root); }
    void ShowWebImportDialog(int filter) override { Calls << QStringLiteral("ShowWebImportDialog %1").arg(filter); }
};

// Writes through a borrowed pointer that starts null, so SetUp must point it at the list in
// Targets before a command runs.
class TTreeMain : public TCollectionMainWindow {
public:
    QStringList *Calls = nullptr;
    void GoToElement() override { *Calls << QStringLiteral("GoToElement"); }
    void ExportNodeAsText(int element) override { *Calls << QStringLiteral("ExportNodeAsText %1").arg(element); }
};

class TTreeElementWindow : public TNullElementWindow {
public:
    QStringList *Calls = nullptr;
    void NewElement(int element) override { *Calls << QStringLiteral("NewElement %1").arg(element); }
    void EditElementParameters() override { *Calls << QStringLiteral("EditElementParameters"); }
    void MILinkMemberClick() override { *Calls << QStringLiteral("MILinkMemberClick"); }
};

class TreeCommands : public ContentsFixture {
protected:
    void SetUp() override
    {
        ContentsFixture::SetUp();
        Branch = Add(1, QStringLiteral("Cells. Their parts and the work they do in every living thing"));
        Leaf = Add(Branch, QStringLiteral("Leaf"));
        Window->NewTree();
        // The commands below are expected to act on Branch, and the test asserts that it is the
        // current element before triggering anything.
        Window->MakeVisible(Branch, true);
        TreeMain.Calls = ElWind.Calls = &Targets.Calls;
        FOldExchange = Services().SetExchange(&Targets);
        FOldMain = Services().SetMainWindow(&TreeMain);
        FOldElWind = Services().SetElementWindow(&ElWind);
    }
    void TearDown() override
    {
        // The doubles are members of this fixture and die with it, so the global services must
        // stop pointing at them here.
        Services().SetElementWindow(FOldElWind);
        Services().SetMainWindow(FOldMain);
        Services().SetExchange(FOldExchange);
        ContentsFixture::TearDown();
    }
    void Trigger(const char *name)
    {
        auto *action = Window->findChild<QAction *>(QLatin1String(name));
        // A failed ASSERT leaves only this helper; the calling test goes on with its next check.
        ASSERT_NE(action, nullptr) << name;
        // A hidden action may be disabled, but a visible one must be enabled.
        EXPECT_TRUE(action->isEnabled() || !action->isVisible()) << name;
        action->trigger();
    }
    int Branch = 0, Leaf = 0;
    TTreeTargets Targets;
    TTreeMain TreeMain;
    TTreeElementWindow ElWind;

private:
    TExchangeServices *FOldExchange = nullptr;
    TMainWindowServices *FOldMain = nullptr;
    TElementWindowServices *FOldElWind = nullptr;
};

TEST_F(TreeCommands, EachEntryCallsItsTarget)
{
    ASSERT_EQ(Window->CurrentElementNo(), Branch);
    const QString b = QString::number(Branch);
    // MIElParams makes two calls, and their order matters. The XML export takes 2 elements, Branch
    // and Leaf. Its name is the first 40 characters of the title with the dot dropped, which
    // leaves 39 and a trailing space.
    const struct {
        const char *action;
        QStringList calls;
    } cases[] = {
        {"MIGoTo", {"GoToElement"}},
        {"MILinkMember", {"MILinkMemberClick"}},
        {"MIElParams", {"NewElement " + b, "EditElementParameters"}},
        {"MIExportHTML", {"ShowHTMLExport " + b}},
        {"MIExportSourceCode", {"ExportNodeAsText " + b}},
        {"MIExportLearningData", {"ExportElementsAsText " + b}},
        {"MIWebImport", {"ShowWebImportDialog 0"}},
        {"MIExportXML", {"ExportToXML 2 Cells Their parts and the work they do "}},
    };
    for (const auto &c : cases) {
        Targets.Calls.clear();
        Trigger(c.action);
        EXPECT_EQ(Targets.Calls, c.calls) << c.action;
    }
    // The XML export reads the branch back from its subset file.
    EXPECT_EQ(ReadSubsetFile(Db->GetSubsetPath() + "/XMLBranch.sub"), (std::vector<int32_t>{Branch, Leaf}));
    // The branch search remembers the branch.
    SearchBranchRoot = 1;
    Trigger("MISearchBranch");
    EXPECT_EQ(SearchBranchRoot, Branch);
    // The map opens on the branch's content.
    int centre = 0;
    // The answer is queued before the trigger because the map is a modal window, handled while the
    // action is still running. If it never opens, centre stays 0 and the last check fails.
    Messages.Answer(
        [&](QDialog *d) {
            auto *map = qobject_cast<TConceptMapForm *>(d);
            ASSERT_NE(map, nullptr);
            EXPECT_EQ(map->TheType, mtContent);
            centre = map->CenterElement;
        },
        "Close");
    Trigger("MIViewMap");
    EXPECT_EQ(centre, Branch);
}

// The cut comes before the dots are dropped. In the third title the first 40 characters hold one
// dot, so 39 digits remain and no later digit fills the gap.
TEST(XMLExportNames, TitlesCutTo40WithoutDots)
{
    const struct {
        const char *title, *name;
    } cases[] = {
        {"a.b.c", "abc"},
        {"0123456789012345678901234567890123456789.tail", "0123456789012345678901234567890123456789"},
        {"0123456789.0123456789012345678901234567890", "012345678901234567890123456789012345678"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(XMLExportName(c.title), c.name) << c.title;
}

} // namespace
