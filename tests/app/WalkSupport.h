#pragma once
// What the walks over the program's commands share: finding the commands a
// window shows (the entries of its menus and its buttons), answering the
// boxes they open, keeping the program away from the desktop and the
// network, and seeing what a command changed that a user could see.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QAction;
class QDialog;
class QMenu;
class QWidget;

// ---- The commands of a window ----

// One command a window shows: an entry of one of its menus, reached through
// the menus listed (outermost first), or a button.
struct TCommand {
    QString Path; // "window/menu/.../entry"
    QList<QPointer<QMenu>> Menus;
    QPointer<QAction> Action;
    QPointer<QAbstractButton> Button;
    // The bar or button that shows the menus.
    QPointer<QWidget> Via;
    // Something of the program's own runs when the command is given.
    bool Handled = false;
    // The entry is one of a menu that the user never sees (a menu of keys
    // only, or a menu of a hidden bar entry).
    bool Hidden = false;

    // Opens the menus on the way as a user does (their opening handlers
    // run) and tells whether the command is shown and enabled now (an entry
    // of keys only: whether its key works, that is, it is enabled).
    bool Available() const;
    // Gives the command: the entry is triggered, the button clicked.
    void Give() const;
};

// The object name of a command (its caption without "&" when it has none).
QString CommandName(const QObject *object, const QString &text);

// Collects the commands a window shows: the entries of its menus (submenus
// and context menus included; menus filled when they open are filled first),
// the buttons of its bars and every push button. Windows inside the window
// that are windows of their own (a template window in a registry window) are
// left out. Menus already walked once are not walked again.
class TCommandFinder {
public:
    // The tool buttons that the window itself holds, outside its bars, are
    // commands too ("window/button"): set for a window whose commands are a
    // row of tool buttons (the program's web browser: Back, Forward, Reload,
    // Close tab). Unset, such buttons are left out.
    bool ToolButtons = false;

    QList<TCommand> Commands(const QString &name, QWidget *window);
    // The entries of one menu (a pop-up menu the window showed).
    QList<TCommand> MenuCommands(const QString &path, QMenu *menu);
    // Forgets the menus walked so far.
    void Reset() { FVisited.clear(); }

private:
    void menu(const QString &path, QMenu *menu, QList<QPointer<QMenu>> chain, bool hidden);
    void action(const QString &path, QAction *action, QMenu *owner, const QList<QPointer<QMenu>> &chain, bool hidden);
    void button(const QString &path, QAbstractButton *button);
    bool inside(const QWidget *widget) const;

    QWidget *FWindow = nullptr;
    QWidget *FVia = nullptr;
    QSet<QMenu *> FVisited;
    QSet<QAbstractButton *> FButtons;
    QSet<QAction *> FActions;
    QList<TCommand> FFound;
};

// ---- Boxes ----

// The presenter of the walks: every modal window is shown, looked at and
// closed as a user who does not want to go on closes it: with its Cancel
// button, else its No, else with Escape. A window that Visit takes is given
// to it instead (the window under walk); Visit is offered the windows shown
// until it takes one, and while it looks at that one the windows it opens
// are answered the same way (unless it sets Visit again for one of them).
class TWalkPresenter {
public:
    TWalkPresenter();
    ~TWalkPresenter();
    TWalkPresenter(const TWalkPresenter &) = delete;
    TWalkPresenter &operator=(const TWalkPresenter &) = delete;

    // Takes a window: true when Visit took it (it has been closed after).
    std::function<bool(QDialog *)> Visit;
    // Boxes shown so far, their titles and texts, and the names of the
    // windows (WindowKey).
    int Shown = 0;
    QStringList Texts;
    QStringList Keys;
    // A new command: the count of boxes in a row starts again.
    void NewCommand() { FInRow = 0; }

private:
    int answer(QDialog *dialog);
    int FInRow = 0;
    std::function<int(QDialog *)> FPrevious;
};

// Closes a box the way the presenter does.
void DeclineBox(QDialog *dialog);

// ---- Away from the desktop and the network ----

// While it lives: pages of the program's browser reach no address outside
// the computer (each one asked for is counted), other downloads go through a
// proxy that does not exist, the desktop's mail program and wallpaper
// setter are stand-ins that count, and menus and modal windows shown outside
// the presenter are counted and closed (a menu's or a window's own event
// loop would otherwise wait for a user).
class TWalkGuard : public QObject {
    Q_OBJECT
public:
    TWalkGuard();
    ~TWalkGuard() override;

    int WebRequests = 0;
    int Mails = 0;
    int Wallpapers = 0;
    int MenusShown = 0;
    // Modal windows that were shown with a loop of their own, not through the
    // presenter (their titles).
    QStringList OwnLoops;
    // Menus shown are closed again right away (not while a walk looks at a
    // pop-up menu).
    bool CloseMenus = true;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TPrivate;
    TPrivate *D;
};

// ---- What a user could see ----

// Where the program keeps things: folders whose files count, the status bar,
// and the counts of what went outside.
struct TSeenSources {
    QStringList Folders;
    std::function<int()> Outside;   // addresses, programs, mails, pages asked for
    std::function<int()> Boxes;     // boxes shown
    std::function<int()> Menus;     // menus popped up
    std::function<QString()> Status; // the status bar's hint
    std::function<QByteArray()> Memory; // settings and collection header in memory
};

// What a user could see of the program at one moment.
struct TSeen {
    QStringList Windows;          // the visible top-level windows
    QMap<QString, QByteArray> Looks; // each visible window's look
    // Under QV_WALK_TRACE: each window's look widget by widget, to tell
    // which part of a changed window changed.
    QMap<QString, QStringList> LookParts;
    int Boxes = 0;
    int Menus = 0;
    int Outside = 0;
    QMap<QString, QByteArray> Files; // path -> content hash
    QByteArray Clipboard;
    // Times something was put on the clipboard (the same text again too).
    int ClipboardWrites = 0;
    QString Status;
    QString Focus;
    QByteArray Memory;

    // What changed from this to later, by kind ("window", "box", "files" ...),
    // with the window or file that changed; empty when nothing did.
    QStringList Changes(const TSeen &later) const;
};

// Sees what a user could see. The look of a window is every visible
// widget's state that shows (texts, checks, values, selections, the rows of
// lists and trees, HTML texts, the entries of menus with their check and
// enabled states), hashed; under QV_WALK_TRACE each widget's share of it is
// listed too.
class TSeer {
public:
    explicit TSeer(TSeenSources sources);
    ~TSeer();
    TSeer(const TSeer &) = delete;
    TSeer &operator=(const TSeer &) = delete;
    TSeen See();

private:
    TSeenSources FSources;
    int FClipboardWrites = 0;
    QMetaObject::Connection FClipboardWatch;
    // Content hashes by path, kept while size and modification time stay.
    struct TFileKey {
        qint64 Size = -1;
        qint64 Time = 0;
        QByteArray Hash;
    };
    QHash<QString, TFileKey> FFiles;
};

// The name of an object's class (of the program's own classes too, which
// do not all tell Qt theirs).
QString ClassName(const QObject *object);
// A name of a top-level window for messages.
QString WindowName(const QWidget *window);
// What the walks call a window: its object name, with the kind of window
// where one window of the program comes in kinds (an element browser's list,
// the second knowledge tree, a registry window): "Browser:Subset",
// "Contents:Second", "RegistryForm:3".
QString WindowKey(const QWidget *window);
// The top-level windows that are visible now (menus apart).
QList<QWidget *> VisibleWindows();
// The same, each held: closing or hiding one runs the program's handlers,
// which may close and delete others of the list (a window gone is null).
QList<QPointer<QWidget>> HeldVisibleWindows();

// Closes the editors open in the lists and trees of the windows as a user
// who does not want to go on closes them: with Escape.
void CloseItemEditors();

// Lets the posted work run until nothing is left: events, deferred deletes,
// loading pages of the program's browser and a running script. A page or a
// script that does not end within its bound fails the test, named: what it
// did later would be taken for the next command's work.
void Settle();

// Lets events run until done() holds, for at most the time given; when the
// time runs out the test fails with what was waited for. True when done()
// held. The bounds leave room for a sanitized build that shares the machine
// with others.
bool WaitUntil(const std::function<bool()> &done, const QString &what, int milliseconds = 30000);
