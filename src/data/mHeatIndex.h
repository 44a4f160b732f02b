#pragma once
// The heat index (the US National Weather Service's regression of Rothfusz
// with its two corrections) and the conversions between °C and °F, in
// single precision.

namespace mHeatIndex {

// T and the result are in °F when IsFahrenheit is true, else in °C.
float HeatIndex(float T, float RH, bool IsFahrenheit);
float CelsiusToF(float T);
float FahrenheitToC(float T);

} // namespace mHeatIndex
