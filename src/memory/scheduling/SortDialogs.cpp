// The dialogs of the sorting criteria and the mercy sorting parameters.
#include "memory/scheduling/SortDialogs.h"

#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/numeric/Queue.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "memory/MemoryServices.h"
#include "memory/priority/Priority.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/NamedWidget.h"
#include "platform/widgets/PaintBox.h"
#include "platform/Rounding.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

QSlider *bar(const char *name, int low, int high)
{
    auto *s = named(new QSlider(Qt::Horizontal), name);
    s->setRange(low, high);
    return s;
}

} // namespace

void DrawRandomizationPreview(QImage &canvas, int position)
{
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setPen(QPen(Qt::red, 5));
    const int w = canvas.width();
    const int h = canvas.height();
    // The two end positions are drawn as straight edges in place of the curve: 0 falls at once at
    // the left edge and runs along the bottom, 100 stays at the top throughout.
    if (position <= 0) {
        painter.drawLine(0, 0, 0, h);
        painter.drawLine(0, h, w, h);
        return;
    }
    if (position >= 100) {
        painter.drawLine(0, 0, w, 0);
        return;
    }
    // The y axis points down, so a low value of the power means a high probability. Position 25
    // gives exponent 1 and a straight diagonal: on a canvas 200 by 100, column 100 is drawn at y =
    // 50. Larger exponents keep the line near the top for longer.
    const double r = RandomizationFromPosition(position);
    QPoint last(0, 0);
    for (int s = 1; s <= w; ++s) {
        const QPoint next(s, int(Round(std::pow(double(s) / w, r) * h)));
        painter.drawLine(last, next);
        last = next;
    }
}

void DrawQueuePreview(QImage &canvas, int size, const std::vector<std::pair<int, double>> &priorities)
{
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setPen(QPen(Qt::red, 1));
    const int w = canvas.width();
    const int h = canvas.height();
    int lastColumn = -1;
    for (const auto &[position, priority] : priorities) {
        // Spreads positions 1..size over the width: with size 5 and width 200, position 3 falls on
        // column 100. A queue of one element would divide by zero, so it uses column 0.
        const int x = size > 1 ? int(Round(double(position - 1) / (size - 1) * w)) : 0;
        // Comparing with the previous column is enough because the caller passes positions in
        // rising order; the first element to reach a column is the one shown.
        if (x == lastColumn)
            continue;
        lastColumn = x;
        // The line rises from the bottom in proportion to the percentage: 25 % covers the lowest
        // quarter, and 0 %, the highest priority, has no height.
        painter.drawLine(x, h, x, int(Round((100 - priority) / 100 * h)));
    }
}

// ---- Repetition sorting criteria ----

TRepSortDlg::TRepSortDlg(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("RepSortDlg"));
    setWindowTitle(QStringLiteral("Repetition sorting criteria"));
    ItemRandomizationBar = bar("ItemRandomizationBar", 0, 100);
    TopicRandomizationBar = bar("TopicRandomizationBar", 0, 100);
    TopicsBar = bar("TopicsBar", 0, 100);
    auto *bars = new QGridLayout;
    bars->addWidget(new QLabel(QStringLiteral("Prioritized items")), 0, 0);
    bars->addWidget(ItemRandomizationBar, 0, 1);
    bars->addWidget(new QLabel(QStringLiteral("Randomized items")), 0, 2);
    bars->addWidget(new QLabel(QStringLiteral("Prioritized topics")), 1, 0);
    bars->addWidget(TopicRandomizationBar, 1, 1);
    bars->addWidget(new QLabel(QStringLiteral("Randomized topics")), 1, 2);
    bars->addWidget(new QLabel(QStringLiteral("Proportion of topics")), 2, 0);
    bars->addWidget(TopicsBar, 2, 1);
    PageControl = named(new QTabWidget, "PageControl");
    // The pages stay empty. One paint box below the tabs serves all three, and PaintBox1Paint
    // chooses the drawing by the tab index, so the order of these captions matters.
    for (const char *tab : {"Sorting criteria", "Current item sorting", "Current topic sorting"})
        PageControl->addTab(new QWidget, QLatin1String(tab));
    VerticalLabel = named(new QLabel, "VerticalLabel");
    HorizontalLabel = named(new QLabel, "HorizontalLabel");
    PaintBox1 = named(new TPaintBox, "PaintBox1");
    PaintBox1->setMinimumSize(300, 160);
    PaintBox1->OnPaint = [this](QImage &canvas) { PaintBox1Paint(canvas); };
    SortNow = named(new QPushButton(QStringLiteral("Sort Now")), "SortNow");
    OK = named(new QPushButton(QStringLiteral("OK")), "OK");
    Cancel = named(new QPushButton(QStringLiteral("Cancel")), "Cancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {SortNow, OK, Cancel})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bars);
    layout->addWidget(PageControl);
    layout->addWidget(VerticalLabel);
    layout->addWidget(PaintBox1, 1);
    layout->addWidget(HorizontalLabel);
    layout->addLayout(buttons);

    // Moving a bar changes the curve on the first tab; the other two draw the stored queues, which
    // a bar does not affect. TopicsBar needs no connection, as no preview shows its value.
    const auto redraw = [this] {
        if (PageControl->currentIndex() == 0)
            PaintBox1->Invalidate();
    };
    connect(ItemRandomizationBar, &QSlider::valueChanged, this, [this, redraw] {
        FTopicFocus = false;
        redraw();
    });
    connect(TopicRandomizationBar, &QSlider::valueChanged, this, [this, redraw] {
        FTopicFocus = true;
        redraw();
    });
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { PaintBox1->Invalidate(); });
    connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(SortNow, &QPushButton::clicked, this, [this] { SortNowClick(); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Called after the signals are connected, so filling in the bars already runs the handlers
    // above.
    FormShow();
}

void TRepSortDlg::FormShow()
{
    const TSettingsInForce &s = SettingsInForce;
    // The bars hold whole positions, so a setting that lies between two of them shifts when stored
    // again: 5 is shown at position 37, which StoreParameters turns into about 5.11.
    ItemRandomizationBar->setValue(PositionFromRandomization(s.ItemSorting));
    TopicRandomizationBar->setValue(PositionFromRandomization(s.TopicSorting));
    TopicsBar->setValue(int(Round(std::clamp(s.TopicProportion, 0.0, 100.0))));
    // Setting the topic bar may have raised this flag through its signal, so it is cleared after
    // the bars are filled in; the preview then starts from the items unless the topic bar has the
    // focus.
    FTopicFocus = false;
    PaintBox1->Invalidate();
}

void TRepSortDlg::StoreParameters()
{
    TSettingsInForce &s = SettingsInForce;
    s.ItemSorting = RandomizationFromPosition(ItemRandomizationBar->value());
    s.TopicSorting = RandomizationFromPosition(TopicRandomizationBar->value());
    s.TopicProportion = TopicsBar->value();
}

void TRepSortDlg::OKClick()
{
    StoreParameters();
    accept();
}

void TRepSortDlg::SortNowClick()
{
    // The parameters are stored before the sort reads them, and closing the dialog with Cancel
    // afterwards does not put the old ones back.
    StoreParameters();
    {
        // The inner block ends the wait cursor before the preview is redrawn.
        TWaitCursor wait;
        const TSettingsInForce &s = SettingsInForce;
        MemoryServices().SortRepetitions(true, s.ItemSorting, s.TopicSorting, s.TopicProportion);
    }
    // The queue tabs draw the order that has just changed.
    PaintBox1->Invalidate();
    raise();
}

void TRepSortDlg::PaintBox1Paint(QImage &canvas)
{
    const int tab = PageControl->currentIndex();
    if (tab == 0) {
        HorizontalLabel->setText(QStringLiteral("Priority [0% .. 100%]"));
        // The curve follows the topic bar when it was moved last or holds the keyboard focus, and
        // otherwise the item bar.
        const bool topic = FTopicFocus || TopicRandomizationBar->hasFocus();
        VerticalLabel->setText(topic ? QStringLiteral(
                                           "Probability of a topic being placed at the top of the outstanding queue [0 .. max]")
                                     : QStringLiteral(
                                           "Probability of an item being placed at the top of the outstanding queue [0 .. max]"));
        DrawRandomizationPreview(canvas, topic ? TopicRandomizationBar->value() : ItemRandomizationBar->value());
        return;
    }
    // Without a database or a queue the size is 0 and the preview stays blank, with the labels
    // still set.
    TDatabase *db = Database();
    const TQueue *queue = db ? db->Outstanding.get() : nullptr;
    const TQueue *part = db ? (tab == 1 ? db->OutstandingItems.get() : db->OutstandingTopics.get()) : nullptr;
    const int size = queue ? queue->Size : 0;
    HorizontalLabel->setText(QStringLiteral("Position in the queue [1 .. ") + QString::number(size)
                             + QStringLiteral("]"));
    VerticalLabel->setText(tab == 1 ? QStringLiteral("Item priority [0% .. 100%]")
                                    : QStringLiteral("Topic priority [0% .. 100%]"));
    std::vector<std::pair<int, double>> lines;
    // Positions are those of the whole queue, and the part queue serves as a filter, so gaps show
    // where elements of the other kind stand. Going upwards through p gives DrawQueuePreview the
    // rising order it relies on.
    if (queue && part)
        for (int p = 1; p <= size; ++p)
            if (const int element = queue->GetItem(p); part->InQueue(element))
                lines.emplace_back(p, GetElementPriority(element));
    DrawQueuePreview(canvas, size, lines);
}

void TRepSortDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const int margin = layout() ? layout()->contentsMargins().left() : 0;
    // The fixed width is worked out from the dialog's own width less both margins and 6 pixels;
    // the lower bound of 1 keeps it positive in a very narrow window.
    PaintBox1->setFixedWidth(std::max(1, width() - 2 * margin - 6));
}

void ShowRepetitionSortDialog()
{
    TRepSortDlg dialog(Services().ElementWindow().DialogOwner());
    ShowModal(&dialog);
}

// ---- Repetition sorting parameters ----

TMercyOptions::TMercyOptions(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("MercyOptions"));
    setWindowTitle(QStringLiteral("Repetition sorting parameters"));
    Importance = bar("Importance", 0, 10);
    Lateness = bar("Lateness", 0, 10);
    // Investment starts at 1, so the weights shown here cannot sum to 0 and the shares can be
    // computed.
    Investment = bar("Investment", 1, 10);
    Easiness = bar("Easiness", 0, 10);
    Recency = bar("Recency", 0, 10);
    ImportanceShare = named(new QLabel, "ImportanceShare");
    LatenessShare = named(new QLabel, "LatenessShare");
    InvestmentShare = named(new QLabel, "InvestmentShare");
    EasinessShare = named(new QLabel, "EasinessShare");
    RecencyShare = named(new QLabel, "RecencyShare");
    auto *grid = new QGridLayout;
    const char *captions[] = {"Priority", "Lateness", "Investment", "Easiness", "Recency"};
    // Captions, bars and labels are matched by index and follow the order of MercyShares.
    QSlider *bars[] = {Importance, Lateness, Investment, Easiness, Recency};
    QLabel *shares[] = {ImportanceShare, LatenessShare, InvestmentShare, EasinessShare, RecencyShare};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QLatin1String(captions[i])), i, 0);
        grid->addWidget(bars[i], i, 1);
        grid->addWidget(shares[i], i, 2);
        // BarChange uses SortingOptions, which is created further down, so no bar may change its
        // value before then.
        connect(bars[i], &QSlider::valueChanged, this, [this] { BarChange(); });
    }
    auto *options = named(new QGroupBox(QStringLiteral("Sorting options")), "SortingOptionsBox");
    auto *optionsLayout = new QVBoxLayout(options);
    SortingOptions = new QButtonGroup(this);
    const char *modes[] = {"Use sorting criteria specified above", "Reverse sorting order",
                           "Retain current repetition sequence", "Randomize"};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QRadioButton(QLatin1String(modes[i]));
        b->setObjectName(QStringLiteral("Mode%1").arg(i));
        // The button's id is the number stored as Mode, so the order of the captions must not
        // change without the stored meaning changing too.
        SortingOptions->addButton(b, i);
        optionsLayout->addWidget(b);
    }
    OK = named(new QPushButton(QStringLiteral("OK")), "OK");
    Cancel = named(new QPushButton(QStringLiteral("Cancel")), "Cancel");
    Default = named(new QPushButton(QStringLiteral("Default")), "Default");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {OK, Cancel, Default})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(options);
    layout->addLayout(buttons);
    connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Default, &QPushButton::clicked, this, [this] { DefaultClick(); });
    FormShow();
}

TMercyCriteriaSettings TMercyOptions::values() const
{
    TMercyCriteriaSettings c;
    c.Importance = uint8_t(Importance->value());
    c.Lateness = uint8_t(Lateness->value());
    c.Investment = uint8_t(Investment->value());
    c.Easiness = uint8_t(Easiness->value());
    c.Recency = uint8_t(Recency->value());
    // checkedId gives -1 when no button is checked, which is stored as mode 0.
    c.Mode = std::max(SortingOptions->checkedId(), 0);
    return c;
}

void TMercyOptions::showShares()
{
    const std::vector<QString> shares = MercyShares(values());
    QLabel *labels[] = {ImportanceShare, LatenessShare, InvestmentShare, EasinessShare, RecencyShare};
    // An empty text marks a sum of 0 and leaves the label as it was.
    for (int i = 0; i < 5; ++i)
        if (!shares[size_t(i)].isEmpty())
            labels[i]->setText(shares[size_t(i)]);
}

void TMercyOptions::FormShow()
{
    // While the flag is set, BarChange leaves the mode alone; without it, filling in the bars
    // could check the first option.
    FShowing = true;
    const TMercyCriteriaSettings c = CurrentMercyCriteria();
    Importance->setValue(c.Importance);
    Lateness->setValue(c.Lateness);
    Investment->setValue(c.Investment);
    Easiness->setValue(c.Easiness);
    Recency->setValue(c.Recency);
    // A stored mode outside 0..3 selects the nearest option, since no button exists for it.
    if (QAbstractButton *b = SortingOptions->button(std::clamp(c.Mode, 0, 3)))
        b->setChecked(true);
    // A slider sends no signal when its value stays the same, so the shares are brought up to date
    // explicitly.
    showShares();
    FShowing = false;
}

void TMercyOptions::BarChange()
{
    showShares();
    // A bar moved by the user selects the first option, the one that sorts by these weights.
    if (!FShowing)
        SortingOptions->button(0)->setChecked(true);
}

void TMercyOptions::DefaultClick()
{
    // The flag keeps the chosen sorting mode while the weights are replaced. They sum to 19, so
    // the shares read 53, 16, 21, 5 and 5 %. Nothing is stored until OK.
    FShowing = true;
    Importance->setValue(10);
    Lateness->setValue(3);
    Investment->setValue(4);
    Easiness->setValue(1);
    Recency->setValue(1);
    showShares();
    FShowing = false;
}

void TMercyOptions::OKClick()
{
    // Writes the weights and mode to the settings in force and, with a collection open, to its
    // settings file.
    StoreMercyCriteria(values());
    accept();
}

void ShowMercyOptions()
{
    TMercyOptions dialog(Services().ElementWindow().DialogOwner());
    ShowModal(&dialog);
}
