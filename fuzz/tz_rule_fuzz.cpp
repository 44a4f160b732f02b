// Fuzzes the time-zone rule readers: the bytes as a zone file (its footer)
// and as a TZ string, and the transitions of every rule that parses.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/TzRule.h"

namespace {

void Transitions(const std::optional<data::TzRule>& rule)
{
    if (!rule || !rule->hasDaylightTime)
        return;
    for (int year : {100, 1899, 1900, 2024, 9999}) {
        const vb::OleDate start = data::TransitionDate(year, rule->start);
        const vb::OleDate end = data::TransitionDate(year, rule->end);
        if (start != start || end != end)  // NaN
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto footer = data::TzifFooter(bytes))
        Transitions(data::ParseTzRule(*footer));
    Transitions(data::ParseTzRule(bytes));
    return 0;
}
