// Components and the registry members they show: the element's uses of them,
// replacing a member, the registry and name of a component, the tables
// between component and registry types, and removing components with their
// uses.
#include "components/ComponentData.h"
#include "database/CollectionFixture.h"
#include "registries/Registry.h"

#include <gtest/gtest.h>

namespace {

// Checks that the member numbers held in component records and the users listed in the registries
// move together. The fixture makes a new collection with one element E for each test; a test fills
// a TComponentData for E, changes it, and asks the registries through Uses and Count what became
// of the uses. Member gives a new member the root as its first user, so a count of 1 means that E
// has let go and 2 that E holds it once. Data tied to the collection get SetParentElement(E)
// before their items are set, since E is the user the tests look for.
class ComponentLinks : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        E = Db->AddNewElement(-1, 1, dmOnNode, etItem);
        ASSERT_GT(E, 0);
    }
    // A member of the registry; the root uses it too, so that it outlives
    // the element's uses.
    int Member(TRegistryType type, const QString &name)
    {
        // The 1 is the root's number; its use is the baseline in the counts below.
        return Db->RegistryFromRType(type)->AddMemberWithUser(name, 1);
    }
    bool Uses(TRegistryType type, int position, int element = 0)
    {
        // Element 0 stands for E, so a test names an element only when it means another one.
        return Db->RegistryFromRType(type)->IsRegistered(position, element ? element : E, false);
    }
    int Count(TRegistryType type, int position) { return Db->RegistryFromRType(type)->GetUserCount(position); }
    int E = 0;
};

TEST_F(ComponentLinks, TheElementUsesItsBackgroundAndEveryMemberOfItsComponents)
{
    struct TUse {
        TRegistryType Registry;
        int Position;
    };
    QList<TUse> uses;
    // Notes each member as it is made, so the loops below check the same list before and after
    // each step.
    const auto member = [&](TRegistryType type, const char *name) {
        const int p = Member(type, QString::fromLatin1(name));
        uses.append({type, p});
        return p;
    };
    // The records are made apart (without registries, so no use moves) and
    // then taken over whole.
    TComponentData made(nullptr);
    // Numbers run from 1 without gaps, so the next one is the count plus 1. The check is an EXPECT
    // because an ASSERT cannot stand in a lambda that returns a value.
    const auto add = [&](TComponentType type) {
        const int n = made.DComponentNo() + 1;
        EXPECT_TRUE(made.CreateNewComponent(n, type));
        return n;
    };
    int n = add(ctText);
    made.SetTextItem(n, member(rtText, "text"));
    made.SetFontItem(n, member(rtFont, "Arial"));
    n = add(ctSpell);
    made.SetTextItem(n, member(rtText, "spelling"));
    n = add(ctImage);
    made.SetImageItem(n, member(rtImage, "image"));
    n = add(ctSound);
    made.SetTextItem(n, member(rtText, "caption"));
    made.SetSoundItem(n, member(rtSound, "sound"));
    n = add(ctVideo);
    made.SetVideoItem(n, member(rtVideo, "video"));
    n = add(ctScript);
    made.SetScriptItem(n, member(rtScript, "script"));
    n = add(ctBinary);
    made.SetProgramItem(n, member(rtBinary, "program"));
    n = add(ctRTF);
    made.SetTextItem(n, member(rtText, "rich"));
    n = add(ctHTM);
    made.SetTextItem(n, member(rtText, "page"));
    made.SetStyleItem(n, member(rtStyle, "style"));
    made.SetFontItem(n, member(rtFont, "Tahoma"));
    n = add(ctOLE);
    made.SetOLEItem(n, member(rtOLE, "object"));
    // A shape names no member: it adds a component but nothing to the list of uses.
    add(ctEllipse);
    TComponentData d(Db.get());
    d.SetParentElement(E);
    for (int c = 1; c <= made.DComponentNo(); ++c)
        ASSERT_EQ(d.AddComponent(made.GetType(c), made.Directory(c).Record), c);
    // The background belongs to the element's parameters, not to a component. It joins the list
    // here, and setting it moves no use yet, as the next loop shows.
    d.ElementParameters.SetBackground(member(rtImage, "background"));
    for (const TUse &u : uses)
        ASSERT_FALSE(Uses(u.Registry, u.Position));

    // One call must reach the background and the members of all eleven components: each count goes
    // from 1 (the root) to 2 (the root and E).
    d.RegisterObjects();
    EXPECT_TRUE(d.Registered());
    for (const TUse &u : uses)
        EXPECT_EQ(Count(u.Registry, u.Position), 2) << RegistryTypeName(u.Registry).toStdString();
    EXPECT_TRUE(d.VerifyRegistration());
    // Giving up the uses takes each count back to 1 but leaves the member numbers in the records,
    // which is why they can be registered again below.
    d.UnRegisterObjects();
    EXPECT_FALSE(d.Registered());
    for (const TUse &u : uses) {
        EXPECT_FALSE(Uses(u.Registry, u.Position)) << RegistryTypeName(u.Registry).toStdString();
        EXPECT_EQ(Count(u.Registry, u.Position), 1);
    }
    // The records still name their members while no registry lists E, and that is the mismatch
    // verification has to report.
    EXPECT_FALSE(d.VerifyRegistration());
    d.RegisterObjects();
    for (const TUse &u : uses)
        EXPECT_TRUE(Uses(u.Registry, u.Position)) << RegistryTypeName(u.Registry).toStdString();
    d.Save(E);
    CheckInvariants();
}

TEST_F(ComponentLinks, AFontPositionTheFontRegistryCorrectsIsWrittenBack)
{
    const int from = Member(rtFont, "Old font"), to = Member(rtFont, "New font");
    // From here on the font registry answers the old position with the new one, so data that still
    // hold the old number have to be corrected when their uses move.
    Db->FontRegistry->SetRedirect(from, to, redActive);
    TComponentData d(Db.get());
    d.SetParentElement(E);
    // Four component types that carry a font, each set to the old position.
    for (TComponentType type : {ctText, ctSpell, ctSound, ctHTM}) {
        const int n = d.DComponentNo() + 1;
        ASSERT_TRUE(d.CreateNewComponent(n, type));
        d.SetFontItem(n, from);
    }
    d.RegisterObjects();
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(d.GetFontItem(n), to) << d.ComponentStr(n).toStdString();
    // The root's use plus one for each of the four components: a member shown four times by one
    // element is counted four times.
    EXPECT_EQ(Count(rtFont, to), 1 + 4);
    // The old number is put back so that giving up the uses meets it as well. The uses have to
    // leave the new font, whose count falls from 5 to 1; taking them from the old one would leave
    // four behind.
    for (int n = 1; n <= 4; ++n)
        d.SetFontItem(n, from);
    d.UnRegisterObjects();
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(d.GetFontItem(n), to) << d.ComponentStr(n).toStdString();
    EXPECT_EQ(Count(rtFont, to), 1);
}

TEST_F(ComponentLinks, ReplacingAMemberMovesTheElementsUse)
{
    const int five = Member(rtImage, "five"), seven = Member(rtImage, "seven");
    TComponentData d(Db.get());
    d.SetParentElement(E);
    ASSERT_TRUE(d.CreateNewComponent(1, ctImage));
    ASSERT_TRUE(d.SetImageItem(1, five));
    // Setting the first image marked the data as modified; the flag is cleared so that the next
    // check sees what setting the same member again does.
    d.SetModified(false);
    // Setting the member a component already has returns false, leaves the data unmodified and
    // adds no second use: the count stays at 2, the root and E.
    EXPECT_FALSE(d.SetImageItem(1, five));
    EXPECT_FALSE(d.Modified());
    EXPECT_EQ(Count(rtImage, five), 2);

    EXPECT_TRUE(d.SetImageItem(1, seven));
    EXPECT_TRUE(d.Modified());
    EXPECT_EQ(d.GetImageItem(1), seven);
    EXPECT_FALSE(Uses(rtImage, five));
    EXPECT_TRUE(Uses(rtImage, seven));
    // Name, registry and registry type follow from the component's type: an image component looks
    // its number up in the image registry.
    EXPECT_EQ(d.GetRegisteredName(1), QStringLiteral("seven"));
    EXPECT_EQ(d.GetPrimaryRegistry(1), Db->ImageRegistry);
    EXPECT_EQ(d.RTypeFromCompNo(1), rtImage);

    // By registry type; a registry type that no component shows sets nothing.
    EXPECT_TRUE(d.SetComponentItem(1, five, rtImage));
    EXPECT_EQ(d.GetImageItem(1), five);
    // The first refusal is for a registry type with no component, the second for a type that an
    // image component does not hold. Both return false and keep the image that was there.
    EXPECT_FALSE(d.SetComponentItem(1, seven, rtTemplate));
    EXPECT_FALSE(d.SetComponentItem(1, seven, rtSound));
    EXPECT_EQ(d.GetImageItem(1), five);
}

TEST_F(ComponentLinks, ComponentsWithoutMembersOfATypeAreDeleted)
{
    const int text = Member(rtText, "keep me");
    TComponentData d(Db.get());
    d.SetParentElement(E);
    // Two empty images stand side by side on purpose: when the first goes, the second takes its
    // number, and a pass that stepped on regardless would miss it.
    for (TComponentType type : {ctImage, ctImage, ctText})
        ASSERT_TRUE(d.CreateNewComponent(d.DComponentNo() + 1, type));
    d.SetTextItem(3, text);
    d.DeleteEmptyTypeComponents(ctImage);
    ASSERT_EQ(d.DComponentNo(), 1);
    // The text was number 3 and is now number 1. It moves down with its member, and E's use of
    // that member is not touched.
    EXPECT_EQ(d.GetType(1), ctText);
    EXPECT_EQ(d.GetTextItem(1), text);
    EXPECT_TRUE(Uses(rtText, text));
    // Deleting a component gives up its uses.
    d.DeleteComponent(1);
    EXPECT_EQ(d.DComponentNo(), 0);
    EXPECT_FALSE(Uses(rtText, text));
}

TEST_F(ComponentLinks, TheTitleCountsOnceAmongTheUsesOfAText)
{
    Db->SetTitle(E, QStringLiteral("Title text"));
    const int title = Db->GetTitleItem(E);
    ASSERT_GT(title, 0);
    TComponentData d(Db.get());
    d.SetParentElement(E);
    ASSERT_TRUE(d.CreateNewComponent(1, ctHTM));
    // The component has no text yet, so the 1 is the title's use alone.
    EXPECT_EQ(d.ObjectUseCount(rtText, title), 1);
    // The title is a text, so asking with the image type leaves it out.
    EXPECT_EQ(d.ObjectUseCount(rtImage, title), 0);
    d.SetTextItem(1, title);
    ASSERT_TRUE(d.CreateNewComponent(2, ctText));
    d.SetTextItem(2, title);
    // One for the title and one for each of the two components that show it: 1 + 2 = 3.
    EXPECT_EQ(d.ObjectUseCount(rtText, title), 3);
    // The number alone counts, whatever the registry.
    EXPECT_EQ(d.ObjectUseCount(rtImage, title), 2);
}

TEST_F(ComponentLinks, VerificationFindsAMemberThatDoesNotListTheElement)
{
    const int used = Member(rtText, "used"), unused = Member(rtSound, "unused");
    TComponentData d(Db.get());
    d.SetParentElement(E);
    ASSERT_TRUE(d.CreateNewComponent(1, ctText));
    d.SetTextItem(1, used);
    ASSERT_TRUE(d.CreateNewComponent(2, ctSound));
    // The sound component has no member yet; number 0 needs no use, so verification passes without
    // a message.
    EXPECT_TRUE(d.VerifyRegistration());
    EXPECT_TRUE(Messages.Texts.isEmpty());
    // A record that names a member without moving the use.
    QByteArray bytes = d.Directory(2).Record;
    // Byte 17 is where a sound record's member number begins. One byte is enough as long as the
    // position fits in it and the rest of the number is 0, as it is in a component without a
    // sound.
    bytes[17] = char(unused);
    // The changed record takes the old one's place as component 2. AddComponent takes the bytes
    // over without moving a use, so the record names a sound that does not list E.
    d.DeleteComponent(2);
    d.AddComponent(ctSound, bytes);
    EXPECT_FALSE(d.VerifyRegistration());
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Unregistered user of Sound registry member:\r\nSound #%1: unused")
                                    .arg(unused)))
        << Messages.Texts.join(u'|').toStdString();
}

TEST_F(ComponentLinks, TextsAndFontsSwapAndContentGoes)
{
    const int a = Member(rtText, "a"), b = Member(rtText, "b"), f = Member(rtFont, "Courier");
    const int picture = Member(rtImage, "picture"), tune = Member(rtSound, "tune");
    TComponentData d(Db.get());
    d.SetParentElement(E);
    for (TComponentType type : {ctText, ctHTM, ctImage, ctSound})
        ASSERT_TRUE(d.CreateNewComponent(d.DComponentNo() + 1, type));
    d.SetTextItem(1, a);
    d.SetTextItem(2, b);
    d.SetFontItem(2, f);
    d.SetImageItem(3, picture);
    d.SetSoundItem(4, tune);
    // The sound component gets a caption besides its sound, so that RemoveContent has two
    // different members to clear in one component.
    d.SetTextItem(4, a);
    d.SwapTextItems(1, 2);
    d.SwapFontItems(1, 2);
    EXPECT_EQ(d.GetTextItem(1), b);
    EXPECT_EQ(d.GetTextItem(2), a);
    EXPECT_EQ(d.GetFontItem(1), f);
    // Component 1 had no font, and that 0 is swapped like a number: component 2 loses Courier and
    // gets nothing in return.
    EXPECT_EQ(d.GetFontItem(2), 0);
    // An image has no text to swap.
    d.SwapTextItems(1, 3);
    EXPECT_EQ(d.GetTextItem(1), b);
    EXPECT_EQ(d.GetImageItem(3), picture);

    d.RemoveContent();
    for (int n = 1; n <= 4; ++n) {
        // Both are asked because a sound's own member and its caption are separate numbers.
        EXPECT_EQ(d.GetComponentItem(n), 0) << n;
        EXPECT_EQ(d.GetTextItem(n), 0) << n;
    }
    // Fonts are not content: the one swapped into component 1 outlives the clearing.
    EXPECT_EQ(d.GetFontItem(1), f);
}

TEST_F(ComponentLinks, RegistryAndComponentTypesMapOntoEachOther)
{
    EXPECT_EQ(RegistryTypeName(15), QStringLiteral("OLE"));
    // The lookup minds the case: type 15 is displayed as "OLE" but found as "ole", so the
    // displayed name cannot be used to look the type up again.
    EXPECT_EQ(RegistryTypeFromName(QStringLiteral("OLE")), rtNone);
    EXPECT_EQ(RegistryTypeFromName(QStringLiteral("ole")), rtOLE);
    // Indexed by the component type's number; rtNone marks the numbers without a registry. Four of
    // the types lead to rtText, so the mapping cannot simply be turned round.
    const TRegistryType ofComponent[] = {rtText, rtText,   rtImage,  rtSound, rtVideo, rtNone, rtNone, rtNone,
                                         rtNone, rtNone,   rtScript, rtBinary, rtText, rtText, rtOLE,  rtNone};
    for (int type = 0; type < 16; ++type)
        EXPECT_EQ(RegistryTypeOfComponent(type), ofComponent[type]) << type;
    // Indexed by the registry type's number, with 20 entries. The loop runs to RegistryTypeCount,
    // so a new registry type needs an entry here, or the loop reads past the end.
    const TComponentType ofRegistry[] = {ctNone,   ctHTM,  ctNone,   ctNone, ctImage, ctSound, ctVideo,
                                         ctScript, ctHTM,  ctBinary, ctNone, ctNone,  ctNone,  ctNone,
                                         ctNone,   ctOLE,  ctNone,   ctNone, ctNone,  ctNone};
    for (int type = 0; type < RegistryTypeCount; ++type)
        EXPECT_EQ(ComponentTypeOfRegistry(type), ofRegistry[type]) << type;
}

} // namespace
