// Where a new chart window opens: wholly inside the chart area, cascaded,
// cut to the area when the area is smaller than the chart.

#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include "chart/frmPlotFactory.h"
#include "fake_host_support.h"

namespace {

using charttest::ChartBench;

TEST(ChartPlacement, CascadedAndCutToTheArea)
{
    struct Case {
        QSize area;
        int earlier;
        QRect expected;
    };
    const QSize preferred(820, 600), minimum(720, 480);
    for (const Case& c : std::vector<Case>{
             {{1600, 1000}, 0, {0, 0, 820, 600}},     // room enough
             {{1600, 1000}, 2, {52, 52, 820, 600}},   // the third chart
             {{900, 560}, 0, {0, 0, 820, 560}},       // cut to the area's height
             {{900, 560}, 1, {26, 26, 820, 534}},     // the cascade never goes below the minimum
             {{900, 560}, 4, {0, 0, 820, 560}},       // ... and starts again
             {{640, 400}, 3, {0, 0, 640, 400}},       // an area below the minimum: all of it
         })
        EXPECT_EQ(chart::NewChartGeometry(preferred, minimum, c.area, c.earlier), c.expected)
            << c.area.width() << "x" << c.area.height() << " after " << c.earlier;
}

TEST(ChartPlacement, NewChartsOpenInsideASmallArea)
{
    ChartBench bench;
    bench.host.Window()->resize(790, 650);
    ChartBench::Settle();
    const QRect area = bench.host.Area().viewport()->rect();
    ASSERT_LT(area.width(), 800);
    for (const char* name : {"a.rez", "b.rez"}) {
        ASSERT_TRUE(bench.Open(QString::fromStdString(
            charttest::WriteRezFile(bench.dir.file(name), vb::DateSerial(2026, 3, 2), 600, 300))));
        const QMdiSubWindow* window = bench.host.Charts().back()->SubWindow();
        EXPECT_TRUE(area.contains(window->geometry())) << name;
    }
    EXPECT_EQ(bench.host.Charts().back()->SubWindow()->pos(), QPoint(26, 26));
}

} // namespace
