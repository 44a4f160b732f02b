// Window > Arrange cascade in the main window: every chart stays inside the
// chart area with its title readable, the active one at the last step and
// in front; a minimised active chart stays so, and the chart in front is
// then the active one.

#include <QAction>
#include <QMdiSubWindow>
#include <QRegion>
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

// What the charts in front of a chart leave free of the row of its title
// text at the top of its frame.
QRegion TitleRowLeftFree(const QMdiArea& area, QMdiSubWindow* window)
{
    QRegion free(QRect(window->geometry().topLeft(), QSize(window->width(), window->fontMetrics().height())));
    const QList<QMdiSubWindow*> stack = area.subWindowList(QMdiArea::StackingOrder);
    for (qsizetype above = stack.indexOf(window) + 1; above < stack.size(); ++above)
        free -= stack[above]->geometry();
    return free;
}

TEST(ChartAreaTest, CascadedChartsFitInsideTheAreaWithEveryTitleReadableAndTheActiveOneLastAndInFront)
{
    struct Case {
        int charts;
        QSize window;  // empty: the main window's start size
        bool activeMinimised;
    } cases[] = {{4, {}, false}, {7, {1280, 800}, false}, {12, {1280, 1000}, false}, {4, {}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.charts << " charts in " << c.window.width() << " x " << c.window.height()
                                        << (c.activeMinimised ? ", the active one minimised" : ""));
        frametest::Frame frame;
        ASSERT_EQ(frame.Load(), std::nullopt);
        ASSERT_EQ(frame->width(), 992);
        if (!c.window.isEmpty())
            frame->resize(c.window);
        shell::ChartArea& area = *frame->Charts();
        const QRect room = area.viewport()->rect();
        std::vector<QMdiSubWindow*> charts;
        for (int i = 0; i < c.charts; ++i) {
            QMdiSubWindow* window = area.addSubWindow(new ChartSized);
            window->setMinimumSize(chart::SmallestChartIn(room.size()));
            window->show();
            charts.push_back(window);
        }
        area.setActiveSubWindow(charts[1]);
        charts[2]->showMaximized();
        area.setActiveSubWindow(charts[1]);
        if (c.activeMinimised)
            charts[1]->showMinimized();
        ASSERT_EQ(area.currentSubWindow(), charts[1]);

        frame->MenuAction("mnWin", 0)->trigger();
        std::vector<QMdiSubWindow*> cascaded = charts;
        if (c.activeMinimised) {
            EXPECT_TRUE(charts[1]->isMinimized());
            cascaded.erase(cascaded.begin() + 1);
        }
        std::set<int> rows;
        for (QMdiSubWindow* window : cascaded) {
            EXPECT_FALSE(window->isMaximized());
            EXPECT_TRUE(room.contains(window->geometry()))
                << window->x() << "," << window->y() << " " << window->width() << " x " << window->height()
                << " in " << room.width() << " x " << room.height();
            const QRect title(window->geometry().topLeft(), QSize(window->width(), window->fontMetrics().height()));
            EXPECT_TRUE(TitleRowLeftFree(area, window) == QRegion(title))
                << "a title covered, at " << window->x() << "," << window->y();
            rows.insert(window->y());
        }
        EXPECT_EQ(rows.size(), cascaded.size()) << "each title in a row of its own";
        QMdiSubWindow* active = area.activeSubWindow();
        ASSERT_NE(active, nullptr);
        if (!c.activeMinimised) {
            EXPECT_EQ(active, charts[1]);
        }
        EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder).back(), active) << "the active one in front";
        EXPECT_EQ(*rows.rbegin(), active->y()) << "the active one at the last step";
    }
}

} // namespace
