/*
 * Checks the browser window itself over a real collection: captions, cells, columns, sorting,
 * marks, child lists, exports and title searches. Open writes a list to a subset file or lets the
 * browser type choose its elements, a test then drives the window, and List and Marks read back
 * the order of the elements and the marks of the rows. The main window is a double that records
 * subsets to open and supplies file names in place of dialogs. Sort directions, open browser
 * types, stored columns and the interface level are global, so the fixture or the tests reset them
 * where they matter.
 */
#include "support/Screenshots.h"
#include "contents/browser/Browser.h"
#include "core/WindowMessages.h"
#include "core/dialogs/ProgressBox.h"
#include "core/text/NumberDateFormat.h"
#include "database/CollectionFixture.h"
#include "database/DisplayColours.h"
#include "database/elements/ItemInfo.h"
#include "database/learning/SubsetFiles.h"
#include "memory/history/RepetitionHistory.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/widgets/ScreenPlacement.h"
#include "platform/EventHold.h"
#include "platform/widgets/StringGrid.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QToolButton>
#include <cmath>
#include <memory>

namespace {

// The main window as a browser reaches it: the subset browser it would open
// and the file it would choose for saving.
class TBrowserMain : public TCollectionMainWindow {
public:
    QStringList OpenedSubsets;
    QString Chosen;
    // Only notes the file name. A test can thus tell a child that replaced the list of its own
    // browser from one that asked for another window.
    void OpenSubsetBrowser(const QString &fileName) override { OpenedSubsets << fileName; }
    QString ChooseSubsetFile() override { return Chosen; }
    // The name the text save dialog gives back.
    QString TextSaveName;
    QString SetTextSaveDialog(const QString &, const QString &) override { return TextSaveName; }
};

// Keeps one browser window per test, with the collection and its queues real and the main window
// replaced. SetUp fixes the interface level, because captions, columns and window size depend on
// it.
class Browsers : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        FOldMain = Services().SetMainWindow(&Browse);
        FOldLevel = QuorvalenLevel();
        SetQuorvalenLevel(levProfessional);
        OpenBrowserTypes = 0;
    }
    void TearDown() override
    {
        // The browser is destroyed before the level and the main window are restored, so its
        // closing still runs under the conditions it was opened in.
        Window.reset();
        SetQuorvalenLevel(FOldLevel);
        Services().SetMainWindow(FOldMain);
        OpenBrowserTypes = 0;
    }
    int Add(const QString &title, TElementType type = etTopic, int parent = 1)
    {
        const int e = Db->AddNewElement(-1, parent, dmOnNode, type);
        Db->SetTitle(e, title);
        return e;
    }
    // Elements titled T1..Tn under the root.
    QList<int> AddMany(int n, TElementType type = etTopic)
    {
        QList<int> list;
        for (int i = 1; i <= n; ++i)
            list << Add(QStringLiteral("T%1").arg(i), type);
        return list;
    }
    // Reads the record, lets the caller alter it and writes it back, so the fields a test does not
    // mention keep the values the collection gave them.
    void Change(int element, const std::function<void(TItemInfo &)> &change)
    {
        TItemInfo r;
        Db->GetItemInfo(element, r);
        change(r);
        Db->SetItemInfo(element, r);
    }
    QString Path(const QString &name) const { return Db->GetSubsetPath() + u'/' + name; }
    void WriteList(const QString &file, const std::vector<int32_t> &list) { WriteSubsetFile(file, list); }
    // A browser of the type over the list (a subset file) or its own rule.
    TBrowser *Open(TBrowserType type, const std::vector<int32_t> &list = {})
    {
        TBrowserParameters params;
        if (type == btSubset) {
            params.SubsetFile = Path(QStringLiteral("fixture.sub"));
            WriteList(params.SubsetFile, list);
        }
        if (!Window)
            Window = std::make_unique<TBrowser>(nullptr);
        Window->OpenList(type, params);
        return Window.get();
    }
    // Reads the browser's own queue, not the grid cells, so the order is right even for rows that
    // were never filled.
    std::vector<int32_t> List() const
    {
        std::vector<int32_t> list;
        for (int p = 1; p <= Window->Items->Size(); ++p)
            list.push_back(Window->Items->GetItem(p));
        return list;
    }
    // Grid row 0 is the header, so row r is found at index r - 1 of the result.
    QStringList Marks()
    {
        QStringList marks;
        for (int r = 1; r <= Window->BrowserSize(); ++r)
            marks << Window->Mark(r);
        return marks;
    }

    TBrowserMain Browse;
    std::unique_ptr<TBrowser> Window;

private:
    TMainWindowServices *FOldMain = nullptr;
    TQuorvalenLevel FOldLevel = levBeginner;
};

TEST_F(Browsers, CaptionsByTypeCountAndInterface)
{
    struct Case {
        TBrowserType type;
        int count;
        bool simplified;
        const char *caption;
    };
    // The full caption spells out "no elements" for zero and has no singular, hence "1 elements".
    // The simplified one gives the bare number and drops the brackets at zero. Types without a
    // caption of their own read "Unknown".
    const Case cases[] = {
        {btGeneral, 3, false, "Elements (3 elements)"},
        {btItem, 0, false, "Items (no elements)"},
        {btRange, 2, false, "Unknown (2 elements)"},
        {btQueue, 5, false, "Unknown (5 elements)"},
        {btTasklist, 1, false, "Unknown (1 elements)"},
        {btItem, 4, true, "Items (4)"},
        {btItem, 0, true, "Items"},
        {btSubset, 2, true, "Search (2)"},
        {btSubset, 2, false, "Subset elements (2 elements)"},
        {btHistory, 0, false, "History (no elements)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BrowserCaption(BrowserTypeCaption(*Db, c.type, {}, c.simplified), c.count, c.simplified), c.caption)
            << c.caption;
    TBrowserParameters days;
    // One day on both ends is worded as a single date. Moving the last day to 12 switches to the
    // form with a range.
    days.FirstDay = days.LastDay = 10;
    EXPECT_EQ(BrowserTypeCaption(*Db, btOutstanding, days, false),
              "Elements scheduled on " + Db->DayNoToShortDate(10));
    days.LastDay = 12;
    EXPECT_EQ(BrowserTypeCaption(*Db, btOutstanding, days, false),
              "Outstanding: " + Db->DayNoToShortDate(10) + "-" + Db->DayNoToShortDate(12));
    // The window's caption follows its list.
    const QList<int> e = AddMany(3);
    Open(btSubset, {e[0], e[2]});
    EXPECT_EQ(Window->windowTitle(), "Subset elements (2 elements)");
}

TEST_F(Browsers, CellsByStatusWithTheirColoursAndHints)
{
    const int pending = Add("Pending item", etItem);
    const int memorized = Add("Memorized item", etItem);
    const int dismissed = Add("Dismissed topic");
    const int deleted = Add("Gone");
    const int day = Db->Today() - 5;
    // An FI of 0 means that the element has no value of its own, so its cell reads "Def", while
    // the memorized item shows its 7.
    Change(pending, [&](TItemInfo &r) { r.LastRepetition = int16_t(day); r.FI = 0; });
    Change(memorized, [&](TItemInfo &r) {
        r.EStatus = esMemorized;
        r.Repetitions = 4;
        r.Lapses = 1;
        r.Interval = 12;
        r.LastRepetition = int16_t(day);
        r.FI = 7;
    });
    Change(dismissed, [&](TItemInfo &r) { r.EStatus = esDismissed; r.LastRepetition = int16_t(day); });
    Change(deleted, [&](TItemInfo &r) { r.EStatus = esDeleted; });
    // Records keep a last repetition once something was memorized.
    Db->DataRecord.MemorizedCount = 1;
    Open(btSubset, {pending, memorized, dismissed, deleted});
    const QString date = FormatDateTime("mmm d, yyyy", Db->DayNoToDate(day));
    struct Case {
        int row;
        const char *header;
        QString text;
        TColor colour;
    };
    // The brackets in LastRep tell the status, "a" for the pending and "d" for the dismissed
    // element. The next repetition of row 2 is the last one plus the interval, five days ago plus
    // 12, which is a week from today.
    const Case cases[] = {
        {1, "LastRep", "[a: " + date + "]", clAqua},
        {1, "Reps", "-", clAqua},
        {1, "Intrv", "-", clAqua},
        {1, "NextRep", "-", clAqua},
        {1, "Dif", "-", clAqua},
        {1, "FI", "Def", clBtnFace},
        {1, "Laps", "0", clBtnFace},
        {2, "LastRep", date, clBtnFace},
        {2, "Reps", "4", clBtnFace},
        {2, "Intrv", "12", clBtnFace},
        {2, "NextRep", Db->DayNoToShortDate(day + 12), clBtnFace},
        {2, "FI", "7", clBtnFace},
        {3, "LastRep", "[d: " + date + "]", clYellow},
        {3, "Reps", "", clYellow},
        {3, "Intrv", "", clYellow},
        {3, "NextRep", "", clYellow},
        {3, "Dif", "", clYellow},
        {3, "Laps", "-", clLime},
        {3, "Type", "Topic", clBtnFace},
        {4, "Title", "...", clBtnFace},
        {4, "Sel", "...", clBtnFace},
        {4, "ElNo", QString::number(deleted), clBtnFace},
    };
    for (const Case &c : cases) {
        // Rows are filled on demand, so the cells hold no data for the row until this call.
        Window->FillRow(c.row);
        EXPECT_EQ(Window->Cell(c.header, c.row), c.text) << c.row << c.header;
        // The colour follows from the header and the shown text alone, without the element's
        // record. A change to the wording of a cell can therefore change its colour too.
        EXPECT_EQ(BrowserCellColor(c.header, Window->Cell(c.header, c.row)), c.colour) << c.row << c.header;
    }
    EXPECT_EQ(Window->Cell("No", 2), "2");
    EXPECT_EQ(Window->Cell("Title", 2), "Memorized item");
    // For a filled row the fill state is the number of the element shown in it, which ties the
    // cells to their element.
    EXPECT_EQ(Window->FillState(2), memorized);
    // The priority shows as a number coloured by its value; an item's difficulty on its fraction scale.
    const QString prior = Window->Cell("Prior", 2);
    EXPECT_EQ(BrowserCellColor("Prior", prior), PriorityColor(prior.toDouble()));
    const QString dif = Window->Cell("Dif", 2);
    EXPECT_TRUE(dif.contains('.')) << dif.toStdString();
    EXPECT_EQ(BrowserCellColor("Dif", dif), FractionTextColor(dif));
    EXPECT_EQ(BrowserCellColor("Laps", ""), clRed);
    EXPECT_EQ(BrowserTextColor(clBtnFace), clBtnText);
    EXPECT_EQ(BrowserTextColor(clWindow), clWindowText);
    EXPECT_EQ(BrowserTextColor(clAqua), clBlack);
    // Hints by header; the title's hint quotes the row's title.
    EXPECT_EQ(Window->CellHint(Window->ColumnOf("Title"), 2), "Element title: \"Memorized item\"");
    EXPECT_EQ(BrowserColumnHint("Title", QString(), false), "Title");
    EXPECT_EQ(Window->CellHint(Window->ColumnOf("Laps"), 1), "Number of times the element has been forgotten");
    EXPECT_EQ(BrowserColumnHint("Mine", QString(), true), "Mine");
}

TEST_F(Browsers, NumbersBeyondOrBelowTheCollectionLeaveEmptyRows)
{
    const QList<int> e = AddMany(2);
    // The three numbers without an element become 0 but keep their places. The list still has five
    // rows, and e[1] stays on row 5.
    Open(btSubset, {e[0], 0, 9999, -3, e[1]});
    for (int row = 1; row <= 5; ++row)
        Window->FillRow(row);
    EXPECT_EQ(List(), (std::vector<int32_t>{e[0], 0, 0, 0, e[1]}));
    for (int row : {2, 3, 4}) {
        EXPECT_EQ(Window->FillState(row), -1) << row;
        EXPECT_EQ(Window->Cell("Title", row), "") << row;
    }
    EXPECT_EQ(Window->FillState(5), e[1]);
    // Such numbers are passed over silently: a damaged list must not raise a message for each row.
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(Browsers, ColumnsAreStoredReadBackAndErased)
{
    TBrowserColumns table = BuiltInBrowserColumns();
    QStringList headers;
    QVector<int> widths;
    // Each width is one more than the built-in one, so a stored value can be told from a default
    // that was merely left in place.
    for (int i = 0; i < BrowserColumnCount; ++i) {
        headers << table[i].Name;
        widths << table[i].Width + 1;
    }
    // Names are cut to eight characters when stored. A width of 0 means that the column has
    // nothing worth storing, so column 4 keeps its complete built-in entry.
    headers[2] = "Very long title";
    widths[4] = 0;
    StoreColumnLayout(headers, widths, table);
    EXPECT_EQ(table[2].Name, "Very lon");
    EXPECT_EQ(table[2].Width, BuiltInBrowserColumns()[2].Width + 1);
    EXPECT_EQ(table[4], BuiltInBrowserColumns()[4]);
    // The window's widths go to the collection settings and come back.
    Open(btGeneral);
    Window->StringGrid1->SetColWidth(Window->ColumnOf("Title"), 222);
    // A hidden column is treated like one of width 0, so its entry stays at the built-in value and
    // the column has a usable width when shown again.
    Window->StringGrid1->setColumnHidden(Window->ColumnOf("Ord"), true);
    Window->StoreColumnLayout();
    const TBrowserColumns stored = BrowserColumns;
    EXPECT_EQ(stored[2].Width, 222);
    EXPECT_EQ(stored[15], BuiltInBrowserColumns()[15]);
    Db->WriteBrowserColumns();
    // Put back to the defaults between writing and reading. Otherwise the comparison would succeed
    // even if nothing had been read from the settings.
    BrowserColumns = BuiltInBrowserColumns();
    Db->ReadBrowserColumns();
    EXPECT_EQ(BrowserColumns, stored);
    // Without the name of column 18 the section goes and the defaults hold.
    Db->INIFile->WriteString("Browser", "Column18 Name", "");
    Db->ReadBrowserColumns();
    EXPECT_EQ(BrowserColumns, BuiltInBrowserColumns());
    EXPECT_FALSE(Db->INIFile->SectionExists("Browser"));
}

TEST_F(Browsers, BelowMiddleOnlyTheTitleShowsAndRowsFollowTheFont)
{
    AddMany(2);
    SetQuorvalenLevel(levBasic);
    Open(btGeneral);
    Window->resize(600, 300);
    Window->SetUpColumns();
    for (int c = 0; c < BrowserColumnCount; ++c)
        EXPECT_EQ(Window->StringGrid1->isColumnHidden(c), c != Window->ColumnOf("Title")) << c;
    EXPECT_EQ(Window->StringGrid1->ColWidth(Window->ColumnOf("Title")), Window->width() - 20);
    // Row height is 1.3 times the pixel height of the font, rounded: a font of 13 pixels gives
    // 16.9 and so rows of 17. The size is asked of QFontInfo, which reports the font really in
    // use.
    const int fontHeight = QFontInfo(Window->StringGrid1->font()).pixelSize();
    EXPECT_EQ(Window->StringGrid1->verticalHeader()->defaultSectionSize(), int(std::nearbyint(fontHeight * 1.3)));
    // Column widths are not stored below Middle.
    const TBrowserColumns before = BrowserColumns;
    // Here the title's width is taken from the window and the other columns are hidden. Storing
    // that would overwrite the layout the user set up at a higher level.
    Window->StoreColumnLayout();
    EXPECT_EQ(BrowserColumns, before);
}

// At the Beginner level the browser opens with its one column, the title,
// as wide as the window: a title of several words is shown whole, and the
// column follows the window when it is resized.
TEST_F(Browsers, AtBeginnerTheTitleColumnSpansTheWindow)
{
    const QString title = QStringLiteral("The forgetting curve flattens after each review");
    Add(title);
    Add(QStringLiteral("Short"));
    SetQuorvalenLevel(levBeginner);
    Open(btGeneral);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    const int column = Window->ColumnOf("Title");
    TStringGrid *grid = Window->StringGrid1;
    ASSERT_GE(column, 0);
    // Width 0 stands for the size the browser opened with, checked before any resize. The two
    // others show that the column follows the window in later steps.
    for (const int width : {0, 500, 900}) {
        if (width > 0)
            Window->resize(width, 400);
        EXPECT_EQ(grid->ColWidth(column), Window->width() - 20) << width;
        EXPECT_GT(grid->ColWidth(column), QFontMetrics(grid->font()).horizontalAdvance(title) + 10) << width;
    }
    KeepScreenshot(Window.get(), QStringLiteral("element_browser_beginner"));
}

TEST_F(Browsers, SynchDecidesWhetherMovingShowsTheElement)
{
    const QList<int> e = AddMany(3);
    // Without an element window there would be nothing to record in ShownElements, and the first
    // half of the test would pass for the wrong reason.
    Doubles.ElementWindow.Present = true;
    Open(btSubset, {e[0], e[1], e[2]});
    Doubles.ElementWindow.ShownElements.clear();
    Window->SynchBtn->setChecked(false);
    Window->SetCurrentRow(2);
    EXPECT_TRUE(Doubles.ElementWindow.ShownElements.isEmpty());
    Window->SynchBtn->setChecked(true);
    Window->SetCurrentRow(3);
    EXPECT_EQ(Doubles.ElementWindow.ShownElements.last(), e[2]);
    // After the move from row 2 to row 3 this holds the row that was left, not the current one.
    EXPECT_EQ(Window->LastSelectedRow, 2);
    // Keys: Space marks, Home and End move, Enter shows the row's element.
    struct Key {
        int key;
        int row;
    };
    // Ends with Home on purpose: the Space and Return checks below expect row 1, and so e[0].
    for (const Key &k : {Key{Qt::Key_Home, 1}, Key{Qt::Key_End, 3}, Key{Qt::Key_Home, 1}}) {
        QTest::keyClick(Window->StringGrid1, Qt::Key(k.key));
        EXPECT_EQ(Window->CurrentRow(), k.row);
    }
    QTest::keyClick(Window->StringGrid1, Qt::Key_Space);
    EXPECT_EQ(Window->Mark(1), "+");
    Window->resize(900, 300);
    KeepScreenshot(Window.get(), QStringLiteral("element_browser"));
    // Emptied because moving with synchronising on has already shown elements. What remains
    // afterwards is the one shown by Return.
    Doubles.ElementWindow.ShownElements.clear();
    QTest::keyClick(Window->StringGrid1, Qt::Key_Return);
    EXPECT_EQ(Doubles.ElementWindow.ShownElements, QList<int>{e[0]});
}

TEST_F(Browsers, StandardSizeSharesTheScreen)
{
    AddMany(1);
    Open(btGeneral);
    const QRect screen = Window->screen()->geometry();
    const int W = screen.width(), H = screen.height();
    struct Case {
        TQuorvalenLevel level;
        QRect place;
    };
    // The divisions drop the remainder. On a screen of 1920 by 1080 the basic level gives a frame
    // at 191, 107 of 639 by 359, and the professional level one at 0, 0 of 958 by 1077.
    const Case cases[] = {
        {levBasic, QRect((W - 3) / 10, (H - 3) / 10, (W - 3) / 3, (H - 3) / 3)},
        {levProfessional, QRect(0, 0, (W - 3) / 2, H - 3)},
    };
    for (const Case &c : cases) {
        SetQuorvalenLevel(c.level);
        Window->ApplyAlignedLayout();
        // The frame, title bar included, fills its share of the screen.
        EXPECT_EQ(WindowFrameRect(Window.get()), c.place) << c.level;
    }
}

// ---- Sorting ----

TEST_F(Browsers, EachKeyPutsTheLargestOrdinalFirstAndASecondSortReverses)
{
    // The values rise with the element in each field, so one expected order serves all keys that
    // put the largest first. The next repetition rises too, since both the last repetition and the
    // interval grow: today, today + 2 and today + 4.
    const QList<int> e = AddMany(3, etItem);
    // Distinct values, element 1 the smallest, element 3 the largest.
    for (int i = 0; i < 3; ++i)
        Change(e[i], [&](TItemInfo &r) {
            r.EStatus = esMemorized;
            r.Interval = uint16_t(10 + i);
            r.Repetitions = uint16_t(1 + i);
            r.Lapses = uint16_t(i);
            r.RecentPostpones = i;
            r.FI = uint8_t(5 + i);
            r.Ordinal = TReal48::FromDouble(0.125 + i);
            r.AF = TReal48::FromDouble(1.5 + i / 10.0);
            r.UF = TReal48::FromDouble(1.1 + i / 10.0);
            r.LastRepetition = int16_t(Db->Today() - 10 + i);
        });
    struct Case {
        TBrowserSort key;
        bool largestFirst; // the element with the largest field comes first
    };
    // Numbers start with the largest, while the last repetition and the title start with the
    // smallest, which means the oldest date and alphabetical order.
    const Case cases[] = {
        {stInterval, true}, {stRep, true},      {stLapses, true}, {stPostpone, true}, {stFI, true},
        {stOrd, true},      {stAF, true},       {stUF, true},     {stNextRep, true},  {stElNo, true},
        {stLastRep, false}, {stTitle, false},
    };
    Open(btSubset, {e[1], e[0], e[2]});
    for (const Case &c : cases) {
        // Each sort flips the direction kept for its key, so without this reset the first order
        // would depend on what was sorted earlier.
        SortDirections.fill(false);
        Window->SortBrowser(0, c.key);
        const std::vector<int32_t> first = c.largestFirst ? std::vector<int32_t>{e[2], e[1], e[0]}
                                                          : std::vector<int32_t>{e[0], e[1], e[2]};
        EXPECT_EQ(List(), first) << c.key;
        Window->SortBrowser(0, c.key);
        EXPECT_EQ(List(), std::vector<int32_t>(first.rbegin(), first.rend())) << c.key;
        Window->SortBrowser(0, c.key);
        EXPECT_EQ(List(), first) << c.key;
    }
    // The directions are shared: a second browser's sort by a key reverses.
    SortDirections.fill(false);
    Window->SortBrowser(0, stInterval);
    TBrowser other(nullptr);
    other.OpenList(btItem, {});
    EXPECT_FALSE(SortDirections[stInterval]) << "setting up a browser resets the directions";
    // Window sorts first and gets the largest interval on top. The sort in the other browser is
    // then the second by that key, so e[0] with the smallest interval leads there.
    Window->SortBrowser(0, stInterval);
    other.SortBrowser(0, stInterval);
    EXPECT_EQ(other.Items->GetItem(1), e[0]);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(Browsers, ElementsMissingFromThePriorityQueueComeFirst)
{
    const QList<int> e = AddMany(3);
    ASSERT_NE(Db->PQueue, nullptr);
    // The element in the middle of the list is taken out of the queue, so its coming first has to
    // be the work of the sort.
    Db->PQueue->Remove(e[1]);
    Open(btSubset, {e[0], e[1], e[2]});
    Messages.Answer("Ok");
    Window->SortBrowser(0, stPrior);
    EXPECT_EQ(List().front(), e[1]);
}

TEST_F(Browsers, SortsThatDoNothing)
{
    const QList<int> e = AddMany(3);
    // One element: no sort, the direction stays.
    Open(btSubset, {e[0]});
    // Shows that a skipped sort does not flip the direction either. If it did, the next real sort
    // by title would start the wrong way round.
    SortDirections.fill(false);
    Window->SortBrowser(0, stTitle);
    EXPECT_FALSE(SortDirections[stTitle]);
    // "Sel" and "No" have no key.
    Open(btSubset, {e[1], e[0], e[2]});
    for (const char *header : {"Sel", "No"}) {
        EXPECT_FALSE(SortKeyOfHeader(header).has_value());
        QCoreApplication::sendEvent(Window.get(),
                                    new TWindowMessage(WM_QV_SORTBROWSER, 0, Window->ColumnOf(header)));
        EXPECT_EQ(List(), (std::vector<int32_t>{e[1], e[0], e[2]})) << header;
    }
    // A header release after five moves with the button down moved a column.
    Window->CancelSort = 5;
    // The count of moves is used up by this one call: the list stays, and the counter returns to
    // 0. The message below then sorts normally.
    Window->SortBrowser(Window->ColumnOf("ElNo"), stElNo);
    EXPECT_EQ(List(), (std::vector<int32_t>{e[1], e[0], e[2]}));
    EXPECT_EQ(Window->CancelSort, 0);
    TWindowMessage sort(WM_QV_SORTBROWSER, 0, Window->ColumnOf("ElNo"));
    QCoreApplication::sendEvent(Window.get(), &sort);
    EXPECT_EQ(List(), (std::vector<int32_t>{e[2], e[1], e[0]}));
}

TEST_F(Browsers, MarksFollowTheirElementsInASortButStayOnRowsInRandomize)
{
    const QList<int> e = AddMany(6);
    Open(btSubset, {e[0], e[1], e[2], e[3], e[4], e[5]});
    // Toggling ignores a row whose mark is empty, as rows are until they are filled. Clearing
    // gives them "-", which the toggles can then change.
    Window->ClearSelection();
    Window->ToggleRowSelection(1);
    Window->ToggleRowSelection(3);
    Window->SortBrowser(0, stElNo);
    for (int row = 1; row <= 6; ++row)
        EXPECT_EQ(Window->Mark(row) == "+", Window->GetElement(row) == e[0] || Window->GetElement(row) == e[2]) << row;
    // Marks are compared by row here and by element above. With the largest number first, the
    // marked elements e[0] and e[2] end on rows 6 and 4, and shuffling leaves the marks on those
    // two rows.
    const QStringList before = Marks();
    Window->RandomizeBrowser();
    EXPECT_EQ(Marks(), before);
    // The shuffled order is not predictable, so the list is sorted to show that no element was
    // lost or doubled.
    std::vector<int32_t> sorted = List();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int32_t>{e[0], e[1], e[2], e[3], e[4], e[5]}));
}

// ---- Marks and files ----

TEST_F(Browsers, MarkingRowsRangesAndInversion)
{
    const QList<int> e = AddMany(6);
    const int gone = e[4];
    Change(gone, [](TItemInfo &r) { r.EStatus = esDeleted; });
    Open(btSubset, {e[0], e[1], e[2], e[3], gone, e[5]});
    // Stops one row short, so that row 6 remains unfilled. Row 5 is filled but shows "..." because
    // its element is deleted.
    for (int row = 1; row <= 5; ++row)
        Window->FillRow(row);
    // Row 6 was never filled: toggling leaves it, inverting marks it.
    Window->ToggleRowSelection(6);
    EXPECT_EQ(Window->Mark(6), "");
    Window->ToggleRowSelection(5);
    EXPECT_EQ(Window->Mark(5), "...");
    Window->InvertSelection();
    // The deleted row keeps its dots, while row 6 is marked although it was empty before.
    EXPECT_EQ(Marks(), QStringList({"+", "+", "+", "+", "...", "+"}));
    Window->ClearSelection();
    // Shift-click above the anchor marks up to the anchor and moves it.
    Window->ToggleRowSelection(4);
    Window->ShiftClickRow(2);
    EXPECT_EQ(Window->LastSelectedRow, 2);
    EXPECT_EQ(Marks(), QStringList({"-", "+", "+", "+", "-", "-"}));
    Window->ClearSelection();
    // MarkRows takes row numbers and MarkElements a range of element numbers. The range from e[3]
    // to e[5] covers the deleted element between them, so its row is marked as well.
    Window->MarkRows(2, 3, "+");
    Window->MarkElements(e[3], e[5], "+");
    EXPECT_EQ(Marks(), QStringList({"-", "+", "+", "+", "+", "+"}));
    Window->MarkElements(e[0], e[1], "-");
    EXPECT_EQ(Window->MarkedElements(), (std::vector<int32_t>{e[2], e[3], gone, e[5]}));
}

TEST_F(Browsers, MarkingFromSubsetFiles)
{
    const QList<int> e = AddMany(3);
    Open(btSubset, {e[0], e[1], e[1], e[2]});
    const QString file = Path("marks.sub");
    // Unselect-Subtract unmarks only the first row of an element listed twice.
    Window->SelectAll();
    // The second argument of MarkFromSubsetFile chooses the way of marking: 1 subtracts and 2
    // intersects. Subtracting uses up each entry once, so of the two rows of e[1] just row 2 loses
    // its mark.
    WriteList(file, {e[1]});
    Window->MarkFromSubsetFile(file, 1);
    EXPECT_EQ(Marks(), QStringList({"+", "-", "+", "+"}));
    // Unselect-Intersect keeps marked only the marked rows of the file's elements.
    WriteList(file, {e[2], e[0], 9999});
    Window->MarkFromSubsetFile(file, 2);
    EXPECT_EQ(Marks(), QStringList({"+", "-", "-", "+"}));
    // An empty file is reported and the marks stay.
    QFile(file).open(QIODevice::WriteOnly | QIODevice::Truncate);
    Window->MarkFromSubsetFile(file, 2);
    EXPECT_TRUE(Messages.Last().startsWith("Cannot process subset file " + file)) << Messages.Last().toStdString();
    EXPECT_EQ(Marks(), QStringList({"+", "-", "-", "+"}));
}

TEST_F(Browsers, SavingTheListAndTheMarks)
{
    const QList<int> e = AddMany(3);
    Open(btSubset, {e[2], e[0], e[2]});
    Window->ClearSelection();
    // Row 3 is marked before row 2, yet the saved selection reads e[0], e[2]: it follows the rows
    // and not the order of marking. SaveAll keeps the element listed twice.
    Window->ToggleRowSelection(3);
    Window->ToggleRowSelection(2);
    Browse.Chosen = Path("all.sub");
    Window->SaveAll();
    EXPECT_EQ(ReadSubsetFile(Path("all.sub")), (std::vector<int32_t>{e[2], e[0], e[2]}));
    Browse.Chosen = Path("marked.sub");
    Window->SaveSelection();
    EXPECT_EQ(ReadSubsetFile(Path("marked.sub")), (std::vector<int32_t>{e[0], e[2]}));
    // No marks leave an empty file.
    Window->ClearSelection();
    Window->SaveListTo(Path("none.sub"), false);
    EXPECT_TRUE(QFile::exists(Path("none.sub")));
    EXPECT_EQ(QFileInfo(Path("none.sub")).size(), 0);
}

TEST_F(Browsers, EveryOpenShiftsTheLastBrowsersList)
{
    const QList<int> e = AddMany(3);
    Open(btSubset, {e[0]});
    Window->FillRow(1);
    Window->ToggleRowSelection(1);
    ASSERT_EQ(Window->Mark(1), "+");
    // Opens the new list in the same window, which is what could carry the old marks over. The
    // previous last_browser.sub moves to prev_browser.sub before it is written anew.
    Open(btSubset, {e[1], e[2]});
    EXPECT_NE(Window->Mark(1), "+") << "a new list starts without the old list's marks";
    EXPECT_EQ(ReadSubsetFile(Path("last_browser.sub")), (std::vector<int32_t>{e[1], e[2]}));
    EXPECT_EQ(ReadSubsetFile(Path("prev_browser.sub")), (std::vector<int32_t>{e[0]}));
    struct Case {
        TBrowserType type;
        const char *file;
    };
    for (const Case &c : {Case{btGeneral, "last_all.sub"}, Case{btPending, "last_pending.sub"}}) {
        // A new window for each type, since Open would otherwise load the list into the existing
        // one.
        Window.reset();
        Open(c.type);
        EXPECT_EQ(ReadSubsetFile(Path(c.file)), List()) << c.file;
        EXPECT_TRUE(BrowserTypeOpen(c.type));
    }
    Window->close();
    EXPECT_FALSE(BrowserTypeOpen(btPending));
    // After close the window is handed to the event loop for deletion and Window is left empty, so
    // TearDown does not delete it a second time.
    Window.release()->deleteLater();
}

TEST_F(Browsers, ChildBrowsersTheirPredicatesAndGuards)
{
    const int item = Add("Item", etItem);
    const int topic = Add("Topic");
    const int extract = Add("Extract", etTopic, topic);
    const int memorizedItem = Add("Memorized", etItem);
    // The link to the article decides what counts as an extract. Being placed under the topic
    // makes the element a descendant but would not make it an extract.
    Change(extract, [&](TItemInfo &r) { r.RootArticle = topic; });
    Change(memorizedItem, [](TItemInfo &r) { r.EStatus = esMemorized; });
    Open(btSubset, {item, topic, extract, memorizedItem});
    struct Case {
        TBrowserType child;
        std::vector<int32_t> list;
    };
    // The predicates overlap: the extract is a topic, pending and a descendant at once. For
    // btDescendants the topic itself is missing, because just the elements below listed ones
    // count.
    const Case cases[] = {
        {btItem, {item, memorizedItem}},
        {btTopic, {topic, extract}},
        {btTopicTasks, {topic, extract}},
        {btPending, {item, topic, extract}},
        {btMemorized, {memorizedItem}},
        {btExtract, {extract}},
        {btArticle, {topic}},
        {btSources, {topic}},
        {btDescendants, {extract}},
    };
    const QString child = Path("last_child.sub");
    for (const Case &c : cases) {
        // All rows are marked before each round, which shows two things: these types look at the
        // whole list and not at the marks, and making the child clears them.
        Window->SelectAll();
        Window->GenerateChildSubset(child, c.child);
        EXPECT_EQ(ReadSubsetFile(child), c.list) << c.child;
        EXPECT_EQ(Window->MarkedElements(), std::vector<int32_t>{}) << "the parent's marks are cleared";
    }
    // The marked rows; a branch.
    Window->ToggleRowSelection(4);
    Window->ToggleRowSelection(1);
    Window->GenerateChildSubset(child, btSubset);
    EXPECT_EQ(ReadSubsetFile(child), (std::vector<int32_t>{item, memorizedItem}));
    // A branch starts from the element named here and includes it, so the file holds the topic as
    // well as the extract below it.
    Window->ChildBranchElementNo = topic;
    Window->GenerateChildSubset(child, btBranch);
    EXPECT_EQ(ReadSubsetFile(child), (std::vector<int32_t>{topic, extract}));

    struct Guard {
        TBrowserType child, browser;
        const char *message;
    };
    // An empty message lets the command go on. The others name pairs whose child would be the same
    // list again or an empty one, so no file has to be made to find that out.
    const Guard guards[] = {
        {btMemorized, btOutstanding, "All elements are memorized"},
        {btMemorized, btPending, "No memorized elements"},
        {btPending, btPending, "All elements are pending"},
        {btDismissed, btDrill, "No dismissed elements"},
        {btTopic, btItem, "No topics in non-topic browser"},
        {btItem, btItem, "All elements are items"},
        {btAllTasks, btTopic, "No tasks in non-task browser"},
        {btTopicTasks, btAllTasks, "All elements are tasks"},
        {btExtract, btArticle, "No extracts in all-article browser"},
        {btArticle, btItem, "No articles in an item browser"},
        {btSources, btSources, "All elements are sources"},
        {btDescendants, btDescendants, "All descendants already included"},
        {btOutstanding, btGeneral, ""},
        {btSubset, btItem, ""},
    };
    for (const Guard &g : guards)
        EXPECT_EQ(ChildGuard(g.child, g.browser), g.message) << g.child << " in " << g.browser;
    // A guarded command makes no child.
    Window->TheType = btItem;
    EXPECT_FALSE(Window->ChildCommand(btItem));
    EXPECT_EQ(Messages.Last(), "All elements are items");
}

TEST_F(Browsers, AChildOfTheSubsetBrowserReplacesItsListOthersOpenIt)
{
    const QList<int> e = AddMany(3, etItem);
    const int topic = Add("Topic");
    Open(btSubset, {e[0], topic, e[2]});
    // In a subset browser the child takes over the same window, so the main window is not asked to
    // open anything. The general browser below keeps its list and passes on last_child.sub.
    ASSERT_TRUE(Window->ChildCommand(btTopic));
    EXPECT_EQ(List(), std::vector<int32_t>{topic});
    EXPECT_EQ(Window->windowTitle(), "Subset elements (1 elements)");
    EXPECT_TRUE(Browse.OpenedSubsets.isEmpty());
    Window.reset();
    Open(btGeneral);
    ASSERT_TRUE(Window->ChildCommand(btTopic));
    EXPECT_EQ(Browse.OpenedSubsets, QStringList{Path("last_child.sub")});
}

TEST_F(Browsers, TheArticlesChildFromTheMenuKeepsTopLevelArticlesOnly)
{
    const int item = Add("Item", etItem);
    const int article = Add("Article");
    const int extract = Add("Extract", etTopic, article);
    const int second = Add("Second article");
    const int itemExtract = Add("Item extract", etItem, article);
    Change(extract, [&](TItemInfo &r) { r.RootArticle = article; });
    Change(itemExtract, [&](TItemInfo &r) { r.RootArticle = article; });
    // Four ways to fail or pass the rule: a plain item is no article, and an extract is none
    // whether it is a topic or an item. The two topics without a root article remain.
    Open(btSubset, {item, article, extract, second, itemExtract});
    auto *action = Window->findChild<QAction *>(QStringLiteral("ChildArticles"));
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_EQ(List(), (std::vector<int32_t>{article, second}));
    EXPECT_EQ(ReadSubsetFile(Path("last_child.sub")), (std::vector<int32_t>{article, second}));
}

TEST_F(Browsers, TheCSVHistoryExportFromTheMenuWritesOneLinePerRepetition)
{
    const int item = Add("Capital", etItem);
    // Two repetitions chained newest first from the item's record.
    QFile history(Db->DatabasePath() + "/info/RepetitionHistory.dat");
    ASSERT_TRUE(history.open(QIODevice::ReadWrite | QIODevice::Append));
    // Record numbers count from 1, so the next one is the number of stored records plus 1. In an
    // empty file the older record gets 1 and the newer 2.
    const int first = int(history.size() / TRepHistRecord::Size) + 1;
    TRepHistRecord older, newer;
    ClearRepetitionRecord(older);
    older.ElNo = item;
    older.Repetitions = 1;
    // Dates are days with the time as a fraction, so 44246.75 falls on 2021-02-19. The hour 255
    // and the grade 9 of this record come out as empty fields in the export.
    older.RepDate = 44246.75;
    older.TheHour = 255;
    older.Grade = 9;
    newer = older;
    newer.Repetitions = 2;
    newer.RepDate = 44251.5;
    newer.TheHour = 12.25;
    newer.Grade = 4;
    newer.LastInterval = 5;
    newer.Lapses = 1;
    // The chain runs backwards in time: the element's record points to the newer repetition, and
    // that one to the older. The export follows it, so repetition 2 is written first.
    newer.Next = first;
    history.write(older.Write());
    history.write(newer.Write());
    history.close();
    Change(item, [&](TItemInfo &r) { r.RepHistPtr = first + 1; });

    TInstalledLauncher launcher;
    // The name is given with the extension TXT, yet the export writes history.csv: the extension
    // is replaced, not appended.
    Browse.TextSaveName = Db->GetReportPath() + "/history.TXT";
    Open(btSubset, {item});
    auto *action = Window->findChild<QAction *>(QStringLiteral("MIExportHistoryCSV"));
    ASSERT_NE(action, nullptr);
    action->trigger();
    const QString file = Db->GetReportPath() + "/history.csv";
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(written.readAll()).split("\r\n");
    // Seven pieces are four lines before the data, two repetitions and the empty rest after the
    // last line break. The repetitions therefore start at index 4.
    ASSERT_EQ(lines.size(), 7);
    const QString n = QString::number(item);
    EXPECT_EQ(lines[4], "1," + n + ",2,\"2021-02-24\",12.25,4,5,1,");
    EXPECT_EQ(lines[5], "2," + n + ",1,\"2021-02-19\",,,0,0,");
    EXPECT_EQ(launcher.OpenedFiles(), QStringList{file});
}

TEST_F(Browsers, CombinationsWithASubsetFile)
{
    const QList<int> e = AddMany(4);
    const QString b = Path("b.sub");
    WriteList(b, {e[1], e[3]});
    struct Case {
        TSubsetCombination combination;
        double ratio;
        std::vector<int32_t> result;
    };
    // With A as 0, 1, 1, 2 and B as 1, 3: adding brings just the missing 3, subtracting takes out
    // one of the two 1s, and intersecting keeps 1 once. Interspersing with ratio 0 puts B first
    // and then what is left of A.
    const Case cases[] = {
        {scAdd, 1, {e[0], e[1], e[1], e[2], e[3]}},
        {scSubtract, 1, {e[0], e[1], e[2]}},
        {scIntersect, 1, {e[1]}},
        {scIntersperse, 0, {e[1], e[3], e[0], e[2]}},
    };
    const QString folder = Db->DatabasePath() + "/subsets";
    for (const Case &c : cases) {
        // Opened again in each round, because combining replaces the browser's list with the
        // result. The list from before is kept in the file named after the combination.
        Open(btSubset, {e[0], e[1], e[1], e[2]});
        Window->CombineWithSubsetFile(c.combination, b, c.ratio);
        EXPECT_EQ(ReadSubsetFile(folder + "/" + CombinationWord(c.combination) + ".SUB"),
                  (std::vector<int32_t>{e[0], e[1], e[1], e[2]}))
            << c.combination;
        EXPECT_EQ(ReadSubsetFile(folder + "/results.sub"), c.result) << c.combination;
        EXPECT_EQ(List(), c.result) << c.combination;
    }
}

TEST_F(Browsers, FindingTitles)
{
    const int a = Add("Alpha");
    const int b = Add("beta gamma");
    const int c = Add("Gamma ray");
    Open(btSubset, {a, b, c});
    // The search starts below the current row, so repeating it walks from match to match: row 2,
    // then row 3. It does not wrap round at the end but reports that nothing was found and stays.
    Window->SetCurrentRow(1);
    Window->FindText("GAMMA");
    EXPECT_EQ(Window->CurrentRow(), 2);
    Window->FindText("gamma");
    EXPECT_EQ(Window->CurrentRow(), 3);
    Window->FindText("gamma");
    EXPECT_EQ(Messages.Last(), "Text not found\r\n\"gamma\"");
    EXPECT_EQ(Window->CurrentRow(), 3);
    // All titles: the matches become the subset browser's list.
    Window->FindAllTexts("a");
    EXPECT_EQ(List(), (std::vector<int32_t>{a, b, c}));
    // Finding all puts the matches in place of the list, so the browser shrinks to the one title
    // that contains the text.
    Window->FindAllTexts("ray");
    EXPECT_EQ(List(), std::vector<int32_t>{c});
}

TEST_F(Browsers, FindingTitlesMatchesLettersOfEveryScriptInAnyCase)
{
    // The searches start below the first row.
    const int first = Add("Anfang");
    const int german = Add("Übermaß");
    const int greek = Add("Σωκράτης und ΣΩΚΡΆΤΗΣ");
    const int russian = Add("в Москве");
    const std::vector<int32_t> all{first, german, greek, russian};
    // Covers the capital sharp s, the two small forms of sigma that share one capital, and
    // Cyrillic. The last case lacks the accent and must not match: case is ignored, but accents
    // are not.
    const struct {
        QString text;
        std::vector<int32_t> found;
    } cases[] = {
        {QStringLiteral("ÜBERMAẞ"), {german}},
        {QStringLiteral("σωκράτης"), {greek}},
        {QStringLiteral("МОСКВЕ"), {russian}},
        {QStringLiteral("σωκρατης"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Open(btSubset, all);
        Window->SetCurrentRow(1);
        Window->FindText(c.text);
        // Rows count from 1, hence the index plus 1. When nothing matches, the current row must
        // still be the first.
        const int row = c.found.empty() ? 1 : int(std::find(all.begin(), all.end(), c.found[0]) - all.begin()) + 1;
        EXPECT_EQ(Window->CurrentRow(), row);
        if (!c.found.empty()) {
            Window->FindAllTexts(c.text);
            EXPECT_EQ(List(), c.found);
        }
    }
}

} // namespace

namespace {

TEST_F(Browsers, HeaderClicksSortUnlessTheyDraggedAColumn)
{
    const QList<int> e = AddMany(3);
    Open(btSubset, {e[1], e[0], e[2]});
    Window->show();
    QHeaderView *header = Window->StringGrid1->horizontalHeader();
    const int column = Window->ColumnOf("ElNo");
    struct Case {
        int moves;
        std::vector<int32_t> list;
    };
    // The rounds build on each other in one window. The drag leaves both list and direction alone,
    // so the plain click sorts with the largest first, and four moves are still few enough to sort
    // again, now reversed.
    const Case cases[] = {
        {5, {e[1], e[0], e[2]}}, // a drag moving a column
        {0, {e[2], e[1], e[0]}},
        {4, {e[0], e[1], e[2]}}, // the second sort reverses
    };
    for (const Case &c : cases) {
        // The column may lie outside the visible part of the grid, where its position would give a
        // point that the header does not receive clicks for.
        Window->StringGrid1->scrollTo(Window->StringGrid1->model()->index(1, column));
        const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, at);
        for (int m = 0; m < c.moves; ++m) {
            // The moves stay on one point with the left button held. What counts is their number
            // and not a distance.
            QMouseEvent move(QEvent::MouseMove, QPointF(at), header->viewport()->mapToGlobal(QPointF(at)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(header->viewport(), &move);
        }
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        EXPECT_EQ(List(), c.list) << c.moves;
    }
}

TEST_F(Browsers, ACancelledCollectionOfKeysLeavesTheRestAtZero)
{
    // The list is long enough for collecting the keys to bring up the progress box, which a
    // handful of elements would not do.
    const QList<int> e = AddMany(520);
    std::vector<int32_t> list(e.begin(), e.end());
    Open(btSubset, list);
    // The user cancels as soon as the progress box shows.
    bool cancelled = false;
    QTimer timer;
    // Runs when the sort lets events through while it shows its progress, since the test itself is
    // waiting inside SortBrowser. Setting Quit is how the box tells the sort to stop.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<TProgressBox *>(w); box && box->isVisible() && !cancelled) {
                box->Quit = true;
                cancelled = true;
            }
    });
    timer.start(0);
    Window->SortBrowser(0, stOrd);
    timer.stop();
    ASSERT_TRUE(cancelled);
    // Keys were collected for the first positions only (the ordinals grow
    // with the list); the others kept 0 and sort after them.
    const std::vector<int32_t> sorted = List();
    // The sort puts the largest ordinal first, and the first element has the smallest of those
    // collected, so it comes last among them. Its position is thus the number of keys: with 100
    // collected it would stand at 100, and 420 elements would follow.
    const int keyed = int(std::find(sorted.begin(), sorted.end(), list.front()) - sorted.begin()) + 1;
    ASSERT_GT(keyed, 1);
    ASSERT_LT(keyed, 520);
    EXPECT_EQ(std::vector<int32_t>(sorted.begin(), sorted.begin() + keyed),
              std::vector<int32_t>(list.rend() - keyed, list.rend()));
    // The remaining elements all have the key 0, so their order among themselves is not fixed.
    // They are sorted before being compared with the untouched end of the list.
    std::vector<int32_t> rest(sorted.begin() + keyed, sorted.end());
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, std::vector<int32_t>(list.begin() + keyed, list.end()));
}

} // namespace
