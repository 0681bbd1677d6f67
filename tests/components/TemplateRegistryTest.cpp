// The template registry: the built-in templates of a new collection, named
// templates, finding templates by type and by the numbers of pictures and
// sounds, rewriting a template, and deleting one that elements use.
#include "components/ComponentData.h"
#include "database/CollectionFixture.h"
#include "registries/templates/TemplateRegistry.h"

#include <gtest/gtest.h>

namespace {

// Runs the template registry against a new collection made for each test, whose positions 1 to 16
// hold the built-in templates, so the first one added lands at 17. The helpers work through T,
// which comes from the collection Db: AddNamed puts a template in, Named finds one by name, and
// Stored turns a position into a slot and loads the components from it. Assertions on Stored
// therefore look at what was written, not at an object a test still holds in memory.
class TemplateRegistry : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        T = Db->TemplateRegistryExt();
        ASSERT_NE(T, nullptr);
    }
    // The components stored for template Posit.
    std::unique_ptr<TComponentData> Stored(int Posit)
    {
        auto d = std::make_unique<TComponentData>(Db.get());
        int32_t at = T->SlotFromPosition(Posit);
        d->LoadComponentData(0, QString(), at);
        return d;
    }
    QString Name(int Posit) { return T->GetName(Posit); }
    int Named(const QString &name)
    {
        int position = 0;
        // The position counts only when the search succeeds, so a miss is reported as 0 and
        // callers can use the result directly as a condition.
        return T->FindPosition(name, position) ? position : 0;
    }
    // A named template of one text component.
    int AddNamed(const QString &name)
    {
        TComponentData d(Db.get());
        d.SetTopicTemplate();
        // Source element 0 means that no element lends its type, and the final false keeps only
        // the layout, without texts or other objects.
        return T->AddNamedTemplate(name, 0, d, false);
    }
    TTemplateRegistry *T = nullptr;
};

TEST_F(TemplateRegistry, ANewCollectionHoldsTheSixteenBuiltInTemplates)
{
    ASSERT_EQ(T->GetLastPosition(), 16);
    // One number serves as both template type and registry position here, which holds only while
    // the built-in templates stand in the order of their constants.
    for (int t = tmpRTFItem; t <= tmpVideoTopic; ++t) {
        int position = t;
        EXPECT_EQ(T->GetName(position), PredefinedTemplateName(t));
        EXPECT_EQ(T->GetFormat(position), etTemplate);
        TComponentData built(Db.get());
        // The expected components are built in memory rather than listed by hand, so a changed
        // built-in layout needs no change here.
        built.SetPredefined(t);
        auto stored = Stored(t);
        // Stops the test on a differing count, because the loop below asks the stored data for
        // each component number that the built data have.
        ASSERT_EQ(stored->DComponentNo(), built.DComponentNo()) << t;
        for (int n = 1; n <= built.DComponentNo(); ++n)
            EXPECT_EQ(stored->Directory(n).Record, built.Directory(n).Record) << t << " #" << n;
        EXPECT_TRUE(stored->ElementParameters.Scaleable());
        // A template that keeps the default colour does not take the one
        // before it.
        EXPECT_EQ(stored->ElementParameters.ElementColor(), built.ElementParameters.ElementColor()) << t;
    }
    EXPECT_EQ(Stored(tmpClassic)->ElementParameters.ElementColor(), clBlue);
    EXPECT_EQ(PredefinedTemplateName(tmpWebItem), "Item");
    // 17 is one past the last built-in template and gives an empty name.
    EXPECT_EQ(PredefinedTemplateName(17), "");
}

TEST_F(TemplateRegistry, MissingBuiltInNamesAreAddedAgain)
{
    // Frees the name "Classic" while the member stays at its position. Built-in templates are
    // looked up by name, so the next call finds one missing and appends it at 17.
    T->RenameMember(tmpClassic, "My classic", false);
    T->AddPredefinedTemplates();
    EXPECT_EQ(T->GetLastPosition(), 17);
    EXPECT_EQ(Named("Classic"), 17);
    EXPECT_EQ(Name(tmpClassic), "My classic");
    EXPECT_EQ(Stored(17)->DComponentNo(), 2);
    // The name is present again, so its position 17 comes back and no second copy is added.
    EXPECT_EQ(T->AddPredefinedTemplate(tmpClassic), 17);
    EXPECT_EQ(T->AddPredefinedTemplate(tmpNone), 0);
    EXPECT_EQ(T->GetLastPosition(), 17);
}

TEST_F(TemplateRegistry, ANamedTemplateKeepsItsPlaceAndTakesTheSourceElementsType)
{
    // The new template takes its format from this element, hence etItem below.
    const int item = Db->AddNewElement(-1, 1, dmOnNode, etItem);
    TComponentData d(Db.get());
    d.SetWebItemTemplate();
    d.SetTextItem(1, Db->TextRegistry->AddMember("question"));
    const int added = T->AddNamedTemplate("Mine", item, d, false);
    ASSERT_EQ(added, 17);
    int position = added;
    EXPECT_EQ(T->GetFormat(position), etItem);
    EXPECT_EQ(Stored(added)->GetTextItem(1), 0) << "without objects the layout alone is kept";

    d.SetMCTTemplate(3);
    d.SetTextItem(1, Db->TextRegistry->AddMember("kept text"));
    // The same name rewrites the member in place, so the position stays 17. With source element 0
    // the format does not stay etItem but becomes etTopic, and the final true keeps the text.
    EXPECT_EQ(T->AddNamedTemplate("Mine", 0, d, true), added);
    EXPECT_EQ(T->GetLastPosition(), 17);
    auto stored = Stored(added);
    EXPECT_EQ(stored->DComponentNo(), 4);
    EXPECT_EQ(stored->GetText(1), "kept text");
    position = added;
    EXPECT_EQ(T->GetFormat(position), etTopic);
}

TEST_F(TemplateRegistry, FindTemplateTypeFallsBackToTheBuiltInPosition)
{
    EXPECT_EQ(T->FindTemplateType("No such template", 13), 13);
    EXPECT_EQ(T->FindTemplateType("Classic", 13), tmpClassic);
    // 40 lies beyond the last member, so it cannot serve as a fallback and the result is 0.
    EXPECT_EQ(T->FindTemplateType("No such template", 40), 0);
    // The qualified call runs the base class's delete instead of the template registry's own.
    // Afterwards position 13 is no longer accepted as a fallback.
    T->TRegistry::DeleteMember(13, false);
    EXPECT_EQ(T->FindTemplateType("No such template", 13), 0);
}

TEST_F(TemplateRegistry, SimilarTemplatesAreFoundByPictureAndSoundSuffixes)
{
    struct TCase {
        // Names lists the variants present in a case. With two pictures the search prefers
        // "Classic Picture2", then "Classic Picture", then "ClassicP".
        QStringList Names;
        QString Taken;
    } cases[] = {{{"Classic Picture2", "Classic Picture", "ClassicP"}, "Classic Picture2"},
                 {{"Classic Picture", "ClassicP"}, "Classic Picture"},
                 {{"ClassicP"}, "ClassicP"},
                 // No variant: the template itself, the one name listed.
                 {{}, "Classic"}};
    for (const TCase &c : cases) {
        // The cases share one collection, so the variants of the case before must go first;
        // otherwise "Classic Picture2" from the first case would win in the later ones too.
        for (const QString &name : {"Classic Picture2", "Classic Picture", "ClassicP"})
            if (const int p = Named(name))
                T->TRegistry::DeleteMember(p, false);
        for (const QString &name : c.Names)
            ASSERT_GT(AddNamed(name), 0);
        int templ = tmpClassic;
        // The call replaces templ with the template it found. With false as the last argument it
        // answers mrYes without a question.
        const int result = T->GetSimilarTemplate(templ, 2, 0, false);
        EXPECT_EQ(result, mrYes);
        EXPECT_EQ(Name(templ), c.Taken);
    }
    // Without pictures and sounds the template itself is the first candidate.
    int templ = tmpClassic;
    EXPECT_EQ(T->GetSimilarTemplate(templ, 0, 0, false), mrYes);
    EXPECT_EQ(templ, tmpClassic);
    // Declining the offer leaves the template as it was.
    Messages.Answer("No");
    templ = tmpClassic;
    // The last case left no variants behind, so the offer names Classic itself.
    EXPECT_EQ(T->GetSimilarTemplate(templ, 2, 0, true), mrNo);
    EXPECT_EQ(templ, tmpClassic);
    EXPECT_TRUE(Messages.Showed("Do you want to apply a similar template?\r\nClassic"));
}

TEST_F(TemplateRegistry, CancellingTheDeleteQuestionChangesNothing)
{
    const int e = Db->AddNewElement(-1, 1, dmOnNode, etItem);
    Db->SetTemplate(e, tmpClassic);
    // Makes sure that the template has a user, since the question is about what happens to the
    // elements.
    ASSERT_GT(T->GetUserCount(tmpClassic), 0);
    Messages.Answer("Cancel");
    EXPECT_FALSE(T->DeleteMember(tmpClassic, true));
    EXPECT_FALSE(T->IsDeleted(tmpClassic));
    EXPECT_EQ(Db->GetTemplate(e), tmpClassic);
    EXPECT_TRUE(Messages.Showed("How should the delete affect the elements?"));
    Messages.Answer("OK");
    // The first choice imposes the template on its users: the element gets
    // the template's components as its own.
    EXPECT_TRUE(T->DeleteMember(tmpClassic, true));
    EXPECT_TRUE(T->IsDeleted(tmpClassic));
    EXPECT_EQ(Db->GetTemplate(e), 0);
    // A deleted template has no stored components left, which shows as slot -1.
    EXPECT_EQ(T->SlotFromPosition(tmpClassic), -1);
    TComponentData own(Db.get());
    ASSERT_TRUE(own.Load(e));
    EXPECT_EQ(own.DComponentNo(), 2);
    EXPECT_EQ(own.GetType(1), ctText);
}

TEST_F(TemplateRegistry, WritingATemplateKeepsItsContentInTheNewLayout)
{
    const int text = Db->TextRegistry->AddMember("template text");
    TComponentData old(Db.get());
    int32_t at = T->SlotFromPosition(tmpWebItem);
    old.LoadComponentData(0, QString(), at);
    // Gives the stored template a text, so that the rewrite below has content to carry over.
    old.SetTextItem(1, text);
    old.SaveAsTemplate(tmpWebItem);
    old.RegisterObjects();
    TComponentData edited(Db.get());
    edited.SetWebItemSoundTemplate(1);
    // The new layout comes from edited and the content from old. The text moves into the first
    // component, while old has nothing for the sound, which leaves two components.
    const int32_t offset = T->WriteTemplate(tmpWebItem, edited, old, false);
    EXPECT_EQ(offset, T->SlotFromPosition(tmpWebItem));
    auto stored = Stored(tmpWebItem);
    ASSERT_EQ(stored->DComponentNo(), 2) << "the sound that received nothing is removed";
    EXPECT_EQ(stored->GetTextItem(1), text);
    EXPECT_EQ(stored->GetType(2), ctHTM);
}

} // namespace
