#include "data/CsvImport.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "data/ChartData.h"
#include "data/ImportFields.h"
#include "data/TextLines.h"
#include "platform/FileIO.h"
#include "platform/Text.h"

namespace data {

namespace {

// The header lines of the older exports, compared with the whole first line
// without regard to case.
constexpr std::string_view kOldGerman1Header = "Nummer;Datum;Temperatur;Luftfeuchtigkeit";
constexpr std::string_view kOldGerman2Header = "Nr.;Datum;Zeit;Temperatur;Feuchtigkeit";
constexpr std::string_view kOldEnglishHeader = "No.;Date;Time;Temperature;Humidity";

constexpr std::size_t kLinesPerProgressStep = 25;

enum class Layout { OldGerman1, OldFiveFields, OwnExport };

Layout LayoutOf(std::string_view firstLine)
{
    if (text::EqualsNoCase(firstLine, kOldGerman1Header))
        return Layout::OldGerman1;
    if (text::EqualsNoCase(firstLine, kOldGerman2Header) || text::EqualsNoCase(firstLine, kOldEnglishHeader))
        return Layout::OldFiveFields;
    return Layout::OwnExport;
}

// The first fields of a line and how many there are; a line with thousands
// of separators costs no memory.
struct Fields {
    static constexpr std::size_t kKept = 5;
    std::array<std::string_view, kKept> field;
    std::size_t count = 0;

    void Add(std::string_view f)
    {
        if (count < kKept)
            field[count] = f;
        ++count;
    }
};

void SplitPlain(std::string_view line, std::string_view separator, Fields& out)
{
    out.count = 0;
    if (separator.empty()) {
        out.Add(line);
        return;
    }
    std::size_t start = 0;
    if (separator.size() == 1) {
        // Fields are short: a plain walk beats a library search per field.
        const char s = separator.front();
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == s) {
                out.Add(line.substr(start, i - start));
                start = i + 1;
            }
        }
        out.Add(line.substr(start));
        return;
    }
    for (;;) {
        const std::size_t at = line.find(separator, start);
        if (at == std::string_view::npos)
            break;
        out.Add(line.substr(start, at - start));
        start = at + separator.size();
    }
    out.Add(line.substr(start));
}

// Splits at the separator where it stands outside a qualified part: the
// program's own export with a decimal comma and "," as separator writes
// "21,5" in qualifiers, and that comma must not split the field. A line
// with an unpaired qualifier is split at every separator.
void SplitQualified(std::string_view line, std::string_view separator, std::string_view qualifier,
                    Fields& out)
{
    if (qualifier.empty()) {
        SplitPlain(line, separator, out);
        return;
    }
    out.count = 0;
    const char q0 = qualifier.front();
    const char s0 = separator.empty() ? '\0' : separator.front();
    const bool hasSeparator = !separator.empty();
    const auto at = [&](std::size_t i, std::string_view what) {
        return what.size() == 1 || line.compare(i, what.size(), what) == 0;
    };
    bool quoted = false;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == q0 && at(i, qualifier)) {
            quoted = !quoted;
            i += qualifier.size();
        } else if (!quoted && hasSeparator && c == s0 && at(i, separator)) {
            out.Add(line.substr(start, i - start));
            i += separator.size();
            start = i;
        } else {
            ++i;
        }
    }
    if (quoted)
        SplitPlain(line, separator, out);
    else
        out.Add(line.substr(start));
}

bool BeginsWithDigitOrIsEmpty(std::string_view field)
{
    return field.empty() || (field.front() >= '0' && field.front() <= '9');
}

// Whether every byte is below 0x80, eight at a time: such a text is UTF-8
// as it stands.
bool IsAscii(std::string_view bytes)
{
    std::size_t i = 0;
    std::uint64_t high = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        high |= word;
    }
    for (; i < bytes.size(); ++i)
        high |= static_cast<unsigned char>(bytes[i]);
    return (high & 0x8080808080808080ull) == 0;
}

std::string Excerpt(std::string_view s)
{
    constexpr std::size_t kMax = 40;
    return s.size() <= kMax ? std::string(s) : std::string(s.substr(0, kMax)) + "...";
}

// The longest line read: far longer than any line of readings (a line of a
// thousand fields included), and small enough that a file without line
// ends costs no more memory than this.
constexpr std::size_t kLongestLine = std::size_t{16} << 20;

// A line's bytes as UTF-8: UTF-8 as long as the lines are valid UTF-8,
// Windows-1252 from the first line that is not on. A line of ASCII, by far
// the most, is the same in both and needs no decoding.
class LineDecoder {
public:
    explicit LineDecoder(LineReader::Encoding encoding) : encoding_(encoding) {}

    std::string_view Decode(std::string_view line)
    {
        if (encoding_ == LineReader::Encoding::Utf16 || IsAscii(line))
            return line;
        if (encoding_ == LineReader::Encoding::Utf8WithMark) {
            if (text::IsValidUtf8(line))
                return line;
            decoded_ = text::DecodeTextFile("\xEF\xBB\xBF" + std::string(line));  // stray bytes as Windows-1252
            return decoded_;
        }
        if (!windows1252_ && text::IsValidUtf8(line))
            return line;
        windows1252_ = true;
        decoded_ = text::Cp1252ToUtf8(line);
        return decoded_;
    }

private:
    LineReader::Encoding encoding_;
    bool windows1252_ = false;
    std::string decoded_;
};

class CsvReader {
public:
    CsvReader(const CsvSettings& settings, const vb::RegionalFormat& region, const ProgressSink& progress,
              const std::function<bool()>& keepReading, const std::string& fileName, std::size_t mostReadings)
        : qualifier_(settings.CsvPreSuffix), separator_(settings.CsvSeparator), parser_(region),
          progress_(progress), keepReading_(keepReading), fileName_(fileName), mostReadings_(mostReadings)
    {
        exportDefaults_ = qualifier_ == kExportQualifier && separator_ == kExportSeparator;
    }

    Result<ImportedSeries> Read(ByteSource& source);
    // The read failed on a date that reads month first: the file was
    // written in a region that puts the month first.
    bool FoundMonthFirst() const { return foundMonthFirst_; }
    void ReadForeignDatesMonthFirst() { parser_.ReadForeignDatesMonthFirst(); }

private:
    enum class Outcome { NoReading, Reading, Failed };

    Outcome ReadLine(Layout layout, std::string_view line);
    Outcome OldGerman1Line(std::string_view line);
    Outcome OldFiveFieldLine(std::string_view line);
    Outcome OwnExportLine(std::string_view line);
    bool SetDate(std::string_view field, int fieldNumber);
    bool SetTime(std::string_view field, int fieldNumber);
    void SetValues(std::string_view temperature, std::string_view humidity);
    void RemoveQualifiers();
    void AddReading();
    void Progress(const LineReader& lines);
    bool Fail(int fieldNumber, std::string_view field);
    DataError Stopped(const LineReader& lines) const;

    static constexpr std::string_view kExportQualifier = "\"", kExportSeparator = ",";
    std::string qualifier_;
    std::string separator_;
    bool exportDefaults_ = false;  // the qualifier and separator are the export's defaults
    DateTextParser parser_;
    const ProgressSink& progress_;
    const std::function<bool()>& keepReading_;
    bool stopped_ = false;  // keepReading said no
    const std::string& fileName_;
    std::size_t mostReadings_;

    ImportedSeries series_;
    std::size_t readings_ = 0;  // also those past the limit, which are counted, not kept
    vb::OleDate datePart_ = 0;  // kept from line to line
    double timePart_ = 0;
    float temperature_ = 0;
    float humidity_ = 0;
    std::size_t lineNumber_ = 0;
    std::optional<DataError> error_;
    bool foundMonthFirst_ = false;
    // The last date field read and its day: a file's lines mostly repeat
    // the date of the line before.
    std::string lastDateText_;
    vb::OleDate lastDate_ = 0;
    bool hasLastDate_ = false;

    Fields fields_;
    std::array<std::string, Fields::kKept> unqualified_;  // reused, no allocation per line
    std::string numberScratch_;
};

Result<ImportedSeries> CsvReader::Read(ByteSource& source)
{
    LineReader lines(source, kLongestLine);
    std::optional<LineDecoder> decoder;
    std::string_view line;
    Layout layout = Layout::OwnExport;
    while (lines.Next(line)) {
        lineNumber_ = lines.LineNumber();
        if (!decoder)
            decoder.emplace(lines.TextEncoding());
        line = decoder->Decode(line);
        if (lineNumber_ == 1) {
            layout = LayoutOf(line);
            if (layout != Layout::OwnExport)
                continue;  // the header line of an older export
        }
        const Outcome outcome = ReadLine(layout, line);
        if (outcome == Outcome::Failed)
            return *error_;
        if (outcome == Outcome::Reading)
            AddReading();
        Progress(lines);
        if (stopped_) {
            DataError cancelled{MessageList::strMsg, msg::Error, fileName_, "cancelled"};
            cancelled.cancelled = true;
            return cancelled;
        }
    }
    if (lines.WhyStopped() != LineReader::Stop::None)
        return Stopped(lines);
    if (readings_ > mostReadings_)
        return TooManyReadings(fileName_, readings_, mostReadings_);
    // Lines below a first line that is no known header, none of them a
    // reading: the columns are not the ones this program writes.
    if (readings_ == 0)
        return DataError{MessageList::strMsg,
                         layout == Layout::OwnExport && lineNumber_ > 1 ? msg::CsvLayoutUnknown : msg::NoReadingsFound,
                         fileName_};
    return std::move(series_);
}

CsvReader::Outcome CsvReader::ReadLine(Layout layout, std::string_view line)
{
    switch (layout) {
    case Layout::OldGerman1: return OldGerman1Line(line);
    case Layout::OldFiveFields: return OldFiveFieldLine(line);
    case Layout::OwnExport: break;
    }
    return OwnExportLine(line);
}

DataError CsvReader::Stopped(const LineReader& lines) const
{
    DataError error{MessageList::strMsg, msg::Error, fileName_};
    switch (lines.WhyStopped()) {
    case LineReader::Stop::LineTooLong:
        error.item = msg::CsvLineTooLong;
        error.args = {std::to_string(lines.LineNumber()), std::to_string(kLongestLine)};
        break;
    case LineReader::Stop::ZeroByte:
        // No text of ours holds a zero byte: UTF-16 without its mark, or
        // no text at all.
        error.item = msg::NotMeasurementFile;
        error.detail = "The file holds zero bytes: it is no text file (UTF-16 without a byte-order mark?)";
        break;
    case LineReader::Stop::ReadError:
    case LineReader::Stop::None: error.detail = platform::ErrnoText("Cannot read", fileName_); break;
    }
    return error;
}

// "number;date time;temperature;humidity"
CsvReader::Outcome CsvReader::OldGerman1Line(std::string_view line)
{
    SplitPlain(line, ";", fields_);
    if (fields_.count != 4)
        return Outcome::NoReading;
    const std::string_view stamp = fields_.field[1];
    const std::size_t blank = stamp.find(' ');
    if (blank != std::string_view::npos) {
        if (!SetDate(stamp.substr(0, blank), 2) || !SetTime(stamp.substr(blank + 1), 2))
            return Outcome::Failed;
    }
    SetValues(fields_.field[2], fields_.field[3]);
    return Outcome::Reading;
}

// "number;date;time;temperature;humidity"
CsvReader::Outcome CsvReader::OldFiveFieldLine(std::string_view line)
{
    SplitPlain(line, ";", fields_);
    if (fields_.count != 5)
        return Outcome::NoReading;
    if (!SetDate(fields_.field[1], 2) || !SetTime(fields_.field[2], 3))
        return Outcome::Failed;
    SetValues(fields_.field[3], fields_.field[4]);
    return Outcome::Reading;
}

// The program's own export: number, date, time, temperature, humidity, each
// in qualifiers, joined by the separator. Its title line (and any line whose
// date or time does not begin with a digit) is not a reading.
CsvReader::Outcome CsvReader::OwnExportLine(std::string_view line)
{
    // An export written with the default options reads right whatever the
    // options are now.
    if (!exportDefaults_ && line.find("\",\"") != std::string_view::npos) {
        qualifier_ = kExportQualifier;
        separator_ = kExportSeparator;
        exportDefaults_ = true;
    }
    SplitQualified(text::TrimBlanksView(line), separator_, qualifier_, fields_);
    RemoveQualifiers();
    if (fields_.count < 4)
        return Outcome::NoReading;
    bool isData = true;
    if (BeginsWithDigitOrIsEmpty(fields_.field[1])) {
        if (!SetDate(fields_.field[1], 2))
            return Outcome::Failed;
    } else {
        isData = false;
    }
    if (BeginsWithDigitOrIsEmpty(fields_.field[2])) {
        if (!SetTime(fields_.field[2], 3))
            return Outcome::Failed;
    } else {
        isData = false;
    }
    SetValues(fields_.field[3], fields_.count >= 5 ? fields_.field[4] : std::string_view{});
    return isData ? Outcome::Reading : Outcome::NoReading;
}

void CsvReader::RemoveQualifiers()
{
    if (qualifier_.empty())
        return;
    const std::string_view q = qualifier_;
    const std::size_t kept = std::min(fields_.count, Fields::kKept);
    for (std::size_t i = 0; i < kept; ++i) {
        std::string_view f = fields_.field[i];
        std::size_t at = f.find(q);
        if (at == std::string_view::npos)
            continue;
        // The usual case, a field wrapped in one pair of qualifiers, needs no copy.
        if (at == 0 && f.size() >= 2 * q.size() && f.ends_with(q)) {
            const std::string_view inner = f.substr(q.size(), f.size() - 2 * q.size());
            if (inner.find(q) == std::string_view::npos) {
                fields_.field[i] = inner;
                continue;
            }
        }
        std::string& out = unqualified_[i];
        out.clear();
        std::size_t start = 0;
        for (; at != std::string_view::npos; at = f.find(q, start)) {
            out.append(f.substr(start, at - start));
            start = at + q.size();
        }
        out.append(f.substr(start));
        fields_.field[i] = out;
    }
}

bool CsvReader::SetDate(std::string_view field, int fieldNumber)
{
    if (hasLastDate_ && field == lastDateText_) {
        datePart_ = lastDate_;
        return true;
    }
    const auto date = parser_.Date(field);
    if (!date) {
        foundMonthFirst_ = parser_.ReadsOnlyMonthFirst(field);
        return Fail(fieldNumber, field);
    }
    datePart_ = *date;
    lastDateText_.assign(field);
    lastDate_ = *date;
    hasLastDate_ = true;
    return true;
}

bool CsvReader::SetTime(std::string_view field, int fieldNumber)
{
    const auto time = parser_.Time(field);
    if (!time)
        return Fail(fieldNumber, field);
    timePart_ = *time;
    return true;
}

void CsvReader::SetValues(std::string_view temperature, std::string_view humidity)
{
    temperature_ = DecimalFieldValue(temperature, numberScratch_);
    humidity_ = DecimalFieldValue(humidity, numberScratch_);
}

bool CsvReader::Fail(int fieldNumber, std::string_view field)
{
    error_ = DataError{MessageList::strMsg, msg::CsvFieldUnreadable, fileName_};
    error_->args = {std::to_string(lineNumber_), std::to_string(fieldNumber), Excerpt(field)};
    return false;
}

// Readings past the chart's limit are only counted: the import is refused
// with their number, and the memory of the readings kept is given back.
void CsvReader::AddReading()
{
    ++readings_;
    if (readings_ <= mostReadings_)
        series_.Add(JoinDateTime(datePart_, timePart_), temperature_, humidity_);
    else if (readings_ == mostReadings_ + 1)
        series_.Clear();
}

// Every 25 lines, readings or not: the bar moves from the first moment on,
// also through a stretch of lines that hold none. It shows the part of the
// file read, so it only moves forward.
void CsvReader::Progress(const LineReader& lines)
{
    if (lineNumber_ % kLinesPerProgressStep != 0)
        return;
    if (keepReading_ && !keepReading_())
        stopped_ = true;
    if (!progress_)
        return;
    const std::size_t passed = lines.BytesPassed();
    progress_(passed, std::max(lines.BytesInAll(), passed));
}

} // namespace

namespace {

// A file of another region's numeric dates is read day first, unless a date
// shows that the month comes first ("12/31/2026"): then it is read again
// from its start that way, so that all its dates are read alike.
Result<ImportedSeries> ReadCsvSource(ByteSource& source, const CsvSettings& settings,
                                     const vb::RegionalFormat& region, const ProgressSink& progress,
                                     const std::function<bool()>& keepReading, const std::string& fileName,
                                     std::size_t mostReadings = kMaxChartReadings)
{
    std::optional<CsvReader> reader;
    reader.emplace(settings, region, progress, keepReading, fileName, mostReadings);
    Result<ImportedSeries> result = reader->Read(source);
    if (result || !reader->FoundMonthFirst() || !source.Rewind())
        return result;
    reader.emplace(settings, region, progress, keepReading, fileName, mostReadings);
    reader->ReadForeignDatesMonthFirst();
    return reader->Read(source);
}

} // namespace

Result<ImportedSeries> ReadCsvBytes(std::string_view bytes, const CsvSettings& settings,
                                    const vb::RegionalFormat& region, const ProgressSink& progress,
                                    const std::string& fileName, std::size_t mostReadings)
{
    MemoryBytes source(bytes);
    return ReadCsvSource(source, settings, region, progress, {}, fileName, mostReadings);
}

Result<ImportedSeries> ReadCSV(const std::string& FileName, const CsvSettings& settings,
                               const vb::RegionalFormat& region, const ProgressSink& progress,
                               std::function<bool()> keepReading)
{
    std::string why;
    const int fd = platform::OpenRegularFile(FileName, &why);
    if (fd < 0)
        return DataError{MessageList::strMsg, msg::Error, FileName, why};
    FileBytes source(fd);
    return ReadCsvSource(source, settings, region, progress, keepReading, FileName);
}

std::string ImportRezName(std::string_view FileName)
{
    const std::size_t slash = FileName.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = FileName.rfind('.');
    const std::size_t stemEnd = dot == std::string_view::npos || dot < nameStart ? FileName.size() : dot;
    return std::string(FileName.substr(0, stemEnd)) + ".rez";
}

ImportTarget ChooseImportTarget(const std::string& FileName, const std::function<std::string()>& makeTempFolder)
{
    namespace fs = std::filesystem;
    const std::string besideSource = ImportRezName(FileName);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(besideSource, ec)))
        return {besideSource, false};
    const std::string folder = makeTempFolder ? makeTempFolder() : std::string();
    if (folder.empty())
        return {};
    return {(fs::path(folder) / fs::path(besideSource).filename()).string(), true};
}

} // namespace data
