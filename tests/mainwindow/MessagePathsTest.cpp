// The menu paths that the program's messages name, in the running program:
// each message names its path, and each step of the path is an entry that
// the learner finds in the menu the step before opened (or a page, or a
// field, of the window that the entry opens).
#include "StartupFixture.h"

#include "contents/Contents.h"
#include "core/InterfaceState.h"
#include "elementwindow/ElWindForm.h"
#include "registries/filespace/Filespace.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/options/Options.h"
#include "planning/PlanWindow.h"
#include "registries/lexicon/AddPronunciation.h"
#include "sleep/SleepStatistics.h"
#include "sleep/window/SleepForm.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QTabWidget>
#include <functional>

namespace {

// A caption as the learner reads it: without its accelerator marks and the
// keys shown after a tab, and without a label's closing colon.
QString Read(QString caption)
{
    caption = caption.section(u'\t', 0, 0);
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(u'&');
    caption.replace(u'\x01', u'&');
    caption = caption.trimmed();
    if (caption.endsWith(u':'))
        caption.chop(1);
    return caption;
}

// The entry that the steps lead to through the menus from the entries given;
// null when a step names no entry shown there.
QAction *Follow(QList<QAction *> entries, const QStringList &steps)
{
    QAction *found = nullptr;
    for (const QString &step : steps) {
        found = nullptr;
        for (QAction *entry : entries)
            if (entry->isVisible() && Read(entry->text()) == step)
                found = entry;
        if (!found)
            return nullptr;
        entries.clear();
        if (QMenu *menu = found->menu()) {
            // Menus that fill themselves as they open are filled first.
            Q_EMIT menu->aboutToShow();
            entries = menu->actions();
        }
    }
    return found;
}

// The options window's page of the caption (null when there is none).
QWidget *OptionsPage(const TOptions &options, const QString &caption)
{
    for (int i = 0; i < options.PageControl->count(); ++i)
        if (Read(options.PageControl->tabText(i)) == caption)
            return options.PageControl->widget(i);
    return nullptr;
}

class MessagePaths : public StartupFixture {
protected:
    void SetUp() override
    {
        Start(CollectionPath("Paths.kno"));
        Main()->SetLevel(levProfessional);
    }
    void TearDown() override
    {
        if (PlanDlg)
            delete PlanDlg.data();
        Exit();
    }
    QList<QAction *> MainMenu() const { return Main()->TheMainMenu()->Bar()->actions(); }
    // The message's path: the text between the words before it and after it.
    static QStringList Steps(const QString &message, const QString &before, const QString &after)
    {
        const qsizetype from = message.indexOf(before);
        if (from < 0)
            return {};
        const qsizetype start = from + before.size();
        const qsizetype end = after.isEmpty() ? message.size() : message.indexOf(after, start);
        return end < 0 ? QStringList() : message.mid(start, end - start).split(QStringLiteral(" : "));
    }
};

TEST_F(MessagePaths, EveryMenuPathThatAMessageNamesLeadsToItsEntry)
{
    ASSERT_NE(Main()->ElWindLogic(), nullptr);
    auto *form = qobject_cast<TElWindForm *>(StartupWindows().ElWind.data());
    ASSERT_NE(form, nullptr);
    TOptions options;
    TSleepForm sleep;
    // The steps taken in the options window after Toolkit : Options.
    const auto onOptionsPage = [&](const QStringList &rest) {
        QWidget *page = rest.isEmpty() ? nullptr : OptionsPage(options, rest[0]);
        if (!page || rest.size() > 2)
            return false;
        if (rest.size() == 1)
            return true;
        for (const QLabel *label : page->findChildren<QLabel *>())
            if (Read(label->text()) == rest[1])
                return true;
        return false;
    };
    const struct {
        const char *Message;
        std::function<QString()> Shows;
        const char *Before, *After;
        std::function<QList<QAction *>()> Menus;
        int InMenus; // the steps taken in the menus; the rest in the window
        std::function<bool(const QStringList &)> Window;
    } messages[] = {
        {"the import's children limit",
         [&] {
             Messages.Answer("No");
             ChildrenLimitExceeded(Db()->ChildrenLimit + 1);
             return Messages.Last();
         },
         "children limit in ", ".", [&] { return MainMenu(); }, 2, onOptionsPage},
        {"the tree's children limit",
         [&] {
             for (int i = 0; i < 3; ++i)
                 Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
             const int limit = Db()->ChildrenLimit;
             Db()->ChildrenLimit = 1;
             MainContentsWindow()->AddChild(-1, 1, etTopic);
             Db()->ChildrenLimit = limit;
             return Messages.Last();
         },
         "(see ", ")", [&] { return MainMenu(); }, 2, onOptionsPage},
        {"the repair's secondary storage",
         [&] {
             Db()->Filespace->SecondarySpace = CollectionPath("gone-storage");
             Main()->RepairCollection(false);
             Db()->Filespace->SecondarySpace.clear();
             for (const QString &text : Messages.Texts)
                 if (text.startsWith(QLatin1String("Cannot begin recovery")))
                     return text;
             return QString();
         },
         "Check the setting in ", "", [&] { return MainMenu(); }, 2, onOptionsPage},
        // (The alarm's own tests show the message; it comes when an alarm
        // rings without a sound.)
        {"the alarm without a sound", [] { return QStringLiteral("Use Toolkit : Plan : Alarm : Choose music"); },
         "Use ", "", [&] { return MainMenu(); }, 2,
         [&](const QStringList &rest) {
             Main()->TheMainMenu()->Item(QStringLiteral("MIPlan"))->trigger();
             return PlanDlg && Follow(PlanDlg->PopupMenu1->actions(), rest) != nullptr;
         }},
        {"View FAQs without a file",
         [&] {
             Main()->MIViewFAQClick();
             return Messages.Last();
         },
         "Use ", " on the element menu", [&] { return form->ElementMenu->actions(); }, -1, nullptr},
        {"the pronunciation's hint",
         [&] {
             TAddTranscription dialog(nullptr);
             return dialog.Transcription->toolTip();
         },
         "(see ", ")", [&] { return MainMenu(); }, -1, nullptr},
        {"the sleep chart without data",
         [&] {
             EXPECT_TRUE(NoSleepLog());
             return Messages.Last();
         },
         "use ", "", [&] { return sleep.findChild<QMenuBar *>()->actions(); }, -1, nullptr},
    };
    for (const auto &m : messages) {
        const QString text = m.Shows();
        const QStringList steps = Steps(text, QString::fromLatin1(m.Before), QString::fromLatin1(m.After));
        if (steps.size() < 2) {
            ADD_FAILURE() << m.Message << " names no menu path: " << text.toStdString();
            continue;
        }
        const QStringList inMenus = m.InMenus < 0 ? steps : steps.mid(0, m.InMenus);
        QAction *entry = Follow(m.Menus(), inMenus);
        EXPECT_NE(entry, nullptr) << m.Message << ": " << steps.join(" : ").toStdString();
        if (entry && m.Window) {
            EXPECT_TRUE(m.Window(steps.mid(m.InMenus))) << m.Message << ": " << steps.join(" : ").toStdString();
        }
    }
    // The children limit is on the page that the messages name.
    EXPECT_TRUE(OptionsPage(options, QStringLiteral("Quorvalen"))->isAncestorOf(options.ChildrenLimit));
}

} // namespace
