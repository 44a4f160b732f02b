#include "data/XlsImport.h"

#include <algorithm>
#include <freexl.h>

#include "data/ChartData.h"
#include "data/ImportFields.h"
#include "data/XlsSheetReader.h"
#include "platform/Numbers.h"
#include "platform/Text.h"

namespace data {

namespace {

constexpr unsigned kRowsPerProgressStep = 10;
enum Column { A = 0, B = 1, C = 2, D = 3 };

// The cell as the sheet shows it: numbers as numbers, the text of texts,
// dates and times as ISO texts ("2023-02-01 14:30:00").
std::string CellText(const xls::Cell& cell)
{
    if (cell.type == FREEXL_CELL_INT || cell.type == FREEXL_CELL_DOUBLE)
        return vb::NumberText(cell.number);
    return cell.text;
}

// Numbers stay numbers; a text is read with either decimal separator.
float CellNumber(const xls::Cell& cell, std::string& scratch)
{
    if (cell.type == FREEXL_CELL_INT || cell.type == FREEXL_CELL_DOUBLE)
        return ToSingle(cell.number);
    return DecimalFieldValue(cell.text, scratch);
}

int MessageOf(xls::Trouble trouble)
{
    switch (trouble) {
    case xls::Trouble::Missing: return msg::FileMissing;
    case xls::Trouble::NotWorkbook: return msg::XlsNotWorkbook;
    case xls::Trouble::Damaged: return msg::XlsDamaged;
    case xls::Trouble::PasswordProtected: return msg::XlsPasswordProtected;
    case xls::Trouble::NoSheet: return msg::XlsNoSheet;
    case xls::Trouble::TooLarge: return msg::XlsTooLarge;
    case xls::Trouble::Stalled: return msg::XlsReaderStalled;
    case xls::Trouble::Stopped:  // with the signal or limit that stopped the reader
    case xls::Trouble::Reader: break;
    }
    return msg::XlsReaderFailed;  // with the system's words
}

DataError NotARezWorkbook(const std::string& file, int item, std::vector<std::string> args = {})
{
    DataError error{MessageList::strMsg, item, file};
    error.args = std::move(args);
    return error;
}

// Starts the sheet: a child on the file, or a stream already open.
using SheetOpener = std::function<bool(xls::SheetReader&, std::string& failure)>;

class XlsReader {
public:
    XlsReader(const vb::RegionalFormat& region, const ProgressSink& progress, const std::string& fileName,
              std::function<bool()> keepReading)
        : parser_(region), progress_(progress), fileName_(fileName), keepReading_(std::move(keepReading))
    {
    }

    Result<ImportedSeries> Read(const SheetOpener& open);

private:
    bool ReadStamp(const xls::Cell& cell, unsigned excelRow);
    // Every tenth row: the part of the sheet's rows read.
    void Progress(unsigned excelRow, unsigned rows) const;
    DataError Failed(const xls::SheetReader& sheet, std::string failure) const
    {
        DataError error{MessageList::strMsg, MessageOf(sheet.WhatFailed()), fileName_, failure};
        error.args = {error.item == msg::FileMissing ? fileName_ : std::move(failure)};
        error.cancelled = sheet.Cancelled();
        return error;
    }

    DateTextParser parser_;
    const ProgressSink& progress_;
    const std::string& fileName_;
    std::function<bool()> keepReading_;
    vb::OleDate datePart_ = 0;  // kept from row to row
    double timePart_ = 0;
    std::string scratch_;
    std::optional<DataError> error_;
};

Result<ImportedSeries> XlsReader::Read(const SheetOpener& open)
{
    xls::SheetReader sheet(keepReading_);
    std::string failure;
    if (!open(sheet, failure))
        return Failed(sheet, failure);
    xls::Row row;
    if (!sheet.Next(row, failure))
        return failure.empty() ? NotARezWorkbook(fileName_, msg::XlsSheetEmpty) : Failed(sheet, failure);
    if (text::ToLower(CellText(row[A])) != "nummer")
        return NotARezWorkbook(fileName_, msg::NoRezExcel);

    ImportedSeries series;
    for (unsigned excelRow = 2; sheet.Next(row, failure); ++excelRow) {
        if (text::TrimBlanks(CellText(row[A])).empty())
            break;
        if (!ReadStamp(row[B], excelRow))
            return *error_;
        // A sheet has far fewer rows than a chart takes; the limit holds
        // for every import all the same.
        if (series.ImpCount() == kMaxChartReadings)
            return TooManyReadings(fileName_, series.ImpCount() + 1);
        series.Add(JoinDateTime(datePart_, timePart_), CellNumber(row[C], scratch_), CellNumber(row[D], scratch_));
        Progress(excelRow, sheet.Rows());
    }
    if (!failure.empty())
        return Failed(sheet, failure);
    if (series.ImpCount() == 0)
        return DataError{MessageList::strMsg, msg::NoReadingsFound, fileName_};
    return series;
}

// B holds date and time separated by a blank; a B without a blank (a date
// only, or nothing) keeps the date and time of the row before.
bool XlsReader::ReadStamp(const xls::Cell& cell, unsigned excelRow)
{
    const std::string stamp = CellText(cell);
    const std::size_t blank = stamp.find(' ');
    if (blank == std::string::npos)
        return true;
    const auto date = parser_.Date(std::string_view(stamp).substr(0, blank));
    const auto time = parser_.Time(std::string_view(stamp).substr(blank + 1));
    if (!date || !time) {
        error_ = NotARezWorkbook(fileName_, msg::XlsDateTimeUnreadable,
                                 {std::to_string(excelRow), stamp.substr(0, 40)});
        return false;
    }
    datePart_ = *date;
    timePart_ = *time;
    return true;
}

void XlsReader::Progress(unsigned excelRow, unsigned rows) const
{
    if (excelRow % kRowsPerProgressStep != 0 || !progress_)
        return;
    progress_(excelRow, std::max(rows, excelRow));
}

} // namespace

Result<ImportedSeries> ReadXLS(const std::string& FileName, const vb::RegionalFormat& region,
                               const ProgressSink& progress, std::function<bool()> keepReading)
{
    XlsReader reader(region, progress, FileName, std::move(keepReading));
    return reader.Read([&](xls::SheetReader& sheet, std::string& failure) { return sheet.Open(FileName, failure); });
}

Result<ImportedSeries> ReadXlsCellStream(int fd, const std::string& FileName, const vb::RegionalFormat& region)
{
    const ProgressSink noProgress;  // the reader keeps a reference: it must outlive it
    XlsReader reader(region, noProgress, FileName, {});
    return reader.Read([fd](xls::SheetReader& sheet, std::string& failure) { return sheet.OpenStream(fd, failure); });
}

} // namespace data
