// Saving a full REZ 500 download (262,144 readings) as ".rez" and CSV after
// the last block arrived (budget: under 1 s). Written to a temporary folder.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "data/SaveData.h"

namespace {

// The readings lie 10 seconds apart from 1 January 2023; reading i is start plus i*10/86400 days,
// so reading 8640 falls exactly one day after the first.
data::DownloadSeries FullDownload()
{
    data::DownloadSeries series;
    const vb::OleDate start = vb::DateSerial(2023, 1, 1);
    for (std::size_t i = 0; i < 262144; ++i) {
        series.DatDate.push_back(start + static_cast<double>(i) * 10 / 86400.0);
        // Temperatures cycle from -20.0 to 40.0: i % 601 gives 0 to 600, minus 200 gives -200 to
        // 400 tenths. Humidity cycles 0 to 100.
        series.DatTemp.push_back(static_cast<float>(static_cast<int>(i % 601) - 200) / 10.0f);
        series.DatHumi.push_back(static_cast<std::uint8_t>(i % 101));
    }
    return series;
}

void SaveFullDownload(benchmark::State& state)
{
    const data::DownloadSeries series = FullDownload();
    // The process id keeps two runs at once out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("save_data_bench_" + std::to_string(::getpid()));
    data::SaveDataRequest request;
    request.DataFolder = folder.string();
    request.DeviceID = "Bench";
    request.ExportCsv = state.range(0) != 0;
    const vb::RegionalFormat region = vb::RegionalFormat::German();
    // Every iteration saves the same series into the same folder; the folder is removed only after
    // the timed loop.
    for (auto _ : state) {
        auto saved = data::SaveData(series, request, region);
        if (!saved)
            state.SkipWithError(saved.error().detail.c_str());
        benchmark::DoNotOptimize(saved);
    }
    std::filesystem::remove_all(folder);
}

// Two runs: csv=0 saves only the measurement file, csv=1 also exports CSV.
BENCHMARK(SaveFullDownload)->ArgName("csv")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
