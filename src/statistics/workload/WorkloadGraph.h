#pragma once
// The workload graph: the calendar's display mode as a day-by-day graph
// (future scheduled repetitions, or past retention, repetitions made and new
// items), with a scroll bar that pages through the days. It lives docked in
// the calendar's graph page.
#include "database/elements/ElementEnums.h"
#include "statistics/graphs/Graph.h"

#include <QWidget>
#include <memory>

class QScrollBar;
class TPaintBox;

class TWorkloadForm : public QWidget {
public:
    explicit TWorkloadForm(QWidget *parent = nullptr);
    ~TWorkloadForm() override;

    TPaintBox *PaintBox1;
    QScrollBar *ScrollBar1;
    bool SettingUpGraph = false;
    std::unique_ptr<TGraph> Graph;
    // The scroll bar's page size: the days shown.
    int PageSize = 0;

    // The series of the current display mode and its initial range.
    void SetupGraph();
    void UpdateGraphData();
    void UpdateGraph();
    void ScrollBar1Change(int position);

    // The y caption of a mode.
    static QString CaptionOfMode(TWorkloadMode mode);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setScrollRange();
};

// The calendar's graph window while it exists.
TWorkloadForm *WorkloadForm();
