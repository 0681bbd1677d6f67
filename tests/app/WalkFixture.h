#pragma once
// The program as the walks over its commands start it: its real windows on a
// small collection (topics, items, an HTML article, concepts, tasks, an
// element of each kind and two members of every registry) under a fixed clock
// and seeded randomness, and the windows the walks open, each as a user opens
// it.
#include "WalkSupport.h"
#include "mainwindow/StartupFixture.h"

#include "components/ComponentData.h"
#include "components/templates/TemplateElWind.h"
#include "components/web/Web.h"
#include "contents/Contents.h"
#include "contents/LeechManager.h"
#include "contents/TargetChooser.h"
#include "sleep/SleepData.h"
#include "core/files/FileBrowser.h"
#include "contents/concepts/ConceptSelectBox.h"
#include "contents/browser/Browser.h"
#include "core/numeric/Queue.h"
#include "support/MessageRecorder.h"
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
#include "memory/analysis/RepetitionSimulator.h"
#include "elementwindow/ElDataWind.h"
#include "exchange/mail/MailImport.h"
#include "platform/web/WebBridge.h"
#include "platform/web/WebBrowser.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "mainwindow/Translation.h"
#include "mainwindow/menu/MenuRules.h"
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
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineHistory>
#include <QLineEdit>
#include <QTabWidget>
#include <QWebEngineView>
#include <iostream>
#include <map>
#include <array>
#include <bitset>
#include <memory>

// ---- What the program shows when a command is given ----

// The element the element window shows: one of each kind of the collection.
enum TWalkElement : uint8_t {
    weArticle, // an HTML article
    weItem,    // a question with its answer, memorized
    weCloze,   // a cloze made of a topic's sentence
    wePicture, // a question on a picture
    weSound,   // a question on a sound
    weVideo,   // a question on a clip
    weScript,  // a topic whose script writes into its text
    weTask,    // a task of the tasklist
    WalkElementCount
};

// The state of the program in which a window's commands are given.
struct TWalkState {
    TWalkElement Element = weArticle;
    // The element is shown for learning (Learn showed it: the question of
    // an item, a topic to review).
    bool Learning = false;
    int Level = levProfessional;
    // The interface is translated, and below Middle the program simplifies
    // its windows.
    bool Translated = false;
    // No collection is open.
    bool Closed = false;

    int Bit() const;
    QString Name() const;
};

// A set of walk states (a bit for each).
using TStates = std::bitset<WalkElementCount * 2 * 4 * 2 + 4 * 2>;
// The states of the elements named, shown or learned, at every level.
TStates On(std::initializer_list<TWalkElement> elements);
TStates AllElements();
// The states in which the element is shown for learning, or not.
TStates InLearning();
TStates Displayed();
// The states at the levels named.
TStates AtLevels(std::initializer_list<int> levels);
// The states of a translated interface (simplified below Middle).
TStates Translated();
TStates Untranslated();
// The states without an open collection.
TStates WithoutCollection();
// The article shown, not learned, at Professional, untranslated: the state
// of every window's walk but the element window's.
TStates OnTheArticle();

// ---- The windows ----

// A window of the walks: how a user opens it and how it is recognised. A
// modal window is walked while the presenter shows it.
struct TWalkedWindow {
    QString Name;
    std::function<bool(const QWidget *)> Is;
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
    // The window's name (WindowKey), where the walk tells it by its name.
    QString Key = {};
    // A window that a command of another walked window opens: that window
    // and the command's path.
    std::shared_ptr<TWalkedWindow> Host = {};
    QString Opener = {};
    // The state the window's commands are given in.
    TWalkState State = {};
    // The commands given, by the beginnings of their paths (none: all).
    QStringList Only = {};
    // Commands not given in this walk of the window (given in another).
    QStringList Skip = {};
    // Answers a box that the command opening the window shows first.
    std::function<void(QDialog *)> Answer = {};
    // The tool buttons standing in the window are its commands
    // (TCommandFinder::ToolButtons).
    bool ToolButtons = false;
    // Ready runs as soon as the window shows too, before its commands are
    // listed: which of them are enabled comes from what it makes ready.
    bool ReadyWhenShown = false;
};

// The walks' tables (WalkLists.cpp).
// Entries of the first walk that have no command of their own by design.
extern const std::map<QString, const char *> NoCommand;
// Commands that change nothing a user could see on the article shown, at
// Professional (MenuWalkTest.cpp), by design: one reason each.
extern const std::map<QString, const char *> NoEffect;
// Those and the commands that change nothing in the walk's states named.
struct TNoEffect {
    // A command's path, or the beginning of the paths of a window's commands
    // (ending in "/").
    QString Path;
    TStates States;
    const char *Why;
};
const std::vector<TNoEffect> &NoEffects();
// Commands that end the program.
extern const QSet<QString> EndsProgram;
// The windows the walks must reach (WindowKey), by the test that walks them.
extern const std::map<QString, QStringList> MustReach;

template <class T>
bool is(const QWidget *window)
{
    return dynamic_cast<const T *>(window) != nullptr;
}

// The seed of the walks' random numbers.
inline constexpr uint32_t WalkSeed = 20240501;

class WalkFixture : public StartupFixture {
protected:
    // The day is tomorrow at nine: the program compares its clock with the
    // dates the file system gives the collection's files, which keep the
    // real time.
    WalkFixture() : Day(QDate::currentDate().addDays(1))
    {
        ReadBrowserData();
        SetNowForTesting(QDateTime(Day, QTime(9, 0)));
        RandSeed(WalkSeed);
        // The sleep window, as the program's start installs it.
        FOldSleepHook = SetSleepWindowHook(nullptr);
        InstallSleepWindow();
    }
    ~WalkFixture() override
    {
        SetSleepWindowHook(FOldSleepHook);
        SetNowForTesting(QDateTime());
    }

    // The program started on the walk's collection, its queue browser's
    // queue holding the items and the article.
    void SetUp() override
    {
        StartProgram();
        for (int e : Items)
            Queue.Add(e, Unique);
        Queue.Add(Article, Unique);
    }

    TElWindForm *Form() const { return qobject_cast<TElWindForm *>(StartupWindows().ElWind.data()); }
    TElWind &W() const { return Form()->Logic(); }

    // Starts the program on the walk's collection, in the state, showing the
    // article.
    void StartProgram(const TWalkState &state = {})
    {
        const bool first = !QFileInfo::exists(CollectionPath("Walk.kno"));
        // The program starts with its about box, as its start gives it one.
        if (!About)
            About = std::make_unique<TAboutBox>();
        Start(CollectionPath("Walk.kno"), About.get());
        ASSERT_TRUE(Db() && Db()->Opened()) << Messages.Texts.join("\n").toStdString();
        if (first)
            AddMaterial();
        // The interface translated, as the options choose a translation.
        if (state.Translated != IsLocalizedName(ProgramSettings.LocalizationName))
            NewTranslation(state.Translated ? QStringLiteral("German") : QStringLiteral("None"), true, false);
        Main()->SetLevel(state.Level);
        if (state.Closed)
            CloseCollection();
        else
            ShowArticle();
        Settle();
    }
    // The collection closed, as the program closes it before it opens
    // another one that then fails to open.
    void CloseCollection()
    {
        if (Db() && Db()->Opened()) {
            Main()->CloseOldDatabase();
            Settle();
        }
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
            Topics << GiveTexts(db.AddNewElement(-1, 1, dmOnNode, etTopic), {text});
        for (const auto &[q, a] : {std::pair{"Capital of Norway?", "Oslo"}, std::pair{"Symbol of gold?", "Au"},
                                   std::pair{"Largest planet?", "Jupiter"}}) {
            const int item = GiveTexts(db.AddNewElement(-1, Topics.first(), dmOnNode, etItem),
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

        Concept = GiveTexts(db.AddNewElement(-1, 1, dmOnNode, etTopic), {QStringLiteral("Memory")});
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
        AddElementKinds();
        AddWindowMaterial();
        // A translation of the interface (its texts left empty: English
        // stands for them).
        QDir().mkpath(GetTranslationDirectory());
        TIniFile translation(GetTranslationDirectory() + QStringLiteral("/German.tra"));
        translation.WriteString(QStringLiteral("Translation"), TranslationKey(0), QString());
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
            // The sound and the clip are a real wave, as a user's are: a
            // quarter of a second of a tone (8-bit samples at 8000 Hz, a
            // square wave of about 440 Hz).
            QByteArray wave = WaveHeader(2000, 8000, 1, 8);
            for (int i = 0; i < 2000; ++i)
                wave.append(char((i / 9) % 2 != 0 ? 160 : 96));
            const std::pair<TComponentType, int> imported[] = {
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
            for (const auto &[type, member] : imported) {
                if (k == 0)
                    Members[type] = member;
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
        SecondConcept = GiveTexts(db.AddNewElement(-1, 1, dmOnNode, etTopic), {QStringLiteral("Forgetting")});
        db.LinkConcept(Items.first(), db.MakeConcept(SecondConcept, false));
        // A second tasklist with a task of its own; the first stays current.
        int current = CurrentTasklistNo;
        const int task = db.AddNewElement(-1, Topics[1], dmOnNode, etTask);
        IntegrateTask(task, QStringLiteral("Reading list"), QStringLiteral("Review the pictures"), 5, 1);
        db.AssignCurrentTasklist(current);
    }

    // One element of each kind the element window is walked on, beside the
    // article: the memorized item; a cloze the element window makes of a
    // word of the first topic; questions on a picture, a sound and a clip of
    // the registries, with their answers; a topic whose script writes into
    // its text when it plays; a task of the tasklist.
    void AddElementKinds()
    {
        TDatabase &db = *Db();
        Kinds[weArticle] = Article;
        Kinds[weItem] = Items.first();
        Kinds[weTask] = Task;
        // The cloze, as a user makes it: "memories" selected in the topic's
        // text, then Cloze.
        W().NewElement(Topics.first());
        Settle();
        const int elements = db.ItemInfoSize();
        W().SetTextSelection(1, 24, 8);
        W().ClozeButtonClick();
        Settle();
        EXPECT_EQ(db.ItemInfoSize(), elements + 1) << "the cloze was not made";
        Kinds[weCloze] = db.ItemInfoSize();
        const std::tuple<TWalkElement, TComponentType, const char *, const char *> questions[] = {
            {wePicture, ctImage, "Where does the sun rise in this picture?", "Over the water"},
            {weSound, ctSound, "Which harbour do the waves belong to?", "Sunrise harbour"},
            {weVideo, ctVideo, "What does the clip show?", "The harbour at sunrise"},
        };
        for (const auto &[kind, type, question, answer] : questions) {
            const int element = db.AddNewElement(-1, Topics[1], dmOnNode, etItem);
            auto d = NewComponentData(&db);
            d->SetParentElement(element);
            d->SetDefaultElementParameters();
            d->CreateNewComponent(1, ctText);
            d->SetCors(1, 10, 10, 400, 60);
            d->SetText(1, QString::fromLatin1(question));
            d->CreateNewComponent(2, type);
            d->SetCors(2, 10, 80, 200, 150);
            d->SetComponentItem(2, Members[type], RegistryTypeOfComponent(type));
            d->CreateNewComponent(3, ctText);
            d->SetCors(3, 10, 240, 400, 60);
            d->SetText(3, QString::fromLatin1(answer));
            d->MakeAnswer(3);
            d->SetModified(true);
            d->Save(element);
            d->DisposeData();
            db.Pending->Add(element, Unique);
            Kinds[kind] = element;
        }
        // The topic with a script, imported from a file as a user takes it in.
        const QTemporaryDir outside;
        const QString file = outside.filePath(QStringLiteral("Greeting.scr"));
        {
            QFile f(file);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("TEXTOUT 1 'The script wrote this line.'\r\n");
        }
        int script = 0;
        {
            TMessageRecorder boxes;
            boxes.Answer(QStringLiteral("OK"));
            script = db.ScriptRegistry->ImportFile(file, QStringLiteral("Greeting script"));
        }
        EXPECT_GT(script, 0);
        const int element = db.AddNewElement(-1, Topics[1], dmOnNode, etTopic);
        auto d = NewComponentData(&db);
        d->SetParentElement(element);
        d->SetDefaultElementParameters();
        // Not played when shown: the text keeps its own line until a command
        // plays the script, so that playing it shows.
        d->SetAutoPlay(false);
        d->CreateNewComponent(1, ctText);
        d->SetCors(1, 10, 10, 400, 60);
        d->SetText(1, QStringLiteral("A line the script replaces."));
        d->CreateNewComponent(2, ctScript);
        d->SetCors(2, 420, 10, 40, 50);
        d->SetComponentItem(2, script, RegistryTypeOfComponent(ctScript));
        d->SetModified(true);
        d->Save(element);
        d->DisposeData();
        Kinds[weScript] = element;
    }

    // What the windows that commands open work on: two collections in the
    // collection chooser's list (the walk's own and one beside it), a week of
    // nights in the sleep log, a file of questions and answers to import, and
    // the item answering a mail (its reference names the sender).
    void AddWindowMaterial()
    {
        TDatabase &db = *Db();
        SaveChooserList(ctCollection, {CollectionPath(QStringLiteral("Walk")), CollectionPath(QStringLiteral("Notes"))});
        const int today = DateToSleepDay(Now());
        for (int day = today - 7; day < today; ++day)
            SleepLog->AddBlock(day, SleepDayToDate(day) + EncodeTime(23, 0, 0), SleepDayToDate(day + 1) + EncodeTime(7, 0, 0));
        QFile qa(Collections.filePath(QStringLiteral("QA.txt")));
        EXPECT_TRUE(qa.open(QIODevice::WriteOnly));
        qa.write("Q: What keeps memories alive?\r\nA: Spaced repetition\r\n\r\n"
                 "Q: What flattens after each review?\r\nA: The forgetting curve\r\n");
        TReference mail;
        mail.FromName = QStringLiteral("Carl Mailer");
        mail.FromAddress = QStringLiteral("carl@example.org");
        mail.Subject = QStringLiteral("A question about Oslo");
        db.ReferenceRegistryExt()->UpdateTheReference(Kinds[weItem], mail);
    }

    // The windows of the walks.
    QList<TWalkedWindow> Windows()
    {
        const auto startup = [](QPointer<QWidget> TStartupWindows::*window) {
            return [window] { return (StartupWindows().*window).data(); };
        };
        QList<TWalkedWindow> windows = {
            {"Main", is<TQVMain>, false, [] {}, [] { return static_cast<QWidget *>(StartupWindows().QVMain.data()); }, {}},
            // Every command is given on the article, its text current.
            ElementWindows({TWalkState{}}).first(),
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
        // The windows by their names.
        const QHash<QString, QString> keys = {
            {"Main", "QVMain"}, {"ElementWindow", "ElWind"}, {"KnowledgeTree", "Contents"},
            {"Browser", "Browser:Queue"}, {"TaskManager", "TaskManager"}, {"Plan", "PlanDlg"}, {"Sleep", "SleepForm"},
            {"Statistics", "Stats"}, {"Analysis", "AnalysisDlg"}, {"ElementData", "ElDataWind"},
            {"TemplateWindow", "ElWind"}, {"LeechManager", "LeechManagerDlg"}, {"ConceptBox", "ConceptSelectBox"},
            {"Options", "Options"}};
        for (TWalkedWindow &walked : windows)
            walked.Key = keys.value(walked.Name);
        return windows;
    }
    QList<TWalkedWindow> RegistryWindows()
    {
        QList<TWalkedWindow> windows;
        for (int type = rtText; type < RegistryTypeCount; ++type)
            windows.append({QStringLiteral("Registry%1").arg(type), is<TRegistryForm>, false,
                            [this, type] { Main()->OpenReg(type); }, [type] {
                                return static_cast<QWidget *>(RegistryWindowOf(type));
                            }, {}, {}, QStringLiteral("RegistryForm:%1").arg(type)});
        return windows;
    }

    // The element window on the element of each state: every command is
    // given on that element, its first text current (outside learning), or
    // on the element as Learn shows it.
    QList<TWalkedWindow> ElementWindows(const QList<TWalkState> &states)
    {
        QList<TWalkedWindow> windows;
        for (const TWalkState &state : states) {
            TWalkedWindow window;
            window.Name = QStringLiteral("ElementWindow");
            window.Key = QStringLiteral("ElWind");
            window.Is = is<TElWindForm>;
            window.Open = [this, state] { ReadyElement(state); };
            window.Find = [] { return static_cast<QWidget *>(StartupWindows().ElWind.data()); };
            if (state.Element != weTask && !state.Closed)
                window.Popups << std::pair{QStringLiteral("ComponentMenu"),
                                           std::function<void(QWidget *)>([this](QWidget *) { W().MIComponentMenuClick(); })};
            if (state.Element == weArticle && !state.Learning && !state.Closed)
                window.Popups << std::pair{QStringLiteral("HtmlMenu"),
                                           std::function<void(QWidget *)>([this](QWidget *) { RightClickHtml(); })};
            window.Ready = [this, state] { ReadyElement(state); };
            window.State = state;
            // Beside the article shown, whose walk gives every command, the
            // commands that act on the element shown: outside
            // learning those of the element and its components (its texts on
            // the elements whose current component is a text), during
            // learning those of learning and scheduling. The simulations of
            // the item's memory run on the plain item only (they take the
            // item's repetitions, whatever its components).
            if ((state.Element != weArticle || state.Learning) && !state.Closed) {
                QStringList scopes;
                if (state.Learning)
                    scopes = {"BottomPanel/", "ScheduleMenu/", "ElementMenu/MILearning/", "MILearn/", "NavBar/PElementB",
                              "NavBar/ParentB", "NavBar/NElementB", "MIGlobalShortcuts/Classify1/"};
                else {
                    scopes = {"ElementMenu/MILearning/", "ElementMenu/MIComponents/", "ElementMenu/Reading/",
                              "ElementMenu/MIReference/", "ElementMenu/Concepts/", "ElementMenu/Type/",
                              "ElementMenu/MIEdit/", "ElementMenu/Clipboard/", "ElementMenu/MIEmail/",
                              "ElementMenu/MIScaled", "ElementMenu/MIRepleatAutoPlay", "ElementMenu/MIAutoPlay",
                              "ElementMenu/MIDeleteElement", "ElementMenu/MIDeleteComponents",
                              "ElementMenu/MIOpenInNewWindow", "ComponentMenu/", "ScheduleMenu/", "BottomPanel/",
                              "HtmlMenu/"};
                    if (state.Element == weItem || state.Element == weCloze || state.Element == weArticle)
                        scopes << QStringLiteral("ElementMenu/Text/");
                }
                for (const QString &scope : std::as_const(scopes))
                    window.Only << QStringLiteral("ElementWindow/") + scope;
                if (state.Element != weItem)
                    for (const char *simulation :
                         {"ElementMenu/MILearning/MIItemStatistics/MIOptimumRepetitionSchedule",
                          "ElementMenu/MILearning/MIItemStatistics/MIBestForgettingIndex",
                          "ElementMenu/MILearning/MIItemStatistics/MINextRepetitionSInc",
                          "ElementMenu/MILearning/MIItemStatistics/MIRepetitionsSimulation"})
                        window.Skip << QStringLiteral("ElementWindow/") + QLatin1String(simulation);
            }
            windows << window;
        }
        return windows;
    }

    // The element of the state shown as the state asks: outside learning
    // with its first text current, edited and a word of it selected; during
    // learning as Learn shows it (the question of an item, a topic to
    // review). Learning that a command began or ended is ended first.
    void ReadyElement(const TWalkState &state)
    {
        if (state.Closed) {
            EndLearning(W());
            CloseCollection();
            return;
        }
        if (!Form() || !Db() || !Db()->Opened())
            return;
        TElWind &w = W();
        const int element = Element(state.Element);
        if (Db()->IsDeleted(element))
            return;
        if (state.Learning) {
            const TDisplayState asked = Db()->GetElementType(element) == etItem ? stQuestion : stNextRepetition;
            if (w.LearningMode == lmStandard && w.TheElement() == element && w.ElementState == asked)
                return;
            EndLearning(w);
            // As Learn shows the element it takes from the outstanding queue.
            w.LearningMode = lmStandard;
            w.ShowForLearning(element);
            Settle();
            if (!QApplication::activeWindow()) {
                Form()->activateWindow();
                Settle();
            }
            return;
        }
        EndLearning(w);
        if (w.TheElement() != element) {
            w.NewElement(element);
            Settle();
        }
        if (w.TheElement() != element)
            return;
        // A question on a picture, a sound or a clip, and a script: the
        // commands are given on that component, current as a click makes it.
        if (state.Element == wePicture || state.Element == weSound || state.Element == weVideo
            || state.Element == weScript) {
            if (!QApplication::activeWindow()) {
                Form()->activateWindow();
                Settle();
            }
            w.TheCurrentComponent = 2;
            if (QWidget *object = w.Object(2))
                object->setFocus();
            return;
        }
        ReadyText(*Form());
    }

    int Element(TWalkElement kind) const { return Kinds[kind]; }

    // The windows that commands of the walked windows open, each with the
    // command that opens it; a modal one is walked while it is open, over
    // the window that opened it. Its state is its host's.
    QList<TWalkedWindow> OpenedWindows()
    {
        struct TOpening {
            const char *Name;
            const char *Key;
            const char *Host;
            const char *Opener;
            TWalkElement On = weArticle;
            // The component of the element that is current as the command
            // is given (0: as the element window's walk leaves it).
            int Component = 0;
            // The file chosen in the file box the command shows first.
            const char *File = nullptr;
        };
        static const TOpening openings[] = {
            // Modal windows.
            {"PriorityDlg", "PriorityDlg", "ElementWindow", "ElementWindow/BottomPanel/PriorityBtn"},
            {"ItemPriorityDlg", "PriorityDlg", "ElementWindow", "ElementWindow/BottomPanel/PriorityBtn", weItem},
            {"ElParamDlg", "ElParamDlg", "ElementWindow", "ElementWindow/ElementMenu/MILearning/MIEditParamters"},
            {"CommanderDlg", "CommanderDlg", "ElementWindow", "ElementWindow/MITools/MICommander"},
            {"PostponeDlg", "PostponeDlg", "ElementWindow", "ElementWindow/MILearn/MIPostponeOptions/MIPostponeAll"},
            {"MercyForm", "MercyForm", "ElementWindow", "ElementWindow/MITools/MIMercy"},
            {"MercyOptions", "MercyOptions", "MercyForm", "MercyForm/Criteria"},
            {"RepSortDlg", "RepSortDlg", "ElementWindow", "ElementWindow/MILearn/MISortOptions/MISortingCriteria"},
            {"TargetDlg", "TargetDlg", "ElementWindow", "ElementWindow/MIFile/MIFavorites"},
            {"RecoveryDialog", "RecoveryDialog", "ElementWindow", "ElementWindow/MIFile/MIRecover"},
            {"ConceptMapForm", "ConceptMapForm", "ElementWindow", "ElementWindow/ElementMenu/Concepts/MIConceptMap"},
            {"FileBrowser", "FileBrowser", "ElementWindow", "ElementWindow/MIFile/MIImport/MIImportLearning"},
            {"ScriptEditor", "ScriptEditor", "ElementWindow", "ElementWindow/ComponentMenu/MIScript", weScript, 2},
            {"RotateForm", "RotateForm", "ElementWindow", "ElementWindow/MITools/MIMemoryMenu/Graphs4D"},
            {"RepSimDlg", "RepSimDlg", "ElementWindow",
             "ElementWindow/ElementMenu/MILearning/MIItemStatistics/MIRepetitionsSimulation", weItem},
            {"SleepGraph", "SleepGraph", "Sleep", "Sleep/PopupMenu1/MISleepPropensity"},
            {"TWebDlg", "TWebDlg", "ElementWindow", "ElementWindow/BottomPanel/ImportBtn"},
            {"TImgDown", "TImgDown", "ElementWindow", "ElementWindow/ElementMenu/Text/MIDownloadImages"},
            {"ImportTXTDlg", "ImportTXTDlg", "ElementWindow", "ElementWindow/MIFile/MIImport/MIMCTText", weArticle, 0,
             "QA.txt"},
            {"ThemeTestDlg", "ThemeTestDlg", "ElementWindow", "ElementWindow/MIWindow/MIThemes"},
            {"FAQDlg", "FAQDlg", "ElementWindow", "ElementWindow/ElementMenu/MIEmail/MIEMailFAQ", weItem},
            {"ChoicesDlg", "ChoicesDlg", "ElementWindow", "ElementWindow/ElementMenu/MIReference/MIAuthor"},
            {"InputDlg", "InputDlg", "CommanderDlg", "CommanderDlg/Rename"},
            {"ImportMailDlg", "ImportMailDlg", "ElementWindow", "ElementWindow/MIEdit/MIImportMail"},
            // Windows of their own.
            {"MyFindDlg", "MyFindDlg", "ElementWindow", "ElementWindow/MISearch/MIFindElements"},
            {"MyReplaceDlg", "MyReplaceDlg", "ElementWindow", "ElementWindow/MISearch/MIFindAndReplace"},
            {"Workload", "Workload", "ElementWindow", "ElementWindow/MITools/MIWorkload"},
            {"RepHistoryForm", "RepHistoryForm", "ElementWindow",
             "ElementWindow/ElementMenu/MILearning/MIItemStatistics/MIShowRepetitionHistory", weItem},
            {"MemForm", "MemForm", "ElementWindow", "ElementWindow/ElementMenu/MILearning/MIItemStatistics/MIMemoryStatus",
             weItem},
            {"WebBrowser", "WebBrowser", "ElementWindow", "ElementWindow/MIEdit/MIImportWebPages/MIWebBrowser"},
            {"SecondTree", "Contents2:Second", "KnowledgeTree", "KnowledgeTree/PopupMenu1/MISecondContents"},
            {"SubsetBrowser", "Browser:Subset", "Browser", "Browser/PopupMenu1/Child/ChildArticles"},
            {"SearchBrowser", "Browser:Subset", "ElementWindow", "ElementWindow/MISearch/MIFindSelection"},
            {"BranchBrowser", "Browser:Subset", "KnowledgeTree", "KnowledgeTree/PopupMenu1/View/MIViewBranch"},
        };
        const QList<TWalkedWindow> windows = Windows();
        QList<TWalkedWindow> opened;
        for (const TOpening &o : openings) {
            const QString host = QString::fromLatin1(o.Host);
            std::shared_ptr<TWalkedWindow> from;
            if (host == QLatin1String("ElementWindow"))
                from = std::make_shared<TWalkedWindow>(ElementWindows({TWalkState{o.On}}).first());
            for (const QList<TWalkedWindow> *list :
                 std::initializer_list<const QList<TWalkedWindow> *>{&windows, &opened})
                for (const TWalkedWindow &w : *list)
                    if (!from && w.Name == host)
                        from = std::make_shared<TWalkedWindow>(w);
            EXPECT_TRUE(from) << o.Name << ": no window " << o.Host;
            if (!from)
                continue;
            // The component the command acts on, current as a user makes
            // it current by clicking it.
            if (o.Component)
                from->Ready = [this, ready = from->Ready, component = o.Component] {
                    if (ready)
                        ready();
                    if (Form() && component <= W().ComponentNo()) {
                        W().TheCurrentComponent = uint8_t(component);
                        if (QWidget *object = W().Object(component))
                            object->setFocus();
                    }
                };
            TWalkedWindow window;
            window.Name = QString::fromLatin1(o.Name);
            window.Key = QString::fromLatin1(o.Key);
            const QString key = window.Key;
            window.Is = [key](const QWidget *w) { return WindowKey(w) == key; };
            window.State = from->State;
            window.Host = std::move(from);
            window.Opener = QString::fromLatin1(o.Opener);
            // The file box answered with the file, as a user picks it.
            if (o.File)
                window.Answer = [file = Collections.filePath(QString::fromLatin1(o.File))](QDialog *d) {
                    auto *box = dynamic_cast<TFileBrowser *>(d);
                    if (!box)
                        return;
                    box->FileNameEdit->setText(file);
                    if (auto *ok = box->findChild<QAbstractButton *>(QStringLiteral("OK")))
                        ok->click();
                };
            // A simulation runs until the user stops it: Stop comes a moment
            // after Simulate, however long the build takes to get there (a
            // watch of the open window, not a time counted from before the
            // command).
            if (window.Name == QLatin1String("RepSimDlg"))
                window.Ready = [] {
                    for (QWidget *w : QApplication::topLevelWidgets()) {
                        auto *simulator = dynamic_cast<TRepSimDlg *>(w);
                        if (!simulator || !simulator->isVisible()
                            || simulator->findChild<QTimer *>(QStringLiteral("WalkStop")))
                            continue;
                        auto *watch = new QTimer(simulator);
                        watch->setObjectName(QStringLiteral("WalkStop"));
                        watch->setInterval(300);
                        QObject::connect(watch, &QTimer::timeout, simulator, [simulator] {
                            if (simulator->RunningSimulation)
                                if (auto *stop = simulator->findChild<QPushButton *>(QStringLiteral("Button3")))
                                    stop->click();
                        });
                        watch->start();
                    }
                };
            ReadyImportOrBrowser(window);
            if (window.Name == QLatin1String("WebBrowser"))
                ReadyWebBrowser(window);
            opened << window;
        }
        return opened;
    }

    // What the import dialogs and the browsers that commands open work on,
    // made ready before the command that opens them: the web import finds
    // the walk's page open in the program's browser; the mail import is the
    // mail program's, its question answered yes; the branch browser shows
    // the branch of the first topic, current in the tree.
    void ReadyImportOrBrowser(TWalkedWindow &window)
    {
        const auto before = [&window](std::function<void()> step) {
            window.Host->Ready = [ready = window.Host->Ready, step = std::move(step)] {
                if (ready)
                    ready();
                step();
            };
        };
        if (window.Name == QLatin1String("TWebDlg"))
            before([page = Collections.filePath(QStringLiteral("Page.htm"))] {
                const QString address = QUrl::fromLocalFile(page).toString();
                const QList<TBrowserDocument *> open = OpenBrowserDocuments();
                if (QFileInfo::exists(page)
                    && std::none_of(open.cbegin(), open.cend(),
                                    [&](TBrowserDocument *d) { return d && d->Address() == address; }))
                    OpenInWebBrowser(address, true);
            });
        if (window.Name == QLatin1String("ImportMailDlg")) {
            before([] { SettingsInForce.Mailer = MailerMailProgram; });
            window.Answer = [](QDialog *d) {
                if (auto *yes = d->findChild<QAbstractButton *>(QStringLiteral("Yes")))
                    yes->click();
            };
        }
        if (window.Name == QLatin1String("BranchBrowser"))
            before([this] {
                if (TContents *tree = MainContentsWindow(); tree && !Topics.isEmpty())
                    tree->MakeVisible(Topics.first(), true);
            });
    }

    // The program's web browser as a user leaves it before each of its
    // commands: its tab shows the second of three pages of the computer,
    // opened one after the other through the address edit and gone back
    // from once, so that Back and Forward have a page to go to; the page
    // shown has changed on disk since, so that Reload shows it anew. Its
    // commands are the tool buttons of its row.
    static void ReadyWebBrowser(TWalkedWindow &window)
    {
        window.ToolButtons = true;
        window.ReadyWhenShown = true;
        const auto pages = std::make_shared<QTemporaryDir>();
        const auto version = std::make_shared<int>(0);
        window.Ready = [pages, version] {
            TWebBrowserWindow *browser = WebBrowserWindow(false);
            if (!browser || !browser->isVisible())
                return;
            const auto address = [&pages](int n) {
                return QUrl::fromLocalFile(pages->filePath(QStringLiteral("Page%1.htm").arg(n)));
            };
            const auto write = [&](int n, const QString &title) {
                QFile f(address(n).toLocalFile());
                if (f.open(QIODevice::WriteOnly))
                    f.write(QStringLiteral("<html><head><title>%1</title></head><body><p>%1 of the walk.</p></body></html>")
                                .arg(title)
                                .toUtf8());
            };
            for (int n : {1, 3})
                if (!QFileInfo::exists(address(n).toLocalFile()))
                    write(n, QStringLiteral("Reading page %1").arg(n));
            // The second page changes once it is shown.
            const auto change = qScopeGuard([&] { write(2, QStringLiteral("Reading page 2, version %1").arg(++*version)); });
            if (*version == 0)
                write(2, QStringLiteral("Reading page 2"));
            const auto view = [browser] { return qobject_cast<QWebEngineView *>(browser->Tabs->currentWidget()); };
            const auto shows = [&view](const QUrl &url) {
                QWebEngineView *v = view();
                auto *page = v ? qobject_cast<TWebPage *>(v->page()) : nullptr;
                return page && v->url() == url && !page->Loading();
            };
            const auto ready = [&] {
                QWebEngineView *v = view();
                return v && shows(address(2)) && v->history()->canGoBack() && v->history()->canGoForward();
            };
            // From the page before or after, a step through the history.
            if (QWebEngineView *v = view(); v && !ready()) {
                bool stepped = true;
                if (shows(address(1)) && v->history()->canGoForward())
                    v->forward();
                else if (shows(address(3)) && v->history()->canGoBack())
                    v->back();
                else
                    stepped = false;
                if (stepped)
                    WaitUntil(ready, QStringLiteral("the web browser to step through its history to ") + address(2).toString());
            }
            if (ready())
                return;
            for (int n : {1, 2, 3}) {
                browser->AddressEdit->setText(address(n).toString());
                QTest::keyClick(browser->AddressEdit, Qt::Key_Return);
                if (!WaitUntil([&] { return shows(address(n)); },
                               QStringLiteral("the web browser to show the address typed: ") + address(n).toString()))
                    return;
            }
            if (QWebEngineView *v = view()) {
                v->back();
                WaitUntil([&] { return shows(address(2)); },
                          QStringLiteral("the web browser to go back to ") + address(2).toString());
            }
        };
    }

    // Opens a window through the command of its host that opens it, and runs
    // body with it (a modal one while the presenter shows it); false when the
    // window did not show.
    bool WithOpenedWindow(TWalkPresenter &presenter, const TWalkedWindow &walked,
                          const std::function<void(QWidget *)> &body)
    {
        bool shown = false;
        const TWalkedWindow &host = *walked.Host;
        const bool hostShown = WithWindow(presenter, host, [&](QWidget *window) {
            if (host.Ready)
                host.Ready();
            Settle();
            TCommandFinder finder;
            // A menu built when it first pops up exists from then on.
            for (const auto &[popup, gesture] : host.Popups)
                if (walked.Opener.startsWith(host.Name + u'/' + popup + u'/')) {
                    gesture(window);
                    Settle();
                    while (QWidget *open = QApplication::activePopupWidget())
                        open->hide();
                }
            const QList<TCommand> commands = finder.Commands(host.Name, window);
            const auto opener = std::find_if(commands.cbegin(), commands.cend(),
                                             [&](const TCommand &c) { return c.Path == walked.Opener; });
            if (opener == commands.cend()) {
                OpenFaults << walked.Name + QStringLiteral(": no command ") + walked.Opener;
                return;
            }
            if (!opener->Available()) {
                OpenFaults << walked.Name + QStringLiteral(": the command that opens it is disabled: ") + walked.Opener;
                return;
            }
            const QList<QWidget *> before = VisibleWindows();
            presenter.Visit = [&](QDialog *d) {
                if (!walked.Is(d)) {
                    // A box on the way, answered as the window asks.
                    if (walked.Answer)
                        walked.Answer(d);
                    return false;
                }
                shown = true;
                body(d);
                return true;
            };
            opener->Give();
            presenter.Visit = nullptr;
            Settle();
            if (shown)
                return;
            for (QWidget *w : VisibleWindows())
                if (!before.contains(w) && walked.Is(w)) {
                    shown = true;
                    body(w);
                    return;
                }
        });
        if (!hostShown)
            OpenFaults << walked.Name + QStringLiteral(": the window that opens it, ") + host.Name
                              + QStringLiteral(", did not open");
        return shown;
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
                WaitUntil(
                    [web] {
                        QWidget *focus = QApplication::focusWidget();
                        return focus && (focus == web || web->isAncestorOf(focus));
                    },
                    QStringLiteral("the focus to reach the text of ") + window.window()->objectName(), 10000);
        } else if (const TComponentType type = w.ComponentData->GetType(1); type == ctText || type == ctRTF) {
            int start = 0, length = 0;
            w.GetTextSelection(1, start, length);
            if (length == 0)
                w.SetTextSelection(1, 0, 6);
            if (QWidget *text = w.Object(1))
                text->setFocus();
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
        // The menu comes in a while; the walk's guard may close it again at
        // once, so its showing is what is waited for.
        struct TMenuWatch : QObject {
            bool Shown = false;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Show && qobject_cast<QMenu *>(watched))
                    Shown = true;
                return false;
            }
        } watch;
        qApp->installEventFilter(&watch);
        const QPoint at(20, 15);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(target, new QMouseEvent(type, at, target->mapToGlobal(at), Qt::RightButton,
                                                                type == QEvent::MouseButtonPress ? Qt::RightButton
                                                                                                 : Qt::NoButton,
                                                                Qt::NoModifier));
        WaitUntil([&] { return watch.Shown || QApplication::activePopupWidget() != nullptr; },
                  QStringLiteral("a menu to pop up on a right click in the article's text"), 10000);
        qApp->removeEventFilter(&watch);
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
        if (walked.Host)
            return WithOpenedWindow(presenter, walked, body);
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
    // The first member of each kind of the registries' material.
    std::map<TComponentType, int> Members;
    // The element of each kind (AddElementKinds).
    std::array<int, WalkElementCount> Kinds{};
    // Windows that their commands did not open (the walks' findings).
    QStringList OpenFaults;

private:
    TSleepWindowHook FOldSleepHook;
};