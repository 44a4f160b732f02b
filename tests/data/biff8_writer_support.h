#pragma once
// A small writer of Excel 97 workbooks (BIFF8 in an OLE2 compound file) for
// test fixtures: text cells (shared strings or inline), numbers (as NUMBER
// or RK records), dates, date-times and times (numbers with a date format),
// blank cells, several sheets, and a password mark. Checked once against a
// workbook written by a real spreadsheet program (tests/fixtures/data).

#include <string>
#include <string_view>
#include <vector>

namespace testxls {

struct XlsCell {
    enum class Kind { Text, InlineText, Number, Rk, Date, DateTime, Time, Blank };
    unsigned row = 0;     // 0-based: row 0 is Excel's row 1
    unsigned column = 0;  // 0 = A
    Kind kind = Kind::Blank;
    std::string text;     // UTF-8, for Text and InlineText
    double number = 0;    // for numbers; days since 30 Dec 1899 for dates and times
};

struct XlsSheet {
    std::string name = "Sheet1";
    std::vector<XlsCell> cells;
};

XlsCell Text(unsigned row, unsigned column, std::string text);
XlsCell InlineText(unsigned row, unsigned column, std::string text);
XlsCell Number(unsigned row, unsigned column, double value);
XlsCell Rk(unsigned row, unsigned column, double value);  // integers or hundredths
XlsCell Date(unsigned row, unsigned column, double days);
XlsCell DateTime(unsigned row, unsigned column, double days);
XlsCell Time(unsigned row, unsigned column, double dayFraction);
XlsCell Blank(unsigned row, unsigned column);

struct WorkbookOptions {
    bool passwordProtected = false;  // writes a FILEPASS record
};

// The bytes of an .xls file holding the sheets in order.
std::string Biff8Workbook(const std::vector<XlsSheet>& sheets, const WorkbookOptions& options = {});

// An OLE2 compound file (version 3, 512-byte sectors) with one stream,
// "Workbook"; the stream is padded to 4096 bytes so that it needs no
// mini stream.
std::string CompoundFile(std::string_view workbookStream);

// The cells of the usual test workbook: A1 "nummer" and its header row,
// then one row per reading with number, "date time" text, temperature and
// humidity texts as given.
struct XlsRow {
    std::string stamp;
    std::string temperature;
    std::string humidity;
};
XlsSheet ReadingsSheet(const std::vector<XlsRow>& rows, std::string header = "nummer");

} // namespace testxls
