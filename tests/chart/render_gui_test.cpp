// Charts drawn into real pictures and onto a PDF printer: curve pixels where
// the scale puts them (no golden images: fonts differ between machines),
// text placed by the top of its cell, and a printed page.
//
// REZ_CHART_PNG=<file> keeps the picture of the first test for a look.

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <gtest/gtest.h>

#include <cmath>

#include "chart/render/ChartRenderer.h"
#include "chart/render/ChartScale.h"
#include "chart/render/PainterTargets.h"
#include "chart/render/ReadOut.h"
#include "chart/ReadOutOverlay.h"
#include "chart_fixture_support.h"
#include "support/TestSupport.h"

namespace {

using namespace charttest;

const chart::ChartPalette kColours;

QRgb Qt(chart::Rgb c)
{
    return qRgb(chart::RedOf(c), chart::GreenOf(c), chart::BlueOf(c));
}

struct Picture {
    Picture(int width, int height) : image(width, height, QImage::Format_RGB32) {}
    chart::DrawResult Draw(const chart::ChartInputs& in)
    {
        chart::ImageTarget target(image);
        return renderer.Draw(target, in, &readOut);
    }
    // The pixel under a point of the chart (twips).
    QPoint PixelOf(double x, double y) const
    {
        return {static_cast<int>(chart::RoundHalfEven(x / 15)), static_cast<int>(chart::RoundHalfEven(y / 15))};
    }
    bool Near(QPoint p, QRgb colour, int reach = 1) const
    {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (image.valid(p.x() + dx, p.y() + dy) && image.pixel(p.x() + dx, p.y() + dy) == colour)
                    return true;
        return false;
    }
    QImage image;
    chart::ChartRenderer renderer;
    chart::ReadOutTables readOut;
};

TEST(RenderGui, AChartOfThreeDays)
{
    const auto data =
        MakeChart(Series(At(2026, 3, 2), 60, 3 * 1440, [](std::size_t i) { return RoomClimate(i / 60.0); }));
    chart::ChartInputs in = InputsFor(data, At(2026, 3, 2), At(2026, 3, 4), 1280, 720);
    in.Options.ShowDewPoint = true;
    Picture p(1280, 720);
    EXPECT_EQ(p.Draw(in), chart::DrawResult::Drawn);
    if (const QByteArray dump = qgetenv("REZ_CHART_PNG"); !dump.isEmpty())
        p.image.save(QString::fromLocal8Bit(dump));
    EXPECT_EQ(p.image.dotsPerMeterX(), 3780);  // 96 dpi
    // The frame's corners.
    EXPECT_TRUE(p.Near({70, 90}, Qt(kColours.ColGridMajor)));
    EXPECT_TRUE(p.Near({1280 - 45, 720 - 100}, Qt(kColours.ColGridMajor)));
    EXPECT_EQ(p.image.pixel(1279, 0), qRgb(255, 255, 255));
}

TEST(RenderGui, CurvePixelsWhereTheScalePutsThem)
{
    // A day of minute readings on both sides of the switch between points
    // and lines (pictures 380 and 400 pixels wide).
    const auto data = MakeChart(Series(At(2026, 3, 2), 60, 1440, [](std::size_t i) {
        return std::pair(static_cast<float>(30 + 20 * std::sin(i / 200.0)), 0.0f);
    }));
    for (const int width : {380, 400}) {
        chart::ChartInputs in = InputsFor(data, At(2026, 3, 2), At(2026, 3, 2), width, 400);
        in.Options.ShowAverages = false;  // their lines would cross the curve
        in.Options.ShowMinMax = false;
        Picture p(width, 400);
        ASSERT_EQ(p.Draw(in), chart::DrawResult::Drawn);
        const bool points = p.renderer.LastSummary().PixelPath;
        EXPECT_EQ(points, width == 380);
        const chart::ChartScale scale(in.Setup.Plot, in.View.ViewUnits, {-20, 100});
        int missing = 0;
        for (std::size_t i = 1; i < 1440; i += 7) {
            const QPoint at = p.PixelOf(scale.XC(static_cast<double>(i)), scale.YC(data.ChartTemp[i]));
            // A point is a 2 x 2 square ending at its pixel; a line of width 2
            // runs through it.
            const bool hit = points ? p.image.pixel(at) == Qt(kColours.ColTemp) : p.Near(at, Qt(kColours.ColTemp));
            missing += hit ? 0 : 1;
        }
        EXPECT_EQ(missing, 0) << "width " << width;
    }
}

TEST(RenderGui, ReadOutColumnIsTheColumnOfThePoint)
{
    // Four hours apart on a narrow picture: separate squares.
    const auto data =
        MakeChart({{At(2026, 3, 2, 8), 20, 50}, {At(2026, 3, 2, 12), 25, 55}, {At(2026, 3, 2, 16), 30, 60}});
    chart::ChartInputs in = InputsFor(data, At(2026, 3, 2), At(2026, 3, 2), 380, 400);
    in.Options.ShowAverages = false;
    in.Options.ShowMinMax = false;
    Picture p(380, 400);
    ASSERT_EQ(p.Draw(in), chart::DrawResult::Drawn);
    ASSERT_TRUE(p.renderer.LastSummary().PixelPath);
    const chart::ChartScale scale(in.Setup.Plot, in.View.ViewUnits, {-20, 100});
    for (int k = 0; k < 3; ++k) {
        const QPoint at = p.PixelOf(scale.XC(480 + 240 * k), scale.YC(20 + 5 * k));
        ASSERT_EQ(p.image.pixel(at), Qt(kColours.ColTemp));
        // The mouse over that pixel column reads that reading.
        const auto v = p.readOut.At(chart::ReadOutColumn(at.x() * 15.0, 15));
        ASSERT_TRUE(v);
        EXPECT_EQ(v->Temp, 20 + 5 * k);
    }
}

TEST(RenderGui, NoPointsWithoutA32BitPicture)
{
    const auto data = MakeChart(Series(At(2026, 3, 2), 10, 8640, [](std::size_t i) { return RoomClimate(i / 360.0); }));
    QImage image(1200, 800, QImage::Format_ARGB32);
    chart::ImageTarget target(image);
    chart::ChartRenderer renderer;
    int beeps = 0;
    renderer.hooks.Beep = [&] { ++beeps; };
    EXPECT_EQ(target.Pixels(), nullptr);
    EXPECT_EQ(renderer.Draw(target, InputsFor(data, At(2026, 3, 2), At(2026, 3, 2))), chart::DrawResult::Drawn);
    EXPECT_EQ(beeps, 1);
}

TEST(RenderGui, TextHangsBelowItsPosition)
{
    QImage image(200, 100, QImage::Format_RGB32);
    {
        chart::ImageTarget target(image);
        target.Cls();
        target.SetFont({"DejaVu Sans", 20, false});
        target.Print(10 * 15, 20 * 15, "HH", chart::kBlack);
        const double height = target.TextHeight("HH") / 15;
        EXPECT_NEAR(height, 20 * 96.0 / 72 * 1.16, 4);  // a cell a little taller than the em
    }
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                top = top < 0 ? y : top;
                bottom = y;
            }
    ASSERT_GE(top, 0);
    EXPECT_GT(top, 20);  // below the cell's top (the capitals start under the ascent's headroom)
    EXPECT_LT(bottom, 20 + 40);
}

TEST(RenderGui, PrintsAChartIntoAPdf)
{
    const testsupport::TempDir dir;
    const QString file = QString::fromStdString(dir.file("chart.pdf"));
    const auto data =
        MakeChart(Series(At(2026, 3, 2), 60, 2 * 1440, [](std::size_t i) { return RoomClimate(i / 60.0); }));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    ASSERT_TRUE(painter.begin(&printer));
    chart::PrinterTarget target(painter);
    EXPECT_DOUBLE_EQ(target.TwipsPerPixelX(), 1440.0 / printer.resolution());
    EXPECT_GT(target.ScaleWidth(), target.ScaleHeight());  // landscape
    chart::ChartInputs in = InputsFor(data, At(2026, 3, 2), At(2026, 3, 3));
    in.Setup =
        chart::PrinterSetup(target.ScaleWidth(), target.ScaleHeight(), true, {"host", "anna", At(2026, 3, 4, 9)});
    chart::ChartRenderer renderer;
    EXPECT_EQ(renderer.Draw(target, in), chart::DrawResult::Drawn);
    EXPECT_GT(renderer.LastSummary().DrawnCount, 0u);
    ASSERT_TRUE(painter.end());

    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    EXPECT_GT(pdf.size(), 10000);
}

} // namespace

namespace {

TEST(RenderGuiOverlay, ReadOutBoxFollowsTheMouse)
{
    const QSize size(150, 60);
    EXPECT_EQ(chart::ReadOutBoxRect({100, 200}, size, 800), QRect(120, 220, 150, 60));
    // Near the right edge it moves left to end 3 pixels before the edge;
    // near the bottom it stays where it is.
    EXPECT_EQ(chart::ReadOutBoxRect({700, 700}, size, 800), QRect(800 - 150 - 3, 720, 150, 60));

    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    const QString text = chart::ReadOutDisplayText(" Monday\r\n  • Temperature:  20.0 °C ");
    EXPECT_EQ(text, QString::fromUtf8(" Monday\n  • Temperature:  20.0 °C "));
    const QSize box = chart::ReadOutBoxSize(text, font);
    const QFontMetrics metrics(font);
    EXPECT_EQ(box.height(), 2 * metrics.lineSpacing() + 2);
    EXPECT_EQ(box.width(), metrics.horizontalAdvance(QString::fromUtf8("  • Temperature:  20.0 °C ")));
}

TEST(RenderGuiOverlay, BoxShadowAndCursorLine)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    chart::ReadOutBoxStyle style;
    style.font.setPixelSize(12);
    {
        QPainter painter(&image);
        chart::DrawCursorLine(painter, 50, 10, 190, style);
        chart::DrawReadOutBox(painter, QRect(100, 50, 120, 40), "read-out", style);
    }
    EXPECT_EQ(image.pixel(50, 100), style.cursorLine.rgb());
    EXPECT_EQ(image.pixel(50, 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(218, 52), style.background.rgb());
    EXPECT_EQ(image.pixel(222, 92), style.shadow.rgb());  // 4 pixels right of and below the box
    EXPECT_EQ(image.pixel(102, 93), qRgb(255, 255, 255));
}

} // namespace
