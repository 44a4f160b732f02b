// CSV import speed: a 20 MB file of the program's own export (quoted
// fields, comma separator, decimal comma) and of the plain ";" form, read
// from memory and from disk. Reports bytes per second (budget: 50 MB/s).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/CsvImport.h"
#include "platform/Dates.h"

namespace {

// Generation stops at the first row that brings the text to or past 20 << 20 = 20,971,520 bytes,
// so the file runs a little over this.
constexpr std::size_t kTargetBytes = 20u << 20;

// Readings every 10 seconds from 1 Feb 2023, as the export writes them
// under German regional settings.
std::string GeneratedCsv(const data::CsvSettings& settings, bool decimalComma)
{
    const vb::RegionalFormat german = vb::RegionalFormat::German();
    const std::string& q = settings.CsvPreSuffix;
    const std::string& s = settings.CsvSeparator;
    // The header row puts the prefix/suffix q around every field name, just as the data rows below
    // do.
    std::string out = q + "No." + q + s + q + "Date" + q + s + q + "Time" + q + s + q + "Temperature" + q + s + q +
                      "Humidity" + q + "\r\n";
    const vb::OleDate start = vb::DateSerial(2023, 2, 1);
    // Row i lies i * 10 seconds after midnight, so the first reading is at 00:00:10, not at the
    // start.
    for (std::size_t i = 1; out.size() < kTargetBytes; ++i) {
        const vb::OleDate t = start + static_cast<double>(i) * 10 / 86400;
        // Temperatures run from -20.x to 39.x; for example, i = 25 gives 25 - 20 = 5 - 20 = -15
        // and 25 % 10 = 5, so the field is "-15.5".
        std::string temperature = std::to_string(static_cast<int>(i % 60) - 20) + "." + std::to_string(i % 10);
        if (decimalComma)
            temperature[temperature.find('.')] = ',';
        out += q + std::to_string(i) + q + s + q + vb::FormatDate(t, "dd.mm.yyyy", german) + q + s + q +
               vb::FormatDate(t, "hh:nn:ss", german) + q + s + q + temperature + q + s + q +
               std::to_string(30 + i % 50) + q + "\r\n";
    }
    return out;
}

void Run(benchmark::State& state, const data::CsvSettings& settings, bool decimalComma)
{
    const std::string csv = GeneratedCsv(settings, decimalComma);
    const vb::RegionalFormat german = vb::RegionalFormat::German();
    std::size_t readings = 0;
    for (auto _ : state) {
        // Each round parses the whole buffer; readings keeps only the last round's count.
        auto result = data::ReadCsvBytes(csv, settings, german);
        if (!result.ok()) {
            state.SkipWithError(result.error().detail.c_str());
            return;
        }
        readings = result->ImpCount();
        benchmark::DoNotOptimize(result->ImpDate.back());
    }
    // Bytes per round times rounds lets the report give throughput in bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * csv.size()));
    state.counters["readings"] = static_cast<double>(readings);
}

// With a comma separator and a decimal comma, only the quotes set the comma inside the temperature
// apart from the field separator.
void BM_CsvImportOwnExportQuoted(benchmark::State& state) { Run(state, {"\"", ","}, true); }
void BM_CsvImportSemicolonPlain(benchmark::State& state) { Run(state, {"", ";"}, true); }

void BM_CsvImportFromDisk(benchmark::State& state)
{
    const data::CsvSettings settings{"\"", ","};
    const std::string csv = GeneratedCsv(settings, true);
    const std::string path = (std::filesystem::temp_directory_path() / "csv_import_bench.csv").string();
    std::ofstream(path, std::ios::binary) << csv;
    const vb::RegionalFormat german = vb::RegionalFormat::German();
    for (auto _ : state) {
        auto result = data::ReadCSV(path, settings, german);
        // Only success is kept from optimisation; the readings are not checked here.
        benchmark::DoNotOptimize(result.ok());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * csv.size()));
    // The temporary file is removed only after every round has read it.
    std::remove(path.c_str());
}

} // namespace

BENCHMARK(BM_CsvImportOwnExportQuoted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvImportSemicolonPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvImportFromDisk)->Unit(benchmark::kMillisecond);
