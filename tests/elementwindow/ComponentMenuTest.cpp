// The component menu by component type, the answer toggle, component colours
// and shape fills, and the painting of the element canvas.
#include "support/Screenshots.h"
#include "elementwindow/ElWindFixture.h"
#include "elementwindow/editing/ComponentMenuRules.h"
#include "platform/widgets/KeyDispatcher.h"
#include "platform/widgets/PaintBox.h"
#include "components/images/Image.h"
#include "components/images/ImageGeometry.h"
#include "registries/media/ImageRegistry.h"
#include "support/ScriptedAnswerer.h"

#include <QAction>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// One row of the table below. Visible and Enabled are checked separately, so a hidden item still
// has an expected Enabled value: MIDeleteFile on a ctText row is hidden yet enabled.
struct MenuCase {
    TComponentType Type;
    const char *Item;
    bool Visible;
    bool Enabled;
};

} // namespace

// Each row is judged from the component's type alone. All other facts keep their defaults, so a
// changed default in TComponentMenuFacts can break rows here without any change to the menu rules.
TEST(ComponentMenuRules, ItemsFollowTheComponentsType)
{
    const MenuCase cases[] = {
        {ctText, "MICopyCutPaste", true, true},    {ctText, "MIViewSource", true, true},
        {ctText, "MIWebSearch", true, true},       {ctText, "MIDeleteFile", false, true},
        {ctText, "MIImport", false, true},         {ctText, "MIFontLink", true, false},
        {ctText, "MIReading", true, true},         {ctImage, "MIImage", true, true},
        {ctImage, "MICompColor", false, true},     {ctImage, "MIViewSource", false, true},
        {ctSound, "MIPlayAt", true, true},         {ctSound, "MIRecorderPanel", true, true},
        {ctVideo, "MIRecorderPanel", true, false},      {ctHTM, "MIDeleteProcessed", true, true},
        {ctRTF, "MIDeleteProcessed", true, false}, {ctHTM, "MIBrowserMenu", true, true},
        {ctRect, "MIShape", true, true},           {ctText, "MIShape", false, true},
        {ctSpell, "MIAnswer", true, false},        {ctSpell, "MIDisplayAt", true, false},
        {ctScript, "MIStopText", true, true},      {ctBinary, "MIStopText", true, false},
        {ctScript, "MILinkMember", true, true},    {ctRect, "MILinkMember", false, true},
        {ctOLE, "MIInsertOLE", true, true},        {ctEllipse, "MIPlayOnClick", true, true},
        {ctSound, "MIPlayOnClick", false, true},
    };
    for (const MenuCase &c : cases) {
        // Made afresh for each row, so nothing set for one type carries over to the next.
        TComponentMenuFacts facts;
        facts.Type = c.Type;
        const TMenuItemState s = ComponentMenuItem(QLatin1String(c.Item), facts);
        EXPECT_EQ(s.Visible, c.Visible) << c.Item << " type " << int(c.Type);
        EXPECT_EQ(s.Enabled, c.Enabled) << c.Item << " type " << int(c.Type);
    }
}

TEST(ComponentMenuRules, CaptionsAndChecksTellTheComponentsRoles)
{
    // One facts object serves the whole test and its fields pile up: the ctText checks below run
    // with MCT, ClickPlay, Answer and FontsExist all set together.
    TComponentMenuFacts facts;
    facts.Type = ctVideo;
    EXPECT_EQ(ComponentMenuItem("MISoundVideo", facts).Caption, "&Video");
    facts.Type = ctSound;
    EXPECT_EQ(ComponentMenuItem("MISoundVideo", facts).Caption, "&Sound");
    facts.Type = ctText;
    facts.MCT = mctCorrect;
    facts.ClickPlay = 3;
    facts.Answer = true;
    facts.FontsExist = true;
    EXPECT_EQ(ComponentMenuItem("MIMCT", facts).Caption, "MC&T (Correct)");
    EXPECT_EQ(ComponentMenuItem("MIPlayOnClick", facts).Caption, "P&lay 3 On Click");
    EXPECT_TRUE(ComponentMenuItem("MIAnswer", facts).Checked);
    EXPECT_TRUE(ComponentMenuItem("MILinkFont", facts).Enabled);
    // Zero is shown as the word None, not as the digit.
    facts.ClickPlay = 0;
    EXPECT_EQ(ComponentMenuItem("MIPlayOnClick", facts).Caption, "P&lay None On Click");
}

TEST(CanvasRules, BackgroundPicturesAreTiledCentredOrStretched)
{
    // The style is a variable because BackgroundPlacements may change it through the argument. It
    // must be set again before a call that relies on it.
    TBackgroundStyle style = bsTile;
    const QVector<QRect> tiles = BackgroundPlacements(QSize(100, 50), QSize(250, 120), style);
    // A width of 250 takes three columns of 100 and a height of 120 takes three rows of 50, which
    // makes nine tiles. The last keeps its full size at (200, 100) and reaches past the canvas, so
    // tiles are not clipped.
    ASSERT_EQ(tiles.size(), 9);
    EXPECT_EQ(tiles.last(), QRect(200, 100, 100, 50));
    style = bsCenter;
    // Half of what is left over on each side: (250 - 100) / 2 = 75 and (120 - 50) / 2 = 35.
    EXPECT_EQ(BackgroundPlacements(QSize(100, 50), QSize(250, 120), style), QVector<QRect>{QRect(75, 35, 100, 50)});
    style = bsTopLeft;
    EXPECT_EQ(BackgroundPlacements(QSize(100, 50), QSize(250, 120), style), QVector<QRect>{QRect(0, 0, 100, 50)});
    // A picture without a size can only be stretched, and the style says so.
    for (TBackgroundStyle s : {bsTile, bsCenter}) {
        // Set inside the loop because the previous round left bsStretch in the variable.
        style = s;
        EXPECT_EQ(BackgroundPlacements(QSize(0, 50), QSize(250, 120), style), QVector<QRect>{QRect(0, 0, 250, 120)});
        EXPECT_EQ(style, bsStretch);
    }
}

TEST(CanvasRules, MarksSurroundTheComponentAtTheirOffset)
{
    // The arguments are the mark, then x, y, width and height. Mark 1 lies 7 pixels out: 10 - 7 =
    // 3 and 20 - 7 = 13 at the top left, 10 + 30 + 7 = 47 and 20 + 40 + 7 = 67 at the bottom
    // right. Mark 3 lies 3 pixels out. QRect counts both corner points as inside, so the expected
    // values are written as corners rather than as a size.
    EXPECT_EQ(ComponentMarkRect(1, 10, 20, 30, 40), QRect(QPoint(3, 13), QPoint(47, 67)));
    EXPECT_EQ(ComponentMarkRect(3, 10, 20, 30, 40), QRect(QPoint(7, 17), QPoint(43, 63)));
    // Mark 0 stands for no mark, and 5 is a number without a rectangle; both give a null one.
    EXPECT_TRUE(ComponentMarkRect(0, 10, 20, 30, 40).isNull());
    EXPECT_TRUE(ComponentMarkRect(5, 10, 20, 30, 40).isNull());
}

// Fixture for the tests that need a real window. Show opens an element with the given components,
// which are then addressed by numbers starting at 1.
class ComponentMenu : public ElWindFixture {
protected:
    // The base SetUp has to run first, since Form is used right after it. The window is shown
    // because Qt reports a child widget as visible only when its window is.
    void SetUp() override
    {
        ElWindFixture::SetUp();
        Form->show();
    }
    // Stores the components in a new topic before the window opens it, and returns the element's
    // number for tests that load it again.
    int Show(const QList<TComp> &comps)
    {
        const int e = AddTopic();
        GiveComponents(e, comps);
        W().NewElement(e);
        return e;
    }
    // Finds a menu action by its object name; the result is null when there is none of that name.
    QAction *Item(const char *name) { return Form->ComponentMenu->findChild<QAction *>(QLatin1String(name)); }
    // An element whose image component (300 x 50 pixels) shows a picture of
    // one colour and of the size.
    int ShowPicture(QSize size = QSize(300, 50))
    {
        const int e = Show({{ctImage, {}}});
        // The counter gives each picture its own file and registry name, so a test can call this
        // more than once.
        const QString name = QStringLiteral("picture %1").arg(++FPictures);
        const int member = Db->ImageRegistry->ImportFile(Picture(name + QStringLiteral(".png"), size), name);
        // An EXPECT, because the fatal ASSERT macros return without a value and cannot be used in
        // a function that returns an int.
        EXPECT_GT(member, 0);
        W().SetComponentItem(1, member, rtImage);
        return e;
    }

private:
    // Starts at 0 in each test, since GoogleTest builds a new fixture object for every one.
    int FPictures = 0;
};

TEST_F(ComponentMenu, ItsKeysRunItsCommandsWhileTheMenuIsClosed)
{
    Show({}); // no component: each command finds nothing to act on
    const struct {
        const char *name, *key;
    } cases[] = {{"MILinkMember", "Ctrl+Shift+K"}, {"MIRenameMember", "Alt+R"}, {"MIImport", "Ctrl+Q"},
                 {"MIViewSource", "Ctrl+Shift+F6"}, {"MIWebSearch", "Ctrl+F3"}};
    for (const auto &c : cases) {
        QAction *a = Item(c.name);
        ASSERT_NE(a, nullptr) << c.name;
        const QKeySequence key(QLatin1String(c.key));
        EXPECT_EQ(a->shortcut(), key) << c.name;
        // The spy must exist before the key is dispatched, as it counts only signals sent after
        // its creation.
        QSignalSpy ran(a, &QAction::triggered);
        // The press is built from the first chord of the shortcut and handed straight to the
        // dispatcher, so the test does not depend on which widget has the focus.
        QKeyEvent press(QEvent::KeyPress, key[0].key(), key[0].keyboardModifiers());
        EXPECT_TRUE(Form->Keys()->Dispatch(press)) << c.key;
        EXPECT_EQ(ran.count(), 1) << c.key;
    }
}

TEST_F(ComponentMenu, NoMenuOpensWithoutComponents)
{
    Show({});
    // Component 1 does not exist here; both ways of opening the menu must cope with that and leave
    // it closed.
    W().OpenComponentMenu(1, 0, 0);
    W().MIComponentMenuClick();
    EXPECT_FALSE(Form->ComponentMenu->isVisible());
    EXPECT_FALSE(W().ComponentMenuPopup());
}

TEST_F(ComponentMenu, APlainTextsMenuShowsItsItemsOnly)
{
    Show({{ctImage, {}}, {ctText, QStringLiteral("a text")}});
    // Component 2 is opened while component 1 is an image. The menu must make 2 the current
    // component and follow its type, which is why MIImage is expected to be hidden.
    W().OpenComponentMenu(2, 0, 0);
    EXPECT_TRUE(Form->ComponentMenu->isVisible());
    EXPECT_EQ(W().TheCurrentComponent, 2);
    for (const char *shown : {"MICopyCutPaste", "MIViewSource", "MIWebSearch", "MICompColor"})
        EXPECT_TRUE(Item(shown)->isVisible()) << shown;
    for (const char *hidden : {"MIDeleteFile", "MIImport", "MIImage"})
        EXPECT_FALSE(Item(hidden)->isVisible()) << hidden;
    // Both pictures are taken while the menu is still open, so hiding it has to come last.
    KeepScreenshot(Form->ComponentMenu, QStringLiteral("component_menu"));
    KeepScreenshot(Form.get(), QStringLiteral("element_window"));
    Form->ComponentMenu->hide();
}

TEST_F(ComponentMenu, AnswerTwiceRestoresTheDisplayAtSet)
{
    // The value is 0xEB: the low five bits hold 0x0B and the top three are all set.
    const TShowTime question = 0xE0 | 0x0B;
    const int e = Show({{ctText, QStringLiteral("q"), question}});
    W().TheCurrentComponent = 1;
    W().MIAnswerClick();
    EXPECT_TRUE(W().ComponentData->IsAnswer(1));
    // After the first command only the low five bits are compared, because the upper ones may
    // differ while the component is an answer. The second command must bring back the whole value.
    EXPECT_EQ(W().ComponentData->GetShowTime(1) & 0x1F, 0x0B);
    EXPECT_NE(W().ModifyStatus & ModifyFlags(modSource), 0);
    W().MIAnswerClick();
    EXPECT_EQ(W().ComponentData->GetShowTime(1), question);
    W().SaveComponents();
    // A second data object reads the element from the collection, so the check covers what was
    // saved and not what the window holds in memory.
    auto d = NewComponentData(Db.get());
    d->Load(e);
    EXPECT_EQ(d->GetShowTime(1), question);
    d->DisposeData();
}

TEST_F(ComponentMenu, ATransparentShapeKeepsItsBrush)
{
    Show({{ctRect, {}}});
    W().ComponentData->SetColor(1, 0x123456);
    W().SetShapeBrush(1, bsDiagCross);
    // Cleared after the colour and brush are prepared, so that the modTemplate flag checked at the
    // end can only come from MIDefaultColorClick.
    W().ModifyStatus = 0;
    W().TheCurrentComponent = 1;
    W().MIDefaultColorClick();
    // A colour of -1 means the component has none of its own. The brush is stored apart from it
    // and must survive the change.
    EXPECT_EQ(W().ComponentData->GetColor(1), -1);
    EXPECT_EQ(W().ComponentData->GetBrush(1), bsDiagCross);
    EXPECT_NE(W().ModifyStatus & ModifyFlags(modTemplate), 0);
}

TEST_F(ComponentMenu, DefaultColorSwitchesBetweenOwnAndElementColour)
{
    Show({{ctText, QStringLiteral("t")}});
    W().TheCurrentComponent = 1;
    W().ComponentData->SetColor(1, 0x00FF00);
    // The first command drops the component's own colour, leaving -1 and a transparent component.
    // The second gives it the window's colour as its own.
    W().MIDefaultColorClick();
    EXPECT_EQ(W().ComponentData->GetColor(1), -1);
    EXPECT_TRUE(W().ComponentData->GetTransparent(1));
    W().MIDefaultColorClick();
    EXPECT_EQ(W().ComponentData->GetColor(1), W().ScrollBoxColor());
}

TEST_F(ComponentMenu, MarksArePaintedAroundTheComponent)
{
    Show({{ctText, QStringLiteral("t")}});
    int x, y, w, h;
    W().GetCors(1, x, y, w, h);
    // Five pixels left of the component, at half its height. Mark 1 starts seven pixels out, so
    // this point lies between the mark's outer edge and the component.
    const QPoint outside(x - 5, y + h / 2);
    // Read before marking, so the last check can tell that removing the mark brings back exactly
    // what was painted there.
    const QRgb before = Form->PaintBox1->Canvas().pixel(outside);
    W().MarkComponent(1, 1);
    // Compared as QColor because its constructor from a QRgb ignores the alpha byte; only red,
    // green and blue count.
    EXPECT_EQ(QColor(Form->PaintBox1->Canvas().pixel(outside)), QColor(Qt::red));
    W().MarkComponent(1, 0);
    EXPECT_EQ(Form->PaintBox1->Canvas().pixel(outside), before);
}

TEST_F(ComponentMenu, AShapeOfAnotherTypeIsRefused)
{
    Show({{ctText, QStringLiteral("t")}});
    // The component is a text, so the call must leave its brush at bsSolid.
    W().SetShapeBrush(1, bsCross);
    EXPECT_EQ(W().ComponentData->GetBrush(1), bsSolid);
}

TEST_F(ComponentMenu, AColourEqualToTheWindowsIsStoredAsNone)
{
    Show({{ctText, QStringLiteral("t")}, {ctText, QStringLiteral("u")}});
    // The window's own colour is passed in as a plain RGB value, and must still be recognised and
    // stored as -1. The green given to component 2 differs from it and is kept.
    W().SetColor(1, ColorToRGB(W().ScrollBoxColor()), ModifyFlags(modTemplate));
    W().SetColor(2, 0x00FF00, ModifyFlags(modTemplate));
    EXPECT_EQ(W().ComponentData->GetColor(1), -1);
    EXPECT_EQ(W().ComponentData->GetColor(2), 0x00FF00);
    EXPECT_FALSE(W().ComponentData->GetTransparent(2));
}

TEST_F(ComponentMenu, BoldOnAPlainTextChangesTheDefaultFontOnlyWhileEditing)
{
    Show({{ctText, QStringLiteral("t")}});
    W().TheCurrentComponent = 1;
    const TFont before = Db->QuestionFont;
    ASSERT_FALSE(before.Style.Contains(fsBold));
    // Style 0 is bold. The text is not being edited yet, so the command must leave the default
    // font alone.
    W().SwapFontStyle(0);
    EXPECT_EQ(Db->QuestionFont, before);
    // From here the same command acts on QuestionFont, and the control on screen must take the new
    // font as well.
    W().SetState(1, stEdit);
    W().SwapFontStyle(0);
    EXPECT_TRUE(Db->QuestionFont.Style.Contains(fsBold));
    EXPECT_EQ(Db->QuestionFont.Name, before.Name);
    EXPECT_TRUE(W().Object(1)->font().bold());
}

TEST_F(ComponentMenu, EachFontStyleCommandTurnsItsStyleOnThenOff)
{
    Show({{ctText, QStringLiteral("t")}});
    W().TheCurrentComponent = 1;
    W().SetState(1, stEdit);
    // The order matters: an entry's index is the number SwapFontStyle takes for that style.
    const TFontStyle styles[] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
    for (int s = 0; s < 4; ++s) {
        // Taken anew in each round, so the comparison after the second command covers the whole
        // style set and not just the one style.
        const TFont before = Db->QuestionFont;
        ASSERT_FALSE(before.Style.Contains(styles[s])) << s;
        W().SwapFontStyle(s);
        EXPECT_TRUE(Db->QuestionFont.Style.Contains(styles[s])) << s;
        W().SwapFontStyle(s);
        EXPECT_EQ(Db->QuestionFont.Style, before.Style) << s << ": the second command takes the style off";
    }
}

TEST_F(ComponentMenu, BoldOnARichTextWithoutSelectionBoldsItAll)
{
    Show({{ctRTF, {}}});
    QTextEdit *edit = W().RichEdit(1);
    ASSERT_NE(edit, nullptr);
    edit->setPlainText(QStringLiteral("one two"));
    W().TheCurrentComponent = 1;
    // The control has no selection and is not in the editing state, yet the command must work on
    // the whole text.
    W().SwapFontStyle(0);
    QTextCursor c(edit->document());
    // QTextCursor::charFormat describes the character before the cursor, so positions 1 and 7 test
    // the first and the last letter of the seven characters.
    for (int at : {1, 7}) {
        c.setPosition(at);
        EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold) << at;
    }
}

TEST_F(ComponentMenu, TrimsAreStoredInUnitsOfAQuarterPercentWithinTheirLimits)
{
    Show({{ctImage, {}}});
    // L, T, R and B are percentages of the picture; Units holds the stored values in the same
    // order.
    struct Case {
        double L, T, R, B;
        int Units[4];
    };
    // A full side is 250 units, so one percent is 2.5: 10 % becomes 25 and 50 % becomes 125. In
    // the first row 99.5 % would be 248.75, but the left side is held at 248, and 120 % on the
    // right is cut to 250. In the second row -5 on the left becomes 0, while -1 on the right
    // becomes the full 250.
    const Case cases[] = {
        {99.5, 0, 120, 100, {248, 0, 250, 250}},
        {-5, 10, -1, 50, {0, 25, 250, 125}},
    };
    for (const Case &c : cases) {
        W().SetTrimPercent(1, c.L, c.T, c.R, c.B);
        int u[4];
        W().ComponentData->GetTrim(1, u[0], u[1], u[2], u[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(u[i], c.Units[i]) << c.L << " side " << i;
    }
}

TEST_F(ComponentMenu, ZoomsNestWithinTheShownPart)
{
    Show({{ctImage, {}}});
    W().SetTrimPercent(1, 10, 0, 60, 100);
    // The new area is given in percent of the part already shown, which runs from 10 to 60. Its
    // left side is 10 + 50 % of 50 = 35 and its right side stays at 60, or 150 units.
    W().TrimWithin(1, 50, 0, 100, 100);
    int l, t, r, b;
    W().ComponentData->GetTrim(1, l, t, r, b);
    EXPECT_EQ(l, 88); // 35 % is 87.5 units, to the even neighbour
    EXPECT_EQ(r, 150);
    EXPECT_TRUE(W().Unzoom(1));
    W().ComponentData->GetTrim(1, l, t, r, b);
    // The sides are never negative, so a sum of zero means that all four are zero, the stored form
    // of an untrimmed picture. A second Unzoom finds nothing to drop and returns false.
    EXPECT_EQ(l + t + r + b, 0);
    EXPECT_FALSE(W().Unzoom(1));
}

TEST_F(ComponentMenu, ZoomModeMarksTheWholePictureOfAnUntrimmedImage)
{
    Show({{ctImage, {}}});
    W().TheCurrentComponent = 1;
    W().ZoomMode();
    double l, t, r, b;
    ASSERT_TRUE(W().GetTrimPercent(1, l, t, r, b));
    // Zoom mode replaces the all-zero trim of an untrimmed image with one that spans the whole
    // picture.
    EXPECT_EQ(QList<double>({l, t, r, b}), QList<double>({0, 0, 100, 100}));
    EXPECT_EQ(W().SelectedImage, 1);
    // The marks are indexed from 0 while components are numbered from 1, so this entry belongs to
    // component 1.
    EXPECT_EQ(W().MarkedComponents[0], 4);
    EXPECT_EQ(W().ComponentData->GetStretch(1), stProportional);
}

TEST_F(ComponentMenu, ACtrlDragTrimsOnlyFromFifteenPixels)
{
    ShowPicture();
    W().TheCurrentComponent = 1;
    W().ZoomMode();
    double l, t, r, b;
    W().ImageMouseDown(1, Qt::LeftButton, Qt::ControlModifier, 150, 20);
    // Ten pixels from the start is too short a drag, so the trim stays whole. The next move
    // reaches 135, exactly 15 pixels, and cuts.
    W().ImageMouseMove(1, Qt::LeftButton, Qt::ControlModifier, 140, 20);
    ASSERT_TRUE(W().GetTrimPercent(1, l, t, r, b));
    EXPECT_EQ(QList<double>({l, t, r, b}), QList<double>({0, 0, 100, 100}));
    W().ImageMouseMove(1, Qt::LeftButton, Qt::ControlModifier, 135, 20);
    ASSERT_TRUE(W().GetTrimPercent(1, l, t, r, b));
    // The picture is cut at the start, half its width.
    EXPECT_EQ(QList<double>({l, t, r, b}), QList<double>({50, 0, 100, 100}));
    EXPECT_EQ(W().TrimmedX, 0);
}

TEST_F(ComponentMenu, AShiftDragPansTheZoomedPicture)
{
    ShowPicture();
    W().TheCurrentComponent = 1;
    W().ZoomMode();
    W().SetTrimPercent(1, 20, 20, 60, 60);
    // 30 of the 300 drawn pixels to the right: the view moves a tenth of the
    // shown part to the left; nothing moves vertically.
    W().ImageMouseDown(1, Qt::LeftButton, Qt::ShiftModifier, 100, 50);
    // No move comes before the release, so the pan is worked out from the press and release points
    // alone. A tenth of the shown 40 percent is 4, which takes the left side from 20 to 16 and the
    // right side from 60 to 56, with the size kept.
    W().ImageMouseUp(1, Qt::LeftButton, Qt::ShiftModifier, 130, 50);
    double l, t, r, b;
    ASSERT_TRUE(W().GetTrimPercent(1, l, t, r, b));
    EXPECT_EQ(QList<double>({l, t, r, b}), QList<double>({16, 20, 56, 60}));
    EXPECT_EQ(W().Object(1)->cursor().shape(), Qt::CrossCursor) << "zoom mode keeps its cursor";
    // A release without the drag's start pans nothing.
    W().ImageMouseUp(1, Qt::LeftButton, Qt::ShiftModifier, 200, 50);
    ASSERT_TRUE(W().GetTrimPercent(1, l, t, r, b));
    EXPECT_EQ(QList<double>({l, t, r, b}), QList<double>({16, 20, 56, 60}));
}

TEST_F(ComponentMenu, AShiftDragMovesACopyOfThePictureWithTheMouseUntilTheRelease)
{
    // A picture with a red strip 10 pixels wide on its left edge, drawn in
    // the 300 x 50 component at its own size or scaled down by two.
    const struct {
        // The white and red points are in picture pixels, the mouse in component pixels. In the
        // last row the 600-pixel picture is drawn at half size, so 15 mouse pixels move it by 30:
        // x = 25 lies in the uncovered white part and x = 35 in the strip, now at 30 to 39.
        QSize picture;
        QPoint to;          // the mouse from (100, 25)
        QPoint white, red;  // pixels of the moving copy
    } cases[] = {
        {{300, 50}, {130, 25}, {5, 25}, {35, 25}},
        {{300, 50}, {100, 40}, {5, 10}, {5, 20}},
        {{600, 100}, {115, 25}, {25, 50}, {35, 50}},
    };
    int round = 0;
    for (const auto &c : cases) {
        QImage source(c.picture, QImage::Format_RGB32);
        // Blue differs from both the strip and the white that fills the uncovered part, so a wrong
        // offset shows up in the pixel checks.
        source.fill(Qt::blue);
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < source.height(); ++y)
                source.setPixel(x, y, qRgb(255, 0, 0));
        const QString name = QStringLiteral("strip%1").arg(++round);
        const QString file = CollectionsFolder() + u'/' + name + QStringLiteral(".png");
        ASSERT_TRUE(source.save(file));
        const int member = Db->ImageRegistry->ImportFile(file, name);
        ASSERT_GT(member, 0);
        Show({{ctImage, {}}});
        W().SetComponentItem(1, member, rtImage);
        W().TheCurrentComponent = 1;
        W().ZoomMode();
        auto *image = qobject_cast<TImage *>(W().Object(1));
        ASSERT_NE(image, nullptr);
        // The pixel checks below need the picture at its own size, not one scaled to the
        // component.
        ASSERT_EQ(image->Picture().size(), c.picture);

        W().ImageMouseDown(1, Qt::LeftButton, Qt::ShiftModifier, 100, 25);
        W().ImageMouseMove(1, Qt::LeftButton, Qt::ShiftModifier, c.to.x(), c.to.y());
        const QImage moving = image->Picture();
        ASSERT_EQ(moving.size(), c.picture);
        EXPECT_EQ(moving.pixel(c.white), qRgb(255, 255, 255)) << c.to.x() << "," << c.to.y();
        EXPECT_EQ(moving.pixel(c.red), qRgb(255, 0, 0)) << c.to.x() << "," << c.to.y();
        double l, t, r, b;
        ASSERT_TRUE(W().GetTrimPercent(1, l, t, r, b));
        EXPECT_EQ(QList<double>({l, t, r, b}), QList<double>({0, 0, 100, 100})) << "moving stores nothing";

        W().ImageMouseUp(1, Qt::LeftButton, Qt::ShiftModifier, c.to.x(), c.to.y());
        EXPECT_FALSE(DraggingImage());
        const QImage shown = image->Picture();
        EXPECT_NE(shown.pixel(0, shown.height() / 2), qRgb(255, 255, 255)) << "the picture is shown again";
    }
}

TEST_F(ComponentMenu, TheAreaBandFollowsOnlyAfterEightMilliseconds)
{
    ShowPicture();
    W().TheCurrentComponent = 1;
    W().ZoomMode();
    qint64 now = 1000;
    // The window asks this function for the time, so the test moves the clock by changing now and
    // never has to wait.
    W().MarqueeClock = [&now] { return now; };
    // A click without a drag leaves the picture whole.
    W().ImageMouseDown(1, Qt::LeftButton, 0, 30, 10);
    W().ImageMouseUp(1, Qt::LeftButton, 0, 30, 10);
    double l0, t0, r0, b0;
    ASSERT_TRUE(W().GetTrimPercent(1, l0, t0, r0, b0));
    EXPECT_EQ(QList<double>({l0, t0, r0, b0}), QList<double>({0, 0, 100, 100}));
    W().ImageMouseDown(1, Qt::LeftButton, 0, 30, 10);
    W().ImageMouseMove(1, Qt::LeftButton, 0, 90, 30);
    ASSERT_NE(W().ImageBand(), nullptr);
    EXPECT_EQ(W().ImageBand()->geometry(), QRect(QPoint(30, 10), QPoint(90, 30)));
    // Only 5 ms after the band was drawn, so the next move must leave it where it is.
    now += 5;
    W().ImageMouseMove(1, Qt::LeftButton, 0, 120, 40);
    EXPECT_EQ(W().ImageBand()->geometry(), QRect(QPoint(30, 10), QPoint(90, 30)));
    // Now 14 ms after the band was drawn and 9 ms after the skipped move, so the band follows
    // whichever of the two the delay is counted from.
    now += 9;
    W().ImageMouseMove(1, Qt::LeftButton, 0, 149, 39);
    EXPECT_EQ(W().ImageBand()->geometry(), QRect(QPoint(30, 10), QPoint(149, 39)));
    // Releasing makes the area the trim: x 30..150 of 300, y 10..40 of 50.
    W().ImageMouseUp(1, Qt::LeftButton, 0, 149, 39);
    EXPECT_FALSE(W().ImageBand()->isVisible());
    double l, t, r, b;
    ASSERT_TRUE(W().GetTrimPercent(1, l, t, r, b));
    EXPECT_EQ(QList<double>({l, t, r, b}), QList<double>({10, 20, 50, 80}));
}

TEST_F(ComponentMenu, EscapeEndsZoomModeAsTheUserChooses)
{
    Show({{ctImage, {}}});
    struct Case {
        // The object name of the radio button to pick in the dialog that Escape opens.
        const char *Choice;
        QList<double> Trim;
        uint8_t Selected, Mark;
    };
    // Leave keeps the trim (marked as trimmed), Unzoom drops it, Cancel stays.
    for (const Case &c : {Case{"Choice1", {10, 0, 60, 100}, 0, 3}, Case{"Choice3", {0, 0, 0, 0}, 0, 0},
                          Case{"Choice4", {10, 0, 60, 100}, 1, 4}}) {
        W().TheCurrentComponent = 1;
        W().ZoomMode();
        // Set after ZoomMode, which gives an untrimmed image a trim of the whole picture, as it
        // finds after the Unzoom round.
        W().SetTrimPercent(1, 10, 0, 60, 100);
        ScriptedAnswerer answers;
        const QString choice = QLatin1String(c.Choice);
        // The answer has to be queued before Escape is called, because the dialog is answered
        // while that call is still running.
        answers.Then([choice](QDialog *d) { d->findChild<QRadioButton *>(choice)->setChecked(true); },
                     QStringLiteral("OK"));
        W().Escape();
        double l, t, r, b;
        ASSERT_TRUE(W().GetTrimPercent(1, l, t, r, b));
        EXPECT_EQ(QList<double>({l, t, r, b}), c.Trim) << c.Choice;
        EXPECT_EQ(W().SelectedImage, c.Selected) << c.Choice;
        EXPECT_EQ(W().MarkedComponents[0], c.Mark) << c.Choice;
        // Cancel leaves the image selected, so the selection is cleared after the checks of each
        // round.
        W().ClearImageSelection();
    }
}

TEST_F(ComponentMenu, SwitchingTheStretchThreeTimesComesBack)
{
    Show({{ctImage, {}}});
    W().TheCurrentComponent = 1;
    const TStretch start = W().GetStretch(1);
    QList<TStretch> seen;
    for (int i = 0; i < 3; ++i) {
        W().MISwitchStretchClick();
        seen << W().GetStretch(1);
    }
    EXPECT_EQ(seen.last(), start);
    // Without this check a command that does nothing would pass, since the last value would equal
    // the start. Three different values show that each click moved on.
    EXPECT_EQ(QSet<TStretch>(seen.begin(), seen.end()).size(), 3);
}

TEST_F(ComponentMenu, TheLayoutsButtonOffersTheLayoutCommands)
{
    ASSERT_EQ(Form->LayoutsBtn->menu(), Form->LayoutsMenu);
    QStringList names;
    // QMenu::actions returns separators too, so an added separator, or a change of order, would
    // make the comparison fail.
    for (QAction *action : Form->LayoutsMenu->actions())
        names << action->objectName();
    EXPECT_EQ(names, QStringList({"MILayoutManager", "MISaveLayout", "MISaveDefaultLayout", "MIApplydefaultlayout"}));
}
