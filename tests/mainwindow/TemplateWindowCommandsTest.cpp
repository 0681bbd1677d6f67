// The template commands of the template window, in the running program: the
// template shown is saved to a template file, and its flags toggle and are
// kept with the template.
#include "StartupFixture.h"

#include "components/ComponentData.h"
#include "components/templates/TemplateElWind.h"
#include "elementwindow/ElWindForm.h"
#include "registries/Registry.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"
#include "support/ScriptedAnswerer.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMenu>

namespace {

// Each test begins with Templates.kno open at professional level, the template registry window up
// and tmpClassic shown in its template window. The tests find the window's actions by object name,
// trigger them, and read the outcome from the window's logic, from a written file or from a
// separate copy loaded out of the registry.
class TemplateWindowCommands : public StartupFixture {
protected:
    void SetUp() override
    {
        Start(CollectionPath("Templates.kno"));
        ASSERT_NE(Main(), nullptr);
        Main()->SetLevel(levProfessional);
        ASSERT_TRUE(Main()->OpenReg(rtTemplate));
        Registry = RegistryWindowOf(rtTemplate);
        ASSERT_NE(Registry, nullptr);
        ASSERT_NE(Registry->TemplateWindow, nullptr);
        Show(tmpClassic);
    }
    void TearDown() override
    {
        // The registry windows are closed while the program is still running. Registry is a
        // QPointer, so it turns null by itself once its window is destroyed.
        Main()->CloseRegForms();
        Exit();
    }
    // The cast is unchecked: it relies on the template window's Logic() being a TTemplateElWind,
    // and on Registry being set, which SetUp asserts.
    TTemplateElWind &W() const { return static_cast<TTemplateElWind &>(Registry->TemplateWindow->Logic()); }
    QAction *Entry(const char *name) const
    {
        return Registry->TemplateWindow->findChild<QAction *>(QLatin1String(name));
    }
    // The template selected in the registry window, and so shown.
    void Show(int posit)
    {
        // A failed ASSERT in this helper returns from Show alone; the calling test runs on with
        // the failure recorded.
        Registry->UpdateListBoxPosition(posit, posit, true);
        ASSERT_EQ(W().TemplatePosit, posit);
    }
    // The flags stored with a template.
    int StoredExtras(int posit) const
    {
        // Loads a separate object from the registry slot, so the result is what has been stored,
        // whatever the window holds at the moment. The position must first be turned into a slot,
        // and the object has to be disposed of by hand.
        auto d = NewComponentData(Db());
        int32_t at = Db()->TemplateRegistry->SlotFromPosition(posit);
        d->LoadComponentData(0, QString(), at);
        const int extras = d->ElementParameters.Extras();
        d->DisposeData();
        return extras;
    }

    QPointer<TRegistryForm> Registry;
};

TEST_F(TemplateWindowCommands, SaveToFileWritesTheShownTemplate)
{
    ASSERT_EQ(W().TheElement(), 0);
    const int components = W().ComponentNo();
    ASSERT_GT(components, 0);
    const QString path = Db()->DatabasePath() + QStringLiteral("/FILES/Classic.tpl");
    ScriptedAnswerer answers;
    // Queued before the trigger, because the file dialog is answered while the command is still
    // running.
    answers.Then([&](QDialog *d) {
        auto *dialog = qobject_cast<QFileDialog *>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(path);
        d->accept();
    });
    QAction *save = Entry("MISaveToFile");
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->isEnabled());
    save->trigger();
    EXPECT_EQ(answers.Shown(), 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    for (int n = 1; n <= components; ++n)
        EXPECT_TRUE(text.contains(QStringLiteral("Begin Component #%1").arg(n))) << n;
    // With three components the text must hold #1 to #3 and lack #4, so a surplus block fails the
    // test too.
    EXPECT_FALSE(text.contains(QStringLiteral("Begin Component #%1").arg(components + 1)));

    // The file reads back as the template's components.
    file.seek(0);
    auto d = NewComponentData(Db());
    // The earlier readAll left the file at its end, hence the rewind before this load.
    d->LoadFromTemplateFile(file);
    EXPECT_EQ(d->DComponentNo(), components);
    for (int n = 1; n <= components; ++n)
        EXPECT_EQ(d->GetType(n), W().ComponentData->GetType(n)) << n;
    d->DisposeData();
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(TemplateWindowCommands, TheTemplateFlagsToggleAndStayWithTheTemplate)
{
    const struct {
        const char *entry;
        int bit;
    } flags[] = {{"MIDeleteTemplateExtras", 0}, {"MISkipSourceExtras", 1}, {"MICheckSourceExtras", 2},
                 {"MICheckTemplateExtras", 3}};
    auto *menu = Registry->TemplateWindow->findChild<QMenu *>(QStringLiteral("MIFlags"));
    ASSERT_NE(menu, nullptr);
    for (const auto &f : flags) {
        SCOPED_TRACE(f.entry);
        QAction *entry = Entry(f.entry);
        ASSERT_NE(entry, nullptr);
        const int before = W().ComponentData->ElementParameters.Extras();
        entry->trigger();
        const int after = W().ComponentData->ElementParameters.Extras();
        // The XOR expects exactly one bit to change: for bit 2, 0 becomes 4 and 4 becomes 0. The
        // rounds build on each other, so flags that start at 0 go through 1, 3, 7 and 15.
        EXPECT_EQ(after, before ^ (1 << f.bit));
        // The menu is not opened here, so its signal is sent by hand before the check mark is
        // read.
        Q_EMIT menu->aboutToShow();
        EXPECT_EQ(entry->isChecked(), bool(after >> f.bit & 1));
        // Another template shown: the flags are written to the one edited.
        Show(tmpSpell);
        EXPECT_EQ(StoredExtras(tmpClassic), after);
        Show(tmpClassic);
        EXPECT_EQ(W().ComponentData->ElementParameters.Extras(), after);
    }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

} // namespace
