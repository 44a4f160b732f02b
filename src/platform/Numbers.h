#pragma once
// Number helpers with classic Basic semantics, independent of the C locale
// ("." is the decimal point in every parse and format unless a caller says
// otherwise).

#include <cstdint>
#include <string>
#include <string_view>

namespace vb {

// The leading number of a text: blanks, tabs and line feeds are skipped
// anywhere in it, "." is the decimal point, an optional exponent ("E"/"D"),
// "&H" hex and "&O" octal prefixes; 0 when there is none ("12abc" is 12).
// As in Basic, a hex or octal value that fits 16 bits is a 16-bit integer
// and one that fits 32 bits a 32-bit integer ("&HFFFF" is -1). A number past
// the double range is infinite (Basic raises an overflow there).
double Val(std::string_view s);

// Round half to even ("banker's rounding") to the nearest integer and
// saturate at the type's range (Basic raises an overflow there). NaN is 0.
std::int16_t CInt(double value);
std::int32_t CLng(double value);
// Basic Int: the largest integer not above the value (Int(-1.5) is -2).
double Int(double value);
// Basic Fix: the integer part, toward zero.
double Fix(double value);

// Basic Format for the numeric patterns: "0", "00", "0.0", "0.00", "#0.0",
// "##0.0%", "#0%", "###,###,###,###", "#,##0" and the like: digit
// placeholders "0" and "#", one decimal point, grouping by "," in the
// integer part, a trailing "%" (value times 100), literal text around them.
// Rounds half away from zero like Basic, on the value's 15 significant
// decimal digits (0.15 with "0.0" is "0.2"). decimalPoint and groupSeparator
// are the characters written for "." and ",". Unlike Basic, a value that
// rounds to zero has no minus sign ("0.0", not "-0.0"), and a result that
// would show no digit at all shows "0" (Format(0, "###,###") is "0", not "").
// An empty pattern gives NumberText with decimalPoint.
std::string Format(double value, std::string_view pattern,
                   char decimalPoint = '.', char groupSeparator = ',');

// Basic Str$/CStr of a number in the "." form: shortest text that reads back
// to the same single or double value ("1.5", "-0.25", "100").
std::string NumberText(double value);

} // namespace vb
