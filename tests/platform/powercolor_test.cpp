/*
 * Runs mPowerColor::PowerColor over a parameterised table, where each case maps a value between
 * start and range onto a red, yellow and green ramp, optionally reversed and shifted by an offset,
 * or onto no colour. Expected colours are in &HBBGGRR order, so red is the low byte.
 */
#include "platform/PowerColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct RampCase {
    const char* what;
    float start, range, value;
    bool reverse;
    std::int16_t offset;
    std::optional<std::uint32_t> colour;  // &HBBGGRR
};

class PowerColorTable : public ::testing::TestWithParam<RampCase> {};

TEST_P(PowerColorTable, GivesTheRampColour)
{
    const RampCase& c = GetParam();
    const auto colour = mPowerColor::PowerColor(c.start, c.range, c.value, c.reverse, c.offset);
    // Presence is compared first with ASSERT, so the value is dereferenced below only when both
    // sides hold one.
    ASSERT_EQ(colour.has_value(), c.colour.has_value()) << c.what;
    if (colour) {
        EXPECT_EQ(*colour, *c.colour) << c.what << std::hex << " got " << *colour;
    }
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Worked numbers: at 25 of 0..100, green is 127 and red 255 (0x007FFF). With offset -100 at the
// middle, the held red 256 becomes 156 (0x9C) and green 255 becomes 155 (0x9B). Start above range,
// zero range and NaN give no colour.
INSTANTIATE_TEST_SUITE_P(
    Cases, PowerColorTable,
    ::testing::Values(
        RampCase{"left end is pure red", 0, 100, 0, false, 0, 0x0000FF},
        RampCase{"a quarter: n 127", 0, 100, 25, false, 0, 0x007FFF},
        RampCase{"middle is yellow (n 255, red 256 held)", 0, 100, 50, false, 0, 0x00FFFF},
        RampCase{"right end is pure green", 0, 100, 100, false, 0, 0x00FF00},
        RampCase{"reverse: left end green", 0, 100, 0, true, 0, 0x00FF00},
        RampCase{"reverse: right end red", 0, 100, 100, true, 0, 0x0000FF},
        RampCase{"start equal to range still has a ramp", 5, 5, 7, false, 0, 0x00CCFF},
        RampCase{"negative offset darkens both", 0, 100, 50, false, -100, 0x009B9C},
        RampCase{"positive offset, green held at 255", 0, 100, 100, false, 10, 0x00FF0A},
        RampCase{"below the start: green held at 0, not wrapped", 0, 100, -10, false, 0, 0x0000FF},
        RampCase{"far beyond the end: no overflow", 0, 100, 1e30f, false, 0, 0x00FF00},
        RampCase{"start above range: no colour", 10, 5, 7, false, 0, std::nullopt},
        RampCase{"zero range: no colour instead of a division by zero", 0, 0, 5, false, 0, std::nullopt},
        RampCase{"value not a number: no colour", 0, 100, kNaN, false, 0, std::nullopt}));

} // namespace
