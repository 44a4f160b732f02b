// Drawing a chart (frame, axes, curves, averages, labels) into a 1920x1080
// picture (budget: a full redraw of 30 days of 10-second readings under
// 8 ms, a year of 1-minute readings with the dew point curve under 25 ms).
// The cost must follow the readings and hours of the view, never the
// seconds it spans. The readings carry a real sensor's jitter (about
// +-0.3 degrees, +-1 %RH), so neighbouring readings rarely share a pixel.
//
//   month/10s:  30 days of 10-second readings (259,200), whole file shown
//   year/1min:  one year of 1-minute readings (525,600), whole file shown
//   week/10s:   one week out of the 30-day 10-second file
//   frame only / curves only: the two halves of a drawing
//
// First argument 0: the options as the program starts (no dew point curve);
// 1: with the dew point curve (a dew point for every reading). Second
// argument 0: points (as the program starts), 1: "use lines".
//
// Set REZ_CHART_BENCH_PNG=<folder> to write each drawing as a PNG there.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>


#include "chart/render/ChartRenderer.h"
#include "chart/render/PainterTargets.h"
#include "chart/chart_fixture_support.h"
#include "chart/sensor_jitter_support.h"

namespace {

using namespace charttest;

void EnsureGuiApplication()
{
    // Made once and never destroyed: destroying it among the program's
    // exit handlers, after Qt's own, crashes.
    static QGuiApplication* app = nullptr;
    if (app != nullptr)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "chart_render_bench";
    static char* argv[] = {name, nullptr};
    app = new QGuiApplication(argc, argv);
}

const data::ChartData& MonthOf10s()
{
    static const data::ChartData data = MakeChart(Series(At(2026, 1, 1), 10, 30 * 8640, [](std::size_t i) {
        return WithSensorJitter(RoomClimate(static_cast<double>(i) / 360.0), i);
    }));
    return data;
}

const data::ChartData& YearOf1Min()
{
    static const data::ChartData data = MakeChart(Series(At(2025, 1, 1), 60, 365 * 1440, [](std::size_t i) {
        const auto [t, h] = RoomClimate(static_cast<double>(i) / 60.0);
        return WithSensorJitter({t + static_cast<float>(10 * std::sin(i / 83000.0)), h}, i);
    }));
    return data;
}

enum class Part { Whole, Frame, Curves };

void Render(benchmark::State& state, const data::ChartData& data, vb::OleDate first, vb::OleDate last, Part part,
            const char* pngName)
{
    EnsureGuiApplication();
    chart::ChartInputs in = InputsFor(data, first, last, 1920, 1080);
    in.Options.ShowDewPoint = state.range(0) != 0;
    in.Options.UseLines = state.range(1) != 0;
    QImage image(1920, 1080, QImage::Format_RGB32);
    chart::ChartRenderer renderer;
    chart::ReadOutTables readOut;
    for (auto _ : state) {
        chart::ImageTarget target(image);
        switch (part) {
        case Part::Whole:
            renderer.Draw(target, in, &readOut);
            break;
        case Part::Frame:
            renderer.DrawDiag(target, in);
            break;
        case Part::Curves:
            renderer.ReDraw(target, in, &readOut);
            break;
        }
        target.Flush();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["readings"] = static_cast<double>(renderer.LastSummary().DrawnCount);
    if (const QByteArray folder = qgetenv("REZ_CHART_BENCH_PNG"); !folder.isEmpty())
        image.save(QString::fromLocal8Bit(folder) + "/" + (in.Options.UseLines ? "lines-" : "") +
                   (in.Options.ShowDewPoint ? "dew-" : "") + pngName);
}

void MonthOf10sWhole(benchmark::State& state)
{
    const auto& d = MonthOf10s();
    Render(state, d, d.DayList.front().Day, d.DayList.back().Day, Part::Whole, "month-10s.png");
}

void MonthOf10sFrameOnly(benchmark::State& state)
{
    const auto& d = MonthOf10s();
    Render(state, d, d.DayList.front().Day, d.DayList.back().Day, Part::Frame, "month-10s-frame.png");
}

void MonthOf10sCurvesOnly(benchmark::State& state)
{
    const auto& d = MonthOf10s();
    Render(state, d, d.DayList.front().Day, d.DayList.back().Day, Part::Curves, "month-10s-curves.png");
}

void WeekOf10s(benchmark::State& state)
{
    const auto& d = MonthOf10s();
    Render(state, d, d.DayList[10].Day, d.DayList[16].Day, Part::Whole, "week-10s.png");
}

void YearOf1MinWhole(benchmark::State& state)
{
    const auto& d = YearOf1Min();
    Render(state, d, d.DayList.front().Day, d.DayList.back().Day, Part::Whole, "year-1min.png");
}

void YearOf1MinFrameOnly(benchmark::State& state)
{
    const auto& d = YearOf1Min();
    Render(state, d, d.DayList.front().Day, d.DayList.back().Day, Part::Frame, "year-1min-frame.png");
}

void YearOf1MinCurvesOnly(benchmark::State& state)
{
    const auto& d = YearOf1Min();
    Render(state, d, d.DayList.front().Day, d.DayList.back().Day, Part::Curves, "year-1min-curves.png");
}

} // namespace

BENCHMARK(MonthOf10sWhole)
    ->Name("chart_render/month/10s")
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MonthOf10sFrameOnly)->Name("chart_render/month/10s/frame_only")->Args({0, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(MonthOf10sCurvesOnly)
    ->Name("chart_render/month/10s/curves_only")
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WeekOf10s)->Name("chart_render/week/10s")->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(YearOf1MinWhole)
    ->Name("chart_render/year/1min")
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(YearOf1MinFrameOnly)->Name("chart_render/year/1min/frame_only")->Args({0, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(YearOf1MinCurvesOnly)
    ->Name("chart_render/year/1min/curves_only")
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
