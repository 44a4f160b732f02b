// The cursor read-out: what the screen drawing leaves in each pixel column,
// the box's text, and choosing days with the mouse.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chart/render/ChartRenderer.h"
#include "chart/render/ChartScale.h"
#include "chart/render/FrameTexts.h"
#include "chart/model/RangeSelection.h"
#include "chart/render/ReadOut.h"
#include "chart/render/RecordingTarget.h"
#include "chart_fixture_support.h"
#include "data/mHeatIndex.h"
#include "data/mTaupunkt.h"

namespace {

using namespace charttest;

// Five readings ten minutes apart from 08:00 on Monday 2 March 2026; the
// second is exactly 0 °C at 0 %RH.
const std::vector<Reading> kFive = {
    {At(2026, 3, 2, 8, 0), 20.0f, 50},  {At(2026, 3, 2, 8, 10), 0.0f, 0},   {At(2026, 3, 2, 8, 20), -5.5f, 40},
    {At(2026, 3, 2, 8, 30), 21.5f, 60}, {At(2026, 3, 2, 8, 40), 22.0f, 65},
};

struct Drawn {
    Drawn(const data::ChartData& data, chart::ChartOptions options)
    {
        chart::ChartInputs in = InputsFor(data, At(2026, 3, 2), At(2026, 3, 2));
        in.Options = options;
        chart::RecordingTarget target(kPictureWidth, kPictureHeight);
        chart::ChartRenderer renderer;
        renderer.Draw(target, in, &tables);
        const chart::ChartScale scale(in.Setup.Plot, in.View.ViewUnits, {-20, 100});
        for (int k = 0; k < 5; ++k)
            columns.push_back(chart::ReadOutColumn(scale.XC(480 + 10 * k), 15));
    }
    chart::ReadOutTables tables;
    std::vector<int> columns;  // of the five readings
};

chart::ChartOptions Plain()
{
    chart::ChartOptions o;
    o.InterpolateHumidity = false;
    return o;
}

TEST(ReadoutTables, ColumnByColumn)
{
    const auto data = MakeChart(kFive);
    const Drawn d(data, Plain());
    const auto& c = d.columns;
    ASSERT_EQ(d.tables.Columns(), 1202u);  // the picture's width / 15 + 2
    // Left of the first reading and right of the last: empty.
    EXPECT_FALSE(d.tables.IsFilled(c[0] - 1));
    EXPECT_FALSE(d.tables.IsFilled(c[4] + 1));
    EXPECT_FALSE(d.tables.IsFilled(0));
    EXPECT_FALSE(d.tables.At(-1));
    EXPECT_FALSE(d.tables.At(5000));
    // Each reading in its own column and in the columns since the one before.
    for (int k = 0; k < 5; ++k) {
        const int from = k == 0 ? c[0] : c[k - 1] + 1;
        for (int col = from; col <= c[k]; ++col) {
            const auto v = d.tables.At(col);
            ASSERT_TRUE(v) << "column " << col;
            EXPECT_EQ(v->Temp, kFive[k].temp) << col;
            EXPECT_EQ(v->Humi, kFive[k].humi) << col;
            EXPECT_DOUBLE_EQ(v->Date, At(2026, 3, 2)) << col;
            EXPECT_NEAR(v->Time, vb::TimeSerial(8, 10 * k, 0), 1e-9) << col;
        }
    }
    // A reading of 0 °C at 0 %RH is a reading: its columns are not empty.
    EXPECT_TRUE(d.tables.IsFilled(c[1]));
    EXPECT_EQ(d.tables.At(c[1])->Temp, 0.0f);
    EXPECT_TRUE(std::isnan(d.tables.At(c[1])->Dew));  // no dew point at 0 %RH
    // Dew point and absolute humidity of a reading.
    EXPECT_FLOAT_EQ(d.tables.At(c[0])->Dew, mTaupunkt::TauPunkt(20, 50));
    EXPECT_FLOAT_EQ(d.tables.At(c[0])->Abs, mTaupunkt::AbsFeuchte(20, 50));
}

TEST(ReadoutTables, UnitOffsetsAndInterpolation)
{
    const auto data = MakeChart(kFive, FileFacts{"Cellar", "T5-0001234", 5, 20});
    struct Case {
        chart::TempUnit unit;
        bool interpolate;
        float temp, humi;
    } cases[] = {
        {chart::TempUnit::Celsius, false, 20.5f, 52},
        {chart::TempUnit::Fahrenheit, false, 68.9f, 52},
        // The moving mean of the five (43) plus the offset.
        {chart::TempUnit::Celsius, true, 20.5f, 45},
    };
    for (const Case& k : cases) {
        chart::ChartOptions o = Plain();
        o.Unit = k.unit;
        o.InterpolateHumidity = k.interpolate;
        const Drawn d(data, o);
        const auto v = d.tables.At(d.columns[0]);
        ASSERT_TRUE(v);
        EXPECT_FLOAT_EQ(v->Temp, k.temp);
        EXPECT_FLOAT_EQ(v->Humi, k.humi);
        const float dew = mTaupunkt::TauPunkt(20.5f, k.humi);
        EXPECT_FLOAT_EQ(v->Dew, k.unit == chart::TempUnit::Fahrenheit ? static_cast<float>(dew * 1.8 + 32) : dew);
        EXPECT_FLOAT_EQ(v->Abs, mTaupunkt::AbsFeuchte(20.5f, k.humi));
        EXPECT_EQ(d.tables.Unit, k.unit);
    }
}

TEST(ReadoutTables, OnlyTheScreenDrawingWritesThem)
{
    const auto data = MakeChart(kFive);
    const Drawn screen(data, Plain());
    chart::ReadOutTables kept = screen.tables;
    // An export or a print draws without the tables.
    chart::ChartInputs in = InputsFor(data, At(2026, 3, 2), At(2026, 3, 2), 640, 480);
    chart::RecordingTarget image(640 * 15, 480 * 15);
    chart::ChartRenderer renderer;
    EXPECT_EQ(renderer.Draw(image, in), chart::DrawResult::Drawn);
    EXPECT_EQ(kept.Filled, screen.tables.Filled);
    EXPECT_EQ(kept.ReadTemp, screen.tables.ReadTemp);
}

TEST(ReadoutText, ComposedLikeTheBox)
{
    chart::ReadOutValues v{
        20.0f,         50.0f, mTaupunkt::TauPunkt(20, 50), mTaupunkt::AbsFeuchte(20, 50), vb::TimeSerial(8, 0, 0),
        At(2026, 3, 2)};
    const chart::ChartTexts english;
    EXPECT_EQ(chart::ComposeReadOut(v, chart::TempUnit::Celsius, english),
              " Monday, 3/2/2026  08:00 AM \r\n"
              "  • Temperature:  20.0 °C     • Dew point:  9.3 °C \r\n"
              "  • Humidity:       50.0 %rH   • Abs. humidity:  8.6 g/m³ \r\n"
              "  • Heat index:  19.4 °C  (felt temperature) ");

    // In °F the heat index is taken and shown in °F.
    chart::ReadOutValues f = v;
    f.Temp = 68.0f;
    f.Dew = static_cast<float>(v.Dew * 1.8 + 32);
    f.Time = vb::TimeSerial(14, 5, 0);
    const std::string fahrenheit = chart::ComposeReadOut(f, chart::TempUnit::Fahrenheit, english);
    EXPECT_NE(fahrenheit.find(" Monday, 3/2/2026  14:05 PM \r\n  • Temperature:  68.0 °F     • Dew point:  48.7 °F "),
              std::string::npos)
        << fahrenheit;
    const float heat = mHeatIndex::HeatIndex(68, 50, true);
    EXPECT_NE(fahrenheit.find("  • Heat index:  " + chart::FormatSingle(heat, "#0.0", english) + " °F  (felt"),
              std::string::npos);

    // A temperature-only reading: two lines. A German desktop: no AM/PM,
    // decimal comma.
    chart::ChartTexts german;
    german.Region = vb::RegionalFormat::German();
    german.DecimalPoint = ',';
    chart::ReadOutValues cold{-0.04f, 0, std::nanf(""), 0, vb::TimeSerial(8, 0, 0), At(2026, 3, 2)};
    EXPECT_EQ(chart::ComposeReadOut(cold, chart::TempUnit::Celsius, german),
              " Montag, 02.03.2026  08:00 \r\n  • Temperature:  0,0 °C ");
}

// --- choosing days with the mouse ------------------------------------------------

struct DayColumns {
    DayColumns()
    {
        tables.Reset(100, chart::TempUnit::Celsius, 15);
        for (int d = 0; d < 3; ++d) {
            days.push_back({At(2026, 3, 2 + d), ""});
            tables.Fill(10 + 10 * d, 19 + 10 * d, {20, 50, 9, 8, vb::TimeSerial(12, 0, 0), At(2026, 3, 2 + d)});
        }
    }
    static double X(int column) { return column * 15.0; }
    chart::ReadOutTables tables;  // columns 10-19: 2 March, 20-29: 3 March, 30-39: 4 March
    std::vector<data::ChartDay> days;
};

TEST(ReadoutSelection, DragFromDayToDay)
{
    const DayColumns f;
    using chart::MouseButton;
    struct Case {
        int press, release;
        chart::DaySelection expected;
    } cases[] = {
        {12, 35, {0, 2}},
        {35, 12, {2, 0}},  // ending left of the start: taken as it is
        {5, 25, {1, 1}},   // pressed where nothing was drawn: the start stays
        {25, 45, {1, 1}},  // released where nothing was drawn: the end stays
    };
    for (const Case& c : cases) {
        chart::RangeSelection s;
        s.Press(MouseButton::Left, DayColumns::X(c.press), f.tables);
        EXPECT_TRUE(s.Dragging());
        const auto next = s.Release(MouseButton::Left, false, DayColumns::X(c.release), f.tables, f.days, {1, 1});
        ASSERT_TRUE(next);
        EXPECT_EQ(*next, c.expected) << c.press << " -> " << c.release;
        EXPECT_FALSE(s.Dragging());
    }
}

TEST(ReadoutSelection, BandGrowsOnlyToTheRight)
{
    const DayColumns f;
    chart::RangeSelection s;
    EXPECT_FALSE(s.Band(DayColumns::X(20)));
    s.Press(chart::MouseButton::Left, DayColumns::X(20), f.tables);
    const auto band = s.Band(DayColumns::X(30));
    ASSERT_TRUE(band);
    EXPECT_DOUBLE_EQ(band->Left, 300);
    EXPECT_DOUBLE_EQ(band->Width, 150);
    EXPECT_FALSE(s.Band(DayColumns::X(15)));
}

TEST(ReadoutSelection, RightButtonWidensOrShowsAll)
{
    const DayColumns f;
    using chart::MouseButton;
    chart::RangeSelection s;
    EXPECT_EQ(s.Release(MouseButton::Right, false, 0, f.tables, f.days, {1, 1}), (chart::DaySelection{0, 2}));
    EXPECT_EQ(s.Release(MouseButton::Right, false, 0, f.tables, f.days, {0, 0}), (chart::DaySelection{0, 1}));
    EXPECT_EQ(s.Release(MouseButton::Right, true, 0, f.tables, f.days, {1, 1}), (chart::DaySelection{0, 2}));
    EXPECT_FALSE(s.Release(MouseButton::Other, false, 0, f.tables, f.days, {1, 1}));
}

TEST(ReadoutSelection, ALeftReleaseWithoutAPressChangesNothing)
{
    const DayColumns f;
    chart::RangeSelection s;
    s.Press(chart::MouseButton::Left, DayColumns::X(12), f.tables);
    s.Press(chart::MouseButton::Right, DayColumns::X(12), f.tables);  // ends the drag
    EXPECT_FALSE(s.Release(chart::MouseButton::Left, false, DayColumns::X(35), f.tables, f.days, {1, 1}));
    EXPECT_FALSE(chart::DayIndex(f.days, At(2026, 3, 9)));
    EXPECT_EQ(chart::DayIndex(f.days, At(2026, 3, 3, 17, 30)), 1);
}

} // namespace
