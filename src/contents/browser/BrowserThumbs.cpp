// The thumbnail view of the element browser: a page of small pictures of the
// element window showing each listed element.
#include "contents/browser/BrowserThumbs.h"

#include "contents/ElementSnapshot.h"
#include "contents/browser/Browser.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/WindowPlacement.h"
#include "database/Database.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/VisualBrowser.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/Rounding.h"
#include "platform/widgets/ScreenPlacement.h"
#include "platform/widgets/StringGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolBar>
#include <algorithm>
#include <optional>

int TThumbGrid::LargeChange() const
{
    // Pages by the full rows only, so a row that showed in part comes up whole next. 5 rows of 4
    // columns give 16; a single row of 4 gives 5, which keeps the page step above the single step.
    return std::max((Rows - 1) * Cols, SmallChange() + 1);
}

TThumbGrid ComputeThumbGrid(int pageWidth, int pageHeight, double ratio, int count)
{
    // With a 1200 by 900 page and ratio 0.75, ten elements start at 3 columns of 400 by 300 cells,
    // whose 3 full rows hold 9. Since 10 is more, the loop goes to 4 columns of 300 by 225 cells,
    // where 4 full rows hold 16, and the page fits. Twenty elements stop at that same size with
    // Fits false, because a cell is already narrower than 400.
    TThumbGrid g;
    g.Cols = std::max(1, pageWidth / 400);
    bool grown = false;
    while (g.Cols > 0) {
        g.W = pageWidth / g.Cols;
        g.H = int(Round(g.W * ratio));
        // Also keeps the division by H below from dividing by zero, for instance when the page is
        // narrower than one pixel per column.
        if (g.H <= 0) {
            ErrorMsg(QStringLiteral("Cannot determine thumbnail number"));
            g.Fits = false;
            return g;
        }
        // The extra row is the one cut off by the page's lower edge, so it is left out of the
        // count of elements that fit.
        g.Rows = pageHeight / g.H + 1;
        const int page = (g.Rows - 1) * g.Cols;
        if (count == page) {
            g.Fits = true;
            return g;
        }
        if (count < page) {
            // Having grown means that one column fewer was already too few, so going back would
            // loop for ever between the two sizes.
            if (grown) {
                g.Fits = true;
                return g;
            }
            --g.Cols;
            continue;
        }
        if (g.W < 400) {
            g.Fits = false;
            return g;
        }
        ++g.Cols;
        grown = true;
    }
    // Reached when even one column leaves full rows unused. Cols goes back to 1, since the page is
    // laid out and clicks are resolved with it, while Rows, W and H keep their one-column values.
    g.Cols = 1;
    g.Fits = false;
    return g;
}

// ---- The page ----

int TBrowser::ThumbDelayMs = 800;

void TBrowser::CreateThumbView(QLayout *layout)
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("ThumbPanel"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    // A click selects the row under it, a double click closes the browser.
    ThumbCanvas = new TPictureView(row, QStringLiteral("ThumbCanvas"));
    ThumbCanvas->OnClick = [this](const QPoint &at, Qt::KeyboardModifiers) { ThumbClick(at); };
    ThumbCanvas->OnDoubleClick = [this] { close(); };
    ScrollBar1 = new QScrollBar(Qt::Vertical, row);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    h->addWidget(ThumbCanvas, 1);
    h->addWidget(ScrollBar1);
    ScrollBar1->hide();
    ThumbPanel = row;
    layout->addWidget(row);
    row->hide();
    // Value changes are ignored while the left button is down, so dragging the slider does not
    // start a slow redraw at each step; sliderReleased then draws the final position.
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] {
        if (!(QApplication::mouseButtons() & Qt::LeftButton))
            ScrollThumbs();
    });
    connect(ScrollBar1, &QScrollBar::sliderReleased, this, [this] { ScrollThumbs(); });
}

bool TBrowser::ThumbsShown() const
{
    // Tests the panel's own hidden flag, so the answer does not depend on whether the browser
    // window itself is on screen. It is false until CreateThumbView has made the panel.
    return ThumbPanel && !ThumbPanel->isHidden();
}

void TBrowser::ToggleThumbView()
{
    if (BrowserSize() == 0)
        return;
    if (!ThumbsShown()) {
        StringGrid1->hide();
        ThumbPanel->show();
        ThumbCanvas->setMouseTracking(false);
        // The page starts at the grid's top row.
        if (FThumbTopRow < 1)
            FThumbTopRow = std::max(1, StringGrid1->rowAt(0));
        DrawThumbs();
        raise();
    } else {
        StringGrid1->show();
        ThumbPanel->hide();
        ScrollBar1->hide();
    }
}

void TBrowser::FreeThumbCache()
{
    // Pictures are stored by row number, at row - 1, and not by element. After the rows change
    // order or content, the old ones would be drawn for the wrong elements unless they are dropped
    // here.
    ThumbsArray.clear();
}

void TBrowser::DropThumb(int row)
{
    if (row < 1 || row > ThumbsArray.size() || ThumbsArray[row - 1].isNull())
        return;
    // The slot is emptied rather than removed, so the pictures of later rows keep their places.
    // The redraw then captures this row again and takes the others from the cache.
    ThumbsArray[row - 1] = QImage();
    if (ThumbsShown())
        DrawThumbs();
}

// Shows the element in the element window, waits for it to settle and stores its picture for the
// row. DrawThumbs must have grown ThumbsArray to at least row entries first. False means that no
// picture was stored, because the view was left, the browser went away or an error was reported.
bool TBrowser::CaptureThumb(int element, int row, const QSize &capture)
{
    const QPointer<TBrowser> alive = this;
    try {
        Services().ElementWindow().NewElement(element);
        QElapsedTimer shown;
        shown.start();
        // Events are handled during the wait so that the element can load and paint, which also
        // lets the user close or toggle the browser meanwhile. Hence the checks that follow the
        // loop.
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        while (alive && shown.elapsed() < ThumbDelayMs);
        if (!alive) {
            QApplication::beep();
            ThumbDrawing = false;
            return false;
        }
        if (!ThumbsShown())
            return false;
        QImage thumb(capture, QImage::Format_RGB32);
        thumb.fill(Qt::white);
        const QImage shot = ElementDisplayPicture();
        if (!shot.isNull()) {
            QPainter p(&thumb);
            // The shot is scaled to leave a 30 pixel white strip at the right and bottom: a 400 by
            // 300 capture holds a 370 by 270 picture.
            p.drawImage(QRect(0, 0, capture.width() - 30, capture.height() - 30), shot);
        }
        ThumbsArray[row - 1] = thumb;
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot display element picture in visual browser"), &e);
        return false;
    }
}

namespace {

// The desktop stays frozen behind a picture of itself while the element
// window shows one element after another for its thumbnails.
struct TDesktopFreeze {
    // The owner is the window's Qt parent and may delete it first, so the destructor checks this
    // guarded pointer before it unfreezes and deletes.
    QPointer<TVBrowser> Window;
    explicit TDesktopFreeze(QWidget *owner) : Window(new TVBrowser(owner))
    {
        VBrowser = Window;
        Window->FreezeDesktop();
    }
    ~TDesktopFreeze()
    {
        if (Window) {
            Window->UnfreezeDesktop();
            delete Window;
        }
        VBrowser = nullptr;
    }
};

} // namespace

void TBrowser::DrawThumbs()
{
    // ThumbDrawing stays set while the captures handle events. In that time ThumbClick ignores
    // clicks and CloseClick only asks the drawing to stop.
    ThumbDrawing = true;
    StoreBrowserPlacement();
    const QPointer<TBrowser> alive = this;
    QWidget *elWind = Services().ElementWindow().DialogOwner();
    std::optional<TDesktopFreeze> freeze;
    if (elWind)
        freeze.emplace(this);
    Speedbar->setEnabled(false);
    // On showing the buttons again, LearnPanel stays hidden at the beginner level, while the other
    // two return.
    const auto hideLearning = [elWind](bool hide) {
        if (!elWind)
            return;
        for (const char *name : {"LearnPanel", "Learn", "AddNew"})
            if (auto *w = elWind->findChild<QWidget *>(QLatin1String(name)))
                w->setVisible(!hide && !(QLatin1String(name) == QLatin1String("LearnPanel")
                                         && QuorvalenLevel() == levBeginner));
    };
    // The element window lends itself to the pictures at the screen's
    // corner, sized as the default layout has it, and goes back afterwards
    // to where the learner had it.
    const QRect elPlace = elWind ? WindowPlace(elWind) : QRect();
    const Qt::WindowStates elState = elWind ? elWind->windowState() : Qt::WindowNoState;
    // The element window may be destroyed while events are handled, so giveBack checks a guarded
    // pointer.
    const QPointer<QWidget> lent = elWind;
    const auto giveBack = [lent, elPlace, elState] {
        if (!lent)
            return;
        // The window is made normal before it is placed, and its former state, such as maximized,
        // is set last. The minimized flag is dropped, so a window that was minimized comes back
        // open.
        lent->setWindowState(Qt::WindowNoState);
        SetWindowPlace(lent, elPlace);
        lent->setWindowState(elState & ~Qt::WindowMinimized);
    };
    if (elWind) {
        RestoreWindowPlacementOf(GetDefaultLayoutName(), elWind, QStringLiteral("Element"), true);
        elWind->move(0, 0);
        hideLearning(true);
    }
    const int count = BrowserSize();
    const QSize box = ElementPaintBoxSize();
    const double ratio = box.isValid() && box.width() > 0 ? double(box.height()) / box.width() : 0.75;
    ThumbCanvas->resize(ThumbPanel->width() - (ScrollBar1->isVisible() ? ScrollBar1->width() : 0),
                        ThumbPanel->height());
    const TThumbGrid grid = ComputeThumbGrid(ThumbCanvas->width(), ThumbCanvas->height(), ratio, count);
    ThumbCols = grid.Cols;
    ThumbRows = grid.Rows;
    ThumbW = grid.W;
    ThumbH = grid.H;
    if (!grid.Fits) {
        // Changing the range or the value would emit valueChanged and could reach ScrollThumbs,
        // starting a second DrawThumbs inside this one.
        ScrollBar1->blockSignals(true);
        ScrollBar1->setMinimum(1);
        ScrollBar1->setMaximum(count);
        ScrollBar1->setSingleStep(grid.SmallChange());
        ScrollBar1->setPageStep(grid.LargeChange());
        ScrollBar1->setValue(std::clamp(FThumbTopRow, 1, std::max(1, count)));
        ScrollBar1->blockSignals(false);
        ScrollBar1->show();
    } else {
        ScrollBar1->hide();
    }
    ThumbEscape = false;
    QImage page(ThumbCanvas->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    page.fill(Qt::white);
    ThumbCanvas->Picture = page;
    const QSize capture = ElementWindowCaptureSize();
    TDatabase *db = Database();
    const int top = std::max(1, FThumbTopRow);
    bool stop = false;
    for (int r = 1; r <= ThumbRows && !stop; ++r) {
        for (int c = 1; c <= ThumbCols; ++c) {
            // Rows fill from left to right: with top 5 and 4 columns, the third cell of the second
            // line is row 5 + 4 + 2 = 11. ThumbClick does the same sum from a point.
            const int row = top + (r - 1) * ThumbCols + (c - 1);
            if (row > count)
                break;
            const int element = GetElement(row);
            if (!db || element < 1 || element > db->ItemInfoSize())
                continue;
            const QRect cell((c - 1) * ThumbW, (r - 1) * ThumbH, ThumbW, ThumbH);
            {
                // This painter ends with its block, so none is open on the picture while
                // CaptureThumb handles events.
                QPainter p(&ThumbCanvas->Picture);
                p.setPen(Qt::blue);
                p.drawRect(cell.adjusted(0, 0, -1, -1));
                if (db->IsDeleted(element)) {
                    QFont font = p.font();
                    font.setPointSize(20);
                    p.setFont(font);
                    p.drawText(cell.left() + 33, cell.top() + 22 + p.fontMetrics().ascent(),
                               QStringLiteral("  ... deleted ...  "));
                    continue;
                }
            }
            // Looked at before each element that is not deleted, so a stop asked for during one
            // capture takes effect before the next. Pictures already taken stay in the cache.
            if (ThumbEscape) {
                ThumbPanel->hide();
                StringGrid1->show();
                stop = true;
                break;
            }
            // New slots hold null images, which mark rows not captured yet.
            if (ThumbsArray.size() < row)
                ThumbsArray.resize(row);
            if (ThumbsArray[row - 1].isNull() && !CaptureThumb(element, row, capture))
                break;
            // The browser is gone, so only locals may be used from here: the element window is
            // given back and the function returns without touching a member.
            if (!alive) {
                giveBack();
                return;
            }
            QPainter p(&ThumbCanvas->Picture);
            // Scaled into the cell with 3 pixels free on each side, which keeps the blue frame
            // visible.
            p.drawImage(cell.adjusted(3, 3, -3, -3), ThumbsArray[row - 1]);
            ThumbCanvas->update();
        }
        if (!alive) {
            giveBack();
            return;
        }
        if (!ThumbsShown())
            stop = true;
    }
    ThumbDrawing = false;
    Speedbar->setEnabled(true);
    freeze.reset();
    if (elWind) {
        giveBack();
        hideLearning(false);
    }
    // The captures left the element window on the last element shown, so the current row's element
    // is displayed again.
    DisplayRowElement(CurrentRow(), true);
    ThumbCanvas->update();
    if (ScrollBar1->isVisible())
        ScrollBar1->setFocus();
}

QSize TBrowser::ElementWindowCaptureSize() const
{
    const QSize size = ElementWindowSize();
    // CaptureThumb takes 30 pixels off both sides, so smaller sizes are replaced to keep the
    // picture's width and height positive.
    return size.isValid() && size.width() > 30 && size.height() > 30 ? size : QSize(400, 300);
}

void TBrowser::ScrollThumbs()
{
    const int position = ScrollBar1->value();
    // valueChanged and sliderReleased can both report one position; the second report ends here
    // without a redraw.
    if (position == FThumbTopRow)
        return;
    FThumbTopRow = position;
    SetCurrentRow(position);
    DrawThumbs();
}

void TBrowser::ThumbClick(const QPoint &at)
{
    if (ThumbDrawing || ThumbW <= 0 || ThumbH <= 0)
        return;
    // With 300 by 225 cells, 4 columns and top row 5, a click at (650, 240) gives 5 + 1 * 4 + 2 =
    // 11.
    const int row = std::max(1, FThumbTopRow) + at.y() / ThumbH * ThumbCols + at.x() / ThumbW;
    if (row <= BrowserSize())
        SetCurrentRow(row);
}

void TBrowser::CloseClick()
{
    // Closing goes one step at a time: it first stops a drawing in progress, then leaves the
    // thumbnails for the grid, and only from the grid closes the window.
    if (ThumbDrawing)
        ThumbEscape = true;
    else if (ThumbsShown())
        ToggleThumbView();
    else
        close();
}
