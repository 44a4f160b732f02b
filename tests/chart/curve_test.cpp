// The curves of a chart, checked on the recording target: which readings
// are drawn and how, the summary line, averages and extremes, and the
// guard of an empty view.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "chart/render/ChartRenderer.h"
#include "chart/render/RecordingTarget.h"
#include "chart_fixture_support.h"
#include "data/mTaupunkt.h"
#include "sensor_jitter_support.h"

namespace {

using namespace charttest;
using chart::RecordedOp;

const chart::ChartPalette kColours;

// The curves of a view drawn on a picture of width x height pixels (or, on
// paper, a page of that size at 600 dpi). A picture takes the curves into
// its pixels; one without pixels records each segment as a call.
enum class Pixels { Picture, None };
struct Curves {
    explicit Curves(const chart::ChartInputs& in, Pixels pixels = Pixels::Picture)
        : target(in.Setup.Printing ? kPictureWidth : in.Setup.Plot.Right + 45 * 15,
                 in.Setup.Printing ? kPictureHeight : in.Setup.Plot.Bottom + 100 * 15, in.Setup.Printing ? 2.4 : 15,
                 !in.Setup.Printing && pixels == Pixels::Picture)
    {
        renderer.hooks.Beep = [this] { ++beeps; };
        result = renderer.ReDraw(target, in);
    }
    // The curve segments, as their colours in drawing order.
    std::vector<chart::Rgb> SegmentColours() const
    {
        std::vector<chart::Rgb> out;
        for (const RecordedOp& op : target.ops)
            if (op.kind == RecordedOp::Kind::Line && op.pen.Style == chart::LineStyle::Solid &&
                (op.pen.Colour == kColours.ColTemp || op.pen.Colour == kColours.ColHumi ||
                 op.pen.Colour == kColours.ColDew))
                out.push_back(op.pen.Colour);
        return out;
    }
    // Pixels of the surface in a colour.
    int PixelsOf(chart::Rgb colour) const
    {
        const chart::PixelSurface& s = target.Surface();
        const std::uint32_t rgb = 0xFF000000u | static_cast<std::uint32_t>(chart::RedOf(colour)) << 16 |
                                  static_cast<std::uint32_t>(chart::GreenOf(colour)) << 8 | chart::BlueOf(colour);
        int n = 0;
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x)
                n += s.Pixel(x, y) == rgb ? 1 : 0;
        return n;
    }

    chart::RecordingTarget target;
    chart::ChartRenderer renderer;
    int beeps = 0;
    chart::DrawResult result = chart::DrawResult::Skipped;
};

// n readings of a minute file from 2 Mar 2026 at 'from'.
data::ChartData Minutes(vb::OleDate from, std::vector<std::pair<float, float>> values, FileFacts facts = {})
{
    std::vector<Reading> readings;
    for (std::size_t i = 0; i < values.size(); ++i)
        readings.push_back({vb::DateAdd("n", static_cast<double>(i), from), values[i].first, values[i].second});
    return MakeChart(readings, facts);
}

chart::ChartInputs OneDay(const data::ChartData& data, int width = 1200, int height = 800)
{
    return InputsFor(data, At(2026, 3, 2), At(2026, 3, 2), width, height);
}

TEST(CurveSummary, SummaryLineByInterval)
{
    struct Case {
        int seconds;
        std::size_t count;
        std::string line;
    } cases[] = {
        {10, 1234, "Measured values: 1,234  •  Interval: 10 seconds"},
        {60, 500, "Measured values: 500  •  Interval: 1 minute"},
        {300, 100, "Measured values: 100  •  Interval: 5 minutes"},
    };
    for (const Case& c : cases) {
        const auto data = MakeChart(
            Series(At(2026, 3, 2, 8), c.seconds, c.count, [](std::size_t) { return std::pair(20.0f, 50.0f); }));
        const Curves f(OneDay(data));
        ASSERT_EQ(f.result, chart::DrawResult::Drawn);
        const auto line = f.target.FindText(c.line);
        ASSERT_TRUE(line) << c.line;
        EXPECT_EQ(line->font, (chart::FontSpec{"Tahoma", 8, false}));
        EXPECT_DOUBLE_EQ(line->y1, 60 * 15);
    }
}

TEST(CurveReadings, TheViewsFirstSlotIsDrawn)
{
    // A reading at 00:00:00 of the view's first day belongs to the view.
    const auto data = Minutes(At(2026, 3, 2), {{5, 50}, {6, 50}, {7, 50}});
    const Curves f(OneDay(data));
    EXPECT_EQ(f.renderer.LastSummary().DrawnCount, 3u);
    EXPECT_EQ(f.renderer.LastSummary().TempMin.Value, 5);
    EXPECT_EQ(f.renderer.LastSummary().TempMin.Offset, 0);
}

TEST(CurveReadings, AReadingOfZeroIsAReading)
{
    // Temperature only: 1.0, then exactly 0.0 (at 0 %RH), then 2.0. The curve
    // runs through the zero; nothing starts anew after it.
    const auto data = Minutes(At(2026, 3, 2, 8), {{1, 0}, {0, 0}, {2, 0}});
    const Curves f(OneDay(data), Pixels::None);
    ASSERT_FALSE(f.renderer.LastSummary().PixelPath);
    const auto segments = f.target.Lines(kColours.ColTemp);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_DOUBLE_EQ(segments[0].x2, segments[1].x1);
    EXPECT_DOUBLE_EQ(segments[1].y1, chart::ChartScale(OneDay(data).Setup.Plot, 1439, {-20, 100}).YC(0));
    EXPECT_EQ(f.renderer.LastSummary().DrawnCount, 3u);
}

TEST(CurveReadings, DewPointHumidityThenTemperatureOnTop)
{
    const auto data = Minutes(At(2026, 3, 2, 8), {{20, 50}, {21, 55}, {22, 60}});
    chart::ChartInputs in = OneDay(data);
    in.Options.ShowDewPoint = true;
    const Curves f(in, Pixels::None);
    EXPECT_EQ(f.SegmentColours(), (std::vector<chart::Rgb>{kColours.ColDew, kColours.ColHumi, kColours.ColTemp,
                                                           kColours.ColDew, kColours.ColHumi, kColours.ColTemp}));
}

TEST(CurveReadings, InterpolationPicksTheAveragedHumidity)
{
    const auto data = Minutes(At(2026, 3, 2, 8), {{20, 40}, {20, 80}});  // both average 60
    const chart::ChartScale scale(OneDay(data).Setup.Plot, 1439, {-20, 100});
    for (const bool interpolate : {true, false}) {
        chart::ChartInputs in = OneDay(data);
        in.Options.InterpolateHumidity = interpolate;
        const Curves f(in, Pixels::None);
        const auto humidity = f.target.Lines(kColours.ColHumi);
        ASSERT_EQ(humidity.size(), 1u);
        EXPECT_DOUBLE_EQ(humidity[0].y1, scale.YC(interpolate ? 60 : 40));
        EXPECT_DOUBLE_EQ(humidity[0].y2, scale.YC(interpolate ? 60 : 80));
    }
}

TEST(CurveReadings, NoHumidityCurvesWithoutHumidity)
{
    const auto data = Minutes(At(2026, 3, 2, 8), {{20, 0}, {21, 0}, {22, 0}});
    chart::ChartInputs in = OneDay(data);
    in.Options.ShowDewPoint = true;
    in.Options.ShowHumidity = true;
    const Curves f(in, Pixels::None);
    EXPECT_EQ(f.SegmentColours(), (std::vector<chart::Rgb>{kColours.ColTemp, kColours.ColTemp}));
    EXPECT_TRUE(f.target.TextsStartingWith("0.0 %rH").empty());
}

TEST(CurveReadings, ALongViewHasEveryReadingsDewPoint)
{
    // Long enough for the dew points to be computed in slices, side by side.
    const std::size_t count = 4 * 65536 + 7;
    const auto data = MakeChart(Series(At(2026, 3, 2), 10, count, [](std::size_t i) {
        return WithSensorJitter(RoomClimate(static_cast<double>(i) / 360.0), i);
    }));
    chart::ChartInputs in = InputsFor(data, data.DayList.front().Day, data.DayList.back().Day);
    in.Options.ShowDewPoint = true;
    const Curves f(in);
    double sum = 0;
    chart::Extreme min{1e9f, 0}, max{-1e9f, 0};
    for (std::size_t i = 0; i < count; ++i) {
        const float dew = mTaupunkt::TauPunkt(data.ChartTemp[i], data.ChartHumiAvg[i]);
        const std::int64_t offset = data.Slots[i].slot - data.Slots.front().slot;
        sum += dew;
        min = dew < min.Value ? chart::Extreme{dew, offset} : min;
        max = dew > max.Value ? chart::Extreme{dew, offset} : max;
    }
    const chart::CurveSummary& s = f.renderer.LastSummary();
    EXPECT_EQ(s.DewCount, count);
    EXPECT_EQ(s.DewSum, sum);
    EXPECT_EQ(s.DewMin.Value, min.Value);
    EXPECT_EQ(s.DewMin.Offset, min.Offset);
    EXPECT_EQ(s.DewMax.Value, max.Value);
    EXPECT_EQ(s.DewMax.Offset, max.Offset);
}

TEST(CurveReadings, OffsetsOfTheFileInBothUnits)
{
    // +0.5 °C and +2.0 %RH; in °F the temperature offset is 0.9 °F.
    const FileFacts offsets{"Cellar", "T5-0001234", 5, 20};
    const auto data = Minutes(At(2026, 3, 2, 8), {{20, 50}, {20, 50}}, offsets);
    for (const auto unit : {chart::TempUnit::Celsius, chart::TempUnit::Fahrenheit}) {
        chart::ChartInputs in = OneDay(data);
        in.Options.Unit = unit;
        in.Options.ShowDewPoint = true;
        in.Options.InterpolateHumidity = false;
        const Curves f(in);
        const chart::CurveSummary& s = f.renderer.LastSummary();
        const bool f_ = unit == chart::TempUnit::Fahrenheit;
        EXPECT_FLOAT_EQ(s.TempMax.Value, f_ ? 68.9f : 20.5f);
        EXPECT_FLOAT_EQ(s.HumiMax.Value, 52);
        // The dew point of the corrected values.
        const float dew = mTaupunkt::TauPunkt(20.5f, 52);
        EXPECT_FLOAT_EQ(s.DewMax.Value, f_ ? static_cast<float>(dew * 1.8 + 32) : dew);
    }
}

TEST(CurvePaths, PointsOrLinesOnBothSidesOfTheSwitch)
{
    // A day of minute readings: the switch lies between pictures 380 and 400
    // pixels wide (points when a slot is at most about 2.9 twips wide).
    const auto data = MakeChart(Series(At(2026, 3, 2), 60, 1440, [](std::size_t i) {
        return std::pair(static_cast<float>(20 + (i % 50) / 10.0), 50.0f);
    }));
    struct Case {
        int width;
        bool useLines;
        bool pixels;
    } cases[] = {{380, false, true}, {400, false, false}, {380, true, false}, {200, false, true}, {1200, false, false}};
    for (const Case& c : cases) {
        chart::ChartInputs in = OneDay(data, c.width, 400);
        in.Options.UseLines = c.useLines;
        // On a picture points and lines both go into the pixels; only a
        // segment longer than a couple of pixels (the saw's falls) is
        // stroked by the target.
        const Curves f(in);
        EXPECT_EQ(f.renderer.LastSummary().PixelPath, c.pixels) << c.width;
        EXPECT_LE(f.target.Lines(kColours.ColTemp).size(), c.pixels ? 0u : 1440u / 50);
        EXPECT_GT(f.PixelsOf(kColours.ColTemp), 0);
        EXPECT_GE(f.target.commits, 1);
        // Without pixels, lines are a segment per reading and points none.
        const Curves calls(in, Pixels::None);
        EXPECT_EQ(calls.target.Lines(kColours.ColTemp).size(), c.pixels ? 0u : 1439u) << c.width;
    }
}

TEST(CurvePaths, LineWidthsOnScreenAndPaper)
{
    const auto dense = MakeChart(Series(At(2026, 3, 2), 10, 8640, [](std::size_t i) {
        return std::pair(static_cast<float>(20 + (i % 600) / 100.0), 50.0f);
    }));
    // Four hours apart: on a narrow picture still points, far apart.
    const auto sparse =
        MakeChart({{At(2026, 3, 2, 8), 20, 50}, {At(2026, 3, 2, 12), 21, 55}, {At(2026, 3, 2, 16), 22, 60}});
    for (const int thickness : {1, 2, 3}) {
        for (const data::ChartData* data : {&dense, &sparse}) {
            chart::ChartInputs in = OneDay(*data);
            in.Setup = chart::PrinterSetup(kPictureWidth, kPictureHeight, true, {});
            in.Options.PrintLineThickness = thickness;
            const Curves f(in);
            const bool points = data == &dense;
            const auto ops = points ? f.target.Points() : f.target.Lines(kColours.ColTemp);
            ASSERT_FALSE(ops.empty());
            for (const RecordedOp& op : ops)
                EXPECT_EQ(op.pen.Width, 4 * thickness);
            // Average lines are thin and dotted on paper.
            for (const RecordedOp& op : f.target.Lines(kColours.ColTempLine))
                EXPECT_EQ(op.pen.Width, 1);
        }
    }
    // A dot per printer dot: the dense day is far fewer dots than readings.
    chart::ChartInputs in = OneDay(dense);
    in.Setup = chart::PrinterSetup(kPictureWidth, kPictureHeight, true, {});
    const Curves printed(in);
    const auto dots = printed.target.Points();
    EXPECT_LT(dots.size(), 2 * 8640u);
    // On the screen a point is a square of 2 x 2 pixels.
    const Curves screen(OneDay(sparse, 380, 400));
    ASSERT_TRUE(screen.renderer.LastSummary().PixelPath);
    EXPECT_EQ(screen.PixelsOf(kColours.ColTemp), 3 * 4);
}

// The average and extreme labels of a view.
struct Labels {
    explicit Labels(const data::ChartData& data, bool dew = true)
    {
        chart::ChartInputs in = OneDay(data);
        in.Options.ShowDewPoint = dew;
        curves = std::make_unique<Curves>(in);
    }
    std::vector<std::string> Rotated() const
    {
        std::vector<std::string> out;
        for (const RecordedOp& op : curves->target.Texts())
            if (op.angle == 90)
                out.push_back(op.text);
        return out;
    }
    std::vector<std::string> Flat(chart::Rgb colour) const
    {
        std::vector<std::string> out;
        for (const RecordedOp& op : curves->target.Texts())
            if (op.angle == 0 && op.colour == colour)
                out.push_back(op.text);
        return out;
    }
    std::unique_ptr<Curves> curves;
};

TEST(CurveLabels, AverageAndExtremes)
{
    // Mean temperature exactly 0.0: the averages and extremes still show.
    {
        const Labels l(Minutes(At(2026, 3, 2, 8), {{-1, 0}, {1, 0}}));
        EXPECT_EQ(l.Rotated(), (std::vector<std::string>{"0.0 °C"}));
        EXPECT_EQ(l.Flat(kColours.ColTempText), (std::vector<std::string>{"-1.0 °C", "1.0 °C"}));
        EXPECT_EQ(l.curves->target.Lines(kColours.ColTempLine).size(), 3u);  // the average and two ticks
    }
    // A negative mean dew point: its line, its label and its extremes.
    {
        const Labels l(Minutes(At(2026, 3, 2, 8), {{-5, 50}, {-4, 50}}));
        const auto dewLabels = l.Flat(kColours.ColDewText);
        ASSERT_EQ(dewLabels.size(), 2u);
        EXPECT_EQ(dewLabels[0].front(), '-');
        EXPECT_EQ(l.Rotated().size(), 3u);  // temperature, dew point, humidity
        EXPECT_EQ(l.Rotated()[2], "50.0 %rH");
    }
    // Every temperature above 80 on the axis -20 .. 100: the minimum is the
    // lowest reading, where it was taken.
    {
        const Labels l(Minutes(At(2026, 3, 2, 8), {{86, 0}, {85, 0}, {90, 0}}), false);
        EXPECT_EQ(l.Flat(kColours.ColTempText), (std::vector<std::string>{"85.0 °C", "90.0 °C"}));
        EXPECT_EQ(l.curves->renderer.LastSummary().TempMin.Offset, 481);
    }
}

TEST(CurveLabels, Positions)
{
    const auto data = Minutes(At(2026, 3, 2, 8), {{10, 0}, {30, 0}});  // mean 20
    const chart::ChartInputs in = OneDay(data);
    const Curves f(in);
    const chart::ChartScale scale(in.Setup.Plot, 1439, {-20, 100});
    const double right = scale.XC(1439);

    const auto average = f.target.Lines(kColours.ColTempLine).front();
    EXPECT_EQ(average.pen.Style, chart::LineStyle::Dot);
    EXPECT_DOUBLE_EQ(average.x1, scale.XC(0));
    EXPECT_DOUBLE_EQ(average.x2, right + 9 * 15);
    EXPECT_DOUBLE_EQ(average.y1, scale.YC(20));

    const auto label = f.target.FindText("20.0 °C");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->font, (chart::FontSpec{"Arial", 8, false}));
    const double th = 8 * chart::RecordingTarget::kLineHeight, tw = 7 * 10 * 8;
    EXPECT_DOUBLE_EQ(label->x1, right + 23 * 15 - th);
    EXPECT_DOUBLE_EQ(label->y1, scale.YC(20) + tw / 2);

    // Minimum below its point, maximum above; Arial 7.
    const double th7 = 7 * chart::RecordingTarget::kLineHeight;
    const auto min = f.target.FindText("10.0 °C"), max = f.target.FindText("30.0 °C");
    ASSERT_TRUE(min);
    ASSERT_TRUE(max);
    EXPECT_DOUBLE_EQ(min->x1, scale.XC(480) + th7 / 2);
    EXPECT_DOUBLE_EQ(min->y1, scale.YC(10) + 0.55 * th7);
    EXPECT_DOUBLE_EQ(max->x1, scale.XC(481) + th7 / 2);
    EXPECT_DOUBLE_EQ(max->y1, scale.YC(30) - 1.495 * th7);
    const auto ticks = f.target.Lines(kColours.ColTempLine);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_DOUBLE_EQ(ticks[1].y1, scale.YC(10) + 1.25 * th7);
    EXPECT_DOUBLE_EQ(ticks[1].y2, scale.YC(10) - 0.5 * th7);
    EXPECT_DOUBLE_EQ(ticks[2].y1, scale.YC(30) + 0.5 * th7);
    EXPECT_DOUBLE_EQ(ticks[2].y2, scale.YC(30) - 1.25 * th7);
}

TEST(CurveLabels, OptionsSwitchThemOff)
{
    const auto data = Minutes(At(2026, 3, 2, 8), {{10, 50}, {30, 50}});
    chart::ChartInputs in = OneDay(data);
    in.Options.ShowAverages = false;
    in.Options.ShowMinMax = false;
    const Curves f(in);
    EXPECT_EQ(f.target.Texts().size(), 1u);  // the summary line alone
}

TEST(CurveGuards, AnEmptyViewBeepsAndDrawsNoLabels)
{
    const auto data = Minutes(At(2026, 3, 2, 8), {{10, 50}, {30, 50}});
    const Curves f(InputsFor(data, At(2026, 3, 3), At(2026, 3, 3)));
    EXPECT_EQ(f.result, chart::DrawResult::Empty);
    EXPECT_EQ(f.beeps, 1);
    EXPECT_TRUE(f.target.Texts().empty());
}

} // namespace
