/*
 * Takes a picture of the primary screen and shows it in a topmost window over that screen.
 * FreezeDesktop has to take the picture before it shows the window, or the cover would be in its
 * own picture. UnfreezeDesktop only deals with the status bar; the window stays until it is closed
 * or deleted, and closing it also clears VBrowser.
 */
#include "mainwindow/VisualBrowser.h"

#include "mainwindow/StatusBar.h"
#include "mainwindow/startup/StartupWindows.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QPalette>
#include <QPixmap>
#include <QScreen>

TVBrowser *VBrowser = nullptr;

TVBrowser::TVBrowser(QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint),
      Image1(new QLabel(this)),
      Image2(new QLabel(this)),
      MIclose(new QAction(QStringLiteral("Close"), this))
{
    setObjectName(QStringLiteral("VBrowser"));
    setWindowTitle(QStringLiteral("Visual Browser"));
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::yellow);
    setPalette(pal);
    setAutoFillBackground(true);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image2->setObjectName(QStringLiteral("Image2"));
    for (QLabel *image : {Image1, Image2})
        image->setScaledContents(true);
    MIclose->setObjectName(QStringLiteral("MIclose"));
    MIclose->setShortcut(Qt::Key_Escape);
    addAction(MIclose);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(MIclose, &QAction::triggered, this, &TVBrowser::MIcloseClick);
}

QPixmap FillSnapshot(const QPixmap &grab, const QSize &size)
{
    // A grab of the right size is returned as it is. Any other is drawn from the top left corner:
    // 800 x 600 on a 1024 x 768 picture leaves 224 columns at the right and 168 rows below in the
    // window colour.
    if (!grab.isNull() && grab.size() == size)
        return grab;
    QPixmap filled(size);
    filled.fill(QGuiApplication::palette().color(QPalette::Window));
    if (!grab.isNull()) {
        QPainter painter(&filled);
        painter.drawPixmap(0, 0, grab);
    }
    return filled;
}

QPixmap DesktopSnapshot()
{
    QScreen *screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    const QSize size = screen ? screen->geometry().size() : QSize(800, 600);
    return FillSnapshot(screen ? screen->grabWindow(0) : QPixmap(), size);
}

void TVBrowser::FreezeDesktop()
{
    const QPixmap shot = DesktopSnapshot();
    Image1->setPixmap(shot);
    if (QWidget *bar = StartupWindows().StatBar)
        bar->hide();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const QRect area = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                        : QRect(QPoint(0, 0), shot.size());
    setGeometry(area);
    showMaximized();
    // Paints at once, as the caller's capture may begin before the event loop delivers an ordinary
    // paint.
    repaint();
    setEnabled(false);
}

void TVBrowser::UnfreezeDesktop()
{
    if (auto *bar = qobject_cast<TStatBar *>(StartupWindows().StatBar.data()))
        bar->SetStatusBarVisible(StatusBarShown);
}

void TVBrowser::MIcloseClick()
{
    close();
}

void TVBrowser::closeEvent(QCloseEvent *event)
{
    // A window that closes late must not clear a pointer already set to another one.
    if (VBrowser == this)
        VBrowser = nullptr;
    event->accept();
}

void TVBrowser::resizeEvent(QResizeEvent *event)
{
    // The labels are in no layout, so they follow the window's size only through this.
    Image1->setGeometry(rect());
    Image2->setGeometry(rect());
    QWidget::resizeEvent(event);
}
