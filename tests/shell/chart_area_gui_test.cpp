// Window > Arrange cascade in the main window at its start size: every chart
// stays inside the chart area, each one step apart, the active one in front.

#include <QAction>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "chart/frmPlotFactory.h"
#include "mainwindow/ChartArea.h"
#include "shell/frame_test_support.h"

namespace {

// A chart's body: it would like to be as large as a chart window.
class ChartSized final : public QWidget {
public:
    QSize sizeHint() const override { return {800, 560}; }
};

TEST(ChartAreaTest, CascadedChartsFitInsideTheAreaOfTheMainWindowAtItsStartSize)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    ASSERT_EQ(frame->width(), 992);
    shell::ChartArea& area = *frame->Charts();
    const QRect room = area.viewport()->rect();
    std::vector<QMdiSubWindow*> charts;
    for (int i = 0; i < 4; ++i) {
        QMdiSubWindow* window = area.addSubWindow(new ChartSized);
        window->setMinimumSize(chart::SmallestChartIn(room.size()));
        window->show();
        charts.push_back(window);
    }
    area.setActiveSubWindow(charts[1]);
    charts[2]->showMaximized();
    area.setActiveSubWindow(charts[1]);

    frame->MenuAction("mnWin", 0)->trigger();
    std::set<int> places;
    for (QMdiSubWindow* window : charts) {
        EXPECT_FALSE(window->isMaximized());
        EXPECT_TRUE(room.contains(window->geometry()))
            << window->x() << "," << window->y() << " " << window->width() << " x " << window->height() << " in "
            << room.width() << " x " << room.height();
        places.insert(window->x());
    }
    EXPECT_GE(places.size(), 2u) << "apart, not on each other";
    EXPECT_EQ(area.activeSubWindow(), charts[1]);
    EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder).back(), charts[1]) << "the active one in front";
}

} // namespace
