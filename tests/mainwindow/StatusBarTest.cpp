// The status bar window, its hint area fed by the main window, and the
// progress bar of the day.
#include "support/TestPrinters.h"
#include "MainWindowDoubles.h"
#include "ShownCounts.h"
#include "StartupFixture.h"

#include "core/InterfaceState.h"
#include "core/text/WebAddress.h"
#include "core/WindowMessages.h"
#include "mainwindow/menu/MainHints.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "mainwindow/StatusBar.h"
#include "contents/Contents.h"
#include "statistics/Stats.h"
#include "contents/ContentsModel.h"
#include "core/files/FileBrowser.h"
#include "database/CollectionSettings.h"
#include "exchange/mail/MailImport.h"
#include "mainwindow/menu/MainMenu.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/StringGrid.h"
#include "platform/EventHold.h"
#include "platform/widgets/BalloonHint.h"
#include "support/TemporaryHome.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QComboBox>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

namespace {

TEST(OutstandingBar, PartsOfTheDaysProgress)
{
    struct Case {
        int outstanding, drill, maximum;
        QString text;
        int x1, x2; // of a bar 200 pixels wide
        bool noMaximum;
    };
    const Case cases[] = {
        {30, 10, 80, "50%", 100, 125, false},
        {30, 0, 80, "62.5%", 125, 125, false},
        {0, 0, 0, "100%", 200, 200, true},
        {0, 0, 80, "100%", 200, 200, false},
        // More outstanding than the day's maximum: nothing is done yet.
        {100, 0, 80, "0%", 0, 0, false},
        {60, 40, 80, "0%", 0, 50, false},
        // Negative corrections count as nothing.
        {-3, -2, 10, "100%", 200, 200, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(c.outstanding).arg(c.drill).arg(c.maximum).toStdString());
        const TOutstandingBarParts parts = OutstandingBarParts(c.outstanding, c.drill, c.maximum, 200);
        EXPECT_EQ(parts.Text, c.text);
        EXPECT_EQ(parts.X1, c.x1);
        EXPECT_EQ(parts.X2, c.x2);
        EXPECT_EQ(parts.NoMaximum, c.noMaximum);
    }
}

class StatusBar : public StartupFixture {
protected:
    ~StatusBar() override
    {
        SetNowForTesting(QDateTime());
        ElementSummary.clear();
        SetProgramHintsOn(true);
    }
    TStatBar *Bar() const { return Main()->StatBar(); }
    QString Hint() const { return Bar()->Hinter->text(); }
    QColor HintColour() const { return Bar()->Hinter->palette().color(QPalette::Window); }
    void SetClock(TDateTime t) { SetNowForTesting(DateTimeToQDateTime(t)); }
    const TDateTime T0 = EncodeDate(2024, 3, 1) + EncodeTime(10, 0, 0);
};

TEST_F(StatusBar, HintsShowYellowAndClearWhite)
{
    Start(CollectionPath("Hints.kno"));
    ASSERT_NE(Bar(), nullptr);
    ElementSummary = "Topic #12: summary";
    struct Case {
        TQuorvalenLevel level;
        QString hint;
        QString shown;
        bool yellow;
    };
    const Case cases[] = {
        {levMiddle, "  Saving  ", "Saving", true},
        {levMiddle, "Waiting for about:blank...", "Saving", true}, // ignored
        {levMiddle, "Waiting for file:///home/a.htm", "Loading file: home/a.htm", true},
        {levMiddle, "Downloading from site: file:///b.htm", "Loading file: b.htm", true},
        {levMiddle, "   ", "Topic #12: summary", false},
        {levMiddle, "Done", "Topic #12: summary", false},
        {levBasic, "", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hint.toStdString());
        SetQuorvalenLevel(c.level);
        Bar()->DisplayHint(c.hint);
        EXPECT_EQ(Hint(), c.shown);
        EXPECT_EQ(Bar()->HintShown(), c.yellow);
        EXPECT_EQ(HintColour(), c.yellow ? QColor(Qt::yellow) : QColor(Qt::white));
    }

    // A hint that has been up for 2.7 seconds goes at the next idle moment.
    SetClock(T0);
    Main()->DisplayHint("Stale");
    SetClock(T0 + 2.6 / 86400);
    Main()->Idle();
    EXPECT_EQ(Hint(), "Stale");
    SetClock(T0 + 2.8 / 86400);
    Main()->Idle();
    EXPECT_FALSE(Bar()->HintShown());

    // The status bar's own message clears it too.
    Main()->DisplayHint("Posted away");
    PostWindowMessage(Bar(), WM_QV_CLEARHINT);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Bar()->HintShown());
    Exit();
}

TEST_F(StatusBar, DownloadProgressShowsAtMostTwiceASecond)
{
    Start(CollectionPath("Downloads.kno"));
    int shown = 0;
    QString last = Hint();
    // Twenty progress events a tenth of a second apart.
    for (int i = 0; i < 20; ++i) {
        SetClock(T0 + (0.05 + 0.1 * i) / 86400);
        ShowDownloadProgress("Page", 1000 * (i + 1), 100000);
        if (Hint() != last)
            ++shown;
        last = Hint();
    }
    EXPECT_GE(shown, 4);
    EXPECT_LE(shown, 5);
    EXPECT_TRUE(Hint().startsWith("Page: Downloading 100 kB (")) << Hint().toStdString();

    // Clearing the hint lets the next event show at once.
    PostWindowMessage(Bar(), WM_QV_CLEARHINT);
    QCoreApplication::processEvents();
    ShowDownloadProgress("Page", 99000, 100000);
    EXPECT_TRUE(Hint().contains("99 kB done")) << Hint().toStdString();
    ResetDownloadProgress();
    Exit();
}

TEST_F(StatusBar, StatusTipsReachTheHintAreaWhileHintsAreOn)
{
    Start(CollectionPath("Tips.kno"));
    // A new collection keeps the program's hints off.
    EXPECT_FALSE(ProgramHintsOn());
    Main()->ShowHints(true);
    QWidget control;
    control.setToolTip("Tip");
    QStatusTipEvent tip("Two\r\nlines ");
    QCoreApplication::sendEvent(&control, &tip);
    EXPECT_EQ(Hint(), "Two lines");

    auto recorder = std::make_unique<TRecordingElWind>();
    TRecordingElWind &window = *recorder;
    // A double click on the hint area switches hints off.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    QCoreApplication::sendEvent(Bar()->Hinter, &doubleClick);
    EXPECT_FALSE(ProgramHintsOn());
    EXPECT_FALSE(Main()->HintsButton->isChecked());
    EXPECT_EQ(window.Calls, QStringList({"HideBalloonHint", "FreeBalloonHint"}));
    QStatusTipEvent silent("Not shown");
    QCoreApplication::sendEvent(&control, &silent);
    EXPECT_NE(Hint(), "Not shown");
    // Tooltips are not shown either.
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    EXPECT_TRUE(QCoreApplication::sendEvent(&control, &help));

    // Back on: a new balloon hint with its delay; a balloon hint left over is
    // reported and replaced.
    window.Calls.clear();
    window.Balloon = true;
    Main()->HintsButton->click();
    EXPECT_TRUE(ProgramHintsOn());
    EXPECT_TRUE(Messages.Showed("balloon hint is not nil"));
    EXPECT_EQ(window.Calls, QStringList({"FreeBalloonHint", "CreateBalloonHint 200"}));
    // Tooltips stay up for eight seconds.
    QCoreApplication::sendEvent(&control, &help);
    EXPECT_EQ(control.toolTipDuration(), HintHidePauseMs);
    recorder.reset();
    Exit();
}

// With the program's hints on, the hints of the element window's controls
// and of the knowledge tree's show in the element window's balloon, after
// its delay, instead of the platform's tool tip; leaving the control hides
// the balloon, and switching the hints off frees it.
TEST_F(StatusBar, TheElementWindowsAndTheTreesHintsShowInTheBalloon)
{
    Start(CollectionPath("Balloon.kno"));
    if (!ProgramHintsOn())
        Main()->HintsButton->click();
    ASSERT_TRUE(ProgramHintsOn());
    QWidget *form = StartupWindows().ElWind;
    ASSERT_NE(form, nullptr);
    QPointer<TBalloonHint> balloon = form->findChild<TBalloonHint *>(QStringLiteral("BalloonHint"));
    ASSERT_FALSE(balloon.isNull());
    QWidget *tree = StartupWindows().Contents;
    ASSERT_NE(tree, nullptr);
    QList<QWidget *> controls{form->findChild<QWidget *>(QStringLiteral("ConceptEdit"))};
    for (QWidget *w : tree->findChildren<QWidget *>())
        if (!w->toolTip().isEmpty()) {
            controls << w;
            break;
        }
    ASSERT_EQ(controls.size(), 2);
    for (QWidget *control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        ASSERT_NE(control, nullptr);
        ASSERT_FALSE(control->toolTip().isEmpty());
        const QPoint mouse = control->mapToGlobal(QPoint(2, 2));
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), mouse);
        QCoreApplication::sendEvent(control, &help);
        EXPECT_EQ(balloon->Text(), control->toolTip());
        EXPECT_TRUE(balloon->Shown());
        EXPECT_FALSE(QToolTip::isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&balloon] { return balloon->isVisible(); }, 2000));
        EXPECT_EQ(balloon->pos().y(), mouse.y() + TBalloonHint::HintBelowMouse);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(control, &leave);
        EXPECT_FALSE(balloon->Shown());
    }
    Main()->HintsButton->click();
    EXPECT_FALSE(ProgramHintsOn());
    EXPECT_TRUE(balloon.isNull());
    Exit();
}

TEST_F(StatusBar, TheStatusBarIsHiddenForBeginners)
{
    Start(CollectionPath("Beginner.kno"));
    SetQuorvalenLevel(levBeginner);
    Bar()->SetStatusBarVisible(true);
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_TRUE(StatusBarShown);
    SetQuorvalenLevel(levMiddle);
    Bar()->SetStatusBarVisible(true);
    EXPECT_TRUE(Bar()->isVisible());
    EXPECT_EQ(Bar()->height(), QFontMetrics(Bar()->font()).height() + 13);
    Exit();
}

// A new element is counted at once, in the status bar and in the statistics
// window, by every command that adds one: Alt+N (a note, a topic), Alt+A (an
// item), and the knowledge tree's Add, New > Item and New > Topic.
TEST_F(StatusBar, NewElementsAreCountedAtOnceWhereverTheyAreAdded)
{
    Start(CollectionPath("Counts.kno"));
    Main()->SetLevel(levProfessional);
    QWidget *window = StartupWindows().ElWind;
    TContents *tree = MainContentsWindow();
    ASSERT_NE(tree, nullptr);
    const auto treeButton = [tree](const char *name) {
        auto *button = tree->findChild<QToolButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    };
    const auto treeEntry = [tree](const char *name) {
        auto *action = tree->findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    };
    const auto chooseType = [tree](const char *text) {
        auto *combo = tree->findChild<QComboBox *>(QStringLiteral("TypeCombo"));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(combo->findText(QLatin1String(text)));
    };
    const struct {
        const char *name;
        std::function<void()> run;
        int items, topics;
    } cases[] = {
        {"Alt+N", [&] { QTest::keyClick(window, Qt::Key_N, Qt::AltModifier); }, 0, 1},
        {"Alt+N again", [&] { QTest::keyClick(window, Qt::Key_N, Qt::AltModifier); }, 0, 1},
        {"Alt+A", [&] { QTest::keyClick(window, Qt::Key_A, Qt::AltModifier); }, 1, 0},
        {"the tree's Add with Topics", [&] { chooseType("Topics"); treeButton("Add"); }, 0, 1},
        {"the tree's Add with Items", [&] { chooseType("Items"); treeButton("Add"); }, 1, 0},
        {"the tree's New > Item", [&] { treeEntry("MINewItem"); }, 1, 0},
        {"the tree's New > Topic", [&] { treeEntry("MINewTopic"); }, 0, 1},
    };
    for (const auto &c : cases) {
        tree->MakeVisible(1, true);
        const TShownCounts before = ShownCounts(*Bar());
        ASSERT_GE(before.MemorizedItems, 0) << c.name << ": " << Bar()->MemorizedLabel->text().toStdString();
        ASSERT_GE(before.Total, 1) << c.name << ": " << before;
        c.run();
        // What the command left for the event loop runs, as it does once the
        // command returns.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        TShownCounts expected = before;
        expected.MemorizedItems += c.items;
        expected.MemorizedTopics += c.topics;
        expected.Total += c.items + c.topics;
        expected.Items += c.items;
        expected.Topics += c.topics;
        expected.RowItems += c.items;
        expected.RowTopics += c.topics;
        EXPECT_EQ(ShownCounts(*Bar()), expected) << c.name;
    }
    Exit();
}

// What the element window's commands do to the displayed element is counted
// at once: a memorized item converted to a topic and back, forgotten and
// remembered again, then deleted.
TEST_F(StatusBar, ConvertedForgottenRememberedAndDeletedElementsAreCountedAtOnce)
{
    Start(CollectionPath("Changes.kno"));
    Main()->SetLevel(levProfessional);
    QWidget *window = StartupWindows().ElWind;
    // Two new items: the second is the one changed, the first keeps the
    // collection's learning going (the last memorized element asks more).
    QTest::keyClick(window, Qt::Key_A, Qt::AltModifier);
    QTest::keyClick(window, Qt::Key_A, Qt::AltModifier);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const int changed = Services().ElementWindow().TheElement();
    TContents *tree = MainContentsWindow();
    ASSERT_NE(tree, nullptr);
    tree->MakeVisible(changed, true);
    ASSERT_NE(tree->FindElementNode(changed), nullptr);
    const auto entry = [window](const char *name) {
        auto *action = window->findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    };
    // The changes to Total, Items, Topics, memorized items and memorized
    // topics; the status bar counts the memorized ones.
    const struct {
        const char *name;
        QStringList answers; // the buttons that answer the command's boxes
        int total, items, topics, memorizedItems, memorizedTopics;
    } cases[] = {
        {"MITopic", {"Yes"}, 0, -1, 1, -1, 1},
        {"MIItem", {"Yes"}, 0, 1, -1, 1, -1},
        {"MIForget", {"Yes", "OKBtn"}, 0, 0, 0, -1, 0},
        {"MIRemember", {"OK"}, 0, 0, 0, 1, 0},
        {"MIDeleteElement", {"Yes"}, -1, -1, 0, -1, 0},
    };
    for (const auto &c : cases) {
        const TShownCounts before = ShownCounts(*Bar());
        ASSERT_GE(before.Total, 1) << c.name << ": " << before;
        for (const QString &button : c.answers)
            Messages.Answer(button);
        ASSERT_NO_FATAL_FAILURE(entry(c.name));
        EXPECT_EQ(Messages.Pending(), 0) << c.name;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        TShownCounts expected = before;
        expected.Total += c.total;
        expected.Items += c.items;
        expected.Topics += c.topics;
        expected.MemorizedItems += c.memorizedItems;
        expected.RowItems += c.memorizedItems;
        expected.MemorizedTopics += c.memorizedTopics;
        expected.RowTopics += c.memorizedTopics;
        EXPECT_EQ(ShownCounts(*Bar()), expected) << c.name << "\n" << Messages.Texts.join("\n").toStdString();
    }
    // The tree shows the element no more.
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->FindElementNode(changed), nullptr);
    Exit();
}

// What an import makes is counted at once, and the knowledge tree shows it:
// an XML synchronization (a long pass, which holds its notices back until its
// end) and the mail program's Import All (whose topics are made without the
// tree). Every box is answered as a user answers it: the file named, OK,
// Yes.
TEST_F(StatusBar, ImportedElementsAreCountedAtOnceAndTheTreeShowsThem)
{
    // The mail programs' folders are looked for in the user's home.
    const TTemporaryHome home;
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    };
    const int messages = 3;
    for (const char *folder : {"inbox", "archive"})
        for (const char *sub : {"cur", "new", "tmp"})
            home.Folder(QStringLiteral(".local/share/local-mail/%1/%2").arg(QLatin1String(folder), QLatin1String(sub)));
    for (int n = 1; n <= messages; ++n)
        home.Write(QStringLiteral(".local/share/local-mail/inbox/cur/17650000%1.count:2,S").arg(n),
              QStringLiteral("From: Ann Reader <ann@example.org>\r\nTo: learner@example.org\r\n"
                             "Subject: Review number %1\r\nDate: Mon, 14 Dec 2026 09:0%1:00 +0000\r\n"
                             "Message-ID: <%1@example.org>\r\n\r\nReviews keep memories alive (%1).\r\n")
                  .arg(n)
                  .toUtf8());

    Start(CollectionPath("Imports.kno"));
    Main()->SetLevel(levProfessional);
    TContents *tree = MainContentsWindow();
    ASSERT_NE(tree, nullptr);
    const QString xml = CollectionPath("Two items.xml");
    write(xml, ("<?xml version=\"1.0\"?><QuorvalenCollection><Count>3</Count><QuorvalenElement><ID>1</ID><Title>"
                + Db()->GetTitle(1) + "</Title><Type>Topic</Type>"
                + "<QuorvalenElement><ID>0</ID><Type>Item</Type><Content><Question>Sleep</Question>"
                  "<Answer>Keeps memories</Answer></Content></QuorvalenElement>"
                + "<QuorvalenElement><ID>0</ID><Type>Item</Type><Content><Question>Spacing</Question>"
                  "<Answer>Slows forgetting</Answer></Content></QuorvalenElement>"
                + "</QuorvalenElement></QuorvalenCollection>")
                   .toUtf8());
    QStringList boxes;
    const TModalHandler previous = SetModalHandler([&](QDialog *d) {
        QString text = d->objectName() + u':';
        for (auto *label : d->findChildren<QLabel *>())
            text += label->text() + u' ';
        boxes << text;
        if (auto *files = dynamic_cast<TFileBrowser *>(d)) {
            files->FileNameEdit->setText(xml);
        } else if (d->objectName() == QLatin1String("ImportMailDlg")) {
            // The dialog lists the mail when it is shown.
            d->show();
            QCoreApplication::processEvents();
            d->findChild<QPushButton *>(QStringLiteral("ImportAll"))->click();
            d->hide();
            return int(QDialog::Rejected);
        }
        // The button offered (a message box holds its others hidden).
        for (const char *name : {"Ok", "Yes", "OK", "OKBtn"})
            if (auto *b = d->findChild<QAbstractButton *>(QLatin1String(name)); b && !b->isHidden()) {
                d->setResult(0);
                b->click();
                return d->result();
            }
        return qobject_cast<QMessageBox *>(d) ? int(QMessageBox::Yes) : int(mrYes);
    });
    const auto back = qScopeGuard([&] { SetModalHandler(previous); });
    const auto entry = [this](const char *name) {
        QAction *action = Main()->TheMainMenu()->Item(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };

    // The XML synchronization: two new items.
    TShownCounts before = ShownCounts(*Bar());
    ASSERT_GE(before.Total, 1) << before;
    entry("MIXMLSynchronization");
    ASSERT_EQ(Db()->DataRecord.Total, before.Total + 2) << boxes.join('|').toStdString();
    TShownCounts shown = ShownCounts(*Bar());
    EXPECT_EQ(shown.Total, before.Total + 2) << shown;
    EXPECT_EQ(shown.Items, before.Items + 2) << shown;

    // The mail program's Import All: a dismissed "Mail from" topic under the
    // current group's hook (the root here), the messages its children.
    tree->NewTree();
    SettingsInForce.Mailer = MailerMailProgram;
    before = ShownCounts(*Bar());
    entry("MIImportMail");
    ASSERT_EQ(Db()->DataRecord.Total, before.Total + messages + 1) << boxes.join('|').toStdString();
    shown = ShownCounts(*Bar());
    EXPECT_EQ(shown.Total, before.Total + messages + 1) << shown;
    EXPECT_EQ(shown.Topics, before.Topics + messages + 1) << shown;
    const int mail = Db()->GetLastChild(1);
    ASSERT_TRUE(Db()->GetTitle(mail).startsWith(QStringLiteral("Mail from"))) << Db()->GetTitle(mail).toStdString();
    TContentsNode *node = tree->FindElementNode(mail);
    ASSERT_NE(node, nullptr) << "the tree shows the mail's topic";
    EXPECT_EQ(node->Data.Caption, Db()->GetTitle(mail) + QStringLiteral(" (%1)").arg(messages));
    tree->ExpandNode(mail);
    EXPECT_EQ(int(node->Children.size()), messages);
    Exit();
}

} // namespace
