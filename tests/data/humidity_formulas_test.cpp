/*
 * Checks the dew point, vapour pressure and absolute humidity functions against the Magnus formula
 * computed in double precision here, and checks HeatIndex in each of its branches and corrections
 * and in both units, along with the Fahrenheit and Celsius conversions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "data/mHeatIndex.h"
#include "data/mTaupunkt.h"

namespace {

// Magnus over water and over ice, computed here in double precision.
double Sdd(double t)
{
    // The constants switch at 0 °C, with 0 itself using the water values, so Sdd(0) is exactly
    // 6.1078.
    const double a = t >= 0 ? 7.5 : 7.6, b = t >= 0 ? 237.3 : 240.7;
    return 6.1078 * std::pow(10.0, a * t / (b + t));
}

TEST(Taupunkt, FollowsTheMagnusFormula)
{
    const struct {
        float T, RH;
        double sdd, dewPoint, absHumidity;
    } cases[] = {
        {0.0F, 50, 6.1078, -9.1570, 2.4226},       // 0 °C counts as water
        {20, 50, Sdd(20), 9.2693, 8.6412},
        {20, 100, Sdd(20), 20.0, 17.2824},
        {-0.1F, 80, Sdd(-0.1), -3.1281, 3.8495},   // below 0 °C: ice
        {-20, 60, Sdd(-20), -25.7531, 0.6424},
        {35, 30, Sdd(35), 14.8296, 11.8601},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.T << " °C, " << c.RH << " %RH");
        // Pressures are checked to a relative 1e-5, while dew point and absolute humidity are
        // checked to an absolute 2e-3.
        EXPECT_NEAR(mTaupunkt::SattDampfDruck(c.T), c.sdd, c.sdd * 1e-5);
        // Vapour pressure is the saturation pressure scaled by RH/100, e.g. Sdd(20) × 0.5 at 50 %.
        EXPECT_NEAR(mTaupunkt::DampfDruck(c.T, c.RH), c.sdd * c.RH / 100, c.sdd * 1e-5);
        EXPECT_NEAR(mTaupunkt::TauPunkt(c.T, c.RH), c.dewPoint, 2e-3);
        EXPECT_NEAR(mTaupunkt::AbsFeuchte(c.T, c.RH), c.absHumidity, 2e-3);
    }
    EXPECT_FLOAT_EQ(mTaupunkt::TempKelvin(20), 293.15F);
}

TEST(Taupunkt, NoDewPointWithoutHumidity)
{
    // At 0 % or negative humidity there is no dew point and NaN is returned, yet absolute humidity
    // is plain 0.
    EXPECT_TRUE(std::isnan(mTaupunkt::TauPunkt(20, 0)));
    EXPECT_TRUE(std::isnan(mTaupunkt::TauPunkt(20, -5)));
    EXPECT_TRUE(std::isnan(mTaupunkt::TauPunkt(-10, 0)));
    EXPECT_FLOAT_EQ(mTaupunkt::AbsFeuchte(20, 0), 0.0F);
}

TEST(HeatIndex, BranchesAndCorrections)
{
    const struct {
        const char* name;
        float T, RH;
        bool fahrenheit;
        double expected;
    } cases[] = {
        {"40 °F and below: the temperature", 39.2F, 50, true, 39.2},
        {"4 °C is 39.2 °F: back to 4 °C", 4, 50, false, 4.0},
        // ((70 - 68) * 1.2 + 61 + 50 * 0.094 + 70) / 2 = 69.05.
        {"simple formula", 70, 50, true, 69.05},
        {"simple formula up to 79", 78, 70, true, 78.79},
        // The simple value 79.2 is above 79 (though below 80): regression.
        {"regression above 79", 78.8F, 60, true, 80.4696},
        // 95 °F, 10 %: regression 90.1996 minus (13 - 10) / 4 * sqrt(17 / 17).
        {"low humidity correction", 95, 10, true, 90.1996 - 0.75},
        {"low humidity correction in °C", 35, 10, false, (90.1996 - 0.75 - 32) / 1.8},
        // 86 °F, 90 %: regression 105.2944 plus (90 - 85) / 10 * (87 - 86) / 5 = 0.1.
        {"high humidity correction", 86, 90, true, 105.2944 + 0.1},
        {"regression", 90, 60, true, 99.6777},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(mHeatIndex::HeatIndex(c.T, c.RH, c.fahrenheit), c.expected, 2e-3);
    }
}

TEST(HeatIndex, Conversions)
{
    EXPECT_FLOAT_EQ(mHeatIndex::CelsiusToF(100), 212.0F);
    // At -40 the two scales meet, which catches a sign error in the offset.
    EXPECT_FLOAT_EQ(mHeatIndex::CelsiusToF(-40), -40.0F);
    // The reverse conversion is compared with a tolerance because of float rounding.
    EXPECT_NEAR(mHeatIndex::FahrenheitToC(212), 100.0F, 1e-4);
    EXPECT_NEAR(mHeatIndex::FahrenheitToC(32), 0.0F, 1e-6);
}

} // namespace
