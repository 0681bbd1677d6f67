// The element map: which elements it shows, where their boxes go, what a
// click does, and what drawing leaves in the picture.
#include "PictureElementWindow.h"
#include "contents/History.h"
#include "contents/concepts/ConceptMap.h"
#include "database/CollectionFixture.h"
#include "database/elements/ItemInfo.h"

#include <QDir>
#include <QPainter>
#include "support/Screenshots.h"

namespace {

// BoxDelayMs is static and would keep its value into later tests, so it is set to 0 for each test
// here and put back afterwards.
class ConceptMap : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        FOldDelay = TConceptMapForm::BoxDelayMs;
        TConceptMapForm::BoxDelayMs = 0;
    }
    void TearDown() override { TConceptMapForm::BoxDelayMs = FOldDelay; }
    int Add(int parent, const QString &title)
    {
        const int e = Db->AddNewElement(-1, parent, dmOnNode, etTopic);
        Db->SetTitle(e, title);
        return e;
    }
    // Whole-number middle of a box, used both as a place to click and as a pixel to look at.
    static QPoint Centre(const TCorsRecord &r) { return {r.X + r.W / 2, r.Y + r.H / 2}; }
    int FOldDelay = 0;
};

TEST_F(ConceptMap, FiveElementsAt1200PixelsSitOnARingStartingAboveTheCentre)
{
    // The last element of the list is the centre; the others go round it clockwise from the top.
    const QList<int> elements{11, 12, 13, 14, 15};
    QList<QLine> lines;
    const auto still = [] { return 0.0; };
    const QList<TCorsRecord> boxes = LayoutConceptMap(elements, 1200, 800, 0.75, still, &lines);
    // Ring boxes 283 x 212 less margins of 57 and 42; radius 0.7744 of the
    // half-sizes; the centre box a third of the width with the margins.
    const QList<TCorsRecord> expected{{11, 516, 26, 169, 128, true},
                                      {12, 981, 336, 169, 128, true},
                                      {13, 516, 646, 169, 128, true},
                                      {14, 51, 336, 169, 128, true},
                                      {15, 343, 258, 514, 384, true}};
    EXPECT_EQ(boxes, expected);
    // One line for each ring box, from the centre to the middle of the box. For the first, 400 *
    // 0.7744 rounds to 310 and 400 - 310 = 90; its corner is then 600 - 141 + 57 = 516 and 90 -
    // 106 + 42 = 26.
    EXPECT_EQ(lines, QList<QLine>({{600, 400, 600, 90}, {600, 400, 1065, 400}, {600, 400, 600, 710}, {600, 400, 135, 400}}));

    // The jitter moves odd boxes in and even boxes out.
    const auto full = [] { return 0.999999; };
    const QList<TCorsRecord> jittered = LayoutConceptMap(elements, 1200, 800, 0.75, full);
    // The first box's middle comes down from 90 to 118, nearer the centre at 400; the second's
    // goes out from 1065 to 1106.
    EXPECT_EQ(jittered[0].Y, 118 - 106 + 42);
    EXPECT_EQ(jittered[1].X, 1106 - 141 + 57);
    // A lone centre.
    EXPECT_EQ(LayoutConceptMap({7}, 1200, 800, 0.75, still).size(), 1);
}

TEST_F(ConceptMap, ContentMapsShowChildrenOrTheParentsFamilyAndAtMostTenAroundTheCentre)
{
    const int parent = Add(1, "Parent");
    const int a = Add(parent, "A"), b = Add(parent, "B"), leaf = Add(parent, "Leaf");
    // Children come in tree order and the centre last, as LayoutConceptMap expects.
    EXPECT_EQ(CollectMapElementList(*Db, parent, mtContent, 11), QList<int>({a, b, leaf, parent}));
    // An element without children shows its parent and all the parent's children. The leaf is one
    // of these and also the centre, so it is listed twice.
    EXPECT_EQ(CollectMapElementList(*Db, leaf, mtContent, 11), QList<int>({parent, a, b, leaf, leaf}));
    const int many = Add(1, "Many");
    QList<int> children;
    for (int i = 0; i < 25; ++i)
        children << Add(many, QString("Child %1").arg(i));
    // The limit of 11 includes the centre, which leaves room for the first ten of the 25 children.
    EXPECT_EQ(CollectMapElementList(*Db, many, mtContent, 11), children.mid(0, 10) + QList<int>{many});
}

TEST_F(ConceptMap, AConceptMapAddsItsCentreToTheHistory)
{
    const int e = Add(1, "Linked");
    ASSERT_TRUE(Db->HistoryQueue);
    const int before = Db->HistoryQueue->BackCount();
    EXPECT_EQ(CollectMapElementList(*Db, e, mtConcept, 11), QList<int>({e}));
    EXPECT_EQ(Db->HistoryQueue->BackCount(), before + 1);
    // The newest entry is found at the index equal to the count.
    EXPECT_EQ(Db->HistoryQueue->BackItem(Db->HistoryQueue->BackCount()), e);
}

TEST_F(ConceptMap, ClicksRecentreTheCentreGoesUpAndDeletedElementsOnlyBeep)
{
    const int parent = Add(1, "Parent");
    const int a = Add(parent, "A"), gone = Add(parent, "Gone");
    Add(a, "A child");
    TItemInfo record;
    Db->GetItemInfo(gone, record);
    // Only the status is changed, so the element stays among the parent's children and still gets
    // a box.
    record.EStatus = esDeleted;
    Db->SetItemInfo(gone, record);
    ASSERT_TRUE(Db->IsDeleted(gone));

    TConceptMapForm form(mtContent);
    form.TheMap->resize(1200, 800);
    form.CollectMapElements(parent);
    form.PaintMap();
    // A at 0, Gone at 1 and the centre, Parent, last; A's own child is a level too deep to appear.
    ASSERT_EQ(form.CorsArray.size(), 3);
    EXPECT_TRUE(form.Painted);
    EXPECT_EQ(form.windowTitle(), "Content Map: Parent");
    // The drawn boxes: the deleted one black, the others framed in red.
    EXPECT_EQ(form.Picture().pixelColor(Centre(form.CorsArray[1])), QColor(Qt::black));
    // On the left edge, 20 pixels below the corner, where only the frame is drawn.
    EXPECT_EQ(form.Picture().pixelColor(form.CorsArray[0].X, form.CorsArray[0].Y + 20), QColor(Qt::red));
    // The deleted element is never shown for a picture, and the centre is drawn last.
    EXPECT_EQ(Doubles.ElementWindow.ShownElements, QList<int>({a, parent}));

    form.MapClick(Centre(form.CorsArray[1]), Qt::NoModifier);
    EXPECT_EQ(form.Beeps, 1);
    EXPECT_EQ(form.CenterElement, parent);
    // No box covers the corner, so this click changes nothing.
    form.MapClick({0, 0}, Qt::NoModifier);
    EXPECT_EQ(form.CenterElement, parent);

    form.MapClick(Centre(form.CorsArray[0]), Qt::NoModifier);
    EXPECT_EQ(form.CenterElement, a);
    // The click on A laid out a new map, so the box is read again from CorsArray; its last one is
    // now A, whose parent becomes the centre.
    form.MapClick(Centre(form.CorsArray.last()), Qt::NoModifier);
    EXPECT_EQ(form.CenterElement, parent);
    EXPECT_EQ(form.windowTitle(), "Content Map: Parent");

    Doubles.ElementWindow.ShownElements.clear();
    // With Ctrl the click closes the map as accepted and shows the element, and the centre stays.
    // The list was cleared because drawing the maps had filled it.
    form.MapClick(Centre(form.CorsArray[0]), Qt::ControlModifier);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.CenterElement, parent);
    EXPECT_EQ(Doubles.ElementWindow.ShownElements, QList<int>({a}));
}

TEST_F(ConceptMap, EachBoxHoldsTheElementWindowsPictureOfItsElement)
{
    TPictureElementWindow window;
    const int parent = Add(1, "Rivers of Europe");
    QList<int> children;
    for (const char *name : {"Danube", "Rhine", "Elbe", "Vistula", "Loire", "Po"})
        children << Add(parent, name);
    TConceptMapForm form(mtContent);
    form.resize(1200, 860);
    form.TheMap->resize(1200, 800);
    form.CollectMapElements(parent);
    form.PaintMap();
    // Six children and the centre; the loop checks the centre box as well.
    ASSERT_EQ(form.CorsArray.size(), 7);
    for (int i = 0; i < form.CorsArray.size(); ++i) {
        const TCorsRecord &r = form.CorsArray[i];
        // Inside the frame, away from the number written in the middle.
        EXPECT_EQ(form.Picture().pixel(r.X + r.W / 2, r.Y + r.H - 25), TPictureElementWindow::ColourOf(r.ElementNo).rgb())
            << i;
    }
    form.TheMap->Picture.save(QDir::tempPath() + "/t5_concept_map.png");
    KeepScreenshot(form.TheMap, "t5_concept_map");
}

} // namespace
