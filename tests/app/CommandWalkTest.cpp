// The second walk: every shown, enabled command of every window is given
// once, in each state the window is walked in; every box is declined (Cancel,
// No, Escape). A command fails when it throws, halts the program, runs a
// window's own event loop past the presenter, ends the program (unless it is
// there to), or changes nothing a user could see: no window shown, closed or
// changed, no box, no file of the program or of the collection, no setting or
// collection data in memory, nothing on the clipboard or in the status bar,
// no move of the focus, nothing handed to the desktop or asked of the network.
#include "WalkFixture.h"

#include "exchange/web/BrowserDocuments.h"
#include "exchange/web/WebImportDialog.h"

#include <QLabel>
#include <QScopeGuard>

#include <set>

namespace {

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
        QElapsedTimer set;
        set.start();
        WalkFixture::SetUp();
        if (qEnvironmentVariableIsSet("QV_WALK_TRACE"))
            std::cerr << "set up in " << set.elapsed() << " ms" << std::endl;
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

    // The program ended, or closed the collection it was walked on (while a
    // text import runs, the collection the process works on is the import's:
    // the program's own is closed).
    bool ProgramGone() const
    {
        const auto open = [](const TDatabase *db) { return db && db->Opened(); };
        return !Main() || !Form() || !Db() || (!FState.Closed && !open(Db()) && !open(::Database()))
               || Halts != FHalts;
    }

    void Restart()
    {
        Free();
        FHalts = Halts;
        StartProgram(FState);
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
        for (const QPointer<QWidget> &w : HeldVisibleWindows())
            if (w && !before.contains(w))
                w->close();
        Settle();
        for (const QPointer<QWidget> &w : HeldVisibleWindows())
            if (w && !before.contains(w))
                w->hide();
        for (const QPointer<QWidget> &w : before)
            if (w && !w->isVisible())
                w->show();
        if (QuorvalenLevel() != FState.Level)
            Main()->SetLevel(FState.Level);
        Settle();
    }

    // Gives one command and sees what it changed.
    void Give(const TCommand &command)
    {
        const QString &path = command.Path;
        const int state = FState.Bit();
        if (!command.Available()) {
            UnavailableIn[state].insert(path);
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
        const qsizetype keys = Presenter.Keys.size();
        Presenter.NewCommand();
        ++Given;
        GivenPaths.insert(path);
        // Every command draws its random numbers from a seed of its own (its
        // path's and its state's), so that what it does hangs not on how far
        // the time-bounded work of the commands before it got (a sanitized
        // build gets less done).
        RandSeed(WalkSeed ^ uint32_t(qHash(path)) ^ uint32_t(state));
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
            NoEffectIn[state].insert(path);
        else
            EffectIn[state].insert(path);
        if (!changes.isEmpty() && qEnvironmentVariableIsSet("QV_WALK_TRACE"))
            std::cerr << "      " << changes.join(QStringLiteral("; ")).toStdString() << std::endl;
        if (qEnvironmentVariableIsSet("QV_WALK_TRACE"))
            std::cerr << "      took " << took.elapsed() << " ms: settle " << t0 << " see " << t1 - t0 << " give "
                      << t2 - t1 << " settle " << t3 - t2 << std::endl;
        if (qEnvironmentVariableIsSet("QV_WALK_TRACE")) {
            for (const QString &box : Presenter.Texts.mid(boxes))
                std::cerr << "      box " << QString(box).replace(QStringLiteral("\r\n"), QStringLiteral(" | ")).toStdString() << std::endl;
            // The windows the command opened, by their names: where the
            // walk finds the command that opens a window.
            QStringList opened = Presenter.Keys.mid(keys);
            for (QWidget *w : VisibleWindows())
                if (!before.contains(w))
                    opened << WindowKey(w);
            for (const QString &key : opened)
                std::cerr << "      opens " << key.toStdString() << std::endl;
        }
        const qint64 t4 = took.elapsed();
        Restore(before);
        if (qEnvironmentVariableIsSet("QV_WALK_TRACE"))
            std::cerr << "      restore " << took.elapsed() - t4 << " ms" << std::endl;
    }

    // Gives every shown command of the window once.
    void Walk(const TWalkedWindow &walked)
    {
        FState = walked.State;
        QElapsedTimer start;
        start.start();
        FreshStart();
        if (qEnvironmentVariableIsSet("QV_WALK_TRACE"))
            std::cerr << "fresh start " << start.elapsed() << " ms" << std::endl;
        Walked << walked.Name;
        WalkedIn[walked.Name].insert(FState.Bit());
        FReady = walked.Ready;
        if (qEnvironmentVariableIsSet("QV_WALK_TRACE"))
            std::cerr << "walk of " << walked.Name.toStdString() << " (" << FState.Name().toStdString() << ")"
                      << std::endl;
        QStringList paths;
        bool listed = false;
        qsizetype next = 0;
        for (;;) {
            qsizetype from = next;
            const bool shown = WithWindow(Presenter, walked, [&](QWidget *window) {
                QPointer<QWidget> alive = window;
                if (walked.ReadyWhenShown && walked.Ready) {
                    walked.Ready();
                    Settle();
                }
                const QString key = WindowKey(window);
                if (!walked.Key.isEmpty() && key != walked.Key)
                    Faults << walked.Name + QStringLiteral(": opened ") + key + QStringLiteral(", not ") + walked.Key;
                Reached.insert(key);
                TCommandFinder finder;
                finder.ToolButtons = walked.ToolButtons;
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
                // Entries of keys only too: their keys are given.
                const auto given = [&walked](const QString &path) {
                    if (walked.Skip.contains(path))
                        return false;
                    return walked.Only.isEmpty()
                           || std::any_of(walked.Only.cbegin(), walked.Only.cend(),
                                          [&path](const QString &scope) { return path.startsWith(scope); });
                };
                for (const TCommand &c : finder.Commands(walked.Name, window)) {
                    commands.insert(c.Path, c);
                    if (!listed && given(c.Path))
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
                Faults << walked.Name + QStringLiteral(" did not open (") + FState.Name() + u')';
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
            for (const QPointer<QWidget> &w : HeldVisibleWindows())
                if (w && walked.Is(w))
                    w->close();
            Settle();
        }
    }

    // The walk's findings against the lists, for the windows walked: the
    // windows of the list to reach that the test walks were reached; the
    // walk gave at least `share` times as many commands as it found
    // disabled.
    void Check(const QStringList &reach, double share = 2)
    {
        QStringList failures = Faults + OpenFaults;
        for (const QString &key : reach)
            if (!Reached.contains(key))
                failures << key + QStringLiteral(": the window was not walked");
        const auto stateName = [](int bit) {
            for (int closed = 0; closed < 2; ++closed)
                for (int element = 0; element < WalkElementCount; ++element)
                    for (int learning = 0; learning < 2; ++learning)
                        for (int level = levBeginner; level <= levProfessional; ++level)
                            for (int translated = 0; translated < 2; ++translated) {
                                const TWalkState s{TWalkElement(element), learning != 0, level, translated != 0,
                                                   closed != 0};
                                if (s.Bit() == bit)
                                    return s.Name();
                            }
            return QString::number(bit);
        };
        const auto covers = [](const TNoEffect &entry, const QString &path) {
            return entry.Path == path || (entry.Path.endsWith(u'/') && path.startsWith(entry.Path));
        };
        const auto listed = [&covers](const QString &path, int state) {
            for (const TNoEffect &entry : NoEffects())
                if (covers(entry, path) && entry.States.test(size_t(state)))
                    return true;
            return false;
        };
        const auto any = [&covers](const TNoEffect &entry, const QSet<QString> &paths) {
            return std::any_of(paths.cbegin(), paths.cend(), [&](const QString &path) { return covers(entry, path); });
        };
        for (const auto &[state, paths] : NoEffectIn)
            for (const QString &path : paths)
                if (!listed(path, state))
                    failures << path + QStringLiteral(" [") + stateName(state) + QStringLiteral("]: no effect a user could see");
        for (const TNoEffect &entry : NoEffects()) {
            const QString window = entry.Path.section(u'/', 0, 0);
            if (!WalkedIn.count(window))
                continue;
            bool met = false;
            for (int state : WalkedIn.at(window)) {
                if (!entry.States.test(size_t(state)))
                    continue;
                if (EffectIn[state].contains(entry.Path))
                    failures << entry.Path + QStringLiteral(" [") + stateName(state)
                                    + QStringLiteral("]: has an effect now: take it off its list");
                met = met || any(entry, NoEffectIn[state]) || any(entry, EffectIn[state])
                      || any(entry, UnavailableIn[state]);
            }
            bool walkedThere = false;
            for (int state : WalkedIn.at(window))
                walkedThere = walkedThere || entry.States.test(size_t(state));
            if (walkedThere && !met)
                failures << entry.Path + QStringLiteral(": is gone: take it off its list");
        }
        for (const QString &path : EndsProgram)
            if (GivenPaths.contains(path) && !Ended.contains(path))
                failures << path + QStringLiteral(": did not end the program");
        failures.removeDuplicates();
        failures.sort();
        EXPECT_TRUE(failures.isEmpty()) << failures.size() << " commands:\n" << failures.join(u'\n').toStdString();
        EXPECT_TRUE(Gone.isEmpty()) << "commands that went away during the walk:\n"
                                    << Gone.join(u'\n').toStdString();
        QStringList unavailable;
        for (const auto &[state, paths] : UnavailableIn)
            for (const QString &path : paths)
                unavailable << path + QStringLiteral(" [") + stateName(state) + u']';
        EXPECT_GT(Given, share * double(unavailable.size())) << unavailable.join(u'\n').toStdString();
    }

    // Walks the windows, then checks: the windows the test must reach too.
    void WalkAll(const QList<TWalkedWindow> &windows, double share = 2)
    {
        for (const TWalkedWindow &walked : windows)
            Walk(walked);
        const QString test = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        const auto reach = MustReach.find(test);
        EXPECT_NE(reach, MustReach.end()) << "no windows to reach for " << test.toStdString();
        Check(reach != MustReach.end() ? reach->second : QStringList(), share);
    }

    TWalkPresenter Presenter;
    TWalkGuard Guard;
    std::unique_ptr<TSeer> FSeer;
    QStringList Walked, Faults, Gone, Ended;
    // What each command did, by the state it was given in (TWalkState::Bit).
    std::map<int, QSet<QString>> NoEffectIn, EffectIn, UnavailableIn;
    // The states each window was walked in, by its name.
    std::map<QString, std::set<int>> WalkedIn;
    // The windows walked (WindowKey).
    QSet<QString> Reached, GivenPaths;
    int Given = 0;
    QTemporaryDir Pristine;
    int FHalts = 0;
    bool FRestart = false;
    TWalkState FState;
    std::function<void()> FReady;
};

// The windows of the names.
QList<TWalkedWindow> Named(const QList<TWalkedWindow> &windows, const QStringList &names)
{
    QList<TWalkedWindow> chosen;
    for (const TWalkedWindow &walked : windows)
        if (names.contains(walked.Name))
            chosen << walked;
    EXPECT_EQ(chosen.size(), names.size());
    return chosen;
}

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
    // A window that goes to the task bar is gone from sight, as a user sees
    // it, though it still counts as shown.
    Form()->window()->showMinimized();
    Settle();
    const QStringList minimised = first.Changes(FSeer->See());
    EXPECT_TRUE(minimised.contains(QStringLiteral("window changed: ") + WindowName(Form()->window())))
        << minimised.join(u'\n').toStdString();
    Form()->window()->showNormal();
    Settle();
    EXPECT_TRUE(first.Changes(FSeer->See()).isEmpty()) << first.Changes(FSeer->See()).join(u'\n').toStdString();
    Main()->ShowStartupWindow(StartupWindows().Stats);
    Settle();
    EXPECT_FALSE(first.Changes(FSeer->See()).isEmpty());
}

// Reading an HTML text waits for its page, and what the program runs
// meanwhile may delete widgets and windows or change them: the check sees
// the windows as they are after all the waiting, and never touches a widget
// that went meanwhile.
TEST_F(CommandWalk, SeesTheWindowsAsTheyAreAfterWhatRunsWhileAPageIsRead)
{
    FreshStart();
    ASSERT_TRUE(W().Web(1) && W().Web(1)->HasDocument());
    // A label after the article's text in the element window, and a window
    // of its own.
    QPointer<QLabel> label = new QLabel(QStringLiteral("Going"), Form());
    label->show();
    QPointer<QWidget> other = new QWidget;
    other->setObjectName(QStringLiteral("Going"));
    other->show();
    Settle();
    QWidget *window = Form()->window();
    const QString title = window->windowTitle();
    bool ran = false;
    QTimer::singleShot(0, window, [&] {
        ran = true;
        delete label.data();
        delete other.data();
        window->setWindowTitle(title + QStringLiteral(" (changed)"));
    });
    const TSeen seen = FSeer->See();
    EXPECT_TRUE(ran) << "nothing ran while the page was read";
    EXPECT_FALSE(label);
    EXPECT_FALSE(other);
    for (const QString &name : seen.Windows)
        EXPECT_FALSE(name.contains(QStringLiteral("Going"))) << name.toStdString();
    EXPECT_TRUE(seen.Windows.contains(WindowName(window))) << seen.Windows.join(u'\n').toStdString();
    Settle();
    EXPECT_TRUE(seen.Changes(FSeer->See()).isEmpty()) << seen.Changes(FSeer->See()).join(u'\n').toStdString();
    window->setWindowTitle(title);
}

TEST_F(CommandWalk, TreeAndBrowser)
{
    QList<TWalkedWindow> windows;
    for (const TWalkedWindow &walked : Windows())
        if (walked.Name == QLatin1String("KnowledgeTree") || walked.Name == QLatin1String("Browser"))
            windows << walked;
    WalkAll(windows);
}

// The walks of every command, window by window.
TEST_F(CommandWalk, MainAndElementWindow)
{
    QList<TWalkedWindow> windows;
    for (const TWalkedWindow &walked : Windows())
        if (walked.Name == QLatin1String("Main") || walked.Name == QLatin1String("ElementWindow"))
            windows << walked;
    WalkAll(windows);
}

TEST_F(CommandWalk, RegistryWindows)
{
    WalkAll(RegistryWindows());
}

TEST_F(CommandWalk, ToolWindows)
{
    QList<TWalkedWindow> windows;
    for (const TWalkedWindow &walked : Windows())
        if (!QStringList{"Main", "ElementWindow", "KnowledgeTree", "Browser", "TemplateWindow"}.contains(walked.Name))
            windows << walked;
    WalkAll(windows);
}

TEST_F(CommandWalk, TemplateWindow)
{
    QList<TWalkedWindow> windows;
    for (const TWalkedWindow &walked : Windows())
        if (walked.Name == QLatin1String("TemplateWindow"))
            windows << walked;
    // A template never learns: the learning, navigation and repetition
    // commands of the element window are disabled there.
    WalkAll(windows, 0.5);
}

// The windows that commands open, walked when the command opens them.
TEST_F(CommandWalk, OpenedDialogs)
{
    WalkAll(Named(OpenedWindows(), {"PriorityDlg", "ItemPriorityDlg", "ElParamDlg", "CommanderDlg", "PostponeDlg",
                                    "MercyForm", "MercyOptions", "RepSortDlg", "TargetDlg", "RecoveryDialog",
                                    "ConceptMapForm", "FileBrowser"}));
}

TEST_F(CommandWalk, OpenedDialogsOfTools)
{
    WalkAll(Named(OpenedWindows(), {"ScriptEditor", "RepSimDlg", "SleepGraph", "ThemeTestDlg", "FAQDlg", "ChoicesDlg"}));
}

// The import dialogs work on what the walk's home holds: a page and a
// picture beside the collection (file: addresses, nothing from the network),
// shown in the article too; the file of questions and answers; and a Maildir
// folder where the mail program import's local store looks for the mail
// programs' folders ($XDG_DATA_HOME/local-mail, as KMail keeps it), with more
// messages than the commands that remove one.
TEST_F(CommandWalk, OpenedImportDialogs)
{
    const QTemporaryDir data;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const bool hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const auto restore = qScopeGuard([&] {
        if (hadData)
            qputenv("XDG_DATA_HOME", oldData);
        else
            qunsetenv("XDG_DATA_HOME");
    });
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    };
    for (const char *folder : {"inbox", "archive"})
        for (const char *sub : {"cur", "new", "tmp"})
            QDir().mkpath(data.filePath(QStringLiteral("local-mail/%1/%2").arg(QLatin1String(folder), QLatin1String(sub))));
    for (int n = 1; n <= 5; ++n)
        write(data.filePath(QStringLiteral("local-mail/inbox/cur/17650000%1.walk:2,S").arg(n)),
              QStringLiteral("From: Ann Reader <ann@example.org>\r\nTo: learner@example.org\r\n"
                             "Subject: Review number %1\r\nDate: Mon, 14 Dec 2026 09:0%1:00 +0000\r\n"
                             "Message-ID: <%1@example.org>\r\n\r\nReviews keep memories alive (%1).\r\n")
                  .arg(n)
                  .toUtf8());

    StartProgram();
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(Collections.filePath(QStringLiteral("Picture.png"))));
    const QString pictureAddress = QUrl::fromLocalFile(Collections.filePath(QStringLiteral("Picture.png"))).toString();
    write(Collections.filePath(QStringLiteral("Page.htm")),
          QStringLiteral("<html><head><title>Reading with pictures</title></head><body>"
                         "<p>Pictures help the reader remember.</p><img src=\"%1\" width=\"32\" height=\"24\" alt=\"Green\">"
                         "</body></html>")
              .arg(pictureAddress)
              .toUtf8());
    // The article shows the picture (the element window shows another
    // element while the article changes).
    W().NewElement(Topics.first());
    Settle();
    {
        TDatabase &db = *Db();
        auto d = NewComponentData(&db);
        d->Load(Article);
        d->SetTextItem(1, db.TextRegistryExt()->SaveHTML(
                              QStringLiteral("<p>Incremental reading turns articles into questions.</p>"
                                             "<p>Extracts become clozes, and clozes become knowledge.</p>"
                                             "<p><img src=\"%1\" width=\"32\" height=\"24\" alt=\"Green\"></p>")
                                  .arg(pictureAddress)));
        d->SetModified(true);
        d->Save(Article);
        d->DisposeData();
    }
    Free();
    copyTree(Collections.path(), Pristine.filePath(QStringLiteral("collections")));
    copyTree(Program.path(), Pristine.filePath(QStringLiteral("program")));
    QList<TWalkedWindow> dialogs =
        Named(OpenedWindows(), {"RotateForm", "TWebDlg", "TImgDown", "ImportTXTDlg", "InputDlg", "ImportMailDlg"});
    // The web import's commands are given on the page open in the program's
    // browser, the article list in sight: a command that closed the page
    // opens it again and the dialog lists it again.
    for (TWalkedWindow &dialog : dialogs)
        if (dialog.Name == QLatin1String("TWebDlg"))
            dialog.Ready = [page = Collections.filePath(QStringLiteral("Page.htm"))] {
                TWebDlg *web = nullptr;
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *shown = dynamic_cast<TWebDlg *>(w); shown && shown->isVisible())
                        web = shown;
                if (!web)
                    return;
                if (web->PageControl->currentIndex() != 0) {
                    web->PageControl->setCurrentIndex(0);
                    Settle();
                }
                if (web->ListBox1->count() == 0) {
                    const QString address = QUrl::fromLocalFile(page).toString();
                    const QList<TBrowserDocument *> open = OpenBrowserDocuments();
                    if (std::none_of(open.cbegin(), open.cend(),
                                     [&](TBrowserDocument *d) { return d && d->Address() == address; }))
                        OpenInWebBrowser(address, true);
                    TIEs.clear();
                    web->FillDocumentList(web->TheFilter->ItemIndex());
                    Settle();
                }
            };
    // The text import's file box opens in the collection's folder of texts,
    // which the user lets it create when it is missing.
    for (TWalkedWindow &dialog : dialogs)
        if (dialog.Name == QLatin1String("ImportTXTDlg"))
            dialog.Answer = [file = dialog.Answer](QDialog *d) {
                if (auto *yes = d->findChild<QAbstractButton *>(QStringLiteral("Yes")))
                    yes->click();
                else if (file)
                    file(d);
            };
    WalkAll(dialogs);
}

TEST_F(CommandWalk, OpenedToolWindows)
{
    WalkAll(Named(OpenedWindows(), {"MyFindDlg", "MyReplaceDlg", "Workload", "RepHistoryForm", "MemForm",
                                    "WebBrowser", "SecondTree"}));
    // The web browser's commands are the tool buttons of its row.
    for (const char *command : {"WebBrowser/BackBtn", "WebBrowser/ForwardBtn", "WebBrowser/ReloadBtn",
                                "WebBrowser/CloseTabBtn"})
        EXPECT_TRUE(GivenPaths.contains(QLatin1String(command))) << command << " was not given";
}

// The browsers that commands open, on lists their commands act on: three
// more articles speak of reading, one of them memorized, and the queue holds
// them beside the items and the article, so that the queue's articles (the
// subset browser) and the elements holding the article's selected word (the
// search browser) are four; the branch browser on the first topic's branch.
TEST_F(CommandWalk, OpenedBrowsers)
{
    StartProgram();
    {
        TDatabase &db = *Db();
        QList<int> readings;
        for (const char *text : {"Reading aloud slows the reader down.", "Reading in short sessions helps the memory.",
                                 "Skimming is reading for the gist."})
            readings << GiveTexts(db.AddNewElement(-1, 1, dmOnNode, etTopic), {QString::fromLatin1(text)});
        db.Memorize(readings.first());
        for (int e : std::as_const(readings))
            Queue.Add(e, Unique);
    }
    Free();
    copyTree(Collections.path(), Pristine.filePath(QStringLiteral("collections")));
    copyTree(Program.path(), Pristine.filePath(QStringLiteral("program")));
    // A child of a subset browser takes the place of its list: before each
    // command the browser shows again the elements it opened on. Its process
    // menu pops up as on the queue browser, for the browser.
    const QTemporaryDir lists;
    QList<TWalkedWindow> browsers = Named(OpenedWindows(), {"SubsetBrowser", "SearchBrowser", "BranchBrowser"});
    const auto process = Named(Windows(), {"Browser"}).value(0).Popups;
    for (TWalkedWindow &browser : browsers) {
        browser.Popups = process;
        struct TOpenedOn {
            QPointer<TBrowser> Browser;
            QList<int> Elements;
        };
        const auto elements = [](const TBrowser &b) {
            QList<int> list;
            for (int row = 1; row <= b.BrowserSize(); ++row)
                list << b.GetElement(row);
            std::sort(list.begin(), list.end());
            return list;
        };
        browser.Ready = [elements, file = lists.filePath(browser.Name + QStringLiteral(".sub")),
                         opened = std::make_shared<TOpenedOn>()] {
            TBrowser *shown = nullptr;
            for (QWidget *w : VisibleWindows())
                if (WindowKey(w) == QLatin1String("Browser:Subset"))
                    shown = qobject_cast<TBrowser *>(w);
            if (!shown)
                return;
            if (opened->Browser != shown) {
                opened->Browser = shown;
                opened->Elements = elements(*shown);
                TQueue list(QString(), InMemory);
                for (int row = 1; row <= shown->BrowserSize(); ++row)
                    list.Add(shown->GetElement(row), NotUnique);
                list.SaveToFile(file);
            } else if (elements(*shown) != opened->Elements) {
                shown->NewBrowser(file);
                Settle();
            }
        };
    }
    WalkAll(browsers);
}

// The walks of the other levels, the simplified interface and the other
// kinds of element, outside learning and during it. Those still disabled run
// by hand (--gtest_also_run_disabled_tests): what they find is not sorted yet
// into faults and commands that do nothing by design.

// The element window's commands on each kind of element, as it is shown and
// as Learn shows it, at each level: the states of the kinds named.
QList<TWalkState> States(std::initializer_list<TWalkElement> elements, std::initializer_list<int> levels,
                         bool translated = false)
{
    QList<TWalkState> states;
    for (int level : levels)
        for (TWalkElement element : elements)
            for (bool learning : {false, true})
                states << TWalkState{element, learning, level, translated};
    return states;
}

// The windows at another level or with a translated interface.
QList<TWalkedWindow> InState(QList<TWalkedWindow> windows, const TWalkState &state)
{
    for (TWalkedWindow &walked : windows)
        walked.State = state;
    return windows;
}

// The element window at Beginner and at Basic: every command shown there on
// the article, and those of the element and of learning on the item; the
// tree and the queue browser. A test for each level, so that the two can
// run in shards of their own.
QList<TWalkedWindow> LowerLevel(const std::function<QList<TWalkedWindow>(const QList<TWalkState> &)> &elementWindows,
                                const QList<TWalkedWindow> &windows, int level)
{
    QList<TWalkedWindow> walked =
        elementWindows({TWalkState{weArticle, false, level}, TWalkState{weItem, false, level}, TWalkState{weItem, true, level}});
    walked << InState(Named(windows, {"KnowledgeTree", "Browser"}), TWalkState{weArticle, false, level});
    return walked;
}

TEST_F(CommandWalk, BeginnerLevel)
{
    WalkAll(LowerLevel([this](const QList<TWalkState> &states) { return ElementWindows(states); }, Windows(), levBeginner));
}

TEST_F(CommandWalk, BasicLevel)
{
    WalkAll(LowerLevel([this](const QList<TWalkState> &states) { return ElementWindows(states); }, Windows(), levBasic));
}

TEST_F(CommandWalk, MiddleLevel)
{
    QList<TWalkedWindow> windows = ElementWindows(
        {TWalkState{weArticle, false, levMiddle}, TWalkState{weItem, false, levMiddle}, TWalkState{weItem, true, levMiddle}});
    windows << InState(Named(Windows(), {"KnowledgeTree", "Browser"}), TWalkState{weArticle, false, levMiddle});
    WalkAll(windows);
}

// Below Middle a translated interface is simplified: the element window,
// the tree, the browser and a registry window as they are then (what their
// commands do not do there: WalkLists.cpp, "At the lower levels and in the
// simplified interface" and "At Beginner and Basic").
TEST_F(CommandWalk, SimplifiedInterface)
{
    const TWalkState simplified{weArticle, false, levBasic, true};
    QList<TWalkedWindow> windows =
        ElementWindows({simplified, TWalkState{weItem, false, levBasic, true}, TWalkState{weItem, true, levBasic, true}});
    // The simplified interface pops up no component menu: its entries are
    // given as the walk finds them.
    for (TWalkedWindow &window : windows)
        window.Popups.removeIf([](const auto &popup) { return popup.first == QLatin1String("ComponentMenu"); });
    windows << InState(Named(Windows(), {"KnowledgeTree", "Browser"}), simplified);
    windows << InState(Named(RegistryWindows(), {"Registry1"}), simplified);
    WalkAll(windows);
}

// No collection open: the main window and the empty element window, at
// Professional, where every command shows.
TEST_F(CommandWalk, NoCollectionOpen)
{
    const TWalkState closed{weArticle, false, levProfessional, false, true};
    QList<TWalkedWindow> windows;
    for (TWalkedWindow &main : InState(Named(Windows(), {"Main"}), closed)) {
        // A collection that a command opened is closed again.
        main.Ready = [this] { CloseCollection(); };
        windows << main;
    }
    windows << ElementWindows({closed});
    WalkAll(windows, 0.2);
}

// The element window on the other kinds of element, outside learning and
// during it (what their commands do not do: WalkLists.cpp, "On items, media,
// scripts and tasks").
TEST_F(CommandWalk, ElementWindowOnItems)
{
    WalkAll(ElementWindows(States({weItem, weCloze}, {levProfessional})));
}

TEST_F(CommandWalk, ElementWindowOnMedia)
{
    WalkAll(ElementWindows(States({wePicture, weSound, weVideo}, {levProfessional})));
}

TEST_F(CommandWalk, ElementWindowOnScriptsAndTasks)
{
    QList<TWalkState> states = States({weScript, weTask}, {levProfessional});
    states << TWalkState{weArticle, true};
    WalkAll(ElementWindows(states));
}

} // namespace
