#include "WalkSupport.h"

#include "components/scripts/ScriptInterpreter.h"
#include "components/web/Web.h"
#include "contents/Contents.h"
#include "contents/browser/Browser.h"
#include "registries/window/RegistryForm.h"
#include "exchange/mail/MailSending.h"
#include "platform/Wallpaper.h"
#include "platform/web/WebBridge.h"
#include "platform/widgets/ModalPresenter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QTreeView>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdlib>
#include <iostream>
#include <cxxabi.h>
#include <sys/stat.h>
#include <typeinfo>

#include "platform/widgets/FlowLayout.h"

// ---- The commands of a window ----

namespace {

// QObject keeps the count of a signal's receivers for its subclasses; the
// probe names it so that the walk can read it.
struct TSignalProbe : QObject {
    using QObject::receivers;
};

int receiverCount(const QObject *object, const char *signal)
{
    constexpr auto receivers = &TSignalProbe::receivers;
    return (object->*receivers)(signal);
}

// Qt connects an action's triggered signal to every menu and tool button that
// shows it; a handler of the program's own comes on top.
bool actionHandled(const QAction *action)
{
    int internal = 0;
    for (const QObject *holder : action->associatedObjects())
        if (qobject_cast<const QMenu *>(holder) || qobject_cast<const QToolButton *>(holder))
            ++internal;
    return receiverCount(action, SIGNAL(triggered(bool))) > internal || receiverCount(action, SIGNAL(toggled(bool))) > 0;
}

// The menu of the entries that do not fit a menu bar or a tool bar.
bool overflowMenu(const QMenu *menu)
{
    const QWidget *owner = menu->parentWidget();
    if (!owner)
        return false;
    for (const char *name : {"qt_menubar_ext_button", "qt_toolbar_ext_button"}) {
        const auto *extension = owner->objectName() == QLatin1String(name)
                                    ? qobject_cast<const QToolButton *>(owner)
                                    : owner->findChild<QToolButton *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
        if (extension && extension->menu() == menu)
            return true;
    }
    return false;
}

// A menu that a bar shows through a hidden entry, or none at all.
bool hiddenBarMenu(const QMenu *menu)
{
    for (const QObject *holder : menu->menuAction()->associatedObjects())
        if (const auto *bar = qobject_cast<const QMenuBar *>(holder))
            return !menu->menuAction()->isVisible() || !bar->isVisibleTo(bar->window());
    return false;
}

// The objects of a list, each held so that one deleted meanwhile is seen to
// be gone: what the walk runs between taking the list and using an object
// (the program's handlers, an event loop) may delete any of them.
template <class T>
QList<QPointer<T>> held(const QList<T *> &objects)
{
    QList<QPointer<T>> list;
    list.reserve(objects.size());
    for (T *o : objects)
        list << o;
    return list;
}

bool isBar(const QWidget *widget)
{
    static const QRegularExpression barName(QStringLiteral("(Bar|Panel|bar)$"));
    return qobject_cast<const QToolBar *>(widget) || dynamic_cast<TFlowLayout *>(widget->layout())
           || barName.match(widget->objectName()).hasMatch();
}

} // namespace

QString CommandName(const QObject *object, const QString &text)
{
    if (!object->objectName().isEmpty())
        return object->objectName();
    QString shown = text;
    return shown.remove(QLatin1Char('&')).trimmed();
}

bool TCommand::Available() const
{
    for (const QPointer<QMenu> &m : Menus) {
        if (!m)
            return false;
        Q_EMIT m->aboutToShow();
    }
    // The key of an entry of keys only works whatever the menus it sits in
    // show.
    if (Hidden)
        return Action && Action->isEnabled();
    for (const QPointer<QMenu> &m : Menus)
        if (!m || !m->isEnabled() || !m->menuAction()->isEnabled() || !m->menuAction()->isVisible())
            return false;
    if (Button && (!Button->isVisible() || !Button->isEnabled()))
        return false;
    if (Via && (!Via->isVisible() || !Via->isEnabled()))
        return false;
    if (Action)
        return Action->isVisible() && Action->isEnabled();
    return Button != nullptr;
}

void TCommand::Give() const
{
    if (Button)
        Button->click();
    else if (Action)
        Action->trigger();
}

bool TCommandFinder::inside(const QWidget *widget) const
{
    // A window of its own inside the window (a template window, say) is
    // walked as that window.
    for (const QWidget *w = widget->parentWidget(); w && w != FWindow; w = w->parentWidget())
        if (w->inherits("TElWindForm"))
            return false;
    return true;
}

QList<TCommand> TCommandFinder::Commands(const QString &name, QWidget *window)
{
    FWindow = window;
    FFound.clear();
    FButtons.clear();
    FActions.clear();
    // The menus that are no submenu of another menu of the window. The
    // menus and their entries are held: a menu's opening handlers may build
    // it, or another one, anew.
    QList<QPointer<QMenu>> menus;
    for (QMenu *m : window->findChildren<QMenu *>())
        if (inside(m))
            menus << m;
    QSet<QMenu *> submenus;
    for (QMenu *m : std::as_const(menus))
        for (QAction *a : m->actions())
            if (a->menu())
                submenus.insert(a->menu());
    for (QMenuBar *bar : window->findChildren<QMenuBar *>())
        if (inside(bar))
            for (const QPointer<QAction> &a : held(bar->actions()))
                if (QMenu *m = a ? a->menu() : nullptr; m && a->isVisible()) {
                    FVia = bar;
                    menu(name + u'/' + CommandName(m, m->title()), m, {}, !bar->isVisibleTo(window));
                    FVia = nullptr;
                }
    for (const QPointer<QMenu> &m : std::as_const(menus))
        // A bar's overflow menu repeats entries of the bar, walked there.
        if (m && !submenus.contains(m) && !overflowMenu(m))
            menu(name + u'/' + CommandName(m, m->title()), m, {}, hiddenBarMenu(m));
    for (QWidget *bar : window->findChildren<QWidget *>())
        if (isBar(bar) && inside(bar))
            for (QAbstractButton *b : bar->findChildren<QAbstractButton *>())
                // The arrows a tab bar shows when its tabs do not fit are a
                // part of the tab bar, shown and hidden as its width asks.
                if (b->isVisibleTo(bar) && inside(b) && !qobject_cast<QTabBar *>(b->parentWidget()))
                    button(name + u'/' + bar->objectName(), b);
    if (ToolButtons)
        for (QToolButton *b : window->findChildren<QToolButton *>())
            if (b->parentWidget() == window && b->isVisibleTo(window) && !b->objectName().isEmpty()
                && !b->objectName().startsWith(QLatin1String("qt_")))
                button(name, b);
    // Push buttons anywhere: the commands of dialogs.
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->isVisibleTo(window) && inside(b) && !b->objectName().startsWith(QLatin1String("qt_")))
            button(name, b);
    return FFound;
}

QList<TCommand> TCommandFinder::MenuCommands(const QString &path, QMenu *m)
{
    FWindow = m;
    FFound.clear();
    menu(path, m, {}, false);
    return FFound;
}

void TCommandFinder::menu(const QString &path, QMenu *m, QList<QPointer<QMenu>> chain, bool hidden)
{
    if (FVisited.contains(m))
        return;
    FVisited.insert(m);
    // Menus filled when they open are filled first.
    Q_EMIT m->aboutToShow();
    chain << m;
    const QPointer<QMenu> alive(m);
    for (const QPointer<QAction> &a : held(m->actions()))
        if (alive && a)
            action(path, a, m, chain, hidden);
}

void TCommandFinder::action(const QString &path, QAction *a, QMenu *owner, const QList<QPointer<QMenu>> &chain,
                            bool hidden)
{
    if (a->isSeparator() || !a->isVisible())
        return;
    // A control that a menu shows (a bar's box in the bar's overflow menu) is
    // set as the control in the bar is, not given as a command.
    if (qobject_cast<QWidgetAction *>(a))
        return;
    // An entry that two menus share is one command.
    if (!a->menu() && FActions.contains(a))
        return;
    FActions.insert(a);
    const QString here = path + u'/' + CommandName(a, a->text());
    if (QMenu *submenu = a->menu()) {
        menu(here, submenu, chain, hidden);
        return;
    }
    TCommand c;
    c.Path = here;
    c.Menus = chain;
    c.Action = a;
    c.Via = FVia;
    c.Hidden = hidden;
    c.Handled = actionHandled(a) || (owner && receiverCount(owner, SIGNAL(triggered(QAction *))) > 0)
                || (a->actionGroup() && receiverCount(a->actionGroup(), SIGNAL(triggered(QAction *))) > 0);
    FFound << c;
}

void TCommandFinder::button(const QString &path, QAbstractButton *b)
{
    if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b) || FButtons.contains(b))
        return;
    FButtons.insert(b);
    const QString here = path + u'/' + CommandName(b, b->text());
    auto *tool = qobject_cast<QToolButton *>(b);
    if (tool && tool->menu()) {
        // The entries of a button's menu are reached through the button.
        FVia = b;
        menu(here, tool->menu(), {}, false);
        FVia = nullptr;
        if (receiverCount(b, SIGNAL(clicked(bool))) == 0 && receiverCount(b, SIGNAL(pressed())) == 0)
            return;
    }
    TCommand c;
    c.Button = b;
    if (tool && tool->defaultAction()) {
        c.Action = tool->defaultAction();
        c.Path = path + u'/' + CommandName(c.Action, c.Action->text());
        c.Handled = actionHandled(c.Action);
        FFound << c;
        return;
    }
    c.Path = here;
    const auto *box = qobject_cast<const QDialogButtonBox *>(b->parentWidget());
    c.Handled = receiverCount(b, SIGNAL(clicked(bool))) > 0 || receiverCount(b, SIGNAL(clicked())) > 0
                || receiverCount(b, SIGNAL(pressed())) > 0 || receiverCount(b, SIGNAL(released())) > 0
                || receiverCount(b, SIGNAL(toggled(bool))) > 0
                || (tool && receiverCount(tool, SIGNAL(triggered(QAction *))) > 0)
                || (box
                    && (receiverCount(box, SIGNAL(clicked(QAbstractButton *))) > 0
                        || receiverCount(box, SIGNAL(accepted())) > 0 || receiverCount(box, SIGNAL(rejected())) > 0))
                || (qobject_cast<QPushButton *>(b) && static_cast<QPushButton *>(b)->isDefault()
                    && qobject_cast<QDialog *>(b->window()));
    FFound << c;
}

// ---- Boxes ----

namespace {
// Marks the windows the presenter shows.
const char *const PresentedProperty = "qvWalkPresented";
} // namespace

void DeclineBox(QDialog *dialog)
{
    for (const char *name : {"Cancel", "CancelBtn", "CancelButton", "No"}) {
        auto *b = dialog->findChild<QAbstractButton *>(QLatin1String(name));
        if (b && b->isVisible() && b->isEnabled()) {
            b->click();
            break;
        }
    }
    if (auto *box = dialog->findChild<QDialogButtonBox *>(); box && dialog->isVisible())
        for (auto which : {QDialogButtonBox::Cancel, QDialogButtonBox::No, QDialogButtonBox::Close})
            if (QPushButton *b = box->button(which); b && b->isVisible() && b->isEnabled()) {
                b->click();
                break;
            }
    if (dialog->isVisible()) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog, &escape);
    }
    if (dialog->isVisible())
        dialog->reject();
    if (dialog->isVisible())
        dialog->hide();
}

TWalkPresenter::TWalkPresenter()
{
    FPrevious = SetModalHandler([this](QDialog *d) { return answer(d); });
}

TWalkPresenter::~TWalkPresenter()
{
    SetModalHandler(std::move(FPrevious));
}

int TWalkPresenter::answer(QDialog *dialog)
{
    ++Shown;
    // A box that comes back each time it is closed would hold the walk for
    // ever: it ends here, named.
    if (++FInRow > 200) {
        std::cerr << "boxes without end: " << Texts.last().toStdString() << std::endl;
        std::abort();
    }
    QString text = dialog->windowTitle();
    if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("MsgLabel")))
        text += QStringLiteral(": ") + label->text();
    Texts << text;
    dialog->setResult(0);
    dialog->setProperty(PresentedProperty, true);
    // Shown as a modal run shows it: the window is the active modal one, and
    // the rest of the program sees it so.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show(); // runs the window's show handlers, as a real modal run would
    Keys << WindowKey(dialog);
    if (Visit) {
        // While the visit looks at its window, the windows that window opens
        // are answered, unless the visit asks for one of them.
        std::function<bool(QDialog *)> visit = std::move(Visit);
        Visit = nullptr;
        if (visit(dialog)) {
            if (dialog->isVisible())
                DeclineBox(dialog);
            return dialog->result();
        }
        Visit = std::move(visit);
    }
    DeclineBox(dialog);
    return dialog->result();
}

// ---- Away from the desktop and the network ----

namespace {

class TRequestCounter : public QWebEngineUrlRequestInterceptor {
public:
    explicit TRequestCounter(int &count) : FCount(count) {}
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme == QLatin1String("file") || scheme == QLatin1String("data") || scheme == QLatin1String("qrc")
            || scheme == QLatin1String("about") || scheme == QLatin1String("blob") || scheme.startsWith(u"qt"))
            return;
        ++FCount;
        info.block(true);
    }

private:
    int &FCount;
};

class TCountingMail : public TMailProgram {
public:
    explicit TCountingMail(int &count) : FCount(count) {}
    int Send(const TMailMessage &) override
    {
        ++FCount;
        return 0;
    }

private:
    int &FCount;
};

} // namespace

struct TWalkGuard::TPrivate {
    TRequestCounter *Requests = nullptr;
    TCountingMail *Mail = nullptr;
    TMailProgram *OldMail = nullptr;
    QNetworkProxy OldProxy;
};

TWalkGuard::TWalkGuard() : D(new TPrivate)
{
    D->Requests = new TRequestCounter(WebRequests);
    SharedWebProfile()->setUrlRequestInterceptor(D->Requests);
    D->OldProxy = QNetworkProxy::applicationProxy();
    // Nothing listens on the discard port: a download fails at once.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9));
    D->Mail = new TCountingMail(Mails);
    D->OldMail = SetMailProgram(D->Mail);
    SetWallpaperRunner([this](const QStringList &) {
        ++Wallpapers;
        return true;
    });
    qApp->installEventFilter(this);
}

TWalkGuard::~TWalkGuard()
{
    qApp->removeEventFilter(this);
    SetWallpaperRunner(nullptr);
    SetMailProgram(D->OldMail);
    delete D->Mail;
    QNetworkProxy::setApplicationProxy(D->OldProxy);
    SharedWebProfile()->setUrlRequestInterceptor(nullptr);
    delete D->Requests;
    delete D;
}

bool TWalkGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        if (auto *menu = qobject_cast<QMenu *>(watched)) {
            ++MenusShown;
            if (CloseMenus)
                QTimer::singleShot(0, menu, [menu] { menu->hide(); });
        } else if (auto *dialog = qobject_cast<QDialog *>(watched);
                   dialog && dialog->isModal() && !dialog->property(PresentedProperty).toBool()) {
            // QDialog::exec makes the window modal and runs its own loop: the
            // presenter never saw it.
            OwnLoops << WindowName(dialog);
            QTimer::singleShot(0, dialog, [dialog] { DeclineBox(dialog); });
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- What a user could see ----

QString ClassName(const QObject *object)
{
    const char *mangled = typeid(*object).name();
    int status = 0;
    char *plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    std::free(plain);
    return name;
}

QString WindowName(const QWidget *window)
{
    QString name = ClassName(window);
    if (!window->objectName().isEmpty())
        name += u'(' + window->objectName() + u')';
    if (!window->windowTitle().isEmpty())
        name += QStringLiteral(" \"") + window->windowTitle() + u'"';
    return name;
}

QString WindowKey(const QWidget *window)
{
    QString key = window->objectName();
    if (const auto *browser = dynamic_cast<const TBrowser *>(window)) {
        static const char *const kinds[] = {
            "General", "Pending", "Drill", "Neural", "LinkList", "Priority", "Outstanding", "Topic", "Item",
            "Concept", "Article", "Extract", "Sources", "Descendants", "AllTasks", "TopicTasks", "Branch",
            "Dismissed", "Memorized", "Filter", "Leeches", "SemiLeeches", "Subset", "Queue", "Range", "History",
            "Tasklist", "TopPriority"};
        const int kind = browser->TheType;
        key += u':' + (kind >= 0 && kind < int(std::size(kinds)) ? QString::fromLatin1(kinds[kind]) : QString::number(kind));
    } else if (const auto *tree = dynamic_cast<const TContents *>(window); tree && tree->IsSecond())
        key += QStringLiteral(":Second");
    else if (const auto *registry = dynamic_cast<const TRegistryForm *>(window))
        key += u':' + QString::number(int(registry->RegistryType));
    return key;
}

QList<QWidget *> VisibleWindows()
{
    QList<QWidget *> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<QMenu *>(w) && w->windowType() != Qt::ToolTip)
            windows << w;
    return windows;
}

QList<QPointer<QWidget>> HeldVisibleWindows()
{
    return held(VisibleWindows());
}

namespace {

void addModel(QCryptographicHash &h, const QAbstractItemView *view, const QAbstractItemModel *model,
              const QModelIndex &parent, int &budget)
{
    const auto *tree = qobject_cast<const QTreeView *>(view);
    const int rows = model->rowCount(parent), columns = model->columnCount(parent);
    h.addData(QByteArray::number(rows) + ',' + QByteArray::number(columns) + ';');
    for (int r = 0; r < rows && budget > 0; ++r)
        for (int c = 0; c < columns && budget > 0; ++c, --budget) {
            const QModelIndex i = model->index(r, c, parent);
            h.addData(model->data(i, Qt::DisplayRole).toString().toUtf8());
            h.addData(model->data(i, Qt::CheckStateRole).toByteArray());
            if (c == 0 && model->hasChildren(i)) {
                // What a tree shows of a branch: whether it is open.
                if (tree)
                    h.addData(tree->isExpanded(i) ? "+" : "-");
                addModel(h, view, model, i, budget);
            }
        }
}

// Where an entry of a list or tree stands: its row and column under each of
// its parents (the first rows of two branches are two places).
QByteArray place(QModelIndex index)
{
    QByteArray at;
    for (; index.isValid(); index = index.parent())
        at.prepend(QByteArray::number(index.row()) + ',' + QByteArray::number(index.column()) + '/');
    return at;
}

void addActions(QCryptographicHash &h, const QList<QAction *> &actions)
{
    for (const QAction *a : actions)
        // The picture of an entry too, where the program names it by its
        // number (an entry that shows a state by its picture).
        h.addData(QStringLiteral("%1|%2|%3%4%5|%6;")
                      .arg(a->objectName(), a->text())
                      .arg(a->isChecked())
                      .arg(a->isEnabled())
                      .arg(a->isVisible())
                      .arg(a->property("imageIndex").toString())
                      .toUtf8());
}

// What an HTML text of the program's own shows: what it says, how it is
// formatted, what is selected in it and whether it is being edited. Reading
// it waits for its page in an event loop of its own.
QByteArray htmlLook(TWeb *web)
{
    QByteArray look = QByteArray::number(web->Editable);
    try {
        look += web->SourceText(true).toUtf8();
        look += QStringLiteral("sel%1,%2").arg(web->SelStart()).arg(web->SelEnd()).toUtf8();
    } catch (const std::exception &) {
        look += "gone";
    }
    return look;
}

struct THtmlLook {
    QPointer<QWidget> View;
    QByteArray Look;
};

// The looks of the HTML texts that the window shows. While a page is waited
// for, the program's timers and posted work run, and they may delete any
// widget of the window (the window too).
QList<THtmlLook> htmlLooks(QWidget *window)
{
    QList<THtmlLook> looks;
    const QPointer<QWidget> alive(window);
    QList<QPointer<QWidget>> widgets = held(window->findChildren<QWidget *>());
    widgets.prepend(window);
    for (const QPointer<QWidget> &w : std::as_const(widgets)) {
        if (!alive)
            break;
        if (!w || (w != window && (!w->isVisible() || w->isWindow())))
            continue;
        if (auto *web = dynamic_cast<TWeb *>(w.data()); web && web->HasDocument()) {
            QByteArray look = htmlLook(web);
            looks.append({w, std::move(look)});
        }
    }
    return looks;
}

void addWidget(QCryptographicHash &h, QWidget *w, QWidget *window, const QList<THtmlLook> &html)
{
    const QRect g = w == window ? w->geometry() : QRect(w->mapTo(window, QPoint()), w->size());
    h.addData(QStringLiteral("<%1 %2 %3,%4,%5,%6 %7 %8>")
                  .arg(ClassName(w), w->objectName())
                  .arg(g.x())
                  .arg(g.y())
                  .arg(g.width())
                  .arg(g.height())
                  .arg(w->isEnabled())
                  .arg(w->palette().color(w->backgroundRole()).name(QColor::HexArgb))
                  .toUtf8());
    // The mouse pointer the widget shows (a pointer that waits for a target).
    if (w->testAttribute(Qt::WA_SetCursor))
        h.addData("cursor" + QByteArray::number(int(w->cursor().shape())));
    // Whether the widget takes the mouse or lets it through (a component
    // being dragged).
    if (w->testAttribute(Qt::WA_TransparentForMouseEvents))
        h.addData("mouse-through");
    // A window's title, and whether it is minimised: a window that goes to
    // the task bar is out of the user's sight as a hidden one is.
    if (w == window)
        h.addData(w->windowTitle().toUtf8() + (w->isMinimized() ? "minimised" : ""));
    if (auto *l = qobject_cast<QLabel *>(w))
        h.addData(l->text().toUtf8() + QByteArray::number(!l->pixmap().isNull()) + l->font().toString().toUtf8());
    else if (auto *b = qobject_cast<QAbstractButton *>(w))
        h.addData(b->text().toUtf8() + QByteArray::number(b->isChecked()) + QByteArray::number(b->isDown()));
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        h.addData(e->text().toUtf8() + QByteArray::number(e->isReadOnly()));
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        h.addData(t->toHtml().toUtf8() + QByteArray::number(t->isReadOnly()));
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        h.addData(p->toPlainText().toUtf8() + p->font().toString().toUtf8() + QByteArray::number(p->isReadOnly()));
    else if (auto *c = qobject_cast<QComboBox *>(w))
        h.addData(c->currentText().toUtf8() + QByteArray::number(c->currentIndex()) + QByteArray::number(c->count()));
    else if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
        h.addData(s->text().toUtf8());
    else if (auto *s = qobject_cast<QAbstractSlider *>(w))
        h.addData(QByteArray::number(s->value()) + ',' + QByteArray::number(s->minimum()) + ','
                  + QByteArray::number(s->maximum()));
    else if (auto *t = qobject_cast<QTabBar *>(w)) {
        h.addData(QByteArray::number(t->currentIndex()));
        for (int i = 0; i < t->count(); ++i)
            h.addData(t->tabText(i).toUtf8());
    } else if (auto *b = qobject_cast<QProgressBar *>(w))
        h.addData(QByteArray::number(b->value()));
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        h.addData(g->title().toUtf8() + QByteArray::number(g->isChecked()));
    else if (auto *v = qobject_cast<QWebEngineView *>(w)) {
        h.addData(v->url().toString().toUtf8() + v->title().toUtf8());
        const QPointF scrolled = v->page() ? v->page()->scrollPosition() : QPointF();
        h.addData(QStringLiteral("scroll%1,%2").arg(scrolled.x()).arg(scrolled.y()).toUtf8());
        // An HTML text of the program's own, as read before (one that came
        // while the texts were read is not read).
        if (auto *web = dynamic_cast<TWeb *>(v); web && web->HasDocument()) {
            const auto read = std::find_if(html.cbegin(), html.cend(), [w](const THtmlLook &l) { return l.View == w; });
            h.addData(read != html.cend() ? read->Look : QByteArray("unread"));
        }
    }
    if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
        int budget = 2000;
        addModel(h, view, view->model(), view->rootIndex(), budget);
        h.addData('@' + place(view->currentIndex()));
        if (view->selectionModel())
            for (const QModelIndex &i : view->selectionModel()->selectedIndexes())
                h.addData('s' + place(i));
    }
    if (auto *bar = qobject_cast<QMenuBar *>(w))
        addActions(h, bar->actions());
    // Widgets of the program's own that paint themselves (graphs, charts):
    // their picture.
    if (ClassName(w).startsWith(u'T') && w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty() && !w->size().isEmpty()
        && w->size().width() * w->size().height() <= 2000 * 2000 && !qobject_cast<QWebEngineView *>(w)) {
        const QImage picture = w->grab().toImage();
        h.addData(QByteArrayView(reinterpret_cast<const char *>(picture.constBits()), picture.sizeInBytes()));
    }
}

qint64 modified(const QString &path)
{
    struct stat s {};
    if (::lstat(QFile::encodeName(path).constData(), &s) != 0)
        return 0;
    return qint64(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec;
}

} // namespace

namespace {

// The look of a window, its HTML texts as read before (htmlLooks): read
// without a wait. With parts, each widget's share of the look is listed by
// name.
QByteArray windowLook(QWidget *window, QStringList *parts, const QList<THtmlLook> &html)
{
    const QPointer<QWidget> alive(window);
    QCryptographicHash h(QCryptographicHash::Md5);
    const auto add = [&](QWidget *w) {
        addWidget(h, w, window, html);
        if (!parts)
            return;
        QCryptographicHash own(QCryptographicHash::Md5);
        addWidget(own, w, window, html);
        QStringList names;
        for (QWidget *p = w; p && p != window; p = p->parentWidget())
            names.prepend(CommandName(p, ClassName(p)));
        *parts << names.join(u'/') + u' ' + QString::fromLatin1(own.result().toHex().left(8));
    };
    add(window);
    // The widgets are held all the same: drawing a widget of the program's
    // own runs its painting.
    for (const QPointer<QWidget> &w : held(window->findChildren<QWidget *>())) {
        if (!alive)
            return QByteArray();
        if (w && w->isVisible() && !w->isWindow())
            add(w);
    }
    // The menus of the window: what their entries say, checked and enabled.
    for (QMenu *m : window->findChildren<QMenu *>())
        addActions(h, m->actions());
    // The control of the window that holds its focus, which has it again
    // whenever the window comes to the front (while another window is
    // active, the program's focus is not there).
    if (QWidget *focus = window->focusWidget(); focus && focus != window) {
        QStringList names;
        for (QWidget *w = focus; w && w != window; w = w->parentWidget())
            names.prepend(CommandName(w, QString::fromLatin1(w->metaObject()->className())));
        h.addData(QStringLiteral("focus %1").arg(names.join(u'/')).toUtf8());
        if (parts)
            *parts << QStringLiteral("focus %1").arg(names.join(u'/'));
    }
    return h.result();
}

} // namespace

TSeer::TSeer(TSeenSources sources) : FSources(std::move(sources))
{
    FClipboardWatch = QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            ++FClipboardWrites;
    });
}

TSeer::~TSeer()
{
    QObject::disconnect(FClipboardWatch);
}

TSeen TSeer::See()
{
    TSeen s;
    // The HTML texts of every window first: while a page is waited for, the
    // program's timers and posted work run, and may change, close or delete
    // any window. Then the windows as they are, all of one moment.
    QList<THtmlLook> html;
    for (const QPointer<QWidget> &w : HeldVisibleWindows())
        if (w && w->isVisible())
            html += htmlLooks(w);
    for (const QPointer<QWidget> &w : HeldVisibleWindows()) {
        if (!w)
            continue;
        const QString name = WindowName(w);
        s.Windows << name;
        s.Looks.insert(name, windowLook(w, qEnvironmentVariableIsSet("QV_WALK_TRACE") ? &s.LookParts[name] : nullptr, html));
    }
    s.Windows.sort();
    s.Boxes = FSources.Boxes ? FSources.Boxes() : 0;
    s.Menus = FSources.Menus ? FSources.Menus() : 0;
    s.Outside = FSources.Outside ? FSources.Outside() : 0;
    for (const QString &folder : FSources.Folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info = it.fileInfo();
            TFileKey &key = FFiles[path];
            const qint64 time = modified(path);
            if (key.Size != info.size() || key.Time != time) {
                key.Size = info.size();
                key.Time = time;
                QFile f(path);
                key.Hash = f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5)
                                                       : QByteArray("unreadable");
            }
            s.Files.insert(path, key.Hash);
        }
    }
    if (const QMimeData *data = QGuiApplication::clipboard()->mimeData()) {
        QCryptographicHash h(QCryptographicHash::Md5);
        for (const QString &format : data->formats())
            h.addData(format.toUtf8() + data->data(format));
        s.Clipboard = h.result();
    }
    s.ClipboardWrites = FClipboardWrites;
    s.Status = FSources.Status ? FSources.Status() : QString();
    if (QWidget *focus = QApplication::focusWidget()) {
        QStringList names;
        for (QWidget *w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget())
            names.prepend(CommandName(w, QString::fromLatin1(w->metaObject()->className())));
        s.Focus = names.join(u'/');
    }
    s.Memory = FSources.Memory ? FSources.Memory() : QByteArray();
    return s;
}

QStringList TSeen::Changes(const TSeen &later) const
{
    QStringList changes;
    for (const QString &w : later.Windows)
        if (!Windows.contains(w))
            changes << QStringLiteral("window shown: ") + w;
    for (const QString &w : Windows)
        if (!later.Windows.contains(w))
            changes << QStringLiteral("window closed: ") + w;
    for (auto it = Looks.cbegin(); it != Looks.cend(); ++it)
        if (later.Looks.contains(it.key()) && later.Looks.value(it.key()) != it.value()) {
            changes << QStringLiteral("window changed: ") + it.key();
            const QStringList was = LookParts.value(it.key()), is = later.LookParts.value(it.key());
            for (const QString &part : is)
                if (!was.contains(part))
                    changes << QStringLiteral("  now ") + part;
            for (const QString &part : was)
                if (!is.contains(part))
                    changes << QStringLiteral("  was ") + part;
        }
    if (later.Boxes != Boxes)
        changes << QStringLiteral("box shown");
    if (later.Menus != Menus)
        changes << QStringLiteral("menu popped up");
    if (later.Outside != Outside)
        changes << QStringLiteral("desktop or network asked");
    for (auto it = later.Files.cbegin(); it != later.Files.cend(); ++it)
        if (Files.value(it.key()) != it.value())
            changes << QStringLiteral("file written: ") + it.key();
    for (auto it = Files.cbegin(); it != Files.cend(); ++it)
        if (!later.Files.contains(it.key()))
            changes << QStringLiteral("file removed: ") + it.key();
    if (later.Clipboard != Clipboard || later.ClipboardWrites != ClipboardWrites)
        changes << QStringLiteral("clipboard");
    if (later.Status != Status)
        changes << QStringLiteral("status bar: ") + later.Status;
    if (later.Focus != Focus)
        changes << QStringLiteral("focus: ") + later.Focus;
    if (later.Memory != Memory)
        changes << QStringLiteral("settings or collection in memory");
    return changes;
}

namespace {

// A view's state is for its subclasses; the probe names it for the walk.
struct TViewProbe : QAbstractItemView {
    using QAbstractItemView::state;
    static constexpr int Editing = EditingState;
};

} // namespace

void CloseItemEditors()
{
    constexpr auto state = &TViewProbe::state;
    // Closing an editor runs the program's handlers, which may delete other
    // widgets of the list.
    for (const QPointer<QWidget> &w : held(QApplication::allWidgets())) {
        auto *view = qobject_cast<QAbstractItemView *>(w.data());
        if (!view || !view->isVisible() || int((view->*state)()) != TViewProbe::Editing)
            continue;
        QWidget *editor = QApplication::focusWidget();
        while (editor && editor->parentWidget() != view->viewport())
            editor = editor->parentWidget();
        if (editor)
            editor = QApplication::focusWidget();
        else
            for (QWidget *child : view->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (child->isVisible() && child->focusPolicy() != Qt::NoFocus) {
                    editor = child;
                    break;
                }
        if (editor)
            QTest::keyClick(editor, Qt::Key_Escape);
    }
}

bool WaitUntil(const std::function<bool()> &done, const QString &what, int milliseconds)
{
    if (QTest::qWaitFor(done, milliseconds))
        return true;
    ADD_FAILURE() << "waited " << milliseconds / 1000.0 << " s in vain for " << what.toStdString();
    return false;
}

void Settle()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    const auto loading = [] {
        QStringList pages;
        for (QWidget *w : QApplication::allWidgets())
            if (auto *view = qobject_cast<QWebEngineView *>(w); view && view->isVisible())
                if (auto *page = qobject_cast<TWebPage *>(view->page()); page && page->Loading())
                    pages << view->url().toString();
        return pages;
    };
    if (!loading().isEmpty() && !QTest::qWaitFor([&] { return loading().isEmpty(); }, 30000))
        ADD_FAILURE() << "waited 30 s in vain for the pages of the program's browser to load: "
                      << loading().join(QStringLiteral(", ")).toStdString();
    // A script runs its lines one timer tick apart: what it leaves is seen,
    // not how far it got, whatever the build's speed.
    if (Scripts().ScriptRunning)
        WaitUntil([] { return !Scripts().ScriptRunning; }, QStringLiteral("the running script to end"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
