// Reading a measurement file into chart data (budget: under 20 ms for a full
// REZ 500 file; memory linear in the readings, not in the time span).
//
//   full/10s:  262,144 readings 10 s apart (30.3 days)
//   full/300s: 262,144 readings 5 min apart (2.5 years)
//   month/10s: 30 days of 10-second readings (259,200)
//
// "bytes/reading" is the memory the chart data keeps, divided by the count.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "data/ReadRez.h"
#include "data/RezFormat.h"
#include "platform/FileIO.h"

namespace {

std::string MakeFile(std::size_t count, int intervalSeconds)
{
    data::RezHeader header;
    header.variant = data::RezVariant::REZ128A;
    header.Serial = "T5-0001234";
    header.DeviceID = "Bench";
    std::string file = data::BeginRezFile(header, count);
    const vb::OleDate start = vb::DateSerial(2023, 1, 1);
    for (std::size_t i = 0; i < count; ++i)
        data::AppendRezReading(file, start + static_cast<double>(i) * intervalSeconds / 86400.0,
                               static_cast<float>(i % 400) / 10.0f, static_cast<std::uint8_t>(i % 100));
    return file;
}

std::size_t KeptBytes(const data::ChartData& c)
{
    std::size_t bytes = c.ReadingTime.capacity() * sizeof(vb::OleDate) +
                        (c.ChartTemp.capacity() + c.ChartHumi.capacity() + c.ChartHumiAvg.capacity()) * sizeof(float) +
                        c.Slots.capacity() * sizeof(data::SlotEntry) + c.DayList.capacity() * sizeof(data::ChartDay);
    for (const data::ChartDay& d : c.DayList)
        bytes += d.Text.capacity();
    return bytes;
}

void ReadRezCore(benchmark::State& state)
{
    const std::string file = MakeFile(static_cast<std::size_t>(state.range(0)), static_cast<int>(state.range(1)));
    const vb::RegionalFormat region = vb::RegionalFormat::German();
    std::size_t kept = 0;
    for (auto _ : state) {
        auto chart = data::ReadRezBytes(file, "bench.rez", region);
        if (!chart)
            state.SkipWithError("file not read");
        kept = KeptBytes(chart.value());
        benchmark::DoNotOptimize(chart);
    }
    state.counters["bytes/reading"] = static_cast<double>(kept) / static_cast<double>(state.range(0));
    state.counters["kept MB"] = static_cast<double>(kept) / 1e6;
}

// The same from a file on disk (in the page cache after the first round).
void ReadRezFile(benchmark::State& state)
{
    const std::string path = "/tmp/read_rez_bench_" + std::to_string(::getpid()) + ".rez";
    if (!platform::WriteFileAtomic(path, MakeFile(static_cast<std::size_t>(state.range(0)),
                                                  static_cast<int>(state.range(1))))) {
        state.SkipWithError("cannot write the test file");
        return;
    }
    const vb::RegionalFormat region = vb::RegionalFormat::German();
    for (auto _ : state) {
        auto chart = data::ReadREZ(path, region);
        benchmark::DoNotOptimize(chart);
    }
    std::remove(path.c_str());
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"readings", "interval"});
    b->Args({262144, 10})->Args({262144, 300})->Args({259200, 10});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(ReadRezCore)->Apply(Sizes);
BENCHMARK(ReadRezFile)->Apply(Sizes);

} // namespace
