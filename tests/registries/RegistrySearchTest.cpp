// The registry window's searches, sorts and subsets: the scan-or-engine
// choice, finding the next member by text, selecting matches in name order,
// sort results and their reuse, moving through subsets and subsets made of
// the check marks.
#include "registries/RegistryWindowFixture.h"

#include "contents/FindDialog.h"
#include "contents/search/TextSearch.h"
#include "platform/ByteOrder.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

class RegistrySearch : public RegistryWindow {
protected:
    // The positions in a raw file of 32-bit numbers.
    static QList<int> Ints(const QString &path)
    {
        const QByteArray bytes = FileBytes(path);
        QList<int> list;
        for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
            list << GetLE<int32_t>(bytes.constData() + i);
        return list;
    }
    static void WriteInts(const QString &path, const QList<int> &values)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (int v : values) {
            char b[4];
            PutLE<int32_t>(b, v);
            f.write(b, 4);
        }
    }
    void AddUsers(int p, int count)
    {
        for (int k = 0; k < count; ++k) {
            int q = p;
            Db->CommentRegistry->AddPositionUser(q, 1);
        }
    }
    QString File(const QString &ext) const { return Db->CommentRegistry->GetRegistryFileName() + ext; }
};

} // namespace

TEST(RegistrySearchChoice, ShortTextsOnSmallSubsetsAreScanned)
{
    // The largest subset scanned in a registry of allSize: below allSize / d,
    // d = 2 for 1 byte, about 317 for 10 bytes and 400 from 11 bytes on.
    struct Case {
        int bytes, allSize, largestScanned;
    } cases[] = {{1, 100, 49}, {10, 1000, 3}, {11, 1000, 2}, {40, 1000, 2}, {40, 4001, 10}};
    for (const Case &c : cases) {
        EXPECT_TRUE(ScanRegistryOwnSubset(c.largestScanned, c.allSize, c.bytes)) << c.bytes;
        EXPECT_FALSE(ScanRegistryOwnSubset(c.largestScanned + 1, c.allSize, c.bytes)) << c.bytes;
    }
}

TEST_F(RegistrySearch, FindTextMovesToTheNextMatchOrSaysNotFound)
{
    ShowRoot();
    Comments(5);
    TRegistryFormLogic &w = Window(rtComment);
    w.UpdateListBoxIndex(2, 2, true);
    SearchOptions.SearchStr = QStringLiteral("m00");
    w.FindText();
    EXPECT_EQ(w.CurrentIndex(), 3);
    EXPECT_EQ(View.Combo, Name(3));

    for (const auto &[text, start] : {std::pair{QStringLiteral("m00"), 5}, std::pair{QStringLiteral("abc"), 1}}) {
        w.UpdateListBoxIndex(start, start, true);
        SearchOptions.SearchStr = text;
        w.FindText();
        EXPECT_EQ(Messages.Last(), QStringLiteral("Text not found\r\n\"") + text + u'"');
        EXPECT_EQ(w.CurrentIndex(), start);
    }
    SearchOptions = TSearchOptions();
}

TEST_F(RegistrySearch, MatchesAreSelectedInNameOrder)
{
    ShowRoot();
    for (const char *name : {"zeta x", "other", "alpha X", "mid x"})
        Db->CommentRegistry->AddMember(QString::fromLatin1(name));
    Comments(6);
    TRegistryFormLogic &w = Window(rtComment);
    // All ten members go to the search engine; the three of the result are
    // few enough for the window's own scan.
    const struct {
        const char *text;
        bool ownScan;
        QStringList shown;
    } cases[] = {{"x", false, {"alpha X", "mid x", "zeta x"}}, {"A", true, {"alpha X", "zeta x"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const int searched = w.CurrentSubset();
        EXPECT_EQ(ScanRegistryOwnSubset(int(View.Texts().size()), 10, 1), c.ownScan);
        w.FindAllClick();
        EXPECT_EQ(w.NextSubset, searched + 1);
        SearchOptions.SearchStr = QString::fromLatin1(c.text);
        w.SearchRegistry();
        EXPECT_EQ(w.CurrentSubset(), searched + 1);
        EXPECT_EQ(View.Texts(), c.shown);
        EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral(".ord"))));
    }
    SearchOptions = TSearchOptions();
}

// Letters beyond ASCII are found in any case by every search of the window:
// Find, the search engine over the whole registry and the window's own scan.
TEST_F(RegistrySearch, LettersOfEveryScriptAreFoundInAnyCase)
{
    ShowRoot();
    // "Aaa" comes first in the name order.
    for (const QString &name : {QStringLiteral("Ein Übermaß"), QStringLiteral("ΣΩΚΡΆΤΗΣ"), QStringLiteral("Москва"),
                                QStringLiteral("Aaa")})
        Db->CommentRegistry->AddMember(name);
    Comments(3);
    TRegistryFormLogic &w = Window(rtComment);
    const struct {
        QString text;
        void (TRegistryFormLogic::*search)();
        QStringList shown;
    } cases[] = {
        {QStringLiteral("übermaß"), &TRegistryFormLogic::SearchRegistry, {QStringLiteral("Ein Übermaß")}},
        {QStringLiteral("σωκράτης"), &TRegistryFormLogic::SearchRegistry, {QStringLiteral("ΣΩΚΡΆΤΗΣ")}},
        {QStringLiteral("МОСКВА"), &TRegistryFormLogic::SelectMatches, {QStringLiteral("Москва")}},
        {QStringLiteral("ÜBERMAẞ"), &TRegistryFormLogic::SelectMatches, {QStringLiteral("Ein Übermaß")}},
        {QStringLiteral("σωκρατης"), &TRegistryFormLogic::SelectMatches, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        w.SuperSetClick();
        ASSERT_EQ(w.CurrentSubset(), 0);
        w.UpdateListBoxIndex(1, 1, true);
        SearchOptions.SearchStr = c.text;
        w.FindText();
        if (c.shown.isEmpty()) {
            EXPECT_EQ(w.CurrentIndex(), 1);
        } else {
            EXPECT_EQ(View.Combo, c.shown.first());
        }
        w.FindAllClick();
        (w.*c.search)();
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(View.Texts(), c.shown);
        }
    }
    SearchOptions = TSearchOptions();
}

TEST_F(RegistrySearch, FindNextGoesToTheRegistryWindowThatStartedTheSearch)
{
    ShowRoot();
    Comments(5);
    TRegistryFormLogic &w = Window(rtComment);
    QObject window;
    w.WindowObject = &window;

    // Find first: the next member holding the text.
    w.UpdateListBoxIndex(2, 2, true);
    w.FindFirstClick();
    EXPECT_EQ(SearchOptions.Mode, SearchFirstRegistryText);
    SearchOptions.SearchStr = QStringLiteral("m00");
    FindNext();
    EXPECT_EQ(w.CurrentIndex(), 3);

    // Find all: the matches become the window's next subset.
    const int searched = w.CurrentSubset();
    w.FindAllClick();
    EXPECT_EQ(SearchOptions.Mode, SearchRegistryChoose);
    SearchOptions.SearchStr = QStringLiteral("4");
    FindNext();
    EXPECT_EQ(w.CurrentSubset(), searched + 1);
    EXPECT_EQ(View.Texts(), QStringList{Name(4)});
    EXPECT_EQ(SearchHitCount, 1);

    // A caller that is no registry window (any more) is not searched for.
    QObject other;
    SearchOptions.RegForm = &other;
    Messages.Texts.clear();
    const QStringList shown = View.Texts();
    FindNext();
    EXPECT_EQ(View.Texts(), shown);
    EXPECT_TRUE(Messages.Texts.isEmpty());
    SearchOptions = TSearchOptions();
}

TEST_F(RegistrySearch, ASortListsLiveMembersByUseAndIsDroppedOnLeaving)
{
    ShowRoot();
    const QList<int> c = Comments(5);
    AddUsers(c[0], 2);
    AddUsers(c[2], 3);
    AddUsers(c[4], 1);
    Db->CommentRegistry->DeleteMember(c[3], false);
    TRegistryFormLogic &w = Window(rtComment);
    w.SortClick(TRegistrySortKey::Frequency);
    EXPECT_EQ(w.CurrentSubset(), 1);
    EXPECT_EQ(View.Texts(), (QStringList{Name(3), Name(1), Name(5), Name(2)}));
    EXPECT_EQ(Ints(File(QStringLiteral(".SRT"))), (QList<int>{c[2], c[0], c[4], c[1]}));
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral(".TMP"))));
    EXPECT_TRUE(Db->CommentRegistry->Sorted);
    EXPECT_FALSE(View.ComboEnabled);

    w.SuperSetClick();
    EXPECT_EQ(w.CurrentSubset(), 0);
    EXPECT_FALSE(Db->CommentRegistry->Sorted);
    EXPECT_TRUE(View.ComboEnabled);
    EXPECT_FALSE(QFileInfo::exists(Db->CommentRegistry->GetSubsetFileName(1)));

    // The registry grew: the old result is offered, with a warning.
    Db->CommentRegistry->AddMember(QStringLiteral("M006"));
    Messages.Answer(QStringLiteral("Yes"));
    w.SortClick(TRegistrySortKey::Frequency);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Warning! Size mismatch!\r\nRegistry: 20\r\nSorted: 16"));
    EXPECT_EQ(w.CurrentSubset(), 1);
    EXPECT_EQ(View.Texts().size(), 4);
}

TEST_F(RegistrySearch, NextSubsetAfterASortShowsTheSubsetThatMovedDown)
{
    ShowRoot();
    const QList<int> c = Comments(3);
    AddUsers(c[1], 1);
    for (bool later : {true, false}) {
        SCOPED_TRACE(later);
        TRegistryFormLogic &w = Window(rtComment);
        if (QFileInfo::exists(File(QStringLiteral(".SRT"))))
            Messages.Answer(QStringLiteral("No"));
        w.SortClick(TRegistrySortKey::Frequency);
        ASSERT_EQ(w.CurrentSubset(), 1);
        if (later)
            WriteInts(Db->CommentRegistry->GetSubsetFileName(2), {c[2]});
        w.SubSetClick();
        EXPECT_FALSE(Db->CommentRegistry->Sorted);
        EXPECT_EQ(w.CurrentSubset(), later ? 1 : 0);
        EXPECT_EQ(w.SubsetSize(), later ? 1 : 3);
        if (later)
            EXPECT_EQ(View.Texts(), QStringList{Name(3)});
        if (later) {
            w.SuperSetClick();
            Db->CommentRegistry->DeleteSubset(1);
        }
    }
}

// The registry object is shared by everything that uses the registry: it is
// Sorted only while its window shows the sort result. Closed after a sort
// and opened again, the window starts on all members, moves its list as
// names are typed, goes on to the subset the sort left with Next subset
// (Alt+Right) and names the subset shown in its caption; a sort that fails
// leaves the window on all members and the registry unsorted.
TEST_F(RegistrySearch, AWindowOpenedAgainAfterASortMovesThroughItsSubsets)
{
    ShowRoot();
    Allocate(40);
    for (const TRegistryType type : {rtComment, rtImage}) {
        TRegistry &registry = *Db->RegistryFromRType(type);
        SCOPED_TRACE(registry.RegistryName.toStdString());
        QList<int> members;
        for (int i = 1; i <= 30; ++i)
            members << Member(registry, Name(i), type == rtImage ? i : 0, type == rtImage ? 2 : 0);
        for (const int p : {members[24], members[24], members[9]}) {
            int q = p;
            registry.AddPositionUser(q, 1);
        }
        const QString caption = type == rtImage ? QStringLiteral("Image Registry") : QStringLiteral("Comment Registry");
        const auto open = [&] {
            EXPECT_TRUE(OpenRegistryWindow(type, 0, nullptr));
            TRegistryForm *form = RegistryWindowOf(type);
            EXPECT_TRUE(form && QTest::qWaitForWindowActive(form));
            return form;
        };
        TRegistryForm *form = open();
        ASSERT_TRUE(form);
        ASSERT_GT(form->Logic->ListBoxItems, 3);
        form->RegistryCommand(QStringLiteral("MISort"));
        ASSERT_EQ(form->CurrentSubset(), 1);
        EXPECT_TRUE(registry.Sorted);
        EXPECT_FALSE(form->ComboBox1->isEnabled());
        EXPECT_EQ(form->MemberListBox->item(0)->text(), Name(25));
        EXPECT_EQ(form->windowTitle(), caption + QStringLiteral(" Subset 1 (30 members)"));
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(registry.Sorted);
        EXPECT_EQ(registry.SubsetNo, 0);

        const int shown = Messages.Shown();
        form = open();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->CurrentSubset(), 0);
        EXPECT_FALSE(registry.Sorted);
        EXPECT_EQ(form->windowTitle(), caption + QStringLiteral(" (30 members)"));
        ASSERT_TRUE(form->ComboBox1->isEnabled());
        QTest::keyClicks(form->ComboBox1->lineEdit(), Name(17));
        EXPECT_EQ(form->MemberListBox->item(0)->text(), Name(17));
        QTest::keyClick(form->MemberListBox, Qt::Key_Right, Qt::AltModifier);
        EXPECT_EQ(Messages.Shown(), shown) << Messages.Last().toStdString();
        EXPECT_EQ(form->CurrentSubset(), 1);
        EXPECT_EQ(registry.SubsetNo, 1);
        // The top member stays at the top; the subset's first is the most used.
        EXPECT_EQ(form->MemberListBox->item(0)->text(), Name(17));
        QTest::keyClick(form->MemberListBox, Qt::Key_Home);
        EXPECT_EQ(form->MemberListBox->item(0)->text(), Name(25));
        EXPECT_EQ(form->MemberListBox->item(1)->text(), Name(10));
        EXPECT_EQ(form->windowTitle(), caption + QStringLiteral(" Subset 1 (30 members)"));
        QTest::keyClick(form->MemberListBox, Qt::Key_Left, Qt::AltModifier);
        EXPECT_EQ(form->CurrentSubset(), 0);

        // Sorted again, then a sort whose result cannot be written.
        Messages.Answer(QStringLiteral("No"));
        form->RegistryCommand(QStringLiteral("MISort"));
        ASSERT_TRUE(registry.Sorted);
        const QString sortFile = registry.GetRegistryFileName() + QStringLiteral(".SRT");
        ASSERT_TRUE(QFile::remove(sortFile));
        ASSERT_TRUE(QDir().mkdir(sortFile));
        Messages.Answer(QStringLiteral("No"));
        form->RegistryCommand(QStringLiteral("MISort"));
        EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Error sorting registry"))) << Messages.Last().toStdString();
        EXPECT_EQ(form->CurrentSubset(), 0);
        EXPECT_FALSE(registry.Sorted);
        EXPECT_TRUE(form->ComboBox1->isEnabled());
        form->ComboBox1->setEditText(QString());
        QTest::keyClicks(form->ComboBox1->lineEdit(), Name(12));
        EXPECT_EQ(form->MemberListBox->item(0)->text(), Name(12));
        ASSERT_TRUE(QDir().rmdir(sortFile));
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(RegistrySearch, SubsetEndsAreReported)
{
    ShowRoot();
    Comments(2);
    TRegistryFormLogic &w = Window(rtComment);
    w.SuperSetClick();
    EXPECT_EQ(Messages.Last(), QStringLiteral("SuperSetClick on CurrentSubset<1"));
    w.SetNewSubset(5);
    w.SubSetClick();
    EXPECT_EQ(Messages.Last(), QStringLiteral("SubSetClick with CurrentSubset>=MaxSubsets"));
    EXPECT_EQ(w.CurrentSubset(), 5);
}

TEST_F(RegistrySearch, MarksExtractToTheNextSubset)
{
    ShowRoot();
    const QList<int> c = Comments(4);
    TRegistryFormLogic &w = Window(rtComment);
    // Nothing marked: an empty subset file, the window as it was.
    EXPECT_FALSE(w.ExtractToSubset(1));
    EXPECT_TRUE(QFileInfo::exists(Db->CommentRegistry->GetSubsetFileName(1)));
    EXPECT_EQ(QFileInfo(Db->CommentRegistry->GetSubsetFileName(1)).size(), 0);
    EXPECT_EQ(w.CurrentSubset(), 0);

    w.Checks[c[1]] = w.Checks[c[3]] = 1;
    EXPECT_TRUE(w.ExtractToSubset(1));
    EXPECT_EQ(w.CurrentSubset(), 1);
    EXPECT_EQ(View.Texts(), (QStringList{Name(2), Name(4)}));
    EXPECT_FALSE(w.AnyChecked());

    // Swapping marks the subset's members only; unmarked ones go next.
    w.MarkSubset(TMarkOperation::Swap);
    EXPECT_TRUE(w.Checks[c[1]] && w.Checks[c[3]]);
    EXPECT_FALSE(w.Checks[c[0]]);
    w.Checks[c[3]] = 0;
    EXPECT_TRUE(w.ExtractToSubset(0));
    EXPECT_EQ(w.CurrentSubset(), 2);
    EXPECT_EQ(View.Texts(), QStringList{Name(4)});
}

TEST_F(RegistrySearch, FormatSelectionsOfAnotherKindFindNothing)
{
    ShowRoot();
    const auto [alpha, beta] = PlainTexts();
    Db->TextRegistry->SetFormat(beta, 2);
    TRegistryFormLogic &w = Window(rtText);
    w.SelectFormatClick(false, 2);
    EXPECT_EQ(Messages.Last(), QStringLiteral("No members found"));
    EXPECT_EQ(w.CurrentSubset(), 0);
    w.SelectFormatClick(true, 2);
    EXPECT_EQ(w.CurrentSubset(), 1);
    EXPECT_EQ(View.Texts(), QStringList{"Beta"});
}
