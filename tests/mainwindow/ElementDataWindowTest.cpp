// The element data window of the running program, opened from the Window
// menu, as the element window's shown element leaves it.
#include "StartupFixture.h"

#include "core/files/FileBrowser.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/ElDataWind.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/startup/StartupWindows.h"
#include "support/TestPrinters.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QTest>

namespace {

class ElementDataWindow : public StartupFixture {
protected:
    void SetUp() override
    {
        Start(CollectionPath("Data.kno"));
        ASSERT_NE(Main(), nullptr);
        Main()->SetLevel(levProfessional);
        QAction *open = Main()->TheMainMenu()->Item(QStringLiteral("MIElementData1"));
        ASSERT_NE(open, nullptr);
        open->trigger();
        Settle();
        ASSERT_TRUE(Data() && Data()->isVisible());
    }
    void TearDown() override { Exit(); }
    TElDataWind *Data() const { return qobject_cast<TElDataWind *>(StartupWindows().ElDataWind.data()); }
    TElWindForm *Form() const { return qobject_cast<TElWindForm *>(StartupWindows().ElWind.data()); }
    TElWind &W() const { return Form()->Logic(); }
    static void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // The element window shows the element, as it does for a click in the
    // tree; the element data window follows it.
    void Show(int element)
    {
        W().NewElement(element);
        Settle();
        ASSERT_EQ(W().TheElement(), element);
    }
};

// "Passed" is the time since the element's last repetition. The root and a
// new element waiting in the pending queue were never repeated: they show
// "-", as the cells of their last repetition do, and no span counted from
// the calendar's day 0. An element repeated today shows its span.
TEST_F(ElementDataWindow, PassedIsADashForAnElementNeverRepeated)
{
    const int waiting = Db()->AddNewElement(-1, 1, dmOnNode, etItem);
    ASSERT_GT(waiting, 1);
    Db()->SetTitle(waiting, QStringLiteral("Hauptstadt Islands?"));
    for (const int element : {1, waiting}) {
        ASSERT_NO_FATAL_FAILURE(Show(element));
        TItemInfo record;
        Db()->GetItemInfo(element, record);
        ASSERT_EQ(record.LastRepetition, 0) << element;
        EXPECT_EQ(Data()->CellText(QStringLiteral("Passed")), QStringLiteral("Passed: -")) << element;
        EXPECT_EQ(Data()->CellText(QStringLiteral("LastDate")).right(1), QStringLiteral("-")) << element;
    }

    // Alt+N: a note, a topic memorized at once.
    QTest::keyClick(Form(), Qt::Key_N, Qt::AltModifier);
    Settle();
    const int note = W().TheElement();
    ASSERT_NE(note, waiting);
    TItemInfo record;
    Db()->GetItemInfo(note, record);
    ASSERT_EQ(record.LastRepetition, Db()->Today());
    ASSERT_NO_FATAL_FAILURE(Show(note));
    const QString passed = Data()->CellText(QStringLiteral("Passed"));
    EXPECT_NE(passed, QStringLiteral("Passed: -"));
    EXPECT_FALSE(passed.contains(QStringLiteral("yr"))) << passed.toStdString();
}

// An item imported from a question-and-answer text (File > Import > Q&A
// text) into a collection that has memorized elements waits in the pending
// queue: its record keeps the day it was added, which is no repetition. Its
// element data show what any element never repeated shows.
TEST_F(ElementDataWindow, AnItemImportedFromAQAndATextShowsNoLastRepetition)
{
    const int learned = Db()->AddNewElement(-1, 1, dmOnNode, etItem);
    ASSERT_TRUE(Db()->MemorizeElement(learned, 3, false));
    ASSERT_GT(Db()->DataRecord.MemorizedCount, 0);
    const QString file = Collections.filePath(QStringLiteral("islands.txt"));
    {
        QFile text(file);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("Q: Hauptstadt Islands?\nA: Reykjavik\n");
    }
    const int before = Db()->GetHierarchySize();
    Messages.Answer([file](QDialog *d) { qobject_cast<TFileBrowser *>(d)->FileNameEdit->setText(file); }, "OK")
        .Answer("OKBtn");
    Main()->TheMainMenu()->Open("MIFile");
    Main()->TheMainMenu()->Item(QStringLiteral("MIMCTText"))->trigger();
    Settle();
    ASSERT_EQ(Messages.Pending(), 0) << Messages.Texts.join('|').toStdString();
    int imported = 0;
    for (int e = before + 1; e <= Db()->GetHierarchySize(); ++e)
        if (Db()->GetElementType(e) == etItem)
            imported = e;
    ASSERT_GT(imported, 0) << Messages.Texts.join('|').toStdString();
    TItemInfo record;
    Db()->GetItemInfo(imported, record);
    ASSERT_EQ(record.EStatus, esPending);
    ASSERT_EQ(record.Repetitions, 0);
    ASSERT_EQ(record.LastRepetition, Db()->Today()); // the day it was added

    // What the root, never repeated either, shows.
    ASSERT_NO_FATAL_FAILURE(Show(1));
    const QString passed = Data()->CellText(QStringLiteral("Passed"));
    const QString last = Data()->CellText(QStringLiteral("LastDate"));
    ASSERT_EQ(passed, QStringLiteral("Passed: -"));
    ASSERT_NO_FATAL_FAILURE(Show(imported));
    EXPECT_EQ(Data()->CellText(QStringLiteral("Passed")), passed);
    EXPECT_EQ(Data()->CellText(QStringLiteral("LastDate")), last);
    EXPECT_EQ(Data()->CellText(QStringLiteral("Reps")), QStringLiteral("Reps: 0"));

    // The memorized item counts its span from its last repetition.
    ASSERT_NO_FATAL_FAILURE(Show(learned));
    EXPECT_NE(Data()->CellText(QStringLiteral("Passed")), passed);
    EXPECT_NE(Data()->CellText(QStringLiteral("LastDate")), last);
}

} // namespace
