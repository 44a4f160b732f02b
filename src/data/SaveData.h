#pragma once
// Saving a download: the readings a logger download left are written as a
// "REZ128A:" measurement file and, when the user asked for it, as a CSV file,
// into the data folder (or its device sub-folder). The window around it
// (status line, progress bar, the note for a single reading, opening a
// chart) belongs to the caller.
//
// A download that cannot be saved must not be lost: when the data folder
// cannot take the files, they go to a fallback folder, and the result says
// where they went; when that fails too, the caller keeps the series and
// reports the error.

#include <cstdint>
#include <string>
#include <vector>

#include "data/CsvExport.h"
#include "data/DataError.h"
#include "platform/Dates.h"

namespace data {

// The series of one download, oldest reading first.
struct DownloadSeries {
    std::vector<vb::OleDate> DatDate;    // date and time of each reading
    std::vector<float> DatTemp;          // °C as measured
    std::vector<std::uint8_t> DatHumi;   // %RH
    std::size_t DatCount() const { return DatDate.size(); }
};

// What the main window's side bar, menus and options say about the save.
struct SaveDataRequest {
    std::string DataFolder;           // the data folder as the user typed it (tDir)
    bool DeviceFolder = false;        // "Create a folder named by device ID" (ckDir)
    std::string Serial;               // serial number of the logger (tSerial)
    std::string DeviceID;             // the user's device ID of the logger (tDeviceID)
    int LoggerMode = 3;               // 2 = temperature only, 3 = with humidity
    std::int16_t TempOffset = 0;      // the logger's offsets, tenths
    std::int16_t HumiOffset = 0;
    bool ExportCsv = false;           // "Automatically export as CSV file"
    CsvExportOptions Csv;
    CsvTitles Titles;
    std::string FallbackFolder;       // where the files go when the data folder fails; empty: nowhere
};

struct SavedDownload {
    std::string Folder;           // the folder the files are in, ending with "/"
    std::string RezFile;          // the measurement file
    std::string CsvFile;          // the CSV file; empty when none was asked for
    bool InFallbackFolder = false;
    std::string DataFolderError;  // why the data folder failed (when in the fallback folder)
    std::string CsvError;         // the measurement file was written but the CSV file was not: why
};

// The folder a save writes into: the data folder with a "/" at its end,
// plus the device sub-folder when asked for and the cleaned device ID is
// not empty.
std::string DownloadFolder(const SaveDataRequest& request);

// The file name without extension: the cleaned device ID (or the cleaned
// serial when that is empty), then " (YYMMDD.HHNN-YYMMDD.HHNN) " for the
// first and the last reading. Needs at least one reading.
std::string DownloadBaseName(const SaveDataRequest& request, const DownloadSeries& series);

// Writes the files of a download (the series holds at least one reading).
// An existing file of the same name is replaced; with the CSV export off, a
// CSV file of the same name is removed, so that it cannot be taken for this
// series. progress gets (done, count) while the lines are built. The error
// names the measurement file that could not be written and why. When the
// measurement file was written and only the CSV file failed, that is a save
// (the readings are safe) with CsvError set, and no second copy is made.
Result<SavedDownload> SaveData(const DownloadSeries& series, const SaveDataRequest& request,
                               const vb::RegionalFormat& region, const ProgressSink& progress = {});

} // namespace data
