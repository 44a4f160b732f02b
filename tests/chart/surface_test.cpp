// The pixel surface (squares of pixels written straight into a 32-bit
// picture) and the coordinate mapping.

#include <QImage>
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "chart/render/ChartScale.h"
#include "chart/render/PixelSurface.h"

namespace {

using chart::PixelSurface;
using chart::RGB;

constexpr std::uint32_t kBackground = 0x12345678;  // fourth byte 0x12: must survive every write

struct Picture {
    explicit Picture(int w, int h) : image(w, h, QImage::Format_RGB32), surface(image)
    {
        // Written word by word: QImage's own fill would set the fourth byte.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Word(x, y) = kBackground;
    }
    std::uint32_t& Word(int x, int y) { return reinterpret_cast<std::uint32_t*>(image.scanLine(y))[x]; }
    // The pixels that are no longer the background.
    std::set<std::pair<int, int>> Changed() const
    {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (reinterpret_cast<const std::uint32_t*>(image.constScanLine(y))[x] != kBackground)
                    out.insert({x, y});
        return out;
    }
    QImage image;
    PixelSurface surface;
};

std::set<std::pair<int, int>> Square(int x0, int x1, int y0, int y1)
{
    std::set<std::pair<int, int>> out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            out.insert({x, y});
    return out;
}

TEST(SurfaceArrayPSet, SquaresAroundThePoint)
{
    struct Case {
        int x, y, size;
        std::set<std::pair<int, int>> set;
    };
    const Case cases[] = {
        {0, 0, 3, Square(0, 1, 0, 1)},  // the part of the square inside the picture
        {5, 5, 2, Square(4, 5, 4, 5)},  // even: the extra column and row left and top
        {5, 5, 4, Square(3, 6, 3, 6)},
        {5, 5, 1, Square(5, 5, 5, 5)},
        {5, 5, 0, Square(5, 5, 5, 5)},
        {9, 9, 5, Square(7, 9, 7, 9)},
        {-1, 3, 5, {}},  // centre outside: nothing, though part would be inside
        {3, 10, 2, {}},
        {5, 5, -1, {}},  // a negative size draws nothing
    };
    for (const Case& c : cases) {
        Picture p(10, 10);
        p.surface.ArrayPSet(c.x, c.y, RGB(255, 0, 0), c.size);
        EXPECT_EQ(p.Changed(), c.set) << "at " << c.x << "," << c.y << " size " << c.size;
    }
}

TEST(SurfaceArrayPSet, WritesBlueGreenRedAndKeepsTheFourthByte)
{
    Picture p(10, 10);
    p.surface.ArrayPSet(2, 3, RGB(0x11, 0x22, 0x33), 1);
    const auto* bytes = p.image.constScanLine(3) + 2 * 4;
    EXPECT_EQ(bytes[0], 0x33);  // blue
    EXPECT_EQ(bytes[1], 0x22);  // green
    EXPECT_EQ(bytes[2], 0x11);  // red
    EXPECT_EQ(bytes[3], 0x12);  // as it was
    EXPECT_EQ(p.surface.Pixel(2, 3), 0x12112233u);

    // Pure red over the square: bytes 0, 0, 255, the fourth unchanged.
    p.surface.ArrayPSet(0, 0, RGB(255, 0, 0), 3);
    for (const auto& [x, y] : Square(0, 1, 0, 1))
        EXPECT_EQ(p.surface.Pixel(x, y), 0x12FF0000u);
}

TEST(SurfaceArrayPSet, OnlyA32BitPictureHasASurface)
{
    QImage indexed(10, 10, QImage::Format_Indexed8);
    EXPECT_FALSE(PixelSurface(indexed).Usable());
    QImage argb(10, 10, QImage::Format_ARGB32_Premultiplied);
    EXPECT_FALSE(PixelSurface(argb).Usable());
    PixelSurface none;
    none.ArrayPSet(1, 1, RGB(1, 2, 3), 2);  // draws nothing, harms nothing
    EXPECT_EQ(none.Pixel(1, 1), 0u);
}

TEST(SurfaceScale, EndsOfBothAxes)
{
    const chart::PlotRect plot{1050, 1350, 17325, 10500};
    const chart::ChartScale scale(plot, 1439, {-20, 100});
    EXPECT_FLOAT_EQ(scale.YC(100), 1350);
    EXPECT_FLOAT_EQ(scale.YC(-20), 10500);
    EXPECT_FLOAT_EQ(scale.YC(40), 1350 + (10500 - 1350) * 60.0 / 120);
    EXPECT_FLOAT_EQ(scale.XC(0), 1050);
    EXPECT_FLOAT_EQ(scale.XC(1439), 17325);
    // Beyond the limits: outside the plot, not clipped.
    EXPECT_LT(scale.YC(130), 1350);
    EXPECT_GT(scale.XC(2000), 17325);
}

TEST(SurfaceScale, AnEmptyAxisOrViewMapsNothing)
{
    const chart::PlotRect plot{1050, 1350, 17325, 10500};
    EXPECT_FALSE(chart::ChartScale(plot, 1439, {40, 40}).Usable());
    EXPECT_TRUE(std::isnan(chart::ChartScale(plot, 1439, {40, 40}).YC(10)));
    EXPECT_TRUE(std::isnan(chart::ChartScale(plot, 0, {0, 40}).XC(10)));
}

TEST(SurfaceScale, RoundsHalvesToEven)
{
    EXPECT_EQ(chart::RoundHalfEven(2.5), 2);
    EXPECT_EQ(chart::RoundHalfEven(3.5), 4);
    EXPECT_EQ(chart::RoundHalfEven(-2.5), -2);
    EXPECT_EQ(chart::RoundHalfEven(2.4999), 2);
    EXPECT_EQ(chart::RoundHalfEven(-0.7), -1);
}

} // namespace

namespace {

TEST(SurfaceSetup, PlotInsetOnPicturesAndPaper)
{
    const chart::DrawSetup picture = chart::PictureSetup(1920, 1080);
    EXPECT_DOUBLE_EQ(picture.Plot.Left, 70 * 15);
    EXPECT_DOUBLE_EQ(picture.Plot.Top, 90 * 15);
    EXPECT_DOUBLE_EQ(picture.Plot.Right, (1920 - 45) * 15);
    EXPECT_DOUBLE_EQ(picture.Plot.Bottom, (1080 - 100) * 15);
    EXPECT_EQ(picture.LineWidth, 1);
    EXPECT_FALSE(picture.Printing);

    const chart::DrawSetup paper = chart::PrinterSetup(15000, 10000, true, {});
    EXPECT_TRUE(paper.Printing && paper.FooterLeft && paper.FooterRight);
    EXPECT_EQ(paper.LineWidth, 4);
    EXPECT_EQ(paper.TitleOffset, 50);
    EXPECT_DOUBLE_EQ(paper.Plot.Top, 140 * 15);
    EXPECT_DOUBLE_EQ(paper.Plot.Right, 15000 - 45 * 15);
    EXPECT_EQ(chart::PrinterSetup(15000, 10000, false, {}).TitleOffset, 0);
}

TEST(SurfaceUnits, TemperatureUnitAndAxisLimits)
{
    using chart::AxisLimits;
    using chart::TempUnit;
    EXPECT_DOUBLE_EQ(chart::TCalc(20, TempUnit::Fahrenheit), 68);
    EXPECT_DOUBLE_EQ(chart::TCalc(20, TempUnit::Celsius), 20);
    EXPECT_DOUBLE_EQ(chart::TCalc(-40, TempUnit::Fahrenheit), -40);
    EXPECT_EQ(chart::UnitText(TempUnit::Fahrenheit), "°F");

    struct Case {
        TempUnit unit;
        bool MnuSet;
        AxisLimits current, result;
    } cases[] = {
        {TempUnit::Celsius, false, {-100, -100}, {-20, 100}},  // nothing chosen yet
        {TempUnit::Fahrenheit, false, {-100, -100}, {-10, 180}},
        {TempUnit::Celsius, false, {0, 40}, {0, 40}},       // a chart opened keeps the limits in force
        {TempUnit::Fahrenheit, false, {0, 40}, {0, 40}},    // ... also when it switches unit on its own
        {TempUnit::Fahrenheit, true, {0, 40}, {-10, 180}},  // the unit menu resets them
        {TempUnit::Celsius, false, {0, -100}, {-20, 100}},  // one limit unset: both reset
        {TempUnit::Celsius, false, {40, 40}, {-20, 100}},   // no axis: not a usable pair
        {TempUnit::Celsius, false, {50, 10}, {-20, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chart::LimitsForUnit(c.unit, c.MnuSet, c.current), c.result);
}

} // namespace
