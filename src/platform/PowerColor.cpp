#include "platform/PowerColor.h"

#include <algorithm>
#include <cmath>

namespace mPowerColor {

namespace {
// Red and green run over 0..511 before they are held to 255; anything far
// beyond that range gives the same colour, so n is kept small enough for int.
constexpr double kRampSteps = 511.0;
constexpr double kNLimit = 1.0e6;

std::uint32_t Channel(long long v)
{
    return static_cast<std::uint32_t>(std::clamp<long long>(v, 0, 255));
}
} // namespace

std::optional<std::uint32_t> PowerColor(float start, float range, float value, bool reverse, std::int16_t offset)
{
    if (start > range)
        return std::nullopt;
    const double ratio = kRampSteps * (static_cast<double>(value) - start) / range;
    if (!std::isfinite(ratio))
        return std::nullopt;
    const auto n = static_cast<long long>(std::floor(std::clamp(ratio, -kNLimit, kNLimit)));
    long long red = 511 - n;
    long long green = n;
    if (reverse)
        std::swap(red, green);
    red += offset;
    green += offset;
    return Channel(red) | (Channel(green) << 8);
}

} // namespace mPowerColor
