// The element window's scheduling commands in the running program: Done,
// Dismiss and Later today as the learner gives them, the pop-up menus of the learn bar's Priority, Done
// and Duplicate buttons, and the Calendar button's workload calendar.
#include "StartupFixture.h"

#include "components/ComponentData.h"
#include "contents/Contents.h"
#include "core/numeric/Queue.h"
#include "database/elements/ElementEnums.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/menu/MainMenu.h"
#include "memory/priority/Priority.h"
#include "platform/widgets/StringGrid.h"
#include "statistics/workload/Workload.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QToolButton>

namespace {

class LearnBarCommands : public StartupFixture {
protected:
    void SetUp() override
    {
        Start(CollectionPath("LearnBar.kno"));
        ASSERT_NE(Main(), nullptr);
        Main()->SetLevel(levProfessional);
    }
    void TearDown() override { Exit(); }
    TElWindForm *Form() const { return qobject_cast<TElWindForm *>(StartupWindows().ElWind.data()); }
    TElWind &W() const { return Form()->Logic(); }
    int Add(int parent, const QString &title, TElementType type = etTopic)
    {
        const int e = Db()->AddNewElement(-1, parent, dmOnNode, type);
        Db()->SetTitle(e, title);
        return e;
    }
    // A plain text for the element, with a read-point in it when asked.
    void GiveText(int e, const QString &text, bool readPoint = false)
    {
        auto d = NewComponentData(Db());
        d->SetParentElement(e);
        d->SetDefaultElementParameters();
        d->CreateNewComponent(1, ctText);
        d->SetCors(1, 10, 10, 400, 100);
        d->SetText(1, text);
        if (readPoint) {
            d->ElementParameters.SetReadPointComponent(1);
            d->ElementParameters.SetReadPointStart(4);
            d->ElementParameters.SetReadPointLength(3);
        }
        d->SetModified(true);
        d->Save(e);
        d->DisposeData();
    }
    // The element's stored read-point component (0: none).
    int ReadPointOf(int e) const
    {
        auto d = NewComponentData(Db());
        EXPECT_TRUE(d->Load(e));
        const int component = d->ElementParameters.ReadPointComponent();
        d->DisposeData();
        return component;
    }
    QAction *Action(QMenu *menu, const char *name) const
    {
        auto *a = menu ? menu->findChild<QAction *>(QLatin1String(name)) : nullptr;
        if (!a && menu)
            for (QAction *entry : menu->actions())
                if (entry->objectName() == QLatin1String(name))
                    a = entry;
        EXPECT_NE(a, nullptr) << name;
        return a ? a : new QAction(Form());
    }
    // The pop-up menu that a right click on the button brings up.
    QMenu *PopUp(QToolButton *button) const
    {
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &click);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu)
            menu->hide();
        return menu;
    }
};

// Done on a leaf asks the tree's question before the element goes; declined,
// the emptied element is dropped from learning instead. Either way the
// learning mode that the learner had left with Stop comes back.
TEST_F(LearnBarCommands, DoneAsksBeforeTheElementGoesAndRestoresTheLearningMode)
{
    // The collection has learned something already.
    ASSERT_TRUE(Db()->MemorizeElement(Add(1, QStringLiteral("Learned")), 3, false));
    const int chapter = Add(1, QStringLiteral("Chapter"));
    const int kept = Add(chapter, QStringLiteral("Kept leaf"), etItem);
    const int gone = Add(chapter, QStringLiteral("Leaf to go"), etItem);
    const int next = Add(chapter, QStringLiteral("Next leaf"), etItem);
    for (int e : {kept, gone, next}) {
        GiveText(e, Db()->GetTitle(e));
        Db()->Pending->Add(e, Unique);
    }
    // The knowledge tree shows the new branch.
    ASSERT_NE(MainContentsWindow(), nullptr);
    MainContentsWindow()->NewTree();
    Main()->TheMainMenu()->Item(QStringLiteral("MILearnNew"))->trigger();
    ASSERT_EQ(W().LearningMode, lmPending);
    ASSERT_EQ(W().TheElement(), kept);
    // The learner leaves the learning at the question.
    Form()->Stop->click();
    ASSERT_EQ(W().LearningMode, lmNone);

    Messages.Answer("Yes").Answer("No").Answer("Yes");
    Form()->Done->click();
    ASSERT_EQ(Messages.Shown(), 4) << Messages.Texts.join('|').toStdString();
    EXPECT_EQ(Messages.Texts[0], "Do you want to remove all element contents from the collection?");
    EXPECT_EQ(Messages.Texts[1].toStdString(),
              (QStringLiteral("Delete element?\r\n") + Db()->ElementDescription(kept)).toStdString());
    EXPECT_TRUE(Messages.Texts[2].startsWith(QStringLiteral("Ignore this element in learning?")))
        << Messages.Texts[2].toStdString();
    EXPECT_EQ(Messages.Texts[3], "Warning! Dismissing childless element"); // to a professional
    EXPECT_FALSE(Db()->IsDeleted(kept));
    EXPECT_TRUE(Db()->IsDismissed(kept));
    EXPECT_EQ(W().ComponentNo(), 0);
    EXPECT_EQ(W().LearningMode, lmPending);

    W().NewElement(gone);
    Form()->Stop->click();
    ASSERT_EQ(W().LearningMode, lmNone);
    const QString goneText = QStringLiteral("Delete element?\r\n") + Db()->ElementDescription(gone);
    const qsizetype asked = Messages.Shown();
    Messages.Answer("Yes").Answer("Yes");
    Form()->Done->click();
    EXPECT_EQ(Messages.Texts.value(asked + 1).toStdString(), goneText.toStdString());
    EXPECT_TRUE(Db()->IsDeleted(gone));
    EXPECT_NE(W().TheElement(), gone);
    EXPECT_EQ(W().LearningMode, lmPending);
    EXPECT_EQ(Messages.Pending(), 0);
}

// Dismiss drops the article's read-point with it.
TEST_F(LearnBarCommands, DismissClearsTheReadPoint)
{
    const int article = Add(1, QStringLiteral("Article"));
    const int other = Add(1, QStringLiteral("Other"));
    GiveText(article, QStringLiteral("Some words to read"), true);
    ASSERT_EQ(ReadPointOf(article), 1);
    W().NewElement(article);
    Messages.Answer("Yes");
    Action(Form()->LearningMenu, "MIDismiss")->trigger();
    EXPECT_TRUE(Db()->IsDismissed(article)) << Messages.Texts.join('|').toStdString();
    W().NewElement(other);
    EXPECT_EQ(ReadPointOf(article), 0);
}

// Later today informs, and changes nothing, whenever the element's last
// repetition was today, whatever its status; an element last repeated on
// another day becomes outstanding today and its place in the queue is asked.
TEST_F(LearnBarCommands, LaterTodayInformsWheneverTheLastRepetitionWasToday)
{
    const QString reviewed = QStringLiteral("Element has been reviewed already\r\nUse Ctrl+Shift+D instead (Add to Drill)");
    const struct {
        const char *What;
        bool Dismissed;
        int DaysAgo; // of the last repetition
        bool Informs;
    } cases[] = {
        {"memorized, repeated today", false, 0, true},
        {"dismissed, repeated today", true, 0, true},
        {"memorized, repeated yesterday", false, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        const int topic = Add(1, QString::fromLatin1(c.What));
        ASSERT_TRUE(Db()->MemorizeElement(topic, 3, false));
        if (c.Dismissed)
            ASSERT_TRUE(Db()->DismissElement(topic));
        // The last repetition moves; the day it is scheduled on stays.
        TItemInfo record;
        Db()->GetItemInfo(topic, record);
        const int scheduled = record.LastRepetition + record.Interval;
        record.LastRepetition = static_cast<int16_t>(Db()->Today() - c.DaysAgo);
        record.Interval = static_cast<uint16_t>(scheduled - record.LastRepetition);
        Db()->SetItemInfo(topic, record);
        ASSERT_FALSE(Db()->Outstanding->InQueue(topic));
        W().NewElement(topic);
        const qsizetype shown = Messages.Shown();
        if (!c.Informs)
            Messages.Answer("Cancel"); // its place in the outstanding queue
        Action(Form()->LearningMenu, "MILaterToday")->trigger();
        ASSERT_EQ(Messages.Shown(), shown + 1) << Messages.Texts.mid(shown).join('|').toStdString();
        EXPECT_EQ(Messages.Last() == reviewed, c.Informs) << Messages.Last().toStdString();
        EXPECT_EQ(Db()->Outstanding->InQueue(topic), !c.Informs);
        EXPECT_EQ(Db()->IsDismissed(topic), c.Dismissed);
        EXPECT_EQ(Messages.Pending(), 0);
    }
}

// The Priority, Done and Duplicate buttons pop up the window's commands of
// their concern.
TEST_F(LearnBarCommands, TheLearnBarButtonsPopUpTheCommandsOfTheirConcern)
{
    const int chapter = Add(1, QStringLiteral("Chapter"));
    const int leaf = Add(chapter, QStringLiteral("Leaf"));
    const int other = Add(chapter, QStringLiteral("Other leaf"));
    GiveText(leaf, QStringLiteral("Leaf words"));
    ASSERT_TRUE(Db()->MemorizeElement(leaf, 3, false));
    ASSERT_TRUE(Db()->MemorizeElement(other, 3, false));
    W().NewElement(leaf);

    // Priority: the learning menu's priority commands.
    QMenu *priority = PopUp(Form()->PriorityBtn);
    ASSERT_EQ(priority, Form()->PriorityMenu);
    const QStringList priorityEntries = {"MIModifyPriority", "MIIncreasePriority", "MIDecreasePriority"};
    QStringList names;
    for (QAction *a : priority->actions())
        names << a->objectName();
    EXPECT_EQ(names, priorityEntries);
    QString dialog;
    Messages.Answer([&](QDialog *d) { dialog = d->objectName(); }, "Cancel");
    Action(priority, "MIModifyPriority")->trigger();
    EXPECT_FALSE(dialog.isEmpty());
    EXPECT_EQ(Messages.Pending(), 0);

    // Duplicate: a copy within the collection, on the clipboard and into
    // another collection.
    QMenu *dup = PopUp(Form()->DuplicateBtn);
    ASSERT_EQ(dup, Form()->DupMenu);
    const int last = Db()->GetLastBranchElement(1);
    Action(dup, "MIDuplicate")->trigger();
    const int copy = W().TheElement();
    EXPECT_GT(copy, last);
    EXPECT_EQ(Db()->GetParent(copy), leaf);
    EXPECT_TRUE(Db()->GetTitle(copy).startsWith(QStringLiteral("Duplicate: "))) << Db()->GetTitle(copy).toStdString();
    W().NewElement(leaf);
    QGuiApplication::clipboard()->clear();
    Action(dup, "MICopyElementSource")->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("Begin Element #")));
    Action(dup, "MITransferElement");

    // Done: from the processed texts to the whole element.
    QMenu *del = PopUp(Form()->Done);
    ASSERT_EQ(del, Form()->DelMenu);
    for (const char *name : {"MIDone", "MIDeleteProcessedTexts", "MIDeleteComponents", "MIDeleteElement", "MIDismiss"})
        Action(del, name);
    W().NewElement(other);
    emit del->aboutToShow();
    EXPECT_TRUE(Action(del, "MIDeleteElement")->isEnabled());
    W().NewElement(1);
    emit del->aboutToShow();
    EXPECT_FALSE(Action(del, "MIDeleteElement")->isEnabled()) << "the root stays";
}

// The Calendar button opens the main window's workload calendar on the day
// of the element's next repetition.
TEST_F(LearnBarCommands, TheCalendarButtonShowsTheNextRepetitionInTheMainWindowsCalendar)
{
    const int topic = Add(1, QStringLiteral("Scheduled"));
    ASSERT_TRUE(Db()->MemorizeElement(topic, 40, false));
    const int day = Db()->GetNextRepetitionDayNo(topic);
    ASSERT_GT(day, Db()->Today());
    W().NewElement(topic);
    ASSERT_EQ(WorkloadWindow(), nullptr);
    Form()->NextRepDate->click();
    TWorkload *calendar = WorkloadWindow();
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->parentWidget(), Main());
    const QModelIndex at = calendar->StringGrid1->currentIndex();
    EXPECT_EQ(calendar->StringGrid1->Object(at.column(), at.row()), day);
    calendar->close();
}

} // namespace
