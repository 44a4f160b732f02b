// The chart window's control bar at the sizes a chart opens with: every
// control shows its whole text, none lies over another, and they keep their
// order from left to right.

#include <QCheckBox>
#include <QLabel>
#include <string>
#include <gtest/gtest.h>

#include "chart/ChartWindowPicture.h"
#include "chart/frmPlot.h"
#include "fake_host_support.h"

namespace {

using charttest::ChartBench;

// A control of the bar, where the chart shows it.
struct Placed {
    const QWidget* widget;
    QRect at;  // in the chart's coordinates
};

std::string Describe(const Placed& control)
{
    const QRect& r = control.at;
    const QSize wants = control.widget->sizeHint();
    return control.widget->objectName().toStdString() + " at " + std::to_string(r.x()) + "," +
           std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" + std::to_string(r.height()) +
           " (wants " + std::to_string(wants.width()) + "x" + std::to_string(wants.height()) + ")";
}

// The bar's controls in reading order: each as wide as it asks to be, in
// the part of the bar the picture leaves showing, covered by no other
// control or frame, and right of or below the one before.
void ExpectBarReadable(const chart::frmPlot* chart)
{
    const QRect bar(0, 0, chart->width(), chart->Pic()->y());
    const auto* dates = chart->findChild<const QWidget*>(QStringLiteral("FrameDate"));
    const auto* interval = chart->findChild<const QWidget*>(QStringLiteral("FrameIntervall"));
    ASSERT_TRUE(dates && interval);
    std::vector<Placed> placed;
    for (const char* name : {"lbStart", "coStart", "coEnd", "cbAll", "lbInterval", "ckDWM_0", "ckDWM_1", "ckDWM_2"}) {
        const auto* widget = chart->findChild<const QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(widget, nullptr) << name;
        const Placed control{widget, QRect(widget->mapTo(chart, QPoint(0, 0)), widget->size())};
        const std::string what = Describe(control);
        EXPECT_GE(control.at.width(), widget->sizeHint().width()) << what;
        EXPECT_GE(control.at.height(), widget->minimumSizeHint().height()) << what;
        EXPECT_TRUE(bar.contains(control.at)) << what << " outside the bar " << bar.width() << "x" << bar.height();
        const QWidget* otherFrame = widget->parentWidget() == dates ? interval : dates;
        EXPECT_FALSE(QRect(otherFrame->mapTo(chart, QPoint(0, 0)), otherFrame->size()).intersects(control.at))
            << what << " under " << otherFrame->objectName().toStdString();
        for (const Placed& earlier : placed)
            EXPECT_FALSE(earlier.at.intersects(control.at)) << what << " over " << Describe(earlier);
        if (!placed.empty()) {
            const QRect& before = placed.back().at;
            EXPECT_TRUE(control.at.left() > before.right() || control.at.top() > before.bottom())
                << what << " before " << Describe(placed.back());
        }
        placed.push_back(control);
    }
}

TEST(ChartBar, ReadableAtTheSizesAChartOpensWith)
{
    struct Case {
        const char* what;
        QSize area;  // the main window's chart area
    };
    for (const Case& c : std::vector<Case>{
             // Beside the side bar of a main window at its start size, as on
             // a 1280 x 800 or a 1024 x 768 screen: the chart is cut to the area.
             {"start-size main window", {650, 500}},
             {"the smallest normal chart", {720, 480}},
             {"the chart's own size", {1200, 860}},
             {"a wide area", {1900, 1000}},
         }) {
        SCOPED_TRACE(c.what);
        ChartBench bench;
        QWidget* window = bench.host.Window();
        window->resize(window->size() + c.area - bench.host.Area().viewport()->size());
        ChartBench::Settle();
        ASSERT_TRUE(bench.Open(QString::fromStdString(
            charttest::WriteRezFile(bench.dir.file("Cellar.rez"), vb::DateSerial(2026, 12, 11), 600, 300))));
        chart::frmPlot* chart = bench.Chart();
        ASSERT_NE(chart, nullptr);
        ExpectBarReadable(chart);

        // Longer captions, as another language brings them, widen their box.
        chart->findChild<QLabel*>(QStringLiteral("lbStart"))->setText(QStringLiteral("Ansicht vom/bis zum Datum:"));
        chart->findChild<QCheckBox*>(QStringLiteral("ckDWM_2"))->setText(QStringLiteral("&Monatsansicht"));
        ChartBench::Settle();
        ExpectBarReadable(chart);
    }
}

} // namespace
