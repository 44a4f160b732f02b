#pragma once
// Reading an Excel workbook (.xls, BIFF5/BIFF8) of the layout that older
// versions of the program exported into an imported series: on the first
// sheet, A1 holds "nummer" (any case) and each row from 2 on holds the
// reading number (A), date and time as one text (B), temperature (C) and
// relative humidity (D); the first row whose A is blank ends the data.

#include <functional>
#include <string>

#include "data/DataError.h"
#include "data/ImportedSeries.h"
#include "platform/Dates.h"

namespace data {

// A workbook that is missing, unreadable, damaged or password-protected,
// one whose A1 is not "nummer" or whose date or time in B cannot be read
// (with its row and text), and one without a row of readings each give
// their own msg item, with the file; the detail says why for a log.
// Numeric cells in C and D are taken as numbers, texts with either decimal
// separator.
// progress gets (row, rows of the sheet) every 10 rows. keepReading is
// asked about every 50 ms while the workbook is read; when it says no, the
// read ends with an error marked cancelled.
Result<ImportedSeries> ReadXLS(const std::string& FileName, const vb::RegionalFormat& region,
                               const ProgressSink& progress = {}, std::function<bool()> keepReading = {});

// The same on the cell stream a workbook reader child writes, read from fd
// (which it then owns) without a child: the program's side of the pipe on
// its own, for the fuzzer. FileName only names the file in an error.
Result<ImportedSeries> ReadXlsCellStream(int fd, const std::string& FileName, const vb::RegionalFormat& region);

} // namespace data
