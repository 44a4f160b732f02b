// What the settings store costs: a read while the file is unchanged (the
// running instance looks for a handed-over file every second), a single
// write, the batch that saves the ~40 settings at exit, and the first read
// of a file with many values under one key, whose time per value has to stay
// the same from 1,000 values to 100,000.

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/FileIO.h"
#include "platform/RegistryText.h"
#include "platform/SettingsStore.h"

namespace {

const std::string kKey = "Software\\ZA-Duravuri\\REZ-128 Varomet";

class StoreFolder {
public:
    StoreFolder()
    {
        std::string templ = (std::filesystem::temp_directory_path() / "rez-bench-XXXXXX").string();
        if (::mkdtemp(templ.data()))
            path_ = templ;
    }
    ~StoreFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string file() const { return (path_ / "registry").string(); }

private:
    std::filesystem::path path_;
};

std::vector<std::pair<std::string, platform::RegValue>> FortySettings()
{
    std::vector<std::pair<std::string, platform::RegValue>> values;
    for (int i = 0; i < 40; ++i)
        values.emplace_back("Setting" + std::to_string(i), platform::RegValue(std::string("/home/user/Daten/") + std::to_string(i)));
    return values;
}

void BM_ReadUnchanged(benchmark::State& state)
{
    StoreFolder folder;
    platform::SettingsStore store(folder.file());
    store.WriteBatch(kKey, FortySettings());
    for (auto _ : state)
        benchmark::DoNotOptimize(store.Read(kKey, "OpenFile"));
}
BENCHMARK(BM_ReadUnchanged);

void BM_WriteOne(benchmark::State& state)
{
    StoreFolder folder;
    platform::SettingsStore store(folder.file());
    store.WriteBatch(kKey, FortySettings());
    int i = 0;
    for (auto _ : state)
        store.Write(kKey, "OpenFile", platform::RegValue(std::to_string(i++)));
}
BENCHMARK(BM_WriteOne)->Unit(benchmark::kMicrosecond);

void BM_SaveFortySettings(benchmark::State& state)
{
    StoreFolder folder;
    platform::SettingsStore store(folder.file());
    auto values = FortySettings();
    int i = 0;
    for (auto _ : state) {
        values.front().second = platform::RegValue(++i);
        store.WriteBatch(kKey, values);
    }
}
BENCHMARK(BM_SaveFortySettings)->Unit(benchmark::kMicrosecond);

// A settings file of `count` values under one key, read afresh by a new
// store as the program does at start; "per_value" is the time per value.
void BM_FirstReadOfManyValues(benchmark::State& state)
{
    const auto count = state.range(0);
    StoreFolder folder;
    platform::RegistryTree tree;
    for (std::int64_t i = 0; i < count; ++i)
        tree.Write(kKey, "Value" + std::to_string(i), platform::RegValue("/home/user/Daten/" + std::to_string(i)));
    if (!platform::WriteFileAtomic(folder.file(), platform::FormatRegistryText(tree))) {
        state.SkipWithError("cannot write the settings file");
        return;
    }
    for (auto _ : state) {
        platform::SettingsStore store(folder.file());
        benchmark::DoNotOptimize(store.Read(kKey, "Value0"));
    }
    state.counters["per_value"] = benchmark::Counter(static_cast<double>(count),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_FirstReadOfManyValues)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
