#pragma once
// The chart library's side of the main window's creation rule: every chart
// window is made here, for one file handed over explicitly (or none: the
// chart asks), so that several files dropped at once never race for one
// shared "next file".

#include <QRect>
#include <QSize>

#include "chart/ChartWindowEnvironment.h"
#include "shell/FrameChartSeam.h"

namespace chart {

class frmPlotFactory final : public shell::ChartFactory {
public:
    explicit frmPlotFactory(ChartWindowEnvironment environment = SessionChartEnvironment());

    // Set what the program provides (settings, hooks) before the first
    // chart is made.
    ChartWindowEnvironment& Environment() { return environment_; }

    // The sub-window of a chart whose file has been chosen and found; its
    // load (an import first for a CSV file or a workbook) has started beside
    // the window thread, and the window shows its progress. Null when no
    // chart opens (the dialog was cancelled, the file is missing or has
    // another extension); a load that fails later closes its chart, which
    // tells the user where there is something to tell.
    QMdiSubWindow* CreateChart(shell::MainHost& host, const QString& file) override;

private:
    ChartWindowEnvironment environment_;
};

// Where a new chart window opens in an area of the given size, with
// earlierCharts windows already in it: cascaded from the top-left corner,
// its preferred size cut to what is left of the area, never below minimum
// (itself cut to the area). When the cascade would leave too little room,
// it starts again at the corner.
QRect NewChartGeometry(QSize preferred, QSize minimum, QSize area, int earlierCharts);
// Places a chart window that has just been shown in its area so that all of
// it can be seen (also done by every chart the factory makes).
void FitIntoArea(QMdiSubWindow& window);

} // namespace chart
