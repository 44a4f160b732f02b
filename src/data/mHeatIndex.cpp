#include "data/mHeatIndex.h"

#include <array>
#include <cmath>

namespace mHeatIndex {

namespace {

constexpr std::array<float, 9> c{-42.379F,     2.04901523F,  10.14333127F, -0.22475541F, -0.00683783F,
                                 -0.05481717F, 0.00122874F,  0.00085282F,  -0.00000199F};

// Steadman's simple formula, which the regression replaces above 79 °F.
float SimpleIndex(float T, float RH)
{
    return static_cast<float>(((T - 68.0) * 1.2 + 61 + RH * 0.094 + T) * 0.5);
}

double Regression(double T, double RH)
{
    return c[0] + c[1] * T + c[2] * RH + c[3] * T * RH + c[4] * T * T + c[5] * RH * RH +
           c[6] * T * T * RH + c[7] * T * RH * RH + c[8] * T * T * RH * RH;
}

// The regression is off for very dry and for very humid air in part of its
// range; the two adjustments correct that.
double Adjusted(double HI, double T, double RH)
{
    if (RH <= 13 && T >= 80 && T <= 112)
        return HI - ((13 - RH) / 4) * std::sqrt((17 - std::fabs(T - 95)) / 17);
    if (RH > 85 && T >= 80 && T <= 87)
        return HI + ((RH - 85) / 10) * ((87 - T) / 5);
    return HI;
}

float HeatIndexF(float T, float RH)
{
    if (T <= 40)
        return T;
    const float simple = SimpleIndex(T, RH);
    if (simple <= 79)
        return simple;
    return static_cast<float>(Adjusted(Regression(T, RH), T, RH));
}

} // namespace

float HeatIndex(float T, float RH, bool IsFahrenheit)
{
    const float fahrenheit = IsFahrenheit ? T : CelsiusToF(T);
    const float index = HeatIndexF(fahrenheit, RH);
    return IsFahrenheit ? index : FahrenheitToC(index);
}

float CelsiusToF(float T)
{
    return static_cast<float>(T * 1.8 + 32);
}

float FahrenheitToC(float T)
{
    return static_cast<float>((T - 32.0) * 0.555555555555556);
}

} // namespace mHeatIndex
