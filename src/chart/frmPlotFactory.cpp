#include "chart/frmPlotFactory.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <algorithm>
#include <memory>

#include "chart/ChartWindowInputs.h"
#include "chart/frmPlot.h"
#include "platform/qt/Regional.h"

namespace chart {

namespace {

// The smallest the window may be made in its normal state, where the chart
// area has room for it.
constexpr int kMinimumWidth = 720;
constexpr int kMinimumHeight = 480;

// Cascade steps an area keeps free beside its smallest chart, so that
// charts opened or cascaded in it never lie exactly on each other.
constexpr int kCascadeRoom = 2;

// Places a new chart window the first time it is shown in its area; from
// then on its smallest size follows the area's size.
class FitToArea final : public QObject {
public:
    explicit FitToArea(QMdiSubWindow& window) : QObject(&window), window_(window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Show && window_.mdiArea()) {
            // Watched no more: the window's own events include those of
            // its destruction.
            window_.removeEventFilter(this);
            FitIntoArea(window_);
            viewport_ = window_.mdiArea()->viewport();
            viewport_->installEventFilter(this);
        } else if (watched == viewport_ && event->type() == QEvent::Resize) {
            window_.setMinimumSize(SmallestChartIn(viewport_->size()));
        }
        return false;
    }

private:
    QMdiSubWindow& window_;
    QPointer<QWidget> viewport_;
};

} // namespace

QSize SmallestChartIn(QSize area)
{
    const int room = kCascadeRoom * kCascadeStep;
    return QSize(kMinimumWidth, kMinimumHeight).boundedTo((area - QSize(room, room)).expandedTo(QSize(1, 1)));
}

QRect NewChartGeometry(QSize preferred, QSize area, std::optional<QPoint> previous)
{
    const QSize smallest = SmallestChartIn(area);
    const QSize room = area - smallest;
    // One step on from the chart before, or back at the corner where the
    // step would leave too little room.
    QPoint at(0, 0);
    if (previous) {
        const QPoint next = *previous + QPoint(kCascadeStep, kCascadeStep);
        if (next.x() >= 0 && next.y() >= 0 && next.x() <= room.width() && next.y() <= room.height())
            at = next;
        if (at == *previous)
            at = QPoint(kCascadeStep, kCascadeStep);
    }
    const QSize size = preferred.boundedTo(area - QSize(at.x(), at.y())).expandedTo(smallest);
    return {at, size};
}

void FitIntoArea(QMdiSubWindow& window)
{
    const QMdiArea* area = window.mdiArea();
    if (!area || window.isMaximized())
        return;
    const QSize room = area->viewport()->size();
    window.setMinimumSize(SmallestChartIn(room));
    std::optional<QPoint> previous;
    for (const QMdiSubWindow* other : area->subWindowList(QMdiArea::CreationOrder))
        if (other != &window)
            previous = other->pos();
    window.setGeometry(NewChartGeometry(window.sizeHint(), room, previous));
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
    new FitToArea(*window);
    if (!chart->Form_Load(file)) {
        // Closed before it appeared: the same close path as any other.
        chart->Form_QueryUnload();
        return nullptr;
    }
    return window.release();
}

} // namespace chart
