#pragma once
// The chart library's side of the main window's creation rule: every chart
// window is made here, for one file handed over explicitly (or none: the
// chart asks), so that several files dropped at once never race for one
// shared "next file".

#include "chart/ChartWindowEnvironment.h"
#include "shell/FrameChartSeam.h"

namespace chart {

class frmPlotFactory final : public shell::ChartFactory {
public:
    explicit frmPlotFactory(ChartWindowEnvironment environment = SessionChartEnvironment());

    // Set what the program provides (settings, hooks) before the first
    // chart is made.
    ChartWindowEnvironment& Environment() { return environment_; }

    // The sub-window of a chart whose file has been chosen, converted and
    // found; its reading starts once the main window shows it. Null when no
    // chart opens (the dialog was cancelled, the file is missing, has
    // another extension or its import found nothing); the chart has told the
    // user where there was something to tell.
    QMdiSubWindow* CreateChart(shell::MainHost& host, const QString& file) override;

private:
    ChartWindowEnvironment environment_;
};

} // namespace chart
