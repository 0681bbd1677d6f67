/*
 * Connects the chart tabs of the sleep window to the routines that draw them. InstallSleepPages
 * fills a table of hooks, and PreparePage picks a page routine by tab index. Graph pages draw in a
 * paint box that is looked up by object name and built on first use. These boxes share the form's
 * single Graph, which paints a box only while its PaintBox field points to that box, so a page
 * must fill the graph and claim it before its box is redrawn.
 */
#include "sleep/window/SleepPages.h"

#include "platform/widgets/NamedWidget.h"
#include "sleep/window/AlertnessCharts.h"
#include "sleep/window/CircadianCharts.h"
#include "platform/widgets/PaintBox.h"
#include "platform/Rounding.h"
#include "sleep/research/Periodogram.h"
#include "sleep/window/ResearchPages.h"
#include "sleep/window/SleepForm.h"
#include "sleep/window/SleepPropensity.h"
#include "sleep/SleepUnit.h"
#include "sleep/research/SleepVerification.h"
#include "statistics/graphs/Graph.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Object names of a tab and of the paint box inside it. The pointers refer to string literals, so
// copies stay valid.
struct TPageBoxNames {
    const char *page;
    const char *box;
};

TPageBoxNames pageBoxNames(TSleepPage page)
{
    switch (page) {
    case spPeriodogram:
        return {"PeriodogramTab", "PeriodogramPaintBox"};
    case spAlertnessH:
        return {"AlertnessH", "AlertnessPaintBox"};
    case spAlertnessC:
        return {"AlertnessC", "PerformancePaintBox"};
    case spNapping:
        return {"NapLength", "NapPaintBox"};
    case spREM:
        return {"REMTab", "REMPaintBox"};
    case spDistribution:
        return {"BlockDistribution", "DistributionPaintBox"};
    case spLearning:
        return {"LearningVsSleep", "LearningPaintBox"};
    case spConsolidation:
        return {"MemoryTab", "MemoryPaintBox"};
    default:
        return {"", ""};
    }
}

// The periodogram's read-out stands on its graph, from 0.66 of the graph's
// width to its right edge, 3 pixels from the top.
void placePeriodogramReadout(const QWidget &box, QLabel &label)
{
    // A box 600 pixels wide puts the label at x = 396 with a width of 204. The lower bound of 1
    // keeps the width positive when the box has no width yet.
    const int x = int(Round(0.66 * box.width()));
    label.setGeometry(x, 3, std::max(1, box.width() - x), label.sizeHint().height());
    label.raise();
}

// Forwards a page paint box's mouse moves to its read-out and keeps the
// periodogram's read-out in its place on the graph.
class TReadoutFilter : public QObject {
public:
    // The parent is the watched box, so the filter is deleted with it. The form is held by
    // reference and must outlive the box.
    TReadoutFilter(TSleepForm &form, TSleepPage page, QObject *parent) : QObject(parent), FForm(form), FPage(page) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A click on the Learning page shows its prior-sleep chart.
        if (event->type() == QEvent::MouseButtonPress && FPage == spLearning)
            PaintPriorSleepPage(FForm);
        if (event->type() == QEvent::MouseMove) {
            // The position is relative to the watched box, the same coordinates in which the graph
            // was drawn.
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            if (FPage == spPeriodogram)
                PageReadout(FForm, FPage)->setText(PeriodogramReadout(*FForm.Graph, at.x(), at.y()));
        }
        // The label's place is a share of the box's width, so it has to be worked out again on
        // each resize.
        if (event->type() == QEvent::Resize && FPage == spPeriodogram)
            if (auto *box = qobject_cast<QWidget *>(watched))
                if (auto *label = box->findChild<QLabel *>(QStringLiteral("XYLabel")))
                    placePeriodogramReadout(*box, *label);
        // The event is only observed; returning false lets the box handle it as usual.
        return false;
    }

private:
    TSleepForm &FForm;
    TSleepPage FPage;
};

} // namespace

TPaintBox *PageGraphBox(TSleepForm &form, TSleepPage page)
{
    const TPageBoxNames names = pageBoxNames(page);
    auto *tab = form.findChild<QWidget *>(QString::fromLatin1(names.page));
    // A form without this tab yields null, which PageReadout and PaintPeriodogramPage check for.
    if (!tab)
        return nullptr;
    // Later calls end here, so the layout, the label and the event filter are set up only once per
    // page.
    if (auto *box = tab->findChild<TPaintBox *>(QString::fromLatin1(names.box)))
        return box;
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *readout = named(new QLabel(tab), "XYLabel");
    auto *box = named(new TPaintBox(tab), names.box);
    // The periodogram's read-out stands on the graph; the other pages' above it.
    if (page == spPeriodogram) {
        readout->setParent(box);
        // Mouse moves over the label must reach the box beneath it, or the read-out would stop
        // updating there.
        readout->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Qt hides a widget when its parent changes, so it has to be shown again.
        readout->show();
    } else {
        layout->addWidget(readout);
    }
    // Without tracking, Qt reports mouse moves only while a button is held.
    box->setMouseTracking(true);
    box->installEventFilter(new TReadoutFilter(form, page, box));
    TGraph *graph = form.Graph.get();
    // The graph pointer is captured as it is now, so the form must keep the same Graph object
    // while the box lives. The comparison stops a box that doesn't own the graph at the moment
    // from showing another page's chart.
    box->OnPaint = [graph, box](QImage &) {
        if (graph->PaintBox == box)
            graph->Paint();
    };
    layout->addWidget(box, 1);
    // Gives the box its real size at once instead of at the next pass of the event loop.
    tab->layout()->activate();
    return box;
}

QLabel *PageReadout(TSleepForm &form, TSleepPage page)
{
    TPaintBox *box = PageGraphBox(form, page);
    // The search starts at the tab and goes through nested children, so it finds the label both in
    // the tab's layout and on the periodogram's box.
    return box ? box->parentWidget()->findChild<QLabel *>(QStringLiteral("XYLabel")) : nullptr;
}

void PaintPeriodogramPage(TSleepForm &form)
{
    ComputePeriodogram(false);
    FillPeriodogramGraph(*form.Graph);
    TPaintBox *box = PageGraphBox(form, spPeriodogram);
    // A form without the periodogram page has nothing to paint on.
    if (!box)
        return;
    // The box's OnPaint handler tests this pointer, so it is set before the repaint is requested.
    form.Graph->PaintBox = box;
    box->Invalidate();
}

void InstallSleepPages()
{
    // The hooks capture nothing, so installing them again merely assigns them anew.
    TSleepWindowPages &pages = SleepWindowPages();
    pages.PreparePage = [](TSleepForm &form, int page) {
        switch (page) {
        case spPeriodogram:
            PaintPeriodogramPage(form);
            break;
        case spAlertnessH:
            ShowAlertnessH(form);
            break;
        case spAlertnessC:
            ShowAlertnessC(form);
            break;
        case spCircadian:
        case spPhaseShift:
            InstallCircadianPages(form);
            if (auto *box = form.findChild<TPaintBox *>(
                    page == spCircadian ? QStringLiteral("CircadianPaintBox") : QStringLiteral("PhaseShiftPaintBox")))
                box->Invalidate();
            break;
        case spDistribution:
            ShowDistribution(form);
            break;
        case spNapping:
            PaintNappingPage(form);
            break;
        case spREM:
            PaintREMPage(form);
            break;
        case spLearning:
            PaintLearningPage(form);
            break;
        case spConsolidation:
            PaintConsolidationPage(form);
            break;
        default:
            break;
        }
    };
    pages.ShowSleepPropensity = [](TSleepForm &form, int day) { ShowSleepPropensityWindow(form, day); };
    pages.ExportPeriodogram = [](TSleepForm &) { ComputePeriodogram(true); };
    pages.ExportRecursivePRC = [](TSleepForm &form) { ExportRecursivePRC(form); };
    pages.ExportRepetitionHistory = [](TSleepForm &) { VerifyRepetitionHistory(); };
    pages.RecallVsConsolidation = [](TSleepForm &form) {
        // The orientation is set even when another tab is in front; only the immediate repaint
        // depends on the current tab, whose index must match TSleepPage.
        ConsolidationOrientation = true;
        auto *tabs = form.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        if (tabs && tabs->currentIndex() == spConsolidation)
            PaintConsolidationPage(form);
    };
    pages.TestForOverlaps = [](TSleepForm &) { WriteOverlapReport(SleepLog.get(), ActivityTimeline.get()); };
    pages.MailSleepData = [](TSleepForm &) { MailSleepData(); };
}
