// A chart as a person gets it: a measurement file opened in the real chart
// window (offscreen), timed until its first drawing is shown; and a CSV file
// imported, drawn at 1920 x 1080 and saved as PNG, in the same process, end
// to end. The file is 30 days of 10-second readings (259,200).
//
//   open/rez:    the .rez file, until the first drawing is on the screen
//                (budget 100 ms)
//   open/csv:    the same readings as the program's CSV export (budget 200 ms)
//   csv-to-png:  the CSV opened, then Save Image at 1920 x 1080 as PNG
//                (budget 150 ms)
//
// The chart window's size follows the main window of the test host
// (1200 x 900).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>

#include <memory>

#include "chart/frmPlot.h"
#include "data/RezFormat.h"
#include "shell/ControlTexts.h"
#include "chart/fake_host_support.h"

namespace {

using charttest::ChartBench;

constexpr int kDays = 30;
constexpr int kStepSec = 10;
const vb::OleDate kStart = vb::DateSerial(2026, 3, 2);

void EnsureApplication()
{
    static std::unique_ptr<QApplication> app;
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "chart_window_bench";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QApplication>(argc, argv);
}

std::pair<float, float> Reading(std::size_t i)
{
    const double hours = static_cast<double>(i) * kStepSec / 3600.0;
    return {static_cast<float>(std::round((18.0 + 5.0 * std::sin(hours / 4.0)) * 10) / 10),
            static_cast<float>(std::round(55.0 + 10.0 * std::cos(hours / 5.0)))};
}

constexpr std::size_t kCount = static_cast<std::size_t>(kDays) * 86400 / kStepSec;

std::string WriteRez(const std::string& path)
{
    return charttest::WriteRezFile(path, kStart, kStepSec, kCount);
}

std::string WriteCsv(const std::string& path)
{
    std::string text = "No.;Date;Time;Temperature;Humidity\r\n";
    text.reserve(kCount * 40);
    const vb::RegionalFormat& english = vb::RegionalFormat::English();
    for (std::size_t i = 0; i < kCount; ++i) {
        const vb::OleDate at = vb::DateAdd("s", static_cast<double>(i) * kStepSec, kStart);
        const auto [t, h] = Reading(i);
        char values[32];
        std::snprintf(values, sizeof values, ";%.1f;%.0f\r\n", static_cast<double>(t), static_cast<double>(h));
        text += std::to_string(i + 1) + ";" + vb::FormatDate(at, "yyyy-mm-dd", english) + ";" +
                vb::FormatDate(at, "hh:nn:ss", english) + values;
    }
    testsupport::WriteFileBytes(path, text);
    return path;
}

// Opens file and lets events run until the chart's first drawing is shown.
chart::frmPlot* OpenUntilDrawn(ChartBench& bench, const std::string& file)
{
    if (!bench.host.OpenChart(QString::fromStdString(file), shell::ChartOpenPolicy::Ask))
        return nullptr;
    chart::frmPlot* chart = bench.host.Charts().back();
    while (chart->Redraws() == 0 && !chart->ClosePending())
        QCoreApplication::processEvents();
    return chart;
}

void CloseAll(ChartBench& bench, const std::string& besideCsv)
{
    bench.host.CloseAllCharts();
    ChartBench::Settle();
    if (!besideCsv.empty())
        QFile::remove(QString::fromStdString(besideCsv));
}

void BM_Open(benchmark::State& state, bool csv)
{
    EnsureApplication();
    ChartBench bench;
    const std::string file = csv ? WriteCsv(bench.dir.file("Month.csv")) : WriteRez(bench.dir.file("Month.rez"));
    const std::string besideCsv = bench.dir.file("Month.rez");
    for (auto _ : state) {
        chart::frmPlot* chart = OpenUntilDrawn(bench, file);
        if (!chart || chart->Data() == nullptr || chart->Data()->ChartCount() != kCount) {
            state.SkipWithError("the chart did not open");
            break;
        }
        state.PauseTiming();
        CloseAll(bench, csv ? besideCsv : std::string());
        state.ResumeTiming();
    }
}

void BM_CsvToPng(benchmark::State& state)
{
    EnsureApplication();
    ChartBench bench;
    bench.host.options.menus.UncheckAll(shell::menu::mnRes);
    bench.host.options.menus.SetChecked(shell::menu::mnRes, 7, true);  // 1920 * 1080
    const std::string csv = WriteCsv(bench.dir.file("Month.csv"));
    const std::string png = bench.dir.file("Month.png");
    for (auto _ : state) {
        chart::frmPlot* chart = OpenUntilDrawn(bench, csv);
        bench.ui.AnswerText(QString::fromStdString(png));
        bench.ui.AnswerMsg(platform::MsgResult::Ok);
        if (chart)
            chart->SaveImage();
        state.PauseTiming();
        if (!chart || !QFile::exists(QString::fromStdString(png))) {
            state.SkipWithError("no image was saved");
            break;
        }
        QFile::remove(QString::fromStdString(png));
        CloseAll(bench, bench.dir.file("Month.rez"));
        state.ResumeTiming();
    }
}

BENCHMARK_CAPTURE(BM_Open, rez, false)->Name("open/rez")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Open, csv, true)->Name("open/csv")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CsvToPng)->Name("csv-to-png")->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
