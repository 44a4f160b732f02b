// Where a new chart window opens: wholly inside the chart area, one step on
// from the chart before, cut to the area when the area is smaller than the
// chart; and how small it may be made.

#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <optional>

#include "chart/frmPlotFactory.h"
#include "fake_host_support.h"

namespace {

using charttest::ChartBench;

TEST(ChartPlacement, OneStepOnFromTheChartBeforeAndCutToTheArea)
{
    struct Case {
        QSize area;
        std::optional<QPoint> previous;
        QRect expected;
    };
    const QSize preferred(820, 600);
    for (const Case& c : std::vector<Case>{
             {{1600, 1000}, {}, {0, 0, 820, 600}},               // the first chart
             {{1600, 1000}, QPoint(26, 26), {52, 52, 820, 600}},  // the third
             {{1600, 1000}, QPoint(300, 40), {326, 66, 820, 600}},  // after one the user moved
             {{900, 560}, {}, {0, 0, 820, 560}},                 // cut to the area's height
             {{900, 560}, QPoint(0, 0), {26, 26, 820, 534}},
             {{900, 560}, QPoint(52, 52), {78, 78, 820, 482}},    // as low as the smallest chart goes
             {{900, 560}, QPoint(78, 78), {0, 0, 820, 560}},      // ... then back at the corner
             {{640, 400}, {}, {0, 0, 640, 400}},                 // an area below the smallest chart
             {{640, 400}, QPoint(0, 0), {26, 26, 614, 374}},      // ... still never on the one before
         })
        EXPECT_EQ(chart::NewChartGeometry(preferred, c.area, c.previous), c.expected)
            << c.area.width() << "x" << c.area.height();
    // 720 x 480 wherever the area leaves room beside it to open charts apart.
    EXPECT_EQ(chart::SmallestChartIn({1600, 1000}), QSize(720, 480));
    EXPECT_EQ(chart::SmallestChartIn({772, 532}), QSize(720, 480));
    EXPECT_EQ(chart::SmallestChartIn({658, 510}), QSize(606, 458));
}

// What of its own place and size a chart keeps when its area changes.
TEST(ChartPlacement, AChartKeepsWhatOfItsOwnPlaceFitsInTheArea)
{
    struct Case {
        const char* what;
        QRect own;
        QSize area;
        QRect expected;
    };
    for (const Case& c : std::vector<Case>{
             {"fits: as it is", {10, 10, 660, 460}, {700, 500}, {10, 10, 660, 460}},
             {"larger than the area: cut to it", {0, 0, 800, 560}, {700, 500}, {0, 0, 700, 500}},
             {"runs out right and below: moved back", {100, 50, 680, 470}, {700, 500}, {20, 30, 680, 470}},
             {"moved back no further than the corner", {30, 30, 720, 480}, {400, 300}, {0, 0, 400, 300}},
             {"pushed out left by the person: stays so", {-50, 10, 660, 460}, {700, 500}, {-50, 10, 660, 460}},
             {"smaller than the area's smallest chart: grows to it", {5, 5, 300, 200}, {700, 500}, {5, 5, 648, 448}},
         })
        EXPECT_EQ(chart::FittedChartGeometry(c.own, c.area, chart::SmallestChartIn(c.area)), c.expected) << c.what;
}

// The area of a main window of the given size, in the chart tests' host.
void SizeTheArea(ChartBench& bench, QSize window)
{
    bench.host.Window()->resize(window);
    ChartBench::Settle();
}

chart::frmPlot* OpenAnother(ChartBench& bench, const char* name)
{
    if (!bench.Open(QString::fromStdString(
            charttest::WriteRezFile(bench.dir.file(name), vb::DateSerial(2026, 3, 2), 600, 300))))
        return nullptr;
    return bench.host.Charts().back();
}

TEST(ChartPlacement, ANewChartNeverOpensOnTheOneBeforeAndStaysInsideASmallArea)
{
    ChartBench bench;
    SizeTheArea(bench, {670, 540});  // an area as narrow as the main window's beside its side bar
    const QRect area = bench.host.Area().viewport()->rect();
    ASSERT_LT(area.width(), 720);
    std::optional<QPoint> before;
    for (const char* name : {"a.rez", "b.rez", "c.rez", "d.rez", "e.rez"}) {
        chart::frmPlot* chart = OpenAnother(bench, name);
        ASSERT_NE(chart, nullptr) << name;
        const QMdiSubWindow* window = chart->SubWindow();
        EXPECT_TRUE(area.contains(window->geometry())) << name;
        if (before) {
            EXPECT_NE(window->pos(), *before) << name;
        }
        before = window->pos();
    }
    // With the last one closed, the next opens apart from the one now last.
    bench.host.Charts().back()->SubWindow()->close();
    ChartBench::Settle();
    const QPoint last = bench.host.Charts().back()->SubWindow()->pos();
    chart::frmPlot* next = OpenAnother(bench, "f.rez");
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->SubWindow()->pos(), last);
}

TEST(ChartPlacement, TheSmallestChartIs720By480OnceTheAreaHasRoomForIt)
{
    ChartBench bench;
    SizeTheArea(bench, {670, 540});
    chart::frmPlot* chart = OpenAnother(bench, "a.rez");
    ASSERT_NE(chart, nullptr);
    QMdiSubWindow* window = chart->SubWindow();
    // The main window grows, and the chart is dragged as small as it goes.
    SizeTheArea(bench, {1300, 900});
    window->resize(100, 100);
    EXPECT_EQ(window->size(), QSize(720, 480));
}

} // namespace
