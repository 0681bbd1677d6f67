// Every command a user can reach has its work. The program is started with
// its real windows on a small collection (topics, items, an HTML article, a
// concept and two tasks) under a fixed clock and seeded randomness.
//
// The first walk goes through the commands of every window at every user
// level: the main window, the element window, the knowledge tree, an element
// browser, each registry window, the task manager, the plan, the sleep,
// statistics, analysis and element data windows, the template window, the
// leech manager, the concept box and the options, with the menus that pop up
// on them (the HTML text's right-click menu, the component menu, the process
// menus). A shown entry or button that has neither a handler nor a submenu
// fails the walk, unless the list below names it with its reason.
//
// The second walk gives every shown, enabled command of those windows once,
// at the Professional level; every box is declined (Cancel, No, Escape). A
// command fails when it throws, halts the program, runs a window's own event
// loop past the presenter, ends the program (unless it is there to), or
// changes nothing a user could see: no window shown, closed or changed, no
// box, no file of the program or of the collection, no setting or collection
// data in memory, nothing on the clipboard or in the status bar, no move of
// the focus, nothing handed to the desktop or asked of the network.
#include "WalkSupport.h"
#include "mainwindow/StartupFixture.h"

#include "components/ComponentData.h"
#include "components/templates/TemplateElWind.h"
#include "components/web/Web.h"
#include "contents/Contents.h"
#include "contents/LeechManager.h"
#include "contents/concepts/ConceptSelectBox.h"
#include "contents/browser/Browser.h"
#include "core/numeric/Queue.h"
#include "core/Scopes.h"
#include "core/numeric/RandomNumbers.h"
#include "database/CollectionSettings.h"
#include "database/elements/ElementEnums.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/startup/AboutBox.h"
#include "mainwindow/options/Options.h"
#include "planning/PlanWindow.h"
#include "platform/media/MediaDevice.h"
#include "planning/TaskManager.h"
#include "sleep/SleepUnit.h"
#include "sleep/window/SleepForm.h"
#include "statistics/Stats.h"
#include "statistics/analysis/AnalysisDlg.h"
#include "elementwindow/ElDataWind.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "planning/Tasklist.h"
#include "platform/DateTime.h"
#include "platform/IniFile.h"
#include "registries/lexicon/Lexicon.h"
#include "registries/media/ImageRegistry.h"
#include "registries/media/MediaRegistries.h"
#include "registries/text/TextRegistry.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QWebEngineView>
#include <iostream>
#include <map>

namespace {

// Entries that have no command of their own by design.
const std::map<QString, const char *> NoCommand = {
    {"ElementWindow/MIGlobalShortcuts/MIShowReference", "a hidden shortcut entry that runs nothing"},
};

// ---- The windows ----

template <class T>
bool is(const QWidget *window)
{
    return dynamic_cast<const T *>(window) != nullptr;
}

// A window of the walks: how a user opens it and how it is recognised. A
// modal window is walked while the presenter shows it.
struct TWalkedWindow {
    QString Name;
    bool (*Is)(const QWidget *);
    bool Modal = false;
    std::function<void()> Open;
    // The window when it is not the new top-level window of the class (a
    // window inside another).
    std::function<QWidget *()> Find;
    // The gestures that pop up menus of the window (the menus are walked with
    // the window's): a name and the gesture.
    QList<std::pair<QString, std::function<void(QWidget *)>>> Popups;
    // Brings the window back, before each command of the second walk, to
    // what its commands are given on (none: the window as the last command
    // left it).
    std::function<void()> Ready = {};
};

class WalkFixture : public StartupFixture {
protected:
    // The day is tomorrow at nine: the program compares its clock with the
    // dates the file system gives the collection's files, which keep the
    // real time.
    WalkFixture() : Day(QDate::currentDate().addDays(1))
    {
        ReadBrowserData();
        SetNowForTesting(QDateTime(Day, QTime(9, 0)));
        RandSeed(20240501);
        // The sleep window, as the program's start installs it.
        FOldSleepHook = SetSleepWindowHook(nullptr);
        InstallSleepWindow();
    }
    ~WalkFixture() override
    {
        SetSleepWindowHook(FOldSleepHook);
        SetNowForTesting(QDateTime());
    }

    TElWindForm *Form() const { return qobject_cast<TElWindForm *>(StartupWindows().ElWind.data()); }
    TElWind &W() const { return Form()->Logic(); }

    // Starts the program on the walk's collection, at the level, showing the
    // article.
    void StartProgram(int level = levProfessional)
    {
        const bool first = !QFileInfo::exists(CollectionPath("Walk.kno"));
        // The program starts with its about box, as its start gives it one.
        if (!About)
            About = std::make_unique<TAboutBox>();
        Start(CollectionPath("Walk.kno"), About.get());
        ASSERT_TRUE(Db() && Db()->Opened()) << Messages.Texts.join("\n").toStdString();
        if (first)
            AddMaterial();
        Main()->SetLevel(level);
        ShowArticle();
        Settle();
    }
    void ShowArticle()
    {
        if (Form()) {
            W().NewElement(Article);
            Settle();
        }
    }

    // The collection: two topics with plain texts, three questions (one of
    // them memorized), an HTML article, a concept and two tasks.
    void AddMaterial()
    {
        TDatabase &db = *Db();
        for (const QString &text : {QStringLiteral("Spaced repetition keeps memories alive."),
                                    QStringLiteral("The forgetting curve flattens after each review.")})
            Topics << give(db.AddNewElement(-1, 1, dmOnNode, etTopic), {text});
        for (const auto &[q, a] : {std::pair{"Capital of Norway?", "Oslo"}, std::pair{"Symbol of gold?", "Au"},
                                   std::pair{"Largest planet?", "Jupiter"}}) {
            const int item = give(db.AddNewElement(-1, Topics.first(), dmOnNode, etItem),
                                  {QString::fromLatin1(q), QString::fromLatin1(a)});
            db.Pending->Add(item, Unique);
            Items << item;
        }
        db.Memorize(Items.first());

        Article = db.AddNewElement(-1, 1, dmOnNode, etTopic);
        auto d = NewComponentData(&db);
        d->SetParentElement(Article);
        d->SetDefaultElementParameters();
        d->CreateNewComponent(1, ctHTM);
        d->SetCors(1, 10, 10, 600, 200);
        d->SetTextItem(1, db.TextRegistryExt()->SaveHTML(QStringLiteral(
                              "<p>Incremental reading turns articles into questions.</p>"
                              "<p>Extracts become clozes, and clozes become knowledge.</p>")));
        d->SetModified(true);
        d->Save(Article);
        d->DisposeData();

        // A template made of the article, with its text; its first
        // paragraph is centred.
        {
            auto t = NewComponentData(&db);
            t->Load(Article);
            t->SetTextItem(1, db.TextRegistryExt()->SaveHTML(QStringLiteral(
                                  "<p style=\"text-align: center\">Incremental reading turns articles into questions.</p>"
                                  "<p>Extracts become clozes, and clozes become knowledge.</p>")));
            ArticleTemplate = db.TemplateRegistryExt()->AddNamedTemplate(QStringLiteral("Walk article"), Article, *t, true);
            t->DisposeData();
        }

        Concept = give(db.AddNewElement(-1, 1, dmOnNode, etTopic), {QStringLiteral("Memory")});
        db.MakeConcept(Concept, false);

        // Two tasks: the task manager's jumps have a row to go to.
        for (const auto &[description, value] : {std::pair{"Read the article", 10.0}, std::pair{"Write a summary", 4.0}}) {
            const int element = db.AddNewTypedElement(-1, 1, dmOnNode, etTask);
            int task = 0, tasklist = 0;
            db.GetTaskData(element, task, tasklist);
            db.Tasklist->SetDescription(task, QString::fromLatin1(description));
            db.Tasklist->SetTaskParams(task, TTaskParams{value, 1, dfNone, 0, 0});
            if (!Task)
                Task = element;
        }
        AddRegistryMaterial();
    }

    // Every registry of the collection holds two members, each used by an
    // element, as a user gets them: two topics under the second topic show a
    // picture taken in from a web page, a sound, a clip, a script, a program
    // and an OLE object taken in from files, a plain text in a font of its own
    // and an HTML text with a stylesheet of its own; they and the article
    // carry references and comments (the first picture's image reference is
    // its element's, the second's a third reference), the lexicon holds the
    // words of their texts, an item is linked to a second concept, and a
    // second tasklist holds a task.
    void AddRegistryMaterial()
    {
        TDatabase &db = *Db();
        const QTemporaryDir outside;
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            const QString path = outside.filePath(name);
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
            f.write(bytes);
            return path;
        };
        const QStringList names = {QStringLiteral("Sunrise"), QStringLiteral("Harbour")};
        // The boxes of the imports are answered here, whoever presents the
        // boxes of the test.
        TMessageRecorder boxes;
        for (int k = 0; k < 2; ++k) {
            const QString &name = names[k];
            const int element = db.AddNewElement(-1, Topics[1], dmOnNode, etTopic);
            Media << element;
            QImage picture(16, 16, QImage::Format_RGB32);
            picture.fill(k == 0 ? Qt::yellow : Qt::blue);
            QBuffer png;
            png.open(QIODevice::WriteOnly);
            picture.save(&png, "PNG");
            // The import asks for each member's name (OLE objects are
            // named by their files); the user takes the name offered.
            const auto import = [&](TRegistry *registry, const QString &file, const QByteArray &bytes,
                                    const QString &member) {
                if (registry != db.OLERegistry)
                    boxes.Answer(QStringLiteral("OK"));
                return registry->ImportFile(write(file, bytes), member);
            };
            const QByteArray wave = WaveHeader(0, 8000, 1, 8);
            const std::pair<TComponentType, int> files[] = {
                // The pictures come from a web page, as a user takes them
                // in from the browser: each gets its image reference.
                {ctImage, static_cast<TImageRegistry *>(db.ImageRegistry)
                              ->ImportFromTheWeb(write(name + QStringLiteral(".png"), png.data()),
                                                 QStringLiteral("https://pictures.example.org/") + name,
                                                 QStringLiteral("https://pictures.example.org/thumbs/") + name,
                                                 QStringLiteral("https://pictures.example.org/harbour-town.htm"))},
                {ctSound, import(db.SoundRegistry, name + QStringLiteral(".wav"), wave, name + QStringLiteral(" waves"))},
                {ctVideo, import(db.VideoRegistry, name + QStringLiteral(" clip.wav"), wave, name + QStringLiteral(" clip"))},
                {ctScript, import(db.ScriptRegistry, name + QStringLiteral(".scr"), "; " + name.toUtf8() + "\r\n",
                                  name + QStringLiteral(" script"))},
                {ctBinary, import(db.BinaryRegistry, name + QStringLiteral(".txt"), "Notes on " + name.toUtf8(),
                                  name + QStringLiteral(" notes"))},
                {ctOLE, import(db.OLERegistry, name + QStringLiteral(".OLE"), "OLE object " + name.toUtf8(), QString())},
            };
            EXPECT_EQ(boxes.Pending(), 0) << boxes.Texts.join(u'\n').toStdString();
            auto d = NewComponentData(&db);
            d->SetParentElement(element);
            d->SetDefaultElementParameters();
            d->CreateNewComponent(1, ctText);
            d->SetCors(1, 10, 10, 300, 60);
            d->SetText(1, name + QStringLiteral(" over the water"));
            d->CreateNewComponent(2, ctHTM);
            d->SetCors(2, 10, 80, 300, 100);
            d->SetTextItem(2, db.TextRegistryExt()->SaveHTML(QStringLiteral("<p>The %1 in pictures and sounds.</p>").arg(name)));
            int n = 2;
            for (const auto &[type, member] : files) {
                EXPECT_GT(member, 0) << name.toStdString() << " " << int(type);
                d->CreateNewComponent(++n, type);
                d->SetCors(n, 320 + 40 * (n % 2), 10 + 60 * (n / 2), 40, 50);
                d->SetComponentItem(n, member, RegistryTypeOfComponent(type));
            }
            // A font and a stylesheet of its own, as the element window's
            // commands give them.
            TFont font;
            font.Size = 12 + 2 * k;
            int fontMember = db.FontRegistryExt()->AddFont(font);
            d->SetFontItem(1, fontMember);
            db.FontRegistry->AddPositionUser(fontMember, element);
            int style = db.StyleRegistry->AddMemberSlot(name + QStringLiteral(" style"));
            static_cast<TStyleRegistry *>(db.StyleRegistry)
                ->SaveStyle(QStringLiteral("p { color: %1; }").arg(k == 0 ? QStringLiteral("navy") : QStringLiteral("teal")),
                            style);
            d->SetStyleItem(2, style);
            db.StyleRegistry->AddPositionUser(style, element);
            d->SetModified(true);
            d->Save(element);
            d->DisposeData();
            db.AppendComment(element, QStringLiteral("Seen at the %1.").arg(name.toLower()));
        }
        // References of the article and of a picture's element.
        for (const auto &[element, author, title] :
             {std::tuple{Article, "Ann Reader", "Incremental reading"}, std::tuple{Media[0], "Ben Painter", "Sunrise"}}) {
            TReference reference;
            reference.Author = QString::fromLatin1(author);
            reference.Subject = QString::fromLatin1(title);
            db.ReferenceRegistryExt()->UpdateTheReference(element, reference);
        }
        // The words of the topics' texts, as the lexicon keeps them while
        // the collection compiles one.
        const TValueScope<bool> compiling(SettingsInForce.CompileLexicon, true);
        auto *lexicon = static_cast<TLexiconRegistry *>(db.LexiconRegistry);
        for (int topic : Topics) {
            auto d = NewComponentData(&db);
            d->Load(topic);
            int text = d->GetComponentItem(1);
            lexicon->AddToLexicon(db.TextRegistry->GetName(text), text);
            d->DisposeData();
        }
        // A second concept, with an item linked to it.
        SecondConcept = give(db.AddNewElement(-1, 1, dmOnNode, etTopic), {QStringLiteral("Forgetting")});
        db.LinkConcept(Items.first(), db.MakeConcept(SecondConcept, false));
        // A second tasklist with a task of its own; the first stays current.
        int current = CurrentTasklistNo;
        const int task = db.AddNewElement(-1, Topics[1], dmOnNode, etTask);
        IntegrateTask(task, QStringLiteral("Reading list"), QStringLiteral("Review the pictures"), 5, 1);
        db.AssignCurrentTasklist(current);
    }

    // An element with plain texts (a question and its answer for two).
    int give(int element, const QStringList &texts)
    {
        auto d = NewComponentData(Db());
        d->SetParentElement(element);
        d->SetDefaultElementParameters();
        for (int n = 1; n <= texts.size(); ++n) {
            d->CreateNewComponent(n, ctText);
            d->SetCors(n, 10, 10 + 110 * (n - 1), 600, 100);
            d->SetText(n, texts[n - 1]);
        }
        if (texts.size() == 2)
            d->MakeAnswer(2);
        d->SetModified(true);
        d->Save(element);
        d->DisposeData();
        return element;
    }

    // The windows of the walks.
    QList<TWalkedWindow> Windows()
    {
        const auto startup = [](QPointer<QWidget> TStartupWindows::*window) {
            return [window] { return (StartupWindows().*window).data(); };
        };
        return {
            {"Main", is<TQVMain>, false, [] {}, [] { return static_cast<QWidget *>(StartupWindows().QVMain.data()); }, {}},
            {"ElementWindow",
             is<TElWindForm>,
             false,
             [this] { ShowArticle(); },
             startup(&TStartupWindows::ElWind),
             {{"ComponentMenu", [this](QWidget *) { W().MIComponentMenuClick(); }},
              {"HtmlMenu", [this](QWidget *) { RightClickHtml(); }}},
             // Every command is given on the article, its text current.
             [this] {
                 if (Form())
                     EndLearning(W());
                 if (Form() && W().TheElement() != Article && !Db()->IsDeleted(Article))
                     ShowArticle();
                 if (Form() && W().TheElement() == Article)
                     ReadyText(*Form());
             }},
            {"KnowledgeTree",
             is<TContents>,
             false,
             [this] { W().OpenContents(true); },
             startup(&TStartupWindows::Contents),
             {{"ProcessMenu",
               [](QWidget *w) {
                   if (auto *b = static_cast<TContents *>(w)->ProcessBtn)
                       b->click();
               }}}},
            {"Browser",
             is<TBrowser>,
             false,
             [this] { Main()->OpenQueueBrowser(&Queue); },
             {},
             {{"ProcessBrowser",
               [](QWidget *w) {
                   if (auto *a = w->findChild<QAction *>(QStringLiteral("ProcessBrowser")))
                       a->trigger();
               }}}},
            {"TaskManager", is<TTaskManager>, true, [this] { Main()->MITasklistClick(); }, {}, {}},
            {"Plan", is<TPlanDlg>, false, [this] { Main()->MIPlanClick(); }, {}, {}},
            {"Sleep", is<TSleepForm>, true, [this] { Main()->MIDozemarkClick(); }, {}, {}},
            {"Statistics", is<TStats>, false, [this] { Main()->ShowStartupWindow(StartupWindows().Stats); },
             startup(&TStartupWindows::Stats), {}},
            {"Analysis", is<TAnalysisDlg>, false, [this] { Main()->MIAnalysisClick(); }, {}, {}},
            {"ElementData", is<TElDataWind>, false,
             [this] { Main()->ShowStartupWindow(StartupWindows().ElDataWind); }, startup(&TStartupWindows::ElDataWind),
             {}},
            {"TemplateWindow",
             is<TElWindForm>,
             false,
             [this] { Main()->OpenReg(rtTemplate); },
             [] {
                 TRegistryForm *form = RegistryWindowOf(rtTemplate);
                 return form ? static_cast<QWidget *>(form->TemplateWindow) : nullptr;
             },
             {},
             // Every command is given on the template made of the article,
             // its text current.
             [this] {
                 TRegistryForm *form = RegistryWindowOf(rtTemplate);
                 TElWindForm *window = form ? form->TemplateWindow : nullptr;
                 if (!window)
                     return;
                 if (static_cast<TTemplateElWind &>(window->Logic()).TemplatePosit != ArticleTemplate) {
                     form->UpdateListBoxPosition(ArticleTemplate, ArticleTemplate, true);
                     Settle();
                 }
                 ReadyText(*window);
             }},
            {"LeechManager", is<TLeechManagerDlg>, true, [this] { W().LeechAlert(); }, {}, {}},
            {"ConceptBox", is<TConceptSelectBox>, true, [this] { W().ConceptEditClick(); }, {}, {}},
            {"Options", is<TOptions>, true, [this] { Main()->OpenOptions(); }, {}, {}},
        };
    }
    QList<TWalkedWindow> RegistryWindows()
    {
        QList<TWalkedWindow> windows;
        for (int type = rtText; type < RegistryTypeCount; ++type)
            windows.append({QStringLiteral("Registry%1").arg(type), is<TRegistryForm>, false,
                            [this, type] { Main()->OpenReg(type); }, [type] {
                                return static_cast<QWidget *>(RegistryWindowOf(type));
                            }, {}});
        return windows;
    }

    // Learning that a command began ends, without a repetition: a waiting
    // repetition is cancelled (Esc), then the learning is stopped (Stop).
    // Each repetition committed instead would add one of the article on the
    // same day, and showing the article again would begin the next one.
    static void EndLearning(TElWind &w)
    {
        if (w.ElementState == stNextRepetition)
            w.CancelLastStep();
        if (w.LearningMode != lmNone || w.ElementState > stDisplay)
            w.StopLearning();
    }

    // The first component of the window current, its text editable, edited,
    // with the focus and a word selected, as a user leaves a text before a
    // command on it.
    static void ReadyText(TElWindForm &window)
    {
        // A box that just closed leaves no window active; the window that
        // comes back refreshes what it shows.
        if (!QApplication::activeWindow()) {
            window.window()->activateWindow();
            Settle();
        }
        TElWind &w = window.Logic();
        if (!w.ComponentData || w.ComponentNo() < 1)
            return;
        EndLearning(w);
        w.TheCurrentComponent = 1;
        if (qEnvironmentVariableIsSet("QV_WALK_TRACE"))
            std::cerr << "      ready: " << w.ComponentNo() << " components, the first of type "
                      << int(w.ComponentData->GetType(1)) << " in state " << int(w.ComponentData->GetState(1))
                      << std::endl;
        if (w.ComponentData->GetReadOnly(1))
            w.SetReadOnly(1, false);
        if (w.ComponentData->GetState(1) != stEdit)
            w.SetState(1, stEdit);
        if (TWeb *web = w.Web(1)) {
            int start = 0, length = 0;
            web->GetSelection(start, length);
            if (length == 0)
                web->SetSelection(12, 7);
            web->setFocus();
            // In the active window the focus reaches the page's own widget
            // in a while: the command comes after.
            if (window.window()->isActiveWindow())
                static_cast<void>(QTest::qWaitFor(
                    [web] {
                        QWidget *focus = QApplication::focusWidget();
                        return focus && (focus == web || web->isAncestorOf(focus));
                    },
                    1000));
        }
    }

    // A right click in the article's HTML text, where a user makes it.
    void RightClickHtml()
    {
        TWeb *web = Form() ? W().Web(1) : nullptr;
        if (!web)
            return;
        // A right click as a hand gives it: the page hears it and asks the
        // window for its menu.
        QWidget *target = web->focusProxy() ? web->focusProxy() : web;
        const QPoint at(20, 15);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(target, new QMouseEvent(type, at, target->mapToGlobal(at), Qt::RightButton,
                                                                type == QEvent::MouseButtonPress ? Qt::RightButton
                                                                                                 : Qt::NoButton,
                                                                Qt::NoModifier));
        // The walk itself tells whether a menu came.
        static_cast<void>(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
    }

    // Opens a modeless window; null when it did not show.
    QWidget *OpenModeless(const TWalkedWindow &walked)
    {
        const QList<QWidget *> before = VisibleWindows();
        walked.Open();
        Settle();
        if (walked.Find)
            return walked.Find();
        for (QWidget *w : VisibleWindows())
            if (!before.contains(w) && walked.Is(w))
                return w;
        for (QWidget *w : VisibleWindows())
            if (walked.Is(w))
                return w;
        return nullptr;
    }

    // Runs body with the window shown (a modal one while the presenter shows
    // it); false when the window did not show.
    bool WithWindow(TWalkPresenter &presenter, const TWalkedWindow &walked, const std::function<void(QWidget *)> &body)
    {
        if (!walked.Modal) {
            QWidget *window = OpenModeless(walked);
            if (!window)
                return false;
            body(window);
            return true;
        }
        bool shown = false;
        presenter.Visit = [&](QDialog *d) {
            if (!walked.Is(d))
                return false;
            shown = true;
            body(d);
            return true;
        };
        walked.Open();
        presenter.Visit = nullptr;
        Settle();
        return shown;
    }

    const QDate Day;
    std::unique_ptr<TAboutBox> About;
    QList<int> Topics, Items;
    int Article = 0, Concept = 0, Task = 0;
    // The elements of the registries' material.
    QList<int> Media;
    int SecondConcept = 0;
    int ArticleTemplate = 0;
    TQueue Queue{QString(), InMemory};

private:
    TSleepWindowHook FOldSleepHook;
};

// ---- The first walk: every shown command has its work ----

class MenuWalk : public WalkFixture {
protected:
    void SetUp() override
    {
        StartProgram();
        for (int e : Items)
            Queue.Add(e, Unique);
        Queue.Add(Article, Unique);
    }
};

TEST_F(MenuWalk, EveryShownEntryAndButtonHasItsWork)
{
    TWalkPresenter presenter;
    TWalkGuard guard;
    TCommandFinder finder;
    QSet<QString> unwired;
    QStringList missing;
    int leaves = 0;
    const auto walk = [&](const QString &name, QWidget *window, const TWalkedWindow *walked) {
        finder.Reset();
        // The menus that pop up on the window: each gesture shows one.
        if (walked)
            for (const auto &[popup, gesture] : walked->Popups) {
                guard.CloseMenus = false;
                const int shown = guard.MenusShown;
                gesture(window);
                Settle();
                QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (guard.MenusShown == shown || !menu)
                    missing << name + u'/' + popup + QStringLiteral(": no menu popped up");
                else
                    for (const TCommand &c : finder.MenuCommands(name + u'/' + popup, menu)) {
                        ++leaves;
                        if (!c.Handled)
                            unwired.insert(c.Path);
                    }
                while (QWidget *open = QApplication::activePopupWidget())
                    open->hide();
                guard.CloseMenus = true;
            }
        for (const TCommand &c : finder.Commands(name, window)) {
            ++leaves;
            if (!c.Handled)
                unwired.insert(c.Path);
        }
    };
    for (const int level : {levBeginner, levBasic, levMiddle, levProfessional}) {
        Main()->SetLevel(level);
        ASSERT_EQ(QuorvalenLevel(), level);
        QList<TWalkedWindow> windows = Windows();
        windows << RegistryWindows();
        for (const TWalkedWindow &walked : windows) {
            const bool shown = WithWindow(presenter, walked, [&](QWidget *window) { walk(walked.Name, window, &walked); });
            if (!shown)
                missing << QStringLiteral("%1 at level %2").arg(walked.Name).arg(level);
            Main()->CloseRegForms();
            Main()->CloseBrowsers();
            for (QWidget *w : VisibleWindows())
                if (w != Form() && w != Main() && !w->inherits("TStatBar") && !w->inherits("TBack"))
                    w->close();
            Settle();
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
    EXPECT_TRUE(guard.OwnLoops.isEmpty()) << guard.OwnLoops.join(u'\n').toStdString();
    // The walk reached the commands of every window.
    EXPECT_GT(leaves, 2000);

    QStringList failures;
    for (const QString &entry : unwired)
        if (!NoCommand.count(entry))
            failures << entry;
    for (const auto &[entry, why] : NoCommand)
        if (!unwired.contains(entry))
            failures << entry + QStringLiteral(" has a handler now: take it off the no-command list");
    failures.sort();
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " entries:\n" << failures.join(u'\n').toStdString();
}

// ---- The second walk: every shown command does something ----

// What the template window's commands of an element do there.
const char *const NoElement = "the template window shows a template and no element: a command on an element does nothing";

// Commands that change nothing a user could see in the walk's state, by
// design.
const std::map<QString, const char *> NoEffect = {
    // The browser holds the three items and the article; their titles are
    // their dates with their numbers, and each has at most one repetition.
    {"Browser/PopupMenu1/Sort/ByLastRep",
     "with at most one repetition each, the last repetitions order the rows as the first ones just did"},
    {"Browser/PopupMenu1/Sort/Other/ByType",
     "the titles just ordered the rows by number, the three items before the article: the order by type"},
    {"Browser/PopupMenu1/Sort/Other/ByUFactor",
     "the elements' U-Factors are all equal, so the rows keep the order of the sort before"},
    {"Browser/PopupMenu1/Search/FindNext", "nothing has been searched for: the walk declined every find box"},
    {"Browser/PopupMenu1/Search/FindCurrent",
     "the element of the element window is the browser's current row already"},
    {"Browser/Speedbar/FindCurrentBtn", "the element of the element window is the browser's current row already"},
    // The element window's commands are given on the article, its text
    // edited and a word of it selected.
    {"ElementWindow/ElementMenu/Go to/Forward1",
     "the article is shown again before each command, which leaves no element to go forward to"},
    {"ElementWindow/NavBar/ForwardBtn",
     "the article is shown again before each command, which leaves no element to go forward to"},
    {"ElementWindow/LayoutsMenu/MIApplydefaultlayout", "the windows stand where the default layout puts them already"},
    {"ElementWindow/MIWindow/MILayout/MIDefaultLayout", "the windows stand where the default layout puts them already"},
    {"ElementWindow/ComponentMenu/MIDefaultFont", "the article's text has no font of its own: it shows the default one"},
    {"ElementWindow/ComponentMenu/MIDeleteHyperlink", "the article's text has no hyperlink to delete"},
    {"ElementWindow/ComponentMenu/MIMCT/MITestNone", "the article's text is in no test: None is its setting already"},
    {"ElementWindow/ElementMenu/Clipboard/MIUndo",
     "the commands changed the text by setting it anew, nothing was typed: the editor has nothing to undo"},
    {"ElementWindow/ElementMenu/MIAlarm/Cancelalarm1", "no alarm is set: there is none to cancel"},
    {"ElementWindow/ElementMenu/MIBackground/Arrangement/MITile",
     "the article has no background picture, arranged as tiles already"},
    {"ElementWindow/ElementMenu/MIBackground/MIDesktopPicture",
     "the current component is the article's text, not a picture"},
    {"ElementWindow/ElementMenu/MIComponents/DragDown",
     "the moves move the components being dragged; the article's text is edited, none is dragged"},
    {"ElementWindow/ElementMenu/MIComponents/DragLeft",
     "the moves move the components being dragged; the article's text is edited, none is dragged"},
    {"ElementWindow/ElementMenu/MIComponents/DragRight",
     "the moves move the components being dragged; the article's text is edited, none is dragged"},
    {"ElementWindow/ElementMenu/MIComponents/DragUp",
     "the moves move the components being dragged; the article's text is edited, none is dragged"},
    {"ElementWindow/ElementMenu/MIEdit/MIEditFirstQuestion",
     "the article's text is its first question, edited and current already"},
    {"ElementWindow/MIEdit/MIEditText/MIEditFirstQ",
     "the article's text is its first question, edited and current already"},
    {"ElementWindow/ElementMenu/MIEdit/MIEditFirstAnswer", "the article has no answer"},
    {"ElementWindow/ElementMenu/MILearning/MIIncreasePriority",
     "a step of a tenth of a percent moves the article past no other element of the short queue: its place, "
     "and so the priority shown, stay"},
    {"ElementWindow/ElementMenu/MILearning/MIDecreasePriority",
     "a step of a tenth of a percent moves the article past no other element of the short queue: its place, "
     "and so the priority shown, stay"},
    {"ElementWindow/ElementMenu/MIReference/MIDownload",
     "the article is no video page: there are no references to download"},
    {"ElementWindow/ElementMenu/MIRepleatAutoPlay", "the article has no sound or video to play"},
    {"ElementWindow/ElementMenu/Reading/Read-points/MIGoToReadPoint",
     "the read-point is the selected word, set by the entry before: going there selects what is selected"},
    {"ElementWindow/ElementMenu/Text/Conversions/MITranscription",
     "the phonetic registry is empty: no word of the article has a transcription"},
    {"ElementWindow/ElementMenu/Text/Conversions/MITranslateTexts",
     "the article has no plain text to translate (its text is HTML)"},
    {"ElementWindow/MIEdit/MIMenus/MIBrowserMenu",
     "no element browser is open: the walk closes what each command opened"},
    {"ElementWindow/MIEdit/MIMenus/MIRegistryMenu",
     "no registry window is open: the walk closes what each command opened"},
    {"ElementWindow/MISearch/MIAncestors", "the ancestors window shows the article's ancestors already"},
    // The template window shows the template made of the article, its text
    // edited with a word selected. It shows a template, never an element:
    // the commands of an element do nothing there.
    {"TemplateWindow/ElementMenu/Concepts/MIBrowseBranch", NoElement},
    {"TemplateWindow/ElementMenu/Concepts/MIConceptMap", NoElement},
    {"TemplateWindow/ElementMenu/Concepts/MICreateConcept", NoElement},
    {"TemplateWindow/ElementMenu/Concepts/MICreateLink", NoElement},
    {"TemplateWindow/ElementMenu/Concepts/MILinkBranch", NoElement},
    {"TemplateWindow/ElementMenu/Concepts/MILinkConcept", NoElement},
    {"TemplateWindow/ElementMenu/Concepts/MILinkElement", NoElement},
    {"TemplateWindow/ElementMenu/Concepts/MIListLinks", NoElement},
    {"TemplateWindow/ElementMenu/Concepts/MIMoveElement", NoElement},
    {"TemplateWindow/ElementMenu/Concepts/MIUnlinkConcept", NoElement},
    {"TemplateWindow/ElementMenu/Concepts/MIUnlinkElement", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MIDecompose", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MIDismember", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MIExtractTask", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MILocateExtracts", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MIQueueCloze", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MIQueueExtraction", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MIRememberCloze", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MIRememberExtract", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MIScheduleCloze", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MIScheduleExtract", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MISplitArticle", NoElement},
    {"TemplateWindow/ScheduleMenu/MIDismiss2", NoElement},
    {"TemplateWindow/ScheduleMenu/MIEditParamters2", NoElement},
    {"TemplateWindow/ScheduleMenu/MIForget2", NoElement},
    {"TemplateWindow/ScheduleMenu/MILaterToday2", NoElement},
    {"TemplateWindow/ScheduleMenu/MIRemember2", NoElement},
    {"TemplateWindow/ComponentMenu/MIDefaultFont",
     "the template's text has no font of its own: it shows the default one"},
    {"TemplateWindow/ComponentMenu/MIDeleteHyperlink",
     "the template's text has no hyperlink to delete"},
    {"TemplateWindow/ComponentMenu/MIMCT/MITestNone",
     "the template's text is in no test: None is its setting already"},
    {"TemplateWindow/ElementMenu/Clipboard/MIComponentPaste",
     "the clipboard holds the selected word, copied by the entry before: pasted over itself it changes nothing"},
    {"TemplateWindow/ElementMenu/Clipboard/MIUndo",
     "the commands changed the text by setting it anew, nothing was typed: the editor has nothing to undo"},
    {"TemplateWindow/ElementMenu/MIAlarm/Cancelalarm1",
     "no alarm is set: there is none to cancel"},
    {"TemplateWindow/ElementMenu/MIRepleatAutoPlay",
     "the template has no sound or video to play"},
    {"TemplateWindow/ElementMenu/Reading/Read-points/MIGoToReadPoint",
     "the read-point is the selected word, set by the entry before: going there selects what is selected"},
    {"TemplateWindow/ElementMenu/Text/Conversions/MITranscription",
     "the phonetic registry has no transcription of the template's words"},
    {"TemplateWindow/ElementMenu/Text/Conversions/MITranslateTexts",
     "the template has no plain text to translate (its text is HTML)"},
    {"KnowledgeTree/PopupMenu1/MILinkMember",
     "the element window shows the new folder, which has no component to link a member to"},
    // The tool windows. The task manager shows the collection's tasklist,
    // the only one, with no cell edited.
    {"TaskManager/PopupMenu1/MISelectTasklist",
     "the combo shows the current tasklist, the default already, and its top row is selected"},
    {"TaskManager//ViewButton",
     "the top row is selected (Set did it), and the element window shows its task's element already"},
    {"TaskManager/PopupMenu1/MISort", "no cell has been edited: the rows stand in priority order already"},
    {"TaskManager//SortButton", "no cell has been edited: the rows stand in priority order already"},
    // The analysis window opens on the Forgetting page with the curve of all
    // stabilities.
    {"Analysis/PopupMenu1/MINext",
     "the curve of all stabilities hides the difficulty row that Next steps, and does not depend on it"},
    {"Analysis/PopupMenu1/MIPrevious",
     "the curve of all stabilities hides the difficulty row that Previous steps, and does not depend on it"},
    {"Analysis/PopupMenu1/Cutoffleft1",
     "the forgetting curve comes from the memory model, not from a daily series: only series are cut"},
    {"Analysis/PopupMenu1/Cutoffright1",
     "the forgetting curve comes from the memory model, not from a daily series: only series are cut"},
    {"Analysis/PopupMenu1/Import1", "no page of daily series has been shown: there is no series to import into"},
    // The sleep window: the program's sleep log is empty, and the learning
    // time and Recall vs. Consolidation are the defaults.
    {"Sleep/PopupMenu1/MIDeleteBlock", "the sleep log is empty: no block is selected"},
    {"Sleep/PopupMenu1/MINext", "the sleep log is empty: there is no block to select"},
    {"Sleep/PopupMenu1/MIPrevious", "the sleep log is empty: there is no block to select"},
    {"Sleep/View1/Statistic/MILearningTime", "the learning time is the statistic shown already"},
    {"Sleep/Options1/Consolidation/MIRecallvsConsolidation",
     "Recall vs. Consolidation is the orientation already, and the Consolidation page is not shown"},
    // The plan's selected row is the first one.
    {"Plan/PopupMenu1/MIFixStartTime", "the first row is selected, whose start is always fixed"},
    {"Plan/ToolBar1/ToolButton2", "the first row is selected, whose start is always fixed"},
    // Restore layout, given just before, left the element window active and
    // in front.
    {"Statistics/PopupMenu1/MIElementWindow", "the element window is the active window in front already"},
    {"ElementData/PopupMenu/MIElementWindow", "the element window is the active window in front already"},
    // The leech manager after Great: the element window holds that grade for
    // the repetition, and another grade only replaces it there.
    {"LeechManager/GoodBtn", "Great was given: the grade kept for the repetition shows only in the element data window, closed"},
    {"LeechManager/PassBtn", "Great was given: the grade kept for the repetition shows only in the element data window, closed"},
    {"LeechManager/FailBtn", "Great was given: the grade kept for the repetition shows only in the element data window, closed"},
    {"LeechManager/BadBtn", "Great was given: the grade kept for the repetition shows only in the element data window, closed"},
    // The registry windows, each over the members of the walk's material.
    {"Registry5/PopupMenu1/MIViewMenu/MIPlay",
     "the sound is a wave without samples: played from its start, it ends at once where it began"},
    {"Registry6/PopupMenu1/MIViewMenu/MIPlay",
     "the clip is a wave without samples: played from its start, it ends at once where it began"},
    {"Registry11/PopupMenu1/MIViewMenu/MIView",
     "the element window shows the highlighted translation's user, the article, already (Neural review, refused for "
     "translations, left it there)"},
    {"Registry19/ToolBar1/SwitchRegistry",
     "Random, given just before, highlighted the article's reference, a text's reference with no picture to go to"},
    {"Registry12/PopupMenu1/MIViewMenu/MIBrowseCurrent",
     "no element uses a transcription: Browse current does nothing in the phonetic registries (their Browse button is "
     "disabled)"},
    {"Registry13/PopupMenu1/MIViewMenu/MIBrowseCurrent",
     "no element uses a transcription: Browse current does nothing in the phonetic registries (their Browse button is "
     "disabled)"},
};


// Commands that end the program.
const QSet<QString> EndsProgram = {
    QStringLiteral("ElementWindow/MIFile/MIExit"),
};

// Copies the files of a folder tree into another folder.
void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        QFile::copy(file, target);
    }
}

class CommandWalk : public WalkFixture {
protected:
    void SetUp() override
    {
        StartProgram();
        for (int e : Items)
            Queue.Add(e, Unique);
        Queue.Add(Article, Unique);
        // Each window is walked on the collection as it is now.
        Free();
        copyTree(Collections.path(), Pristine.filePath(QStringLiteral("collections")));
        copyTree(Program.path(), Pristine.filePath(QStringLiteral("program")));
        FSeer = std::make_unique<TSeer>(TSeenSources{
            {Program.path(), Collections.path(), Xdg.path(), Autostart.path()},
            [this] {
                return int(Launcher.Opened.size() + Launcher.Started.size() + Urls.Urls.size()) + Guard.WebRequests
                       + Guard.Mails + Guard.Wallpapers;
            },
            [this] { return Presenter.Shown + int(Guard.OwnLoops.size()); },
            [this] { return Guard.MenusShown; },
            [] {
                auto *bar = qobject_cast<TStatBar *>(StartupWindows().StatBar.data());
                return bar ? bar->Hinter->text() : QString();
            },
            [this] { return MemoryState(); }});
    }

    // The program settings, the level, the collection's header and the
    // parameters of the element and the template shown as they are in memory.
    QByteArray MemoryState() const
    {
        TMemIniFile ini(Program.filePath(QStringLiteral("unwritten/settings.ini")));
        WriteProgramSettings(ini);
        QStringList sections;
        ini.ReadSections(sections);
        QByteArray state;
        for (const QString &section : sections) {
            QStringList values;
            ini.ReadSectionValues(section, values);
            state += (section + values.join(u'\n')).toUtf8();
        }
        state += QByteArray::number(QuorvalenLevel());
        // The parameters of the element and of the template shown, written
        // when they are left.
        TRegistryForm *templates = RegistryWindowOf(rtTemplate);
        for (TElWindForm *window : {Form(), templates ? templates->TemplateWindow : nullptr})
            if (window && window->Logic().ComponentData) {
                const auto &bytes = window->Logic().ComponentData->ElementParameters.Bytes;
                state += QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
            }
        if (Db() && Db()->Opened())
            state += Db()->DataRecord.Write();
        return state;
    }

    bool ProgramGone() const { return !Main() || !Form() || !Db() || !Db()->Opened() || Halts != FHalts; }

    void Restart()
    {
        Free();
        FHalts = Halts;
        StartProgram();
        FRestart = false;
    }
    // The program started on the collection and the settings as they were
    // before the walk.
    void FreshStart()
    {
        Free();
        // Nor does it find what a walk before it put on the clipboard.
        QApplication::clipboard()->clear();
        for (const auto &[copy, folder] : {std::pair{QStringLiteral("collections"), Collections.path()},
                                           std::pair{QStringLiteral("program"), Program.path()}}) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
            copyTree(Pristine.filePath(copy), folder);
        }
        Restart();
    }

    // Closes what the command opened, shows again what it closed, and brings
    // the level back.
    void Restore(const QList<QPointer<QWidget>> &before)
    {
        CloseItemEditors();
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->hide();
        for (QWidget *w : VisibleWindows())
            if (!before.contains(w))
                w->close();
        Settle();
        for (QWidget *w : VisibleWindows())
            if (!before.contains(w))
                w->hide();
        for (const QPointer<QWidget> &w : before)
            if (w && !w->isVisible())
                w->show();
        if (QuorvalenLevel() != levProfessional)
            Main()->SetLevel(levProfessional);
        Settle();
    }

    // Gives one command and sees what it changed.
    void Give(const TCommand &command)
    {
        const QString &path = command.Path;
        if (!command.Available()) {
            Unavailable << path;
            return;
        }
        if (qEnvironmentVariableIsSet("QV_WALK_TRACE"))
            std::cerr << "walk: " << path.toStdString() << std::endl;
        QElapsedTimer took;
        took.start();
        if (FReady)
            FReady();
        Settle();
        QList<QPointer<QWidget>> before;
        for (QWidget *w : VisibleWindows())
            before << w;
        const qint64 t0 = took.elapsed();
        const TSeen seen = FSeer->See();
        const qint64 t1 = took.elapsed();
        const qsizetype loops = Guard.OwnLoops.size();
        const qsizetype boxes = Presenter.Texts.size();
        Presenter.NewCommand();
        ++Given;
        try {
            command.Give();
        } catch (const std::exception &e) {
            Faults << path + QStringLiteral(": threw ") + QString::fromLocal8Bit(e.what());
        } catch (...) {
            Faults << path + QStringLiteral(": threw");
        }
        const qint64 t2 = took.elapsed();
        Settle();
        const qint64 t3 = took.elapsed();
        if (Guard.OwnLoops.size() != loops)
            Faults << path + QStringLiteral(": a window ran its own loop: ") + Guard.OwnLoops.mid(loops).join(", ");
        if (ProgramGone()) {
            if (Halts != FHalts)
                Faults << path + QStringLiteral(": halted the program");
            else if (!EndsProgram.contains(path))
                Faults << path + QStringLiteral(": ended the program");
            else
                Ended << path;
            FRestart = true;
            return;
        }
        // The user opens the menu again: its entries show what changed.
        for (const QPointer<QMenu> &m : command.Menus)
            if (m)
                Q_EMIT m->aboutToShow();
        const QStringList changes = seen.Changes(FSeer->See());
        if (changes.isEmpty())
            NoEffects << path;
        else if (qEnvironmentVariableIsSet("QV_WALK_TRACE"))
            std::cerr << "      " << changes.join(QStringLiteral("; ")).toStdString() << std::endl;
        if (qEnvironmentVariableIsSet("QV_WALK_TRACE"))
            std::cerr << "      took " << took.elapsed() << " ms: settle " << t0 << " see " << t1 - t0 << " give "
                      << t2 - t1 << " settle " << t3 - t2 << std::endl;
        if (qEnvironmentVariableIsSet("QV_WALK_TRACE"))
            for (const QString &box : Presenter.Texts.mid(boxes))
                std::cerr << "      box " << QString(box).replace(QStringLiteral("\r\n"), QStringLiteral(" | ")).toStdString() << std::endl;
        Restore(before);
    }

    // Gives every shown command of the window once.
    void Walk(const TWalkedWindow &walked)
    {
        FreshStart();
        Walked << walked.Name;
        FReady = walked.Ready;
        QStringList paths;
        bool listed = false;
        qsizetype next = 0;
        for (;;) {
            qsizetype from = next;
            const bool shown = WithWindow(Presenter, walked, [&](QWidget *window) {
                QPointer<QWidget> alive = window;
                TCommandFinder finder;
                // Menus built when they first pop up exist from now on.
                for (const auto &[popup, gesture] : walked.Popups) {
                    const int menus = Guard.MenusShown;
                    gesture(window);
                    Settle();
                    const QString path = walked.Name + u'/' + popup;
                    if (Guard.MenusShown == menus && !listed)
                        Faults << path + QStringLiteral(": no menu popped up");
                }
                QHash<QString, TCommand> commands;
                for (const TCommand &c : finder.Commands(walked.Name, window))
                    if (!c.Hidden) {
                        commands.insert(c.Path, c);
                        if (!listed)
                            paths << c.Path;
                    }
                listed = true;
                while (next < paths.size() && alive && alive->isVisible() && !FRestart) {
                    const QString &path = paths[next++];
                    if (!commands.contains(path)) {
                        Gone << path;
                        continue;
                    }
                    Give(commands.value(path));
                }
            });
            if (FRestart)
                Restart();
            if (!shown) {
                Faults << walked.Name + QStringLiteral(" did not open");
                return;
            }
            if (next >= paths.size())
                break;
            if (next == from) {
                Faults << walked.Name + QStringLiteral(": the walk stopped at ") + paths[next];
                break;
            }
        }
        if (!walked.Modal && !walked.Find) {
            for (QWidget *w : VisibleWindows())
                if (walked.Is(w))
                    w->close();
            Settle();
        }
    }

    // The walk's findings against the lists, for the windows walked; the
    // walk gave at least `share` times as many commands as it found
    // disabled.
    void Check(double share = 2)
    {
        const auto walked = [this](const QString &path) { return Walked.contains(path.section(u'/', 0, 0)); };
        QStringList failures = Faults;
        for (const QString &path : NoEffects)
            if (!NoEffect.count(path))
                failures << path + QStringLiteral(": no effect a user could see");
        for (const auto &[path, why] : NoEffect)
            if (walked(path) && !NoEffects.contains(path) && !Unavailable.contains(path))
                failures << path + QStringLiteral(": has an effect now (or is gone): take it off its list");
        for (const QString &path : EndsProgram)
            if (walked(path) && !Ended.contains(path))
                failures << path + QStringLiteral(": did not end the program");
        failures.sort();
        EXPECT_TRUE(failures.isEmpty()) << failures.size() << " commands:\n" << failures.join(u'\n').toStdString();
        EXPECT_TRUE(Gone.isEmpty()) << "commands that went away during the walk:\n"
                                    << Gone.join(u'\n').toStdString();
        EXPECT_GT(Given, share * double(Unavailable.size())) << Unavailable.join(u'\n').toStdString();
    }

    TWalkPresenter Presenter;
    TWalkGuard Guard;
    std::unique_ptr<TSeer> FSeer;
    QStringList Walked, Faults, NoEffects, Unavailable, Gone, Ended;
    int Given = 0;
    QTemporaryDir Pristine;
    int FHalts = 0;
    bool FRestart = false;
    std::function<void()> FReady;
};

// Nothing the program does by itself, between commands, looks like the
// effect of a command: the check sees no change while no command is given,
// and sees one when a window opens.
TEST_F(CommandWalk, SeesWhatChangesAndNothingElse)
{
    FreshStart();
    Settle();
    const TSeen first = FSeer->See();
    Settle();
    EXPECT_TRUE(first.Changes(FSeer->See()).isEmpty()) << first.Changes(FSeer->See()).join(u'\n').toStdString();
    Main()->ShowStartupWindow(StartupWindows().Stats);
    Settle();
    EXPECT_FALSE(first.Changes(FSeer->See()).isEmpty());
}

TEST_F(CommandWalk, TreeAndBrowser)
{
    for (const TWalkedWindow &walked : Windows())
        if (walked.Name == QLatin1String("KnowledgeTree") || walked.Name == QLatin1String("Browser"))
            Walk(walked);
    Check();
}

// The walks of every command, window by window.
TEST_F(CommandWalk, MainAndElementWindow)
{
    for (const TWalkedWindow &walked : Windows())
        if (walked.Name == QLatin1String("Main") || walked.Name == QLatin1String("ElementWindow"))
            Walk(walked);
    Check();
}

TEST_F(CommandWalk, RegistryWindows)
{
    for (const TWalkedWindow &walked : RegistryWindows())
        Walk(walked);
    Check();
}

TEST_F(CommandWalk, ToolWindows)
{
    for (const TWalkedWindow &walked : Windows())
        if (!QStringList{"Main", "ElementWindow", "KnowledgeTree", "Browser", "TemplateWindow"}.contains(walked.Name))
            Walk(walked);
    Check();
}

TEST_F(CommandWalk, TemplateWindow)
{
    for (const TWalkedWindow &walked : Windows())
        if (walked.Name == QLatin1String("TemplateWindow"))
            Walk(walked);
    // A template never learns: the learning, navigation and repetition
    // commands of the element window are disabled there.
    Check(0.5);
}

} // namespace
