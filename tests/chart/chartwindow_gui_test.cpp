// The chart window on the screen: its controls and their places, the redraw
// a second after the last size change, activation among charts, the main
// window's menus, the keys, dropped files, and the date lists with the
// paging boxes and the scroll bar.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>
#include <gtest/gtest.h>

#include "chart/ChartWindowPicture.h"
#include "chart/frmPlot.h"
#include "fake_host_support.h"
#include "shell/ControlTexts.h"

namespace {

using charttest::ChartBench;
using namespace std::chrono_literals;
namespace menu = shell::menu;

const vb::OleDate kStart = vb::DateSerial(2026, 3, 2);

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

template <class Widget>
Widget* Find(chart::frmPlot* chart, const char* name)
{
    auto* widget = chart->findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// A chart of days whole days of minute readings, loaded and drawn.
chart::frmPlot* OpenDays(ChartBench& bench, int days, const char* name = "Cellar.rez")
{
    bench.Open(Q(charttest::WriteRezFile(bench.dir.file(name), kStart, 60, static_cast<std::size_t>(days) * 1440)));
    const std::vector<chart::frmPlot*> charts = bench.host.Charts();
    return charts.empty() ? nullptr : charts.back();
}

bool HasColour(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
    return false;
}

TEST(ChartWindow, ControlsFromTheControlTableAndTheFirstDrawing)
{
    ChartBench bench;
    chart::frmPlot* chart = OpenDays(bench, 3);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->SubWindow()->windowTitle(), QStringLiteral("Cellar.rez"));
    EXPECT_EQ(Find<QLabel>(chart, "lbStart")->text(), QStringLiteral("View from/to Date:"));
    EXPECT_EQ(Find<QPushButton>(chart, "cbAll")->text(), QStringLiteral("Show &all"));
    EXPECT_EQ(Find<QPushButton>(chart, "cbAll")->toolTip(), QStringLiteral(" Show all Data "));
    EXPECT_EQ(Find<QCheckBox>(chart, "ckDWM_1")->text(), QStringLiteral("W&eek"));
    EXPECT_EQ(Find<QCheckBox>(chart, "ckDWM_2")->toolTip(), QStringLiteral("Interval: 1 month "));
    for (const char* name : {"Frame", "FrameDate", "FrameIntervall", "coStart", "coEnd", "Pic", "lbWait", "sWait", "hs"})
        Find<QWidget>(chart, name);

    // One entry per day, each keeping its day; the whole file in view.
    auto* coStart = Find<QComboBox>(chart, "coStart");
    auto* coEnd = Find<QComboBox>(chart, "coEnd");
    ASSERT_EQ(coStart->count(), 3);
    EXPECT_EQ(coStart->itemText(0), QStringLiteral("MO, 3/2/2026"));
    EXPECT_EQ(coStart->itemData(2).toDouble(), kStart + 2);
    EXPECT_EQ(coStart->currentIndex(), 0);
    EXPECT_EQ(coEnd->currentIndex(), 2);
    EXPECT_EQ(chart->View().ViewStart, kStart);

    // Drawn once, with its curves in the picture, its menus on, nothing held.
    EXPECT_EQ(chart->Redraws(), 1);
    EXPECT_EQ(chart->ResizeCount(), 0) << "no second drawing on its way";
    EXPECT_TRUE(HasColour(chart->Pic()->Image(), qRgb(255, 7, 31))) << "the temperature curve";
    EXPECT_FALSE(chart->Pic()->lbWait()->isVisible());
    EXPECT_TRUE(bench.host.options.menus.Item(menu::mnFile, 12).enabled);
    EXPECT_TRUE(bench.host.options.menus.Item(menu::mnChart, 101).enabled);
    EXPECT_TRUE(bench.downloadEnabled.back());
    EXPECT_EQ(bench.host.holds.Count(), 0);
    EXPECT_EQ(bench.host.pointers.back(), 0);

    // Another language's texts reach the chart at its next layout pass.
    bench.host.texts.SetItem(shell::ListId::strLabels, shell::strLabels::Days, "Tage");
    EXPECT_EQ(chart->Texts().LblDays, "days");
    chart->FrmResize();
    EXPECT_EQ(chart->Texts().LblDays, "Tage");
}

TEST(ChartWindow, LayoutFollowsTheWindow)
{
    ChartBench bench;
    chart::frmPlot* chart = OpenDays(bench, 2);
    ASSERT_NE(chart, nullptr);
    chart->SubWindow()->resize(1000, 700);
    ChartBench::Settle();
    auto* pic = chart->Pic();
    auto* hs = Find<QScrollBar>(chart, "hs");
    auto* frame = Find<QWidget>(chart, "Frame");
    auto* intervall = Find<QWidget>(chart, "FrameIntervall");
    EXPECT_EQ(frame->geometry(), QRect(0, -1, chart->width(), 35));
    EXPECT_EQ(intervall->geometry().right(), frame->width() - 1) << "right-aligned in the bar";
    EXPECT_EQ(pic->geometry().top(), 30);
    EXPECT_EQ(pic->geometry().bottom() + 1, hs->geometry().top()) << "the bar lies flush below the picture";
    EXPECT_EQ(hs->geometry(), QRect(0, chart->height() - 15, chart->width(), 15));
    const chart::PlotRect& plot = chart->Plot();
    EXPECT_EQ(plot.Left, 70 * 15);
    EXPECT_EQ(plot.Top, 90 * 15);
    EXPECT_EQ(plot.Right, (pic->width() - 45) * 15.0);
    EXPECT_EQ(plot.Bottom, (pic->height() - 100) * 15.0);

    // The busy sign sits in the middle of the picture, its shadow 8 pixels off.
    QLabel* wait = pic->lbWait();
    EXPECT_NEAR(wait->geometry().center().x(), pic->width() / 2, 1);
    EXPECT_EQ(pic->sWait()->geometry(), wait->geometry().translated(8, 8));

    // Never smaller than 720 x 480 in the normal state.
    chart->SubWindow()->resize(300, 200);
    ChartBench::Settle();
    EXPECT_GE(chart->SubWindow()->width(), 720);
    EXPECT_GE(chart->SubWindow()->height(), 480);

    // Minimizing is allowed, and lays nothing out for a redraw.
    bench.host.time.Advance(2s);
    const int drawn = chart->Redraws();
    chart->SubWindow()->showMinimized();
    ChartBench::Settle();
    EXPECT_TRUE(chart->SubWindow()->isMinimized());
    EXPECT_LT(chart->SubWindow()->height(), 480);
    bench.host.time.Advance(2s);
    EXPECT_EQ(chart->Redraws(), drawn);
    EXPECT_EQ(chart->ResizeCount(), 0);
}

TEST(ChartWindow, RedrawsOnceASecondAfterTheLastSizeChange)
{
    ChartBench bench;
    chart::frmPlot* chart = OpenDays(bench, 2);
    ASSERT_NE(chart, nullptr);
    const int drawn = chart->Redraws();
    for (int width = 900; width <= 1000; width += 20) {
        bench.host.time.Advance(500ms);  // dragging on: each change starts the countdown again
        chart->SubWindow()->resize(width, 650);
        ChartBench::Settle();
    }
    EXPECT_EQ(chart->Redraws(), drawn);
    bench.host.time.Advance(900ms);
    EXPECT_EQ(chart->Redraws(), drawn);
    bench.host.time.Advance(100ms);
    EXPECT_EQ(chart->Redraws(), drawn + 1) << "one redraw, a second after the last change";
    bench.host.time.Advance(5s);
    EXPECT_EQ(chart->Redraws(), drawn + 1);

    // A download holds the countdown; the chart redraws after it.
    bench.host.plotBusy = true;
    chart->SubWindow()->resize(950, 600);
    ChartBench::Settle();
    bench.host.time.Advance(5s);
    EXPECT_EQ(chart->Redraws(), drawn + 1);
    bench.host.plotBusy = false;
    bench.host.time.Advance(1s);
    EXPECT_EQ(chart->Redraws(), drawn + 2);
    EXPECT_EQ(bench.host.holds.Count(), 0);
}

TEST(ChartWindow, ActivationFollowsASwitchToAnotherChartOnly)
{
    ChartBench bench;
    chart::frmPlot* first = OpenDays(bench, 2, "First.rez");
    chart::frmPlot* second = OpenDays(bench, 2, "Second.rez");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->ChartInactive());
    EXPECT_FALSE(second->ChartInactive());
    EXPECT_EQ(bench.host.holds.Count(), 0) << "an inactive chart holds no timers";

    bench.host.Area().setActiveSubWindow(first->SubWindow());
    EXPECT_FALSE(first->ChartInactive());
    EXPECT_TRUE(second->ChartInactive());
    EXPECT_FALSE(bench.host.options.menus.Item(menu::mnFile, 12).enabled) << "greyed until the redraw";
    EXPECT_EQ(first->ResizeCount(), 4);
    const int drawn = first->Redraws();
    bench.host.time.Advance(1s);
    EXPECT_EQ(first->Redraws(), drawn + 1);
    EXPECT_TRUE(bench.host.options.menus.Item(menu::mnFile, 12).enabled);

    // The focus leaving for a dialog or another program is no switch.
    emit bench.host.Area().subWindowActivated(nullptr);
    EXPECT_FALSE(first->ChartInactive());
    EXPECT_TRUE(bench.host.options.menus.Item(menu::mnFile, 12).enabled);
    bench.host.time.Advance(2s);
    EXPECT_EQ(first->Redraws(), drawn + 1) << "nor a redraw";

    // An inactive chart keeps its picture: its drawings are skipped.
    const QImage before = second->Pic()->Image();
    second->SetSE();
    EXPECT_EQ(second->Pic()->Image(), before);
    EXPECT_EQ(bench.host.holds.Count(), 0);
}

TEST(ChartWindow, KeysOfTheChart)
{
    ChartBench bench;
    chart::frmPlot* chart = OpenDays(bench, 5);
    ASSERT_NE(chart, nullptr);
    auto* coStart = Find<QComboBox>(chart, "coStart");
    auto* coEnd = Find<QComboBox>(chart, "coEnd");
    auto* week = Find<QCheckBox>(chart, "ckDWM_1");

    // Ctrl+A shows the whole file, unticking the paging boxes: one redraw.
    week->click();
    coStart->setCurrentIndex(1);
    EXPECT_EQ(coEnd->currentIndex(), 4);
    coStart->setCurrentIndex(2);
    const int drawn = chart->Redraws();
    EXPECT_TRUE(charttest::PressKey(coEnd, Qt::Key_A, Qt::ControlModifier));
    EXPECT_FALSE(week->isChecked());
    EXPECT_EQ(coStart->currentIndex(), 0);
    EXPECT_EQ(coEnd->currentIndex(), 4);
    EXPECT_TRUE(coEnd->isEnabled());
    EXPECT_EQ(chart->Redraws(), drawn + 1);

    // Other keys are not the chart's.
    EXPECT_FALSE(charttest::PressKey(chart->Pic(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(charttest::PressKey(chart->Pic(), Qt::Key_F4, Qt::AltModifier));
    EXPECT_EQ(bench.host.ChartCount(), 1);

    // Ctrl+F4 closes it; with no chart left the chart menus are off.
    EXPECT_TRUE(charttest::PressKey(coStart, Qt::Key_F4, Qt::ControlModifier));
    ChartBench::Settle();
    EXPECT_EQ(bench.host.ChartCount(), 0);
    EXPECT_FALSE(bench.host.options.menus.Item(menu::mnFile, 12).enabled);
    EXPECT_TRUE(bench.downloadEnabled.back());
    EXPECT_EQ(bench.host.holds.Count(), 0);
}

TEST(ChartWindow, TheUnitAndTheAxisLimits)
{
    ChartBench bench;
    bench.host.options.PublicVar.YMin = 0;
    bench.host.options.PublicVar.YMax = 40;
    chart::frmPlot* chart = OpenDays(bench, 1);
    ASSERT_NE(chart, nullptr);
    // Opening a chart keeps the limits in force.
    EXPECT_EQ(bench.host.options.PublicVar.YMin, 0);
    EXPECT_EQ(bench.host.options.PublicVar.YMax, 40);
    EXPECT_EQ(chart->UnitText(), "°C");
    // A unit chosen in the menu takes that unit's default limits and redraws.
    const int drawn = chart->Redraws();
    chart->SetTempF(true);
    EXPECT_EQ(chart->UnitText(), "°F");
    EXPECT_EQ(bench.host.options.PublicVar.YMin, -10);
    EXPECT_EQ(bench.host.options.PublicVar.YMax, 180);
    EXPECT_EQ(chart->Redraws(), drawn + 1);

    // Without limits a new chart gets its unit's defaults.
    ChartBench fresh;
    ASSERT_NE(OpenDays(fresh, 1), nullptr);
    EXPECT_EQ(fresh.host.options.PublicVar.YMin, -20);
    EXPECT_EQ(fresh.host.options.PublicVar.YMax, 100);
}

TEST(ChartWindow, DropsGoToTheMainWindow)
{
    ChartBench bench;
    chart::frmPlot* chart = OpenDays(bench, 1);
    ASSERT_NE(chart, nullptr);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/data/Room.csv"))});
    for (const char* name : {"Pic", "FrameDate", "FrameIntervall", "Frame"}) {
        SCOPED_TRACE(name);
        QWidget* target = Find<QWidget>(chart, name);
        bench.host.drops.clear();
        bench.host.dropEffect = 1;
        QDragEnterEvent over(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &over);
        EXPECT_TRUE(over.isAccepted());
        EXPECT_EQ(over.dropAction(), Qt::CopyAction);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
        ASSERT_EQ(bench.host.drops.size(), 2U);
        EXPECT_FALSE(bench.host.drops[0].doDrop);
        EXPECT_TRUE(bench.host.drops[1].doDrop);
        EXPECT_EQ(bench.host.drops[1].files, QStringList{QStringLiteral("/data/Room.csv")});

        bench.host.dropEffect = 0;
        QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &refused);
        EXPECT_FALSE(refused.isAccepted());
    }
}

TEST(ChartWindow, DateListsPagingBoxesAndTheScrollBar)
{
    ChartBench bench;
    chart::frmPlot* chart = OpenDays(bench, 20);
    ASSERT_NE(chart, nullptr);
    auto* coStart = Find<QComboBox>(chart, "coStart");
    auto* coEnd = Find<QComboBox>(chart, "coEnd");
    auto* hs = Find<QScrollBar>(chart, "hs");
    auto* day = Find<QCheckBox>(chart, "ckDWM_0");
    auto* week = Find<QCheckBox>(chart, "ckDWM_1");
    int drawn = chart->Redraws();

    // Week paging: the end follows, the bar pages a week at a time.
    week->click();
    EXPECT_FALSE(coEnd->isEnabled());
    EXPECT_EQ(coEnd->currentIndex(), 6);
    EXPECT_EQ(hs->maximum(), 19);
    EXPECT_EQ(hs->pageStep(), 7);
    EXPECT_EQ(chart->Redraws(), ++drawn);
    hs->setValue(10);
    EXPECT_EQ(coStart->currentIndex(), 10);
    EXPECT_EQ(coEnd->currentIndex(), 16);
    EXPECT_EQ(chart->View().ViewStart, kStart + 10);
    EXPECT_EQ(chart->Redraws(), ++drawn);
    hs->setValue(17);
    EXPECT_EQ(coEnd->currentIndex(), 19) << "cut at the last day";
    EXPECT_EQ(chart->Redraws(), ++drawn);

    // Another box unticks the first; unticking leaves the view.
    day->click();
    EXPECT_FALSE(week->isChecked());
    EXPECT_EQ(coEnd->currentIndex(), 17);
    EXPECT_EQ(chart->Redraws(), ++drawn);
    day->click();
    EXPECT_TRUE(coEnd->isEnabled());
    EXPECT_EQ(chart->Redraws(), drawn);

    // Free range: the start moves alone, the bar keeps the view's length.
    coStart->setCurrentIndex(2);
    coEnd->setCurrentIndex(5);
    EXPECT_EQ(hs->maximum(), 16);
    EXPECT_EQ(hs->pageStep(), 4);
    EXPECT_EQ(hs->value(), 2);
    drawn = chart->Redraws();
    hs->setValue(6);
    EXPECT_EQ(coStart->currentIndex(), 6);
    EXPECT_EQ(coEnd->currentIndex(), 9);
    EXPECT_EQ(chart->Redraws(), ++drawn);

    // A start after the end: corrected to one day at the start.
    coStart->setCurrentIndex(12);
    EXPECT_EQ(coEnd->currentIndex(), 12);
    EXPECT_EQ(chart->View().ViewStart, kStart + 12);
    EXPECT_EQ(chart->View().ViewEnd, kStart + 12 + 86399.0 / 86400.0);
    EXPECT_EQ(bench.host.holds.Count(), 0);
}

} // namespace
