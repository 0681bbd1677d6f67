// A newcomer's first hour with the program, end to end: the first start makes
// a collection; articles and questions go in; reading makes an extract and a
// cloze; learning grades the new items; the program closes and starts again
// days later, when the repetitions that are due come back. The real windows
// are driven by their object names with keys and clicks, under a fixed clock
// and seeded randomness, and the collection on disk is checked after every
// close.
#include "mainwindow/StartupFixture.h"

#include "components/ComponentData.h"
#include "components/ComponentEditor.h"
#include "contents/Contents.h"
#include "contents/ContentsModel.h"
#include "contents/browser/Browser.h"
#include "contents/search/FindDlg.h"
#include "core/files/FileBrowser.h"
#include "core/InterfaceState.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/MsgDlg.h"
#include "core/numeric/RandomNumbers.h"
#include "database/CollectionInvariants.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "exchange/mail/MailImport.h"
#include "components/web/Web.h"
#include "core/text/HtmlText.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/StatusBar.h"
#include "planning/TaskManager.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "memory/history/RepetitionHistory.h"
#include "platform/DateTime.h"
#include "platform/media/MediaDevice.h"
#include "platform/ProgramFolder.h"
#include "platform/widgets/ModalPresenter.h"
#include "registries/Registry.h"
#include "registries/text/TextRegistry.h"
#include "support/HistoryBytes.h"
#include "support/ScriptedAnswerer.h"
#include "support/Screenshots.h"
#include "support/ScreenInk.h"
#include "platform/widgets/PaintFreeze.h"
#include "support/TemporaryHome.h"
#include "platform/widgets/ScreenPlacement.h"
#include "sleep/SleepUnit.h"
#include "sleep/window/SleepForm.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QImage>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLibrary>
#include <QMouseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <functional>
#include <memory>

#include <unistd.h>

namespace {

const QString Article = QStringLiteral("Spaced repetition keeps memories alive.\n"
                                       "The forgetting curve flattens after each review.");
const QString Page = QStringLiteral("<p>Incremental reading turns articles into questions.</p>");

struct TQuestion {
    QString Question, Answer;
};
const TQuestion Questions[] = {
    {QStringLiteral("Capital of Norway?"), QStringLiteral("Oslo")},
    {QStringLiteral("Chemical symbol of gold?"), QStringLiteral("Au")},
    {QStringLiteral("Largest planet?"), QStringLiteral("Jupiter")},
};

class FirstHour : public StartupFixture {
protected:
    // The first day is tomorrow: the program compares its clock with the
    // dates the file system gives the collection's files, which keep the
    // real time.
    FirstHour() : FirstDay(QDate::currentDate().addDays(1))
    {
        // What the browser says of itself, read as the program's start reads
        // it before any window: HTML components are edited only in a browser
        // of a known version.
        ReadBrowserData();
        SetToday(FirstDay);
        RandSeed(20210301);
    }
    ~FirstHour() override { SetNowForTesting(QDateTime()); }
    // The clock stands at nine in the morning of the day.
    void SetToday(const QDate &day) { SetNowForTesting(QDateTime(day, QTime(9, 0))); }

    TElWindForm *Form() const { return qobject_cast<TElWindForm *>(StartupWindows().ElWind.data()); }
    TElWind &W() const { return Form()->Logic(); }
    QAbstractButton *Button(const char *name) const
    {
        auto *b = Form()->findChild<QAbstractButton *>(QLatin1String(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    void Click(const char *name) const
    {
        QAbstractButton *b = Button(name);
        ASSERT_TRUE(b && b->isVisible() && b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void Press(QWidget *w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        QTest::keyClick(w, key, mods);
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) const { Press(Form(), key, mods); }

    // A click on a text component edits it (the edit-on-click setting is on
    // in a new collection); the editor's memo takes the keys.
    QPlainTextEdit *EditText(int n) const
    {
        QWidget *component = W().Object(n);
        if (!component)
            return nullptr;
        QTest::mouseClick(component, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        return W().Memo(n);
    }
    QString Html(int e, int n = 1) const
    {
        auto d = NewComponentData(Db());
        d->Load(e);
        int position = d->DComponentNo() >= n ? d->GetTextItem(n) : 0;
        QString html = position ? Db()->TextRegistryExt()->HTMLFromPosition(position) : QString();
        // A page that its cleaning leaves as plain words is stored as those
        // words, with no page of its own.
        if (html.isEmpty() && position)
            html = Db()->TextRegistry->GetName(position);
        d->DisposeData();
        return html;
    }
    // The text of an HTML component as stored, lines ending in CR LF.
    QString HtmlText(int e, int n = 1) const { return HTMLToPlainText(Html(e, n)); }
    static QString Lines(const QString &text) { return QString(text).replace(u'\n', QStringLiteral("\r\n")); }

    // Types into an HTML component as a user does: a click in it puts the
    // caret there (and makes it current), then the keys go to the browser.
    void TypeInto(int n, const QString &text) const
    {
        TWeb *web = W().Web(n);
        ASSERT_NE(web, nullptr) << n;
        QWidget *target = web->focusProxy() ? web->focusProxy() : web;
        const QPoint at(20, 15);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(target, new QMouseEvent(type, at, target->mapToGlobal(at), Qt::LeftButton,
                                                                type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                                 : Qt::NoButton,
                                                                Qt::NoModifier));
        ASSERT_TRUE(QTest::qWaitFor([&] { return W().TheCurrentComponent == n; })) << n;
        for (QChar c : text)
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(target, new QKeyEvent(type, c.toUpper().unicode(), Qt::NoModifier, QString(c)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return web->Text() == text; })) << web->Text().toStdString();
    }
    TItemInfo Record(int e) const
    {
        TItemInfo r;
        Db()->GetItemInfo(e, r);
        return r;
    }
    QString Text(int e, int n) const
    {
        auto d = NewComponentData(Db());
        d->Load(e);
        const QString text = d->DComponentNo() >= n ? d->GetText(n) : QString();
        d->DisposeData();
        return text;
    }
    static int NextRepetition(const TItemInfo &r) { return r.LastRepetition + r.Interval; }

    // The elements a newcomer adds in the first hour, through the collection's
    // own calls: an HTML page and a plain-text article under the root, and
    // three questions, each with its answer, in the pending queue.
    void AddMaterial()
    {
        TDatabase &db = *Db();
        PageTopic = db.AddNewElement(-1, 1, dmOnNode, etTopic);
        auto d = NewComponentData(&db);
        d->SetParentElement(PageTopic);
        d->SetDefaultElementParameters();
        d->CreateNewComponent(1, ctHTM);
        d->SetCors(1, 10, 10, 600, 200);
        d->SetTextItem(1, db.TextRegistryExt()->SaveHTML(Page));
        d->SetModified(true);
        d->Save(PageTopic);
        d->DisposeData();

        ArticleTopic = db.AddNewElement(-1, 1, dmOnNode, etTopic);
        GiveTexts(ArticleTopic, {Article});
        for (const TQuestion &q : Questions) {
            const int item = db.AddNewElement(-1, 1, dmOnNode, etItem);
            GiveTexts(item, {q.Question, q.Answer});
            db.Pending->Add(item, Unique);
            Items << item;
        }
    }

    // Closes the program through the element window's close button, as a user
    // does: the main window follows and the windows are freed.
    void CloseProgram()
    {
        ASSERT_NE(Form(), nullptr) << Messages.Texts.join("\n").toStdString();
        QSignalSpy closed(Main(), &TQVMain::Closed);
        Form()->close();
        QTRY_COMPARE(closed.count(), 1);
        Free();
        EXPECT_EQ(Halts, 0) << "the program was halted, not closed";
    }


    // ---- The keyboard and the mouse only ----

    // Started as from a desktop, whose window manager makes the element
    // window the active one when it appears (on a display without one
    // nothing is ever activated).
    void StartOnTheDesktop()
    {
        Start();
        if (Form() && !Form()->isActiveWindow()) {
            Form()->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(Form()));
        }
    }
    // The widget that has the keyboard focus now (the window when none has).
    QWidget *Focused() const { return QApplication::focusWidget() ? QApplication::focusWidget() : Form(); }
    // A key pressed where the focus is, as a keyboard does it: the press and
    // the release go through the event queue.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString()) const
    {
        QWidget *target = Focused();
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(target, new QKeyEvent(type, key, mods, text));
        QCoreApplication::processEvents();
    }
    // Text typed where the focus is, letter by letter.
    void Type(const QString &text) const
    {
        for (QChar c : text)
            Key(Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c));
    }
    // Learning by keys (Ctrl+L): the element comes as a question, Enter
    // shows the answer, the grade's digit grades it, Enter goes on.
    void LearnByKeys(int element, int grade) const
    {
        Key(Qt::Key_L, Qt::ControlModifier);
        ASSERT_EQ(W().TheElement(), element) << Messages.Texts.join("\n").toStdString();
        ASSERT_EQ(W().ElementState, stQuestion);
        Key(Qt::Key_Return);
        ASSERT_EQ(W().ElementState, stGrading);
        Key(Qt::Key(Qt::Key_0 + grade));
        EXPECT_EQ(W().RecentGrade, grade);
        Key(Qt::Key_Return);
    }
    // The text of an HTML component's page as the view lays it out: a line
    // break wherever the page shows one, runs of blanks and source line ends
    // as one blank.
    QString ShownText(TWeb *web) const
    {
        struct TAnswer {
            QString Text;
            bool Done = false;
        };
        const auto answer = std::make_shared<TAnswer>();
        web->page()->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"),
                                   QWebEngineScript::ApplicationWorld, [answer](const QVariant &result) {
                                       answer->Text = result.toString();
                                       answer->Done = true;
                                   });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer->Done; }));
        return answer->Text;
    }
    // The rectangle of a word of an HTML component's page, in the view.
    QRect WordRect(TWeb *web, const QString &word) const
    {
        QVariant found;
        bool done = false;
        web->page()->runJavaScript(
            QStringLiteral("(function(w){var t=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT);"
                           "for(var n=t.nextNode();n;n=t.nextNode()){var i=n.data.indexOf(w);if(i<0)continue;"
                           "var r=document.createRange();r.setStart(n,i);r.setEnd(n,i+w.length);"
                           "var b=r.getBoundingClientRect();return [b.left,b.top,b.width,b.height];}return [];})(%1)")
                .arg(QStringLiteral("'") + word + QStringLiteral("'")),
            QWebEngineScript::ApplicationWorld, [&](const QVariant &result) {
                found = result;
                done = true;
            });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; })) << word.toStdString();
        const QVariantList r = found.toList();
        return r.size() == 4 ? QRectF(r[0].toDouble(), r[1].toDouble(), r[2].toDouble(), r[3].toDouble()).toRect()
                             : QRect();
    }
    // On an X display a drag goes through the X server's test extension,
    // as a hand on the mouse does it: the view gets the pointer grab and the
    // focus that real input brings, which events posted to the view do not
    // give the browser engine there. False where there is no X server.
    static bool XServerDrag(QPoint from, QPoint to)
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return false;
        static QLibrary xlib(QStringLiteral("X11"), 6), xtest(QStringLiteral("Xtst"), 6);
        using OpenDisplay = void *(*)(const char *);
        using OnDisplay = int (*)(void *);
        using Motion = int (*)(void *, int, int, int, unsigned long);
        using Button = int (*)(void *, unsigned, int, unsigned long);
        const auto open = reinterpret_cast<OpenDisplay>(xlib.resolve("XOpenDisplay"));
        const auto flush = reinterpret_cast<OnDisplay>(xlib.resolve("XFlush"));
        const auto close = reinterpret_cast<OnDisplay>(xlib.resolve("XCloseDisplay"));
        const auto motion = reinterpret_cast<Motion>(xtest.resolve("XTestFakeMotionEvent"));
        const auto button = reinterpret_cast<Button>(xtest.resolve("XTestFakeButtonEvent"));
        if (!open || !flush || !close || !motion || !button)
            return false;
        void *display = open(nullptr);
        if (!display)
            return false;
        const auto moveTo = [&](QPoint at) {
            motion(display, -1, at.x(), at.y(), 0);
            flush(display);
            QTest::qWait(20);
        };
        moveTo(from);
        QTest::qWait(100);
        button(display, 1, 1, 0);
        flush(display);
        // The page hears of the press (and the window makes the text
        // editable) while the button is still down.
        QTest::qWait(300);
        for (int step = 1; step <= 8; ++step)
            moveTo(from + (to - from) * step / 8);
        button(display, 1, 0, 0);
        flush(display);
        QTest::qWait(200);
        close(display);
        return true;
    }
    // A drag of the mouse over an HTML component's page, from one point to
    // another, with the left button held: the browser selects what it
    // passes.
    void DragMouse(TWeb *web, QPoint from, QPoint to) const
    {
        QWidget *target = web->focusProxy() ? web->focusProxy() : web;
        if (XServerDrag(target->mapToGlobal(from), target->mapToGlobal(to)))
            return;
        const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
            QCoreApplication::postEvent(target, new QMouseEvent(type, at, target->mapToGlobal(at), Qt::LeftButton,
                                                                held, Qt::NoModifier));
            QTest::qWait(20);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // The page hears of the press (and the window makes the text
        // editable) while the button is still down, as under a hand.
        QTest::qWait(300);
        for (int step = 1; step <= 8; ++step)
            send(QEvent::MouseMove, from + (to - from) * step / 8, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        QTest::qWait(200);
    }
    // The level chosen in File > Level.
    void ChooseLevel(const char *item) const
    {
        QAction *level = Main()->TheMainMenu()->Item(QLatin1String(item));
        ASSERT_NE(level, nullptr) << item;
        level->trigger();
    }
    // File > Exit, clicked in the element window's menu bar.
    void ClickFileExit() const
    {
        QMenuBar *bar = Main()->TheMainMenu()->Bar();
        QMenu *file = Main()->TheMainMenu()->Menu(QStringLiteral("MIFile"));
        QAction *exit = Main()->TheMainMenu()->Item(QStringLiteral("MIExit"));
        ASSERT_TRUE(bar && file && exit);
        ASSERT_TRUE(bar->isVisible());
        ClickMenu(bar, file->menuAction());
        ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }));
        ASSERT_TRUE(exit->isVisible() && exit->isEnabled());
        ClickMenu(file, exit);
    }
    // A run of the program in a process of its own (the statement of
    // EXPECT_EXIT), over the program, desktop and autostart folders that the
    // environment variable names (one a line): started as the program's entry
    // starts it, Professional level, a new item typed, the contents window
    // shown, and File > Exit clicked once the message loop runs. The process
    // ends with the loop's exit code; a step that fails ends it with 2 to 6.
    [[noreturn]] void RunToFileExit(const char *folders)
    {
        const QStringList paths = qEnvironmentVariable(folders).split(u'\n');
        if (paths.size() != 3)
            _exit(2);
        SetProgramFolder(paths[0]);
        SetXdgDataFolder(paths[1]);
        SetAutostartFolder(paths[2]);
        StartWindows(QString());
        QCoreApplication::processEvents();
        if (!Form())
            _exit(3);
        if (!Form()->isActiveWindow()) {
            Form()->activateWindow();
            if (!QTest::qWaitForWindowActive(Form()))
                _exit(6);
        }
        ChooseLevel("MIProfessional");
        Key(Qt::Key_A, Qt::AltModifier);
        Type(Questions[0].Question);
        if (!QTest::qWaitFor([&] { return W().Web(1) && W().Web(1)->Text() == Questions[0].Question; }))
            _exit(4);
        Key(Qt::Key_Tab);
        if (!QTest::qWaitFor([&] { return W().Web(2) && W().Web(2)->isAncestorOf(QApplication::focusWidget()); }))
            _exit(4);
        Type(Questions[0].Answer);
        if (!QTest::qWaitFor([&] { return W().Web(2) && W().Web(2)->Text() == Questions[0].Answer; }))
            _exit(4);
        Key(Qt::Key_C, Qt::AltModifier);
        QTimer::singleShot(0, [this] { ClickFileExit(); });
        // A loop that never ends fails the test instead of holding it.
        QTimer::singleShot(90000, [] { _exit(5); });
        _exit(RunWindows());
    }
    // A double click of the left button at a point of an HTML component's
    // page: the browser selects the word under it. On an X display through
    // the X server's test extension, as in XServerDrag.
    void DoubleClickMouse(TWeb *web, QPoint at) const
    {
        QWidget *target = web->focusProxy() ? web->focusProxy() : web;
        const QPoint global = target->mapToGlobal(at);
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            static QLibrary xlib(QStringLiteral("X11"), 6), xtest(QStringLiteral("Xtst"), 6);
            using OpenDisplay = void *(*)(const char *);
            using OnDisplay = int (*)(void *);
            using Motion = int (*)(void *, int, int, int, unsigned long);
            using Button = int (*)(void *, unsigned, int, unsigned long);
            const auto open = reinterpret_cast<OpenDisplay>(xlib.resolve("XOpenDisplay"));
            const auto flush = reinterpret_cast<OnDisplay>(xlib.resolve("XFlush"));
            const auto close = reinterpret_cast<OnDisplay>(xlib.resolve("XCloseDisplay"));
            const auto motion = reinterpret_cast<Motion>(xtest.resolve("XTestFakeMotionEvent"));
            const auto button = reinterpret_cast<Button>(xtest.resolve("XTestFakeButtonEvent"));
            if (open && flush && close && motion && button)
                if (void *display = open(nullptr)) {
                    motion(display, -1, global.x(), global.y(), 0);
                    flush(display);
                    QTest::qWait(100);
                    for (int click = 0; click < 2; ++click) {
                        button(display, 1, 1, 0);
                        button(display, 1, 0, 0);
                        flush(display);
                        QTest::qWait(50);
                    }
                    QTest::qWait(300);
                    close(display);
                    return;
                }
        }
        const auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
            QCoreApplication::postEvent(target, new QMouseEvent(type, at, global, Qt::LeftButton, held, Qt::NoModifier));
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        // The page hears of the first press (and the window makes the text
        // editable) before the second, as under a hand.
        QTest::qWait(150);
        // The page counts the clicks itself: a double-click event of its own
        // would be a third.
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        QTest::qWait(300);
    }
    // A click of the mouse on a menu bar entry or a menu's item.
    static void ClickMenu(QWidget *menu, QAction *action)
    {
        QRect r;
        if (auto *bar = qobject_cast<QMenuBar *>(menu))
            r = bar->actionGeometry(action);
        else if (auto *popup = qobject_cast<QMenu *>(menu))
            r = popup->actionGeometry(action);
        ASSERT_TRUE(r.isValid()) << action->objectName().toStdString();
        QTest::mouseMove(menu, r.center());
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, r.center());
    }

    // Where each window the learner arranges stands: shown, minimized or
    // hidden, and its place.
    static QString Arrangement()
    {
        const TStartupWindows &w = StartupWindows();
        QStringList windows;
        for (QWidget *window : {w.ElWind.data(), w.Contents.data(), w.Stats.data(), w.ElDataWind.data()}) {
            if (!window) {
                windows << QStringLiteral("none");
                continue;
            }
            const QRect r = WindowPlace(window);
            windows << window->objectName()
                           + (!window->isVisible()    ? QStringLiteral(" hidden")
                              : window->isMinimized() ? QStringLiteral(" minimized")
                                                      : QStringLiteral(" shown"))
                           + QStringLiteral(" at %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        }
        return windows.join(QStringLiteral("; "));
    }
    // At the Professional level the contents window (Alt+C), then Window >
    // Statistics and Window > Element data; the element window takes the
    // keys again.
    void ArrangeTheWindows() const
    {
        ChooseLevel("MIProfessional");
        Key(Qt::Key_C, Qt::AltModifier);
        const TStartupWindows &w = StartupWindows();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.Contents && w.Contents->isVisible() && !w.Contents->isMinimized(); }));
        for (const char *name : {"MIStatistics1", "MIElementData1"}) {
            QAction *item = Main()->TheMainMenu()->Item(QLatin1String(name));
            ASSERT_NE(item, nullptr) << name;
            item->trigger();
        }
        for (QWidget *window : {w.Contents.data(), w.Stats.data(), w.ElDataWind.data()})
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << window->objectName().toStdString();
        Form()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form()));
        // The window manager has put them where they stay.
        QString last;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QString now = Arrangement();
            const bool settled = now == last;
            last = now;
            QTest::qWait(100);
            return settled;
        }));
    }

    const QDate FirstDay;
    int PageTopic = 0, ArticleTopic = 0;
    QList<int> Items;
};

TEST_F(FirstHour, FromTheFirstStartToTheRepetitionsThatComeBack)
{
    // 1. The first start makes the collection and shows the element window
    // with the main menu.
    Start();
    ASSERT_TRUE(Db() && Db()->Opened());
    ASSERT_NE(Form(), nullptr);
    EXPECT_TRUE(Form()->isVisible());
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
    ASSERT_EQ(Main()->TheMainMenu()->Holder(), Form());
    QStringList menus;
    for (QAction *a : Main()->TheMainMenu()->Bar()->actions())
        menus << a->text().remove(u'&');
    EXPECT_TRUE(menus.contains(QStringLiteral("File")) && menus.contains(QStringLiteral("Help"))) << menus.join(' ').toStdString();
    const QString collection = Db()->KNOFileName();
    ExpectConsistentCollection(*Db());

    // 2. The material (added through the collection until the window commands
    // for new elements and pasting come).
    AddMaterial();
    ExpectConsistentCollection(*Db());

    // 3. Reading: the page shown by moving down the tree with the keyboard,
    // a word of it selected (as a drag of the mouse selects it) and extracted
    // with Alt+X.
    Press(Qt::Key_Home);
    Press(Qt::Key_PageDown);
    ASSERT_EQ(W().TheElement(), PageTopic);
    W().SetState(1, stEdit);
    W().MakeCurrent(1);
    W().SetTextSelection(1, 26, 8);
    Press(Qt::Key_X, Qt::AltModifier);
    ASSERT_EQ(Db()->GetChildrenCount(PageTopic), 1);
    const QString pageExtract = Html(Db()->GetFirstChild(PageTopic));
    EXPECT_TRUE(pageExtract.contains(QStringLiteral("articles"))) << pageExtract.toStdString();
    EXPECT_FALSE(pageExtract.contains(QStringLiteral("Incremental"))) << pageExtract.toStdString();

    // The plain article is next but one; a line of it selected with the
    // keyboard becomes an extract.
    Press(Qt::Key_PageDown);
    Press(Qt::Key_PageDown);
    ASSERT_EQ(W().TheElement(), ArticleTopic);
    QPlainTextEdit *memo = EditText(1);
    ASSERT_NE(memo, nullptr);
    Press(memo, Qt::Key_Home, Qt::ControlModifier);
    Press(memo, Qt::Key_Down);
    Press(memo, Qt::Key_Home);
    Press(memo, Qt::Key_End, Qt::ShiftModifier);
    const QString extracted = Article.section(u'\n', 1);
    ASSERT_EQ(memo->textCursor().selectedText(), extracted);
    Press(memo, Qt::Key_X, Qt::AltModifier);
    ASSERT_EQ(Db()->GetChildrenCount(ArticleTopic), 1);
    const int extract = Db()->GetFirstChild(ArticleTopic);
    EXPECT_EQ(Text(extract, 1), extracted);
    EXPECT_EQ(Record(extract).EType, etTopic);
    EXPECT_EQ(Record(extract).EStatus, esMemorized);
    EXPECT_EQ(Text(ArticleTopic, 1), Article) << "the article keeps its text";

    // The extract is next in the tree; a word of it becomes a cloze (Alt+Z).
    Press(Qt::Key_PageDown);
    ASSERT_EQ(W().TheElement(), extract);
    memo = EditText(1);
    ASSERT_NE(memo, nullptr);
    Press(memo, Qt::Key_Home, Qt::ControlModifier);
    for (int word = 0; word < 3; ++word)
        Press(memo, Qt::Key_Right, Qt::ControlModifier);
    for (int letter = 0; letter < 8; ++letter)
        Press(memo, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(memo->textCursor().selectedText(), QStringLiteral("flattens"));
    Press(memo, Qt::Key_Z, Qt::AltModifier);
    ASSERT_EQ(Db()->GetChildrenCount(extract), 1);
    const int cloze = Db()->GetFirstChild(extract);
    EXPECT_EQ(Record(cloze).EType, etItem);
    EXPECT_EQ(Record(cloze).EStatus, esMemorized);
    EXPECT_EQ(Text(cloze, 1), QStringLiteral("The forgetting curve [...] after each review."));
    EXPECT_EQ(Text(cloze, 2), QStringLiteral("flattens"));
    ExpectConsistentCollection(*Db());

    // 4. Learning: nothing is due on the first day. The cloze, memorized as
    // it was made, waits in the final drill, which comes before the new
    // questions; they follow in the order of the pending queue. The answer
    // shows on Enter, grades come from the keys and the grade buttons, Enter
    // moves on.
    const int memorizedBefore = Db()->DataRecord.ItemMemorized;
    EXPECT_EQ(Db()->Outstanding->Size, 0);
    Click("Learn");
    ASSERT_EQ(W().TheElement(), cloze);
    EXPECT_EQ(W().LearningMode, lmDrill);
    Press(Qt::Key_Return);
    ASSERT_EQ(W().ElementState, stGrading);
    Press(Qt::Key_5);
    Press(Qt::Key_Return);
    EXPECT_FALSE(Db()->Drill->InQueue(cloze));
    const int grades[] = {4, 5, 2};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(W().TheElement(), Items[i]) << i;
        ASSERT_EQ(W().ElementState, stQuestion) << i;
        EXPECT_FALSE(W().Object(2)->isVisible()) << "the answer shows with the question " << i;
        if (i == 0) {
            KeepScreenScreenshot(QStringLiteral("screen-learning"));
            KeepScreenshot(Form(), QStringLiteral("element-window-question"));
        }
        Press(Qt::Key_Return);
        ASSERT_EQ(W().ElementState, stGrading) << i;
        EXPECT_TRUE(W().Object(2)->isVisible()) << i;
        if (i == 0)
            KeepScreenshot(Form(), QStringLiteral("element-window-grades"));
        if (i == 1)
            Click("Great");
        else
            Press(Qt::Key(Qt::Key_0 + grades[i]));
        EXPECT_EQ(W().RecentGrade, grades[i]) << i;
        Press(Qt::Key_Return);
    }
    // The failed question comes back in the final drill; 4 lets it go.
    ASSERT_EQ(W().TheElement(), Items[2]);
    ASSERT_EQ(W().ElementState, stQuestion);
    Press(Qt::Key_Return);
    Press(Qt::Key_4);
    Press(Qt::Key_Return);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Nothing more to learn"));
    EXPECT_EQ(Db()->Pending->Size, 0);
    EXPECT_EQ(Db()->DataRecord.ItemMemorized, memorizedBefore + 3);
    ExpectConsistentCollection(*Db());

    // 5. Closed; the history on disk holds every repetition of the day.
    QList<TItemInfo> records;
    for (int item : Items)
        records << Record(item);
    const QString folder = Db()->DatabasePath();
    CloseProgram();
    QFile historyFile(folder + QStringLiteral("/info/RepetitionHistory.dat"));
    ASSERT_TRUE(historyFile.open(QIODevice::ReadOnly));
    const QList<TRepHistRecord> history = HistoryRecordsOf(historyFile.readAll());
    historyFile.close();
    for (int i = 0; i < 3; ++i) {
        QList<int> itemGrades;
        for (const TRepHistRecord &r : history)
            if (r.ElNo == Items[i])
                itemGrades << r.Grade;
        EXPECT_EQ(itemGrades, QList<int>({grades[i]})) << i;
    }

    // Started again on the day of the first repetition that is due.
    int firstDue = 0;
    for (const TItemInfo &r : records)
        if (firstDue == 0 || NextRepetition(r) < firstDue)
            firstDue = NextRepetition(r);
    Start();
    ASSERT_TRUE(Db() && Db()->Opened());
    EXPECT_EQ(Db()->KNOFileName(), collection) << "the last collection opens again";
    ExpectConsistentCollection(*Db());
    ASSERT_GT(firstDue, Db()->Today());
    SetToday(FirstDay.addDays(firstDue - Db()->Today()));
    CloseProgram();
    Start();
    ASSERT_TRUE(Db() && Db()->Opened());
    ASSERT_EQ(Db()->Today(), firstDue);
    ExpectConsistentCollection(*Db());
    // Nothing of the first day is lost.
    EXPECT_EQ(Text(ArticleTopic, 1), Article);
    EXPECT_EQ(Text(extract, 1), extracted);
    EXPECT_EQ(Text(cloze, 2), QStringLiteral("flattens"));
    EXPECT_EQ(Db()->GetParent(cloze), extract);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Record(Items[i]), records[i]) << i;
        EXPECT_EQ(Text(Items[i], 1), Questions[i].Question) << i;
    }
    // Exactly the memorized elements due by today are outstanding.
    for (int e = 2; e <= Db()->ItemInfoSize(); ++e) {
        const TItemInfo r = Record(e);
        const bool due = r.EStatus == esMemorized && NextRepetition(r) <= Db()->Today();
        EXPECT_EQ(Db()->Outstanding->InQueue(e), due) << e;
    }

    // The due items come back and their repetitions go to their histories.
    const qsizetype historyBefore = history.size();
    Click("Learn");
    int repeated = 0;
    while (W().ElementState == stQuestion || W().ElementState == stNextRepetition) {
        const int e = W().TheElement();
        if (W().ElementState == stQuestion) {
            Press(Qt::Key_Return);
            ASSERT_EQ(W().ElementState, stGrading);
            Press(Qt::Key_4);
        }
        Press(Qt::Key_Return);
        EXPECT_EQ(Record(e).Repetitions, (Items.contains(e) ? records[Items.indexOf(e)].Repetitions : 1) + 1) << e;
        ++repeated;
        ASSERT_LT(repeated, 20);
    }
    EXPECT_GT(repeated, 0);
    EXPECT_EQ(Db()->Outstanding->Size, 0);
    CloseProgram();
    ASSERT_TRUE(historyFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(HistoryRecordsOf(historyFile.readAll()).size(), historyBefore + repeated);
    historyFile.close();

    // 6. The last start shows a consistent collection; a box closes with Esc
    // and the program ends through the window's close button.
    Start();
    ASSERT_TRUE(Db() && Db()->Opened());
    ExpectConsistentCollection(*Db());
    int escaped = 0;
    TModalHandler old = SetModalHandler([&](QDialog *d) {
        QObject::connect(d, &QDialog::finished, d, [&] { ++escaped; });
        // Shown as the presenter shows it, modal.
        d->setWindowModality(Qt::ApplicationModal);
        d->show();
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
        return d->result();
    });
    Click("Learn");
    SetModalHandler(std::move(old));
    EXPECT_EQ(escaped, 1) << "the box of nothing more to learn closes with Esc";
    CloseProgram();
}

// Step 2 through the windows, as a newcomer does it: a web page and a plain
// article pasted as new articles (Ctrl+N), questions typed into new items
// (Alt+A), a picture from a file in an image component added to the first
// question. A new collection gives topics and items HTML components, so the
// pasted texts and the typed questions go into the browser. Everything is
// there after the program starts again.
TEST_F(FirstHour, ArticlesQuestionsAndAPictureGoInThroughTheWindows)
{
    Start();
    ASSERT_TRUE(Db() && Db()->Opened());
    QClipboard *clipboard = QGuiApplication::clipboard();

    auto *page = new QMimeData;
    page->setHtml(Page);
    page->setText(QStringLiteral("Incremental reading turns articles into questions."));
    clipboard->setMimeData(page);
    Press(Qt::Key_N, Qt::ControlModifier);
    const int pageTopic = W().TheElement();
    ASSERT_GT(pageTopic, 1);
    EXPECT_EQ(Record(pageTopic).EType, etTopic);
    ASSERT_EQ(W().GetType(1), ctHTM);
    EXPECT_EQ(W().Web(1)->Text(), QStringLiteral("Incremental reading turns articles into questions."));
    EXPECT_EQ(W().ElementState, stDisplay) << "a pasted text is shown for reading";
    EXPECT_EQ(NextRepetition(Record(pageTopic)), Db()->Today() + 1) << "a new article comes back tomorrow";

    clipboard->setText(Article);
    Press(Qt::Key_N, Qt::ControlModifier);
    const int articleTopic = W().TheElement();
    ASSERT_NE(articleTopic, pageTopic);
    ASSERT_EQ(W().GetType(1), ctHTM);
    EXPECT_EQ(W().Web(1)->Text(), Lines(Article));
    EXPECT_EQ(Db()->GetParent(articleTopic), Db()->GetParent(pageTopic));
    // The page was stored as the window moved on, without the editing mark
    // of the shown page: a page of one paragraph peels down to its words.
    EXPECT_TRUE(Html(pageTopic).contains(QStringLiteral("Incremental reading turns articles into questions.")))
        << Html(pageTopic).toStdString();
    EXPECT_FALSE(Html(pageTopic).contains(QStringLiteral("contenteditable"), Qt::CaseInsensitive));

    QList<int> items;
    for (const TQuestion &q : Questions) {
        Press(Qt::Key_A, Qt::AltModifier);
        const int item = W().TheElement();
        ASSERT_FALSE(items.contains(item) || item == articleTopic);
        EXPECT_EQ(W().ElementState, stEdit) << "a new item opens for editing";
        ASSERT_GE(W().ComponentNo(), 2) << "a new item has a question and an answer";
        TypeInto(1, q.Question);
        TypeInto(2, q.Answer);
        items << item;
    }
    EXPECT_EQ(HtmlText(articleTopic), Lines(Article));
    // Back to the first question (its answer typed last is saved on the way).
    W().NewElement(items[0]);
    ASSERT_EQ(W().TheElement(), items[0]);
    EXPECT_EQ(HtmlText(items[2], 2), Questions[2].Answer);

    // A picture from a file: an image component from the menu, then Import
    // file (Ctrl+Q).
    const QString picture = QDir(Collections.path()).filePath(QStringLiteral("norway.png"));
    QImage flag(40, 30, QImage::Format_RGB32);
    flag.fill(Qt::red);
    ASSERT_TRUE(flag.save(picture));
    const int before = W().ComponentNo();
    QAction *addImage = Main()->TheMainMenu()->Item(QStringLiteral("MIAddImage"));
    ASSERT_NE(addImage, nullptr);
    addImage->trigger();
    ASSERT_EQ(W().ComponentNo(), before + 1);
    ASSERT_EQ(W().GetType(before + 1), ctImage);
    W().MakeCurrent(before + 1);
    Messages.Answer([&](QDialog *d) { dynamic_cast<TFileBrowser *>(d)->FileNameEdit->setText(picture); }, "OK")
        .Answer("OK")
        .Answer("Yes");
    Press(Qt::Key_Q, Qt::ControlModifier);
    const int member = Db()->ImageRegistry->LastPosition;
    ASSERT_GT(member, 0) << Messages.Texts.join("\n").toStdString();
    ExpectConsistentCollection(*Db());

    CloseProgram();
    Start();
    ASSERT_TRUE(Db() && Db()->Opened());
    ExpectConsistentCollection(*Db());
    EXPECT_EQ(HtmlText(articleTopic), Lines(Article));
    EXPECT_EQ(HtmlText(pageTopic), QStringLiteral("Incremental reading turns articles into questions."));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(HtmlText(items[i], 1), Questions[i].Question) << i;
        EXPECT_EQ(HtmlText(items[i], 2), Questions[i].Answer) << i;
        EXPECT_EQ(Record(items[i]).EType, etItem) << i;
        EXPECT_EQ(Record(items[i]).EStatus, esMemorized) << i;
    }
    auto data = NewComponentData(Db());
    data->Load(items[0]);
    ASSERT_EQ(data->DComponentNo(), before + 1);
    EXPECT_EQ(data->GetType(before + 1), ctImage);
    EXPECT_EQ(data->GetComponentItem(before + 1), member);
    data->DisposeData();
    const QImage stored(Db()->ImageRegistry->FilenameFromPosition(member));
    EXPECT_EQ(stored.size(), flag.size());
    CloseProgram();
}


// The first hour with the keyboard and the mouse only, as a newcomer spends
// it: the keys go where the focus is (nothing is clicked into first), the
// mouse selects a passage, and the program is left through File > Exit with
// a click on the menu item. Everything is there when the collection opens
// again.
TEST_F(FirstHour, ByKeysAndMouseFromTheFirstStartToFileExit)
{
    // The first start makes the collection.
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    const QString collection = Db()->KNOFileName();

    // Alt+A: a new item opens for editing, the keys in its question; Tab
    // takes them to the answer.
    Key(Qt::Key_A, Qt::AltModifier);
    const int item = W().TheElement();
    ASSERT_GT(item, 1);
    ASSERT_EQ(W().ElementState, stEdit);
    ASSERT_GE(W().ComponentNo(), 2);
    ASSERT_TRUE(W().Web(1) && W().Web(1)->isAncestorOf(QApplication::focusWidget()))
        << "the question takes the keys after Alt+A";
    Type(Questions[0].Question);
    ASSERT_TRUE(QTest::qWaitFor([&] { return W().Web(1)->Text() == Questions[0].Question; }))
        << W().Web(1)->Text().toStdString();
    Key(Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return W().Web(2)->isAncestorOf(QApplication::focusWidget()); }))
        << "Tab goes on to the answer";
    Type(Questions[0].Answer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return W().Web(2)->Text() == Questions[0].Answer; }))
        << W().Web(2)->Text().toStdString();
    EXPECT_EQ(W().Web(1)->Text(), Questions[0].Question) << "the answer's keys stay in the answer";
    // Esc ends the editing.
    Key(Qt::Key_Escape);
    ASSERT_NE(W().ElementState, stEdit);
    EXPECT_EQ(Record(item).EType, etItem);

    // Learning (Ctrl+L): the new item is shown as a question, Enter shows
    // the answer, 4 grades it, Enter goes on.
    ASSERT_NO_FATAL_FAILURE(LearnByKeys(item, 4));
    EXPECT_EQ(Record(item).Repetitions, 1);

    // An article pasted from the clipboard (Ctrl+N) is shown for reading.
    QGuiApplication::clipboard()->setText(Article);
    Key(Qt::Key_N, Qt::ControlModifier);
    const int article = W().TheElement();
    ASSERT_NE(article, item);
    ASSERT_EQ(W().GetType(1), ctHTM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return W().Web(1)->Text() == Lines(Article); }));
    EXPECT_EQ(W().ElementState, stDisplay);
    // The item was stored as typed when the window moved on.
    EXPECT_EQ(HtmlText(item, 1), Questions[0].Question);
    EXPECT_EQ(HtmlText(item, 2), Questions[0].Answer);

    // A passage of it selected with the mouse becomes an extract (Alt+X).
    TWeb *page = W().Web(1);
    const QRect from = WordRect(page, QStringLiteral("forgetting"));
    const QRect to = WordRect(page, QStringLiteral("flattens"));
    ASSERT_TRUE(from.isValid() && to.isValid());
    DragMouse(page, QPoint(from.left() + 1, from.center().y()), QPoint(to.right() - 1, to.center().y()));
    const QString passage = QStringLiteral("forgetting curve flattens");
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->SelText() == passage; })) << page->SelText().toStdString();
    Key(Qt::Key_X, Qt::AltModifier);
    ASSERT_EQ(Db()->GetChildrenCount(article), 1) << Messages.Texts.join("\n").toStdString();
    const int extract = Db()->GetFirstChild(article);
    EXPECT_EQ(HtmlText(extract), passage);
    EXPECT_EQ(Record(extract).EType, etTopic);
    EXPECT_TRUE(Html(article).contains(QStringLiteral("extract"), Qt::CaseInsensitive)) << "the passage is marked";
    EXPECT_EQ(W().TheElement(), article) << "the article is shown again";

    // The extract, the next element (Alt+PgDn), gives a cloze of a word
    // selected with the mouse (Alt+Z).
    Key(Qt::Key_PageDown, Qt::AltModifier);
    ASSERT_EQ(W().TheElement(), extract);
    const QRect word = WordRect(W().Web(1), QStringLiteral("curve"));
    ASSERT_TRUE(word.isValid());
    DragMouse(W().Web(1), QPoint(word.left() + 1, word.center().y()), QPoint(word.right() - 1, word.center().y()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return W().Web(1)->SelText() == QStringLiteral("curve"); }))
        << W().Web(1)->SelText().toStdString();
    Key(Qt::Key_Z, Qt::AltModifier);
    ASSERT_EQ(Db()->GetChildrenCount(extract), 1) << Messages.Texts.join("\n").toStdString();
    const int cloze = Db()->GetFirstChild(extract);
    EXPECT_EQ(Record(cloze).EType, etItem);
    EXPECT_EQ(HtmlText(cloze, 1), QStringLiteral("forgetting [...] flattens"));
    EXPECT_EQ(HtmlText(cloze, 2), QStringLiteral("curve"));

    // The cloze is learned in the final drill.
    Key(Qt::Key_Escape);
    ASSERT_NO_FATAL_FAILURE(LearnByKeys(cloze, 5));
    EXPECT_FALSE(Db()->Drill->InQueue(cloze));
    ExpectConsistentCollection(*Db());

    // File > Exit, clicked: the program closes as it should, with nothing
    // halted.
    QAction *level = Main()->TheMainMenu()->Item(QStringLiteral("MIMiddle"));
    ASSERT_NE(level, nullptr);
    level->trigger();
    QMenuBar *bar = Main()->TheMainMenu()->Bar();
    QMenu *file = Main()->TheMainMenu()->Menu(QStringLiteral("MIFile"));
    QAction *exit = Main()->TheMainMenu()->Item(QStringLiteral("MIExit"));
    ASSERT_TRUE(bar && file && exit);
    ASSERT_TRUE(bar->isVisible());
    QSignalSpy closed(Main(), &TQVMain::Closed);
    ClickMenu(bar, file->menuAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }));
    ASSERT_TRUE(exit->isVisible() && exit->isEnabled());
    ClickMenu(file, exit);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.count() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(Halts, 0);
    Free();

    // Started again: the last collection, with everything of the hour.
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    EXPECT_EQ(Db()->KNOFileName(), collection);
    ExpectConsistentCollection(*Db());
    EXPECT_EQ(HtmlText(item, 1), Questions[0].Question);
    EXPECT_EQ(HtmlText(item, 2), Questions[0].Answer);
    EXPECT_EQ(Record(item).Repetitions, 1);
    EXPECT_EQ(HtmlText(article), Lines(Article));
    EXPECT_EQ(Db()->GetParent(extract), article);
    EXPECT_EQ(HtmlText(extract), passage);
    EXPECT_EQ(Db()->GetParent(cloze), extract);
    EXPECT_EQ(HtmlText(cloze, 2), QStringLiteral("curve"));
    EXPECT_EQ(Record(cloze).Repetitions, 1);

    // The article, reached from the root with Alt+PgDn, still takes a
    // selection of the mouse, and Alt+X extracts it.
    Key(Qt::Key_Home, Qt::AltModifier);
    for (int step = 0; step < 5 && W().TheElement() != article; ++step)
        Key(Qt::Key_PageDown, Qt::AltModifier);
    ASSERT_EQ(W().TheElement(), article);
    page = W().Web(1);
    ASSERT_NE(page, nullptr);
    const QRect first = WordRect(page, QStringLiteral("memories"));
    ASSERT_TRUE(first.isValid());
    DragMouse(page, QPoint(first.left() + 1, first.center().y()), QPoint(first.right() - 1, first.center().y()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->SelText() == QStringLiteral("memories"); }))
        << page->SelText().toStdString();
    Key(Qt::Key_X, Qt::AltModifier);
    ASSERT_EQ(Db()->GetChildrenCount(article), 2);
    EXPECT_EQ(HtmlText(Db()->GetLastChild(article)), QStringLiteral("memories"));
    CloseProgram();
}


// Search while an HTML element is on screen: the element window's Search,
// a word that it and another element hold, Return. The browser opens with those
// elements, and the program goes on with the element on screen.
TEST_F(FirstHour, SearchWhileAnHtmlElementIsShownOpensTheBrowserAndGoesOn)
{
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    AddMaterial();
    // A second page that shares a word with the first.
    const int otherPage = Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
    auto d = NewComponentData(Db());
    d->SetParentElement(otherPage);
    d->SetDefaultElementParameters();
    d->CreateNewComponent(1, ctHTM);
    d->SetCors(1, 10, 10, 600, 200);
    d->SetTextItem(1, Db()->TextRegistryExt()->SaveHTML(QStringLiteral("<p>Questions come from articles.</p>")));
    d->SetModified(true);
    d->Save(otherPage);
    d->DisposeData();
    W().NewElement(PageTopic);
    ASSERT_EQ(W().GetType(1), ctHTM);
    const QString pageText = QStringLiteral("Incremental reading turns articles into questions.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return W().Web(1)->Text() == pageText; }));

    Click("SearchBtn");
    TMyFindDlg *find = FindDialog();
    ASSERT_TRUE(find && find->isVisible());
    auto *text = find->findChild<QLineEdit *>(QStringLiteral("FindText"));
    ASSERT_NE(text, nullptr);
    QTest::keyClicks(text, QStringLiteral("articles"));
    QTest::keyClick(text, Qt::Key_Return);

    auto *browser = qobject_cast<TBrowser *>(Main()->Browser(btSubset));
    ASSERT_TRUE(browser && browser->isVisible()) << Messages.Texts.join("\n").toStdString();
    ASSERT_EQ(browser->BrowserSize(), 2);
    EXPECT_EQ(QSet<int>({browser->GetElement(1), browser->GetElement(2)}), QSet<int>({PageTopic, otherPage}));
    ASSERT_EQ(W().TheElement(), PageTopic);
    ASSERT_NE(W().Web(1), nullptr);
    EXPECT_EQ(W().Web(1)->Text(), pageText);

    // The program goes on: the next element comes, the page is stored as it
    // was, and the program closes as usual.
    Key(Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_NE(W().TheElement(), PageTopic);
    EXPECT_EQ(HtmlText(PageTopic), pageText);
    EXPECT_FALSE(Messages.Showed(QStringLiteral("rror"))) << Messages.Texts.join("\n").toStdString();
    CloseProgram();
}

// File > Exit at the Professional level ends the program. The run that
// exits is a process of its own, started as the program's entry starts it,
// over the folders of the first start: its message loop ends, the process
// ends with code 0, and the next start finds what it changed.
TEST_F(FirstHour, FileExitAtTheProfessionalLevelEndsTheProcessAndKeepsTheChanges)
{
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    const QString collection = Db()->KNOFileName();
    const int elements = Db()->ItemInfoSize();
    CloseProgram();

    // The run that exits goes on in the folders of this test: the process
    // of the run runs the test again up to here, and keeps the names.
    const char *const folders = "QV_FIRST_HOUR_FOLDERS";
    if (!qEnvironmentVariableIsSet(folders))
        qputenv(folders, (Program.path() + u'\n' + Xdg.path() + u'\n' + Autostart.path()).toUtf8());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunToFileExit(folders), ::testing::ExitedWithCode(0), "");
    qunsetenv(folders);

    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    EXPECT_EQ(Db()->KNOFileName(), collection);
    EXPECT_EQ(QuorvalenLevel(), levProfessional);
    ASSERT_EQ(Db()->ItemInfoSize(), elements + 1);
    const int item = Db()->ItemInfoSize();
    EXPECT_EQ(Record(item).EType, etItem);
    EXPECT_EQ(HtmlText(item, 1), Questions[0].Question);
    EXPECT_EQ(HtmlText(item, 2), Questions[0].Answer);
    ExpectConsistentCollection(*Db());
    CloseProgram();
}

// Add new (Alt+A) at the Professional level gives an empty item every time,
// as at the Beginner level: nothing of the items typed before comes with it,
// not even when the window's size changed while they were edited.
TEST_F(FirstHour, AddNewAtTheProfessionalLevelGivesEmptyItems)
{
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    ChooseLevel("MIProfessional");
    ASSERT_EQ(QuorvalenLevel(), levProfessional);
    QList<int> items;
    for (const TQuestion &q : Questions) {
        const int i = int(items.size());
        Key(Qt::Key_A, Qt::AltModifier);
        const int item = W().TheElement();
        ASSERT_FALSE(item <= 1 || items.contains(item)) << i;
        ASSERT_EQ(W().ElementState, stEdit) << i;
        ASSERT_GE(W().ComponentNo(), 2) << i;
        ASSERT_TRUE(W().Web(1) && W().Web(2)) << i;
        EXPECT_EQ(W().Web(1)->Text(), QString()) << i;
        EXPECT_EQ(W().Web(2)->Text(), QString()) << i;
        ASSERT_TRUE(W().Web(1)->isAncestorOf(QApplication::focusWidget())) << i;
        Type(q.Question);
        ASSERT_TRUE(QTest::qWaitFor([&] { return W().Web(1)->Text() == q.Question; }))
            << i << W().Web(1)->Text().toStdString();
        Key(Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return W().Web(2)->isAncestorOf(QApplication::focusWidget()); })) << i;
        Type(q.Answer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return W().Web(2)->Text() == q.Answer; }))
            << i << W().Web(2)->Text().toStdString();
        // The window is made smaller while the item is edited, as a window
        // manager or a hand on its frame does it: the components follow.
        ASSERT_NE(W().Editor(1), nullptr) << i;
        const QRect frame = W().Editor(1)->geometry();
        Form()->resize(Form()->size() - QSize(40, 30));
        ASSERT_TRUE(QTest::qWaitFor([&] { return W().Editor(1)->geometry() != frame; })) << i;
        items << item;
    }
    CloseProgram();
    Start();
    ASSERT_TRUE(Db() && Db()->Opened());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(HtmlText(items[i], 1), Questions[i].Question) << i;
        EXPECT_EQ(HtmlText(items[i], 2), Questions[i].Answer) << i;
    }
    CloseProgram();
}

// Theme testing hides the other windows while it is open; Cancel, as OK,
// gives them back as they were. A contents window that is minimized comes
// back with Alt+C, and it is not minimized at the next start.
TEST_F(FirstHour, ThemeTestingGivesTheWindowsBackAndAltCRestoresTheContents)
{
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    ChooseLevel("MIProfessional");
    QWidget *contents = StartupWindows().Contents;
    ASSERT_NE(contents, nullptr);
    Key(Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return contents->isVisible() && !contents->isMinimized(); }));

    const TStartupWindows &w = StartupWindows();
    const auto states = [&] {
        QStringList shown;
        for (QWidget *window : {w.Contents.data(), w.Stats.data(), w.Ancestors.data(), w.StatBar.data(),
                                w.ElWind.data(), w.ElDataWind.data()})
            shown << (window ? window->objectName() + (!window->isVisible()  ? QStringLiteral(" hidden")
                                                       : window->isMinimized() ? QStringLiteral(" minimized")
                                                                               : QStringLiteral(" shown"))
                             : QStringLiteral("none"));
        return shown.join(u',');
    };
    const QString before = states();
    QAction *themes = Main()->TheMainMenu()->Item(QStringLiteral("MIThemes"));
    ASSERT_NE(themes, nullptr);
    for (const char *button : {"CancelBtn", "OKBtn"}) {
        Messages.Answer(QLatin1String(button));
        themes->trigger();
        EXPECT_EQ(Messages.Pending(), 0) << button;
        EXPECT_TRUE(QTest::qWaitFor([&] { return states() == before; }))
            << button << "\n" << before.toStdString() << "\n" << states().toStdString();
    }

    contents->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return contents->isMinimized(); }));
    Form()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(Form()));
    Key(Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return contents->isVisible() && !contents->isMinimized(); }));
    CloseProgram();
    StartOnTheDesktop();
    ASSERT_NE(StartupWindows().Contents, nullptr);
    EXPECT_FALSE(StartupWindows().Contents->isMinimized());
}

// The contents window's title has one form, "Contents: " and the collection's
// file ("Knowledge tree: " in the simplified interface), whatever set it last:
// the collection's opening, a level chosen in the menu, the interface's words
// applied again by Options, the tree closed and opened again; a translation
// of the interface does not change it.
TEST_F(FirstHour, TheContentsWindowsTitleKeepsOneFormWhateverSetsIt)
{
    QFile translation(Program.filePath("translat/GERMAN.tra"));
    ASSERT_TRUE(QDir().mkpath(Program.filePath("translat")));
    ASSERT_TRUE(translation.open(QIODevice::WriteOnly));
    translation.write("[Translation]\r\nContents=Inhalt\r\n");
    translation.close();
    const auto untranslated = qScopeGuard([] { ProgramSettings.LocalizationName = QStringLiteral("None"); });
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    QWidget *contents = StartupWindows().Contents;
    ASSERT_NE(contents, nullptr);
    const QString file = Db()->KNOFileName();
    ASSERT_FALSE(file.isEmpty());
    const QString full = QStringLiteral("Contents: ") + file;
    EXPECT_EQ(contents->windowTitle(), full) << "after the opening";

    ProgramSettings.LocalizationName = QStringLiteral("German");
    QAction *options = Main()->TheMainMenu()->Item(QStringLiteral("MIOptions"));
    ASSERT_NE(options, nullptr);
    const struct {
        const char *Level;
        QString Title;
    } levels[] = {{"MIProfessional", full},
                  {"MIBeginner", QStringLiteral("Knowledge tree: ") + file},
                  {"MIMiddle", full}};
    for (const auto &l : levels) {
        ChooseLevel(l.Level);
        QCoreApplication::processEvents();
        EXPECT_EQ(contents->windowTitle(), l.Title) << l.Level << ": after the level change";
        Messages.Answer(QStringLiteral("OKBtn"));
        options->trigger();
        EXPECT_EQ(Messages.Pending(), 0) << l.Level;
        QCoreApplication::processEvents();
        EXPECT_EQ(contents->windowTitle(), l.Title) << l.Level << ": after Options";
    }

    Key(Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return contents->isVisible() && !contents->isMinimized(); }));
    // Closing the tree puts it aside (minimized); Alt+C opens it again.
    contents->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return contents->isMinimized() || !contents->isVisible(); }));
    Form()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(Form()));
    Key(Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return contents->isVisible() && !contents->isMinimized(); }));
    EXPECT_EQ(contents->windowTitle(), full) << "after the tree was closed and opened again";
    CloseProgram();
}

// Clozes of words selected with the mouse in a pasted article: at the start,
// in the middle and at the end of a line or a paragraph, after a line break,
// each selected by a drag and by a double click. The cloze covers exactly the
// selected word: the new item asks for it with "[...]" in its place, answers
// it, and the article marks it whole.
TEST_F(FirstHour, TheClozeCoversExactlyTheSelectedWord)
{
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    QGuiApplication::clipboard()->setText(QStringLiteral("Floods happen when rivers rise.\n"
                                                         "Storms follow the warm season\n\n"
                                                         "Nothing stops them now"));
    Key(Qt::Key_N, Qt::ControlModifier);
    const int article = W().TheElement();
    ASSERT_EQ(W().GetType(1), ctHTM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return W().Web(1)->Text().contains(QStringLiteral("now")); }));
    const QString plain = HTMLToPlainText(W().Web(1)->SourceText(false));
    ASSERT_TRUE(plain.contains(QStringLiteral("Nothing"))) << plain.toStdString();

    struct Case {
        const char *word;
        const char *where;
    };
    const Case cases[] = {
        {"Floods", "the first word"},      {"happen", "a word in a line"},
        {"rise", "the last word of a line"}, {"Storms", "the first word after a line break"},
        {"season", "the last word of a paragraph"}, {"Nothing", "the first word of a paragraph"},
        {"now", "the last word"},
    };
    for (const bool doubleClick : {false, true})
    for (const Case &c : cases) {
        const QString word = QString::fromLatin1(c.word);
        ASSERT_EQ(W().TheElement(), article) << c.where;
        TWeb *page = W().Web(1);
        ASSERT_NE(page, nullptr);
        const QRect r = WordRect(page, word);
        ASSERT_TRUE(r.isValid()) << c.where;
        if (doubleClick)
            DoubleClickMouse(page, r.center());
        else
            DragMouse(page, QPoint(r.left() + 1, r.center().y()), QPoint(r.right() - 1, r.center().y()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->SelText() == word; }))
            << c.where << " " << doubleClick << ": " << page->SelText().toStdString();
        int start = 0, length = 0;
        W().GetTextSelection(1, start, length);
        ASSERT_EQ(length, word.size()) << c.where;
        const int before = Db()->GetChildrenCount(article);
        Key(Qt::Key_Z, Qt::AltModifier);
        ASSERT_EQ(Db()->GetChildrenCount(article), before + 1) << c.where << Messages.Texts.join("\n").toStdString();
        const int cloze = Db()->GetLastChild(article);
        EXPECT_EQ(HtmlText(cloze, 2), word) << c.where;
        QString question = plain;
        question.replace(question.indexOf(word), word.size(), QStringLiteral("[...]"));
        EXPECT_EQ(HtmlText(cloze, 1), question) << c.where;
        const QRegularExpression marked(QStringLiteral("<span class=\"?clozed\"?>([^<]*)</span>"),
                                        QRegularExpression::CaseInsensitiveOption);
        QStringList marks;
        ASSERT_EQ(W().TheElement(), article) << c.where;
        const QString shown = W().Web(1)->SourceText(false);
        for (const QRegularExpressionMatch &m : marked.globalMatch(shown))
            marks << m.captured(1);
        EXPECT_TRUE(marks.contains(word)) << c.where << ": " << shown.toStdString();
        // No letter of the fresh marking is left under the selection, which
        // would paint it in the selection's colour: the caret stands right
        // after the clozed word.
        int caret = 0, selected = 0;
        W().GetTextSelection(1, caret, selected);
        EXPECT_EQ(W().Web(1)->SelText(), QString()) << c.where;
        EXPECT_EQ(selected, 0) << c.where;
        EXPECT_EQ(caret, start + length) << c.where;
        KeepScreenshot(Form(), QStringLiteral("first_hour_cloze_") + word);
    }
    CloseProgram();
}

// The calendar, the sleep chart and the text registry, each put somewhere by
// the learner, then closed and opened again three times, come back where they
// were, whole inside the screen, title bar included: with the window system's
// own (thin) frame, and under a window manager whose title bar is taller than
// the calendar's first distance from the top of the screen.
TEST_F(FirstHour, WindowsClosedAndOpenedAgainComeBackWhereTheyWereInsideTheScreen)
{
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const TSleepWindowHook sleepHook = SetSleepWindowHook(nullptr);
    InstallSleepWindow();
    const TModalHandler answer = SetModalHandler(nullptr);
    const auto restore = qScopeGuard([&] {
        SetModalHandler(answer);
        SetSleepWindowHook(sleepHook);
        SetWindowFrameForTesting(QMargins());
    });
    QAction *professional = Main()->TheMainMenu()->Item(QStringLiteral("MIProfessional"));
    ASSERT_NE(professional, nullptr);
    professional->trigger();
    // What is done with a window while it is open: its place and frame are
    // read, and the learner may move it.
    std::function<void(QWidget *)> whileOpen;
    // The sleep chart is modal: shown while its box is up, then closed.
    SetModalHandler([&](QDialog *d) {
        if (d->objectName() != QLatin1String("SleepForm"))
            return answer(d);
        d->show();
        QCoreApplication::processEvents();
        whileOpen(d);
        d->close();
        return int(QDialog::Rejected);
    });
    const auto openAndClose = [&](const char *entryName, const char *windowName) {
        QAction *entry = Main()->TheMainMenu()->Item(QLatin1String(entryName));
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        QCoreApplication::processEvents();
        if (QLatin1String(windowName) == QLatin1String("SleepForm"))
            return;
        QPointer<QWidget> window;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QLatin1String(windowName))
                window = w;
        ASSERT_FALSE(window.isNull()) << windowName << " not open";
        whileOpen(window);
        const bool freed = window->testAttribute(Qt::WA_DeleteOnClose);
        window->close();
        QTRY_VERIFY(freed ? window.isNull() : !window->isVisible());
    };
    for (const QMargins frame : {QMargins(), QMargins(4, 30, 4, 4)}) {
        SetWindowFrameForTesting(frame);
        const struct {
            const char *entry, *window;
        } windows[] = {{"MIWorkload", "Workload"}, {"MIDozemark", "SleepForm"}, {"MIText", "RegistryForm"}};
        for (const auto &w : windows) {
            SCOPED_TRACE(std::string(w.window) + (frame.isNull() ? " (own frame)" : " (title bar)"));
            // Where it opens first, inside the screen; the learner moves it
            // off the screen's edges.
            QRect moved;
            whileOpen = [&](QWidget *window) {
                const QRect outer = WindowFrameRect(window);
                EXPECT_TRUE(area.contains(outer)) << "frame at " << outer.x() << "," << outer.y();
                moved = QRect(area.topLeft() + QPoint(90, 110), window->size());
                window->setGeometry(moved);
            };
            ASSERT_NO_FATAL_FAILURE(openAndClose(w.entry, w.window));
            ASSERT_TRUE(moved.isValid());
            for (int opening = 1; opening <= 3; ++opening) {
                QRect place;
                whileOpen = [&](QWidget *window) {
                    place = WindowPlace(window);
                    const QRect outer = WindowFrameRect(window);
                    EXPECT_TRUE(area.contains(outer)) << "opening " << opening << ": frame at " << outer.x() << ","
                                                      << outer.y();
                };
                ASSERT_NO_FATAL_FAILURE(openAndClose(w.entry, w.window));
                EXPECT_EQ(place, moved) << "opening " << opening;
            }
        }
    }
}

// Find elements at the Professional level: the browser of what was found
// opens over the windows the learner had arranged (the statistics and the
// element data window from the Window menu, a wider element window), which
// stay shown where they were.
TEST_F(FirstHour, FindElementsOpensTheBrowserAndLeavesTheOtherWindowsAsTheyWere)
{
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    AddMaterial();
    const auto entry = [this](const char *name) {
        QAction *a = Main()->TheMainMenu()->Item(QLatin1String(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    };
    entry("MIProfessional")->trigger();
    for (const char *name : {"MIStatistics1", "MIElementData1"})
        entry(name)->trigger();
    QCoreApplication::processEvents();
    const TStartupWindows &w = StartupWindows();
    // The learner widens the element window.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    Form()->resize(std::min(912, area.width() - 40), Form()->height());
    QCoreApplication::processEvents();
    const QRect element = WindowPlace(Form());
    const std::pair<const char *, QWidget *> others[] = {{"statistics", w.Stats}, {"element data", w.ElDataWind}};
    for (const auto &[name, window] : others)
        ASSERT_TRUE(window && window->isVisible() && !window->isMinimized()) << name;

    entry("MIFindElements")->trigger();
    TMyFindDlg *find = FindDialog();
    ASSERT_TRUE(find && find->isVisible());
    auto *text = find->findChild<QLineEdit *>(QStringLiteral("FindText"));
    auto *findButton = find->findChild<QPushButton *>(QStringLiteral("FindNextBtn"));
    ASSERT_TRUE(text && findButton);
    text->setText(QStringLiteral("memories"));
    QTest::mouseClick(findButton, Qt::LeftButton);
    QTRY_VERIFY(Main()->Browser(btSubset) && Main()->Browser(btSubset)->isVisible());
    QCoreApplication::processEvents();
    for (const auto &[name, window] : others)
        EXPECT_TRUE(window->isVisible() && !window->isMinimized()) << name << " hidden by the browser";
    EXPECT_EQ(WindowPlace(Form()), element);
    EXPECT_TRUE(Form()->isVisible());
}

// The element data window, opened from the Window menu at its first place,
// leaves the element window's title bar and menu bar free, at every level at
// which it opens.
TEST_F(FirstHour, TheElementDataWindowOpensClearOfTheElementWindowsMenuBar)
{
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    SetWindowFrameForTesting(QMargins(4, 30, 4, 4));
    const auto restore = qScopeGuard([] { SetWindowFrameForTesting(QMargins()); });
    QAction *professional = Main()->TheMainMenu()->Item(QStringLiteral("MIProfessional"));
    QAction *data = Main()->TheMainMenu()->Item(QStringLiteral("MIElementData1"));
    ASSERT_TRUE(professional && data);
    professional->trigger();
    data->trigger();
    QCoreApplication::processEvents();
    QWidget *window = StartupWindows().ElDataWind;
    ASSERT_TRUE(window && window->isVisible());
    const auto *menu = Form()->findChild<QMenuBar *>();
    ASSERT_TRUE(menu && menu->isVisible());
    QRect bars = WindowFrameRect(Form());
    bars.setBottom(Form()->mapToGlobal(menu->geometry().bottomLeft()).y());
    const QRect frame = WindowFrameRect(window);
    EXPECT_FALSE(frame.intersects(bars)) << "element data at " << frame.y() << ".." << frame.bottom()
                                         << ", the element window's bars at " << bars.y() << ".." << bars.bottom();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(frame));
}

// A search as the learner makes it: Ctrl+F in the element window, the text
// typed into the find dialog, Return. The browser of what was found opens
// over the contents, statistics and element data windows, which stay shown;
// when it closes, every window is as it was.
TEST_F(FirstHour, ASearchFromTheElementWindowLeavesTheOtherWindowsAsTheyWere)
{
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    AddMaterial();
    ASSERT_NO_FATAL_FAILURE(ArrangeTheWindows());
    const QString before = Arrangement();
    Key(Qt::Key_F, Qt::ControlModifier);
    TMyFindDlg *find = FindDialog();
    ASSERT_TRUE(find && find->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return find->isAncestorOf(QApplication::focusWidget()); }));
    Type(QStringLiteral("memories"));
    Key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Main()->Browser(btSubset) && Main()->Browser(btSubset)->isVisible(); }))
        << Messages.Texts.join("\n").toStdString();
    QPointer<QWidget> browser = Main()->Browser(btSubset);
    const TStartupWindows &w = StartupWindows();
    for (QWidget *window : {w.ElWind.data(), w.Contents.data(), w.Stats.data(), w.ElDataWind.data()})
        EXPECT_TRUE(window->isVisible() && !window->isMinimized())
            << window->objectName().toStdString() << " hidden by the search: " << Arrangement().toStdString();
    // The search is over: no wait hint of its passes stays in the status bar.
    auto *bar = qobject_cast<TStatBar *>(w.StatBar.data());
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->Hinter->text().startsWith(QStringLiteral("Please wait"))) << bar->Hinter->text().toStdString();
    EXPECT_TRUE(ApplicationHint().isEmpty()) << ApplicationHint().toStdString();
    KeepScreenScreenshot(QStringLiteral("first_hour_search_browser"));
    browser->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.isNull(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Arrangement() == before; }))
        << "before: " << before.toStdString() << "\nafter:  " << Arrangement().toStdString();
}

// Toolkit > Options is a modal box: while it is up and after Cancel every
// window stands as it did.
TEST_F(FirstHour, OptionsThenCancelLeaveEveryWindowAsItWas)
{
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    ASSERT_NO_FATAL_FAILURE(ArrangeTheWindows());
    const QString before = Arrangement();
    QString during;
    Messages.Answer([&](QDialog *) { during = Arrangement(); }, QStringLiteral("CancelBtn"));
    QAction *options = Main()->TheMainMenu()->Item(QStringLiteral("MIOptions"));
    ASSERT_NE(options, nullptr);
    options->trigger();
    EXPECT_EQ(Messages.Pending(), 0);
    EXPECT_EQ(during, before);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Arrangement() == before; }))
        << "before: " << before.toStdString() << "\nafter:  " << Arrangement().toStdString();
}

// The first press into an article's text starts editing it; the text stays
// where it is under the mouse, so that a drag begun with that press selects
// exactly the words it passes over, and Alt+X extracts them.
TEST_F(FirstHour, APressAndADragOnAnArticleSelectExactlyTheDraggedWords)
{
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    const QString passage = QStringLiteral("The light reactions take place in the thylakoid membranes of the "
                                           "chloroplast, where chlorophyll absorbs light, water is split and "
                                           "the plant gives off oxygen.");
    QGuiApplication::clipboard()->setText(QStringLiteral("Photosynthesis makes sugar from light in two stages.\n\n")
                                          + passage
                                          + QStringLiteral("\n\nThe Calvin cycle then builds sugars from carbon "
                                                           "dioxide with the energy that the first stage stored."));
    Key(Qt::Key_N, Qt::ControlModifier);
    const int article = W().TheElement();
    TWeb *page = W().Web(1);
    ASSERT_TRUE(page && W().GetType(1) == ctHTM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->Text().contains(QStringLiteral("Calvin")); }));
    ASSERT_NE(W().ComponentData->GetState(1), stEdit) << "the article is shown for reading";
    const QRect from = WordRect(page, QStringLiteral("The light"));
    const QRect to = WordRect(page, QStringLiteral("oxygen."));
    ASSERT_TRUE(from.isValid() && to.isValid());
    ASSERT_GT(to.top(), from.top()) << "the passage takes more than one line";
    DragMouse(page, QPoint(from.left() + 1, from.center().y()), QPoint(to.right() - 1, to.center().y()));
    EXPECT_EQ(W().ComponentData->GetState(1), stEdit) << "the press started editing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->SelText().trimmed() == passage; }))
        << page->SelText().toStdString();
    Key(Qt::Key_X, Qt::AltModifier);
    ASSERT_EQ(Db()->GetChildrenCount(article), 1) << Messages.Texts.join("\n").toStdString();
    EXPECT_EQ(HtmlText(Db()->GetFirstChild(article)), passage);
}

// Alt+X on a passage of an article: the extract, titled from its own text,
// is the one node selected in the knowledge tree, and a click on it there
// shows it in the element window (the element window went back to the
// article).
TEST_F(FirstHour, AnExtractIsTheTreesOneSelectedNodeAndAClickOnItShowsIt)
{
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    ChooseLevel("MIProfessional");
    const QString passage = QStringLiteral("Spaced repetition schedules each review just before the memory fades.");
    QGuiApplication::clipboard()->setText(QStringLiteral("Learning lasts when reviews are spread out.\n\n") + passage
                                          + QStringLiteral("\n\nCramming gives way to forgetting."));
    Key(Qt::Key_N, Qt::ControlModifier);
    const int article = W().TheElement();
    TWeb *page = W().Web(1);
    ASSERT_TRUE(page && W().GetType(1) == ctHTM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->Text().contains(QStringLiteral("Cramming")); }));
    const QString articleTitle = Db()->GetTitle(article);
    const QRect from = WordRect(page, QStringLiteral("Spaced"));
    const QRect to = WordRect(page, QStringLiteral("fades."));
    ASSERT_TRUE(from.isValid() && to.isValid());
    DragMouse(page, QPoint(from.left() + 1, from.center().y()), QPoint(to.right() - 1, to.center().y()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->SelText().trimmed() == passage; })) << page->SelText().toStdString();
    Key(Qt::Key_X, Qt::AltModifier);
    ASSERT_EQ(Db()->GetChildrenCount(article), 1) << Messages.Texts.join("\n").toStdString();
    const int extract = Db()->GetFirstChild(article);
    EXPECT_EQ(W().TheElement(), article);
    EXPECT_EQ(Db()->GetTitle(extract), passage) << "the article's title: " << articleTitle.toStdString();

    TContents *tree = MainContentsWindow();
    ASSERT_NE(tree, nullptr);
    if (!tree->isVisible()) {
        tree->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tree));
    }
    QList<int> selected;
    for (const QModelIndex &index : tree->Selection()->selectedRows())
        if (const TContentsNode *node = tree->Model()->NodeOf(index))
            selected << node->Data.ElementNo;
    EXPECT_EQ(selected, QList<int>({extract}));
    ASSERT_EQ(tree->CurrentElementNo(), extract);

    TContentsTree *view = tree->Tree();
    const QModelIndex row = tree->Model()->IndexOf(tree->FindElementNode(extract));
    view->scrollTo(row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(row).center());
    EXPECT_EQ(W().TheElement(), extract);
    // The click shows the extract and starts no renaming (which would come
    // after the double-click time).
    EXPECT_FALSE(QTest::qWaitFor([&] { return view->Editing(); }, 3 * QApplication::doubleClickInterval()));
}

// The tasklist window's title counts the tasks it lists, also when a new
// task is declined or the last one deleted.
TEST_F(FirstHour, TheTasklistTitleCountsTheTasksItLists)
{
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    ChooseLevel("MIProfessional");
    QStringList titles;
    QList<int> listed;
    const auto note = [&](TTaskManager *w) {
        titles << w->windowTitle();
        listed << w->TaskRows();
    };
    Messages
        .Answer(
            [&](QDialog *d) {
                auto *w = qobject_cast<TTaskManager *>(d);
                ASSERT_NE(w, nullptr);
                note(w);
                for (QAbstractButton *button : {w->AddButton, w->AddButton, w->DeleteButton}) {
                    button->click();
                    note(w);
                }
            },
            QStringLiteral("Close"))
        .Answer(QStringLiteral("CancelBtn")) // the first new task's parameters: declined
        .Answer(QStringLiteral("OK"))        // the second's: kept
        .Answer(QStringLiteral("Yes"));      // Delete task?
    QAction *tasklist = Main()->TheMainMenu()->Item(QStringLiteral("MITasklist"));
    ASSERT_NE(tasklist, nullptr);
    tasklist->trigger();
    EXPECT_EQ(Messages.Pending(), 0) << Messages.Texts.join("\n").toStdString();
    ASSERT_EQ(listed, QList<int>({0, 0, 1, 0})) << titles.join("\n").toStdString();
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_TRUE(titles[i].contains(QStringLiteral(" (") + QString::number(listed[i]) + QStringLiteral(" tasks)")))
            << i << ": " << titles[i].toStdString();
}

// File > Import > Files and folders: the options box shows both of its
// options whole, and when the import is over the status bar counts the
// topics it made.
TEST_F(FirstHour, AFolderImportShowsItsOptionsWholeAndTheStatusBarCountsWhatItMade)
{
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    ChooseLevel("MIProfessional");
    QTemporaryDir source;
    ASSERT_TRUE(source.isValid());
    const QStringList names = {QStringLiteral("Mitosis.txt"), QStringLiteral("Meiosis.txt"),
                               QStringLiteral("Ribosomes.txt")};
    for (const QString &name : names) {
        QFile file(source.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Notes on " + name.toUtf8());
    }
    auto *bar = qobject_cast<TStatBar *>(StartupWindows().StatBar.data());
    ASSERT_NE(bar, nullptr);
    // "<items> it+<topics> top"
    const auto counted = [bar] {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral(R"((\d+) it\+(\d+) top)")).match(bar->MemorizedLabel->text());
        return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint(-1, -1);
    };
    const QPoint before = counted();
    ASSERT_GE(before.x(), 0) << bar->MemorizedLabel->text().toStdString();

    QStringList options;
    ScriptedAnswerer answers;
    answers
        .Then([&](QDialog *d) {
            auto *folders = qobject_cast<QFileDialog *>(d);
            ASSERT_NE(folders, nullptr);
            folders->setDirectory(source.path());
            folders->selectFile(source.path());
            d->done(QDialog::Accepted);
        })
        .Click(QStringLiteral("Yes")) // the entire folder
        .Then(
            [&](QDialog *d) {
                ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
                auto *list = d->findChild<QListWidget *>(QStringLiteral("CheckListBox1"));
                ASSERT_NE(list, nullptr);
                EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
                const QRect room = list->viewport()->rect();
                for (int i = 0; i < list->count(); ++i) {
                    QListWidgetItem *item = list->item(i);
                    options << item->text();
                    const QRect row = list->visualItemRect(item);
                    EXPECT_TRUE(room.contains(row)) << item->text().toStdString();
                    EXPECT_LE(list->fontMetrics().horizontalAdvance(item->text()), row.width())
                        << item->text().toStdString();
                }
                KeepScreenshot(d, QStringLiteral("first_hour_folder_import_options"));
            },
            QStringLiteral("OK"));
    QAction *import = Main()->TheMainMenu()->Item(QStringLiteral("MIFolders"));
    ASSERT_NE(import, nullptr);
    import->trigger();
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_EQ(options, QStringList({QStringLiteral("Choose the first interval for imported files"),
                                    QStringLiteral("Delete files after importing")}));
    // Right after the import, without a restart.
    EXPECT_EQ(counted(), before + QPoint(0, int(names.size()))) << bar->MemorizedLabel->text().toStdString();
    for (const QString &name : names)
        EXPECT_TRUE(QFile::exists(source.filePath(name))) << name.toStdString();
}

// One message of a mailbox file: its "From " line, a header, a line of text
// and the empty line that ends it.
QByteArray MailboxMessage(const QByteArray &from, const QByteArray &subject, const QByteArray &text)
{
    return "From - Mon Jun  1 12:00:00 2020\nFrom: " + from + "\nTo: Learner <learner@example.org>\nSubject: " + subject
           + "\nDate: Mon, 1 Jun 2020 12:00:00 +0000\nMIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n\n"
           + text + "\n\n";
}

// The first answer of Edit > Mail import on the way to the mail program: the
// first time the mail program is chosen; then the program asks whether to
// import from it again.
void AnswerMailProgram(ScriptedAnswerer &answers, bool first)
{
    if (!first) {
        answers.Click(QStringLiteral("Yes"));
        return;
    }
    answers.Then(
        [](QDialog *d) {
            auto *choice = d->findChild<QRadioButton *>(QStringLiteral("Choice3"));
            ASSERT_NE(choice, nullptr);
            EXPECT_EQ(choice->text(), QStringLiteral("&Mail program"));
            choice->setChecked(true);
        },
        QStringLiteral("OK"));
}

// Edit > Mail import > Mail program on the mail program's local folder of two
// messages (a Thunderbird mailbox file, under the profile that its
// profiles.ini names): Import All, or Insert on each line, makes one topic of
// each message, in the folder's order; after an Insert the list and the
// preview show the same next message; Import All's report counts what it
// made. The mailbox file is only read.
TEST_F(FirstHour, AMailProgramsLocalFolderOfTwoMessagesImportsEachOnce)
{
    const TTemporaryHome home;
    home.Write(QStringLiteral(".thunderbird/profiles.ini"),
               "[Profile0]\nName=main\nIsRelative=1\nPath=abc.default\nDefault=1\n\n[General]\nVersion=2\n");
    const QByteArray mailbox = MailboxMessage("Ann <ann@example.org>", "First review", "Ann writes first.")
                               + MailboxMessage("Bob <bob@example.org>", "Second review", "Bob writes second.");
    const QString inbox = home.Write(QStringLiteral(".thunderbird/abc.default/Mail/Local Folders/Inbox"), mailbox);
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    const QStringList texts = {QStringLiteral("Ann writes first."), QStringLiteral("Bob writes second.")};

    const struct {
        const char *way;
        const char *button; // of the dialog, pressed on each line in turn
        QStringList answers; // the boxes the button brings up
    } cases[] = {
        {"Import All", "ImportAll", {QStringLiteral("Yes")}},
        {"Insert", "Import", {QStringLiteral("OK"), QStringLiteral("OK")}},
    };
    bool chosen = false;
    for (const auto &c : cases) {
        const int before = Db()->GetHierarchySize();
        ScriptedAnswerer answers;
        AnswerMailProgram(answers, !chosen);
        chosen = true;
        QStringList listed;
        answers.Then([&](QDialog *d) {
            auto *senders = d->findChild<QListWidget *>(QStringLiteral("Senders"));
            auto *preview = d->findChild<QPlainTextEdit *>(QStringLiteral("Preview"));
            auto *from = d->findChild<QLabel *>(QStringLiteral("From"));
            auto *button = d->findChild<QPushButton *>(QLatin1String(c.button));
            auto *close = d->findChild<QAction *>(QStringLiteral("MIClose"));
            ASSERT_TRUE(senders && preview && from && button && close);
            // Each line with the message its preview shows, until none is left.
            for (int left = 2; left > 0 && senders->count() > 0;) {
                listed << senders->currentItem()->text() + u'|' + from->text() + u'|' + preview->toPlainText().trimmed();
                button->click();
                left = c.button == QLatin1String("Import") ? left - 1 : 0;
            }
            EXPECT_EQ(senders->count(), 0) << c.way;
            close->trigger();
        });
        for (const QString &answer : c.answers)
            answers.Click(answer);
        QAction *import = Main()->TheMainMenu()->Item(QStringLiteral("MIImportMail"));
        ASSERT_NE(import, nullptr);
        import->trigger();
        EXPECT_EQ(answers.Pending(), 0) << c.way;
        const QStringList expectedListed =
            c.button == QLatin1String("Import")
                ? QStringList{QStringLiteral("Ann|From: Ann|") + texts[0], QStringLiteral("Bob|From: Bob|") + texts[1]}
                : QStringList{QStringLiteral("Ann|From: Ann|") + texts[0]};
        EXPECT_EQ(listed, expectedListed) << c.way;

        // The topics made: each holds its own message, once, in order.
        QList<int> made;
        for (int e = before + 1; e <= Db()->GetHierarchySize(); ++e)
            if (Html(e).contains(QStringLiteral("<b>From:</b>")))
                made << e;
        ASSERT_EQ(made.size(), 2) << c.way;
        for (int i = 0; i < 2; ++i) {
            const QString text = HtmlText(made[i]);
            EXPECT_EQ(text.count(texts[i]), 1) << c.way << ": " << text.toStdString();
            EXPECT_FALSE(text.contains(texts[1 - i])) << c.way << ": " << text.toStdString();
        }
        EXPECT_EQ(Db()->GetParent(made[0]), Db()->GetParent(made[1])) << c.way;
        if (c.button == QLatin1String("ImportAll")) {
            EXPECT_TRUE(Db()->GetTitle(Db()->GetParent(made[0])).startsWith(QStringLiteral("Mail from \"Inbox\" (")))
                << Db()->GetTitle(Db()->GetParent(made[0])).toStdString();
            QFile report(Db()->DatabasePath() + QStringLiteral("/reports/Importing mail.txt"));
            ASSERT_TRUE(report.open(QIODevice::ReadOnly));
            const QString said = QString::fromLatin1(report.readAll());
            EXPECT_TRUE(said.contains(QStringLiteral("MAIL MESSAGES IMPORTED: 2"))) << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("NO ERRORS"))) << said.toStdString();
        }
    }
    QFile file(inbox);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), mailbox);
}

// The lines of a plain-text message's text, an empty one among them.
QStringList PlainMailLines(const QString &name)
{
    return {name + QStringLiteral(" mail, first line."), QStringLiteral("Its second line."), QString(),
            QStringLiteral("A line after the empty one.")};
}

// A plain-text message whose text has the lines of PlainMailLines, each ended
// by end. A message of CR LF lines has them in its header too (as written the
// Windows way); else the header's lines end in LF, and a lone CR ends only the
// lines of the text (as an old Mac mail program wrote them).
QByteArray PlainTextMail(const QByteArray &from, const QString &subject, const QString &name, const QByteArray &end,
                         const QByteArray &received = QByteArray())
{
    QByteArray header = received + "From: " + from + "\nTo: Learner <learner@example.org>\nSubject: " + subject.toUtf8()
                        + "\nDate: Mon, 1 Jun 2020 12:00:00 +0000\nMIME-Version: 1.0\n"
                          "Content-Type: text/plain; charset=utf-8\n\n";
    if (end == "\r\n")
        header.replace("\n", "\r\n");
    return header + PlainMailLines(name).join(QString::fromLatin1(end)).toUtf8() + end;
}

// The folder tree of the mail program's local folders: the folder of that
// name in the account is chosen.
ScriptedAnswerer::Inspect PickMailFolder(const char *account, const char *folder)
{
    return [account, folder](QDialog *d) {
        auto *tree = d->findChild<QTreeWidget *>(QStringLiteral("Folders"));
        ASSERT_NE(tree, nullptr);
        const QList<QTreeWidgetItem *> accounts = tree->findItems(QLatin1String(account), Qt::MatchExactly);
        ASSERT_EQ(accounts.size(), 1) << account;
        for (int i = 0; i < accounts[0]->childCount(); ++i)
            if (accounts[0]->child(i)->text(0) == QLatin1String(folder)) {
                tree->setCurrentItem(accounts[0]->child(i));
                return;
            }
        ADD_FAILURE() << "no folder " << folder << " in " << account;
    };
}

// Edit > Mail import > Mail program, Import All, with the archive folder
// elsewhere than the import folder: the mail of a mailbox file, which the
// program only reads, and mail bound for a mailbox file stay where they are,
// and no box reports an archiving that was never possible while the import
// report says "NO ERRORS"; mail from one Maildir folder into another is
// archived.
TEST_F(FirstHour, ImportAllArchivesOnlyMailThatCanBeMoved)
{
    const TTemporaryHome home;
    home.Write(QStringLiteral(".thunderbird/profiles.ini"),
               "[Profile0]\nName=main\nIsRelative=1\nPath=abc.default\nDefault=1\n\n[General]\nVersion=2\n");
    const QByteArray mailbox = MailboxMessage("Ann <ann@example.org>", "First review", "Ann writes first.")
                               + MailboxMessage("Bob <bob@example.org>", "Second review", "Bob writes second.");
    const QString inbox = home.Write(QStringLiteral(".thunderbird/abc.default/Mail/Local Folders/Inbox"), mailbox);
    for (const char *sub : {"Maildir/cur", "Maildir/new", "Maildir/tmp", "Maildir/.Archive/cur",
                            "Maildir/.Archive/new", "Maildir/.Archive/tmp"})
        home.Folder(QLatin1String(sub));
    for (int n = 1; n <= 2; ++n)
        home.Write(QStringLiteral("Maildir/cur/%1.a.host:2,S").arg(n),
                   PlainTextMail("Cid <cid@example.org>", QStringLiteral("Maildir %1").arg(n), QStringLiteral("Cid"), "\n"));
    const auto files = [&home](const char *folder) {
        return QDir(home.Path() + QLatin1String(folder)).entryList(QDir::Files).size();
    };
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());

    const char *const thunderbird = "Thunderbird: Local Folders", *const maildir = "Maildir: ~/Maildir";
    const struct {
        const char *way;
        const char *inboxAccount, *inboxFolder, *archiveAccount, *archiveFolder;
        int inboxLeft, archived; // messages in the Maildir inbox and archive afterwards
    } cases[] = {
        {"mailbox file into a Maildir folder", thunderbird, "Inbox", maildir, "Archive", 2, 0},
        {"Maildir folder into a mailbox file", maildir, "Inbox", thunderbird, "Inbox", 2, 0},
        {"Maildir folder into a Maildir folder", maildir, "Inbox", maildir, "Archive", 0, 2},
    };
    bool chosen = false;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.way);
        ScriptedAnswerer answers;
        AnswerMailProgram(answers, !chosen);
        chosen = true;
        answers.Then([](QDialog *d) {
            auto *pickInbox = d->findChild<QPushButton *>(QStringLiteral("PickInbox"));
            auto *pickArchive = d->findChild<QPushButton *>(QStringLiteral("PickArchive"));
            auto *importAll = d->findChild<QPushButton *>(QStringLiteral("ImportAll"));
            auto *senders = d->findChild<QListWidget *>(QStringLiteral("Senders"));
            auto *close = d->findChild<QAction *>(QStringLiteral("MIClose"));
            ASSERT_TRUE(pickInbox && pickArchive && importAll && senders && close);
            pickInbox->click();
            pickArchive->click();
            ASSERT_EQ(senders->count(), 2);
            importAll->click();
            close->trigger();
        });
        answers.Then(PickMailFolder(c.inboxAccount, c.inboxFolder), QStringLiteral("OK"));
        answers.Then(PickMailFolder(c.archiveAccount, c.archiveFolder), QStringLiteral("OK"));
        answers.Click(QStringLiteral("Yes")); // import all mail
        const int before = Db()->GetHierarchySize();
        Main()->TheMainMenu()->Item(QStringLiteral("MIImportMail"))->trigger();
        // No box but the ones scripted: an unexpected one ("Error archiving
        // mail") fails the test.
        EXPECT_EQ(answers.Pending(), 0) << answers.Titles().join(" | ").toStdString();
        EXPECT_EQ(answers.Shown(), 5) << answers.Titles().join(" | ").toStdString();
        EXPECT_EQ(Db()->GetHierarchySize(), before + 3); // the "Mail from" topic and a topic per message
        QFile report(Db()->DatabasePath() + QStringLiteral("/reports/Importing mail.txt"));
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QString said = QString::fromLatin1(report.readAll());
        EXPECT_TRUE(said.contains(QStringLiteral("MAIL MESSAGES IMPORTED: 2"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("NO ERRORS"))) << said.toStdString();
        EXPECT_EQ(files("/Maildir/cur"), c.inboxLeft);
        EXPECT_EQ(files("/Maildir/.Archive/cur"), c.archived);
    }
    QFile file(inbox);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), mailbox);
}

// Edit > Mail import > Mail program on plain-text mail whose lines end in LF
// (as the mailbox files of Thunderbird and Evolution and Maildir folders keep
// them), in CR LF or in a lone CR, from a Thunderbird mailbox file and from a
// Maildir folder, each picked with the dialog's Import Folder button, every
// message inserted: each line of a text, the empty one too, is a line of the
// topic's page, as stored and as the element window shows it.
TEST_F(FirstHour, EveryLineOfAPlainTextMailIsALineOfItsPage)
{
    const TTemporaryHome home;
    home.Write(QStringLiteral(".thunderbird/profiles.ini"),
               "[Profile0]\nName=main\nIsRelative=1\nPath=abc.default\nDefault=1\n\n[General]\nVersion=2\n");
    for (const char *sub : {"Maildir/new", "Maildir/tmp"})
        home.Folder(QLatin1String(sub));
    const struct {
        const char *name;
        QByteArray end;
    } ends[] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"CR", "\r"}};
    const auto subject = [](const char *store, const char *end) {
        return QLatin1String(store) + QStringLiteral(", ") + QLatin1String(end) + QStringLiteral(" lines");
    };
    QByteArray mailbox;
    int n = 0;
    for (const auto &e : ends) {
        QByteArray message = PlainTextMail("Ann <ann@example.org>", subject("Mailbox", e.name), QLatin1String(e.name), e.end);
        if (!message.endsWith('\n'))
            message += '\n';
        mailbox += "From - Mon Jun  1 12:00:00 2020\n" + message + '\n';
        home.Write(QStringLiteral("Maildir/cur/%1.a.host:2,S").arg(++n),
                   PlainTextMail("Bob <bob@example.org>", subject("Maildir", e.name), QLatin1String(e.name), e.end));
    }
    home.Write(QStringLiteral(".thunderbird/abc.default/Mail/Local Folders/Inbox"), mailbox);
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());

    const struct {
        const char *store, *account;
    } stores[] = {{"Mailbox", "Thunderbird: Local Folders"}, {"Maildir", "Maildir: ~/Maildir"}};
    bool chosen = false;
    for (const auto &s : stores) {
        const int before = Db()->GetHierarchySize();
        ScriptedAnswerer answers;
        AnswerMailProgram(answers, !chosen);
        chosen = true;
        answers.Then([&](QDialog *d) {
            auto *pick = d->findChild<QPushButton *>(QStringLiteral("PickInbox"));
            auto *insert = d->findChild<QPushButton *>(QStringLiteral("Import"));
            auto *subjects = d->findChild<QListWidget *>(QStringLiteral("Subjects"));
            auto *close = d->findChild<QAction *>(QStringLiteral("MIClose"));
            ASSERT_TRUE(pick && insert && subjects && close);
            pick->click();
            for (int left = 3; left > 0 && subjects->count() > 0; --left)
                insert->click();
            EXPECT_EQ(subjects->count(), 0) << s.store;
            close->trigger();
        });
        // The folder tree: the inbox of the store's account.
        answers.Then(
            [&s](QDialog *d) {
                auto *tree = d->findChild<QTreeWidget *>(QStringLiteral("Folders"));
                ASSERT_NE(tree, nullptr);
                const QList<QTreeWidgetItem *> accounts = tree->findItems(QLatin1String(s.account), Qt::MatchExactly);
                ASSERT_EQ(accounts.size(), 1) << s.account;
                ASSERT_GT(accounts[0]->childCount(), 0) << s.account;
                QTreeWidgetItem *inbox = accounts[0]->child(0);
                EXPECT_EQ(inbox->text(0), QStringLiteral("Inbox"));
                tree->setCurrentItem(inbox);
            },
            QStringLiteral("OK"));
        for (int i = 0; i < 3; ++i)
            answers.Click(QStringLiteral("OK")); // Insert's interval
        QAction *import = Main()->TheMainMenu()->Item(QStringLiteral("MIImportMail"));
        ASSERT_NE(import, nullptr);
        import->trigger();
        EXPECT_EQ(answers.Pending(), 0) << s.store << ": " << Messages.Texts.join("\n").toStdString();

        for (const auto &e : ends) {
            const QString title = subject(s.store, e.name);
            const QStringList lines = PlainMailLines(QLatin1String(e.name));
            int topic = 0;
            for (int el = before + 1; el <= Db()->GetHierarchySize() && topic == 0; ++el)
                if (Html(el).contains(title))
                    topic = el;
            ASSERT_GT(topic, 0) << title.toStdString();
            EXPECT_TRUE(Html(topic).contains(lines.join(QStringLiteral("<br>")))) << Html(topic).toStdString();
            W().NewElement(topic);
            QString shown;
            EXPECT_TRUE(QTest::qWaitFor([&] {
                shown = W().Web(1) ? ShownText(W().Web(1)) : QString();
                return shown.contains(lines.join(u'\n'));
            })) << title.toStdString() << ": " << shown.toStdString();
        }
    }
}

// Edit > Mail import > a store of mail files, its one folder of messages: a
// message that names the host it came from (a Received header with a HELO
// note) keeps it as its source; one without a Received header (a draft, a
// message saved before it was sent) has no "Source:" in the element window
// and none in its reference. The text's lines, whatever ends them, are lines
// of the page shown.
TEST_F(FirstHour, AMailFileShowsASourceOnlyWhenItsHeaderGivesOne)
{
    const TTemporaryHome home;
    MailFolder.clear();
    const auto forget = qScopeGuard([] { MailFolder.clear(); });
    const struct {
        const char *file;
        QByteArray received, end;
        const char *source; // none: no source at all
    } cases[] = {
        {"sent", "Received: from relay.example.org (HELO mail.example.org) by mx.example.org\n", "\r\n",
         "HELO=mail.example.org"},
        {"draft", "", "\n", nullptr},
        {"saved", "", "\r", nullptr},
    };
    for (const auto &c : cases)
        home.Write(QStringLiteral("%1/Inbox/%2.eml").arg(MailStoreWithFolders, QLatin1String(c.file)),
                   PlainTextMail("Ann <ann@example.org>", QLatin1String(c.file), QLatin1String(c.file), c.end, c.received));
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    ScriptedAnswerer answers;
    answers
        .Then(
            [](QDialog *d) {
                auto *choice = d->findChild<QRadioButton *>(QStringLiteral("Choice2"));
                ASSERT_NE(choice, nullptr);
                EXPECT_EQ(choice->text(), QStringLiteral("Mail store &with mail folders (EML files)"));
                choice->setChecked(true);
            },
            QStringLiteral("OK"))
        .Click(QStringLiteral("Yes")); // import all mail
    const int before = Db()->GetHierarchySize();
    QAction *import = Main()->TheMainMenu()->Item(QStringLiteral("MIImportMail"));
    ASSERT_NE(import, nullptr);
    import->trigger();
    EXPECT_EQ(answers.Pending(), 0) << Messages.Texts.join("\n").toStdString();

    for (const auto &c : cases) {
        int topic = 0;
        for (int el = before + 1; el <= Db()->GetHierarchySize() && topic == 0; ++el)
            if (Db()->GetTitle(el) == MailTopicTitle(QStringLiteral("Ann"), QLatin1String(c.file)))
                topic = el;
        ASSERT_GT(topic, 0) << c.file;
        const QString source = Db()->GetReferences(topic).Source.trimmed();
        EXPECT_EQ(source, c.source ? QLatin1String(c.source) : QLatin1String("")) << c.file;
        W().NewElement(topic);
        const QStringList lines = PlainMailLines(QLatin1String(c.file));
        QString shown;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            shown = W().Web(1) ? ShownText(W().Web(1)) : QString();
            return shown.contains(lines.join(u'\n'));
        })) << c.file << ": " << shown.toStdString();
        if (c.source)
            EXPECT_TRUE(shown.contains(QStringLiteral("Source: ") + QLatin1String(c.source))) << shown.toStdString();
        else
            EXPECT_FALSE(shown.contains(QStringLiteral("Source:"))) << shown.toStdString();
    }
}

// Edit > Mail import (Shift+F4), a store of mail files: the store is proposed
// in the home; a missing one is offered for creation once, and the folder box
// opens on it when it was created, else on the home. With no folder chosen,
// Shift+F4 offers the mail programs again.
TEST_F(FirstHour, TheStoreOfMailFilesIsProposedInTheHomeAndTheChoiceComesBack)
{
    const TTemporaryHome home;
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    const struct {
        const char *choice, *caption;
        QString store;
        const char *create;
    } cases[] = {
        {"Choice1", "&Local mail store with accounts (EML files)", MailStoreWithAccounts, "No"},
        {"Choice2", "Mail store &with mail folders (EML files)", MailStoreWithFolders, "Yes"},
    };
    for (const auto &c : cases) {
        const QString store = home.Path() + u'/' + c.store + u'/';
        const bool create = c.create == QLatin1String("Yes");
        QStringList said;
        QString opened, offeredAgain;
        const auto record = [&said](QDialog *d) {
            auto *box = dynamic_cast<TMsgDialog *>(d);
            ASSERT_NE(box, nullptr);
            said << box->Message();
        };
        ScriptedAnswerer answers;
        answers
            .Then(
                [&c](QDialog *d) {
                    auto *choice = d->findChild<QRadioButton *>(QLatin1String(c.choice));
                    ASSERT_NE(choice, nullptr);
                    EXPECT_EQ(choice->text(), QLatin1String(c.caption));
                    choice->setChecked(true);
                },
                QStringLiteral("OK"))
            .Then(record, QStringLiteral("Ok"))
            .Then(record, QLatin1String(c.create))
            .Then([&](QDialog *d) {
                auto *box = qobject_cast<QFileDialog *>(d);
                ASSERT_NE(box, nullptr);
                opened = box->directory().absolutePath();
            })
            .Then(
                [&](QDialog *d) {
                    auto *choices = qobject_cast<TChoicesDlg *>(d);
                    ASSERT_NE(choices, nullptr);
                    offeredAgain = choices->TheChoices.join(u'|');
                },
                QStringLiteral("Cancel"));
        Key(Qt::Key_F4, Qt::ShiftModifier);
        EXPECT_EQ(answers.Pending(), 1) << c.caption;
        Key(Qt::Key_F4, Qt::ShiftModifier);
        EXPECT_EQ(answers.Pending(), 0) << c.caption;
        EXPECT_EQ(said, (QStringList{QStringLiteral("The mail folder cannot be found\r\nInput the folder where *.EML "
                                                    "messages are stored\r\nThe path: ")
                                         + store,
                                     QStringLiteral("Cannot find folder:\r\n") + store + QStringLiteral("\r\n\r\nCreate?")}))
            << c.caption;
        EXPECT_EQ(opened, create ? home.Path() + u'/' + c.store : home.Path()) << c.caption;
        EXPECT_EQ(QFileInfo(store).isDir(), create) << c.caption;
        EXPECT_TRUE(offeredAgain.contains(QLatin1String(c.caption))) << offeredAgain.toStdString();
    }
}

// A sound from a file beside a page: a sound component from the menu, then
// Import file (Ctrl+Q) in the element window. Once the sound is in, the
// status bar holds no wait hint of the page loaded again beside it (the
// clock stands still here, so a hint left behind is never cleared as stale).
TEST_F(FirstHour, ASoundImportedBesideAPageLeavesNoWaitHint)
{
    Start();
    ASSERT_TRUE(Db() && Db()->Opened());
    ChooseLevel("MIProfessional");
    AddMaterial();
    W().NewElement(PageTopic);
    ASSERT_EQ(W().TheElement(), PageTopic);
    const QString sound = QDir(Collections.path()).filePath(QStringLiteral("harbour bell.wav"));
    {
        QFile file(sound);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray wave = WaveHeader(800, 8000, 1, 8);
        wave.append(QByteArray(800, char(128)));
        file.write(wave);
    }
    QAction *addSound = Main()->TheMainMenu()->Item(QStringLiteral("MIAddSound"));
    ASSERT_NE(addSound, nullptr);
    addSound->trigger();
    const int added = W().ComponentNo();
    ASSERT_EQ(W().GetType(added), ctSound);
    W().MakeCurrent(added);
    // The file, the member's name as offered, and the file left where it is.
    Messages.Answer([&](QDialog *d) { dynamic_cast<TFileBrowser *>(d)->FileNameEdit->setText(sound); }, "OK")
        .Answer("OK")
        .Answer("Yes");
    Press(Qt::Key_Q, Qt::ControlModifier);
    const int member = W().ComponentData->GetComponentItem(added);
    ASSERT_GT(member, 0) << Messages.Texts.join("\n").toStdString();
    EXPECT_EQ(member, Db()->SoundRegistry->LastPosition);
    EXPECT_EQ(Messages.Pending(), 0);
    auto *bar = qobject_cast<TStatBar *>(StartupWindows().StatBar.data());
    ASSERT_NE(bar, nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->Hinter->text().startsWith(QStringLiteral("Please wait"))) << bar->Hinter->text().toStdString();
    EXPECT_TRUE(ApplicationHint().isEmpty()) << ApplicationHint().toStdString();
}

// The learner's next days: the layout the last session saved comes back at
// the start (after the level went to Beginner and wrapped back to
// Professional with Ctrl+Alt+Shift+F12, it holds minimized windows), and the
// element window draws its components, and gives its painting back, after
// the start, after a collection opened from the File menu's list of recent
// collections, and after Ctrl+L on each.
TEST_F(FirstHour, TheElementWindowDrawsAfterAStartWithTheSavedLayoutAndACollectionFromTheRecentList)
{
    const auto closeMainWindow = [this] {
        QSignalSpy closed(Main(), &TQVMain::Closed);
        Main()->close();
        QTRY_COMPARE(closed.count(), 1);
        Free();
        EXPECT_EQ(Halts, 0);
    };
    // Two collections with questions pending, each used in a session.
    for (const char *name : {"Rivers.kno", "Capitals.kno"}) {
        Start(CollectionPath(QLatin1String(name)));
        ASSERT_TRUE(Db() && Db()->Opened()) << name;
        ChooseLevel("MIProfessional");
        AddMaterial();
        ChooseLevel("MIBeginner");
        ASSERT_EQ(QuorvalenLevel(), levBeginner);
        Form()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form()));
        Key(Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        ASSERT_EQ(QuorvalenLevel(), levProfessional);
        ASSERT_NO_FATAL_FAILURE(closeMainWindow());
    }
    const auto drawsItsQuestion = [this](const char *when) {
        SCOPED_TRACE(when);
        ASSERT_NE(Form(), nullptr);
        EXPECT_TRUE(Form()->isVisible() && !Form()->isMinimized());
        for (QWidget *w = Form(); w; w = w->parentWidget())
            EXPECT_TRUE(w->updatesEnabled()) << w->objectName().toStdString();
        for (QWidget *window : QApplication::topLevelWidgets())
            EXPECT_EQ(PaintFreezes(window), 0) << window->objectName().toStdString();
        // Learn shows the first question pending.
        if (!Form()->isActiveWindow()) {
            Form()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(Form()));
        }
        Key(Qt::Key_L, Qt::ControlModifier);
        ASSERT_EQ(W().ElementState, stQuestion) << Messages.Texts.join("\n").toStdString();
        ASSERT_GE(W().ComponentNo(), 1);
        EXPECT_TRUE(Form()->updatesEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return ScreenShowsInk(Form(), W().Object(1)); }))
            << "the element window shows no question";
    };
    StartOnTheDesktop();
    ASSERT_TRUE(Db() && Db()->Opened());
    EXPECT_TRUE(Db()->KNOFileName().endsWith(QStringLiteral("Capitals.kno"))) << Db()->KNOFileName().toStdString();
    const QStringList minimized = [] {
        QStringList names;
        for (QWidget *window : {StartupWindows().Stats.data(), StartupWindows().ElDataWind.data(),
                                StartupWindows().Ancestors.data()})
            if (window && window->isMinimized())
                names << window->objectName();
        return names;
    }();
    EXPECT_FALSE(minimized.isEmpty()) << "the saved layout holds minimized windows";
    ASSERT_NO_FATAL_FAILURE(drawsItsQuestion("after the start with the saved layout"));

    // File > the first collection of the recent list.
    QAction *recent = Main()->TheMainMenu()->Item(QStringLiteral("MI1"));
    ASSERT_NE(recent, nullptr);
    ASSERT_TRUE(recent->isVisible()) << recent->text().toStdString();
    recent->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Db() && Db()->Opened());
    EXPECT_TRUE(Db()->KNOFileName().endsWith(QStringLiteral("Rivers.kno"))) << Db()->KNOFileName().toStdString();
    ASSERT_NO_FATAL_FAILURE(drawsItsQuestion("after a collection from the recent list"));
    KeepScreenScreenshot(QStringLiteral("second-start-recent-collection"));
    CloseProgram();
}

} // namespace
