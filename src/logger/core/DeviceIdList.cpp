/*
 * Reads and rewrites the device-ID list of 128-byte records, and converts the older text list into
 * it. Every operation starts from Read, which looks at the path with stat before reading it;
 * anything that stands there but cannot be read is reported through FailedLook, never taken as an
 * empty list. RecordBytes cuts the bytes into records and completes a cut last one. Decode and
 * Encode map a record to fields at fixed offsets. Writes join all records again and replace the
 * whole file through WriteFileAtomic.
 */
#include "logger/core/DeviceIdList.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "data/LittleEndian.h"
#include "platform/ProgramPaths.h"
#include "platform/Text.h"

namespace logger {

namespace {

// Byte offsets of the fields. Each one is the previous offset plus the previous field's width: 16
// + 48 = 64, two 8-byte dates reach 80, two single bytes 82, two floats 90, two int16 94, and 34
// reserved bytes end at 128.
constexpr std::size_t kSerialAt = 0, kDeviceIdAt = 16, kLastStartAt = 64, kLastStopAt = 72, kModeAt = 80,
                      kIntervalAt = 81, kSec1At = 82, kSec5At = 86, kTempAt = 90, kHumiAt = 92, kReservedAt = 94;

// The zero bytes that complete a record cut inside a text are no part of it.
std::string FieldText(const std::string& bytes)
{
    // Trailing zero bytes are cut before decoding. A field of only zero bytes gives npos and so an
    // empty text.
    const std::size_t end = bytes.find_last_not_of('\0');
    return text::TrimBlanks(text::Cp1252ToUtf8(std::string_view(bytes).substr(0, end == std::string::npos ? 0 : end + 1)));
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// One field of Basic's free-format input starting at pos; pos ends behind
// the field's delimiter (a comma or one line end).
std::string NextField(std::string_view text, std::size_t& pos)
{
    std::string field;
    // A quoted field is the text between the quotes as it stands. A quote that is never closed
    // takes the rest of the text.
    if (pos < text.size() && text[pos] == '"') {
        const std::size_t close = text.find('"', pos + 1);
        const std::size_t end = close == std::string_view::npos ? text.size() : close;
        field = std::string(text.substr(pos + 1, end - pos - 1));
        pos = close == std::string_view::npos ? text.size() : close + 1;
        while (pos < text.size() && text[pos] != ',' && !IsLineEnd(text[pos]))
            ++pos;  // anything between the closing quote and the delimiter is dropped
    } else {
        const std::size_t start = pos;
        while (pos < text.size() && text[pos] != ',' && !IsLineEnd(text[pos]))
            ++pos;
        // An unquoted field loses its trailing blanks, and then any tabs still at its end. Leading
        // blanks were already skipped by ParseOldIdList.
        field = text::RTrimBlanks(text.substr(start, pos - start));
        while (!field.empty() && field.back() == '\t')
            field.pop_back();
    }
    // Consumes exactly one delimiter: a comma, a CR LF pair, or a lone CR or LF. Two commas in a
    // row therefore yield one empty field between them.
    if (pos < text.size() && text[pos] == ',') {
        ++pos;
    } else if (pos < text.size() && text[pos] == '\r') {
        ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    } else if (pos < text.size()) {
        ++pos;  // '\n'
    }
    return field;
}

} // namespace

// ------------------------------------------------------------------ record

DeviceIDRecord DeviceIDRecord::Make(std::string_view serial, std::string_view deviceId)
{
    DeviceIDRecord record;
    // Every field other than serial and device ID keeps the zero of its default member
    // initialiser.
    record.Serial = text::PadRight(text::Utf8ToCp1252(serial), kSerialWidth);
    record.SetDeviceId(deviceId);
    return record;
}

std::string DeviceIDRecord::SerialText() const
{
    return FieldText(Serial);
}

std::string DeviceIDRecord::DeviceIdText() const
{
    return FieldText(DeviceID);
}

void DeviceIDRecord::SetDeviceId(std::string_view deviceId)
{
    DeviceID = text::PadRight(text::Utf8ToCp1252(deviceId), kDeviceIdWidth);
}

bool DeviceIDRecord::Matches(std::string_view serial) const
{
    // Both sides are compared trimmed and without regard to case, so a stored "ab12" padded with
    // blanks matches " AB12 ".
    return text::EqualsNoCase(SerialText(), text::TrimBlanks(serial));
}

DeviceIDRecord DecodeDeviceIDRecord(std::string_view bytes)
{
    // The copy is padded with zero bytes to 128, so the reads at fixed offsets below never run
    // past the data, whatever the length of the input.
    std::string full(bytes.substr(0, DeviceIDRecord::kSize));
    full.resize(DeviceIDRecord::kSize, '\0');
    const char* p = full.data();
    DeviceIDRecord record;
    record.Serial = full.substr(kSerialAt, DeviceIDRecord::kSerialWidth);
    record.DeviceID = full.substr(kDeviceIdAt, DeviceIDRecord::kDeviceIdWidth);
    record.LastStart = data::le::GetDouble(p + kLastStartAt);
    record.LastStop = data::le::GetDouble(p + kLastStopAt);
    record.Mode = static_cast<std::uint8_t>(p[kModeAt]);
    record.Interval = static_cast<std::uint8_t>(p[kIntervalAt]);
    record.SecPerReading1 = data::le::GetSingle(p + kSec1At);
    record.SecPerReading5 = data::le::GetSingle(p + kSec5At);
    record.TempOffset = data::le::GetInt16(p + kTempAt);
    record.HumiOffset = data::le::GetInt16(p + kHumiAt);
    for (std::size_t i = 0; i < record.Reserved.size(); ++i)
        record.Reserved[i] = static_cast<std::uint8_t>(p[kReservedAt + i]);
    return record;
}

std::string EncodeDeviceIDRecord(const DeviceIDRecord& record)
{
    std::string out;
    out.reserve(DeviceIDRecord::kSize);
    // Padding the text fields to their widths keeps every following field at the offset
    // DecodeDeviceIDRecord reads it from.
    out += text::PadRight(record.Serial, DeviceIDRecord::kSerialWidth);
    out += text::PadRight(record.DeviceID, DeviceIDRecord::kDeviceIdWidth);
    data::le::PutDouble(out, record.LastStart);
    data::le::PutDouble(out, record.LastStop);
    out.push_back(static_cast<char>(record.Mode));
    out.push_back(static_cast<char>(record.Interval));
    data::le::PutSingle(out, record.SecPerReading1);
    data::le::PutSingle(out, record.SecPerReading5);
    data::le::PutInt16(out, record.TempOffset);
    data::le::PutInt16(out, record.HumiOffset);
    // The reserved bytes are written back as they were decoded, so a rewrite leaves them
    // unchanged.
    for (std::uint8_t byte : record.Reserved)
        out.push_back(static_cast<char>(byte));
    return out;
}

std::vector<std::pair<std::string, std::string>> ParseOldIdList(std::string_view utf8)
{
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // Blanks and line ends between fields are skipped, so empty lines and indentation yield no
        // fields at all.
        while (pos < utf8.size() && (IsBlank(utf8[pos]) || IsLineEnd(utf8[pos])))
            ++pos;
        if (pos >= utf8.size())
            break;
        fields.push_back(NextField(utf8, pos));
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    // Consecutive fields are paired. Fields A, 1, B give the single pair (A, 1); the odd B is
    // dropped.
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2)
        pairs.emplace_back(fields[i], fields[i + 1]);
    return pairs;
}

// -------------------------------------------------------------------- file

std::string ListUnreadable::Text() const
{
    // The checks run in order: notRegular first, then brokenLink, and only otherwise the text of
    // the stored errno.
    const std::string why = notRegular   ? "not a regular file"
                            : brokenLink ? "a link to nothing that is there"
                                         : std::strerror(error);
    return "Cannot read \"" + file + "\" (" + why + "); it is left as it is";
}

DeviceIdList::DeviceIdList(std::string datFile, std::string idFile)
    : datFile_(std::move(datFile)), idFile_(std::move(idFile))
{
}

bool DeviceIdList::HasList() const
{
    return mExists::Exists(datFile_) > 0;
}

std::optional<ListUnreadable> DeviceIdList::Unreadable() const
{
    // The whole file is read on every call, so the answer reflects the file at that moment.
    return Read().unreadable;
}

namespace {

// Why the list at path cannot be read, once a look at it or its read failed
// with `error` (0: no regular file stands there); nothing when nothing at
// all stands at the path, which alone means that there is no list yet. A
// link whose target is missing (into a share that is not mounted) is a list
// that cannot be read: written in its place, a new list would replace the
// link and stay in use once the share is back.
std::optional<ListUnreadable> FailedLook(const std::string& path, int error)
{
    struct stat itself {};
    // lstat looks at the path itself without following a link. Only ENOENT here means that nothing
    // stands at the path. If lstat fails some other way, `itself` stays zeroed and S_ISLNK is
    // false.
    if (::lstat(path.c_str(), &itself) != 0 && errno == ENOENT)
        return std::nullopt;
    // brokenLink needs both conditions: the path is a link, and the earlier stat (which follows
    // links) failed with ENOENT, so the link's target is missing.
    return ListUnreadable{path, error, error == 0, S_ISLNK(itself.st_mode) && error == ENOENT};
}

} // namespace

DeviceIdList::Content DeviceIdList::Read() const
{
    Content content;
    // Looked at before it is opened.
    struct stat there {};
    // stat follows links, so a link to a regular file passes the checks below like the file
    // itself.
    if (::stat(datFile_.c_str(), &there) != 0) {
        content.unreadable = FailedLook(datFile_, errno);
        return content;
    }
    if (S_ISDIR(there.st_mode)) {
        content.unreadable = ListUnreadable{datFile_, EISDIR};
        return content;
    }
    if (!S_ISREG(there.st_mode)) {
        // An error of 0 with notRegular set: a FIFO, device or socket. It is refused before any
        // open, which could otherwise block on a FIFO.
        content.unreadable = ListUnreadable{datFile_, 0, true};
        return content;
    }
    // Failing without an errno, the read found no regular file in its place.
    errno = 0;
    std::optional<std::string> bytes = platform::ReadWholeFile(datFile_);
    if (bytes)
        content.bytes = std::move(*bytes);
    else
        content.unreadable = FailedLook(datFile_, errno);
    return content;
}

std::optional<std::vector<std::string>> DeviceIdList::WritableRecords(platform::IoResult& refusal) const
{
    // A missing list reads as empty bytes, so writers then get an empty record list. Append, for
    // example, creates the file with its one record.
    Content content = Read();
    if (content.unreadable) {
        refusal = platform::IoResult::Failure(content.unreadable->Text());
        return std::nullopt;
    }
    return RecordBytes(content.bytes);
}

// A cut last record reads as if zero bytes followed; it is a record only
// while its serial is there (a cut inside the serial keeps what is left).
std::vector<std::string> DeviceIdList::RecordBytes(const std::string& bytes)
{
    std::vector<std::string> records;
    // Example: 300 bytes give two records of 128 bytes and a cut one of 44. The cut record keeps
    // its complete serial and is padded to 128.
    records.reserve(bytes.size() / DeviceIDRecord::kSize + 1);
    for (std::size_t at = 0; at < bytes.size(); at += DeviceIDRecord::kSize)
        records.push_back(bytes.substr(at, DeviceIDRecord::kSize));
    if (!records.empty() && records.back().size() < DeviceIDRecord::kSize) {
        std::string& cut = records.back();
        cut.resize(DeviceIDRecord::kSize, '\0');
        const std::string_view serial(cut.data(), DeviceIDRecord::kSerialWidth);
        // The two-character view holds a blank and a zero byte; a plain literal would end at the
        // zero byte. A cut record whose serial holds only these is dropped.
        if (serial.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos)
            records.pop_back();
    }
    return records;
}

std::string DeviceIdList::Joined(const std::vector<std::string>& records)
{
    std::string bytes;
    bytes.reserve(records.size() * DeviceIDRecord::kSize + DeviceIDRecord::kSize);
    for (const std::string& record : records)
        bytes += record;
    return bytes;
}

std::vector<DeviceIDRecord> DeviceIdList::Records() const
{
    std::vector<DeviceIDRecord> records;
    // A list that cannot be read leaves bytes empty, so it yields no records rather than an error.
    for (const std::string& bytes : RecordBytes(Read().bytes))
        records.push_back(DecodeDeviceIDRecord(bytes));
    return records;
}

std::optional<ListDamage> DeviceIdList::RepairDamage() const
{
    const Content content = Read();
    const std::string& bytes = content.bytes;
    // Whole records, a missing list (0 bytes) and an unreadable list all return nothing, and
    // nothing is written.
    if (content.unreadable || bytes.size() % DeviceIDRecord::kSize == 0)
        return std::nullopt;
    const std::vector<std::string> records = RecordBytes(bytes);
    ListDamage damage;
    damage.kept = records.size();
    // The number of record slots, whole ones plus the cut one, minus those kept. 300 bytes:
    // 300/128 + 1 = 3 slots, 3 kept, 0 dropped. 260 bytes ending in four blanks: 3 slots, 2 kept,
    // 1 dropped.
    damage.dropped = bytes.size() / DeviceIDRecord::kSize + 1 - records.size();
    int error = 0;
    // The copy comes first, so the list is rewritten only once its old bytes stand beside it.
    const std::optional<std::string> copy = platform::KeepCopyBeside(datFile_, ".corrupt", &error);
    if (!copy) {
        damage.error = "Cannot keep a copy of \"" + datFile_ + "\": " + std::strerror(error);
        return damage;
    }
    if (const platform::IoResult written = platform::WriteFileAtomic(datFile_, Joined(records)); !written) {
        ::unlink(copy->c_str());  // the list itself stays as it was; the next repair keeps a copy anew
        damage.error = written.error;
        return damage;
    }
    // On success copy is set and error stays empty. On either failure copy stays empty.
    damage.copy = *copy;
    return damage;
}

std::optional<DeviceIDRecord> DeviceIdList::Find(std::string_view serial) const
{
    std::optional<DeviceIDRecord> found;
    // All records are walked and each match overwrites the previous one, so the last matching
    // record is returned.
    for (const DeviceIDRecord& record : Records())
        if (record.Matches(serial))
            found = record;
    return found;
}

platform::IoResult DeviceIdList::Append(const DeviceIDRecord& record)
{
    platform::IoResult refusal;
    std::optional<std::vector<std::string>> records = WritableRecords(refusal);
    if (!records)
        return refusal;
    // The whole file is rewritten with the new record at its end. A cut last record is written
    // back completed with zero bytes, or left out when its serial is blank.
    records->push_back(EncodeDeviceIDRecord(record));
    return platform::WriteFileAtomic(datFile_, Joined(*records));
}

platform::IoResult DeviceIdList::Update(std::string_view serial, const std::function<void(DeviceIDRecord&)>& change,
                                        bool* matched)
{
    // Cleared before any early return, so a caller sees false after a refusal too.
    if (matched)
        *matched = false;
    platform::IoResult refusal;
    std::optional<std::vector<std::string>> records = WritableRecords(refusal);
    if (!records)
        return refusal;
    bool any = false;
    for (std::string& bytes : *records) {
        DeviceIDRecord record = DecodeDeviceIDRecord(bytes);
        if (!record.Matches(serial))
            continue;  // as it was, byte for byte
        change(record);
        bytes = EncodeDeviceIDRecord(record);
        any = true;
    }
    if (matched)
        *matched = any;
    // No match, including a missing list, returns an ok result without writing.
    if (!any)
        return {};
    return platform::WriteFileAtomic(datFile_, Joined(*records));
}

platform::IoResult DeviceIdList::UpdateStart(std::string_view serial, vb::OleDate start, std::uint8_t mode,
                                             std::uint8_t interval)
{
    return Update(serial, [&](DeviceIDRecord& record) {
        record.LastStart = start;
        // A new start clears the stop of any earlier run.
        record.LastStop = 0;
        record.Mode = mode;
        record.Interval = interval;
    });
}

platform::IoResult DeviceIdList::UpdateStop(std::string_view serial, vb::OleDate stop)
{
    return Update(serial, [&](DeviceIDRecord& record) { record.LastStop = stop; });
}

platform::IoResult DeviceIdList::UpdateInterval(std::string_view serial, std::uint8_t interval,
                                                float secondsPerReading)
{
    return Update(serial, [&](DeviceIDRecord& record) {
        // Only intervals 1 and 5 have a seconds field. Any other interval changes only Interval.
        if (interval == 1)
            record.SecPerReading1 = secondsPerReading;
        else if (interval == 5)
            record.SecPerReading5 = secondsPerReading;
        record.Interval = interval;
    });
}

float DeviceIdList::ReadInterval(std::string_view serial, int interval) const
{
    float seconds = 0;
    if (const std::optional<DeviceIDRecord> record = Find(serial))
        seconds = interval == 1 ? record->SecPerReading1 : interval == 5 ? record->SecPerReading5 : 0.0F;
    // Measured from a logger's start to its end, which a wrong clock may put
    // before the start: a negative value is a measurement too. Anything
    // beyond a day per reading is not.
    constexpr float kSecondsPerDay = 86400.0F;
    const bool measured = std::isfinite(seconds) && seconds != 0 && std::fabs(seconds) <= kSecondsPerDay;
    // Example for interval 5: a stored 61.5 or -59 is returned as it is. 0, a NaN or 90000 falls
    // back to 60 × 5 = 300.
    return measured ? seconds : 60.0F * static_cast<float>(interval);
}

platform::IoResult DeviceIdList::ConvertOldList()
{
    const Content list = Read();
    // Conversion happens only when the list can be read and holds no bytes, and the old text file
    // exists. In every other case the result is ok and nothing changes.
    if (list.unreadable || !list.bytes.empty() || mExists::Exists(idFile_) < 1)
        return {};
    const std::optional<std::string> old = platform::ReadWholeFile(idFile_);
    if (!old)
        return {};
    std::string bytes;
    // Each pair becomes a record with serial and device ID padded to their widths and all other
    // fields zero, in the order the pairs appear.
    for (const auto& [serial, deviceId] : ParseOldIdList(text::DecodeTextFile(*old))) {
        DeviceIDRecord record;
        record.Serial = text::PadRight(text::Utf8ToCp1252(serial), DeviceIDRecord::kSerialWidth);
        record.DeviceID = text::PadRight(text::Utf8ToCp1252(deviceId), DeviceIDRecord::kDeviceIdWidth);
        bytes += EncodeDeviceIDRecord(record);
    }
    // An old list with no complete pair writes nothing and is left in place.
    if (bytes.empty())
        return {};
    const platform::IoResult written = platform::WriteFileAtomic(datFile_, bytes);
    // The old list is deleted only when the write succeeded and HasList confirms the new list, so
    // a failed conversion can be tried again.
    if (written && HasList())
        RemoveOldList();
    return written;
}

void DeviceIdList::RemoveOldList()
{
    if (mExists::Exists(idFile_) >= 0)
        std::remove(idFile_.c_str());
}

} // namespace logger
