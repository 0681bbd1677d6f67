/*
 * Loads a series of values by day into an in-memory queue, hands it to a TGraph and lets the user
 * scroll and zoom through it. SetupGraph picks the series from WorkloadDisplayMode and sets the
 * first range; UpdateGraphData turns FirstPoint to LastPoint into the points drawn. The scroll bar
 * moves that range, and mouse events on the paint box go to the graph. SettingUpGraph holds
 * updates back during construction, and signal blockers keep scroll bar changes made by code from
 * coming back as scrolling by the user.
 */
#include "statistics/workload/WorkloadGraph.h"

#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/numeric/Queue.h"
#include "database/Database.h"
#include "memory/model/Retention.h"
#include "platform/widgets/PaintBox.h"
#include "statistics/workload/Workload.h"

#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace {
// The last form constructed wins; the destructor clears this only if it still points to the form
// being destroyed.
TWorkloadForm *Instance = nullptr;
}

TWorkloadForm *WorkloadForm() { return Instance; }

QString TWorkloadForm::CaptionOfMode(TWorkloadMode mode)
{
    switch (mode) {
    case dmAll: return QStringLiteral("Repetitions");
    case dmItems: return QStringLiteral("Item Repetitions");
    case dmTopics: return QStringLiteral("Topic Reviews");
    case dmRetention: return QStringLiteral("Retention [%]");
    case dmCases: return QStringLiteral("Repetitions made");
    case dmNewItems: return QStringLiteral("New items");
    }
    return QString();
}

TWorkloadForm::TWorkloadForm(QWidget *parent) : QWidget(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("WorkloadForm"));
    setWindowTitle(QStringLiteral("Workload"));
    Instance = this;
    PaintBox1 = new TPaintBox(this);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    // Without tracking, moves would arrive only while a button is held, and the graph would not
    // see the pointer hover.
    PaintBox1->setMouseTracking(true);
    PaintBox1->installEventFilter(this);
    ScrollBar1 = new QScrollBar(Qt::Horizontal, this);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PaintBox1, 1);
    layout->addWidget(ScrollBar1);
    QFont font;
    if (Services().MainWindow().MainFont(font))
        setFont(font);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int p) { ScrollBar1Change(p); });

    // Docked: the page's size before the first set-up.
    if (parent)
        resize(parent->size());
    // Applies the layout now, so that PaintBox1 has its size before the graph is set up rather
    // than after a later event.
    layout->activate();
    SettingUpGraph = true;
    Graph = std::make_unique<TGraph>();
    PaintBox1->OnPaint = [this](QImage &) {
        if (Graph)
            Graph->Paint();
    };
    SetupGraph();
    SettingUpGraph = false;
    UpdateGraph();
}

TWorkloadForm::~TWorkloadForm()
{
    // PaintBox1 is a child widget and outlives this body, so the hook that captures this form goes
    // before the graph it paints.
    PaintBox1->OnPaint = nullptr;
    Graph.reset();
    if (Instance == this)
        Instance = nullptr;
}

void TWorkloadForm::SetupGraph()
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    try {
        // The divisor lives outside the form, so a value of 100 left by the retention mode must be
        // reset before another mode is drawn.
        DataDivisor() = 1;
        const TWorkloadMode mode = WorkloadDisplayMode;
        Graph->DataQueue = std::make_unique<TQueue>(QString(), InMemory);
        TQueue &series = *Graph->DataQueue;
        switch (mode) {
        case dmAll: db->GetBurdenQueue(series, {etTopic, etItem, etTask, etConcept}); break;
        case dmItems: db->GetBurdenQueue(series, {etItem}); break;
        case dmTopics: db->GetBurdenQueue(series, {etTopic, etTask, etConcept}); break;
        default: FillRetentionQueue(series, int(mode), false);
        }
        if (mode == dmRetention)
            DataDivisor() = 100;
        else
            Graph->PickMax = true;
        TGraph &g = *Graph;
        g.PaintBox = PaintBox1;
        g.XLabel = QStringLiteral("Day");
        g.YLabel = CaptionOfMode(mode);
        g.Descriptions.clear();
        g.XFormat = xfDay;
        // Count has 16 bits: without the cap a series of 65536 days would wrap to 0.
        g.Count = uint16_t(std::min(series.Size, 65535));
        g.YMin = 0;
        g.YMax = 1;
        g.YMinZero = true;
        g.XDec = 0;
        g.YDec = 0;
        g.VertLine = 0;
        g.XCalibrations = 0;
        g.Connect = true;
        int first = 1, last = db->Today();
        // The scheduled modes come first in the enum, up to dmTopics. They look ahead: with today
        // 1000 and the oldest day 990, the range is 990 to max(986, 990) + 365 = 1355. The other
        // modes run from day 1 to today.
        if (mode <= dmTopics) {
            const int oldest = db->DataRecord.OldestLastDay;
            first = oldest;
            last = std::max(db->Today() - 14, oldest) + 365;
        }
        g.NarrowToNonZero(first, last);
        g.FirstPoint = first;
        g.LastPoint = last;
        UpdateGraphData();
        try {
            setScrollRange();
            // SetupGraph can also be called when SettingUpGraph is false; an unblocked setValue
            // would then run ScrollBar1Change and replace the range just chosen.
            const QSignalBlocker block(ScrollBar1);
            ScrollBar1->setValue(g.FirstPoint);
        } catch (...) {
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting up graphic workload"), &e);
    }
}

void TWorkloadForm::setScrollRange()
{
    const TGraph &g = *Graph;
    const int length = g.DataQueue ? g.DataQueue->Size : 0;
    // Narrowing the range can make Qt move the value, which would emit valueChanged in the middle
    // of the update.
    const QSignalBlocker block(ScrollBar1);
    PageSize = g.Count;
    ScrollBar1->setPageStep(std::max(g.Count / 3, 3));
    ScrollBar1->setMinimum(1);
    // The last position still shows a full page: with 400 days and 100 shown the maximum is 301,
    // for days 301 to 400. When the series is no more than one day longer than the page, the
    // maximum is 3.
    ScrollBar1->setMaximum(length - g.Count >= 2 ? length - g.Count + 1 : 3);
}

void TWorkloadForm::UpdateGraphData()
{
    TGraph &g = *Graph;
    // The point count is worked out again for the current range first, because scrolling and the
    // bar's page step both depend on it.
    g.Count = uint16_t(g.GetGraphPointCount(g.FirstPoint, g.LastPoint, g.Count));
    g.SetUpXYArrays(g.FirstPoint, g.LastPoint);
}

void TWorkloadForm::UpdateGraph()
{
    if (SettingUpGraph)
        return;
    try {
        TWaitCursor wait;
        UpdateGraphData();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot update workload graph"), &e);
    }
}

void TWorkloadForm::ScrollBar1Change(int position)
{
    if (SettingUpGraph)
        return;
    try {
        setScrollRange();
        TGraph &g = *Graph;
        g.FirstPoint = position;
        // Keeps the width of the view while moving it: position 50 with 30 points shows days 50 to
        // 79.
        g.LastPoint = position + g.Count - 1;
        UpdateGraph();
        PaintBox1->Invalidate();
    } catch (...) {
    }
}

bool TWorkloadForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PaintBox1 && Graph) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *m = static_cast<QMouseEvent *>(event);
            Graph->MouseDown(m->button(), m->modifiers(), m->position().toPoint().x(), m->position().toPoint().y());
            // Returning true consumes the event, so the paint box's own mouse handlers do not see
            // it; unlisted event types go on to the base class.
            return true;
        }
        case QEvent::MouseMove: {
            auto *m = static_cast<QMouseEvent *>(event);
            Graph->MouseMove(m->buttons(), m->modifiers(), m->position().toPoint().x(), m->position().toPoint().y());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto *m = static_cast<QMouseEvent *>(event);
            int position = ScrollBar1->value();
            Graph->MouseUp(m->button(), m->modifiers(), m->position().toPoint().x(), m->position().toPoint().y(),
                           position);
            // The bar follows the graph silently, since a valueChanged here would make
            // ScrollBar1Change set the range again. The clamp keeps the position within the bar's
            // limits.
            const QSignalBlocker block(ScrollBar1);
            ScrollBar1->setValue(std::clamp(position, ScrollBar1->minimum(), ScrollBar1->maximum()));
            return true;
        }
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TWorkloadForm::wheelEvent(QWheelEvent *event)
{
    if (!Graph)
        return;
    // The event's position is relative to the form, while the graph works in paint box pixels. A
    // negative vertical turn passes -0.03 to the zoom.
    const QPoint at = PaintBox1->mapFrom(this, event->position().toPoint());
    Graph->ZoomInAtPixel(at, event->angleDelta().y() < 0 ? -0.03 : 0.03);
}

void TWorkloadForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // window() is the top-level window: the one the form is docked in, or the form itself when
        // it has no parent.
        if (QWidget *calendar = window())
            calendar->close();
        return;
    }
    QWidget::keyPressEvent(event);
}
