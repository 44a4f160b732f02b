#include "chart/frmPlotFactory.h"

#include <QMdiSubWindow>
#include <memory>

#include "chart/ChartWindowInputs.h"
#include "chart/frmPlot.h"
#include "platform/qt/Regional.h"

namespace chart {

namespace {

// The smallest the window may be made in its normal state.
constexpr int kMinimumWidth = 720;
constexpr int kMinimumHeight = 480;

} // namespace

ChartWindowEnvironment SessionChartEnvironment()
{
    ChartWindowEnvironment environment;
    environment.region = platform::SystemRegionalFormat();
    environment.decimalPoint = SessionDecimalPoint();
    environment.groupSeparator = SessionGroupSeparator();
    return environment;
}

frmPlotFactory::frmPlotFactory(ChartWindowEnvironment environment) : environment_(std::move(environment)) {}

QMdiSubWindow* frmPlotFactory::CreateChart(shell::MainHost& host, const QString& file)
{
    auto window = std::make_unique<QMdiSubWindow>();
    window->setObjectName(QStringLiteral("frmPlotWindow"));
    window->setMinimumSize(kMinimumWidth, kMinimumHeight);
    auto* chart = new frmPlot(host, environment_);
    window->setWidget(chart);
    chart->SetSubWindow(window.get());
    if (!chart->Form_Load(file)) {
        // Closed before it appeared: the same close path as any other.
        chart->Form_QueryUnload();
        return nullptr;
    }
    return window.release();
}

} // namespace chart
