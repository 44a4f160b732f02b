/*
 * Basic-style number conversions. Val removes blanks and then reads either an &H/&O radix literal
 * or a decimal with an optional E or D exponent. CInt and CLng round half to even and clamp to
 * their range. Format parses a pattern, turns the absolute value into DecimalDigits (a digit
 * string plus a point position) at 15 significant digits, rounds it to the pattern's decimals and
 * assembles sign, prefix, grouped integer, fraction and suffix. NumberText writes the shortest
 * digits that read back to the value, in exponent form outside 1E-05 to below 1E+15.
 */
#include "platform/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace vb {

namespace {

// ---- Val -------------------------------------------------------------------

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int RadixDigit(char c, int radix)
{
    // The radix itself serves as the invalid marker: '8' in octal gives 8, which is not below 8,
    // so the result is -1.
    int digit = radix; // invalid
    if (IsDigit(c)) digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    return digit < radix ? digit : -1;
}

// "&H..." and "&O..." (or "&" and octal digits), as Basic reads them: a
// value that fits 16 bits is a 16-bit integer and one that fits 32 bits a
// 32-bit integer, so "&HFFFF" is -1.
double RadixValue(std::string_view s)
{
    // Octal is the default, so "&17" reads as 15.
    int radix = 8;
    if (!s.empty() && (s[0] == 'H' || s[0] == 'h')) {
        radix = 16;
        s.remove_prefix(1);
    } else if (!s.empty() && (s[0] == 'O' || s[0] == 'o')) {
        s.remove_prefix(1);
    }
    double big = 0;        // exact only while it fits 53 bits; fine beyond 32
    std::uint64_t value = 0;
    for (const char c : s) {
        const int digit = RadixDigit(c, radix);
        // Reading stops at the first invalid digit: "&H1G" is 1.
        if (digit < 0)
            break;
        big = big * radix + digit;
        // value may wrap modulo 2^64 for long inputs, but it is used only when big fits 32 bits.
        value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(digit);
    }
    // "&HFFFF": big is 65535, and the 16-bit reinterpretation gives -1. "&H10000" is 65536 and
    // becomes a 32-bit integer.
    if (big <= 0xFFFF)
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    if (big <= 0xFFFFFFFFu)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return big;
}

std::size_t SkipDigits(std::string_view s, std::size_t pos)
{
    while (pos < s.size() && IsDigit(s[pos]))
        ++pos;
    return pos;
}

// The power of ten just above the leading significant digit of
// "intDigits.fracDigits" (2 for "12.5", -1 for "0.03").
long long DecimalMagnitude(std::string_view intDigits, std::string_view fracDigits)
{
    // "0012" gives 2 (first non-zero digit at index 2, size 4).
    const std::size_t firstInt = intDigits.find_first_not_of('0');
    if (firstInt != std::string_view::npos)
        return static_cast<long long>(intDigits.size() - firstInt);
    const std::size_t firstFrac = fracDigits.find_first_not_of('0');
    // For "0.03", fracDigits "03" has its first non-zero digit at 1, giving -1. All zeros give 0.
    return firstFrac == std::string_view::npos ? 0 : -static_cast<long long>(firstFrac);
}

// A decimal number at the start of s (no blanks in it any more).
double DecimalValue(std::string_view s)
{
    std::size_t pos = 0;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-'))
        negative = s[pos++] == '-';
    const std::size_t intStart = pos;
    pos = SkipDigits(s, pos);
    const std::string_view intDigits = s.substr(intStart, pos - intStart);
    std::string_view fracDigits;
    if (pos < s.size() && s[pos] == '.') {
        const std::size_t fracStart = ++pos;
        pos = SkipDigits(s, pos);
        fracDigits = s.substr(fracStart, pos - fracStart);
    }
    // "", "-", "." and text without digits all read as 0.
    if (intDigits.empty() && fracDigits.empty())
        return 0;
    std::string exponent;
    long long exponentValue = 0;
    // D marks an exponent just as E does: "1D3" is 1000.
    if (pos < s.size() && (s[pos] == 'E' || s[pos] == 'e' || s[pos] == 'D' || s[pos] == 'd')) {
        std::size_t expPos = pos + 1;
        bool expNegative = false;
        if (expPos < s.size() && (s[expPos] == '+' || s[expPos] == '-'))
            expNegative = s[expPos++] == '-';
        const std::size_t expEnd = SkipDigits(s, expPos);
        // An exponent letter without digits is ignored: "1E" is 1.
        if (expEnd > expPos) {
            const std::string_view digits = s.substr(expPos, expEnd - expPos);
            exponent = (expNegative ? "e-" : "e") + std::string(digits);
            for (const char c : digits)
                exponentValue = std::min(exponentValue * 10 + (c - '0'), 1'000'000'000LL);
            if (expNegative)
                exponentValue = -exponentValue;
        }
    }
    // Rebuilt as "int.frac[exponent]" so from_chars always sees digits on both sides of the point:
    // "-.5e2" becomes "0.5e2", which is 50 and is negated afterwards.
    const std::string text = (intDigits.empty() ? std::string("0") : std::string(intDigits)) + "." +
                             (fracDigits.empty() ? std::string("0") : std::string(fracDigits)) + exponent;
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // On out-of-range, from_chars leaves value as it was, so the magnitude decides. "1e400" gives
    // 1+400 > 0, which is infinity; "1e-400" gives 1-400, which is 0.
    if (result.ec == std::errc::result_out_of_range)
        value = DecimalMagnitude(intDigits, fracDigits) + exponentValue > 0 ? std::numeric_limits<double>::infinity()
                                                                          : 0.0;
    return negative ? -value : value;
}

// ---- Format -----------------------------------------------------------------

// A number pattern split into what Format needs.
struct NumberPattern {
    std::string prefix;     // literal text before the digits
    std::string suffix;     // literal text after them (and any met inside)
    int intPlaceholders = 0;
    int intMin = 0;         // digits shown at least (the "0" placeholders)
    bool grouping = false;
    bool hasPoint = false;
    int fracMin = 0;
    int fracMax = 0;
    bool percent = false;
    bool hasDigits = false; // any placeholder or decimal point at all
};

NumberPattern ParseNumberPattern(std::string_view pattern)
{
    NumberPattern p;
    int firstIntZero = -1;
    // Literal text before the first placeholder or point goes to the prefix, and everything after
    // goes to the suffix.
    const auto literal = [&](std::string_view text) { (p.hasDigits ? p.suffix : p.prefix).append(text); };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // An unclosed quote takes the rest of the pattern as literal text.
        if (c == '"') {
            const std::size_t close = pattern.find('"', i + 1);
            const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
            literal(pattern.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '\\') {
            if (i + 1 < pattern.size())
                literal(pattern.substr(++i, 1));
        } else if ((c == '0' || c == '#') && !p.hasPoint) {
            // Every placeholder from the first '0' on is a required digit: "#0#" has 3
            // placeholders and its first zero at index 1, so intMin is 2.
            if (c == '0' && firstIntZero < 0)
                firstIntZero = p.intPlaceholders;
            ++p.intPlaceholders;
            p.hasDigits = true;
        } else if (c == '0' || c == '#') {
            ++p.fracMax;
            // fracMin is the position of the last '0' after the point: ".0##" gives 1 and ".0#0"
            // gives 3.
            if (c == '0')
                p.fracMin = p.fracMax;
        } else if (c == '.' && !p.hasPoint) {
            p.hasPoint = p.hasDigits = true;
        } else if (c == ',' && p.intPlaceholders > 0 && !p.hasPoint) {
            // A comma counts as grouping only after an integer placeholder and before the point;
            // anywhere else it falls through as literal text.
            p.grouping = true;
        } else {
            if (c == '%')
                p.percent = true;
            literal(pattern.substr(i, 1));
        }
    }
    if (firstIntZero >= 0)
        p.intMin = p.intPlaceholders - firstIntZero;
    return p;
}

// The decimal digits of a non-negative value: 0.digits x 10^pointPos, i.e.
// pointPos digits stand before the decimal point. Taken to 15 significant
// digits first, as Basic does, so that 0.15 is "0.15" and rounds up.
struct DecimalDigits {
    std::string digits;
    int pointPos = 0;
};

DecimalDigits ToDecimalDigits(double value)
{
    DecimalDigits d;
    if (value == 0)
        return d;
    char buffer[64];
    // 14 digits after the point in scientific form make 15 significant digits.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    // The point is dropped: "1.50000000000000e+02" gives digits "150000000000000", exponent 2 and
    // pointPos 3.
    d.digits = std::string(1, text[0]) + std::string(text.substr(2, e - 2));
    int exponent = 0;
    // The '+' is skipped because from_chars does not accept a leading plus sign.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);
    d.pointPos = exponent + 1;
    return d;
}

// Keeps `decimals` digits after the point, rounding half away from zero.
void RoundDigits(DecimalDigits& d, int decimals)
{
    // keep counts the digits to retain: pointPos 1 with 2 decimals keeps 3.
    const long keep = static_cast<long>(d.pointPos) + decimals;
    if (keep >= static_cast<long>(d.digits.size()))
        return;
    // keep 0 still rounds: 0.006 to 2 decimals has pointPos -2 and keep 0, and '6' rounds up to
    // digits "1" with pointPos -1, which is 0.01. keep below 0 (0.0004) gives zero.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool roundUp = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (!roundUp)
        return;
    std::size_t i = d.digits.size();
    // Carry: "199" becomes "200"; "999" becomes "1000" with pointPos one higher.
    while (i > 0 && d.digits[i - 1] == '9')
        d.digits[--i] = '0';
    if (i == 0) {
        d.digits.insert(d.digits.begin(), '1');
        ++d.pointPos;
    } else {
        ++d.digits[i - 1];
    }
}

std::string IntegerPart(const DecimalDigits& d)
{
    if (d.pointPos <= 0)
        return {};
    std::string part = d.digits.substr(0, static_cast<std::size_t>(d.pointPos));
    // Missing integer digits are zeros: digits "12" with pointPos 4 give "1200". Leading zeros are
    // then stripped, and a zero integer part is empty.
    part.resize(static_cast<std::size_t>(d.pointPos), '0');
    const std::size_t first = part.find_first_not_of('0');
    return first == std::string::npos ? std::string() : part.substr(first);
}

std::string FractionPart(const DecimalDigits& d, int count)
{
    std::string part;
    for (int i = 0; i < count; ++i) {
        const long index = static_cast<long>(d.pointPos) + i;
        // Places before the first digit or past the last are zeros: digits "5", pointPos -1 and
        // count 3 give "050".
        part += index >= 0 && index < static_cast<long>(d.digits.size()) ? d.digits[static_cast<std::size_t>(index)] : '0';
    }
    return part;
}

std::string Grouped(const std::string& digits, char separator)
{
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes wherever the digits still to come are a multiple of three: "1234567"
        // becomes "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

std::string NonFiniteText(double value)
{
    if (std::isnan(value))
        return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

// Shortest digits that read back to the value (as a float when the value is
// one, so a single-precision 23.4 is "23.4", not "23.3999996185303").
DecimalDigits ShortestDigits(double value)
{
    char buffer[64];
    const float single = static_cast<float>(value);
    // If the value survives a round trip through float, float's shortest digits are used.
    const auto result = static_cast<double>(single) == value
                            ? std::to_chars(buffer, buffer + sizeof buffer, single, std::chars_format::scientific)
                            : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    DecimalDigits d;
    // A single digit prints as "5e+00" with no point, so e is 1 and no fraction digits follow.
    d.digits = std::string(1, text[0]) + (e > 2 ? std::string(text.substr(2, e - 2)) : std::string());
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);
    d.pointPos = exponent + 1;
    return d;
}

} // namespace

double Val(std::string_view s)
{
    std::string compact;
    compact.reserve(s.size());
    // Blanks anywhere are dropped: "1 000" reads as 1000.
    for (const char c : s)
        if (c != ' ' && c != '\t' && c != '\n')
            compact += c;
    if (!compact.empty() && compact[0] == '&')
        return RadixValue(std::string_view(compact).substr(1));
    return DecimalValue(compact);
}

namespace {
template <typename Int>
Int RoundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    // Under the default rounding mode nearbyint rounds halves to even: 2.5 becomes 2 and 3.5
    // becomes 4.
    const double rounded = std::nearbyint(value);
    // Out-of-range values and infinities clamp: CInt(40000) is 32767.
    if (rounded >= static_cast<double>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    return static_cast<Int>(rounded);
}
} // namespace

std::int16_t CInt(double value) { return RoundHalfEven<std::int16_t>(value); }
std::int32_t CLng(double value) { return RoundHalfEven<std::int32_t>(value); }
// Int floors and Fix truncates: for -1.5, Int gives -2 and Fix gives -1.
double Int(double value) { return std::floor(value); }
double Fix(double value) { return std::trunc(value); }

std::string Format(double value, std::string_view pattern, char decimalPoint, char groupSeparator)
{
    const NumberPattern p = ParseNumberPattern(pattern);
    if (!p.hasDigits) {
        // A non-empty pattern without placeholders or a point yields only its literal text and
        // ignores the value; an empty pattern yields the general form with the decimal point
        // replaced.
        if (!pattern.empty())
            return p.prefix;
        std::string general = NumberText(value);
        for (char& c : general)
            if (c == '.')
                c = decimalPoint;
        return general;
    }
    // The percent scaling comes before rounding, so 0.125 with "0%" is 12.5 and rounds to 13.
    const double scaled = p.percent ? value * 100 : value;
    if (!std::isfinite(scaled))
        return NonFiniteText(scaled);
    DecimalDigits d = ToDecimalDigits(std::fabs(scaled));
    // 2.345 with "0.00": digits "234500000000000", pointPos 1, keep 3, next digit '5', giving
    // "235", which is 2.35.
    RoundDigits(d, p.fracMax);
    std::string integer = IntegerPart(d);
    std::string fraction = FractionPart(d, p.fracMax);
    // Zero is detected before padding, so -0.001 with "0.00" shows "0.00" without a minus sign.
    const bool isZero = integer.empty() && fraction.find_first_not_of('0') == std::string::npos;
    if (static_cast<int>(integer.size()) < p.intMin)
        integer.insert(0, static_cast<std::size_t>(p.intMin) - integer.size(), '0');
    // Trailing zeros are trimmed down to fracMin: 1.5 with "0.0#" has fraction "50", which becomes
    // "5", giving "1.5".
    while (static_cast<int>(fraction.size()) > p.fracMin && fraction.back() == '0')
        fraction.pop_back();
    // Basic writes nothing at all for 0 with "#" placeholders only; a count
    // of 0 readings must still read "0".
    if (integer.empty() && fraction.empty())
        integer = "0";
    if (p.grouping)
        integer = Grouped(integer, groupSeparator);
    std::string out;
    if (scaled < 0 && !isZero)
        out += '-';
    out += p.prefix;
    out += integer;
    if (p.hasPoint) {
        out += decimalPoint;
        out += fraction;
    }
    out += p.suffix;
    return out;
}

std::string NumberText(double value)
{
    if (!std::isfinite(value))
        return NonFiniteText(value);
    if (value == 0)
        return "0";
    const DecimalDigits d = ShortestDigits(std::fabs(value));
    const int exponent = d.pointPos - 1;
    std::string out = value < 0 ? "-" : "";
    // 1.5e20 is "1.5E+20" and 1e-5 is "1E-05"; the exponent always has at least two digits.
    if (exponent <= -5 || exponent >= 15) {
        out += d.digits[0];
        if (d.digits.size() > 1)
            out += "." + d.digits.substr(1);
        const int magnitude = exponent < 0 ? -exponent : exponent;
        out += exponent < 0 ? "E-" : "E+";
        if (magnitude < 10)
            out += '0';
        out += std::to_string(magnitude);
        return out;
    }
    if (d.pointPos <= 0)
        return out + "0." + std::string(static_cast<std::size_t>(-d.pointPos), '0') + d.digits;
    std::string integer = d.digits.substr(0, std::min<std::size_t>(d.digits.size(), static_cast<std::size_t>(d.pointPos)));
    // Integers longer than their digits are padded: 1e14 has digits "1" and pointPos 15, giving
    // fifteen digits.
    integer.resize(static_cast<std::size_t>(d.pointPos), '0');
    out += integer;
    if (d.digits.size() > static_cast<std::size_t>(d.pointPos))
        out += "." + d.digits.substr(static_cast<std::size_t>(d.pointPos));
    return out;
}

} // namespace vb
