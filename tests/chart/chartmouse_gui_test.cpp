// The mouse on a real chart window: the read-out box over the plot, the
// cursor line, choosing days by dragging and widening the view with the
// right button. Events go to the picture as the window system sends them.

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "chart/ChartWindowPicture.h"
#include "chart/frmPlot.h"
#include "data/RezFormat.h"
#include "fake_host_support.h"
#include "shell/ControlTexts.h"

namespace {

using charttest::ChartBench;
namespace menu = shell::menu;

const vb::OleDate kMonday = vb::DateSerial(2026, 3, 2);

// days days of ten-minute readings from kMonday 00:00 (or only from
// 08:00 to 16:00 when partial). The temperature climbs 0.1 °C a reading
// from 12.8 °C, so noon of the first day reads 20.0 °C; humidity is 50 %RH
// or none.
std::string WriteFile(ChartBench& bench, int days, bool humidity, bool partial = false)
{
    data::RezHeader header;
    header.variant = data::RezVariant::REZ128B;
    header.Serial = "T5-0001234";
    header.DeviceID = "Cellar";
    std::vector<std::pair<vb::OleDate, std::pair<float, float>>> readings;
    for (int i = 0; i < days * 144; ++i) {
        const int minuteOfDay = i % 144 * 10;
        if (partial && (minuteOfDay < 8 * 60 || minuteOfDay > 16 * 60))
            continue;
        const float temp = static_cast<float>(128 + i) / 10.0f;
        readings.push_back({vb::DateAdd("n", i * 10.0, kMonday), {temp, humidity ? 50.0f : 0.0f}});
    }
    std::string bytes = data::BeginRezFile(header, readings.size());
    for (const auto& [time, values] : readings)
        data::AppendRezReadingEx(bytes, time, values.first, values.second);
    const std::string path = bench.dir.file("Cellar.rez");
    testsupport::WriteFileBytes(path, bytes);
    return path;
}

chart::frmPlot* OpenFile(ChartBench& bench, int days, bool humidity, bool partial = false)
{
    bench.Open(QString::fromStdString(WriteFile(bench, days, humidity, partial)));
    return bench.Chart();
}

void Mouse(QWidget* picture, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), picture->mapToGlobal(QPointF(at)), button, held, modifiers);
    QApplication::sendEvent(picture, &event);
}

void MoveTo(chart::frmPlot* chart, QPoint at)
{
    Mouse(chart->Pic(), QEvent::MouseMove, at);
}

void Click(chart::frmPlot* chart, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Mouse(chart->Pic(), QEvent::MouseButtonPress, at, button, modifiers);
    Mouse(chart->Pic(), QEvent::MouseButtonRelease, at, button, modifiers);
    ChartBench::Settle();
}

// The picture column showing the reading closest to `when`.
int ColumnOf(const chart::frmPlot* chart, vb::OleDate when)
{
    const chart::ReadOutTables& tables = chart->ReadOut();
    int found = -1;
    double nearest = 1.0 / 24;  // within an hour
    for (int c = 0; c < static_cast<int>(tables.Columns()); ++c) {
        const auto values = tables.At(c);
        if (values && std::abs(values->Date + values->Time - when) < nearest) {
            nearest = std::abs(values->Date + values->Time - when);
            found = c;
        }
    }
    EXPECT_GE(found, 0) << "no column shows that reading";
    return found;
}

// A point in the middle of the plot's height at column.
QPoint InPlot(const chart::frmPlot* chart, int column)
{
    return {column, static_cast<int>((chart->Plot().Top + chart->Plot().Bottom) / 2 / 15)};
}

TEST(ChartMouse, ReadOutOfAKnownColumnInEitherUnitWithAndWithoutHumidity)
{
    struct Case {
        bool humidity;
        bool fahrenheit;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {true, false,
         {" Monday, 3/2/2026  12:00 PM ", "  • Temperature:  20.0 °C     • Dew point:  9.3 °C ",
          "  • Humidity:       50.0 %rH   • Abs. humidity:  8.6 g/m³ ", "  • Heat index:  "}},
        {true, true,
         {" Monday, 3/2/2026  12:00 PM ", "  • Temperature:  68.0 °F     • Dew point:  48.7 °F ",
          "  • Humidity:       50.0 %rH   • Abs. humidity:  8.6 g/m³ ", "  • Heat index:  "}},
        {false, false, {" Monday, 3/2/2026  12:00 PM ", "  • Temperature:  20.0 °C "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "humidity " << c.humidity << ", °F " << c.fahrenheit);
        ChartBench bench;
        bench.host.options.menus.SetChecked(menu::mnChart, 11, !c.fahrenheit);
        bench.host.options.menus.SetChecked(menu::mnChart, 12, c.fahrenheit);
        chart::frmPlot* chart = OpenFile(bench, 2, c.humidity);
        ASSERT_NE(chart, nullptr);
        EXPECT_TRUE(chart->Pic()->hasMouseTracking());  // moves arrive without a button held
        const int redraws = chart->Redraws();
        const QImage before = chart->Pic()->Image();

        const QPoint at = InPlot(chart, ColumnOf(chart, kMonday + 0.5));
        MoveTo(chart, at);
        ASSERT_TRUE(chart->Overlay().BoxVisible);
        const QString text = QString::fromStdString(chart->ReadOutText());
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), static_cast<qsizetype>(c.lines.size())) << text.toStdString();
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_TRUE(lines[static_cast<qsizetype>(i)].startsWith(QString::fromStdString(c.lines[i])))
                << lines[static_cast<qsizetype>(i)].toStdString();
        if (c.humidity) {
            EXPECT_TRUE(lines[3].endsWith(QString::fromStdString(" " + chart->UnitText() + "  (felt temperature) ")));
        }

        // The box sits 20 pixels right of and below the mouse, the cursor
        // line runs through the plot at the mouse.
        EXPECT_EQ(chart->Overlay().Box.topLeft(), at + QPoint(20, 20));
        EXPECT_EQ(chart->Overlay().LineX, at.x());

        // Following the mouse draws nothing: the chart picture stays.
        MoveTo(chart, at + QPoint(7, 3));
        EXPECT_EQ(chart->Redraws(), redraws);
        EXPECT_EQ(chart->Pic()->Image(), before);
    }
}

TEST(ChartMouse, BoxHiddenOutsideThePlotAndOverEmptyColumnsAndKeptInsideThePicture)
{
    ChartBench bench;
    chart::frmPlot* chart = OpenFile(bench, 1, true, /*partial=*/true);
    ASSERT_NE(chart, nullptr);
    const int first = ColumnOf(chart, kMonday + 8.0 / 24);
    const int last = ColumnOf(chart, kMonday + 16.0 / 24);

    MoveTo(chart, InPlot(chart, (first + last) / 2));
    EXPECT_TRUE(chart->Overlay().BoxVisible);
    const std::string shown = chart->ReadOutText();
    // Left of the first reading: no reading there, the box goes and keeps
    // its text.
    MoveTo(chart, InPlot(chart, first - 5));
    EXPECT_FALSE(chart->Overlay().BoxVisible);
    EXPECT_EQ(chart->ReadOutText(), shown);

    MoveTo(chart, InPlot(chart, (first + last) / 2));
    ASSERT_TRUE(chart->Overlay().BoxVisible);
    MoveTo(chart, QPoint(3, 3));  // above and left of the plot
    EXPECT_FALSE(chart->Overlay().BoxVisible);

    // Near the right edge the box ends 3 pixels before the picture's edge.
    MoveTo(chart, InPlot(chart, last));
    ASSERT_TRUE(chart->Overlay().BoxVisible);
    if (last + 20 + chart->Overlay().Box.width() > chart->Pic()->width() - 3) {
        EXPECT_EQ(chart->Overlay().Box.right() + 1, chart->Pic()->width() - 3);
    }
}

TEST(ChartMouse, DragSelectsDaysAndTheRightButtonWidens)
{
    ChartBench bench;
    chart::frmPlot* chart = OpenFile(bench, 5, true);
    ASSERT_NE(chart, nullptr);
    auto* coStart = chart->findChild<QComboBox*>(QStringLiteral("coStart"));
    auto* coEnd = chart->findChild<QComboBox*>(QStringLiteral("coEnd"));
    auto* week = chart->findChild<QCheckBox*>(QStringLiteral("ckDWM_1"));
    ASSERT_EQ(coStart->count(), 5);
    week->setChecked(true);  // paging ends with any press in the plot

    // Press on the second day, drag right, let go on the fourth.
    const QPoint press = InPlot(chart, ColumnOf(chart, kMonday + 1.5));
    const QPoint release = InPlot(chart, ColumnOf(chart, kMonday + 3.5));
    Mouse(chart->Pic(), QEvent::MouseButtonPress, press, Qt::LeftButton);
    EXPECT_FALSE(week->isChecked());
    MoveTo(chart, release);
    EXPECT_TRUE(chart->Overlay().BandVisible);
    EXPECT_EQ(chart->Overlay().BandLeft, press.x());
    EXPECT_EQ(chart->Overlay().BandWidth, release.x() - press.x());
    const int redraws = chart->Redraws();
    Mouse(chart->Pic(), QEvent::MouseButtonRelease, release, Qt::LeftButton);
    ChartBench::Settle();
    EXPECT_FALSE(chart->Overlay().BandVisible);
    EXPECT_EQ(coStart->currentIndex(), 1);
    EXPECT_EQ(coEnd->currentIndex(), 3);
    EXPECT_GT(chart->Redraws(), redraws);

    // Right button: a day more on each side; Shift + right: the whole file.
    const QPoint middle = InPlot(chart, chart->Pic()->width() / 2);
    Click(chart, middle, Qt::RightButton);
    EXPECT_EQ(coStart->currentIndex(), 0);
    EXPECT_EQ(coEnd->currentIndex(), 4);
    coStart->setCurrentIndex(2);  // the user picks a single day
    coEnd->setCurrentIndex(2);
    ChartBench::Settle();
    Click(chart, InPlot(chart, chart->Pic()->width() / 2), Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(coStart->currentIndex(), 0);
    EXPECT_EQ(coEnd->currentIndex(), 4);

    // A drag let go outside the plot chooses nothing.
    coStart->setCurrentIndex(1);
    coEnd->setCurrentIndex(2);
    ChartBench::Settle();
    Mouse(chart->Pic(), QEvent::MouseButtonPress, InPlot(chart, ColumnOf(chart, kMonday + 1.5)), Qt::LeftButton);
    Mouse(chart->Pic(), QEvent::MouseButtonRelease, QPoint(2, 2), Qt::LeftButton);
    ChartBench::Settle();
    EXPECT_FALSE(chart->Overlay().BandVisible);
    EXPECT_EQ(coStart->currentIndex(), 1);
    EXPECT_EQ(coEnd->currentIndex(), 2);
}

TEST(ChartMouse, ReadOutFollowsTheColumnsAtAnyWindowSize)
{
    ChartBench bench;
    chart::frmPlot* chart = OpenFile(bench, 2, true);
    ASSERT_NE(chart, nullptr);
    for (const QSize size : {QSize(720, 480), QSize(1100, 800)}) {
        chart->SubWindow()->resize(size);
        ChartBench::Settle();
        chart->Resize();  // the redraw the countdown would start
        ChartBench::Settle();
        const QPoint at = InPlot(chart, ColumnOf(chart, kMonday + 0.5));
        MoveTo(chart, at);
        ASSERT_TRUE(chart->Overlay().BoxVisible) << size.width();
        EXPECT_TRUE(QString::fromStdString(chart->ReadOutText()).contains(QStringLiteral("12:00 PM")));
    }
}

} // namespace
