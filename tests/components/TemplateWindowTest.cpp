// The template window: showing template members, writing the edits of the
// one shown before another is shown, its element type and its menu.
#include "components/ComponentData.h"
#include "components/templates/TemplateElWind.h"
#include "components/web/Web.h"
#include "database/CollectionFixture.h"
#include "elementwindow/ElWindForm.h"
#include "registries/templates/TemplateRegistry.h"
#include "registries/text/TextRegistry.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Drives the template window through its logic object, which W() takes from the form and casts to
// the type that CreateForm is called on. ShowTemplate is the main entry: it first writes the
// template on show if that was edited, then loads the next one into ComponentData. Stored reads a
// template back from the collection, so a test can tell what was written from what the window
// holds. The other tests compare the menu with that of a plain element window and run the extract
// commands on a template's text.
class TemplateWindow : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        Form.reset(TTemplateElWind::CreateForm());
        Form->resize(800, 600);
    }
    // Destroys the form while the collection of the base fixture still exists, as the window works
    // on its data.
    void TearDown() override { Form.reset(); }
    TTemplateElWind &W() { return static_cast<TTemplateElWind &>(Form->Logic()); }
    std::unique_ptr<TComponentData> Stored(int Posit)
    {
        auto d = std::make_unique<TComponentData>(Db.get());
        int32_t at = Db->TemplateRegistry->SlotFromPosition(Posit);
        d->LoadComponentData(0, QString(), at);
        return d;
    }
    std::unique_ptr<TElWindForm> Form;
};

TEST_F(TemplateWindow, EditsOfATemplateAreWrittenWhenAnotherIsShown)
{
    W().ShowTemplate(tmpClassic);
    EXPECT_EQ(W().TemplatePosit, tmpClassic);
    // No element is on show, so the element number is 0 and only TemplatePosit tells what the
    // window holds.
    EXPECT_EQ(W().TheElement(), 0);
    ASSERT_EQ(W().ComponentData->DComponentNo(), 2);
    EXPECT_FALSE(W().ComponentData->Modified());
    EXPECT_FALSE(Form->NavBar->isVisible());
    EXPECT_FALSE(Form->Learn->isVisible());

    // The slot and the file size are noted before the edit, so that the checks below can tell a
    // rewrite in place from a record written elsewhere.
    const int32_t spellAt = Db->TemplateRegistry->SlotFromPosition(tmpSpell);
    const int storeSize = Db->ComponentFileSize();
    // Changes only the window's copy. The stored template turns red when the next ShowTemplate
    // writes it.
    W().ComponentData->SetColor(1, clRed);
    W().ShowTemplate(tmpSpell);
    EXPECT_EQ(Stored(tmpClassic)->GetColor(1), clRed);
    EXPECT_EQ(W().TemplatePosit, tmpSpell);
    ASSERT_EQ(W().ComponentData->DComponentNo(), 2);
    EXPECT_EQ(W().ComponentData->GetType(2), ctSpell);
    EXPECT_FALSE(W().ComponentData->Modified());

    // Nothing edited: showing another template writes nothing.
    const int classicSize = Db->ComponentFileSize();
    EXPECT_EQ(classicSize, storeSize) << "the edited record fits its room";
    // The Spell template was not edited, so its slot and the file size must stay as they were, and
    // Classic comes back with the red written earlier.
    W().ShowTemplate(tmpClassic);
    EXPECT_EQ(Db->TemplateRegistry->SlotFromPosition(tmpSpell), spellAt);
    EXPECT_EQ(Db->ComponentFileSize(), classicSize);
    EXPECT_EQ(W().ComponentData->GetColor(1), clRed);

    // Position 0 leaves the window without a template.
    W().ShowTemplate(0);
    EXPECT_EQ(W().TemplatePosit, 0);
    EXPECT_TRUE(Messages.Texts.isEmpty()) << Messages.Texts.join("|").toStdString();
}

TEST_F(TemplateWindow, TheElementTypeIsTheMembersFormat)
{
    W().ShowTemplate(tmpClassic);
    EXPECT_EQ(W().GetElementType(), etTemplate);
    // The type goes straight to the registry member, with no need to show another template first.
    W().SetElementType(etItem, true);
    int position = tmpClassic;
    EXPECT_EQ(Db->TemplateRegistry->GetFormat(position), etItem);
    EXPECT_EQ(W().GetElementType(), etItem);
}

TEST_F(TemplateWindow, TheTemplateCommandsAreDisabled)
{
    const QStringList disabled{"MISaveAsTemplate", "MISaveAsDefault", "Savewithobjects1", "MIApplyTemplate",
                               "MIDetachTemplate", "MIImposeTemplate", "MIAddTemplate", "MISwapSourceView",
                               "MILoadTemplateFromFile", "MIPasteTemplate1"};
    // Every other command is as in the element window.
    TElWindForm plain;
    // Counts the listed commands met in the menu. Without it, a name in the list that no action
    // bears would go unnoticed.
    int compared = 0;
    for (QAction *a : Form->ElementMenu->findChildren<QAction *>()) {
        // Actions without an object name cannot be paired with those of the plain window.
        if (a->objectName().isEmpty())
            continue;
        QAction *same = plain.ElementMenu->findChild<QAction *>(a->objectName());
        ASSERT_NE(same, nullptr) << a->objectName().toStdString();
        const bool template_ = disabled.contains(a->objectName());
        // An action must be enabled exactly when the plain window enables it and it is not in the
        // list. The check after this one also requires the listed actions to be enabled in the
        // plain window, so that being disabled is due to the template window.
        EXPECT_EQ(a->isEnabled(), same->isEnabled() && !template_) << a->objectName().toStdString();
        if (template_)
            EXPECT_TRUE(same->isEnabled()) << a->objectName().toStdString();
        compared += template_;
    }
    // Each of the ten names must have been met once.
    EXPECT_EQ(compared, disabled.size());
}

// A template is no element: extracting from its text makes no element and
// stops nothing.
TEST_F(TemplateWindow, ExtractsFromATemplatesTextMakeNothing)
{
    auto d = std::make_unique<TComponentData>(Db.get());
    d->SetDefaultElementParameters();
    d->CreateNewComponent(1, ctHTM);
    d->SetCors(1, 10, 10, 600, 200);
    d->SetTextItem(1, Db->TextRegistryExt()->SaveHTML(QStringLiteral("<p>Words worth keeping as a template.</p>")));
    // The final true stores the text with the template; with false only the layout would be kept
    // and there would be nothing to extract from.
    const int posit = Db->TemplateRegistryExt()->AddNamedTemplate(QStringLiteral("Words"), 0, *d, true);
    ASSERT_GT(posit, 0);
    W().ShowTemplate(posit);
    ASSERT_EQ(W().ComponentNo(), 1);
    // The component is put into editing and made current before its web control is fetched,
    // because the commands work on a selection in it.
    W().SetState(1, stEdit);
    W().TheCurrentComponent = 1;
    TWeb *web = W().Web(1);
    ASSERT_NE(web, nullptr);
    // Taken once editing has begun, so that a later difference can only come from one of the
    // commands.
    const QString before = web->SourceText(false);
    const int elements = Db->ItemInfoSize();
    for (const char *entry : {"MIRememberExtract", "MIScheduleExtract", "MIQueueExtraction", "MIExtractTask"}) {
        // Selects again for each command, so that none depends on what the one before did to the
        // selection.
        web->SetSelection(6, 5);
        QAction *a = Form->findChild<QAction *>(QLatin1String(entry));
        ASSERT_NE(a, nullptr) << entry;
        a->trigger();
        // An unchanged element count shows that the command made no new element, and the source
        // text must not have been marked or altered either.
        EXPECT_EQ(Db->ItemInfoSize(), elements) << entry;
        EXPECT_EQ(web->SourceText(false), before) << entry;
    }
    EXPECT_TRUE(Messages.Texts.isEmpty()) << Messages.Texts.join("|").toStdString();
}

} // namespace
