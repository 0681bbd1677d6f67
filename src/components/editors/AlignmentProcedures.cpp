/*
 * Moves and sizes the selected editors of AlignWindow, with one set of procedures serving both
 * directions through TAxis. Each procedure collects the selected component numbers, derives a
 * common value from their rectangles and then writes every rectangle back through change. The
 * public functions merely bind an axis, and the dialog maps its radio buttons to them and runs the
 * checked ones on OK. Without a window the selection is empty and nothing happens, but code that
 * uses the window before asking for the selection has to test the pointer itself.
 */
#include "components/editors/AlignmentProcedures.h"

#include "core/ProcessValues.h"
#include "platform/Rounding.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

TAlignWindow *AlignWindow = nullptr;

namespace {

// One axis of a rectangle: the horizontal procedures work on left and
// width, the vertical ones on top and height.
struct TAxis {
    bool Vertical;
    int start(const QRect &r) const { return Vertical ? r.top() : r.left(); }
    int size(const QRect &r) const { return Vertical ? r.height() : r.width(); }
    // Moving keeps the size; QRect's setTop and setLeft would drag one edge and change it.
    void setStart(QRect &r, int v) const { Vertical ? r.moveTop(v) : r.moveLeft(v); }
    void setSize(QRect &r, int v) const { Vertical ? r.setHeight(v) : r.setWidth(v); }
    int windowSize(const TAlignWindow &w) const { return Vertical ? w.WindowHeight() : w.WindowWidth(); }
};
constexpr TAxis Horizontal{false}, Vertical{true};

std::vector<int> selected()
{
    std::vector<int> list;
    if (!AlignWindow)
        return list;
    // Component numbers start at 1, and the list comes out in ascending order.
    for (int c = 1; c <= AlignWindow->ComponentCount(); ++c)
        if (AlignWindow->IsSelected(c))
            list.push_back(c);
    return list;
}

// Needs a window: the callers reach it only for numbers from selected(), which gives none without
// one.
void change(int c, const std::function<void(QRect &)> &f)
{
    QRect r = AlignWindow->EditorRect(c);
    f(r);
    AlignWindow->SetEditorRect(c, r);
}

// The least value of the selected editors, starting from the window's size
// on the axis; when none is less, nothing changes, else every selected
// editor takes it.
void toLeast(TAxis a, int (TAxis::*get)(const QRect &) const, void (TAxis::*set)(QRect &, int) const)
{
    if (!AlignWindow)
        return;
    const int from = a.windowSize(*AlignWindow);
    int least = from;
    for (int c : selected())
        least = std::min(least, (a.*get)(AlignWindow->EditorRect(c)));
    // Also the way out for an empty selection, which leaves least at the window's size.
    if (least == from)
        return;
    for (int c : selected())
        change(c, [&](QRect &r) { (a.*set)(r, least); });
}

void alignStarts(TAxis a)
{
    toLeast(a, &TAxis::start, &TAxis::setStart);
}

void alignCenters(TAxis a)
{
    const std::vector<int> list = selected();
    if (list.empty())
        return;
    int64_t sum = 0;
    for (int c : list) {
        const QRect r = AlignWindow->EditorRect(c);
        sum += a.start(r) + a.size(r) / 2;
    }
    // The mean of the centers, each editor weighing the same. Start 10 with size 20 and start 50
    // with size 41 have centers 20 and 70, so the mean is 45 and the new starts are 35 and 25.
    const int center = int(Round(double(sum) / double(list.size())));
    for (int c : list)
        change(c, [&](QRect &r) { a.setStart(r, center - a.size(r) / 2); });
}

void alignEnds(TAxis a)
{
    int most = 0;
    for (int c : selected()) {
        const QRect r = AlignWindow->EditorRect(c);
        // The end is start plus size, one more than QRect's right() or bottom(). Ends 30 and 91
        // give 91, and editors of sizes 20 and 41 then start at 71 and 50.
        most = std::max(most, a.start(r) + a.size(r));
    }
    if (most == 0)
        return;
    for (int c : selected())
        change(c, [&](QRect &r) { a.setStart(r, most - a.size(r)); });
}

void space(TAxis a)
{
    std::vector<int> list = selected();
    // One editor has no gap to share, and the division below needs at least two. This also returns
    // before AlignWindow is used when there is none.
    if (list.size() < 2)
        return;
    int least = a.windowSize(*AlignWindow), most = 0;
    int64_t sizes = 0;
    for (int c : list) {
        const QRect r = AlignWindow->EditorRect(c);
        least = std::min(least, a.start(r));
        most = std::max(most, a.start(r) + a.size(r));
        sizes += a.size(r);
    }
    // The free room between the outer edges, split evenly; it is negative when the editors
    // overlap. Starts 10, 40 and 100 with sizes 20, 30 and 20 span 110, of which 70 is covered, so
    // the gap is 20 and the new starts are 10, 50 and 100.
    const int gap = int(Round(double(most - least - sizes) / double(list.size() - 1)));
    // By their starts; among equal starts the higher number first.
    std::stable_sort(list.begin(), list.end(), [&](int x, int y) {
        // Reads the live rectangles, so the sorting has to be finished before the first editor is
        // moved.
        const int sx = a.start(AlignWindow->EditorRect(x)), sy = a.start(AlignWindow->EditorRect(y));
        return sx != sy ? sx < sy : x > y;
    });
    int position = least;
    for (int c : list)
        change(c, [&](QRect &r) {
            // change runs this once per editor before returning, so position moves on in list
            // order.
            a.setStart(r, position);
            position += a.size(r) + gap;
        });
}

void centerInWindow(TAxis a)
{
    // Vertically the painting surface counts, not the whole window. AlignWindow is used before any
    // selection is asked for, hence the test in both callers.
    const int whole = a.Vertical ? AlignWindow->PaintBoxHeight() : AlignWindow->WindowWidth();
    for (int c : selected())
        change(c, [&](QRect &r) { a.setStart(r, whole / 2 - a.size(r) / 2); });
}

void shrink(TAxis a)
{
    // The window's size is the starting value here too, so editors that are all at least that
    // large keep their sizes.
    toLeast(a, &TAxis::size, &TAxis::setSize);
}

void grow(TAxis a)
{
    int most = 0;
    for (int c : selected())
        most = std::max(most, a.size(AlignWindow->EditorRect(c)));
    // Zero means nothing is selected or no editor has a size to grow to.
    if (most == 0)
        return;
    for (int c : selected())
        change(c, [&](QRect &r) { a.setSize(r, most); });
}

} // namespace

void AlignLeftSides() { alignStarts(Horizontal); }
void AlignHorizontalCenters() { alignCenters(Horizontal); }
void AlignRightSides() { alignEnds(Horizontal); }
void SpaceHorizontally() { space(Horizontal); }
void CenterHorizontally()
{
    if (AlignWindow)
        centerInWindow(Horizontal);
}
void ShrinkWidths() { shrink(Horizontal); }
void GrowWidths() { grow(Horizontal); }
void AlignTops() { alignStarts(Vertical); }
void AlignVerticalCenters() { alignCenters(Vertical); }
void AlignBottoms() { alignEnds(Vertical); }
void SpaceVertically() { space(Vertical); }
void CenterVertically()
{
    if (AlignWindow)
        centerInWindow(Vertical);
}
void ShrinkHeights() { shrink(Vertical); }
void GrowHeights() { grow(Vertical); }

// ---- The dialog ----

TAlignDlg::TAlignDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AlignDlg"));
    setWindowTitle(QStringLiteral("Alignment and Size"));
    if (MainForm())
        setFont(MainForm()->font());
    auto *layout = new QGridLayout(this);
    // Each group has its own box as parent, which makes its radio buttons exclude one another
    // apart from the other groups. Captions are matched to buttons by position, so both lists need
    // the same length and order.
    const auto group = [this, layout](const QString &title, int row, int col,
                                      std::initializer_list<std::pair<QRadioButton **, const char *>> buttons,
                                      std::initializer_list<QString> captions) {
        auto *box = new QGroupBox(title, this);
        auto *v = new QVBoxLayout(box);
        auto caption = captions.begin();
        for (const auto &[field, name] : buttons) {
            *field = new QRadioButton(*caption++, box);
            (*field)->setObjectName(QLatin1String(name));
            v->addWidget(*field);
        }
        layout->addWidget(box, row, col);
    };
    group(QStringLiteral("Width"), 0, 0, {{&HShrink, "HShrink"}, {&HGrow, "HGrow"}, {&WNoChange, "WNoChange"}},
          {QStringLiteral("Shrink to the smallest"), QStringLiteral("Grow to the largest"), QStringLiteral("No change")});
    group(QStringLiteral("Height"), 0, 1, {{&VShrink, "VShrink"}, {&VGrow, "VGrow"}, {&HtNoChange, "HtNoChange"}},
          {QStringLiteral("Shrink to the smallest"), QStringLiteral("Grow to the largest"), QStringLiteral("No change")});
    group(QStringLiteral("Horizontal"), 1, 0,
          {{&HNoChange, "HNoChange"}, {&LeftSides, "LeftSides"}, {&HCenters, "HCenters"}, {&RightSides, "RightSides"},
           {&HSpace, "HSpace"}, {&HCenter, "HCenter"}},
          {QStringLiteral("No change"), QStringLiteral("Left sides"), QStringLiteral("Centers"),
           QStringLiteral("Right sides"), QStringLiteral("Space equally"), QStringLiteral("Center in window")});
    group(QStringLiteral("Vertical"), 1, 1,
          {{&VNoChange, "VNoChange"}, {&Tops, "Tops"}, {&VCenters, "VCenters"}, {&Bottoms, "Bottoms"},
           {&VSpace, "VSpace"}, {&VCenter, "VCenter"}},
          {QStringLiteral("No change"), QStringLiteral("Tops"), QStringLiteral("Centers"), QStringLiteral("Bottoms"),
           QStringLiteral("Space equally"), QStringLiteral("Center in window")});
    // Only possible after the four calls above, which create the buttons and set these members.
    for (QRadioButton *preset : {WNoChange, HtNoChange, HNoChange, VNoChange})
        preset->setChecked(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    layout->addWidget(buttons, 2, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OKClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TAlignDlg::OKClick()
{
    // The order of the table is the order of work: sizes come before positions, so that right
    // sides, centers and gaps are worked out from the new widths and heights. The "No change"
    // buttons have no entry and thus run nothing.
    const std::pair<QRadioButton *, void (*)()> chosen[] = {
        {HShrink, ShrinkWidths},     {HGrow, GrowWidths},         {VShrink, ShrinkHeights},
        {VGrow, GrowHeights},        {LeftSides, AlignLeftSides}, {HCenters, AlignHorizontalCenters},
        {RightSides, AlignRightSides}, {HSpace, SpaceHorizontally}, {HCenter, CenterHorizontally},
        {Tops, AlignTops},           {VCenters, AlignVerticalCenters}, {Bottoms, AlignBottoms},
        {VSpace, SpaceVertically},   {VCenter, CenterVertically}};
    for (const auto &[button, procedure] : chosen)
        if (button->isChecked())
            procedure();
    if (AlignWindow)
        AlignWindow->MakeCurrentAgain();
    accept();
}
