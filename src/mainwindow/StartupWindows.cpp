/*
 * Creates, holds and frees the program's top-level windows, and supplies a simple element window
 * that shows an element's title and number. One shared set of pointers, reached through
 * StartupWindows(), is filled by CreateStartupWindows and emptied by FreeStartupWindows, with the
 * main window made first and deleted last. The element window registers itself as the current
 * service when constructed and puts the earlier one back when destroyed. Closing it is turned into
 * a close of the main window.
 */
#include "mainwindow/StartupWindows.h"

#include "database/Database.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/StatusBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

// The set is built on the first call and lives until the program ends. It does not delete the
// windows itself; FreeStartupWindows has to.
TStartupWindows &StartupWindows()
{
    static TStartupWindows windows;
    return windows;
}

namespace {

// A window whose own code comes later: hidden, named as the window it holds
// the place of.
QWidget *placeholder(const char *name, const QString &caption)
{
    // Without a parent no other widget deletes this window, so it lives until FreeStartupWindows.
    auto *window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QLatin1String(name));
    window->setWindowTitle(caption);
    window->hide();
    return window;
}

} // namespace

// The pointers are overwritten without deleting what they held, so a second call needs
// FreeStartupWindows before it.
void CreateStartupWindows(TAboutBox *aboutBox)
{
    TStartupWindows &w = StartupWindows();
    w.QVMain = new TQVMain(aboutBox);
    w.Contents = placeholder("Contents", QStringLiteral("Contents"));
    w.Stats = placeholder("Stats", QStringLiteral("Statistics"));
    w.Back = placeholder("Back", QStringLiteral("Background"));
    w.Ancestors = placeholder("Ancestors", QStringLiteral("Ancestors"));
    w.StatBar = new TStatBar;
    w.ElWind = new TElementWindowPlaceholder;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setWindowIcon(w.QVMain->windowIcon());
    w.ElDataWind = placeholder("ElDataWind", QStringLiteral("Element data"));
    w.CommanderDlg = placeholder("CommanderDlg", QStringLiteral("Commander"));
}

// Can be called on its own before FreeStartupWindows, which calls it again: deleting a null
// pointer does nothing.
void FreeElementWindow()
{
    TStartupWindows &w = StartupWindows();
    delete w.ElWind.data();
    w.ElWind = nullptr;
}

void FreeStartupWindows()
{
    TStartupWindows &w = StartupWindows();
    FreeElementWindow();
    // The reverse of the order of creation, apart from the element window, which has already gone.
    // A window deleted elsewhere reads as null here.
    for (QPointer<QWidget> *window : {&w.CommanderDlg, &w.ElDataWind, &w.StatBar, &w.Ancestors, &w.Back, &w.Stats,
                                       &w.Contents}) {
        delete window->data();
        *window = nullptr;
    }
    delete w.QVMain.data();
    w.QVMain = nullptr;
}

// ---- The element window's placeholder ----

TElementWindowPlaceholder::TElementWindowPlaceholder(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ElWind"));
    setWindowTitle(QStringLiteral("Element Window"));
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    CaptionPanel = new QLabel(QStringLiteral("QV18"), central);
    CaptionPanel->setObjectName(QStringLiteral("CaptionPanel"));
    CaptionPanel->setToolTip(QStringLiteral("Current collection name, collection folder and version of Quorvalen"));
    ElementView = new QLabel(central);
    ElementView->setObjectName(QStringLiteral("ElementView"));
    ElementView->setAlignment(Qt::AlignCenter);
    ElementView->setWordWrap(true);
    QFont big = ElementView->font();
    big.setPointSize(big.pointSize() + 6);
    ElementView->setFont(big);
    layout->addWidget(CaptionPanel);
    layout->addWidget(ElementView, 1);
    setCentralWidget(central);
    // Each setter returns what was registered before; the destructor needs both values.
    FPrevious = Services().SetElementWindow(this);
    FPreviousContract = SetElWindServices(this);
}

TElementWindowPlaceholder::~TElementWindowPlaceholder()
{
    // Putting the earlier service back returns the one it replaces. If that was not this window,
    // the registration is cleared instead of staying at FPrevious.
    if (Services().SetElementWindow(FPrevious) != this)
        Services().SetElementWindow(nullptr);
    if (SetElWindServices(FPreviousContract) != this)
        SetElWindServices(nullptr);
}

void TElementWindowPlaceholder::SetCaptionText(const QString &text)
{
    CaptionPanel->setText(text);
    setWindowTitle(text);
}

void TElementWindowPlaceholder::NewElement(int element)
{
    // Zero means no element and leaves the current one showing; DestroyTopic is the way to clear
    // it.
    if (element == 0)
        return;
    FTheElement = element;
    RefreshElement();
}

void TElementWindowPlaceholder::RefreshElement()
{
    TDatabase *db = Database();
    // The number is kept when the database is closed, so a later refresh can show the element
    // again.
    if (FTheElement == 0 || !db || !db->Opened()) {
        ElementView->clear();
        return;
    }
    ElementView->setText(db->GetTitle(FTheElement) + QStringLiteral("\n\nElement #") + QString::number(FTheElement));
}

void TElementWindowPlaceholder::DestroyQVComponents()
{
    // Only the text goes; FTheElement stays, unlike in DestroyTopic, so RefreshElement can bring
    // it back.
    ElementView->clear();
}

void TElementWindowPlaceholder::DestroyTopic()
{
    FTheElement = 0;
    ElementView->clear();
}

void TElementWindowPlaceholder::BringToFront()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TElementWindowPlaceholder::SetDefaultFocus()
{
    if (isVisible())
        setFocus();
}

void TElementWindowPlaceholder::closeEvent(QCloseEvent *event)
{
    // The main window's close frees this window.
    event->ignore();
    // The layout is stored while the windows still exist. The close is queued so that it runs
    // after this handler has returned, not while the window is still handling its own event.
    StoreLastUsedLayout();
    if (QWidget *main = StartupWindows().QVMain)
        QMetaObject::invokeMethod(main, &QWidget::close, Qt::QueuedConnection);
}
