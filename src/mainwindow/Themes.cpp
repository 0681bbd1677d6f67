/*
 * Switches the look of the running application and carries out the main window's theme commands.
 * ApplyTheme accepts only names from ThemeNames, creates the style and gives it to setLook, which
 * exchanges either the style inside the program's proxy or the application's style itself. The
 * theme "Windows" is the look found at the start, so startupStyle has to record it before the
 * first change. The name in force is kept in one variable, which changes only after a style has
 * been put in place.
 */
#include "mainwindow/Themes.h"

#include "core/Messages.h"
#include "database/Database.h"
#include "mainwindow/Background.h"
#include "mainwindow/dialogs/ThemeTestDlg.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/startup/StartupWindows.h"
#include "core/Services.h"
#include "platform/widgets/ModalPresenter.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>

namespace {

const QString PlainTheme = QStringLiteral("Windows");

QString gThemeInForce = PlainTheme;

// The look itself: the program's own style wraps it (a proxy that keeps the
// program's hint delays), so a theme changes the wrapped style.
QStyle *lookStyle()
{
    QStyle *style = QApplication::style();
    if (auto *proxy = qobject_cast<QProxyStyle *>(style))
        return proxy->baseStyle();
    return style;
}

// The look's name when the program started, taken before the first change
// (a style without a name is known by its class: QFusionStyle is "Fusion").
const QString &startupStyle()
{
    // Worked out once, at the first call; later calls return the same name even after the look has
    // changed.
    static const QString name = [] {
        const QStyle *style = qApp ? lookStyle() : nullptr;
        if (!style)
            return QString();
        if (!style->name().isEmpty())
            return style->name();
        QString cls = QString::fromLatin1(style->metaObject()->className());
        if (cls.startsWith(u'Q'))
            cls.remove(0, 1);
        if (cls.endsWith(QLatin1String("Style")))
            cls.chop(5);
        return cls;
    }();
    return name;
}

void setLook(QStyle *style)
{
    auto *proxy = qobject_cast<QProxyStyle *>(QApplication::style());
    if (!proxy) {
        // Without a proxy Qt does the rest itself: it takes over the style and polishes the
        // widgets anew.
        QApplication::setStyle(style);
        return;
    }
    // The proxy takes ownership of the new base style. The application's style object stays the
    // same, so the palette and the widgets have to be brought up to date by hand below.
    proxy->setBaseStyle(style);
    QApplication::setPalette(proxy->standardPalette());
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *w : widgets) {
        proxy->unpolish(w);
        proxy->polish(w);
        // The event is delivered before sendEvent returns, so a local object is enough.
        QEvent change(QEvent::StyleChange);
        QCoreApplication::sendEvent(w, &change);
        w->update();
    }
}

} // namespace

QString LookStyleClass()
{
    const QStyle *style = qApp ? lookStyle() : nullptr;
    return style ? QString::fromLatin1(style->metaObject()->className()) : QString();
}

QStringList ThemeNames()
{
    QStringList names{PlainTheme};
    // Qt's factory may list a "Windows" style too. It is left out because that name means the
    // start-up look here, and the list would hold it twice.
    for (const QString &key : QStyleFactory::keys())
        if (key.compare(PlainTheme, Qt::CaseInsensitive) != 0)
            names << key;
    return names;
}

bool ApplyTheme(const QString &name)
{
    QString listed;
    // Keeps the listed spelling, so a request for "fusion" is recorded as "Fusion" where the
    // factory lists it so.
    for (const QString &theme : ThemeNames())
        if (theme.compare(name, Qt::CaseInsensitive) == 0)
            listed = theme;
    // Widget styles need a full QApplication; a plain core application gets false.
    if (listed.isEmpty() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    // Called for its effect: the start-up look must be recorded before setLook replaces it, even
    // when another theme is being applied.
    startupStyle();
    QStyle *style = QStyleFactory::create(listed == PlainTheme ? startupStyle() : listed);
    // Nothing has changed up to here, so on failure the old look and its name stay in force.
    if (!style)
        return false;
    setLook(style);
    gThemeInForce = listed;
    return true;
}

QString ThemeInForce()
{
    return gThemeInForce;
}

// ---- The main window's theme commands ----

void TQVMain::SetDefaultTheme(const QString &theme)
{
    // Neither case applies anything: a theme already in force stays.
    if (theme.isEmpty() || theme.compare(PlainTheme, Qt::CaseInsensitive) == 0)
        return;
    ApplyTheme(theme); // a style that cannot be applied is ignored
}

void TQVMain::MIThemesClick()
{
    try {
        const TStartupWindows &w = StartupWindows();
        // What is on screen now comes back as it is, after the default
        // layout that the end of the command applies.
        struct TShown {
            QPointer<QWidget> Window;
            Qt::WindowStates State;
        };
        // States are taken before the hiding and minimising below. The pointers are guarded
        // because the list is used later, when a window may be gone.
        QList<TShown> shown;
        for (QWidget *window : {w.Contents.data(), w.Stats.data(), w.ElDataWind.data(), w.Ancestors.data(),
                                w.StatBar.data(), w.ElWind.data()})
            if (window && window->isVisible())
                shown.append({window, window->windowState()});
        for (QWidget *window : {w.Stats.data(), w.ElDataWind.data(), w.Ancestors.data(), w.StatBar.data()})
            if (window)
                window->hide();
        if (w.ElWind) {
            w.ElWind->showMinimized();
            w.ElWind->hide();
        }
        {
            // The inner block destroys the dialog before the windows come back.
            TThemeTestDlg dialog(this);
            ShowModal(&dialog);
        }
        if (w.ElWind) {
            w.ElWind->show();
            Services().ElementWindow().RefreshElement();
            w.ElWind->showNormal();
            w.ElWind->raise();
        }
        PostElementWindowRefresh();
        // Queued, so it runs from the event loop after this command has returned. The list is
        // captured by value because the local one no longer exists by then.
        QMetaObject::invokeMethod(
            this,
            [shown] {
                // Windows that are visible in their old state are left alone, and destroyed ones
                // are passed over.
                for (const TShown &s : shown)
                    if (s.Window && (!s.Window->isVisible() || s.Window->windowState() != s.State)) {
                        s.Window->setWindowState(s.State);
                        s.Window->show();
                    }
            },
            Qt::QueuedConnection);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error applying a theme"), &e);
    }
}
