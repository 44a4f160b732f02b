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

// Places a new chart window the first time it is shown in its area, and
// from then on keeps it inside the area. The place and size the chart was
// given (where it opened, where the person dragged it, a cascade) are its
// own; whenever the area changes its size, the chart takes as much of them
// as fits (FittedChartGeometry): a smaller area moves it back and shrinks
// it, a larger one gives back what an earlier shrink took. Its smallest size
// follows the area too (SmallestChartIn).
class KeepInArea final : public QObject {
public:
    explicit KeepInArea(QMdiSubWindow& window) : QObject(&window), window_(window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == viewport_) {
            if (event->type() == QEvent::Resize)
                Fit();
            return false;
        }
        if (watched != &window_)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            if (!viewport_ && window_.mdiArea())
                Appeared();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // Whoever placed it, unless it was this: the chart's own place.
            if (viewport_ && !fitting_ && InNormalState())
                own_ = window_.geometry();
            break;
        case QEvent::WindowStateChange:
            // Back from maximised or minimised to a place the area may no
            // longer have room for; the frame is restored after this event.
            if (viewport_)
                QMetaObject::invokeMethod(this, &KeepInArea::Fit, Qt::QueuedConnection);
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool InNormalState() const { return !window_.isMaximized() && !window_.isMinimized(); }

    void Appeared()
    {
        FitIntoArea(window_);
        own_ = window_.geometry();
        viewport_ = window_.mdiArea()->viewport();
        viewport_->installEventFilter(this);
    }

    void Fit()
    {
        if (!viewport_ || window_.isMinimized())
            return;
        const QSize area = viewport_->size();
        const QSize smallest = SmallestChartIn(area);
        fitting_ = true;
        window_.setMinimumSize(smallest);
        if (InNormalState())
            window_.setGeometry(FittedChartGeometry(own_, area, smallest));
        fitting_ = false;
    }

    QMdiSubWindow& window_;
    QPointer<QWidget> viewport_;
    QRect own_;
    bool fitting_ = false;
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

QRect FittedChartGeometry(QRect own, QSize area, QSize smallest)
{
    const QSize size = own.size().boundedTo(area).expandedTo(smallest);
    // Moved back towards the top-left corner as far as needed, never past
    // it; a chart the person pushed partly out to the left or top stays so.
    const auto place = [](int at, int length, int room) { return std::max(std::min(at, room - length), std::min(at, 0)); };
    return {QPoint(place(own.x(), size.width(), area.width()), place(own.y(), size.height(), area.height())), size};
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
    new KeepInArea(*window);
    if (!chart->Form_Load(file)) {
        // Closed before it appeared: the same close path as any other.
        chart->Form_QueryUnload();
        return nullptr;
    }
    return window.release();
}

} // namespace chart
