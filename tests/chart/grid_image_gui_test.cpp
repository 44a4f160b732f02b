// The time axis' grid written into a picture's pixels row by row, compared
// with the same frame drawn by the painter line by line (a picture without a
// pixel surface still draws it that way): the pictures must be the same
// pixel for pixel, for views from a day to months, thin and thick lines and
// pictures narrow enough that neighbouring lines overlap.

#include <QImage>
#include <gtest/gtest.h>

#include <string>

#include "chart/render/ChartRenderer.h"
#include "chart/render/PainterTargets.h"
#include "chart_fixture_support.h"

namespace {

using namespace charttest;

QImage FrameOf(const chart::ChartInputs& in, int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    {
        chart::ImageTarget target(image);
        chart::ChartRenderer renderer;
        renderer.DrawDiag(target, in);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

int PixelsThatDiffer(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

TEST(GridImage, RowByRowLooksAsLineByLine)
{
    const data::ChartData& file = LongFile();
    struct Case {
        int days;  // of the view from 26 Feb 2026
        int width, height;
    };
    // 1 to 120 days: every spacing of hour lines, day, week and month
    // boundaries; 997 x 613 puts the lines at uneven fractions of a pixel,
    // 420 pixels for 120 days makes them overlap.
    const Case cases[] = {{1, 1200, 800}, {4, 997, 613},  {7, 1200, 800},   {12, 997, 613},  {20, 1200, 800},
                          {30, 997, 613}, {40, 1200, 800}, {120, 1920, 1080}, {120, 420, 300}};
    const vb::OleDate first = At(2026, 2, 26);
    for (const Case& c : cases) {
        for (const int lineWidth : {1, 2, 3}) {
            SCOPED_TRACE(std::to_string(c.days) + " days, " + std::to_string(c.width) + " pixels, line " +
                         std::to_string(lineWidth));
            chart::ChartInputs in = InputsFor(file, first, first + c.days - 1, c.width, c.height);
            in.Setup.LineWidth = lineWidth;
            const QImage rows = FrameOf(in, c.width, c.height, QImage::Format_RGB32);
            const QImage lines = FrameOf(in, c.width, c.height, QImage::Format_ARGB32);
            EXPECT_EQ(PixelsThatDiffer(rows, lines), 0);
        }
    }
}

} // namespace
