#pragma once
// The device-ID list: for every logger ever connected, the device ID the
// user gave it, its temperature and humidity offsets, its last start and
// stop, the mode and interval of its last start and the seconds per reading
// measured at its last downloads. One file of 128-byte records beside the
// program, numbered from 1, no header; it only grows.
//
// Record layout (little-endian, texts Windows-1252, blank-padded):
//    0 Serial (16)   16 DeviceID (48)   64 LastStart (date, 8)   72 LastStop (8)
//   80 Mode (1)      81 Interval (1)    82 SecPerReading1 (float) 86 SecPerReading5 (float)
//   90 TempOffset (int16, tenths)       92 HumiOffset (int16)    94 reserved (34)
// The reserved bytes are kept exactly as read when a record is rewritten.
//
// A logger's records are found by its serial, compared without the blanks
// at both ends and without regard to case. Several records may match:
// readers take the last, updates rewrite every one.
//
// An older program kept the list as a text file of (serial, device ID)
// pairs ("varomet.id"); it is converted once and then deleted.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Dates.h"
#include "platform/FileIO.h"

namespace logger {

struct DeviceIDRecord {
    static constexpr std::size_t kSize = 128;
    static constexpr std::size_t kSerialWidth = 16;
    static constexpr std::size_t kDeviceIdWidth = 48;

    std::string Serial;    // Windows-1252 bytes, kSerialWidth long
    std::string DeviceID;  // Windows-1252 bytes, kDeviceIdWidth long
    vb::OleDate LastStart = 0;
    vb::OleDate LastStop = 0;
    std::uint8_t Mode = 0;      // 2 temperature, 3 with humidity; 0 none
    std::uint8_t Interval = 0;  // minutes (1 or 5); 0 none
    float SecPerReading1 = 0;
    float SecPerReading5 = 0;
    std::int16_t TempOffset = 0;  // tenths of a degree Celsius
    std::int16_t HumiOffset = 0;  // tenths of %RH
    std::array<std::uint8_t, 34> Reserved{};

    // A new record: serial and device ID (UTF-8) padded or cut to their
    // fields, everything else zero.
    static DeviceIDRecord Make(std::string_view serial, std::string_view deviceId);
    // The fields as UTF-8 text without the blanks at both ends.
    std::string SerialText() const;
    std::string DeviceIdText() const;
    void SetDeviceId(std::string_view deviceId);  // UTF-8, padded or cut to 48
    bool Matches(std::string_view serial) const;   // serial as UTF-8 text
};

// 128 bytes of a record; a shorter input reads as if zero bytes followed.
DeviceIDRecord DecodeDeviceIDRecord(std::string_view bytes);
std::string EncodeDeviceIDRecord(const DeviceIDRecord& record);

// (serial, device ID) pairs of the older text list, read as Basic's free
// format input reads them: fields separated by commas or line ends, a field
// in double quotes taken as it stands (commas included), an unquoted one
// without the blanks around it. A last serial without its ID is dropped.
std::vector<std::pair<std::string, std::string>> ParseOldIdList(std::string_view utf8);

// What became of a list cut short inside its last record: the cut record
// is completed with zero bytes (as it reads) and kept when its serial is not
// blank; the list as it was is kept as a copy.
struct ListDamage {
    std::size_t kept = 0;     // records of the list from now on
    std::size_t dropped = 0;  // 1 when the cut record had no serial left, else 0
    std::string copy;         // where the list as it was is kept
    std::string error;        // why it could not be repaired (it is then left as it was, and no copy kept)
};

// A list that is there and cannot be read: no permission, an I/O error, a
// folder or a FIFO in its place, a link whose target is missing, a path that
// cannot be looked at. Such a list is never taken for an empty one and
// written over; only a path where nothing at all stands means that there is
// no list yet.
struct ListUnreadable {
    std::string file;
    int error = 0;            // the errno of the failing call (EISDIR: a folder)
    bool notRegular = false;  // a FIFO, a device or a socket stands in its place
    bool brokenLink = false;  // a link whose target is missing (a share not mounted)
    // For stderr and write results: the file and why, in English.
    std::string Text() const;
};

// The file itself. Every operation opens, works and closes; a whole-file
// write goes to a new file that replaces the old one (never half-written).
// No record is ever left out or moved, whatever its bytes: a record that no
// update touches is written back byte for byte. A list that cannot be read
// (Unreadable) reads as having no records and is never written: no record
// is appended or changed, no repair made and no copy kept.
class DeviceIdList {
public:
    DeviceIdList(std::string datFile, std::string idFile);

    // Missing and empty (0 bytes, as an older program may leave it) count
    // alike; a list that cannot be read is no list here either (see
    // Unreadable).
    bool HasList() const;
    // Why the list cannot be read; nothing when it can, or when there is
    // none yet.
    std::optional<ListUnreadable> Unreadable() const;
    // A list whose length is not whole records was cut short (a full disk, a
    // crash): it is kept as a copy ("<list>.corrupt", or ".corrupt.2" and on
    // when that is taken) and its cut last record completed. Nothing when the
    // list is whole records (or there is none): the values of a record are a
    // person's and a logger's, and any of them may stand there.
    std::optional<ListDamage> RepairDamage() const;
    // The records 1..N, whole records and a cut last one completed with zero
    // bytes when its serial is not blank.
    std::vector<DeviceIDRecord> Records() const;
    // The last record of the serial.
    std::optional<DeviceIDRecord> Find(std::string_view serial) const;
    // Appends record N + 1 (refused when the list cannot be read).
    platform::IoResult Append(const DeviceIDRecord& record);
    // Changes every record of the serial in place; matched tells whether
    // one was found. Nothing is written when the list is missing or no
    // record matches; a list that cannot be read is a failure.
    platform::IoResult Update(std::string_view serial, const std::function<void(DeviceIDRecord&)>& change,
                              bool* matched = nullptr);

    // What the REZ 128's operations keep in every record of the serial:
    // a start (its date, mode and interval; the stop cleared), a stop, and
    // after a download the seconds per reading measured for its interval
    // (1 or 5; another interval is only noted as the interval).
    platform::IoResult UpdateStart(std::string_view serial, vb::OleDate start, std::uint8_t mode,
                                   std::uint8_t interval);
    platform::IoResult UpdateStop(std::string_view serial, vb::OleDate stop);
    platform::IoResult UpdateInterval(std::string_view serial, std::uint8_t interval, float secondsPerReading);
    // The seconds per reading to assume for the interval: what the last
    // record of the serial measured, else (nothing measured, or a value that
    // is no number of seconds a logger can take) the nominal 60 x interval.
    float ReadInterval(std::string_view serial, int interval) const;

    // When there is no list yet (none at all, or an empty one; not one that
    // cannot be read) and the old text list has content, writes
    // its pairs as records 1, 2, ... and deletes the text list once the new
    // list exists with content.
    platform::IoResult ConvertOldList();
    // Deletes the old text list (a leftover beside an existing list).
    void RemoveOldList();

    const std::string& DatFile() const { return datFile_; }

private:
    // The list's bytes (none when there is no list yet), or why it cannot
    // be read.
    struct Content {
        std::string bytes;
        std::optional<ListUnreadable> unreadable;
    };
    Content Read() const;
    // The records' bytes of a list that can be read, or the failure that
    // refuses a write.
    std::optional<std::vector<std::string>> WritableRecords(platform::IoResult& refusal) const;
    // The 128 bytes of every record of the file, in order (see Records).
    static std::vector<std::string> RecordBytes(const std::string& bytes);
    static std::string Joined(const std::vector<std::string>& records);

    std::string datFile_;
    std::string idFile_;
};

} // namespace logger
