// The main window's posted messages and the calls through which windows
// report a changed element, on a started program.
#include "support/TestPrinters.h"
#include "support/ServiceDoubles.h"
#include "MainWindowDoubles.h"
#include "StartupFixture.h"

#include "contents/browser/Browser.h"
#include "core/InterfaceState.h"
#include "core/numeric/Queue.h"
#include "core/WindowMessages.h"
#include "mainwindow/menu/MainMenu.h"
#include "database/elements/ElementEnums.h"
#include "platform/EventHold.h"
#include "platform/ProgramFolder.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"
#include "support/ScriptedAnswerer.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>

namespace {

class MainMessages : public StartupFixture {
protected:
    // The main window's element browser on the elements, its rows filled.
    TBrowser *BrowseFilled(const QList<int> &elements)
    {
        TQueue queue(QString(), InMemory);
        for (int element : elements)
            queue.Add(element, Unique);
        Main()->OpenQueueBrowser(&queue);
        auto *browser = qobject_cast<TBrowser *>(Main()->Browser(btQueue));
        if (browser)
            for (int row = 1; row <= elements.size(); ++row)
                browser->FillRow(row);
        return browser;
    }
    // The title the browser shows in the row once it is painted again.
    static QString ShownTitle(TBrowser *browser, int row)
    {
        browser->FillRow(row);
        return browser->Cell(QStringLiteral("Title"), row);
    }
};

class TRecordingTransfer : public TNullExchange {
public:
    TRecordingTransfer() { FPrevious = Services().SetExchange(this); }
    ~TRecordingTransfer() override { Services().SetExchange(FPrevious); }
    QStringList Imported;
    void ImportTransferFile(const QString &file) override { Imported << file; }

private:
    TExchangeServices *FPrevious;
};

TEST_F(MainMessages, ParameterNoticesRunAfterTheCallerInOrderAndNotOnceTheElementWindowIsGone)
{
    Start(CollectionPath("Notices.kno"));
    const int element = Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
    Db()->SetTitle(element, "Before");
    TBrowser *browser = BrowseFilled({1, element});
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(ShownTitle(browser, 2), "Before");
    TRecordingContents contents;
    // The collection changes behind the browser's back: the row keeps what
    // it showed until the notice comes.
    Db()->SetTitle(element, "After");
    EXPECT_EQ(ShownTitle(browser, 2), "Before");
    Main()->NewParameters(1);
    Main()->NewParameters(element);
    // The icon at once; the browsers' rows once the caller's event is over.
    EXPECT_EQ(contents.Calls, QStringList({"UpdateIcon 1", QStringLiteral("UpdateIcon %1").arg(element)}));
    EXPECT_EQ(ShownTitle(browser, 2), "Before");
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownTitle(browser, 2), "After");

    // A bulk operation keeps the refresh to itself.
    for (bool *flag : {&BulkMode, &BulkOperationRunning}) {
        contents.Calls.clear();
        Db()->SetTitle(element, "Bulk");
        *flag = true;
        Main()->NewParameters(element);
        QCoreApplication::processEvents();
        *flag = false;
        EXPECT_EQ(contents.Calls, QStringList({QStringLiteral("UpdateIcon %1").arg(element)}));
        EXPECT_EQ(ShownTitle(browser, 2), "After");
    }

    contents.Calls.clear();
    Main()->NewParameters(1);
    PostWindowMessage(Main(), WM_QV_DATEWARNING);
    // As the close does: the menu leaves the element window, which goes.
    Main()->TheMainMenu()->Detach();
    FreeElementWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(contents.Calls, QStringList({"UpdateIcon 1"}));
    EXPECT_EQ(Messages.Shown(), 0);
    Exit();
}

TEST_F(MainMessages, TheQuestionOfTheDayComesWhenItsFileExists)
{
    Start(CollectionPath("Tips.kno"));
    ScriptedAnswerer script;
    PostWindowMessage(Main(), WM_QV_SHOWQOD);
    QCoreApplication::processEvents();
    EXPECT_EQ(script.Shown(), 0);
    QFile tips(ProgramPath("bin/tips.txt"));
    ASSERT_TRUE(tips.open(QIODevice::WriteOnly));
    tips.write("Q: Why?\r\nA: Because.\r\n");
    tips.close();
    script.Click("CloseBtn");
    PostWindowMessage(Main(), WM_QV_SHOWQOD);
    QCoreApplication::processEvents();
    EXPECT_EQ(script.Titles(), QStringList({"Question of the Day"}));
    Exit();
}

TEST_F(MainMessages, CancellingTheDateWarningEndsTheProgram)
{
    Start(CollectionPath("Away.kno"));
    Db()->KNOFileDate = Now() - 11;
    Messages.Answer("Cancel");
    Main()->CompareDates();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Messages.Last().startsWith("Warning! This collection has not been used for 11 days!\r\nCollection name: Away\r\n"));
    EXPECT_EQ(Halts, 1);
}

TEST_F(MainMessages, NewTitleStoresOneLineAndShowsItEverywhere)
{
    Start(CollectionPath("Titles.kno"));
    const int parent = Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
    const int child = Db()->AddNewElement(-1, parent, dmOnNode, etTopic);
    TBrowser *browser = BrowseFilled({parent, child});
    ASSERT_NE(browser, nullptr);
    TRecordingContents contents;
    {
        TRecordingElWind window;
        window.Element = child;

        // An element that does not exist.
        EXPECT_FALSE(Main()->NewTitle(5000, "Lost"));
        EXPECT_EQ(Messages.Last(), "Cannot set title in Element #5000\r\nTitle: Lost\r\nCollection: " + Db()->DatabasePath());

        // Lines and tabs become ". ", and the title is cut to its length.
        const QString longTitle = "First line\r\nsecond\tthird " + QString(600, 'x');
        EXPECT_TRUE(Main()->NewTitle(child, longTitle));
        const QString stored = Db()->GetTitle(child);
        EXPECT_LE(stored.size(), 540);
        EXPECT_TRUE(stored.startsWith("First line. second")) << stored.toStdString();
        for (QChar c : {u'\r', u'\n', u'\t'})
            EXPECT_FALSE(stored.contains(c));
        EXPECT_EQ(contents.Calls.first(), QStringLiteral("UpdateTitle %1 ").arg(child) + stored);
        EXPECT_EQ(ShownTitle(browser, 2), stored);
        EXPECT_TRUE(contents.Calls.contains("Ancestors"));
        EXPECT_EQ(window.Calls, QStringList({"Caption " + stored, QStringLiteral("ElementData %1").arg(child),
                                             "DetectTitleComponent"}));

        // The parent of the displayed element: the path is shown again, the
        // window keeps its caption.
        contents.Calls.clear();
        window.Calls.clear();
        EXPECT_TRUE(Main()->NewTitle(parent, "Parent"));
        EXPECT_EQ(contents.Calls, QStringList({QStringLiteral("UpdateTitle %1 Parent").arg(parent), "Ancestors"}));
        EXPECT_EQ(ShownTitle(browser, 1), "Parent");
        EXPECT_TRUE(window.Calls.isEmpty());

        // An empty title gets the default title: the root's is the
        // collection's name, another element's one of its own.
        contents.Calls.clear();
        EXPECT_TRUE(Main()->NewTitle(1, ""));
        EXPECT_EQ(Db()->GetTitle(1), "Titles");
        EXPECT_EQ(contents.Calls.first(), "UpdateTitle 1 Titles");
        EXPECT_TRUE(Main()->NewTitle(parent, " "));
        EXPECT_FALSE(Db()->GetTitle(parent).trimmed().isEmpty());
        EXPECT_TRUE(contents.Calls.contains(QStringLiteral("UpdateTitle %1 ").arg(parent) + Db()->GetTitle(parent)));

        // Under a bulk operation only the trees hear of it.
        contents.Calls.clear();
        window.Calls.clear();
        BulkOperationRunning = true;
        EXPECT_TRUE(Main()->NewTitle(child, "Quiet"));
        BulkOperationRunning = false;
        EXPECT_EQ(contents.Calls, QStringList({QStringLiteral("UpdateTitle %1 Quiet").arg(child)}));
        EXPECT_EQ(ShownTitle(browser, 2), stored);
        EXPECT_TRUE(window.Calls.isEmpty());
    }
    Exit();
}

TEST_F(MainMessages, ATransferBackToTheSameCollectionAsksFirst)
{
    Start(CollectionPath("Transfer.kno"));
    TRecordingContents contents;
    TRecordingTransfer exchange;
    {
        TRecordingElWind window;
        Main()->TransferFile = Db()->DatabasePath() + "/temp/transfer.txt";
        Messages.Answer("No");
        PostWindowMessage(Main(), WM_QV_IMPORTTRANSFER);
        QCoreApplication::processEvents();
        EXPECT_EQ(Messages.Last(),
                  "Do you want to transfer text back to the same collection?\r\nCollection: " + Db()->DatabasePath());
        EXPECT_TRUE(exchange.Imported.isEmpty());
        EXPECT_TRUE(window.Calls.isEmpty());

        // From another collection: no question; the root (it has room for
        // children) is shown and made visible first.
        Main()->TransferFile = CollectionPath("Other/temp/transfer.txt");
        const int shown = Messages.Shown();
        PostWindowMessage(Main(), WM_QV_IMPORTTRANSFER);
        QCoreApplication::processEvents();
        EXPECT_EQ(Messages.Shown(), shown);
        EXPECT_EQ(window.Calls, QStringList({"NewElement 1"}));
        EXPECT_EQ(contents.Calls, QStringList({"MakeVisible 1"}));
        EXPECT_EQ(exchange.Imported, QStringList({Main()->TransferFile}));
    }
    Exit();
}

} // namespace

TEST_F(MainMessages, RegistryWindowsOpenAtAMemberAndCloseWithTheCollection)
{
    Start(CollectionPath("Registries.kno"));
    TRegistry *comments = Db()->CommentRegistry;
    int wanted = 0;
    for (const char *name : {"Oak", "Pine", "Yew"}) {
        const int position = comments->AddMember(QString::fromLatin1(name));
        if (QLatin1String(name) == QLatin1String("Pine"))
            wanted = position;
    }
    ASSERT_TRUE(Main()->RegistryWindowExists);
    EXPECT_FALSE(Main()->RegistryWindowExists());

    PostWindowMessage(Main(), WM_QV_OPENREGISTRYAT, rtComment, wanted);
    QCoreApplication::processEvents();
    TRegistryForm *form = RegistryWindowOf(rtComment);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(Main()->RegistryWindowExists());
    EXPECT_EQ(form->Logic->HIP, wanted);
    EXPECT_EQ(form->ComboBox1->currentText(), "Pine");
    EXPECT_EQ(form->parentWidget(), Main()->ElementWindow());

    // The services' request opens the same window; a type without a
    // registry is reported.
    EXPECT_TRUE(Services().MainWindow().OpenReg(rtComment));
    EXPECT_EQ(RegistryWindowOf(rtComment), form);
    EXPECT_FALSE(Main()->OpenRegSubset(RegistryTypeCount, 0));
    EXPECT_TRUE(Messages.Last().startsWith("Cannot open registry")) << Messages.Last().toStdString();

    Main()->CloseOldDatabase();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(RegistryWindowOf(rtComment), nullptr);
    EXPECT_FALSE(Main()->RegistryWindowExists());
    Exit();
}
