/*
 * Computes saturation and actual vapour pressure, dew point and absolute humidity from a
 * temperature in °C and a relative humidity in percent; each value starts from SattDampfDruck,
 * whose Magnus coefficients switch at 0 °C.
 */
#include "data/mTaupunkt.h"

#include <cmath>
#include <limits>

namespace mTaupunkt {

namespace {

struct Magnus {
    float a;
    float b;
};

constexpr Magnus kOverWater{7.5F, 237.3F};
constexpr Magnus kOverIce{7.6F, 240.7F};
constexpr double kBasePressure = 6.1078;        // hPa at 0 °C
constexpr double kLog10E = 0.434294481903252;   // turns 10^x into e^(x / kLog10E)
constexpr double kAbsHumidityFactor = 2.16686912909084;

Magnus CoefficientsFor(float T) { return T >= 0 ? kOverWater : kOverIce; }

} // namespace

float SattDampfDruck(float T)
{
    const Magnus m = CoefficientsFor(T);
    const float x = m.a * T / (m.b + T);
    // This is 10^x written as e^(x / log10 e); at 20 °C over water x = 150 / 257.3 ≈ 0.583, which
    // gives about 23.4 hPa.
    return static_cast<float>(kBasePressure * std::exp(x / kLog10E));
}

float DampfDruck(float T, float RH)
{
    return static_cast<float>(static_cast<double>(SattDampfDruck(T)) * RH / 100);
}

float TauPunkt(float T, float RH)
{
    // The negated test also sends a NaN humidity to NaN.
    if (!(RH > 0))
        return std::numeric_limits<float>::quiet_NaN();
    const Magnus m = CoefficientsFor(T);
    const auto v = static_cast<float>(std::log(DampfDruck(T, RH) / kBasePressure) * kLog10E);
    // This inverts the Magnus formula, with the coefficients chosen by the air temperature.
    return m.b * v / (m.a - v);
}

float AbsFeuchte(float T, float RH)
{
    const double sdd = SattDampfDruck(T);
    const double kelvin = TempKelvin(T);
    return static_cast<float>(kAbsHumidityFactor * sdd * RH / kelvin);
}

float TempKelvin(float T)
{
    return static_cast<float>(T + 273.15);
}

} // namespace mTaupunkt
