/*
 * Writes a download's readings as a REZ128A measurement file and, optionally, a CSV file. SaveData
 * checks the series, derives the folder and base name, and builds both files' bytes once in
 * memory. It then writes them with WriteInto into the data folder and, only if that fails, the
 * same bytes into the fallback folder. The one SavedDownload passes through both attempts, and
 * WriteInto fills it only when the measurement file was written.
 */
#include "data/SaveData.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "data/ImportFields.h"
#include "data/RezFormat.h"
#include "data/SafeName.h"
#include "platform/FileIO.h"
#include "platform/Text.h"

namespace data {

namespace {

// A reading without a date (the logger's clock was never set) is filed
// under 1 Jan 2010 at its own time of day.
vb::OleDate DatedDay(vb::OleDate time)
{
    const vb::OleDate day = vb::DatePart(time);
    // A value holding only a time of day has date part 0, so it is moved to 1 Jan 2010 while
    // keeping its time.
    return day == 0 ? vb::DateSerial(2010, 1, 1) : day;
}

std::string RangeText(const DownloadSeries& series)
{
    const vb::RegionalFormat plain;  // the patterns below hold only digits
    const auto stamp = [&plain](vb::OleDate t) {
        return vb::FormatDate(t, "YYMMDD", plain) + "." + vb::FormatDate(t, "HHNN", plain);
    };
    // front and back need at least one reading; SaveData rejects an empty series before this is
    // reached. Example: 5 Mar 2021 14:07 to 6 Mar 2021 09:30 gives "210305.1407-210306.0930".
    return stamp(series.DatDate.front()) + "-" + stamp(series.DatDate.back());
}

// The texts the download shows for a reading, formatted once per day for
// the date.
class ReadingTexts {
public:
    explicit ReadingTexts(const vb::RegionalFormat& region) : region_(region) {}

    // The date is formatted again only when the day changes, since readings come in time order.
    // The returned reference stays valid until a call with another day.
    const std::string& Date(vb::OleDate day)
    {
        if (!dateDay_ || *dateDay_ != day) {
            dateDay_ = day;
            date_ = vb::FormatDate(day, "Short Date", region_);
        }
        return date_;
    }
    std::string Time(double timeOfDay) const { return vb::FormatDate(timeOfDay, "Long Time", region_); }

private:
    // Held by reference, so the region must outlive this object.
    const vb::RegionalFormat& region_;
    std::optional<vb::OleDate> dateDay_;
    std::string date_;
};

struct DownloadFiles {
    std::string rez;
    std::optional<std::string> csv;
};

// Progress is reported in steps, not per reading: the sink posts an event to
// the window, which costs far more than a line of the file.
constexpr std::size_t kProgressStep = 256;

DownloadFiles BuildFiles(const DownloadSeries& series, const SaveDataRequest& request,
                         const vb::RegionalFormat& region, const ProgressSink& progress)
{
    RezHeader header;
    header.variant = RezVariant::REZ128A;
    header.Serial = text::TrimBlanks(request.Serial);
    header.DeviceID = text::TrimBlanks(request.DeviceID);
    header.TempOffset = request.TempOffset;
    header.HumiOffset = request.HumiOffset;

    const std::size_t count = series.DatCount();
    DownloadFiles files{BeginRezFile(header, count), std::nullopt};
    // The second argument is true only for logger mode 3, the mode with humidity.
    const CsvExport csv(request.Csv, request.LoggerMode == 3);
    if (request.ExportCsv) {
        files.csv.emplace();
        files.csv->reserve(count * 48);
        csv.AppendTitleLine(*files.csv, request.Titles);
    }
    ReadingTexts texts(region);
    for (std::size_t i = 0; i < count; ++i) {
        // The CSV line and the measurement file both use the replaced day, so undated readings are
        // stored under 1 Jan 2010 in both.
        const vb::OleDate day = DatedDay(series.DatDate[i]);
        const double timeOfDay = vb::TimePart(series.DatDate[i]);
        if (files.csv)
            csv.AppendReadingLine(*files.csv, i + 1, texts.Date(day), texts.Time(timeOfDay),
                                  series.DatTemp[i], series.DatHumi[i]);
        AppendRezReading(files.rez, JoinDateTime(day, timeOfDay), series.DatTemp[i], series.DatHumi[i]);
        // With 600 readings, progress gets 256, 512 and then 600 at the end.
        if (progress && ((i + 1) % kProgressStep == 0 || i + 1 == count))
            progress(i + 1, count);
    }
    return files;
}

// Writes the files into folder; the reason when that failed.
std::optional<std::string> WriteInto(const std::string& folder, const std::string& baseName,
                                     const DownloadFiles& files, SavedDownload& saved)
{
    // A blank data folder reaches here as "" from DownloadFolder; it counts as a failure, so
    // SaveData tries the fallback folder.
    if (folder.empty())
        return std::string("No data folder is set");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return "Cannot create the folder \"" + folder + "\": " + ec.message();

    // folder ends with "/", and baseName ends with a blank, so the file is named like "Lab (…)
    // .rez".
    const std::string base = folder + baseName;
    // The measurement file goes first; if it fails, no CSV is written and saved is left untouched.
    if (platform::IoResult written = platform::WriteFileAtomic(base + ".rez", files.rez); !written)
        return written.error;
    // Cleared so that the result shows only this attempt's CSV outcome.
    saved.CsvError.clear();
    if (files.csv) {
        if (platform::IoResult written = platform::WriteFileAtomic(base + ".csv", *files.csv); !written)
            saved.CsvError = written.error;
    } else {
        // A missing file sets ec and is left alone, as is an empty one; a failed removal is
        // ignored.
        const auto staleSize = std::filesystem::file_size(base + ".csv", ec);
        if (!ec && staleSize > 0)
            std::filesystem::remove(base + ".csv", ec);
    }
    saved.Folder = folder;
    saved.RezFile = base + ".rez";
    saved.CsvFile = files.csv && saved.CsvError.empty() ? base + ".csv" : std::string();
    return std::nullopt;
}

} // namespace

std::string DownloadFolder(const SaveDataRequest& request)
{
    if (text::TrimBlanks(request.DataFolder).empty())
        return {};
    std::string folder = text::WithSlash(request.DataFolder);
    const std::string subFolder = SafeNamePart(request.DeviceID);
    // With the option on but an ID that cleans to "", the files go straight into the data folder.
    if (request.DeviceFolder && !subFolder.empty())
        folder += subFolder + "/";
    return folder;
}

std::string DownloadBaseName(const SaveDataRequest& request, const DownloadSeries& series)
{
    // If both the ID and the serial clean to "", the name starts with " (".
    std::string name = SafeNamePart(request.DeviceID);
    if (name.empty())
        name = SafeNamePart(request.Serial);
    return name + " (" + RangeText(series) + ") ";
}

Result<SavedDownload> SaveData(const DownloadSeries& series, const SaveDataRequest& request,
                               const vb::RegionalFormat& region, const ProgressSink& progress)
{
    const std::string folder = DownloadFolder(request);
    const std::size_t count = series.DatCount();
    // All three vectors must be the same length before BuildFiles indexes them, and a count of 0
    // would break RangeText.
    if (count == 0 || series.DatTemp.size() != count || series.DatHumi.size() != count)
        return DataError{MessageList::strMsg, 1, folder, "The download holds no complete series of readings"};

    const std::string baseName = DownloadBaseName(request, series);
    // Built once, so a fallback write gets the same bytes as the data folder would have.
    const DownloadFiles files = BuildFiles(series, request, region, progress);

    SavedDownload saved;
    const std::optional<std::string> dataFolderError = WriteInto(folder, baseName, files, saved);
    if (!dataFolderError)
        return saved;

    std::string fallbackError = "No fallback folder is set";
    if (!request.FallbackFolder.empty()) {
        // The fallback folder gets no device sub-folder, only the same base name.
        const std::optional<std::string> failed = WriteInto(text::WithSlash(request.FallbackFolder), baseName, files, saved);
        if (!failed) {
            saved.InFallbackFolder = true;
            saved.DataFolderError = *dataFolderError;
            return saved;
        }
        fallbackError = *failed;
    }
    // The error names the file in the data folder and joins both reasons with "; ".
    return DataError{MessageList::strMsg, 1, folder + baseName + ".rez", *dataFolderError + "; " + fallbackError};
}

} // namespace data
