// The frame of a chart, checked on the recording target: titles, range
// line, caption, serial line, legend, temperature scale, time axis, footer.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "chart/render/ChartRenderer.h"
#include "chart/render/FrameTexts.h"
#include "chart/render/RecordingTarget.h"
#include "chart/render/TimeAxis.h"
#include "chart_fixture_support.h"

namespace {

using namespace charttest;
using chart::RecordedOp;

// Height of one text line per point of font size on the recording target; legend, footer and
// hour-label positions are computed from it.
constexpr double kTextHeightPerPoint = chart::RecordingTarget::kLineHeight;
// Expected colours come from a default palette, against which the renderer's output is compared.
const chart::ChartPalette kColours;

// The frame of a chart drawn on a 1200 x 800 picture (or, printing, on a
// page of that size in twips at 600 dpi). The target offers no pixels, so
// the grid is recorded line by line.
struct Frame {
    // Members are built in declaration order, so target and renderer exist before result's
    // initialiser calls DrawDiag on them. On the screen the tests count 15 units per pixel (10 *
    // 15 for 10 pixels); printing uses 2.4, which is 1440 twips per inch over 600 dots.
    explicit Frame(const chart::ChartInputs& in)
        : target(kPictureWidth, kPictureHeight, in.Setup.Printing ? 2.4 : 15, false),
          result(renderer.DrawDiag(target, in))
    {
    }
    // The rotated hour numbers.
    std::vector<std::string> HourLabels() const
    {
        std::vector<std::string> out;
        // Angle and colour together pick out the hour numbers among all recorded texts.
        for (const RecordedOp& op : target.Texts())
            if (op.angle == 90 && op.colour == kColours.ColScale)
                out.push_back(op.text);
        return out;
    }
    // Vertical lines of a colour, as their x.
    std::vector<double> VerticalLines(chart::Rgb colour) const
    {
        std::vector<double> out;
        for (const RecordedOp& op : target.Lines(colour))
            if (op.x1 == op.x2)
                out.push_back(op.x1);
        return out;
    }
    std::vector<double> HorizontalLines(chart::Rgb colour) const
    {
        std::vector<double> out;
        for (const RecordedOp& op : target.Lines(colour))
            if (op.y1 == op.y2)
                out.push_back(op.y1);
        return out;
    }

    chart::RecordingTarget target;
    chart::ChartRenderer renderer;
    chart::DrawResult result;
};

chart::ChartInputs Days(const data::ChartData& data, vb::OleDate first, vb::OleDate last)
{
    return InputsFor(data, first, last, 1200, 800);
}

double CentredX(const std::string& text, double size)
{
    // Left edge of a text centred on the picture: half the picture width minus half the text's
    // length, at kCharWidth per character and point.
    return kPictureWidth / 2 - static_cast<double>(text.size()) * chart::RecordingTarget::kCharWidth * size / 2;
}

TEST(AxisTitles, TitleAndCaptionFollowTheFile)
{
    // The second file has humidity 0 and an empty name; its title has neither the humidity part
    // nor a name.
    const auto withHumidity = MakeChart({{At(2026, 3, 2, 8), 20, 50}, {At(2026, 3, 2, 8, 1), 21, 51}});
    const auto temperatureOnly =
        MakeChart({{At(2026, 3, 2, 8), 20, 0}, {At(2026, 3, 2, 8, 1), 21, 0}}, FileFacts{"", "T5-0001234", 0, 0});
    struct Case {
        const data::ChartData* data;
        chart::TempUnit unit;
        std::string title, caption;
    } cases[] = {
        {&withHumidity, chart::TempUnit::Celsius, "Temperature/Humidity measurement:  Cellar",
         "Temperature in  °C   /   Humidity in  %rH"},
        {&withHumidity, chart::TempUnit::Fahrenheit, "Temperature/Humidity measurement:  Cellar",
         "Temperature in  °F   /   Humidity in  %rH"},
        {&temperatureOnly, chart::TempUnit::Celsius, "Temperature measurement", "Temperature in  °C"},
    };
    for (const Case& c : cases) {
        chart::ChartInputs in = Days(*c.data, At(2026, 3, 2), At(2026, 3, 2));
        in.Options.Unit = c.unit;
        const Frame f(in);
        const auto title = f.target.FindText(c.title);
        ASSERT_TRUE(title) << c.title;
        EXPECT_EQ(title->font, (chart::FontSpec{"Verdana", 15, true}));
        // Titles sit 10 pixels below the top edge.
        EXPECT_DOUBLE_EQ(title->y1, 10 * 15);
        EXPECT_DOUBLE_EQ(title->x1, CentredX(c.title, 15));
        EXPECT_EQ(title->colour, chart::kBlack);

        const auto caption = f.target.FindText(c.caption);
        ASSERT_TRUE(caption) << c.caption;
        EXPECT_EQ(caption->angle, 90);
        EXPECT_EQ(caption->font, (chart::FontSpec{"Tahoma", 12, true}));
        EXPECT_DOUBLE_EQ(caption->x1, 10 * 15);
        // Centred on the plot's height, reading upwards.
        const double width = static_cast<double>(c.caption.size() - 1) * 10 * 12;  // "°" is one character
        // The caption reads upwards, so y1 is where it starts: the plot's vertical centre plus
        // half the text length, raised by 20 pixels. For "Temperature in  °C" (18 characters):
        // 5925 + 1080 - 300 = 6705.
        EXPECT_DOUBLE_EQ(caption->y1, 1350.0 / 2 + 10500.0 / 2 + width / 2 - 20 * 15);
    }
}

TEST(AxisTitles, RangeLine)
{
    struct Case {
        bool german;
        vb::OleDate first, last;
        std::string line;
    } cases[] = {
        // The file's first day shows the first reading's time; start and end differ.
        {false, At(2026, 2, 26), At(2026, 2, 26), "Measurement range:  2/26/2026  08:00  -  2/26/2026"},
        {false, At(2026, 3, 3), At(2026, 3, 3), "Measurement range:  3/3/2026"},
        {false, At(2026, 3, 2), At(2026, 3, 4), "Measurement range:  3/2/2026  -  3/4/2026   (3 days)"},
        // A whole week from the week's first day (Sunday here, Monday in Germany).
        {false, At(2026, 3, 1), At(2026, 3, 7), "Measurement range:  3/1/2026  -  3/7/2026   (Week 10)"},
        {false, At(2026, 3, 2), At(2026, 3, 8), "Measurement range:  3/2/2026  -  3/8/2026   (7 days)"},
        {true, At(2026, 3, 2), At(2026, 3, 8), "Measurement range:  02.03.2026  -  08.03.2026   (Week 10)"},
        {true, At(2026, 3, 1), At(2026, 3, 7), "Measurement range:  01.03.2026  -  07.03.2026   (7 days)"},
        // The last day shows the last reading's time.
        {false, At(2026, 6, 20), At(2026, 6, 26), "Measurement range:  6/20/2026  -  6/26/2026  07:50   (7 days)"},
    };
    for (const Case& c : cases) {
        chart::ChartInputs in = Days(LongFile(c.german), c.first, c.last);
        if (c.german)
            in.Texts.Region = vb::RegionalFormat::German();
        const Frame f(in);
        const auto line = f.target.FindText(c.line);
        ASSERT_TRUE(line) << c.line;
        EXPECT_EQ(line->font, (chart::FontSpec{"Arial", 12, true}));
        // The range line lies 37 pixels below the top.
        EXPECT_DOUBLE_EQ(line->y1, 37 * 15);
    }
}

TEST(AxisTitles, SerialLineAndPaperOffsets)
{
    const std::string serial = "REZ  Datalogger  Serial Number:   T5-0001234";
    chart::ChartInputs screen = Days(LongFile(), At(2026, 3, 2), At(2026, 3, 2));
    const Frame onScreen(screen);
    const auto line = onScreen.target.FindText(serial);
    ASSERT_TRUE(line);
    // On the screen the serial line is 30 pixels above the bottom edge.
    EXPECT_DOUBLE_EQ(line->y1, kPictureHeight - 30 * 15);
    EXPECT_EQ(line->font, (chart::FontSpec{"Tahoma", 10, true}));

    // On paper: the footer lifts the serial line by 4 pixels, the footer
    // option moves the titles 50 pixels down.
    chart::ChartInputs paper = screen;
    // A printer setup with footer facts: host, user and print time.
    paper.Setup = chart::PrinterSetup(kPictureWidth, kPictureHeight, true, {"host", "anna", At(2026, 3, 15, 14, 5, 3)});
    const Frame printed(paper);
    EXPECT_DOUBLE_EQ(printed.target.FindText(serial)->y1, kPictureHeight - 34 * 15);
    // With the footer the titles move from 10 to 60 pixels and the range line from 37 to 87.
    EXPECT_DOUBLE_EQ(printed.target.TextsStartingWith("Temperature/Humidity")[0].y1, 60 * 15);
    EXPECT_DOUBLE_EQ(printed.target.TextsStartingWith("Measurement range")[0].y1, 87 * 15);

    paper.Options.PrintFooter = false;
    paper.Setup = chart::PrinterSetup(kPictureWidth, kPictureHeight, false, {});
    const Frame noFooter(paper);
    // The serial line stays 34 pixels up without the footer; only the titles return to 10 pixels.
    EXPECT_DOUBLE_EQ(noFooter.target.FindText(serial)->y1, kPictureHeight - 34 * 15);
    EXPECT_DOUBLE_EQ(noFooter.target.TextsStartingWith("Temperature/Humidity")[0].y1, 10 * 15);

    // No serial number, no line.
    const auto anonymous =
        MakeChart({{At(2026, 3, 2, 8), 20, 50}, {At(2026, 3, 2, 8, 1), 21, 51}}, FileFacts{"X", "", 0, 0});
    const Frame none(Days(anonymous, At(2026, 3, 2), At(2026, 3, 2)));
    // An empty serial number suppresses the whole line, not just the number.
    EXPECT_TRUE(none.target.TextsStartingWith("REZ  Datalogger").empty());
}

TEST(AxisTitles, PrintFooter)
{
    chart::ChartInputs in = Days(LongFile(), At(2026, 3, 2), At(2026, 3, 2));
    in.Setup = chart::PrinterSetup(kPictureWidth, kPictureHeight, true, {"host", "anna", At(2026, 3, 15, 14, 5, 3)});
    const Frame f(in);
    const std::string left = "[host]   /data/Cellar/Cellar.rez", right = "[anna]   3/15/2026  2:05:03 PM";
    const auto l = f.target.FindText(left), r = f.target.FindText(right);
    ASSERT_TRUE(l);
    ASSERT_TRUE(r);
    EXPECT_EQ(l->font, (chart::FontSpec{"Arial", 5, false}));
    EXPECT_DOUBLE_EQ(l->x1, 14 * 15);
    // The footer's base: one line of 5-point text plus 2 pixels above the bottom edge.
    EXPECT_DOUBLE_EQ(l->y1, kPictureHeight - 5 * kTextHeightPerPoint - 2 * 15);
    // The right part is right-aligned 10 pixels from the edge, with a length of 10 * 5 per
    // character at 5 points.
    EXPECT_DOUBLE_EQ(r->x1, kPictureWidth - static_cast<double>(right.size()) * 10 * 5 - 10 * 15);

    in.Options.PrintFooter = false;
    const Frame without(in);
    EXPECT_FALSE(without.target.FindText(left));
    EXPECT_FALSE(without.target.FindText(right));
    // Never on the screen.
    const Frame screen(Days(LongFile(), At(2026, 3, 2), At(2026, 3, 2)));
    EXPECT_TRUE(screen.target.TextsStartingWith("[").empty());
}

TEST(AxisLegend, OffsetsInBothUnits)
{
    struct Case {
        std::int16_t temp, humi;
        chart::TempUnit unit;
        std::string temperature, humidity;
    } cases[] = {
        {0, 0, chart::TempUnit::Celsius, "Temperature in °C", "Humidity in %rH"},
        {5, 20, chart::TempUnit::Celsius, "Temperature in °C   (+0.5 °C)", "Humidity in %rH   (+2.0 %rH)"},
        {-3, -15, chart::TempUnit::Celsius, "Temperature in °C   (-0.3 °C)", "Humidity in %rH   (-1.5 %rH)"},
        // Tenths of a degree Celsius: 1.8 times as many in °F.
        {5, 0, chart::TempUnit::Fahrenheit, "Temperature in °F   (+0.9 °F)", "Humidity in %rH"},
        {-15, 0, chart::TempUnit::Fahrenheit, "Temperature in °F   (-2.7 °F)", "Humidity in %rH"},
    };
    for (const Case& c : cases) {
        // Offsets are stored in tenths: 5 and 20 show as +0.5 °C and +2.0 %rH; -15 in Fahrenheit
        // is 15 * 1.8 = 27 tenths, so -2.7 °F.
        const auto data = MakeChart({{At(2026, 3, 2, 8), 20, 50}, {At(2026, 3, 2, 8, 1), 21, 51}},
                                    FileFacts{"Cellar", "T5-0001234", c.temp, c.humi});
        chart::ChartInputs in = Days(data, At(2026, 3, 2), At(2026, 3, 2));
        in.Options.Unit = c.unit;
        in.Options.ShowDewPoint = true;
        const Frame f(in);
        const auto t = f.target.FindText(c.temperature), h = f.target.FindText(c.humidity);
        ASSERT_TRUE(t) << c.temperature;
        ASSERT_TRUE(h) << c.humidity;
        const std::string dewText = std::string("Dew point in ") + (c.unit == chart::TempUnit::Celsius ? "°C" : "°F");
        const auto dew = f.target.FindText(dewText);
        ASSERT_TRUE(dew);
        // Bottom left, from the bottom up: temperature, humidity, dew point.
        const double half = 7 * kTextHeightPerPoint / 2;
        EXPECT_DOUBLE_EQ(t->x1, 31 * 15);
        EXPECT_DOUBLE_EQ(t->y1, kPictureHeight - (32 - 14.5) * 15 - half);
        EXPECT_DOUBLE_EQ(h->y1, kPictureHeight - (32 - 3) * 15 - half);
        EXPECT_DOUBLE_EQ(dew->y1, kPictureHeight - (32 + 7.5) * 15 - half);
        EXPECT_EQ(t->colour, kColours.ColTempText);
        EXPECT_EQ(h->colour, kColours.ColHumiText);
        EXPECT_EQ(dew->colour, kColours.ColDewText);
        // Each with its sample line.
        const auto samples = f.target.Lines(kColours.ColTemp);
        // Exactly one line is drawn in the temperature colour, the legend's sample.
        ASSERT_EQ(samples.size(), 1u);
        // The sample stroke runs from 14 to 24 pixels, left of the text at 31, and 17 pixels above
        // the bottom.
        EXPECT_DOUBLE_EQ(samples[0].x1, 14 * 15);
        EXPECT_DOUBLE_EQ(samples[0].x2, 24 * 15);
        EXPECT_DOUBLE_EQ(samples[0].y1, kPictureHeight - 17 * 15);
    }
}

TEST(AxisLegend, NoHumidityEntriesForATemperatureOnlyFile)
{
    const auto data = MakeChart({{At(2026, 3, 2, 8), 20, 0}, {At(2026, 3, 2, 8, 1), 21, 0}});
    chart::ChartInputs in = Days(data, At(2026, 3, 2), At(2026, 3, 2));
    in.Options.ShowDewPoint = true;
    in.Options.ShowHumidity = true;
    const Frame f(in);
    EXPECT_TRUE(f.target.FindText("Temperature in °C"));
    // ShowHumidity and ShowDewPoint are both on, yet a file without humidity gets neither entry.
    EXPECT_TRUE(f.target.TextsStartingWith("Humidity in").empty());
    EXPECT_TRUE(f.target.TextsStartingWith("Dew point in").empty());
}

TEST(AxisScale, LabelsGridAndMarkerLines)
{
    struct Case {
        chart::TempUnit unit;
        chart::AxisLimits limits;
        std::vector<std::string> labels;
        bool zeroLine, line100;
    } cases[] = {
        {chart::TempUnit::Celsius,
         {-20, 100},
         {"-20", "-15", "-10", "-5", "0",  "5",  "10", "15", "20", "25", "30", "35", "40",
          "45",  "50",  "55",  "60", "65", "70", "75", "80", "85", "90", "95", "100"},
         true,
         false},
        {chart::TempUnit::Fahrenheit,
         {-10, 180},
         {"-10", "0",   "10",  "20",  "30",  "40",  "50",  "60",  "70",  "80",
          "90",  "100", "110", "120", "130", "140", "150", "160", "170", "180"},
         true,
         true},
        {chart::TempUnit::Celsius, {10, 40}, {"10", "15", "20", "25", "30", "35", "40"}, false, false},
        // No limits chosen: the unit's defaults.
        {chart::TempUnit::Fahrenheit,
         {-100, -100},
         {"-10", "0",   "10",  "20",  "30",  "40",  "50",  "60",  "70",  "80",
          "90",  "100", "110", "120", "130", "140", "150", "160", "170", "180"},
         true,
         true},
    };
    for (const Case& c : cases) {
        chart::ChartInputs in = Days(LongFile(), At(2026, 3, 2), At(2026, 3, 2));
        in.Options.Unit = c.unit;
        in.Options.Limits = c.limits;
        const Frame f(in);
        std::vector<std::string> labels;
        for (const RecordedOp& op : f.target.Texts())
            if (op.angle == 0 && op.colour == kColours.ColScale)
                labels.push_back(op.text);
        // Labels are recorded in ascending order: every 5 degrees in Celsius, every 10 in
        // Fahrenheit.
        EXPECT_EQ(labels, c.labels);

        // {-100, -100} stands for no chosen limits; LimitsForUnit turns it into the unit's range
        // (-10 to 180 for Fahrenheit), so the counts below use the real range.
        const chart::AxisLimits limits = chart::LimitsForUnit(c.unit, false, c.limits);
        const chart::ChartScale scale(in.Setup.Plot, in.View.ViewUnits, limits);
        // A major line at every label, a thick one every 10 degrees.
        int thick = 0;
        for (const RecordedOp& op : f.target.Lines(kColours.ColGridMajor))
            if (op.y1 == op.y2 && op.pen.Width == 2)
                ++thick;
        int tens = 0;
        // One thick line per multiple of ten in the range: -20 to 100 gives 13, 10 to 40 gives 4.
        for (int v = limits.YMin; v <= limits.YMax; ++v)
            tens += v % 10 == 0 ? 1 : 0;
        EXPECT_EQ(thick, tens);
        const auto markers = f.HorizontalLines(kColours.ColScale);
        // The zero marker appears once when 0 lies in the range; the 100 marker appears in both
        // Fahrenheit cases but not at 100 °C.
        EXPECT_EQ(std::count(markers.begin(), markers.end(), scale.YC(0)), c.zeroLine ? 1 : 0);
        EXPECT_EQ(std::count(markers.begin(), markers.end(), scale.YC(100)), c.line100 ? 1 : 0);
    }
}

TEST(AxisScale, FrameBoxAroundThePlot)
{
    const Frame f(Days(LongFile(), At(2026, 3, 2), At(2026, 3, 2)));
    std::vector<RecordedOp> boxes;
    for (const RecordedOp& op : f.target.ops)
        if (op.kind == RecordedOp::Kind::Box)
            boxes.push_back(op);
    ASSERT_EQ(boxes.size(), 1u);
    // The box in pixels is 70, 90, 1155 and 700, each times 15.
    EXPECT_DOUBLE_EQ(boxes[0].x1, 1050);
    EXPECT_DOUBLE_EQ(boxes[0].y1, 1350);
    EXPECT_DOUBLE_EQ(boxes[0].x2, 17325);
    EXPECT_DOUBLE_EQ(boxes[0].y2, 10500);
    EXPECT_EQ(boxes[0].pen.Colour, kColours.ColGridMajor);
    EXPECT_EQ(boxes[0].pen.Width, 2);
}

std::vector<std::string> Numbers(int from, int to, int step)
{
    std::vector<std::string> out;
    for (int h = from; h <= to; h += step)
        out.push_back(std::to_string(h));
    return out;
}

TEST(AxisTime, HourLabelsByViewLength)
{
    // Two days: every hour, "0" and "24" at the edges.
    {
        const Frame f(Days(LongFile(), At(2026, 3, 2), At(2026, 3, 3)));
        // The first day's 0 is not in its run: the edge labels "0" and "24" come last, after the
        // second day's 0 to 23.
        std::vector<std::string> expected = Numbers(1, 23, 1);
        for (const std::string& h : Numbers(0, 23, 1))
            expected.push_back(h);
        expected.push_back("0");
        expected.push_back("24");
        EXPECT_EQ(f.HourLabels(), expected);
        EXPECT_TRUE(f.target.FindText("Monday"));
        // With two days, day names are written out in 8-point Tahoma; at twenty days they shorten
        // to "Mon." at 7 points.
        EXPECT_EQ(f.target.FindText("Tuesday")->font, (chart::FontSpec{"Tahoma", 8, false}));
        EXPECT_TRUE(f.target.FindText("3/3"));
    }
    // Twenty days: every 6 hours, grid every 3 hours, short day names.
    {
        // Twenty days fall in the band of 6-hour labels and a 3-hour grid, so 7 + 19 * 8 = 159
        // minor lines.
        const Frame f(Days(LongFile(), At(2026, 3, 2), At(2026, 3, 21)));
        std::vector<std::string> expected = {"6", "12", "18"};
        for (int day = 2; day <= 20; ++day)
            for (const std::string& h : Numbers(0, 18, 6))
                expected.push_back(h);
        expected.push_back("0");
        expected.push_back("24");
        EXPECT_EQ(f.HourLabels(), expected);
        EXPECT_EQ(f.target.FindText("Mon.")->font, (chart::FontSpec{"Tahoma", 7, false}));
        EXPECT_FALSE(f.target.FindText("Monday"));
        // Minor grid: 3, 6, ... 21 on the first day, then every 3 hours.
        EXPECT_EQ(f.VerticalLines(kColours.ColGridMinor).size(), 7u + 19u * 8u);
    }
    // Forty days: no hour numbers, no edge labels, grid every 12 hours.
    {
        const Frame f(Days(LongFile(), At(2026, 3, 2), At(2026, 4, 10)));
        EXPECT_TRUE(f.HourLabels().empty());
        // With a 12-hour grid: one minor line on the first day, then two on each of the other 39
        // days, 79 in all.
        EXPECT_EQ(f.VerticalLines(kColours.ColGridMinor).size(), 1u + 39u * 2u);
        // Short day names remain: the view holds six Mondays.
        EXPECT_EQ(f.target.TextsStartingWith("Mon.").size(), 6u);
    }
}

TEST(AxisTime, HourLabelPosition)
{
    const chart::ChartInputs in = Days(LongFile(), At(2026, 3, 2), At(2026, 3, 3));
    const Frame f(in);
    const chart::ChartScale scale(in.Setup.Plot, in.View.ViewUnits, {-20, 100});
    const auto noon = std::find_if(f.target.ops.begin(), f.target.ops.end(),
                                   [](const RecordedOp& op) { return op.text == "12" && op.angle == 90; });
    ASSERT_NE(noon, f.target.ops.end());
    const double x = scale.XC(12 * 60);  // a minute file: step 720 is noon of the first day
    // The rotated label is centred on its tick, half a 7-point line to the left.
    EXPECT_DOUBLE_EQ(noon->x1, x - 7 * kTextHeightPerPoint / 2);
    // Its start lies below the plot's bottom by the label's length (2 characters * 10 * 7) plus 10
    // pixels.
    EXPECT_DOUBLE_EQ(noon->y1, scale.YC(-20) + 2 * 10 * 7 + 10 * 15);
    EXPECT_EQ(noon->font, (chart::FontSpec{"Tahoma", 7, false}));
}

TEST(AxisTime, DayLabelColours)
{
    // 28 March to 2 April holds a Sunday and a first of a month among ordinary days; name and date
    // share their colour.
    const Frame f(Days(LongFile(), At(2026, 3, 28), At(2026, 4, 2)));
    struct Case {
        const char* name;
        const char* date;
        chart::Rgb colour;
    } cases[] = {
        {"Saturday", "3/28", chart::kBlack},        {"Sunday", "3/29", kColours.ColTempLine},
        {"Monday", "3/30", chart::kBlack},          {"Tuesday", "3/31", chart::kBlack},
        {"Wednesday", "4/1", kColours.ColHumiLine}, {"Thursday", "4/2", chart::kBlack},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(f.target.FindText(c.name)) << c.name;
        EXPECT_EQ(f.target.FindText(c.name)->colour, c.colour) << c.name;
        EXPECT_EQ(f.target.FindText(c.date)->colour, c.colour) << c.date;
    }
    // A Sunday that is the first of a month is a Sunday.
    const Frame march(Days(LongFile(), At(2026, 3, 1), At(2026, 3, 1)));
    // The Sunday colour wins over the first-of-month colour.
    EXPECT_EQ(march.target.FindText("Sunday")->colour, kColours.ColTempLine);
}

TEST(AxisTime, DateWithoutItsYear)
{
    // Regions built from English with another short date pattern: the year is dropped together
    // with its separator, wherever it stands.
    vb::RegionalFormat iso = vb::RegionalFormat::English();
    iso.shortDatePattern = "yyyy-mm-dd";
    iso.dateSeparator = "-";
    vb::RegionalFormat british = vb::RegionalFormat::English();
    british.shortDatePattern = "dd/mm/yyyy";
    struct Case {
        vb::RegionalFormat region;
        std::string shortened;
    } cases[] = {
        {vb::RegionalFormat::English(), "12/6"},
        {vb::RegionalFormat::German(), "06.12."},  // the closing point stays
        {iso, "12-06"},
        {british, "06/12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chart::ShortDayDate(At(2026, 12, 6), c.region), c.shortened);
}

TEST(AxisTime, WeekAndMonthBoundaries)
{
    // 1 June 2026 is a Monday: in Germany a week and a month start there,
    // and the month's colour is drawn last.
    chart::ChartInputs in = Days(LongFile(true), At(2026, 5, 30), At(2026, 6, 2));
    in.Texts.Region = vb::RegionalFormat::German();
    const Frame f(in);
    const chart::ChartScale scale(in.Setup.Plot, in.View.ViewUnits, {-20, 100});
    // The view starts on 30 May, so minute 2 * 1440 is 1 June, where the German week and the month
    // both begin.
    const double june = scale.XC(2 * 1440);
    std::vector<chart::Rgb> atJune;
    for (const RecordedOp& op : f.target.ops)
        if (op.kind == RecordedOp::Kind::Line && op.x1 == june && op.x2 == june && op.pen.Width == 2)
            atJune.push_back(op.pen.Colour);
    ASSERT_GE(atJune.size(), 3u);
    // Only the order of the final three lines at that x is checked; earlier lines there are not.
    const std::vector<chart::Rgb> last3(atJune.end() - 3, atJune.end());
    EXPECT_EQ(last3, (std::vector<chart::Rgb>{kColours.ColGridMajor, kColours.ColScale, kColours.ColMonthLine}));

    // With weeks from Sunday the week line is at 31 May, the month line alone at 1 June.
    const Frame english(Days(LongFile(), At(2026, 5, 30), At(2026, 6, 2)));
    // Minute 1440 is 31 May, the Sunday on which an English week begins.
    EXPECT_EQ(english.VerticalLines(kColours.ColScale), (std::vector<double>{scale.XC(1440)}));
    EXPECT_EQ(english.VerticalLines(kColours.ColMonthLine), (std::vector<double>{june}));
}

TEST(AxisTime, NothingForAnEmptyView)
{
    chart::ChartInputs in = Days(LongFile(), At(2026, 3, 2), At(2026, 3, 2));
    chart::RecordingTarget target(kPictureWidth, kPictureHeight);
    chart::ChartRenderer renderer;
    in.View.ViewUnits = 0;
    // With zero view units DrawDiag returns before recording any operation.
    EXPECT_EQ(renderer.DrawDiag(target, in), chart::DrawResult::Skipped);
    EXPECT_TRUE(target.ops.empty());
}

TEST(AxisTime, TickTable)
{
    // Each band is checked at both ends (1-2, 3-5, 6-8, 9-14, 15-21 and 22-31 days); the open band
    // from 32 is checked at 32 and 400.
    const std::pair<int, chart::TickSpacing> cases[] = {
        {1, {1, 1}},  {2, {1, 1}},  {3, {2, 1}},  {5, {2, 1}},   {6, {3, 1}},   {8, {3, 1}},    {9, {6, 1}},
        {14, {6, 1}}, {15, {6, 3}}, {21, {6, 3}}, {22, {12, 6}}, {31, {12, 6}}, {32, {24, 12}}, {400, {24, 12}},
    };
    for (const auto& [days, ticks] : cases) {
        const chart::TickSpacing t = chart::TickTable(days);
        EXPECT_EQ(t.LabelHours, ticks.LabelHours) << days;
        EXPECT_EQ(t.GridHours, ticks.GridHours) << days;
    }
}

// The hour steps are enumerated directly; they must be exactly the steps a
// walk over every second or minute of the view would find.
TEST(AxisTime, HourStepsMatchAStepByStepWalk)
{
    // A fixed seed keeps the trials reproducible; even trials step by seconds, odd ones by
    // minutes.
    std::mt19937 random(7);
    for (int trial = 0; trial < 60; ++trial) {
        const int unit = trial % 2 == 0 ? 1 : 60;
        // Starts lie up to 100000 seconds after 1 January; walks cover up to 400000 seconds or
        // 60000 minutes.
        const std::int64_t first = chart::SecondsOf(At(2026, 1, 1)) + static_cast<std::int64_t>(random() % 100000);
        const std::int64_t count = static_cast<std::int64_t>(random() % (unit == 1 ? 400000 : 60000));
        const int prevHour = static_cast<int>(random() % 24);

        std::vector<std::pair<std::int64_t, int>> walked;
        int hourBefore = prevHour;
        for (std::int64_t i = 1; i <= count; ++i) {
            // Hour of the day at step i, from the seconds since midnight: 86400 per day, 3600 per
            // hour.
            const int hour = static_cast<int>(((first + i * unit) % 86400) / 3600);
            // Only changes are recorded, starting from prevHour, so step 1 counts when its hour
            // differs from the one before the view.
            if (hour != hourBefore) {
                walked.emplace_back(i, hour);
                hourBefore = hour;
            }
        }
        std::vector<std::pair<std::int64_t, int>> enumerated;
        chart::HourSteps steps(first, unit, count, prevHour);
        chart::HourStep s;
        while (steps.Next(s)) {
            enumerated.emplace_back(s.Index, s.Hour);
            // Each step's time must be the start plus its index in units.
            EXPECT_EQ(chart::SecondsOf(s.Time), first + s.Index * unit);
        }
        EXPECT_EQ(enumerated, walked) << "trial " << trial;
        // After the last step, PrevHour is the last hour seen, or prevHour itself when no hour
        // changed.
        EXPECT_EQ(steps.PrevHour(), hourBefore);
    }
}

} // namespace
