#pragma once
// Humidity values derived from a reading's temperature and relative
// humidity with the Magnus formula, in single precision: saturation vapour
// pressure, vapour pressure, dew point and absolute humidity.
//
// Over water (T >= 0 °C) the coefficients are a = 7.5, b = 237.3, over ice
// (T < 0 °C) a = 7.6, b = 240.7. A relative humidity of 0 or less has no dew
// point: TauPunkt returns NaN then, which callers test with std::isnan.

namespace mTaupunkt {

float SattDampfDruck(float T);          // hPa
float DampfDruck(float T, float RH);    // hPa
float TauPunkt(float T, float RH);      // °C; NaN for RH <= 0
float AbsFeuchte(float T, float RH);    // g/m³
float TempKelvin(float T);              // K

} // namespace mTaupunkt
