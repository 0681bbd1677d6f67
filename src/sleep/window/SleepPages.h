#pragma once
// The sleep window's chart pages and research commands, reached through its
// TSleepWindowPages hooks.
class QLabel;
class TPaintBox;
class TSleepForm;

// Fills the sleep window's page and command hooks.
void InstallSleepPages();

// Page indices of the sleep window.
enum TSleepPage {
    spTimeline = 0,
    spCircadian = 1,
    spPhaseShift = 2,
    spAlertnessH = 3,
    spAlertnessC = 4,
    spNapping = 5,
    spREM = 6,
    spDistribution = 7,
    spPeriodogram = 8,
    spLearning = 9,
    spConsolidation = 10,
};

// The graph paint box of a page (made on first use, with its read-out label
// "XYLabel": above the graph, on it for the periodogram); the window's graph
// draws on it.
TPaintBox *PageGraphBox(TSleepForm &form, TSleepPage page);
QLabel *PageReadout(TSleepForm &form, TSleepPage page);

// Builds and paints the Periodogram page.
void PaintPeriodogramPage(TSleepForm &form);
