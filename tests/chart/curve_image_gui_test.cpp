// Curves written a pixel column at a time, compared with the drawing they
// replace, on real pictures:
// - points: every reading's squares set one by one in reading order (dew
//   point, humidity, temperature), as the picture got them before; the
//   pictures must be the same pixel for pixel;
// - lines: every segment stroked by the painter (a picture without a pixel
//   surface still draws that way); the pictures may differ only at the
//   segments' ends, where round caps and the order of crossing curves
//   decide single pixels (a segment longer than a couple of pixels is
//   still stroked by the painter).
// The read-out columns hold the last reading of each column, the column a
// reading's own position gives.
//
// REZ_CURVE_PNG=<folder> keeps both pictures of every case for a look.

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chart/render/ChartRenderer.h"
#include "chart/render/ChartScale.h"
#include "chart/render/PainterTargets.h"
#include "chart/render/PixelSurface.h"
#include "chart/render/ReadOut.h"
#include "chart_fixture_support.h"
#include "data/mTaupunkt.h"
#include "sensor_jitter_support.h"

namespace {

using namespace charttest;

const chart::ChartPalette kColours;
constexpr int kWidth = 640, kHeight = 420;

// A reading as the chart places it: its column and, per series (dew point,
// humidity, temperature), its position in pixels.
struct Placed {
    int column = 0;
    float temp = 0;
    double x = 0;
    double y[3] = {0, 0, 0};
    bool shown[3] = {false, false, false};
};

std::vector<Placed> PlacedReadings(const data::ChartData& data, const chart::ChartInputs& in)
{
    const chart::ChartScale scale(in.Setup.Plot, in.View.ViewUnits, {-20, 100});
    const std::int64_t first = vb::DateDiff(data.IntervalUnit, data.FirstDay, in.View.ViewStart);
    const std::int64_t last = vb::DateDiff(data.IntervalUnit, data.FirstDay, in.View.ViewEnd);
    std::vector<Placed> out;
    for (const data::SlotEntry& e : data.SlotsBetween(first, last)) {
        const float t = data.SlotTemp(e), h = data.SlotHumiAvg(e);
        const float dew = mTaupunkt::TauPunkt(t, h);
        Placed p;
        const float xc = scale.XC(static_cast<double>(e.slot - first));
        p.column = chart::ReadOutColumn(xc, 15);
        p.temp = t;
        p.x = xc / 15.0;
        const float values[3] = {dew, h, t};
        const bool humidity = data.ChartHumi[0] != 0;
        const bool shown[3] = {humidity && in.Options.ShowDewPoint && std::isfinite(dew),
                               humidity && in.Options.ShowHumidity, true};
        for (int s = 0; s < 3; ++s) {
            p.y[s] = scale.YC(values[s]) / 15.0;
            p.shown[s] = shown[s];
        }
        out.push_back(p);
    }
    return out;
}

// The squares of the readings, set one by one onto the chart's frame.
QImage PointsAsBefore(const chart::ChartInputs& in, const std::vector<Placed>& readings)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    {
        chart::ImageTarget target(image);
        chart::ChartRenderer renderer;
        renderer.DrawDiag(target, in);
    }
    chart::PixelSurface surface(image);
    const chart::Rgb colours[3] = {kColours.ColDew, kColours.ColHumi, kColours.ColTemp};
    for (const Placed& p : readings)
        for (int s = 0; s < 3; ++s)
            if (p.shown[s])
                surface.ArrayPSet(p.column, static_cast<int>(chart::RoundHalfEven(p.y[s])), colours[s],
                                  2 * in.Setup.LineWidth);
    return image;
}

struct Drawing {
    QImage image;
    chart::ReadOutTables readOut;
    bool pointsIntoPixels = false;
};

Drawing Draw(const chart::ChartInputs& in, QImage::Format format)
{
    Drawing d{QImage(kWidth, kHeight, format), {}, false};
    chart::ChartRenderer renderer;
    {
        chart::ImageTarget target(d.image);
        renderer.Draw(target, in, &d.readOut);
    }
    d.pointsIntoPixels = renderer.LastSummary().PixelPath;
    d.image = d.image.convertToFormat(QImage::Format_RGB32);
    return d;
}

// The pixels of the plot (and the curves' pens reaching past its edges)
// where the pictures differ.
std::vector<QPoint> Differences(const QImage& a, const QImage& b, const chart::PlotRect& plot)
{
    std::vector<QPoint> out;
    for (int y = static_cast<int>(plot.Top / 15) - 4; y <= static_cast<int>(plot.Bottom / 15) + 4; ++y)
        for (int x = static_cast<int>(plot.Left / 15) - 4; x <= static_cast<int>(plot.Right / 15) + 4; ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                out.push_back({x, y});
    return out;
}

int CurvePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            for (const chart::Rgb curve : {kColours.ColDew, kColours.ColHumi, kColours.ColTemp})
                n += c == qRgb(chart::RedOf(curve), chart::GreenOf(curve), chart::BlueOf(curve)) ? 1 : 0;
        }
    return n;
}

// How near the pixel's centre comes to a reading's point of a shown series.
double DistanceToAnEnd(QPoint pixel, const std::vector<Placed>& readings)
{
    double best = 1e9;
    for (const Placed& p : readings)
        for (int s = 0; s < 3; ++s)
            if (p.shown[s])
                best = std::min(best, std::hypot(pixel.x() + 0.5 - p.x, pixel.y() + 0.5 - p.y[s]));
    return best;
}

struct DataSet {
    const char* name;
    data::ChartData chart;
};

std::vector<DataSet> DataSets()
{
    auto climate = [](double hours) { return RoomClimate(hours); };
    std::vector<Reading> gaps;
    for (const Reading& r : Series(At(2026, 3, 2), 60, 1440, [&](std::size_t i) {
             return WithSensorJitter(climate(static_cast<double>(i) / 60.0), i);
         }))
        if (!(r.time >= At(2026, 3, 2, 5) && r.time < At(2026, 3, 2, 9)) &&
            !(r.time >= At(2026, 3, 2, 15, 10) && r.time < At(2026, 3, 2, 15, 40)))
            gaps.push_back(r);
    std::vector<DataSet> sets;
    sets.push_back({"dense", MakeChart(Series(At(2026, 3, 2), 10, 8640, [&](std::size_t i) {
                        return WithSensorJitter(climate(static_cast<double>(i) / 360.0), i);
                    }))});
    sets.push_back({"sparse", MakeChart(Series(At(2026, 3, 2), 1800, 48, [&](std::size_t i) {
                        return WithSensorJitter(climate(static_cast<double>(i) / 2.0), i);
                    }))});
    sets.push_back({"gaps", MakeChart(gaps)});
    // A heater switching every two hours: tall, steep segments.
    sets.push_back({"jumps", MakeChart(Series(At(2026, 3, 2), 10, 8640, [&](std::size_t i) {
                        const auto [t, h] = WithSensorJitter(climate(static_cast<double>(i) / 360.0), i);
                        const bool on = i / 720 % 2 == 1;
                        return std::pair(t + (on ? 6.5f : 0.0f), h - (on ? 20.0f : 0.0f));
                    }))});
    // Near saturation the dew point runs through the temperature curve: which
    // reading's square lies on top shows.
    sets.push_back({"crossing", MakeChart(Series(At(2026, 3, 2), 10, 8640, [&](std::size_t i) {
                        const auto [t, h] = WithSensorJitter(climate(static_cast<double>(i) / 360.0), i);
                        return std::pair(t, std::min(100.0f, h + 45.0f));
                    }))});
    sets.push_back({"no humidity", MakeChart(Series(At(2026, 3, 2), 60, 1440, [&](std::size_t i) {
                        return std::pair(WithSensorJitter(climate(static_cast<double>(i) / 60.0), i).first, 0.0f);
                    }))});
    return sets;
}

TEST(CurveImage, ColumnsLookAsTheCurvesDidBefore)
{
    const QByteArray keep = qgetenv("REZ_CURVE_PNG");
    for (const DataSet& set : DataSets()) {
        for (const bool lines : {false, true}) {
            for (const int lineWidth : {1, 2, 3}) {
                const std::string label =
                    std::string(set.name) + (lines ? " lines " : " points ") + std::to_string(lineWidth);
                SCOPED_TRACE(label);
                chart::ChartInputs in = InputsFor(set.chart, At(2026, 3, 2), At(2026, 3, 2), kWidth, kHeight);
                in.Options.UseLines = lines;
                in.Options.ShowDewPoint = true;
                in.Options.ShowAverages = false;  // their lines and labels would cross the curves
                in.Options.ShowMinMax = false;
                in.Setup.LineWidth = lineWidth;
                const std::vector<Placed> readings = PlacedReadings(set.chart, in);
                const Drawing now = Draw(in, QImage::Format_RGB32);
                // Without a pixel surface the painter strokes every segment.
                const Drawing before = now.pointsIntoPixels ? Drawing{PointsAsBefore(in, readings), {}, true}
                                                            : Draw(in, QImage::Format_ARGB32);
                if (!keep.isEmpty()) {
                    const QString stem = QString::fromLocal8Bit(keep) + "/" + QString::fromStdString(label);
                    now.image.save(stem + " now.png");
                    before.image.save(stem + " before.png");
                }
                const std::vector<QPoint> differ = Differences(now.image, before.image, in.Setup.Plot);
                if (now.pointsIntoPixels) {
                    EXPECT_TRUE(differ.empty()) << differ.size() << " pixels differ";
                    continue;
                }
                // The painter's round caps are polygons a little inside the
                // circle: where readings join it can leave a pixel's notch
                // that the columns fill. Nothing more may differ.
                EXPECT_LT(static_cast<double>(differ.size()), 0.1 * CurvePixels(before.image));
                const double reach = lineWidth + 1.0;  // the pen's half width and a pixel
                for (const QPoint& p : differ)
                    ASSERT_LE(DistanceToAnEnd(p, readings), reach) << "at " << p.x() << "," << p.y();
            }
        }
    }
}

TEST(CurveImage, ReadOutColumnsHoldTheLastReadingOfTheirColumn)
{
    for (const DataSet& set : DataSets()) {
        SCOPED_TRACE(set.name);
        const chart::ChartInputs in = InputsFor(set.chart, At(2026, 3, 2), At(2026, 3, 2), kWidth, kHeight);
        const Drawing now = Draw(in, QImage::Format_RGB32);
        const std::vector<Placed> readings = PlacedReadings(set.chart, in);
        ASSERT_FALSE(readings.empty());
        for (std::size_t i = 0; i < readings.size(); ++i) {
            if (i + 1 < readings.size() && readings[i + 1].column == readings[i].column)
                continue;
            const auto v = now.readOut.At(readings[i].column);
            ASSERT_TRUE(v) << "column " << readings[i].column;
            EXPECT_EQ(v->Temp, readings[i].temp) << "column " << readings[i].column;
        }
        // The same tables whichever way the curves went onto the picture.
        const Drawing stroked = Draw(in, QImage::Format_ARGB32);
        EXPECT_EQ(stroked.readOut.ReadTemp, now.readOut.ReadTemp);
        EXPECT_EQ(stroked.readOut.ReadTime, now.readOut.ReadTime);
        EXPECT_EQ(stroked.readOut.Filled, now.readOut.Filled);
    }
}

} // namespace
