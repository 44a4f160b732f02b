#pragma once
// Reading the fields of an imported reading (CSV lines, workbook cells): the
// date and the time of day in the user's regional order, and numbers with
// either decimal separator. Independent of the C locale.

#include <optional>
#include <string>
#include <string_view>

#include "platform/Dates.h"

namespace data {

// Parses date texts and time texts the way the program's own exports write
// them in a region, and ISO dates ("2023-02-01") everywhere.
//
// Dates: three numbers separated by any of " ./-," : year first when the
// first number has more than two digits; else in the order of the region's
// short date pattern when they are separated by the region's own date
// separator, and day, month, year when they are not (a file written under
// other regional settings; month, day, year once the caller says so). A
// month may also be written as a month name,
// and a leading day name is skipped; names are the region's, or English or
// German ones (with or without an abbreviation's point). A year of
// one or two digits is taken as Basic does (0-29 = 2000s, 30-99 = 1900s).
// Times: hour and minute, optionally seconds, separated by ":" or the
// region's time separator, optionally followed by an AM/PM designator (the
// region's or "AM"/"PM"/"A"/"P"); a lone hour needs the designator.
// Impossible dates and times (31.02., 24:00) are refused.
class DateTextParser {
public:
    explicit DateTextParser(const vb::RegionalFormat& region);

    std::optional<vb::OleDate> Date(std::string_view text) const;  // the day, time 0
    // Dates of another region's numbers are read month first from now on
    // ("12/31/2026").
    void ReadForeignDatesMonthFirst() { foreignMonthFirst_ = true; }
    // The text is such a date that reads month first, and only so.
    bool ReadsOnlyMonthFirst(std::string_view text) const;
    std::optional<double> Time(std::string_view text) const;       // fraction of a day

private:
    struct Token;
    std::optional<vb::OleDate> DateInOrder(std::string_view text, bool foreignMonthFirst) const;
    bool IsMonthName(std::string_view word, int& month) const;
    bool IsDayName(std::string_view word) const;
    int Designator(std::string_view word) const;  // 0 none, 1 AM, 2 PM, -1 not one

    vb::RegionalFormat region_;
    std::string dateSeparators_ = " ./-,";
    std::string timeSeparators_ = " :.";
    // Positions (0..2) of day, month and year in the short date pattern,
    // and the separator it writes between numbers (0: it writes names).
    int dayPos_ = 1, monthPos_ = 0, yearPos_ = 2;
    char regionSeparator_ = 0;
    bool foreignMonthFirst_ = false;
};

// A date value made of a day and a time of day. Before 30 Dec 1899 the day
// count is negative while the time still counts forward, so the time is
// subtracted there.
vb::OleDate JoinDateTime(vb::OleDate day, double timeOfDay);

// A number field in either notation: every "," is read as the decimal
// point, then the leading number is taken as Basic's Val does (blanks
// skipped, 0 when there is none). scratch is reused between calls so that a
// long import does not allocate per field.
float DecimalFieldValue(std::string_view field, std::string& scratch);

// Values of Basic's Single range become infinite instead of undefined.
float ToSingle(double value);

} // namespace data
