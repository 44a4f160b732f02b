/*
 * Finds filled time slots by binary search over the ascending Slots vector, and builds the refusal
 * of a file with too many readings. FindSlot is SlotsBetween over a one-slot range.
 */
#include "data/ChartData.h"

#include <algorithm>

namespace data {

DataError TooManyReadings(const std::string& file, std::size_t count, std::size_t limit)
{
    DataError error{MessageList::strMsg, msg::TooManyReadings, file};
    error.args = {std::to_string(count), std::to_string(limit)};
    return error;
}

std::span<const SlotEntry> ChartData::SlotsBetween(std::int64_t first, std::int64_t last) const
{
    if (first > last)
        return {};
    // lower_bound finds the first entry with slot >= first, and upper_bound, searching on from
    // there, the first entry past last; with slots 3, 7 and 9 and the range 4..9, the span holds 7
    // and 9.
    const auto begin = std::lower_bound(Slots.begin(), Slots.end(), first,
                                        [](const SlotEntry& e, std::int64_t s) { return e.slot < s; });
    const auto end = std::upper_bound(begin, Slots.end(), last,
                                      [](std::int64_t s, const SlotEntry& e) { return s < e.slot; });
    return {begin, end};
}

const SlotEntry* ChartData::FindSlot(std::int64_t slot) const
{
    const std::span<const SlotEntry> found = SlotsBetween(slot, slot);
    return found.empty() ? nullptr : found.data();
}

} // namespace data
