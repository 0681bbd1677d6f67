// The translation editor: its place beside the component, the memos' layout,
// the translation shown and stored on hiding.
#include "components/TranslationEditor.h"
#include "database/CollectionFixture.h"
#include "registries/lexicon/TranslationRegistry.h"

#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

// Checks the translation editor in two parts: the pure arithmetic that places its window and
// divides it between two memos, and the dialog at work on a real collection. For the second part
// the fixture puts a recording element window into the program's services, so that the tests can
// read which text, item and saves the dialog hands back. Show fills in the component's place and
// text before it prepares the dialog, and hiding the dialog is what stores a typed translation.
// The old element window goes back at the end, after the dialog is deleted.
TEST(TranslationWindow, TheWindowFitsTheComponentAndTheWorkArea)
{
    // With FX = FY = 4 and CY = 20 the wide case gives 220 + 8 + 2 = 230 by 211 + 20 + 8 + 2 =
    // 241. The window starts 5 left of and 25 above the component. Near the edges it is moved to
    // 1280 - 230 = 1050 and 900 - 241 = 659.
    const TFrameMetrics frame{4, 4, 20};
    const QSize work(1280, 900);
    const struct {
        int X, Y, W, H;
        QRect bounds;
    } cases[] = {
        // Wide: 200 x 1.1 + 2 FX + 2 by 100 x 2.11 + CY + 2 FY + 2.
        {100, 100, 200, 100, QRect(95, 75, 230, 241)},
        // Tall: 100 x 2.11 + 2 FX + 2 by 200 x 1.01 + CY + 2 FY + 2.
        {100, 100, 100, 200, QRect(95, 75, 221, 232)},
        // Near the right and bottom edges: moved in.
        {1200, 800, 200, 100, QRect(1050, 659, 230, 241)},
        // Larger than the work area: cut to it.
        {0, 0, 2000, 100, QRect(-5, -25, 1280, 241)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TranslationWindowBounds(c.X, c.Y, c.W, c.H, frame, work), c.bounds) << c.W << 'x' << c.H;

    // A wide component gets its translation below, a tall one beside it. The text memo takes 1.01
    // of the component, and the translation takes the rest: 211 - 101 = 110 in both cases.
    const TMemoLayout stacked = TranslationMemoLayout(220, 211, 200, 100);
    EXPECT_EQ(stacked.Text, QRect(0, 0, 202, 101));
    EXPECT_EQ(stacked.Translation, QRect(0, 101, 220, 110));
    const TMemoLayout sideBySide = TranslationMemoLayout(211, 202, 100, 200);
    EXPECT_EQ(sideBySide.Text, QRect(0, 0, 101, 202));
    EXPECT_EQ(sideBySide.Translation, QRect(101, 0, 110, 202));
}

namespace {

class TTextComponentWindow : public TRecordingElementWindow {
public:
    int Item = 0, Saves = 0;
    QStringList PlainTexts;
    QList<int> Items;
    bool SetPlainText(int, const QString &text) override
    {
        PlainTexts << text;
        return true;
    }
    int GetTextItem(int) override { return Item; }
    bool SetTextItem(int, int posit) override
    {
        // Sets the item and logs it in one step, so a later GetTextItem already answers with the
        // new one.
        Items << (Item = posit);
        return true;
    }
    void SaveComponents() override { ++Saves; }
};

class TranslationEditor : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        FOld = Services().SetElementWindow(&Window);
        Db->TranslationRegistry = new TTranslationRegistry("english", Db.get());
        Window.Item = Db->TextRegistry->AddMemberWithUser("Bonjour", 1);
    }
    void TearDown() override
    {
        // The dialog goes while the recording window is still in the services; that window dies
        // with the fixture, so the old one must be back before then.
        if (TTranslationDlg *dialog = TranslationDlg())
            delete dialog;
        Services().SetElementWindow(FOld);
    }
    TTranslationDlg *Show()
    {
        TTranslationDlg *dialog = GetTranslationDlg();
        dialog->ParentCompNo = 2;
        dialog->X = dialog->Y = 50;
        dialog->W = 200;
        dialog->H = 100;
        dialog->TextMemo->setPlainText("Bonjour");
        dialog->PrepareForShowing();
        dialog->show();
        return dialog;
    }
    TTextComponentWindow Window;

private:
    TElementWindowServices *FOld = nullptr;
};

} // namespace

TEST_F(TranslationEditor, AMissingTranslationShowsSelectedAndTypingStoresIt)
{
    TTranslationDlg *dialog = Show();
    EXPECT_EQ(Window.PlainTexts, QStringList{"Bonjour"});
    EXPECT_EQ(dialog->TranslationMemo->toPlainText(), "?");
    // The "?" must be selected, so that the first key typed replaces it and the stored translation
    // is "Hello" without the mark.
    EXPECT_EQ(dialog->TranslationMemo->textCursor().selectedText(), "?");
    QTest::keyClicks(dialog->TranslationMemo, "Hello");
    HideTranslationEditor();
    EXPECT_FALSE(dialog->isVisible());
    // Read after hiding, because storing sets the item anew; the text's position is also where the
    // translation registry holds the translation.
    int at = Window.Item;
    EXPECT_EQ(Db->TranslationRegistry->GetName(at), "Hello");
    EXPECT_EQ(Window.Saves, 1);
    EXPECT_EQ(Window.Items, QList<int>{Window.Item});

    // Shown again: the translation; hidden without a change: nothing written.
    const QByteArray before = FileBytes(Db->TranslationRegistry->GetRegistryFileName() + ".mem");
    dialog = Show();
    EXPECT_EQ(dialog->TranslationMemo->toPlainText(), "Hello");
    // Nothing was typed since the dialog was shown, so the save count stays at 1 and the
    // registry's .mem file keeps its bytes.
    dialog->hide();
    EXPECT_EQ(Window.Saves, 1);
    EXPECT_EQ(FileBytes(Db->TranslationRegistry->GetRegistryFileName() + ".mem"), before);
    CheckInvariants();
}
