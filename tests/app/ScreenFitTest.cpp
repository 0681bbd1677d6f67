// The program's windows on a learner's screen, at every user level: no window
// asks for more room than the screen gives, 1280 x 1024 pixels or a laptop's
// 1366 x 768 (the tests run on each, tests/app/LearnerScreen.cpp; the element
// window, the main window and the knowledge tree no more than a 1024 x 768
// one), every
// window and every modal box opens whole inside the screen, the frame that a
// window manager draws around it included, and no larger than the screen less
// such a frame and the desktop's panels (a window that only fits because it
// was cut down to the screen stands over its edge where the frame is wider
// than expected), and in no bar is a caption cut, a button drawn over another
// or pushed out of its bar. The element window is pictured at every level.
#include "mainwindow/StartupFixture.h"

#include "components/web/Web.h"
#include "core/Services.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/IniFile.h"
#include "platform/widgets/CategoryButtons.h"
#include "platform/widgets/FlowLayout.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/ScreenPlacement.h"
#include "platform/widgets/ThemeIcons.h"
#include "sleep/SleepUnit.h"
#include "sleep/window/SleepForm.h"
#include "support/Screenshots.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// What the frame of a window and a desktop's panels take of the screen.
const QSize Decoration(16, 64);
// The screens the windows must fit: a desktop's and a laptop's.
const QSize LearnerScreens[] = {QSize(1280, 1024), QSize(1366, 768)};
// The frame of the learner's window manager: borders and a title bar (the
// tests' own frames are thinner).
const QMargins WindowManagerFrame(4, 28, 4, 4);

// The learner's screen: the one the tests run on.
QSize learnerScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize();
}
// The screen less a window's frame and the desktop's panels, and the same
// for a 1024 x 768 screen (or a smaller one).
QSize largeScreen()
{
    return learnerScreen() - Decoration;
}
QSize smallScreen()
{
    return QSize(1024, 768).boundedTo(learnerScreen()) - Decoration;
}

const char *const LevelEntries[] = {"MIBeginner", "MIBasic", "MIMiddle", "MIProfessional"};
const char *const LevelNames[] = {"beginner", "basic", "middle", "professional"};

// The menu entries that open windows (a registry, the statistics, the tree,
// the tools), each at every level.
const char *const WindowEntries[] = {
    "MIOpenContents", "MIStatistics1", "MIElementData1", "MIAncestors",  "MIWorkload",   "MIDozemark",
    "MIPlan",         "MIAnalysis",    "MIText",         "MIBrowseAll",  "MIMemoryStatus", "MICommander",
    "MITasklist",     "MIImage",       "MISound",        "MITemplate",   "MILexicon",    "MIReference",
    "MITasklists",    "MILinkRegistry", "MIFont",        "MIComment",    "MIVideo",      "MIBinary",
    "MIStyle",        "MIScript",      "MIFindElements", "MILayouts",    "MIOptions",    "MIAbout"};

// The least size of a window: its own minimum, or its layout's.
QSize leastSize(QWidget *window)
{
    window->ensurePolished();
    if (QLayout *layout = window->layout())
        layout->activate();
    return LeastWindowSize(window);
}

// A window that stands partly off its screen's available area, or is larger
// than it could be there, as text (empty: inside).
QString placementFault(QWidget *window)
{
    leastSize(window);
    const QRect frame = WindowFrameRect(window);
    const QRect inside = FrameInsideScreen(window);
    if (inside == frame && frame.width() <= learnerScreen().width() && frame.height() <= learnerScreen().height())
        return QString();
    return QStringLiteral("%1 stands at %2,%3 %4 x %5, not at %6,%7 %8 x %9")
        .arg(window->objectName())
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(inside.x())
        .arg(inside.y())
        .arg(inside.width())
        .arg(inside.height());
}

// A framed window that opens larger than the screen less a frame and the
// desktop's panels, as text (empty: it opens smaller). Such a window asked
// for more than the screen and was cut down to it with the frame the program
// expects; the frame that the window manager draws once the window is shown
// may be wider, and the window then stands over the screen's edge.
QString sizeFault(QWidget *window)
{
    if (WindowFrame(window).isNull() || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return QString();
    const QSize large = largeScreen();
    if (window->width() <= large.width() && window->height() <= large.height())
        return QString();
    return QStringLiteral("%1 opens at %2 x %3, more than %4 x %5")
        .arg(window->objectName())
        .arg(window->width())
        .arg(window->height())
        .arg(large.width())
        .arg(large.height());
}

bool isMainWindow(const QWidget *window)
{
    const TStartupWindows &w = StartupWindows();
    return window == w.ElWind || window == w.QVMain || window == w.Contents;
}

// Inside a scroll area a control may lie beyond what is shown: that is the
// area's business, not a bar's.
bool scrolled(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(p))
            return true;
    return false;
}

// The bars of a window: tool bars, and the rows of buttons laid out by a
// flow or a horizontal box layout.
bool isBar(const QWidget *w)
{
    if (qobject_cast<const QToolBar *>(w) || dynamic_cast<const TFlowLayout *>(w->layout()))
        return true;
    const auto *row = qobject_cast<const QBoxLayout *>(w->layout());
    if (!row || (row->direction() != QBoxLayout::LeftToRight && row->direction() != QBoxLayout::RightToLeft))
        return false;
    int buttons = 0;
    for (const QObject *child : w->children())
        if (const auto *b = qobject_cast<const QAbstractButton *>(child); b && b->isVisible())
            ++buttons;
    return buttons >= 3;
}

// A cell of a grid of values (the element data window's): every cell has the
// same size, a value longer than it ends with an ellipsis (the cell's hint
// and its box hold it whole), and a cell without a key stays blank.
bool gridCell(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const TCategoryButtons *>(p))
            return true;
    return false;
}

bool spareCell(const QAbstractButton *b)
{
    return gridCell(b) && b->objectName().startsWith(QLatin1String("Cell")) && b->toolTip().isEmpty();
}

QString nameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The faults of the window's bars, as text ("LearnBar: ExtractButton cut").
QStringList barFaults(QWidget *window)
{
    QStringList faults;
    for (QWidget *bar : window->findChildren<QWidget *>()) {
        // A window owned by this one is checked as a window of its own.
        if (!bar->isVisible() || !isBar(bar) || scrolled(bar, window) || bar->window() != window)
            continue;
        QList<QWidget *> items;
        for (QObject *child : bar->children()) {
            auto *w = qobject_cast<QWidget *>(child);
            if (!w || !w->isVisible() || w->isWindow())
                continue;
            // A tool bar's own handle and overflow button are not its items.
            if (w->objectName().startsWith(QLatin1String("qt_toolbar")))
                continue;
            if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w) || qobject_cast<QTabBar *>(w))
                items << w;
        }
        const QString where = nameOf(window) + QLatin1Char('/') + nameOf(bar) + QStringLiteral(": ");
        for (int i = 0; i < items.size(); ++i) {
            QWidget *w = items[i];
            if (!bar->rect().contains(w->geometry()))
                faults << where + nameOf(w) + QStringLiteral(" outside its bar");
            // A caption shown whole: the control is as wide as it asks to be.
            const bool captioned = [&] {
                if (auto *b = qobject_cast<QAbstractButton *>(w))
                    return !b->text().isEmpty() && !gridCell(b)
                           && !(qobject_cast<QToolButton *>(w) && !b->icon().isNull()
                                && static_cast<QToolButton *>(w)->toolButtonStyle() == Qt::ToolButtonIconOnly);
                if (auto *l = qobject_cast<QLabel *>(w))
                    return !l->text().isEmpty() && !l->wordWrap()
                           && l->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored
                           && !(l->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag);
                return false;
            }();
            if (captioned && w->width() < w->minimumSizeHint().width())
                faults << where + nameOf(w) + QStringLiteral(" cut (%1 of %2)").arg(w->width()).arg(
                                                 w->minimumSizeHint().width());
            // A grid of values keeps its spare cells blank; any other button
            // shows what it does.
            if (auto *b = qobject_cast<QAbstractButton *>(w);
                b && b->icon().isNull() && b->text().isEmpty() && !spareCell(b))
                faults << where + nameOf(w) + QStringLiteral(" has neither picture nor caption");
            for (int j = i + 1; j < items.size(); ++j)
                if (w->geometry().intersects(items[j]->geometry()))
                    faults << where + nameOf(w) + QStringLiteral(" over ") + nameOf(items[j]);
        }
    }
    return faults;
}

class ScreenFit : public StartupFixture {
protected:
    ScreenFit()
    {
        ReadBrowserData();
        SetWindowFrameForTesting(WindowManagerFrame);
    }
    ~ScreenFit() override { SetWindowFrameForTesting(QMargins()); }

    TElWindForm *Form() const { return qobject_cast<TElWindForm *>(StartupWindows().ElWind.data()); }
    QAction *Entry(const char *name) const { return Main()->TheMainMenu()->Item(QLatin1String(name)); }

    // The size faults of a window, and its bars' faults at its least size
    // and at the small screen's width (or its own, when it is smaller).
    QStringList WindowFaults(QWidget *window) const
    {
        QStringList faults;
        const QSize least = leastSize(window);
        const QSize small = smallScreen();
        const QSize screen = isMainWindow(window) ? small : largeScreen();
        if (least.width() > screen.width() || least.height() > screen.height())
            faults << nameOf(window) + QStringLiteral(" needs %1 x %2").arg(least.width()).arg(least.height());
        const QSize before = window->size();
        for (const QSize size : {least, QSize(std::max(least.width(), std::min(before.width(), small.width())),
                                              std::max(least.height(), before.height()))}) {
            window->resize(size);
            QCoreApplication::processEvents();
            // Bars that continue on more rows make the window taller: it
            // must still fit, frame included.
            if (window->height() > std::max(size.height(), screen.height())
                || WindowFrameRect(window).height() > std::max(size.height(), learnerScreen().height()))
                faults << nameOf(window) + QStringLiteral(" grows to %1 x %2 at width %3")
                                               .arg(window->width())
                                               .arg(window->height())
                                               .arg(size.width());
            faults << barFaults(window);
        }
        window->resize(before);
        faults.removeDuplicates();
        return faults;
    }
};

TEST_F(ScreenFit, EveryWindowFitsTheScreenAndNoCaptionIsCutAtEveryLevel)
{
    Start();
    ASSERT_TRUE(Db() && Db()->Opened());
    ASSERT_TRUE(std::find(std::begin(LearnerScreens), std::end(LearnerScreens), learnerScreen())
                != std::end(LearnerScreens))
        << learnerScreen().width() << " x " << learnerScreen().height();
    // Something to show: a new item, and the windows' modal boxes checked
    // as they come (and answered as the fixture answers them).
    Entry("MIAddItem")->trigger();
    ASSERT_GT(Services().ElementWindow().TheElement(), 1);
    QStringList faults;
    TModalHandler answer = SetModalHandler(nullptr);
    SetModalHandler([&](QDialog *d) {
        faults << WindowFaults(d);
        // Where it opens, as it comes up (then answered as it would be).
        d->show();
        QCoreApplication::processEvents();
        for (const QString &fault : {placementFault(d), sizeFault(d)})
            if (!fault.isEmpty())
                faults << fault;
        const int result = answer(d);
        d->hide();
        return result;
    });
    for (int level = levBeginner; level <= levProfessional; ++level) {
        QAction *entry = Entry(LevelEntries[level]);
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        ASSERT_EQ(QuorvalenLevel(), level);
        for (const char *name : WindowEntries) {
            QAction *opens = Entry(name);
            ASSERT_NE(opens, nullptr) << name;
            opens->trigger();
            QCoreApplication::processEvents();
        }
        QStringList shown;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || qobject_cast<QMenu *>(window) || window->windowType() == Qt::ToolTip
                || window->windowType() == Qt::Popup)
                continue;
            shown << nameOf(window);
            if (const QString misplaced = placementFault(window); !misplaced.isEmpty())
                faults << misplaced;
            if (const QString tooLarge = sizeFault(window); !tooLarge.isEmpty())
                faults << tooLarge;
            if (level == levProfessional)
                KeepScreenshot(window, QStringLiteral("window-") + nameOf(window));
            faults << WindowFaults(window);
        }
        EXPECT_TRUE(shown.contains(QStringLiteral("ElWind"))) << shown.join(' ').toStdString();
        EXPECT_GE(shown.size(), 5) << level << ": " << shown.join(' ').toStdString();
        // The element window's bars at the small screen, pictured.
        const QRect placed = Form()->geometry();
        Form()->resize(smallScreen());
        QCoreApplication::processEvents();
        KeepScreenshot(Form(), QStringLiteral("element-window-") + QLatin1String(LevelNames[level]));
        Form()->setGeometry(placed);
        faults.removeDuplicates();
        EXPECT_TRUE(faults.isEmpty()) << "level " << level << ":\n" << faults.join('\n').toStdString();
        faults.clear();
    }
    SetModalHandler(std::move(answer));
}

// A window's place kept from a larger screen (the sleep chart's, here partly
// beyond this screen's corner) is brought inside this one when it opens.
TEST_F(ScreenFit, AWindowKeptBeyondTheScreensEdgeOpensInsideIt)
{
    Start();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    Main()->INIFile()->WriteString(QStringLiteral("Window"), QStringLiteral("Timeline"),
                                   QStringLiteral("[%1,%2,830,610,0]").arg(area.right() - 60).arg(area.bottom() - 60));
    const TSleepWindowHook oldHook = SetSleepWindowHook(nullptr);
    InstallSleepWindow();
    QRect shownAt;
    QString fault = QStringLiteral("not shown");
    const TModalHandler answer = SetModalHandler([&](QDialog *d) {
        if (d->objectName() != QLatin1String("SleepForm"))
            return int(QDialog::Rejected);
        d->show();
        QCoreApplication::processEvents();
        shownAt = d->frameGeometry();
        fault = placementFault(d);
        d->hide();
        return int(QDialog::Rejected);
    });
    Entry("MIDozemark")->trigger();
    SetModalHandler(answer);
    SetSleepWindowHook(oldHook);
    // Moved in from the corner (a chart wider than this small screen starts
    // at its left edge).
    EXPECT_TRUE(area.contains(shownAt.topLeft())) << shownAt.x() << "," << shownAt.y();
    EXPECT_TRUE(shownAt.right() <= area.right() || shownAt.left() == area.left()) << shownAt.x();
    EXPECT_LE(shownAt.bottom(), area.bottom());
    EXPECT_EQ(fault, QString());
}

// A layout saved on a larger screen (1920 x 1200: the element data window
// along its bottom, the statistics down its left side) opens every window
// inside this screen, frame included: when the learner applies it, and at
// every start, as the collection's default layout.
TEST_F(ScreenFit, ALayoutSavedOnALargerScreenOpensEveryWindowInsideThisOne)
{
    const QString collection = CollectionPath(QStringLiteral("Arranged.kno"));
    Start(collection);
    Entry("MIProfessional")->trigger();
    TCustomIniFile &layouts = *Main()->LayoutFile();
    const QString name = QStringLiteral("Large screen");
    layouts.WriteInteger(QStringLiteral("Layouts"), QStringLiteral("Number"), 1);
    layouts.WriteString(QStringLiteral("Layouts"), QStringLiteral("Layout1"), name);
    const char *const records[][2] = {{"Element", "[400,0,1500,840,0]"},
                                      {"Statistics", "[0,0,380,1150,0]"},
                                      {"Parameters", "[400,870,1500,300,0]"},
                                      {"Pathlist", "[0,1000,380,150,0]"},
                                      {"Contents", "[50,50,600,800,1]"}};
    for (const auto &record : records)
        layouts.WriteString(name, QLatin1String(record[0]), QLatin1String(record[1]));
    layouts.WriteBool(name, QStringLiteral("Statusbar"), false);
    const auto faults = [] {
        QStringList found;
        const TStartupWindows &w = StartupWindows();
        for (QWidget *window : {w.ElWind.data(), w.Stats.data(), w.ElDataWind.data(), w.Ancestors.data()}) {
            if (!window || !window->isVisible()) {
                found << (window ? window->objectName() : QStringLiteral("a window")) + QStringLiteral(" not shown");
                continue;
            }
            if (const QString fault = placementFault(window); !fault.isEmpty())
                found << fault;
        }
        return found;
    };
    SetDefaultLayout(name);
    QCoreApplication::processEvents();
    EXPECT_EQ(faults(), QStringList()) << "applied";
    Exit();

    Start(collection);
    ASSERT_EQ(QuorvalenLevel(), levProfessional);
    QCoreApplication::processEvents();
    EXPECT_EQ(faults(), QStringList()) << "at the start";
}

// The pictured buttons of the element window carry a picture of the desktop's
// icon theme, or of the program's own set, never a caption cut to fit.
TEST_F(ScreenFit, PicturedButtonsHaveAPictureFromTheThemeOrTheProgramsOwnSet)
{
    Start();
    Entry(LevelEntries[levProfessional])->trigger();
    int pictured = 0;
    for (QAbstractButton *b : Form()->findChildren<QAbstractButton *>()) {
        const QString picture = ButtonPictureName(b);
        if (picture.isEmpty())
            continue;
        ++pictured;
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString() << " " << picture.toStdString();
        EXPECT_TRUE(HasOwnIcon(picture)) << picture.toStdString() << " has no picture of the program's own";
        EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
    }
    EXPECT_GE(pictured, 30);
    // The grade buttons show faces while learning (the setting "Grade
    // icons" is on by default).
    for (const char *grade : {"Great", "Good", "Pass", "Fail", "Bad"}) {
        auto *b = Form()->findChild<QAbstractButton *>(QLatin1String(grade));
        ASSERT_NE(b, nullptr) << grade;
        Form()->Logic().ShowGradePanel(true);
        EXPECT_FALSE(b->icon().isNull()) << grade;
        EXPECT_TRUE(b->text().isEmpty()) << grade;
    }
    Form()->Logic().ShowGradePanel(false);
}

} // namespace
