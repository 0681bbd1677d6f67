/*
 * Plots recall against hours since waking or circadian hour, with four model curves, on the one
 * graph the sleep window shares between its pages. ComputeSleepResearch fills global arrays by
 * class; SetRecallAxes derives the y range from them, and FillAlertnessGraph scales the model
 * curves into that range, so the three must run in this order. Tool bar buttons change curve flags
 * or global switches, then repaint or rerun the active page. For the circadian page a hook lets
 * the computation redraw the graph as it runs.
 */
#include "sleep/window/AlertnessCharts.h"

#include "core/numeric/Numeric.h"
#include "core/numeric/Regression.h"
#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "platform/widgets/NamedWidget.h"
#include "platform/widgets/PaintBox.h"
#include "sleep/research/AlertnessModel.h"
#include "sleep/window/SleepForm.h"
#include "sleep/window/SleepPages.h"
#include "sleep/research/SleepResearch.h"
#include "statistics/graphs/Graph.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

// The index links button, flag and curve: entry k belongs to approx1..approx4, to the captions in
// approxToolbar and to Apx1..Apx4 in FillAlertnessGraph, so these lists must keep the same order.
const char *const CurveButtons[4] = {"HomeoButton", "CButton", "SButton", "SDButton"};

// Searches the whole widget tree below the window, so a tool bar is still found after it moved to
// another page. Null while the widget has not been built.
template <typename T> T *child(TSleepForm &form, const char *name)
{
    return form.findChild<T *>(QString::fromLatin1(name));
}

bool &approxFlag(TGraph &g, int k)
{
    bool *flags[4] = {&g.approx1, &g.approx2, &g.approx3, &g.approx4};
    return *flags[k];
}

int activeAlertnessPage(TSleepForm &form)
{
    auto *tabs = child<QTabWidget>(form, "PageControl1");
    return tabs ? tabs->currentIndex() : -1;
}

// On a page other than these two nothing is computed; a changed switch then takes effect when an
// alertness page is next shown.
void rerunActivePage(TSleepForm &form)
{
    if (activeAlertnessPage(form) == spAlertnessH)
        ShowAlertnessH(form);
    else if (activeAlertnessPage(form) == spAlertnessC)
        ShowAlertnessC(form);
}

// Copies the four curve buttons into the graph's flags and repaints.
void ShowAlertnessCurves(TSleepForm &form)
{
    for (int k = 0; k < 4; ++k)
        if (auto *b = child<QToolButton>(form, CurveButtons[k]))
            approxFlag(*form.Graph, k) = b->isChecked();
    if (form.Graph->PaintBox)
        form.Graph->PaintBox->Invalidate();
}

QToolButton *textButton(QWidget *bar, const char *name, const QString &caption, const QString &hint, bool checkable)
{
    auto *b = named(new QToolButton(bar), name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->layout()->addWidget(b);
    return b;
}

// Enter in one of the Alertness (H) edits.
class TEnterFilter : public QObject {
public:
    // The edit becomes the filter's parent, so Qt deletes the filter together with the edit it
    // watches.
    TEnterFilter(TSleepForm &form, QLineEdit *edit, bool halfLife)
        : QObject(edit), FForm(form), FEdit(edit), FHalfLife(halfLife)
    {
    }
    // Returning true swallows the key, which happens for Enter with a good or a refused entry
    // alike; other events go on to the edit.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        double value = 0;
        int code = 0;
        StrToFloatAnySep(FEdit->text().trimmed(), value, code);
        // A half-life must be positive: its decay rate divides by it.
        if (code != 0 || !std::isfinite(value) || (FHalfLife && value <= 0))
            return true;
        if (FHalfLife)
            SetHomeostaticHalfLife(value);
        else
            MinSleepBlock = value;
        ShowAlertnessH(FForm);
        return true;
    }

private:
    TSleepForm &FForm;
    QLineEdit *FEdit;
    bool FHalfLife;
};

// The shared tool bar (made once) moved onto a page above its graph.
QWidget *approxToolbar(TSleepForm &form, TSleepPage page)
{
    auto *bar = child<QWidget>(form, "ApproxToolbar");
    if (!bar) {
        bar = named(new QWidget(&form), "ApproxToolbar");
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(2, 2, 2, 2);
        const QString captions[4] = {QStringLiteral("Homeostatic"), QStringLiteral("Circadian"),
                                     QStringLiteral("Alertness"), QStringLiteral("Wake")};
        for (int k = 0; k < 4; ++k) {
            QToolButton *b = textButton(bar, CurveButtons[k], captions[k], QString(), true);
            b->setChecked(true);
            QObject::connect(b, &QToolButton::clicked, &form, [&form, b, k] {
                // Qt has already flipped the button when clicked arrives. It is set from the
                // graph's flag instead: a curve that was shown ends with its button up, and
                // ShowAlertnessCurves then stores false.
                b->setChecked(!approxFlag(*form.Graph, k));
                ShowAlertnessCurves(form);
            });
        }
        QToolButton *model = textButton(bar, "ModelButton", QStringLiteral("Model"),
                                        QStringLiteral("Switch between the actual waking time and the optimum waking "
                                                       "time (derived from the sleep model)"),
                                        true);
        QObject::connect(model, &QToolButton::clicked, &form, [&form, model] {
            // Unlike the curve buttons, this one and the next change what is calculated, so the
            // page is rerun and not just repainted.
            ModelWaking = !ModelWaking;
            model->setChecked(ModelWaking);
            rerunActivePage(form);
        });
        QToolButton *useR = textButton(bar, "UseRButton", QStringLiteral("Use R"),
                                       QStringLiteral("Use retrievability instead of 1-success, 0-fail scores (R is "
                                                      "derived from DSR model or from grades)"),
                                       true);
        QObject::connect(useR, &QToolButton::clicked, &form, [&form, useR] {
            UseRetrievability = !UseRetrievability;
            useR->setChecked(UseRetrievability);
            rerunActivePage(form);
        });
        QToolButton *excel = textButton(bar, "PerformanceExcel", QStringLiteral("Spreadsheet"),
                                        QStringLiteral("Export the data to a spreadsheet file"), false);
        QObject::connect(excel, &QToolButton::clicked, &form, [&form] { ExportAlertness(form); });
        row->addWidget(named(new QLabel(bar), "RepCases"));
        row->addStretch(1);
    }
    TPaintBox *box = PageGraphBox(form, page);
    auto *layout = static_cast<QBoxLayout *>(box->parentWidget()->layout());
    // On the first call the bar still belongs to the form, later perhaps to the other page.
    // setParent hides a widget, so show must follow the move.
    if (bar->parentWidget() != box->parentWidget()) {
        bar->setParent(box->parentWidget());
        layout->insertWidget(0, bar);
        bar->show();
    }
    return bar;
}

// The Alertness (H) page's own bar.
void alertnessHBar(TSleepForm &form)
{
    auto *min = child<QLineEdit>(form, "MinLengthE");
    // The minimum edit stands for the whole bar: when it exists, so do the half-life edit and the
    // formula label, which are therefore used without a null check.
    if (!min) {
        TPaintBox *box = PageGraphBox(form, spAlertnessH);
        auto *bar = named(new QWidget(box->parentWidget()), "AlertnessHBar");
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(2, 2, 2, 2);
        min = named(new QLineEdit(bar), "MinLengthE");
        min->setToolTip(QStringLiteral("Minimum length of sleep blocks to consider (in hours)"));
        auto *half = named(new QLineEdit(bar), "HalflifeEdit");
        half->setToolTip(QStringLiteral("Homeostatic alertness halflife (in hours)"));
        for (QLineEdit *e : {min, half}) {
            e->setMaximumWidth(80);
            row->addWidget(e);
        }
        min->installEventFilter(new TEnterFilter(form, min, false));
        half->installEventFilter(new TEnterFilter(form, half, true));
        row->addWidget(named(new QLabel(bar), "FormulaAlert"), 1);
        static_cast<QBoxLayout *>(box->parentWidget()->layout())->insertWidget(0, bar);
    }
    min->setText(FormatFloat(QStringLiteral("0.#"), MinSleepBlock));
    child<QLineEdit>(form, "HalflifeEdit")->setText(FormatFloat(QStringLiteral("0.#####"), HomeostaticHalfLife));
}

void setRepCases(TSleepForm &form)
{
    if (auto *label = child<QLabel>(form, "RepCases"))
        label->setText(QStringLiteral("   Repetition Cases: %1").arg(ResearchCases));
}

} // namespace

// Y from the weighted mean less and plus three standard deviations of the 24
// first classes.
void SetRecallAxes(TGraph &g, int xCalibrations)
{
    double mean = 0, sd = 0;
    // Classes are weighted by their cases, so a sparse class with an extreme average counts for
    // little. A mean of 85 and a deviation of 2 give 79 to 91 before rounding.
    WeightedMeanAndSD(std::span<const double>(RecallAverages.data(), 24),
                      std::span<const double>(ResearchCounts.data(), 24), 23, mean, sd);
    g.YMin = mean - 3 * sd;
    g.YMax = mean + 3 * sd;
    MinMax2Calibrations(g.YMin, g.YMax, g.YCalibrations);
    g.XMin = 0;
    g.XMax = xCalibrations;
    g.XCalibrations = static_cast<uint16_t>(xCalibrations);
    g.XDec = 0;
    g.YDec = 2;
    g.VertLine = 0;
}

// Cases of 1000 and 1400 give 2400 / 400 = 6, while 300 in all would give 0 and are raised to 1.
// That minimum also keeps empty classes out of the graph.
int AlertnessCaseThreshold()
{
    return std::max(1, static_cast<int>((ResearchCounts[2] + ResearchCounts[3]) / 400));
}

// Graph points count from 1 and the research arrays from 0, so point i shows class i - 1.
void FillAlertnessGraph(TGraph &g, double &deviation, double low, double high)
{
    const int threshold = AlertnessCaseThreshold();
    const double span = high - low;
    for (int i = 1; i <= ResearchCategories; ++i) {
        const int c = i - 1;
        g.X[i] = c;
        if (ResearchCounts[c] < threshold) {
            g.Y[i] = 0;
            g.C[i] = 0;
            g.Apx1[i] = g.Apx2[i] = g.Apx3[i] = g.Apx4[i] = MissingApproxValue;
            continue;
        }
        g.Y[i] = RecallAverages[c];
        g.C[i] = ResearchCounts[c];
        // Zero maps to low and one to high: between 70 and 90, an average of 0.25 is drawn at 75.
        // The fourth curve is turned round, so full coverage falls on low.
        g.Apx1[i] = low + span * HomeostaticAverages[c];
        g.Apx2[i] = low + span * CircadianAverages[c];
        g.Apx3[i] = low + span * AlertnessAverages[c];
        g.Apx4[i] = low + span * (1 - CoverageAverages[c]);
    }
    g.ShowDeviation(g.Apx1, deviation);
}

void ShowAlertnessH(TSleepForm &form)
{
    TPaintBox *box = PageGraphBox(form, spAlertnessH);
    approxToolbar(form, spAlertnessH);
    alertnessHBar(form);
    // Must come before the axes and the fill, which read the class arrays it leaves behind; 0
    // selects hours from waking, 1 the circadian hours.
    ComputeSleepResearch(0);
    TGraph &g = *form.Graph;
    g.GraphInit();
    g.PaintBox = box;
    g.XLabel = QStringLiteral("Time from waking [h]");
    g.YLabel = QStringLiteral("Recall [%]");
    g.Descriptions.clear();
    g.XFormat = xfNumber;
    g.Count = ResearchCategories;
    SetRecallAxes(g, 25);
    double deviation = 0;
    FillAlertnessGraph(g, deviation, g.YMin, g.YMax);
    double a = 0, b = 0;
    FitRecallDecline(a, b);
    // The fitted decline replaces the homeostatic curve at every point, thin classes included, and
    // is held inside the axis. With a = -0.02 and b = 4.5, ten hours give exp(4.3), about 73.7.
    // The deviation was taken before, from the averages.
    if (ModelWaking)
        for (int i = 1; i <= ResearchCategories; ++i)
            g.Apx1[i] = std::clamp(SafeExp(a * g.X[i] + b), g.YMin, g.YMax);
    g.Connect = true;
    ShowAlertnessCurves(form);
    setRepCases(form);
    child<QLabel>(form, "FormulaAlert")
        ->setText(QStringLiteral("   Formula: Grade=exp(") + FormatFloat(QStringLiteral("0.####"), a) +
                  QStringLiteral("*Wakefulness+") + FormatFloat(QStringLiteral("0.##"), b) + QStringLiteral(")"));
}

void ShowAlertnessC(TSleepForm &form)
{
    TPaintBox *box = PageGraphBox(form, spAlertnessC);
    approxToolbar(form, spAlertnessC);
    TGraph &g = *form.Graph;
    // The computation redraws through UpdateAlertnessCGraph as it goes.
    g.GraphInit();
    g.PaintBox = box;
    g.XLabel = QStringLiteral("Circadian time [h]");
    g.YLabel = UseRetrievability ? QStringLiteral("Recall gain [%]") : QStringLiteral("Recall [%]");
    g.Descriptions.clear();
    g.XFormat = xfNumber;
    g.Count = ResearchCategories;
    g.Connect = true;
    // The hook refers to the form, so it is meant for this computation alone; the previous one is
    // put back right after it.
    TAlertnessGraphHook previous = SetAlertnessCGraphHook([&form] { UpdateAlertnessCGraph(form); });
    ComputeSleepResearch(1);
    SetAlertnessCGraphHook(previous);
    UpdateAlertnessCGraph(form);
}

// Relies on ShowAlertnessC for the labels, the point count and the paint box. The axes are set
// again at every call, since the averages behind them change while the computation runs.
void UpdateAlertnessCGraph(TSleepForm &form)
{
    TGraph &g = *form.Graph;
    SetRecallAxes(g, 24);
    double deviation = 0;
    FillAlertnessGraph(g, deviation, g.YMin, g.YMax);
    for (int k = 0; k < 4; ++k)
        if (auto *b = child<QToolButton>(form, CurveButtons[k]))
            approxFlag(g, k) = b->isChecked();
    if (g.PaintBox)
        g.PaintBox->Invalidate();
    setRepCases(form);
}

// Export is a mode of the computation, not a pass over finished results: the flag is raised, the
// page's own computation runs again, and the flag is lowered, also on failure, so that a later
// showing does not export.
void ExportAlertness(TSleepForm &form)
{
    const int page = activeAlertnessPage(form);
    if (page != spAlertnessH && page != spAlertnessC)
        return;
    ResearchExport = true;
    try {
        ComputeSleepResearch(page == spAlertnessH ? 0 : 1);
    } catch (...) {
        ResearchExport = false;
        throw;
    }
    ResearchExport = false;
}
