// The element window's component objects: display-at, rectangles, saving
// and the answer component.
#include "elementwindow/ElWindFixture.h"
#include "support/Screenshots.h"

#include "components/ComponentEditor.h"
#include "components/web/Web.h"
#include "core/SystemInfo.h"
#include "database/CollectionSettings.h"
#include "database/elements/ItemInfo.h"
#include "platform/EventHold.h"
#include "platform/widgets/PaintBox.h"
#include "registries/text/TextRegistry.h"

#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

// Drives the element window through its components and checks both what it shows and what it
// stores. A test builds an element with Shown, which adds a topic, gives it the listed components
// and loads it; component numbers start at 1 in list order. The test then acts on W() or on its
// ComponentData and reads back the widgets, the flags or the recorded Messages. Stored data is
// read through a second component data object, so that the record is checked and not the window's
// own copy. The HTML tests derive from this class and first put their text members into the
// registry.
class ComponentObjects : public ElWindFixture {
protected:
    // A shown element with the components.
    int Shown(const QList<TComp> &comps)
    {
        // The components are given before NewElement, so that the load finds them. The number
        // returned is the one tests use to load the record again.
        const int e = AddTopic();
        GiveComponents(e, comps);
        W().NewElement(e);
        return e;
    }
};

// Each mask has one bit for each display state: 0xE0 is bits 5, 6 and 7, 0xC0 is bits 6 and 7,
// 0x04 is bit 2. A component is expected to be visible when the bit of the current state is set.
TEST_F(ComponentObjects, DisplayAtDecidesVisibilityInEachState)
{
    // Question (5, 6, 7), answer (6, 7), browsing only (2), everything.
    Shown({{ctText, QStringLiteral("q"), 0xE0},
           {ctText, QStringLiteral("a"), 0xC0},
           {ctText, QStringLiteral("b"), 0x04},
           {ctText, QStringLiteral("all"), ShownAlways}});
    struct Case {
        TDisplayState State;
        bool Visible[4];
    };
    // The stUnused1 row is the state whose bit is in none of the first three masks, so just the
    // ShownAlways text stays. The grading and next repetition rows are equal because question and
    // answer both carry bits 6 and 7.
    const Case cases[] = {
        {stDisplay, {false, false, true, true}},   {stUnused1, {false, false, false, true}},
        {stQuestion, {true, false, false, true}},  {stGrading, {true, true, false, true}},
        {stNextRepetition, {true, true, false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.State));
        W().SetElementState(c.State);
        // Components count from 1 and the array from 0, hence i - 1. isHidden reads the widget's
        // own flag, so the result does not depend on the window being on the screen.
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(!W().Object(i)->isHidden(), c.Visible[i - 1]) << "component " << i;
    }
    // A state beyond the last one never shows a component.
    W().ComponentData->SetState(4, TDisplayState(8));
    // The request to show does not win over the state: component 4 is ShownAlways, yet in state 8,
    // one past bit 7, it has to stay hidden.
    W().ShowObject(4, true);
    EXPECT_TRUE(W().Object(4)->isHidden());

    // Texts are shown by the editing frame while edited and dragged.
    W().SetState(4, stEdit);
    ASSERT_NE(W().Editor(4), nullptr);
    EXPECT_FALSE(W().Editor(4)->isHidden());
    // Leaving the editing state hides the frame and hands the text back to the component area. The
    // parent is checked besides the flag, because a child left in a hidden frame would not be seen
    // even when it is not hidden itself.
    W().SetState(4, stDisplay);
    EXPECT_TRUE(W().Editor(4)->isHidden());
    EXPECT_EQ(W().Object(4)->parentWidget(), Form->ComponentArea);
    EXPECT_FALSE(W().Object(4)->isHidden());
}

// A scaled component stores each coordinate as its share of the area times 10000. With a width of
// 800, X = 200 gives 200 / 800 x 10000 = 2500 and W = 400 gives 5000.
TEST_F(ComponentObjects, ScaledRectanglesAreTenThousandthsOfTheArea)
{
    Form->show();
    Form->ScrollBox1->setFixedSize(800, 400);
    // The fixed size has to reach the layout before the area is measured. All numbers below assume
    // a width of 800, so the test stops if the area has another size.
    QCoreApplication::processEvents();
    ASSERT_EQ(W().ComponentAreaSize(), QSize(800, 400));
    Shown({{ctText, QStringLiteral("scaled")}});
    W().ComponentData->ElementParameters.SetScaleable(true);
    W().ComponentData->SetCors(1, 200, 100, 400, 40);
    const char *rec = W().ComponentData->GetPointer(1);
    // Reads a field of the raw record as a signed 16-bit number with the low byte first. The
    // uint8_t casts keep a byte above 127 from spreading its sign into the other. rec is captured
    // by reference, so once the pointer is fetched again the lambda reads the current data.
    auto stored = [&](TComponentField f) {
        const int at = ComponentFieldOffset(ctText, f);
        return int(int16_t(uint8_t(rec[at]) | uint8_t(rec[at + 1]) << 8));
    };
    rec = W().ComponentData->GetPointer(1);
    EXPECT_EQ(stored(TComponentField::X), 2500);
    EXPECT_EQ(stored(TComponentField::W), 5000);
    int X, Y, Wd, H;
    // Reading the rectangle undoes the scaling: 2500 x 800 / 10000 = 200 and 5000 x 800 / 10000 =
    // 400.
    W().GetCors(1, X, Y, Wd, H);
    EXPECT_EQ(X, 200);
    EXPECT_EQ(Wd, 400);

    // 201 / 800 x 10000 = 2512.5 goes to the even neighbour.
    W().SetCors(1, 201, 100, 400, 40);
    rec = W().ComponentData->GetPointer(1);
    EXPECT_EQ(stored(TComponentField::X), 2512);
    // The stored 2512 stands for 200.96 pixels, so the widget has to come out at 201 and not be
    // cut down to 200.
    EXPECT_EQ(W().Object(1)->geometry(), QRect(201, 100, 400, 40));

    // Far outside the window the stored value stops at the limit.
    W().SetCors(1, 2401, 100, 400, 40);
    rec = W().ComponentData->GetPointer(1);
    // 2401 / 800 x 10000 would be 30012.5. The limit of 30000 also keeps the value within the
    // 32767 that a signed 16-bit field can hold.
    EXPECT_EQ(stored(TComponentField::X), 30000);
}

// Three saves in a row cover the combinations: flags without changed data, changed data without
// flags, and changed data with a template number that disagrees with the record.
TEST_F(ComponentObjects, SaveComponentsWritesByTheModifyFlags)
{
    const int e = Shown({{ctText, QStringLiteral("first")}});

    // Flags without a change of the data: a note, nothing written.
    W().ModifyStatus = ModifyFlags(modSource);
    W().SaveComponents();
    EXPECT_EQ(Messages.Last(), QStringLiteral("ModifyStatus indicates change while ComponentData is unchanged!"));
    // The flags are cleared although nothing was written; left set, they would still be there at
    // the next save.
    EXPECT_EQ(W().ModifyStatus, 0);

    // Changed data without flags are the element's own.
    W().ComponentData->SetText(1, QStringLiteral("second"));
    ASSERT_TRUE(W().ComponentData->Modified());
    // Last() still returns the note of the first save, so just the count can show that the second
    // save brought no new message.
    const int shown = Messages.Shown();
    W().SaveComponents();
    EXPECT_EQ(Messages.Shown(), shown);
    EXPECT_FALSE(W().ComponentData->Modified());
    auto stored = NewComponentData(Db.get());
    ASSERT_TRUE(stored->Load(e));
    EXPECT_EQ(stored->GetText(1), QStringLiteral("second"));
    stored->DisposeData();

    // A template that differs from the element's record is reported; the
    // save goes on.
    W().ComponentData->SetText(1, QStringLiteral("third"));
    // Set by hand while the element's record still holds template 0, which gives the two different
    // numbers in the message.
    W().FTemplateUsed = 7;
    W().SaveComponents();
    EXPECT_EQ(Messages.Last(), QStringLiteral("Wrong template data\r\nTemplate used=7\r\nElement data template=0"));
    // The number has to agree with the record again before CheckInvariants runs at the end.
    W().FTemplateUsed = 0;
    ASSERT_TRUE(stored->Load(e));
    EXPECT_EQ(stored->GetText(1), QStringLiteral("third"));
    stored->DisposeData();
    CheckInvariants();
}

TEST_F(ComponentObjects, SavingForADeletedElementWritesNothing)
{
    const int e = Shown({{ctText, QStringLiteral("kept")}});
    // The colour before the change is what the record must still hold after the refused save.
    const TColor kept = W().ComponentData->GetColor(1);
    W().ComponentData->SetColor(1, RGBColor(1, 2, 3));
    TItemInfo record;
    Db->GetItemInfo(e, record);
    // The status is written straight to the element's record, so the window goes on showing the
    // element and still holds the changed colour when SaveComponents is called.
    record.EStatus = esDeleted;
    Db->SetItemInfo(e, record);
    W().SaveComponents();
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Saving data for a deleted element\r\n")));
    // The element gets a live status again before its components are loaded for the comparison.
    record.EStatus = esPending;
    Db->SetItemInfo(e, record);
    auto stored = NewComponentData(Db.get());
    ASSERT_TRUE(stored->Load(e));
    EXPECT_EQ(stored->GetColor(1), kept);
    stored->DisposeData();
}

TEST_F(ComponentObjects, SetModifiedAddsTheFlagsEachOneImplies)
{
    Shown({{ctText, QStringLiteral("x")}});
    W().SetModified(ModifyFlags(modTemplate));
    // Without a template every change is the element's own as well.
    EXPECT_EQ(W().ModifyStatus, modTemplate | modSource);
    EXPECT_TRUE(W().ComponentData->Modified());
    // Zero clears the flags instead of adding nothing: the exact comparison below would fail if
    // modTemplate were still set.
    W().SetModified(0);
    // With a template in use the rule above no longer adds modSource, so the flag seen next comes
    // from imposing on the source.
    W().FTemplateUsed = 3;
    W().SetModified(ModifyFlags(modImposeOnSource));
    EXPECT_EQ(W().ModifyStatus, modImposeOnSource | modSource);
    EXPECT_EQ(W().ComponentData->ElementParameters.Extras(), 1u << exDeleteTemplateExtras);
    W().SetModified(ModifyFlags(modImposeOnTemplate));
    // The whole set is compared, so this also shows that the bit for deleting the template's
    // extras, set by the call before, is gone.
    EXPECT_EQ(W().ComponentData->ElementParameters.Extras(), 1u << exSkipSourceExtras);
    // The flags were not cleared since the call before, so just the one bit is tested here and not
    // the whole value.
    EXPECT_TRUE(W().ModifyStatus & ModifyFlags(modTemplate));
    W().FTemplateUsed = 0;
    W().SetModified(0);
}

// The element has no template, so imposing comes down to writing the changed text to its own
// record: the flags go back to 0, the template number stays 0, and a fresh load gives the new
// text.
TEST_F(ComponentObjects, ImposingOnTheSourceKeepsTheTemplateAndCopiesTheLook)
{
    const int e = Shown({{ctText, QStringLiteral("own")}});
    W().ComponentData->SetText(1, QStringLiteral("imposed"));
    W().SetModified(ModifyFlags(modImposeOnSource));
    W().SaveComponents();
    EXPECT_EQ(W().ModifyStatus, 0);
    EXPECT_EQ(Db->GetTemplate(e), 0);
    auto stored = NewComponentData(Db.get());
    ASSERT_TRUE(stored->Load(e));
    EXPECT_EQ(stored->GetText(1), QStringLiteral("imposed"));
    stored->DisposeData();
    CheckInvariants();
}

// A scaled element follows the window as it is narrowed (a browser opening
// beside it) and widened again: its components are laid out for the new size
// and the element area is no larger than the room, so no scroll bar is left
// across the texts.
TEST_F(ComponentObjects, AResizedWindowLeavesNoScrollBarOverAScaledElement)
{
    Form->resize(912, 600);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Shown({{ctText, QStringLiteral("question")}, {ctText, QStringLiteral("answer")}});
    // This has to precede the SetCors calls, so that the rectangles are stored as shares of the
    // area and follow its size.
    W().ComponentData->ElementParameters.SetScaleable(true);
    const QSize area = W().ComponentAreaSize();
    // Both texts keep a margin of 10. The first ends 10 above the middle, the second starts at the
    // middle and ends 10 above the bottom, so together they nearly fill the area and an area
    // larger than the room would show up.
    W().SetCors(1, 10, 10, area.width() - 20, area.height() / 2 - 20);
    W().SetCors(2, 10, area.height() / 2, area.width() - 20, area.height() / 2 - 10);
    // The widths go down, up, down and up again, so that shrinking and growing are both tried from
    // a size the window has already been laid out for.
    for (const int width : {640, 912, 500, 800}) {
        Form->resize(width, 600);
        QCoreApplication::processEvents();
        const QSize room = W().ComponentAreaSize();
        EXPECT_FALSE(Form->ScrollBox1->horizontalScrollBar()->isVisible()) << width;
        EXPECT_FALSE(Form->ScrollBox1->verticalScrollBar()->isVisible()) << width;
        EXPECT_EQ(Form->ComponentArea->size(), room) << width;
        for (int i = 1; i <= 2; ++i)
            EXPECT_TRUE(QRect(QPoint(), room).contains(W().Object(i)->geometry())) << width << " " << i;
    }
    KeepScreenshot(Form.get(), QStringLiteral("element_window_narrowed"));
}

TEST_F(ComponentObjects, AnAnswerGoesBelowItsQuestion)
{
    Form->show();
    // The expected numbers follow from this size: the answer starts at 400 of 500 and is 400 wide,
    // half of 800.
    Form->ScrollBox1->setFixedSize(800, 500);
    QCoreApplication::processEvents();
    Shown({{ctText, QStringLiteral("question")}});
    W().ResizeElWind();
    ASSERT_EQ(Form->PaintBox1->size(), QSize(800, 500));
    // The question reaches down to 450: it moves up to end 10 above the answer.
    W().SetCors(1, 10, 300, 300, 150);
    W().AddAnswerComponent(1, ctText);
    ASSERT_EQ(W().ComponentNo(), 2);
    int X, Y, Wd, H;
    W().GetCors(2, X, Y, Wd, H);
    EXPECT_EQ(QRect(X, Y, Wd, H), QRect(10, 400, 400, 75));
    EXPECT_TRUE(W().ComponentData->IsAnswer(2));
    W().GetCors(1, X, Y, Wd, H);
    // The question keeps its height of 150 and has to end at 390, 10 above the answer at 400, so
    // its top moves from 300 to 240.
    EXPECT_EQ(QRect(X, Y, Wd, H), QRect(10, 240, 300, 150));
    EXPECT_TRUE(W().ModifyStatus & ModifyFlags(modSource));

    // A question taller than the room above the answer keeps at least 5 at
    // the top.
    W().SetCors(1, 10, 0, 300, 450);
    W().AddAnswerComponent(1, ctText);
    W().GetCors(1, X, Y, Wd, H);
    // A height of 450 does not fit above the answer, so the question is also shortened: from 5
    // with a height of 390 it ends at 395.
    EXPECT_EQ(Y, 5);
    EXPECT_EQ(H, 390);
}

TEST_F(ComponentObjects, ComponentNumbersAreChecked)
{
    Shown({{ctText, QStringLiteral("a")}, {ctImage}, {ctText, QStringLiteral("b")}});
    // Number 0 gives ctNone silently, while 4, one past the last of three components, gives ctNone
    // and a message. InvalidComponentNo does report 0.
    EXPECT_EQ(W().GetType(0), ctNone);
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_EQ(W().GetType(4), ctNone);
    EXPECT_EQ(Messages.Last(), QStringLiteral("The component does not exist\r\nOperation: Retrieving component type\r\n"
                                              "Component #4\r\nComponent number: 3"));
    EXPECT_TRUE(W().InvalidComponentNo(0, QStringLiteral("x")));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Wrong component index: 0"));

    // The search goes upwards: from 2 it passes the image and finds the text at 3, and from 0 it
    // finds the first component.
    EXPECT_EQ(W().GetFirstComponent(2, {ctText}), 3);
    EXPECT_EQ(W().GetFirstComponent(0, {ctText}), 1);
    EXPECT_EQ(W().GetFirstEmptyComponent(1, {ctImage}), 2);
    // The count is 2 and not 3, although all three components are of the listed types; the line
    // above found the image to be empty.
    EXPECT_EQ(W().CountComponentType({ctText, ctImage}, false), 2);
    EXPECT_EQ(W().CountTexts({ctText}), 2);
    EXPECT_EQ(W().GetComponentFromName(QStringLiteral("b")), 3);
    QString text;
    W().ComponentStr(3, text);
    EXPECT_EQ(text, QStringLiteral("Component #3 (Text): \"b\" "));
}

TEST_F(ComponentObjects, AnElementWithoutComponentsHasNoCurrentComponent)
{
    Shown({});
    EXPECT_EQ(W().TheCurrentComponent, 0);
    EXPECT_FALSE(W().ValidCurrentComponent());
    // Flagging a change and then destroying the components has to work with nothing to change or
    // destroy; afterwards no element counts as loaded.
    W().SetModified(ModifyFlags(modSource));
    W().DestroyQVComponents();
    EXPECT_EQ(W().LoadedElement, 0);
}

TEST_F(ComponentObjects, EachTypeGetsItsShownObject)
{
    Shown({{ctRTF, QStringLiteral("Rich text")}, {ctRect}, {ctScript}, {ctOLE}});
    // The cast gives null for another kind of widget, so the assertion checks the type as well as
    // the presence.
    auto *rich = qobject_cast<QTextEdit *>(W().Object(1));
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->toPlainText(), QStringLiteral("Rich text"));
    EXPECT_TRUE(rich->isReadOnly());
    for (int i = 1; i <= 4; ++i) {
        ASSERT_NE(W().Object(i), nullptr);
        // The component number is kept in the object's Tag property, which leads from a widget
        // back to its component.
        EXPECT_EQ(W().Object(i)->property("Tag").toInt(), i);
        EXPECT_EQ(W().Object(i)->parentWidget(), Form->ComponentArea);
        EXPECT_TRUE(W().ComponentData->IsObjectLoaded(i));
    }
    EXPECT_EQ(qobject_cast<QLabel *>(W().Object(4))->text(), QStringLiteral("Quorvalen OLE"));
    W().DestroyQVComponents();
    // After the components are destroyed, a number that was valid before gives a null object
    // instead of a stale pointer.
    EXPECT_EQ(W().Object(1), nullptr);
    EXPECT_EQ(W().ComponentNo(), 0);
}

// HTML components on an element: a page member and an RTF member, with the
// browser's version and the status frames in force for the test.
class HTMLComponents : public ComponentObjects {
protected:
    void SetUp() override
    {
        ComponentObjects::SetUp();
        // Both globals are copied before they are changed, since TearDown writes these copies back
        // for the tests that follow.
        OldSettings = SettingsInForce;
        OldIE = IEVersion;
        IEVersion = 102;
        SettingsInForce.MarkStatusBorders = true;
        Texts = Db->TextRegistryExt();
        ASSERT_NE(Texts, nullptr);
        Page = Texts->SaveHTML(QStringLiteral("<p>A <b>page</b> of text</p>"));
        // The member starts as plain text and becomes RTF when the file is integrated below. That
        // plain text is what the window shows until the formatted text is pasted in.
        Rich = Texts->AddMemberWithUser(QStringLiteral("Plain bold"), 1);
        const QString file = Db->GetTempPath() + QStringLiteral("/b.rtf");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Long enough to be stored without a warning.
        f.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\*\\generator Quorvalen element window tests;}"
                "\\f0\\fs24 Plain {\\b bold}\\par}");
        // The file is closed first, so that its text is on the disk when the registry reads it.
        f.close();
        Texts->IntegrateRTFFile(Rich, file, false);
        // Format 1 is the RTF member and 2 the page. The tests depend on this difference, and a
        // failed assertion in SetUp keeps the test body from running.
        ASSERT_EQ(Texts->GetFormat(Rich), 1);
        ASSERT_EQ(Texts->GetFormat(Page), 2);
    }
    void TearDown() override
    {
        ComponentObjects::TearDown();
        SettingsInForce = OldSettings;
        IEVersion = OldIE;
    }
    // An element whose HTML components show the members, and a text
    // component after them; not yet shown.
    int Element(const QList<int> &members)
    {
        const int e = AddTopic();
        auto d = NewComponentData(Db.get());
        d->SetParentElement(e);
        d->SetDefaultElementParameters();
        // Without scaling the rectangles below are plain pixels and do not depend on the window's
        // size.
        d->ElementParameters.SetScaleable(false);
        int n = 0;
        for (int member : members) {
            d->CreateNewComponent(++n, ctHTM);
            // Each component is 150 high and starts 160 below the one before, at 10, 170 and so
            // on, which leaves a gap of 10 and no overlap.
            d->SetCors(n, 10, 10 + 160 * (n - 1), 400, 150);
            d->SetTextItem(n, member);
        }
        d->CreateNewComponent(++n, ctText);
        d->SetText(n, QStringLiteral("caption"));
        d->SetModified(true);
        d->Save(e);
        d->DisposeData();
        return e;
    }
    // Gives null when the component is not shown by a TWeb, so tests assert on it before they use
    // it.
    TWeb *Web(int n) { return qobject_cast<TWeb *>(W().Object(n)); }
    // The bold part of the RTF member reaches the page as a font-weight style. The plain text
    // shown before the conversion has none, so the word tells the two stages apart.
    bool Formatted(int n) { return Web(n)->SourceText(false).contains(QStringLiteral("font-weight")); }

    TTextRegistry *Texts = nullptr;
    int Page = 0, Rich = 0;
    TSettingsInForce OldSettings;
    double OldIE = 0;
};

// On a video page the prompt counts as closed just when a field with the prompt's id has the value
// 0, whatever the case of the id or the quotes. A missing field counts as open, and so do 1 and
// 01. Another kind of page has no open prompt.
TEST_F(HTMLComponents, AVideoPageWithItsPromptOpenHoldsTheNextElementBack)
{
    const int e = Element({Page});
    W().NewElement(e);
    ASSERT_NE(Web(1), nullptr);
    const struct {
        const char *Field;
        bool Video, Open;
    } cases[] = {
        {"<input type=hidden id=CustomPromptVisible value=0>", true, false},
        {"<input value='0' type=hidden id='CUSTOMPROMPTVISIBLE'>", true, false},
        {"<input type=hidden id=CUSTOMPROMPTVISIBLE value=1>", true, true},
        {"<input type=hidden id=CUSTOMPROMPTVISIBLE value=01>", true, true},
        {"<input type=hidden id=OTHER value=0>", true, true},
        {"", true, true},
        {"", false, false}, // not a video page
    };
    for (const auto &c : cases) {
        Web(1)->IsYouTube = c.Video;
        Web(1)->SetHTMLText(QStringLiteral("<html><body><p>video</p>") + QLatin1String(c.Field)
                            + QStringLiteral("</body></html>"));
        // The field can be looked up once the page has loaded, so the test waits before it asks.
        Web(1)->WaitLoad(true);
        EXPECT_EQ(W().YouTubePromptOpen(), c.Open) << c.Field;
    }
    // With the prompt open, moving on does nothing: no "Nothing more to
    // learn", the mode stays.
    Web(1)->IsYouTube = true;
    // The page of the last case is still loaded. It has no prompt field, so marking it as a video
    // page is enough to make the prompt count as open.
    ASSERT_TRUE(W().YouTubePromptOpen());
    W().LearningMode = lmStandard;
    const int messages = Messages.Shown();
    W().LearnNextElement();
    EXPECT_EQ(Messages.Shown(), messages);
    EXPECT_EQ(W().LearningMode, lmStandard);
    Web(1)->IsYouTube = false;
    // The same call goes through once the page is no video page, which shows that the prompt alone
    // held it back.
    W().LearnNextElement();
    EXPECT_EQ(Messages.Last(), QStringLiteral("Nothing more to learn"));
}

TEST_F(HTMLComponents, EachMemberIsShownByItsFormat)
{
    const int e = Element({Page, Rich});
    W().NewElement(e);
    ASSERT_NE(Web(1), nullptr);
    ASSERT_NE(Web(2), nullptr);
    EXPECT_TRUE(Web(1)->SourceText(false).contains(QStringLiteral("<b>page</b>")));
    EXPECT_EQ(Web(1)->TheTextPosit, Page);
    EXPECT_EQ(Web(1)->TheTextSlot, Texts->SlotFromPosition(Page));
    // The RTF member shows its plain text until the window pastes the
    // formatted text in, framed as converted and back in the display state.
    EXPECT_EQ(Web(2)->Text(), QStringLiteral("Plain bold"));
    EXPECT_FALSE(Formatted(2));
    // The formatted text arrives through a posted message, so the checks of the plain text have to
    // come before the events are processed and those of the formatting after.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Formatted(2));
    EXPECT_EQ(Web(2)->Text(), QStringLiteral("Plain bold"));
    EXPECT_EQ(Web(2)->TheBorderType, btRTF);
    EXPECT_FALSE(Web(2)->Editable);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

// In the dragging mode the mouse reaches an HTML text's frame, which moves
// and sizes it; in the editing mode the text itself takes it again.
TEST_F(HTMLComponents, TheDraggingModeGivesTheMouseToTheFrameOfAnHTMLText)
{
    W().NewElement(Element({Page}));
    ASSERT_NE(Web(1), nullptr);
    QWidget *area = Form->ComponentArea;
    const QPoint middle = Web(1)->geometry().center();
    // Climbs from the innermost widget under the point to the direct child of the area. That is
    // either the HTML text itself or its editing frame, whichever lies on top and gets the mouse.
    const auto under = [&] {
        QWidget *w = area->childAt(middle);
        while (w && w->parentWidget() != area)
            w = w->parentWidget();
        return w;
    };
    const auto mode = [&](const char *entry) {
        // The menu commands work on the current component, so it is set anew before each one is
        // triggered.
        W().TheCurrentComponent = 1;
        QAction *a = Form->findChild<QAction *>(QLatin1String(entry));
        ASSERT_NE(a, nullptr) << entry;
        a->trigger();
    };
    mode("MIEditItem");
    EXPECT_EQ(under(), Web(1));
    mode("MIDragItem");
    EXPECT_EQ(W().ComponentData->GetState(1), stDrag);
    EXPECT_EQ(under(), W().Editor(1));
    mode("MIEditItem");
    EXPECT_EQ(under(), Web(1));
}

TEST_F(HTMLComponents, TheRTFIsPastedOnlyIntoAnHTMLComponentOfTheShownElement)
{
    const int e = Element({Rich});
    W().NewElement(e);
    // The conversion the loading asked for is dropped: the tests below send
    // their own messages.
    QCoreApplication::removePostedEvents(Form.get());
    // Guards the checks below: if the text were formatted already, they could not tell whether a
    // message was refused or obeyed.
    ASSERT_FALSE(Formatted(1));
    // The message carries the component and the element it was meant for. One for element e + 1
    // comes from another element and must not touch the text now shown.
    W().WindowMessage(TWindowMessage(WM_QV_LOADRTFINTOHTML, 1, e + 1));
    EXPECT_FALSE(Formatted(1));
    W().WindowMessage(TWindowMessage(WM_QV_LOADRTFINTOHTML, 2, e)); // a text component
    W().WindowMessage(TWindowMessage(WM_QV_LOADRTFINTOHTML, 3, e)); // none
    EXPECT_EQ(W().ComponentData->GetText(2), QStringLiteral("caption"));

    // A component being edited stays editable.
    W().SetState(1, stEdit);
    // The paste goes through the component's text but must leave the editing state alone. It also
    // marks the text as modified.
    W().WindowMessage(TWindowMessage(WM_QV_LOADRTFINTOHTML, 1, e));
    EXPECT_TRUE(Formatted(1));
    EXPECT_TRUE(Web(1)->Editable);
    EXPECT_TRUE(Web(1)->Modified);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}
