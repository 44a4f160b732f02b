// The column writer on a small memory picture: what it leaves to the
// painter, and that no value, however far off or not a number, writes
// outside the picture or outside what the curve covers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "chart/render/ColumnCurves.h"
#include "chart/render/PixelSurface.h"

namespace {

constexpr int kW = 12, kH = 10;
constexpr std::uint32_t kFence = 0xFF123456u;  // the words around the picture
constexpr chart::Rgb kDew = chart::RGB(191, 31, 191), kTemp = chart::RGB(255, 7, 31);

// A picture with a fence of words before and after it.
struct Picture {
    Picture() : words(static_cast<std::size_t>(kW * kH + 2 * kW), kFence)
    {
        for (int i = 0; i < kW * kH; ++i)
            words[static_cast<std::size_t>(kW + i)] = 0xFFFFFFFFu;
    }
    chart::PixelSurface Surface() { return {reinterpret_cast<std::uint8_t*>(words.data() + kW), kW, kH, kW * 4}; }
    bool FenceIntact() const
    {
        for (int i = 0; i < kW; ++i)
            if (words[static_cast<std::size_t>(i)] != kFence ||
                words[words.size() - 1 - static_cast<std::size_t>(i)] != kFence)
                return false;
        return true;
    }
    int Count(chart::Rgb colour) const
    {
        int n = 0;
        for (int i = 0; i < kW * kH; ++i)
            n += words[static_cast<std::size_t>(kW + i)] == (0xFF000000u | chart::PixelSurface::WordOf(colour)) ? 1 : 0;
        return n;
    }
    std::vector<std::uint32_t> words;
};

TEST(ColumnCurves, OnlyTheNarrowSegmentsOfADenseCurveAreGathered)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x0, y0, x1, y1;
        bool gathered;
    } cases[] = {
        {3.2, 4.0, 3.5, 5.0, true},   // dense
        {3.2, 1.0, 3.9, 9.0, true},   // a jump within a pixel
        {3.2, 4.0, 4.2, 4.0, false},  // a pixel wide: the painter's
        {3.2, nan, 3.5, 5.0, false},  // not a number
        {3.2, 4.0, 3.5, inf, false},  // off every scale
        {nan, 4.0, 3.5, 5.0, false},
    };
    Picture picture;
    chart::PixelSurface surface = picture.Surface();
    chart::ColumnCurves columns({kDew, kDew, kTemp}, 2);
    columns.Attach(&surface);
    for (const Case& c : cases)
        EXPECT_EQ(columns.Segment(2, c.x0, c.y0, c.x1, c.y1), c.gathered) << c.x0 << " " << c.y0;
    columns.Flush();
    EXPECT_GT(picture.Count(kTemp), 0);
    EXPECT_TRUE(picture.FenceIntact());
}

TEST(ColumnCurves, FarOffValuesStayInsideThePicture)
{
    const double big = 1e300;
    Picture picture;
    chart::PixelSurface surface = picture.Surface();
    chart::ColumnCurves columns({kDew, kDew, kTemp}, 6);
    columns.Attach(&surface);
    // Far above, far below, left and right of the picture, and through it.
    columns.Segment(2, 5.1, -big, 5.4, -big / 2);
    columns.Segment(2, 5.1, big / 2, 5.4, big);
    columns.Segment(2, -1e9, 3, -1e9 + 0.5, 4);
    columns.Segment(2, 1e9, 3, 1e9 + 0.5, 4);
    columns.Segment(0, 8.2, -big, 8.3, big);
    // Points: on the picture's corners (the square cut), and off it.
    for (const auto& [x, y] : {std::pair{0, 0}, {kW - 1, kH - 1}, {-1, 3}, {kW, 3}, {3, -40000}, {3, 40000}})
        columns.Point(2, x, y);
    columns.Flush();
    EXPECT_TRUE(picture.FenceIntact());
    // The segment through the picture fills its columns top to bottom (a
    // pen of 6 reaches three columns either side); the off-picture ones add
    // nothing.
    EXPECT_EQ(picture.Count(kDew), 6 * kH);
}

} // namespace
