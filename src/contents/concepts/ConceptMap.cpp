/*
 * Draws a map of one element and its neighbours, with the element in a large box in the middle and
 * the others in a ring around it. CollectMapElementList picks the elements, LayoutConceptMap turns
 * them into boxes, and PaintMap fills each box with a picture taken while the element window shows
 * that element. The centre is the last entry in both lists, and the layout, the painting and the
 * hit test rely on that. ShowConceptMap collects before the dialog opens, because painting starts
 * when the window is activated; a click collects around another element and paints again.
 */
#include "contents/concepts/ConceptMap.h"

#include "contents/ElementSnapshot.h"
#include "contents/History.h"
#include "core/Services.h"
#include "core/numeric/Queue.h"
#include "core/numeric/RandomNumbers.h"
#include "core/WindowPlacement.h"
#include "database/Database.h"
#include "mainwindow/Layouts.h"
#include "platform/Rounding.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/NamedWidget.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

// True for the whole of PaintMap, including the time in which drawBox handles events.
bool MapPainting = false;
int TConceptMapForm::BoxDelayMs = 300;

QList<int> CollectMapElementList(TDatabase &db, int E, TMapType type, int maxSize)
{
    QList<int> list;
    TQueue queue(QString(), InMemory);
    if (type == mtContent) {
        db.GetChildren(E, queue);
        // An element without children is shown among its parent's children instead, with the
        // parent itself first. Element 1 is left out of this and then stands alone.
        if (queue.Size == 0 && E != 1) {
            const int parent = db.GetParent(E);
            list << parent;
            db.GetChildren(parent, queue);
        }
    } else {
        if (THistory *history = db.HistoryQueue.get())
            history->AddElement(E);
        db.GetLinkList(E, queue);
    }
    for (int i = 1; i <= queue.Size; ++i)
        if (type == mtContent || queue.GetItem(i) != E)
            list << queue.GetItem(i);
    // E must come last and the list may not exceed maxSize, which has to be at least 1. With
    // maxSize 5, six neighbours are cut to the first five and the fifth gives way to E, leaving
    // four around the centre.
    if (list.size() < maxSize)
        list << E;
    else {
        list = list.mid(0, maxSize);
        list[maxSize - 1] = E;
    }
    return list;
}

QList<TCorsRecord> LayoutConceptMap(const QList<int> &elements, int Wm, int Hm, double ratio,
                                    const std::function<double()> &random, QList<QLine> *lines)
{
    QList<TCorsRecord> records;
    const int size = int(elements.size());
    if (size == 0)
        return records;
    const int cw = Wm / 3, ch = int(Round(cw * ratio));
    // The more elements, the smaller the boxes. For 5 elements on a width of 1200 with ratio 0.75,
    // bw is 283 and bh 212, and the margins of 57 and 42 on each side leave boxes of 169 by 128.
    const int bw = int(Round(Wm / (std::sqrt(double(size)) + 2))), bh = int(Round(bw * ratio));
    const int mw = int(Round(0.2 * bw)), mh = int(Round(0.2 * bh));
    const double q = double(size) / (size + 4);
    const double f = 0.68 + 0.17 * q, s = 0.16 * q;
    const int mx = Wm / 2, my = Hm / 2;
    // With a single element the loop does not run, so the division by size - 1 never meets zero.
    for (int i = 1; i <= size - 1; ++i) {
        // Even entries are pushed outwards and odd ones drawn inwards, so that neighbours overlap
        // less. As f stays below 0.85 and s below 0.16, the factor stays under 0.99 for random
        // values up to 1, which keeps the box centres inside the picture.
        const double r = i % 2 == 0 ? f * (1 + random() * s) : f * (1 - random() * s);
        // Starts at the top and goes round evenly: 5 elements put their 4 neighbours at -90, 0, 90
        // and 180 degrees. 57.295 converts to radians.
        const double a = ((360.0 / (size - 1)) * (i - 1) - 90) / 57.295;
        const int x = mx + int(Round(std::cos(a) * mx * r)), y = my + int(Round(std::sin(a) * my * r));
        if (lines)
            lines->append(QLine(mx, my, x, y));
        records << TCorsRecord{elements[i - 1], x - bw / 2 + mw, y - bh / 2 + mh, bw - 2 * mw, bh - 2 * mh, true};
    }
    records << TCorsRecord{elements.last(), cw - mw, ch - mh, cw + 2 * mw, ch + 2 * mh, true};
    return records;
}

int MapElementAt(const QList<TCorsRecord> &boxes, const QPoint &point)
{
    // Boxes are painted in list order, so searching from the end finds the one on top where they
    // overlap, the centre first. The edges count as inside, and 0 means that no box was hit.
    for (qsizetype i = boxes.size() - 1; i >= 0; --i) {
        const TCorsRecord &b = boxes[i];
        if (point.x() >= b.X && point.x() <= b.X + b.W && point.y() >= b.Y && point.y() <= b.Y + b.H)
            return b.ElementNo;
    }
    return 0;
}

// ---- The window ----

TConceptMapForm::TConceptMapForm(TMapType type, QWidget *parent) : QDialog(parent), TheType(type)
{
    setObjectName(QStringLiteral("ConceptMapForm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ViewBtn = named(new QToolButton(this), "ViewBtn");
    ViewBtn->setText(QStringLiteral("View"));
    ViewBtn->setToolTip(QStringLiteral("View the center element of the map"));
    connect(ViewBtn, &QToolButton::clicked, this, &QDialog::accept);
    layout->addWidget(ViewBtn, 0, Qt::AlignLeft);
    TheMap = new TPictureView(this, QStringLiteral("TheMap"));
    TheMap->OnClick = [this](const QPoint &at, Qt::KeyboardModifiers modifiers) { MapClick(at, modifiers); };
    layout->addWidget(TheMap, 1);
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    QAction *close = PopupMenu1->addAction(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("Close"));
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    // Adding the action to the dialog as well lets Escape work while the menu is closed.
    addAction(close);
    connect(close, &QAction::triggered, this, &QDialog::reject);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });
}

const QImage &TConceptMapForm::Picture() const
{
    return TheMap->Picture;
}

void TConceptMapForm::CollectMapElements(int E)
{
    // PaintMap returns at once while Painted is set, so a new list would not be drawn without
    // this.
    Painted = false;
    TDatabase *db = Database();
    TheQueue = db ? CollectMapElementList(*db, E, TheType, MaxSize) : QList<int>{E};
    MapSize = int(TheQueue.size());
    CenterElement = E;
}

void TConceptMapForm::showEvent(QShowEvent *e)
{
    Painted = false;
    QDialog::showEvent(e);
}

bool TConceptMapForm::event(QEvent *e)
{
    const bool result = QDialog::event(e);
    // Painting waits for activation, when the window is on screen, and Painted keeps later
    // activations from repeating the slow work.
    if (e->type() == QEvent::WindowActivate)
        PaintMap();
    return result;
}

void TConceptMapForm::drawBox(QImage &picture, const TCorsRecord &record, bool centre)
{
    TDatabase *db = Database();
    QPainter p(&picture);
    const QRect box(record.X, record.Y, record.W, record.H);
    if (!db || db->IsDeleted(record.ElementNo)) {
        p.fillRect(box, Qt::black);
        return;
    }
    TElementWindowServices &window = Services().ElementWindow();
    // The painter is closed while events are handled and opened again on the picture afterwards.
    p.end();
    QElapsedTimer shown;
    shown.start();
    window.NewElement(record.ElementNo);
    // The element gets at least BoxDelayMs to load and paint before its picture is taken.
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    while (shown.elapsed() < BoxDelayMs);
    p.begin(&picture);
    p.setPen(QPen(centre ? Qt::blue : Qt::red, centre ? 20 : 5));
    p.drawRect(box);
    const QImage shot = ElementDisplayPicture();
    // Drawn after the frame, the picture covers the frame's inner half, so about 10 of the
    // centre's 20 pixels remain visible around it.
    if (!shot.isNull())
        p.drawImage(box, shot);
    if (!centre) {
        QFont font = p.font();
        font.setPointSize(10);
        p.setFont(font);
        p.setPen(Qt::black);
        p.setBackground(Qt::white);
        p.setBackgroundMode(Qt::OpaqueMode);
        p.drawText(record.X - 11, (record.CaptionsUp ? record.Y - 18 : record.Y + record.H + 3) + p.fontMetrics().ascent(),
                   window.WindowCaption().left(35));
    }
}

void TConceptMapForm::PaintMap()
{
    if (Painted)
        return;
    MapPainting = true;
    const QSize area = TheMap->size().isValid() && TheMap->width() > 0 ? TheMap->size() : size();
    QImage picture(area, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QSize window = ElementWindowSize();
    const double ratio = window.isValid() && window.width() > 0 ? double(window.height()) / window.width() : 0.75;
    QList<QLine> lines;
    CorsArray = LayoutConceptMap(TheQueue, picture.width(), picture.height(), ratio, [] { return Random(); }, &lines);
    for (int i = 0; i < CorsArray.size(); ++i) {
        // Each line is drawn just before its own box, which covers the line's outer end, and the
        // centre box comes last and covers the point where the lines meet. The centre has no line,
        // hence the test.
        if (i < lines.size()) {
            QPainter p(&picture);
            p.setPen(QPen(Qt::blue, 6));
            p.drawLine(lines[i]);
        }
        drawBox(picture, CorsArray[i], i == CorsArray.size() - 1);
    }
    TDatabase *db = Database();
    {
        QPainter p(&picture);
        p.setBackground(QColor(255, 255, 0));
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setPen(Qt::black);
        // Titles get a pass of their own after the boxes, so that no box can cover one.
        for (int i = 0; i < CorsArray.size(); ++i) {
            const TCorsRecord &r = CorsArray[i];
            const bool centre = i == CorsArray.size() - 1;
            QString title = db ? db->GetTitle(r.ElementNo) : QString();
            QFont font = p.font();
            font.setPointSize(centre ? 15 : 10);
            p.setFont(font);
            const int ascent = p.fontMetrics().ascent();
            if (centre)
                p.drawText(r.X - 30, r.Y - 35 + ascent, title);
            else
                p.drawText(r.X - 11, (r.CaptionsUp ? r.Y - 18 : r.Y + r.H + 3) + ascent, title.left(55));
        }
    }
    TheMap->Picture = picture;
    TheMap->update();
    setWindowTitle((TheType == mtConcept ? QStringLiteral("Concept Map: ") : QStringLiteral("Content Map: "))
                   + (db ? db->GetTitle(CenterElement) : QString()));
    MapPainting = false;
    Painted = true;
}

void TConceptMapForm::MapClick(const QPoint &at, Qt::KeyboardModifiers modifiers)
{
    int element = MapElementAt(CorsArray, at);
    if (element == 0)
        return;
    Services().ElementWindow().NewElement(element);
    if (modifiers & Qt::ControlModifier) {
        accept();
        return;
    }
    TDatabase *db = Database();
    // Clicking the centre of a content map moves up to its parent, whereas any other box becomes
    // the new centre itself.
    if (TheType == mtContent && element == CenterElement && db)
        element = db->GetParent(element);
    if (!db || db->IsDeleted(element)) {
        ++Beeps;
        QApplication::beep();
        return;
    }
    CollectMapElements(element);
    PaintMap();
}

void ShowConceptMap(int element, TMapType type)
{
    TElementWindowServices &window = Services().ElementWindow();
    window.SetElementReload(false);
    QCoreApplication::processEvents();
    TConceptMapForm form(type, window.DialogOwner());
    form.CollectMapElements(element);
    ApplyDefaultLayout();
    form.setWindowState(Qt::WindowMaximized);
    ShowModal(&form);
    // Painting and clicks have shown other elements in the element window, and the default layout
    // is applied again once the map is closed.
    ApplyDefaultLayout();
}
