#include "data/ImportFields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/Numbers.h"
#include "platform/Text.h"

namespace data {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Letters of a month or day name: ASCII letters and every byte of a UTF-8
// sequence ("März").
bool IsWordByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0x80;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// The order of day, month and year in a Basic date pattern ("dd.mm.yyyy",
// "m/d/yyyy", "yyyy-mm-dd"); quoted literals are skipped. numericMonth
// tells whether the month is written as a number ("m", "mm") or a name.
void DateOrder(std::string_view pattern, int& dayPos, int& monthPos, int& yearPos, bool& numericMonth)
{
    int next = 0;
    int d = -1, m = -1, y = -1;
    bool quoted = false;
    for (std::size_t i = 0; i < pattern.size() && next < 3; ++i) {
        const char c = static_cast<char>(pattern[i] | 0x20);
        if (pattern[i] == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == 'd' && d < 0) {
            // "ddd"/"dddd" is a day name, not the day of the month.
            std::size_t run = 1;
            while (i + run < pattern.size() && (pattern[i + run] | 0x20) == 'd')
                ++run;
            if (run <= 2)
                d = next++;
            i += run - 1;
        } else if (c == 'm' && m < 0) {
            m = next++;
            std::size_t run = 1;
            while (i + run < pattern.size() && (pattern[i + run] | 0x20) == 'm')
                ++run;
            numericMonth = run <= 2;
        } else if (c == 'y' && y < 0) {
            y = next++;
        }
        if (c == 'd' || c == 'm' || c == 'y')
            while (i + 1 < pattern.size() && (pattern[i + 1] | 0x20) == c)
                ++i;
    }
    if (d >= 0 && m >= 0 && y >= 0) {
        dayPos = d;
        monthPos = m;
        yearPos = y;
    }
}

} // namespace

struct DateTextParser::Token {
    enum Kind { Number, Word } kind = Number;
    std::string_view text;
    int value = 0;     // of a number
    char before = 0;   // the last separator before it (0: none)
};

namespace {

// Splits a text into numbers and words; every other byte separates them.
// Returns false when there are more than maxTokens tokens or a number has
// more than four digits (no date or time field has such a number).
template <class TokenT, std::size_t N>
bool Tokenize(std::string_view text, std::string_view separators, std::array<TokenT, N>& tokens,
              std::size_t& count)
{
    count = 0;
    std::size_t i = 0;
    char separator = 0;
    while (i < text.size()) {
        const char c = text[i];
        std::size_t end = i;
        TokenT token;
        token.before = separator;
        if (IsDigit(c)) {
            while (end < text.size() && IsDigit(text[end]))
                ++end;
            if (end - i > 4)
                return false;
            token.kind = TokenT::Number;
            for (std::size_t k = i; k < end; ++k)
                token.value = token.value * 10 + (text[k] - '0');
        } else if (IsWordByte(c)) {
            while (end < text.size() && IsWordByte(text[end]))
                ++end;
            token.kind = TokenT::Word;
        } else {
            if (std::find(separators.begin(), separators.end(), c) == separators.end())
                return false;
            separator = c;
            ++i;
            continue;
        }
        if (count == N)
            return false;
        token.text = text.substr(i, end - i);
        tokens[count++] = token;
        separator = 0;
        i = end;
    }
    return true;
}

} // namespace

DateTextParser::DateTextParser(const vb::RegionalFormat& region) : region_(region)
{
    // A region with an unusual separator ("2023 02 01" is already covered)
    // adds it to the usual ones.
    bool numericMonth = true;
    DateOrder(region.shortDatePattern, dayPos_, monthPos_, yearPos_, numericMonth);
    if (region.dateSeparator.size() == 1) {
        dateSeparators_ += region.dateSeparator;
        // A region that writes month names gives no order for numbers.
        if (numericMonth)
            regionSeparator_ = region.dateSeparator.front();
    }
    if (region.timeSeparator.size() == 1)
        timeSeparators_ += region.timeSeparator;
}

namespace {

// A name as a date text shows it between separators: without the point
// some regions write after an abbreviation ("déc.").
bool IsName(std::string_view word, std::string_view name)
{
    if (name.ends_with('.'))
        name.remove_suffix(1);
    return !name.empty() && text::EqualsNoCase(word, name);
}

// The regions whose names a date text may carry besides the user's: a file
// exported without regional settings (English names) or in the program's
// other language (German ones) moves between machines.
const std::array<vb::RegionalFormat, 2>& OtherRegions()
{
    static const std::array<vb::RegionalFormat, 2> regions{vb::RegionalFormat::English(),
                                                           vb::RegionalFormat::German()};
    return regions;
}

int MonthOfName(std::string_view word, const vb::RegionalFormat& region)
{
    for (std::size_t i = 0; i < 12; ++i)
        if (IsName(word, region.monthNames[i]) || IsName(word, region.abbrMonthNames[i]))
            return static_cast<int>(i) + 1;
    return 0;
}

bool IsDayOfRegion(std::string_view word, const vb::RegionalFormat& region)
{
    for (std::size_t i = 0; i < 7; ++i)
        if (IsName(word, region.dayNames[i]) || IsName(word, region.abbrDayNames[i]))
            return true;
    return false;
}

} // namespace

bool DateTextParser::IsMonthName(std::string_view word, int& month) const
{
    month = MonthOfName(word, region_);
    for (const vb::RegionalFormat& other : OtherRegions())
        if (month == 0)
            month = MonthOfName(word, other);
    return month != 0;
}

bool DateTextParser::IsDayName(std::string_view word) const
{
    if (IsDayOfRegion(word, region_))
        return true;
    for (const vb::RegionalFormat& other : OtherRegions())
        if (IsDayOfRegion(word, other))
            return true;
    return false;
}

std::optional<vb::OleDate> DateTextParser::Date(std::string_view text) const
{
    return DateInOrder(text, foreignMonthFirst_);
}

bool DateTextParser::ReadsOnlyMonthFirst(std::string_view text) const
{
    return !DateInOrder(text, false) && DateInOrder(text, true);
}

std::optional<vb::OleDate> DateTextParser::DateInOrder(std::string_view text, bool foreignMonthFirst) const
{
    std::array<Token, 5> tokens;
    std::size_t count = 0;
    if (!Tokenize(text, dateSeparators_, tokens, count))
        return std::nullopt;

    std::array<Token, 3> numbers;
    std::size_t numberCount = 0;
    int namedMonth = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Word) {
            int month = 0;
            if (namedMonth == 0 && IsMonthName(t.text, month))
                namedMonth = month;
            else if (!(i == 0 && IsDayName(t.text)))
                return std::nullopt;
        } else {
            if (numberCount == numbers.size())
                return std::nullopt;
            numbers[numberCount++] = t;
        }
    }

    Token day, month, year;
    if (namedMonth != 0) {
        if (numberCount != 2)
            return std::nullopt;
        const bool yearFirst = numbers[0].text.size() > 2 || yearPos_ < dayPos_;
        day = numbers[yearFirst ? 1 : 0];
        year = numbers[yearFirst ? 0 : 1];
        month.value = namedMonth;
    } else {
        if (numberCount != 3)
            return std::nullopt;
        if (numbers[0].text.size() > 2) {  // ISO: year, month, day
            year = numbers[0];
            month = numbers[1];
            day = numbers[2];
        } else if (numbers[1].before == regionSeparator_) {
            day = numbers[static_cast<std::size_t>(dayPos_)];
            month = numbers[static_cast<std::size_t>(monthPos_)];
            year = numbers[static_cast<std::size_t>(yearPos_)];
        } else {
            // Written in another region: day, month, year, as every region
            // that writes points or dashes does, and most that write
            // slashes; or month first when the caller found the file to
            // be written so.
            day = numbers[foreignMonthFirst ? 1 : 0];
            month = numbers[foreignMonthFirst ? 0 : 1];
            year = numbers[2];
        }
    }

    int y = year.value;
    if (year.text.size() <= 2)
        y += y < 30 ? 2000 : 1900;
    else if (y < 100)
        return std::nullopt;
    if (month.value < 1 || month.value > 12 || day.value < 1 || day.value > DaysInMonth(y, month.value))
        return std::nullopt;
    return vb::DateSerial(y, month.value, day.value);
}

int DateTextParser::Designator(std::string_view word) const
{
    const auto is = [&](std::string_view a) { return !a.empty() && text::EqualsNoCase(word, a); };
    if (is(region_.amDesignator) || is("AM") || is("A"))
        return 1;
    if (is(region_.pmDesignator) || is("PM") || is("P"))
        return 2;
    return -1;
}

std::optional<double> DateTextParser::Time(std::string_view text) const
{
    std::array<Token, 4> tokens;
    std::size_t count = 0;
    if (!Tokenize(text, timeSeparators_, tokens, count) || count == 0)
        return std::nullopt;

    int designator = 0;
    if (tokens[count - 1].kind == Token::Word) {
        designator = Designator(tokens[count - 1].text);
        if (designator < 0)
            return std::nullopt;
        --count;
    }
    if (count == 0 || count > 3 || (count == 1 && designator == 0))
        return std::nullopt;
    std::array<int, 3> hms{0, 0, 0};
    for (std::size_t i = 0; i < count; ++i) {
        if (tokens[i].kind != Token::Number)
            return std::nullopt;
        hms[i] = tokens[i].value;
    }
    int hour = hms[0];
    if (designator != 0) {
        if (hour > 12)
            return std::nullopt;
        hour = hour % 12 + (designator == 2 ? 12 : 0);
    }
    if (hour > 23 || hms[1] > 59 || hms[2] > 59)
        return std::nullopt;
    return vb::TimeSerial(hour, hms[1], hms[2]);
}

vb::OleDate JoinDateTime(vb::OleDate day, double timeOfDay)
{
    return day < 0 ? day - timeOfDay : day + timeOfDay;
}

float ToSingle(double value)
{
    constexpr double maxSingle = std::numeric_limits<float>::max();
    if (value > maxSingle)
        return std::numeric_limits<float>::infinity();
    if (value < -maxSingle)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

namespace {

// The value of a field of the usual form, a sign, digits and at most one
// decimal point or comma ("21,5", "-0.5", "45"), read straight from its
// characters; nullopt for any other form. A decimal number is read to the
// nearest double whichever way its digits are handed over, so this is the
// value Val gives.
std::optional<double> PlainDecimal(std::string_view field)
{
    constexpr std::size_t kLongest = 24;
    if (field.empty() || field.size() > kLongest)
        return std::nullopt;
    char digits[kLongest];
    std::size_t n = 0, i = 0, digitCount = 0;
    bool point = false;
    if (field[0] == '-' || field[0] == '+') {
        if (field[0] == '-')
            digits[n++] = '-';
        ++i;
    }
    for (; i < field.size(); ++i) {
        const char c = field[i];
        if (IsDigit(c)) {
            digits[n++] = c;
            ++digitCount;
        } else if ((c == '.' || c == ',') && !point) {
            digits[n++] = '.';
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (digitCount == 0)
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(digits, digits + n, value);
    if (ec != std::errc() || end != digits + n)
        return std::nullopt;
    return value;
}

} // namespace

float DecimalFieldValue(std::string_view field, std::string& scratch)
{
    if (const std::optional<double> plain = PlainDecimal(field))
        return ToSingle(*plain);
    if (field.find(',') == std::string_view::npos)
        return ToSingle(vb::Val(field));
    scratch.assign(field);
    for (char& c : scratch)
        if (c == ',')
            c = '.';
    return ToSingle(vb::Val(scratch));
}

} // namespace data
