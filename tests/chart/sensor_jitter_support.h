#pragma once
// The small jitter of a real sensor on top of a smooth climate: a reading
// differs from its neighbours by up to about 0.3 °C and 1 %RH, so dense
// curves are ragged as a real logger's are (smooth series repeat the same
// pixels and hide the cost of drawing every reading).

#include <cmath>
#include <cstdint>
#include <utility>

namespace charttest {

// A reproducible pseudo-random number of reading i (splitmix64).
inline std::uint64_t JitterBits(std::uint64_t i)
{
    std::uint64_t z = i + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// climate (temperature, humidity) of reading i with the sensor's jitter,
// stored as a logger stores it: tenths of a degree, whole percent.
inline std::pair<float, float> WithSensorJitter(std::pair<float, float> climate, std::size_t i)
{
    const std::uint64_t bits = JitterBits(i);
    const int tenths = static_cast<int>(bits % 7) - 3;          // -0.3 .. +0.3 °C
    const int percent = static_cast<int>((bits >> 8) % 3) - 1;  // -1 .. +1 %RH
    const auto t = static_cast<float>(std::round(climate.first * 10.0 + tenths) / 10.0);
    const float h = climate.second == 0 ? 0.0f : climate.second + static_cast<float>(percent);
    return {t, h};
}

} // namespace charttest
