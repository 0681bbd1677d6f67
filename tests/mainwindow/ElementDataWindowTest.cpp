// The element data window of the running program, opened from the Window
// menu, as the element window's shown element leaves it.
#include "StartupFixture.h"

#include "database/elements/ItemInfo.h"
#include "elementwindow/ElDataWind.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/startup/StartupWindows.h"

#include <QAction>
#include <QCoreApplication>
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

} // namespace
