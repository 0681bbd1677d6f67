// The browser's thumbnail view: the page geometry, the pictures drawn and
// kept, Escape, closing while drawing, and clicks.
#include "PictureElementWindow.h"
#include "contents/browser/Browser.h"
#include "contents/ElementSnapshot.h"
#include "contents/browser/BrowserThumbs.h"
#include "database/CollectionFixture.h"
#include "database/elements/ItemInfo.h"
#include "database/learning/SubsetFiles.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/widgets/StringGrid.h"
#include "support/Screenshots.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>

namespace {

TEST(ThumbGrid, PagesFitShrinkGrowOrScroll)
{
    const struct {
        int width, height, count;
        int cols, rows, w, h;
        bool fits;
    } cases[] = {
        {1200, 900, 9, 3, 4, 400, 300, true},   // three rows of three exactly
        {1200, 900, 4, 2, 3, 600, 450, true},   // fewer: larger thumbnails
        {1200, 900, 1, 1, 2, 1200, 900, true},  // one element fills the page
        {1200, 900, 5, 3, 4, 400, 300, true},   // shrunk to 2 x 2, grown back
        {1200, 900, 10, 4, 5, 300, 225, true},  // more: smaller thumbnails
        {1200, 900, 30, 4, 5, 300, 225, false}, // still more: scrolling
        {300, 900, 40, 1, 5, 300, 225, false},  // narrower than one column
    };
    for (const auto &c : cases) {
        const TThumbGrid g = ComputeThumbGrid(c.width, c.height, 0.75, c.count);
        EXPECT_EQ(QList<int>({g.Cols, g.Rows, g.W, g.H}), QList<int>({c.cols, c.rows, c.w, c.h})) << c.count;
        EXPECT_EQ(g.Fits, c.fits) << c.count;
    }
    const TThumbGrid scroll = ComputeThumbGrid(1200, 900, 0.75, 30);
    EXPECT_EQ(scroll.SmallChange(), 4);
    EXPECT_EQ(scroll.LargeChange(), 16);
    // One row of one: the large step is still one more than the small one.
    TThumbGrid single;
    single.Cols = 1;
    single.Rows = 1;
    EXPECT_EQ(single.LargeChange(), 2);
}

class BrowserThumbs : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        FOldLevel = QuorvalenLevel();
        SetQuorvalenLevel(levProfessional);
        FOldDelay = TBrowser::ThumbDelayMs;
        TBrowser::ThumbDelayMs = 0;
        OpenBrowserTypes = 0;
    }
    void TearDown() override
    {
        if (Window)
            Window->ThumbDrawing = false;
        Window.reset();
        TBrowser::ThumbDelayMs = FOldDelay;
        SetQuorvalenLevel(FOldLevel);
        OpenBrowserTypes = 0;
    }
    // A browser over n new topics (the listed ones in deleted are deleted)
    // with a page of 800 x 600.
    TBrowser *Open(int n, const QList<int> &deleted = {})
    {
        std::vector<int32_t> list;
        for (int i = 1; i <= n; ++i) {
            const int e = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
            Db->SetTitle(e, QString("Topic %1").arg(i));
            list.push_back(e);
        }
        // Deleted last, so that no new element takes a deleted one's record.
        for (const int i : deleted) {
            TItemInfo r;
            Db->GetItemInfo(list[size_t(i - 1)], r);
            r.EStatus = esDeleted;
            Db->SetItemInfo(list[size_t(i - 1)], r);
        }
        TBrowserParameters params;
        params.SubsetFile = Db->GetSubsetPath() + "/thumbs.sub";
        WriteSubsetFile(params.SubsetFile, list);
        Elements = QList<int>(list.begin(), list.end());
        Window = std::make_unique<TBrowser>(nullptr);
        Window->OpenList(btSubset, params);
        Window->ThumbPanel->resize(800, 600);
        Window->SetCurrentRow(1);
        return Window.get();
    }
    // The elements shown for pictures (the window reports that it does not
    // exist, so the current row's element is not shown again at the end).
    QList<int> Captures() const { return ElWind.ShownElements; }
    QList<int> Captured() const
    {
        QList<int> rows;
        for (int i = 0; i < Window->ThumbsArray.size(); ++i)
            if (!Window->ThumbsArray[i].isNull())
                rows << i + 1;
        return rows;
    }

    TPictureElementWindow ElWind;
    std::unique_ptr<TBrowser> Window;
    QList<int> Elements;
    TQuorvalenLevel FOldLevel = levProfessional;
    int FOldDelay = 0;
};

TEST_F(BrowserThumbs, EachLiveElementIsPicturedOnceAndDeletedOnesAreMarked)
{
    TBrowser *b = Open(5, {3});
    b->ToggleThumbView();
    EXPECT_TRUE(b->ThumbsShown());
    EXPECT_TRUE(b->StringGrid1->isHidden());
    // Five elements on 800 x 600: three columns of 266 x 200, no scroll bar.
    EXPECT_EQ(QList<int>({b->ThumbCols, b->ThumbW, b->ThumbH}), QList<int>({3, 266, 200}));
    EXPECT_TRUE(b->ScrollBar1->isHidden());
    EXPECT_EQ(Captured(), QList<int>({1, 2, 4, 5}));
    EXPECT_EQ(ElWind.ShownElements.mid(0, 4), QList<int>({Elements[0], Elements[1], Elements[3], Elements[4]}));
    // The picture of row 2 shows its element's colour inside its cell.
    const QImage &page = b->ThumbCanvas->Picture;
    EXPECT_EQ(page.pixel(266 + 20, 20), TPictureElementWindow::ColourOf(Elements[1]).rgb());
    // The deleted element's cell holds its text in blue and no picture.
    bool blue = false;
    for (int x = 2 * 266 + 30; x < 3 * 266 - 5 && !blue; ++x)
        for (int y = 20; y < 60 && !blue; ++y)
            blue = page.pixel(x, y) == QColor(Qt::blue).rgb();
    EXPECT_TRUE(blue);
    KeepScreenshot(b->ThumbPanel, "t5_thumbnails");

    // Drawn again: the cache serves every picture.
    ElWind.ShownElements.clear();
    b->DrawThumbs();
    EXPECT_TRUE(Captures().isEmpty());

    // A dropped picture is taken again; a row without one changes nothing.
    b->DropThumb(2);
    EXPECT_EQ(Captured(), QList<int>({1, 2, 4, 5}));
    EXPECT_EQ(Captures().mid(Captures().size() - 1), QList<int>({Elements[1]}));
    b->DropThumb(9);
    EXPECT_EQ(Captured(), QList<int>({1, 2, 4, 5}));

    // A click selects the row under it; Close returns to the grid.
    b->ThumbClick(QPoint(300, 250));
    EXPECT_EQ(b->CurrentRow(), 5);
    b->CloseClick();
    EXPECT_FALSE(b->ThumbsShown());
    EXPECT_FALSE(b->StringGrid1->isHidden());

    // A refresh frees the cache.
    b->RefreshBrowserSelect(rsNone);
    EXPECT_TRUE(Captured().isEmpty());
}

TEST_F(BrowserThumbs, EscapeReturnsToTheGridKeepingWhatWasCapturedAndClosingWaits)
{
    TBrowser *b = Open(6);
    bool closed = true;
    ElWind.OnShow = [&](int element) {
        if (element == Elements[1]) {
            closed = b->close();
            QCoreApplication::postEvent(b, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
    };
    b->ToggleThumbView();
    EXPECT_FALSE(closed);
    EXPECT_FALSE(b->ThumbDrawing);
    EXPECT_FALSE(b->ThumbsShown());
    EXPECT_EQ(Captured(), QList<int>({1, 2}));

    ElWind.OnShow = nullptr;
    ElWind.ShownElements.clear();
    b->ToggleThumbView();
    EXPECT_EQ(Captured(), QList<int>({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Captures(), Elements.mid(2));
}

TEST_F(BrowserThumbs, AListLongerThanThePageScrolls)
{
    TBrowser *b = Open(30);
    b->ToggleThumbView();
    ASSERT_FALSE(b->ScrollBar1->isHidden());
    EXPECT_EQ(b->ScrollBar1->minimum(), 1);
    EXPECT_EQ(b->ScrollBar1->maximum(), 30);
    EXPECT_EQ(b->ScrollBar1->singleStep(), b->ThumbCols);
    EXPECT_EQ(b->ScrollBar1->pageStep(), (b->ThumbRows - 1) * b->ThumbCols);
    b->ScrollBar1->setValue(10);
    EXPECT_EQ(b->CurrentRow(), 10);
    b->ThumbClick(QPoint(1, 1));
    EXPECT_EQ(b->CurrentRow(), 10);
    // An empty list shows no thumbnails.
    Window.reset();
    TBrowser *empty = Open(0);
    empty->ToggleThumbView();
    EXPECT_FALSE(empty->ThumbsShown());
}

} // namespace
