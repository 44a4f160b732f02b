#pragma once
// The chart library's side of the main window's creation rule: every chart
// window is made here, for one file handed over explicitly (or none: the
// chart asks), so that several files dropped at once never race for one
// shared "next file".

#include <QRect>
#include <QSize>

#include <optional>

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

// How far each further chart opens (or is cascaded) right of and below the
// one before: about a title bar's height.
inline constexpr int kCascadeStep = 26;

// The smallest a chart window may be made in an area of the given size:
// 720 x 480 where the area has room for it and for two cascade steps
// beside it, else what the area leaves after those steps.
QSize SmallestChartIn(QSize area);
// Where a new chart window opens in an area of the given size: one cascade
// step right of and below the chart opened before it (previous: its
// place), back at the top-left corner where that would leave too little
// room, never on the place of the one before; its preferred size cut to
// what is left of the area, never below the smallest.
QRect NewChartGeometry(QSize preferred, QSize area, std::optional<QPoint> previous);
// What of a chart's own place and size (own) fits in an area of the given
// size where charts may be made as small as smallest: as large as own but
// no larger than the area, never below smallest; at its own place, or moved
// back towards the top-left corner until it fits.
QRect FittedChartGeometry(QRect own, QSize area, QSize smallest);
// Places a chart window that has just been shown in its area so that all of
// it can be seen (also done by every chart the factory makes).
void FitIntoArea(QMdiSubWindow& window);

} // namespace chart
