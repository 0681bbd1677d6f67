// The built-in layouts, recognising question-and-answer and multiple-choice
// layouts, and merging an element's content into a template's layout.
#include "components/ComponentData.h"
#include "components/templates/TemplateLayouts.h"
#include "database/CollectionFixture.h"
#include "platform/ByteOrder.h"

#include <gtest/gtest.h>

namespace {

// Checks the built-in layouts of an element, the functions that recognise them, and what merging
// or copying does to the components. Each test builds its component data over the collection's
// database, applies a layout and looks at types, colours, roles and positions. Positions are read
// in two ways: Stored takes the raw numbers of the record, GetCors the rectangle on screen.
// Component numbers start at 1.
class TemplateLayouts : public CollectionFixture {
protected:
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }
    static std::array<int, 4> Stored(const TComponentData &d, int n)
    {
        // The record starts with four little-endian 16-bit numbers: left, top, width and height.
        // Reading them directly leaves out the conversion that GetCors makes for the screen.
        const char *r = d.GetPointer(n);
        return {GetLE<int16_t>(r), GetLE<int16_t>(r + 2), GetLE<int16_t>(r + 4), GetLE<int16_t>(r + 6)};
    }
};

TEST_F(TemplateLayouts, TheClassicLayoutReplacesWhatWasThere)
{
    TComponentData d(Db.get());
    // Five images and a cleared scaling flag come first, so that the checks show both being
    // replaced and not just left at their defaults.
    for (int n = 1; n <= 5; ++n)
        ASSERT_TRUE(d.CreateNewComponent(n, ctImage));
    d.ElementParameters.SetScaleable(false);
    d.SetPredefined(tmpClassic);
    ASSERT_EQ(d.DComponentNo(), 2);
    EXPECT_EQ(d.GetType(1), ctText);
    EXPECT_EQ(d.GetType(2), ctText);
    EXPECT_EQ(Stored(d, 1), (std::array<int, 4>{200, 400, 9600, 4400}));
    // The answer starts 400 below the question: 400 + 4400 = 4800, then 5200. It ends at 9600.
    EXPECT_EQ(Stored(d, 2), (std::array<int, 4>{200, 5200, 9600, 4400}));
    EXPECT_TRUE(d.IsQuestion(1));
    EXPECT_FALSE(d.IsQuestion(2));
    EXPECT_TRUE(d.IsAnswer(2));
    EXPECT_EQ(d.GetColor(1), clWhite);
    EXPECT_FALSE(d.GetTransparent(2));
    EXPECT_EQ(d.ElementParameters.ElementColor(), clBlue);
    EXPECT_TRUE(d.ElementParameters.Scaleable());
}

TEST_F(TemplateLayouts, MultipleChoiceLayoutsShareTheHeight)
{
    // Question and answers share the height evenly with gaps of 4. Three answers make four rows of
    // 20, a step of 24 (4, 28, 52, 76); five make six rows of 12, a step of 16. Both end at 96.
    struct TCase {
        int Answers, Height;
        QList<int> Y;
    } cases[] = {{3, 20, {4, 28, 52, 76}}, {5, 12, {4, 20, 36, 52, 68, 84}}};
    for (const TCase &c : cases) {
        TComponentData d(Db.get());
        d.SetMCTTemplate(c.Answers);
        ASSERT_EQ(d.DComponentNo(), c.Answers + 1);
        for (int k = 1; k <= d.DComponentNo(); ++k) {
            EXPECT_EQ(d.GetType(k), ctText);
            // The table is in whole units and the record in hundredths of them, so 28 is stored as
            // 2800.
            EXPECT_EQ(Stored(d, k)[1], c.Y[k - 1] * 100);
            EXPECT_EQ(Stored(d, k)[3], c.Height * 100);
            // Each answer starts as wrong; the layout does not mark a right one.
            EXPECT_EQ(d.GetMCT(k), k == 1 ? mctNone : mctWrong);
        }
        EXPECT_EQ(d.ElementParameters.ElementColor(), clBtnShadow);
        int q = 0, answers = 0;
        EXPECT_TRUE(d.IsMCTTemplate(q, answers));
        EXPECT_EQ(q, 1);
        EXPECT_EQ(answers, c.Answers);
    }
}

TEST_F(TemplateLayouts, EveryBuiltInLayoutHasItsComponents)
{
    struct TCase {
        int T;
        QList<TComponentType> Types;
    } cases[] = {{tmpRTFItem, {ctRTF, ctRTF}},
                 {tmpPictureItem, {ctHTM, ctHTM, ctImage}},
                 {tmpOcclusion, {ctHTM, ctHTM, ctImage, ctRRect}},
                 {tmpRTFTopic, {ctRTF}},
                 {tmpTask, {ctHTM}},
                 {tmpSound, {ctSound, ctSound}},
                 {tmpSpell, {ctText, ctSpell}},
                 {tmpPronunc, {ctText, ctSound}},
                 {tmpWeb, {ctHTM}},
                 {tmpPictureTopic, {ctHTM, ctImage}},
                 {tmpWebItem, {ctHTM, ctHTM}},
                 {tmpYouTube, {ctHTM, ctHTM}},
                 {tmpSoundTopic, {ctHTM, ctSound}},
                 {tmpVideoTopic, {ctHTM, ctVideo}}};
    for (const TCase &c : cases) {
        // New data for each row, so that no component can be left from the layout before.
        TComponentData d(Db.get());
        d.SetPredefined(c.T);
        QList<TComponentType> types;
        for (int n = 1; n <= d.DComponentNo(); ++n)
            types << d.GetType(n);
        EXPECT_EQ(types, c.Types) << PredefinedTemplateName(c.T).toStdString();
    }
    // One object serves several layouts in turn. Each call replaces the previous layout, so the
    // component numbers refer to the latest one.
    TComponentData d(Db.get());
    d.SetOcclusionTemplate();
    EXPECT_EQ(d.GetShowTime(4), 39);
    d.SetTaskTemplate();
    EXPECT_EQ(d.ElementParameters.ElementColor(), clRed);
    d.SetPronunciationTemplate();
    EXPECT_EQ(d.GetPlayerPanel(2), plRecorder);
    EXPECT_EQ(d.GetPlayTime(2), 64);
    d.SetWebItemSoundTemplate(2);
    // Two components are added to the two of the web item. They stand one below the other: 6000 +
    // 1600 = 7600, then a gap of 400 to 8000.
    ASSERT_EQ(d.DComponentNo(), 4);
    EXPECT_EQ(Stored(d, 3), (std::array<int, 4>{200, 6000, 9700, 1600}));
    EXPECT_EQ(Stored(d, 4), (std::array<int, 4>{200, 8000, 9700, 1600}));
    EXPECT_TRUE(d.IsAnswer(4));
    EXPECT_EQ(d.GetAlignment(3), taCenter);
}

TEST_F(TemplateLayouts, QuestionAndAnswerLayoutsAreRecognised)
{
    TComponentData d(Db.get());
    d.SetSpellTemplate();
    int q = 0, a = 0, wave = 0, bitmap = 0;
    bool spell = false;
    EXPECT_TRUE(d.IsQATemplateExt(false, false, q, a, wave, bitmap, spell));
    EXPECT_EQ(q, 1);
    EXPECT_EQ(a, 2);
    EXPECT_TRUE(spell);
    // The same layout, accepted above, is refused once the first flag is set.
    EXPECT_FALSE(d.IsQATemplateExt(true, false, q, a, wave, bitmap, spell));
    d.SetPictureItemTemplate();
    EXPECT_TRUE(d.IsQATemplateExt(false, true, q, a, wave, bitmap, spell));
    EXPECT_EQ(bitmap, 3);
    // The variables are reused from the calls above, so this also shows that the earlier true does
    // not remain in spell.
    EXPECT_FALSE(spell);
}

TEST_F(TemplateLayouts, ConceptsGiveTheirTemplateOrTheDefaultOfTheType)
{
    // The concept names a template for topics only, 40, which is returned as it is. The other
    // types fall back to the built-in layout of their kind.
    TConcept c;
    c.TopicTemplate = 40;
    c.ItemAutoApply = amAlways;
    TAutoApply apply = amNever;
    EXPECT_EQ(GetConceptTemplate(c, etItem, apply), tmpWebItem);
    // The apply mode comes from the concept even where the template is a default; it started as
    // amNever to make the change visible.
    EXPECT_EQ(apply, amAlways);
    EXPECT_EQ(GetConceptTemplate(c, etTopic, apply), 40);
    EXPECT_EQ(GetConceptTemplate(c, etConcept, apply), tmpWeb);
    EXPECT_EQ(GetConceptTemplate(c, etTask, apply), tmpTask);
    // The masks are compared whole, so an extra bit fails as well as a missing one.
    EXPECT_EQ(MergeModeFlags(mmApplyTemplate), 0x0C000100u);
    EXPECT_EQ(MergeModeFlags(mmImposeTemplate), 0x02010000u);
}

TEST_F(TemplateLayouts, MergeModesDecideWhatHappensToUnfilledAndExtraComponents)
{
    const int text = Db->TextRegistry->AddMember("element text");
    TComponentData element(Db.get());
    ASSERT_TRUE(element.CreateNewComponent(1, ctHTM));
    element.SetTextItem(1, text);
    ASSERT_TRUE(element.CreateNewComponent(2, ctImage));
    // A value other than the default 0, so that a read point that was carried over can be told
    // from one that was not.
    element.ElementParameters.SetReadPointStart(77);
    element.ElementParameters.SetReadPointComponent(1);

    // The template has two text components, the element one text and an image. Merging keeps the
    // unfilled answer and adds the image: 2 + 1 = 3. Updating drops both, leaving 1, and does not
    // take the read point. Copying to the source keeps the answer but leaves the image out, giving
    // 2.
    struct TCase {
        TMergeMode Mode;
        int Count;
        bool ReadPoint;
    } cases[] = {{mmMergeTemplate, 3, true}, {mmUpdateTemplate, 1, false}, {mmCopyToSource, 2, true}};
    for (const TCase &c : cases) {
        TComponentData templ(Db.get());
        templ.SetWebItemTemplate();
        templ.ImportContent(element, c.Mode);
        ASSERT_EQ(templ.DComponentNo(), c.Count) << int(c.Mode);
        EXPECT_EQ(templ.GetTextItem(1), text);
        EXPECT_FALSE(templ.TemplateExtra(1));
        // The first component took its text from component 1 of the element, so it is not an extra
        // in any of the modes.
        EXPECT_EQ(templ.SourceCompNo(1), 1);
        if (c.Count >= 2)
            EXPECT_TRUE(templ.TemplateExtra(2)) << "the answer received nothing";
        if (c.Count == 3) {
            EXPECT_EQ(templ.GetType(3), ctImage);
            // The image had no place in the template and was appended. It is marked as coming from
            // the source, where it was component 2.
            EXPECT_TRUE(templ.SourceExtra(3));
            EXPECT_EQ(templ.SourceCompNo(3), 2);
        }
        EXPECT_EQ(templ.ElementParameters.ReadPointStart(), c.ReadPoint ? 77 : 0);
        templ.ClearTemplateExtras(false);
        for (int n = 1; n <= templ.DComponentNo(); ++n)
            EXPECT_FALSE(templ.TemplateExtra(n) || templ.SourceExtra(n));
    }

    // A source text fills the first free text kind, a spell pad among them.
    TComponentData spell(Db.get());
    spell.SetSpellTemplate();
    TComponentData two(Db.get());
    ASSERT_TRUE(two.CreateNewComponent(1, ctText));
    ASSERT_TRUE(two.CreateNewComponent(2, ctText));
    two.SetTextItem(2, text);
    // The empty first text of the source takes the plain text component, so the second goes to the
    // spell pad. The pad keeps its own type, and nothing is left over to be appended.
    spell.ImportContent(two, mmMergeTemplate);
    ASSERT_EQ(spell.DComponentNo(), 2);
    EXPECT_EQ(spell.GetType(2), ctSpell);
    EXPECT_EQ(spell.GetTextItem(2), text);
}

TEST_F(TemplateLayouts, CopiesTakeTheParametersTheyAreAskedFor)
{
    TComponentData from(Db.get());
    from.SetClassicTemplate();
    from.ElementParameters.SetReadPointStart(9);
    TComponentData to(Db.get());
    to.SetTopicTemplate();
    // Without the parameters the components and the colour are still taken, but the read point
    // stays at 0. With true, below, the parameters become equal as a whole.
    to.CopyData(from, false);
    ASSERT_EQ(to.DComponentNo(), 2);
    EXPECT_EQ(to.ElementParameters.ElementColor(), clBlue);
    EXPECT_EQ(to.ElementParameters.ReadPointStart(), 0);
    to.CopyData(from, true);
    EXPECT_EQ(to.ElementParameters, from.ElementParameters);
    to.AddComponents(from);
    EXPECT_EQ(to.DComponentNo(), 4);
    // The added components follow the two already there, so number 3 is the first of the source
    // and has the same record.
    EXPECT_EQ(to.Directory(3).Record, from.Directory(1).Record);
    // A copy between scaled and pixel data keeps the rectangle on screen.
    TComponentData pixels(Db.get());
    pixels.ElementParameters.SetScaleable(false);
    pixels.CopyComponent(from, 1, 1);
    int X = 0, Y = 0, W = 0, H = 0, x = 0, y = 0, w = 0, h = 0;
    from.GetCors(1, X, Y, W, H);
    pixels.GetCors(1, x, y, w, h);
    // Compared through GetCors, because one side stores scaled numbers and the other pixels; the
    // raw records would differ for the same rectangle.
    EXPECT_EQ((std::array<int, 4>{x, y, w, h}), (std::array<int, 4>{X, Y, W, H}));
    // The source has just two components, so 7 does not exist; the request ends in a message.
    pixels.CopyComponent(from, 7, 2);
    EXPECT_TRUE(Messages.Showed("Cannot find component to copy"));
}

} // namespace
