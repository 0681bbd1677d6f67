// The program with no collection open: the commands that work on the
// collection's tree leave the program running and write nothing.
#include "mainwindow/StartupFixture.h"
#include "WalkSupport.h"

#include <QAction>
#include <QDirIterator>

namespace {

class NoCollection : public StartupFixture {};

// The branch exports, the branch browser and the branch's random test, from
// the element window's menu, with the collection closed.
TEST_F(NoCollection, TheBranchCommandsOfTheMenuDoNothingAndTheProgramGoesOn)
{
    ASSERT_TRUE(Start(CollectionPath(QStringLiteral("First.kno"))));
    ASSERT_TRUE(Db() && Db()->Opened());
    Main()->CloseOldDatabase();
    Settle();
    ASSERT_FALSE(Db()->Opened());
    QWidget *window = StartupWindows().ElWind;
    ASSERT_TRUE(window);
    const auto files = [this] {
        QStringList all;
        for (const QString &folder : {Collections.path(), Program.path()}) {
            QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                all << it.next();
        }
        all.sort();
        return all;
    };
    const QStringList before = files();
    for (const char *name : {"MIExportDocument", "MIExportQA", "MIBrowseNode", "MIRandomNode"}) {
        auto *action = window->findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_TRUE(action) << name;
        const int halts = Halts;
        action->trigger();
        Settle();
        EXPECT_EQ(Halts, halts) << name << " halted the program";
        EXPECT_TRUE(Main() && StartupWindows().ElWind) << name;
        EXPECT_FALSE(Db()->Opened()) << name;
    }
    EXPECT_EQ(files(), before);
}

} // namespace
