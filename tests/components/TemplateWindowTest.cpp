// The template window: showing template members, writing the edits of the
// one shown before another is shown, its element type and its menu.
#include "components/ComponentData.h"
#include "components/templates/TemplateElWind.h"
#include "database/CollectionFixture.h"
#include "elementwindow/ElWindForm.h"
#include "registries/templates/TemplateRegistry.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

class TemplateWindow : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        Form.reset(TTemplateElWind::CreateForm());
        Form->resize(800, 600);
    }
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
    EXPECT_EQ(W().TheElement(), 0);
    ASSERT_EQ(W().ComponentData->DComponentNo(), 2);
    EXPECT_FALSE(W().ComponentData->Modified());
    EXPECT_FALSE(Form->NavBar->isVisible());
    EXPECT_FALSE(Form->Learn->isVisible());

    const int32_t spellAt = Db->TemplateRegistry->SlotFromPosition(tmpSpell);
    const int storeSize = Db->ComponentFileSize();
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
    W().ShowTemplate(tmpClassic);
    EXPECT_EQ(Db->TemplateRegistry->SlotFromPosition(tmpSpell), spellAt);
    EXPECT_EQ(Db->ComponentFileSize(), classicSize);
    EXPECT_EQ(W().ComponentData->GetColor(1), clRed);

    W().ShowTemplate(0);
    EXPECT_EQ(W().TemplatePosit, 0);
    EXPECT_TRUE(Messages.Texts.isEmpty()) << Messages.Texts.join("|").toStdString();
}

TEST_F(TemplateWindow, TheElementTypeIsTheMembersFormat)
{
    W().ShowTemplate(tmpClassic);
    EXPECT_EQ(W().GetElementType(), etTemplate);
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
    int compared = 0;
    for (QAction *a : Form->ElementMenu->findChildren<QAction *>()) {
        if (a->objectName().isEmpty())
            continue;
        QAction *same = plain.ElementMenu->findChild<QAction *>(a->objectName());
        ASSERT_NE(same, nullptr) << a->objectName().toStdString();
        const bool template_ = disabled.contains(a->objectName());
        EXPECT_EQ(a->isEnabled(), same->isEnabled() && !template_) << a->objectName().toStdString();
        if (template_)
            EXPECT_TRUE(same->isEnabled()) << a->objectName().toStdString();
        compared += template_;
    }
    EXPECT_EQ(compared, disabled.size());
}

} // namespace
