#include "chart/frmPlotFactory.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <memory>

#include "chart/ChartWindowInputs.h"
#include "chart/frmPlot.h"
#include "platform/qt/Regional.h"

namespace chart {

namespace {

// The smallest the window may be made in its normal state.
constexpr int kMinimumWidth = 720;
constexpr int kMinimumHeight = 480;

// How far each further chart opens right of and below the one before.
constexpr int kCascadeStep = 26;

// Places a new chart window the first time it is shown in its area.
class FitOnFirstShow final : public QObject {
public:
    explicit FitOnFirstShow(QMdiSubWindow& window) : QObject(&window), window_(window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Show && window_.mdiArea()) {
            window_.removeEventFilter(this);
            FitIntoArea(window_);
            deleteLater();
        }
        return false;
    }

private:
    QMdiSubWindow& window_;
};

} // namespace

QRect NewChartGeometry(QSize preferred, QSize minimum, QSize area, int earlierCharts)
{
    const QSize smallest = minimum.boundedTo(area);
    const QSize room = area - smallest;
    const int steps = std::max(0, std::min(room.width(), room.height()) / kCascadeStep);
    const int step = std::max(earlierCharts, 0) % (steps + 1);
    const QPoint at(step * kCascadeStep, step * kCascadeStep);
    const QSize size = preferred.boundedTo(area - QSize(at.x(), at.y())).expandedTo(smallest);
    return {at, size};
}

void FitIntoArea(QMdiSubWindow& window)
{
    const QMdiArea* area = window.mdiArea();
    if (!area || window.isMaximized())
        return;
    const QSize room = area->viewport()->size();
    const QSize smallest = QSize(kMinimumWidth, kMinimumHeight).boundedTo(room);
    window.setMinimumSize(smallest);
    const auto others = static_cast<int>(area->subWindowList().size()) - 1;
    window.setGeometry(NewChartGeometry(window.sizeHint(), smallest, room, others));
}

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
    new FitOnFirstShow(*window);
    if (!chart->Form_Load(file)) {
        // Closed before it appeared: the same close path as any other.
        chart->Form_QueryUnload();
        return nullptr;
    }
    return window.release();
}

} // namespace chart
