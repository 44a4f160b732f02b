#include "data/CsvImport.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "data/ImportFields.h"
#include "platform/FileIO.h"
#include "platform/Text.h"

namespace data {

namespace {

// The header lines of the older exports, compared with the whole first line
// without regard to case.
constexpr std::string_view kOldGerman1Header = "Nummer;Datum;Temperatur;Luftfeuchtigkeit";
constexpr std::string_view kOldGerman2Header = "Nr.;Datum;Zeit;Temperatur;Feuchtigkeit";
constexpr std::string_view kOldEnglishHeader = "No.;Date;Time;Temperature;Humidity";

constexpr std::size_t kReadingsPerProgressStep = 25;
constexpr std::size_t kProgressSteps = 1000;

enum class Layout { OldGerman1, OldFiveFields, OwnExport };

Layout LayoutOf(std::string_view firstLine)
{
    if (text::EqualsNoCase(firstLine, kOldGerman1Header))
        return Layout::OldGerman1;
    if (text::EqualsNoCase(firstLine, kOldGerman2Header) || text::EqualsNoCase(firstLine, kOldEnglishHeader))
        return Layout::OldFiveFields;
    return Layout::OwnExport;
}

// Walks the lines of a text without copying them: CR LF, LF and CR end a
// line; a line end at the very end adds no empty line.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : text_(text) {}

    bool Next(std::string_view& line)
    {
        if (pos_ >= text_.size())
            return false;
        const std::size_t end = std::min(NextOf('\n', nextLf_), NextOf('\r', nextCr_));
        line = text_.substr(pos_, end - pos_);
        pos_ = end;
        if (pos_ < text_.size()) {
            const bool cr = text_[pos_] == '\r';
            ++pos_;
            if (cr && pos_ < text_.size() && text_[pos_] == '\n')
                ++pos_;
        }
        ++number_;
        return true;
    }

    std::size_t LineNumber() const { return number_; }

private:
    // The next c at pos_ or after it (the text's size when there is none);
    // found is where the last search for c ended, kept until it is passed,
    // so a text with CR LF is searched for each character once.
    std::size_t NextOf(char c, std::size_t& found) const
    {
        if (found < pos_ || found == kNotSearched) {
            const void* at = std::memchr(text_.data() + pos_, c, text_.size() - pos_);
            found = at != nullptr ? static_cast<std::size_t>(static_cast<const char*>(at) - text_.data()) : text_.size();
        }
        return found;
    }

    static constexpr std::size_t kNotSearched = static_cast<std::size_t>(-1);
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t number_ = 0;
    std::size_t nextLf_ = kNotSearched, nextCr_ = kNotSearched;
};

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

class CsvReader {
public:
    CsvReader(const CsvSettings& settings, const vb::RegionalFormat& region, const ProgressSink& progress,
              const std::string& fileName)
        : qualifier_(settings.CsvPreSuffix), separator_(settings.CsvSeparator), parser_(region),
          progress_(progress), fileName_(fileName)
    {
        exportDefaults_ = qualifier_ == kExportQualifier && separator_ == kExportSeparator;
    }

    Result<ImportedSeries> Read(std::string_view text);

private:
    enum class Outcome { NoReading, Reading, Failed };

    Outcome OldGerman1Line(std::string_view line);
    Outcome OldFiveFieldLine(std::string_view line);
    Outcome OwnExportLine(std::string_view line);
    bool SetDate(std::string_view field);
    bool SetTime(std::string_view field);
    void SetValues(std::string_view temperature, std::string_view humidity);
    void RemoveQualifiers();
    void AddReading();
    bool Fail(const char* what, std::string_view field);

    static constexpr std::string_view kExportQualifier = "\"", kExportSeparator = ",";
    std::string qualifier_;
    std::string separator_;
    bool exportDefaults_ = false;  // the qualifier and separator are the export's defaults
    DateTextParser parser_;
    const ProgressSink& progress_;
    const std::string& fileName_;

    ImportedSeries series_;
    vb::OleDate datePart_ = 0;   // kept from line to line
    double timePart_ = 0;
    float temperature_ = 0;
    float humidity_ = 0;
    std::size_t lineNumber_ = 0;
    std::size_t progressStep_ = 0;
    std::optional<DataError> error_;
    // The last date field read and its day: a file's lines mostly repeat
    // the date of the line before.
    std::string lastDateText_;
    vb::OleDate lastDate_ = 0;
    bool hasLastDate_ = false;

    Fields fields_;
    std::array<std::string, Fields::kKept> unqualified_;  // reused, no allocation per line
    std::string numberScratch_;
};

Result<ImportedSeries> CsvReader::Read(std::string_view text)
{
    // Room for the readings a file of this size usually holds (a line of the
    // own export is about 30 bytes), but not more than a few million: one
    // long line must not reserve memory for readings it does not hold.
    const std::size_t expected = std::min<std::size_t>(text.size() / 28, std::size_t{1} << 22);
    series_.ImpDate.reserve(expected);
    series_.ImpTemp.reserve(expected);
    series_.ImpHumi.reserve(expected);

    LineCursor lines(text);
    std::string_view line;
    Layout layout = Layout::OwnExport;
    bool first = true;
    while (lines.Next(line)) {
        lineNumber_ = lines.LineNumber();
        if (first) {
            first = false;
            layout = LayoutOf(line);
            if (layout != Layout::OwnExport)
                continue;  // the header line of an older export
        }
        Outcome outcome = Outcome::NoReading;
        switch (layout) {
        case Layout::OldGerman1: outcome = OldGerman1Line(line); break;
        case Layout::OldFiveFields: outcome = OldFiveFieldLine(line); break;
        case Layout::OwnExport: outcome = OwnExportLine(line); break;
        }
        if (outcome == Outcome::Failed)
            return *error_;
        if (outcome == Outcome::Reading)
            AddReading();
    }
    return std::move(series_);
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
        if (!SetDate(stamp.substr(0, blank)) || !SetTime(stamp.substr(blank + 1)))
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
    if (!SetDate(fields_.field[1]) || !SetTime(fields_.field[2]))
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
        if (!SetDate(fields_.field[1]))
            return Outcome::Failed;
    } else {
        isData = false;
    }
    if (BeginsWithDigitOrIsEmpty(fields_.field[2])) {
        if (!SetTime(fields_.field[2]))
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

bool CsvReader::SetDate(std::string_view field)
{
    if (hasLastDate_ && field == lastDateText_) {
        datePart_ = lastDate_;
        return true;
    }
    const auto date = parser_.Date(field);
    if (!date)
        return Fail("date", field);
    datePart_ = *date;
    lastDateText_.assign(field);
    lastDate_ = *date;
    hasLastDate_ = true;
    return true;
}

bool CsvReader::SetTime(std::string_view field)
{
    const auto time = parser_.Time(field);
    if (!time)
        return Fail("time", field);
    timePart_ = *time;
    return true;
}

void CsvReader::SetValues(std::string_view temperature, std::string_view humidity)
{
    temperature_ = DecimalFieldValue(temperature, numberScratch_);
    humidity_ = DecimalFieldValue(humidity, numberScratch_);
}

bool CsvReader::Fail(const char* what, std::string_view field)
{
    error_ = DataError{MessageList::strMsg, 1, fileName_,
                       "line " + std::to_string(lineNumber_) + ": the " + std::string(what) + " \"" + Excerpt(field) +
                           "\" cannot be read"};
    return false;
}

void CsvReader::AddReading()
{
    series_.ImpDate.push_back(JoinDateTime(datePart_, timePart_));
    series_.ImpTemp.push_back(temperature_);
    series_.ImpHumi.push_back(humidity_);
    if (series_.ImpCount() % kReadingsPerProgressStep == 0 && progress_) {
        ++progressStep_;
        progress_(progressStep_, kProgressSteps);
        if (progressStep_ >= kProgressSteps)
            progressStep_ = 0;
    }
}

// A spreadsheet's "Unicode text" is UTF-16 with a byte-order mark: decoded
// to UTF-8 (a lone surrogate becomes U+FFFD); nullopt without the mark.
std::optional<std::string> DecodeUtf16(std::string_view bytes)
{
    const bool little = bytes.starts_with("\xFF\xFE");
    if (!little && !bytes.starts_with("\xFE\xFF"))
        return std::nullopt;
    const auto unit = [&](std::size_t at) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[at]), b = static_cast<unsigned char>(bytes[at + 1]);
        return little ? a | (b << 8) : (a << 8) | b;
    };
    std::string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
        char32_t c = unit(at);
        if (c >= 0xD800 && c <= 0xDBFF && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 && unit(at + 2) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
            at += 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        text::AppendUtf8(out, c);
    }
    return out;
}

} // namespace

Result<ImportedSeries> ReadCsvBytes(std::string_view bytes, const CsvSettings& settings,
                                    const vb::RegionalFormat& region, const ProgressSink& progress,
                                    const std::string& fileName)
{
    CsvReader reader(settings, region, progress, fileName);
    if (const std::optional<std::string> utf16 = DecodeUtf16(bytes))
        return reader.Read(*utf16);
    // No text of ours holds a zero byte: UTF-16 without its mark, or no
    // text at all, is refused rather than read as an empty series.
    if (bytes.find('\0') != std::string_view::npos)
        return DataError{MessageList::strMsg, 1, fileName,
                         "The file holds zero bytes: it is no text file (UTF-16 without a byte-order mark?)"};
    // Plain UTF-8 (and ASCII) is read in place; anything else is decoded.
    const bool hasBom = bytes.starts_with("\xEF\xBB\xBF");
    if (!hasBom && (IsAscii(bytes) || text::IsValidUtf8(bytes)))
        return reader.Read(bytes);
    return reader.Read(text::DecodeTextFile(bytes));
}

Result<ImportedSeries> ReadCSV(const std::string& FileName, const CsvSettings& settings,
                               const vb::RegionalFormat& region, const ProgressSink& progress)
{
    std::string why;
    const auto bytes = platform::ReadWholeFile(FileName, &why);
    if (!bytes)
        return DataError{MessageList::strMsg, 1, FileName, why};
    return ReadCsvBytes(*bytes, settings, region, progress, FileName);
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
