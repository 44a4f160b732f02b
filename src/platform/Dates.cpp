#include "platform/Dates.h"

// Placeholder implementation of the two constructors the seams need; the full
// date helpers follow.

namespace vb {

namespace {
// Days from 1 Jan 1970 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}
constexpr long long kOleEpochFrom1970 = -25569; // 30 Dec 1899
} // namespace

OleDate DateSerial(int year, int month, int day)
{
    if (year >= 0 && year < 30) year += 2000;
    else if (year >= 30 && year < 100) year += 1900;
    long long m0 = static_cast<long long>(month) - 1;
    long long y = year + (m0 >= 0 ? m0 / 12 : (m0 - 11) / 12);
    m0 -= (y - year) * 12;
    const long long days = DaysFromCivil(y, static_cast<unsigned>(m0 + 1), 1) - kOleEpochFrom1970;
    return static_cast<double>(days + day - 1);
}

double TimeSerial(int hour, int minute, int second)
{
    return (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

} // namespace vb
