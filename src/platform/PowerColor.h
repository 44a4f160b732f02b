#pragma once
// The red-yellow-green colour ramp of the progress and percent bars.

#include <cstdint>
#include <optional>

namespace mPowerColor {

// The colour (&HBBGGRR: red in the low byte, blue always 0) for value on a
// ramp that starts at start and spans range: n = floor(511 * (value - start)
// / range); red = 511 - n and green = n (swapped when reverse), offset added
// to both, each then held within 0..255. So the left end is pure red, the
// middle yellow and the right end pure green.
// No colour (callers draw nothing, or black) when start > range, and when
// range is 0 or the values are not finite: there is no ramp to place value on.
std::optional<std::uint32_t> PowerColor(float start, float range, float value, bool reverse = false,
                                        std::int16_t offset = 0);

} // namespace mPowerColor
