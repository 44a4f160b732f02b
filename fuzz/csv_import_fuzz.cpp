// Fuzzes the CSV import: the first byte picks the CSV options and the
// region, the rest is the file.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/CsvImport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Empty, multi-character and clashing quote and separator values.
    static const data::CsvSettings kSettings[] = {
        {"\"", ","}, {"", ";"}, {"''", " | "}, {"", ""}, {"\"", "\""}, {"\xC2\xA6", "\t"},
    };
    static const vb::RegionalFormat kRegions[] = {vb::RegionalFormat::German(), vb::RegionalFormat::English()};
    if (size == 0)
        return 0;
    // One byte chooses both: pick % 6 the settings, (pick / 6) % 2 the region; pick 7 gives
    // settings 1 and region 1.
    const std::uint8_t pick = data[0];
    const data::CsvSettings& settings = kSettings[pick % std::size(kSettings)];
    const vb::RegionalFormat& region = kRegions[(pick / std::size(kSettings)) % std::size(kRegions)];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t calls = 0;
    // The progress callback only counts its calls.
    const auto result = data::ReadCsvBytes(bytes, settings, region, [&](std::size_t, std::size_t) { ++calls; });
    // A successful import must hold one temperature and one humidity per imported reading.
    if (result.ok() && (result->ImpTemp.size() != result->ImpCount() || result->ImpHumi.size() != result->ImpCount()))
        __builtin_trap();
    return 0;
}
