/*
 * Plots repetition number against interval for a set of items, with one curve of mean intervals
 * per lapse count. A timer handles one element per tick: its history records go into the shared
 * table of counts and means and are drawn as dots at once. The curves are computed from the table
 * at each full paint, so they catch up when collection ends. The table is global and is reset when
 * a dialog is constructed.
 */
#include "statistics/RepetitionsGraph.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/ProgressBox.h"
#include "database/Database.h"
#include "database/DisplayColours.h"
#include "database/elements/ElementSets.h"
#include "database/elements/ItemInfo.h"
#include "database/seams/MemoryServices.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "platform/widgets/NamedWidget.h"
#include "platform/widgets/PaintBox.h"
#include "statistics/graphs/GraphCanvas.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

const double MaxLog2Interval = std::log2(double(RepGraphMaxInterval));
TRepGraphData RepGraphData;

// The vertical scale is logarithmic: interval 1 lies at H - 30 and the largest interval at 8. With
// W 510, repetition 5 lies at x 105. v must be above zero, as its logarithm is taken.
QPoint RepGraphPointOf(int rep, double v, int W, int H)
{
    return QPoint(5 + PixelRound(rep * (W - 10) / 25.0), H - 30 - PixelRound((H - 38) * std::log2(v) / MaxLog2Interval));
}

// Returns false with an empty error for a first repetition, which is skipped silently, and false
// with a text for a zero interval, which has no logarithm to plot. On success rep and v hold the
// limited values, ready for drawing.
bool AddRepGraphRecord(const TRepHistRecord &record, int &rep, double &v, QString &error)
{
    error.clear();
    if (record.Repetitions == 1)
        return false;
    if (record.LastInterval == 0) {
        error = QStringLiteral("Invalid interval of ") + QString::number(record.LastInterval);
        return false;
    }
    // Values past the table's limits are counted in its last cells, which keeps the upper indexes
    // in range.
    rep = std::min<int>(record.Repetitions, RepGraphMaxRepetition);
    v = std::min<int>(record.LastInterval, RepGraphMaxInterval);
    const int l = std::min<int>(record.Lapses, RepGraphMaxLapses);
    int32_t &c = RepGraphData.RepCounts[l][rep];
    double &mean = RepGraphData.RepAverages[l][rep];
    // A running mean, so single intervals need not be kept: two records averaging 10 and a new one
    // of 40 give 20. With a count of 0 the old mean drops out.
    mean = (c * mean + v) / (c + 1);
    ++c;
    return true;
}

// Larger collections need more records per point, which keeps rare cases from bending the curves.
// The limits are exclusive: 10000 still gives 1, 10001 gives 2 and 20001 gives 3.
int RepGraphLeastCount(int memorized)
{
    if (memorized > 20000)
        return 3;
    if (memorized > 10000)
        return 2;
    return 1;
}

TRepGraphPen RepGraphPen(int lapses)
{
    static const QColor colors[] = {QColor(255, 0, 0), QColor(255, 255, 0), QColor(255, 255, 255), QColor(0, 0, 255),
                                    QColor(0, 128, 0)};
    TRepGraphPen pen;
    // The colour table has five entries, so higher lapse counts get black. The width falls from 6
    // without lapses to 2 at four lapses, then stays at 1; two lapses take the dotted style of the
    // default case.
    pen.Color = lapses <= 4 ? colors[lapses] : QColor(0, 0, 0);
    switch (lapses) {
    case 0:
    case 4:
        pen.Style = Qt::SolidLine;
        break;
    case 1:
        pen.Style = Qt::DashLine;
        break;
    case 3:
        pen.Style = Qt::DashDotLine;
        break;
    default:
        pen.Style = Qt::DotLine;
    }
    pen.Width = lapses <= 4 ? 6 - lapses : 1;
    return pen;
}

// Cells with too few records are left out and the line runs straight across them, for instance
// from repetition 3 to 5. leastCount must be at least 1, since an empty cell may hold a mean of
// zero or one from an earlier dialog.
QList<QPoint> RepGraphCurve(int lapses, int leastCount, int W, int H)
{
    QList<QPoint> points;
    for (int rep = 1; rep <= RepGraphMaxRepetition; ++rep)
        if (RepGraphData.RepCounts[lapses][rep] >= leastCount)
            points << RepGraphPointOf(rep, RepGraphData.RepAverages[lapses][rep], W, H);
    return points;
}

QString RepGraphLegend(int lapses)
{
    if (lapses < 5)
        return QStringLiteral("Laps=") + QString::number(lapses);
    return lapses == 5 ? QStringLiteral("Laps>5") : QString();
}

// ---- TRepGraphDlg ----

TRepGraphDlg::TRepGraphDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RepGraphDlg"));
    setWindowTitle(QStringLiteral("Repetitions graph"));
    resize(640, 480);
    PaintBox1 = named(new TPaintBox(this), "PaintBox1");
    PaintBox1->OnPaint = [this](QImage &canvas) { PaintBox1Paint(canvas); };
    CloseBtn = NamedButton(this, "CloseBtn", QStringLiteral("&Close"));
    StartBtn = NamedButton(this, "StartBtn", QStringLiteral("&Start"));
    StopBtn = NamedButton(this, "StopBtn", QStringLiteral("St&op"));
    ResumeBtn = NamedButton(this, "ResumeBtn", QStringLiteral("&Resume"));
    for (QPushButton *b : {StartBtn, StopBtn, ResumeBtn})
        b->hide();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {StartBtn, StopBtn, ResumeBtn, CloseBtn})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PaintBox1, 1);
    layout->addLayout(buttons);
    QObject::connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });

    CollectTimer = new QTimer(this);
    // A zero interval fires whenever the event loop has handled its pending events, so the dialog
    // stays responsive between elements.
    CollectTimer->setObjectName(QStringLiteral("CollectTimer"));
    CollectTimer->setInterval(0);
    QObject::connect(CollectTimer, &QTimer::timeout, this, [this] { CollectStep(); });

    FHistoryFile = std::make_unique<TRepHistoryFileScope>();
    GraphDataCollected = 0;
    // Clearing the counts is enough, because a mean is ignored while its count is 0.
    for (auto &row : RepGraphData.RepCounts)
        row.fill(0);
    QFont font;
    if (Services().MainWindow().MainFont(font))
        setFont(font);
}

// The dialog can be destroyed without a close event, so collection is ended here too; a second
// call of endCollection finds no progress box and does no harm.
TRepGraphDlg::~TRepGraphDlg()
{
    StopCollecting = true;
    endCollection();
}

bool TRepGraphDlg::Collecting() const { return CollectTimer->isActive(); }

void TRepGraphDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CollectGraphData();
}

void TRepGraphDlg::closeEvent(QCloseEvent *event)
{
    StopCollecting = true;
    endCollection();
    // Released after collection has ended, since the steps read histories while they run.
    FHistoryFile.reset();
    QDialog::closeEvent(event);
}

void TRepGraphDlg::CloseBtnClick()
{
    StopCollecting = true;
    close();
}

// Items must be set before the dialog is shown. Nothing happens while a collection runs or when
// all elements are done; otherwise it goes on after the last finished element, so 1200 done means
// the next is 1201.
void TRepGraphDlg::CollectGraphData()
{
    if (Collecting() || !Items || GraphDataCollected >= Items->Size())
        return;
    StopCollecting = false;
    ProgressBox = new TProgressBox(this);
    ProgressBox->ShowFileReport(QStringLiteral("Collecting repetition graph data"), Items->Size());
    CollectTimer->start();
}

// Handles one element and returns true, or ends the collection and returns false. Elements count
// from 1.
bool TRepGraphDlg::CollectStep()
{
    if (!ProgressBox)
        return false;
    const int k = GraphDataCollected + 1;
    if (StopCollecting || !Items || k > Items->Size()) {
        endCollection();
        return false;
    }
    // The cancel check and the progress display run once in 500 elements to keep the steps cheap.
    // A break at 500 leaves that element undone, so a resumed collection starts with it.
    if (k % 500 == 0) {
        if (ProgressBox->Break()) {
            StopCollecting = true;
            endCollection();
            return false;
        }
        ProgressBox->ShowDone(k);
    }
    try {
        processElement(Items->GetItem(k));
    } catch (const std::exception &e) {
        ProgressBox->Report(QString::fromUtf8(e.what()), true);
    }
    // Counted even after an exception, so a faulty element is reported once and not tried again.
    GraphDataCollected = k;
    PaintBox1->update();
    return true;
}

void TRepGraphDlg::endCollection()
{
    // The repaint is requested just when a collection really ended; it brings in the curves with
    // their final means.
    const bool wasCollecting = ProgressBox != nullptr;
    CollectTimer->stop();
    delete ProgressBox;
    ProgressBox = nullptr;
    if (wasCollecting)
        PaintBox1->Invalidate();
}

// Elements that are not live items with a stored history are passed over silently. A record with
// an invalid interval is reported with its element, and the rest of the history still counts.
void TRepGraphDlg::processElement(int element)
{
    TDatabase *db = Database();
    // Not an item of the collection (deleted or beyond its records).
    if (!db || element <= 0 || !db->CorrectElement(element))
        return;
    TItemInfo record;
    db->GetItemInfo(element, record);
    if (record.EType != etItem || record.EStatus == esDeleted || record.RepHistPtr == 0)
        return;
    TRepHistory history;
    MemoryServices().GetRepetitionHistory(element, history);
    for (const TRepHistRecord &r : history) {
        int rep = 0;
        double v = 0;
        QString error;
        if (AddRepGraphRecord(r, rep, v, error))
            drawDot(rep, v);
        else if (!error.isEmpty() && ProgressBox)
            ProgressBox->Report(error + QStringLiteral("\r\n") + ElementDescription(element), true);
    }
}

// Each dot goes into the canvas, to be seen at once, and into a transparent layer that a full
// paint copies back. The table keeps just means, so the dots could not be redrawn from it.
void TRepGraphDlg::drawDot(int rep, double v)
{
    QImage &canvas = PaintBox1->Canvas();
    // Dot positions depend on the canvas size, so a new size starts an empty layer.
    if (FDots.size() != canvas.size()) {
        FDots = QImage(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        FDots.fill(Qt::transparent);
    }
    const QPoint at = RepGraphPointOf(rep, v, canvas.width(), canvas.height());
    for (QImage *image : {&FDots, &canvas}) {
        QPainter p(image);
        SetCanvasPen(p, Qt::black, 1);
        p.setBrush(QColor(0, 255, 0));
        p.drawEllipse(at, 1, 1);
    }
}

void TRepGraphDlg::PaintBox1Paint(QImage &canvas)
{
    const int W = canvas.width(), H = canvas.height();
    QPainter p(&canvas);
    p.fillRect(canvas.rect(), Qt::white);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    p.setFont(font);
    const QFontMetrics fm(font, &canvas);
    p.setBrush(QColor(0, 255, 0));
    SetCanvasPen(p, Qt::black, 1);
    CanvasRectangle(p, 5, 5, std::min(width(), W) - 5, std::min(height(), H) - 5);
    SetCanvasPen(p, QColor(255, 255, 0), 1);
    const QPoint low = RepGraphPointOf(1, 1, W, H), high = RepGraphPointOf(25, 3000, W, H);
    CanvasRectangle(p, low.x(), low.y(), high.x(), high.y());

    SetCanvasPen(p, Qt::black, 1);
    for (int i = 1; i <= 24; ++i) {
        const int x = RepGraphPointOf(i, 1, W, H).x();
        p.drawLine(x, H, x, H - 8);
        const QString number = QString::number(i);
        CanvasTextOut(p, x - fm.horizontalAdvance(number) / 2, H - 22 - fm.height() / 2, number);
    }
    CanvasTextOut(p, W - fm.horizontalAdvance(QStringLiteral("Reps")) - 8, H - 48, QStringLiteral("Reps"));
    // Doubling gives evenly spaced marks on the logarithmic scale, from 1 to 1024.
    for (int v = 1; v <= 1500; v *= 2) {
        const QPoint at = RepGraphPointOf(0, v, W, H);
        p.drawLine(at.x(), at.y(), at.x() + 4, at.y());
        CanvasTextOut(p, at.x() + 10, at.y() - fm.height() / 2, QString::number(v));
    }
    CanvasTextOut(p, 10, 10, QStringLiteral("Interval"));

    // A layer of another size would put its dots in the wrong places, so it is dropped; the curves
    // still cover all records collected.
    if (FDots.size() == canvas.size())
        p.drawImage(0, 0, FDots);
    else
        FDots = QImage();

    TDatabase *db = Database();
    const int least = RepGraphLeastCount(db && db->Opened() ? db->DataRecord.MemorizedCount : 0);
    p.setBrush(Qt::NoBrush);
    // Drawn from the most lapses down, so the wide curve without lapses ends up on top.
    for (int l = RepGraphMaxLapses; l >= 0; --l) {
        const TRepGraphPen look = RepGraphPen(l);
        QPen pen(look.Color, look.Width, look.Style);
        p.setPen(pen);
        const QList<QPoint> points = RepGraphCurve(l, least, W, H);
        // A line needs two points; a curve with a single point still gets its legend.
        if (points.size() > 1)
            p.drawPolyline(points.data(), int(points.size()));
        if (!points.isEmpty() && l < 6) {
            QFont legend(QStringLiteral("Arial"));
            legend.setPointSize(15 - l);
            legend.setBold(l < 4);
            p.setFont(legend);
            // The row spacing shrinks with the font: the legends for 0, 1, 2 and 3 lapses start at
            // y 10, 40, 68 and 94. The text is drawn while the curve's pen is set.
            CanvasTextOut(p, 80, (15 - l + 16) * l + 10, RepGraphLegend(l));
        }
    }
}
