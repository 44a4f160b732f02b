#pragma once
// The measurement file (".rez"): one series of readings with the logger's
// serial number, the user's device ID and the logger's offsets. Three
// variants exist, told apart by the magic text at the start of the file:
//
//   "REZ128:"   52-byte header, 13-byte readings from byte 52 (read only)
//   "REZ128A:" 104-byte header, 13-byte readings from byte 104 (downloads)
//   "REZ128B:" 104-byte header, 16-byte readings from byte 128 (imports)
//
// The file is a row of fixed-size records: the header takes the first
// headerSlots records, reading n (from 0) is record headerSlots + n. The
// number of readings is not stored; it follows from the length, and a
// partial record at the end is not a reading. All numbers are
// little-endian, texts are Windows-1252, blank-padded to their field.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Dates.h"

namespace data {

enum class RezVariant { REZ128, REZ128A, REZ128B };

struct RezLayout {
    std::size_t headerSlots;  // records taken by the header
    std::size_t recordSize;   // bytes per reading
    std::size_t FirstReadingOffset() const { return headerSlots * recordSize; }
};

RezLayout LayoutOf(RezVariant variant);

// Header sizes and field offsets (both header layouts share the ID label
// and the device ID's start).
namespace rez {
inline constexpr std::size_t HeaderSize = 104;     // RezHeader
inline constexpr std::size_t HeaderOldSize = 52;   // RezHeaderOld
inline constexpr std::size_t ReadingSize = 13;     // RezReading
inline constexpr std::size_t ReadingExSize = 16;   // RezReadingEx
inline constexpr std::size_t MagicProbeSize = 8;
inline constexpr std::size_t TempOffsetAt = 78;
inline constexpr std::size_t HumiOffsetAt = 80;
} // namespace rez

// The facts of a header, texts as UTF-8 without the padding blanks.
struct RezHeader {
    RezVariant variant = RezVariant::REZ128A;
    std::string Serial;
    std::string DeviceID;
    std::int16_t TempOffset = 0;  // tenths of a degree Celsius
    std::int16_t HumiOffset = 0;  // tenths of a percent relative humidity
};

// One reading as stored: offsets not applied.
struct RezReading {
    vb::OleDate Time = 0;
    float Temperature = 0;  // °C
    float Humidity = 0;     // %RH; a whole number 0..255 in 13-byte readings
};

// The variant named by the first eight bytes (blanks around the magic and
// letter case do not matter); nullopt for anything else, a file shorter
// than eight bytes included.
std::optional<RezVariant> ProbeRezVariant(std::string_view fileStart);

// Whether the first eight bytes start like a measurement file's magic of
// some variant, known or not: "REZ" (blanks before it and letter case do
// not matter). A file that has one but no known variant was written by
// a newer program; one that has none is no measurement file.
bool HasRezMagic(std::string_view fileStart);

// floor((fileLength - header area) / record size), 0 when the file holds
// less than its header area.
std::size_t RezReadingCount(RezVariant variant, std::uint64_t fileLength);

// The file stops inside its header area or inside a reading: a whole file
// is its header area and whole readings, nothing more.
bool RezFileEndsEarly(RezVariant variant, std::uint64_t fileLength);

// The header of a file of the given variant; bytes missing at the end of a
// short file read as zero bytes.
RezHeader DecodeRezHeader(RezVariant variant, std::string_view fileStart);

// The 104-byte header of a "REZ128A:" or "REZ128B:" file (the program never
// writes the old variant). Texts longer than their field are cut.
std::string EncodeRezHeader(const RezHeader& header);

// The start of a new file up to its first reading: the header and, for
// "REZ128B:", the zero bytes that pad it to the first 16-byte record.
// Capacity for readingCount readings is reserved.
std::string BeginRezFile(const RezHeader& header, std::size_t readingCount);

// Appends a 13-byte reading ("REZ128A:") or a 16-byte one ("REZ128B:").
void AppendRezReading(std::string& file, vb::OleDate time, float temperature, std::uint8_t humidity);
void AppendRezReadingEx(std::string& file, vb::OleDate time, float temperature, float humidity);

// The reading stored in one record of recordSize (13 or 16) bytes.
RezReading DecodeRezReading(std::size_t recordSize, const char* record);

// A whole file's bytes seen as a measurement file; does not copy them, so
// the bytes must outlive it.
class RezFileView {
public:
    // nullopt when the bytes are not a measurement file of a known variant.
    static std::optional<RezFileView> Parse(std::string_view bytes);

    const RezHeader& header() const { return header_; }
    RezVariant variant() const { return header_.variant; }
    std::size_t count() const { return count_; }
    // Reading i, 0 <= i < count().
    RezReading Reading(std::size_t i) const;

private:
    RezFileView(RezHeader header, RezLayout layout, std::string_view records, std::size_t count)
        : header_(std::move(header)), layout_(layout), records_(records), count_(count) {}

    RezHeader header_;
    RezLayout layout_;
    std::string_view records_;  // from the first reading on
    std::size_t count_;
};

} // namespace data
