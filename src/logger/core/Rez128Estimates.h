#pragma once
// What the REZ 128's interval and mode mean for a recording, as the side
// bar shows it: how long a full memory lasts, and how many days a
// recording spans. Plain arithmetic, without the device layer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Dates.h"

namespace logger::rez128 {

// How many days a full memory lasts: 45/227 days at 1/5 minutes in
// temperature mode (2), 30/151 with humidity (3); nothing for other pairs.
std::optional<int> MaxRecordDays(int interval, int mode);
// The recording-time label: the days, a blank and the word for days; only
// the blank and the word when the pair is not one of the four.
std::string DauerRefresh(int interval, int mode, std::string_view daysWord);
// The days a recording spans: the day boundaries from start to end, plus 1.
std::int64_t RecordingDays(vb::OleDate start, vb::OleDate end);

} // namespace logger::rez128
