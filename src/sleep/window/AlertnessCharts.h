#pragma once
// The Alertness (H) and Alertness (C) pages of the sleep window: recall by
// hours since waking and by circadian hour from the research computation,
// with the alertness model's curves, on the window's shared graph.
class TGraph;
class TSleepForm;

// Fills points 1..25 of graph from the research categories: classes with
// fewer cases than the threshold (the cases at x = 2 and 3 over 400, at least
// 1) get no value and no model values; the model curves are scaled into
// low..high. Deviation is that of the homeostatic curve.
void FillAlertnessGraph(TGraph &graph, double &deviation, double low, double high);
// Y from the weighted mean of the first 24 recall averages less and plus
// three standard deviations, rounded; x from 0 to xCalibrations, two y
// decimals.
void SetRecallAxes(TGraph &graph, int xCalibrations);
// The threshold of FillAlertnessGraph.
int AlertnessCaseThreshold();

void ShowAlertnessH(TSleepForm &form);
void ShowAlertnessC(TSleepForm &form);
// Redraws the Alertness (C) graph from the categories as they are.
void UpdateAlertnessCGraph(TSleepForm &form);
// Runs the computation of the active alertness page with its spreadsheet
// export.
void ExportAlertness(TSleepForm &form);
