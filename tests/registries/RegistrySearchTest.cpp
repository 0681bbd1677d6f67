// The registry window's searches, sorts and subsets: the scan-or-engine
// choice, finding the next member by text, selecting matches in name order,
// sort results and their reuse, moving through subsets and subsets made of
// the check marks.
#include "registries/RegistryWindowFixture.h"

#include "contents/FindDialog.h"
#include "contents/search/TextSearch.h"
#include "platform/ByteOrder.h"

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
    struct Case {
        int bytes, divisor;
    } cases[] = {{1, 2}, {10, 317}, {11, 400}, {40, 400}};
    for (const Case &c : cases)
        EXPECT_EQ(RegistryScanDivisor(c.bytes), c.divisor) << c.bytes;
    EXPECT_TRUE(ScanRegistryOwnSubset(49, 100, 1));
    EXPECT_FALSE(ScanRegistryOwnSubset(50, 100, 1));
    EXPECT_TRUE(ScanRegistryOwnSubset(2, 1000, 11));
    EXPECT_FALSE(ScanRegistryOwnSubset(3, 1000, 11));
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
