/*
 * Reads and writes the measurement file described in RezFormat.h. The magic in the first eight
 * bytes picks a variant, and LayoutOf turns the variant into record size and header area. From
 * those, the file length gives the count of whole readings and whether a partial record trails. A
 * writer calls BeginRezFile once and then the append function whose record size matches the
 * variant; nothing checks that they match. RezFileView::Parse probes the variant, decodes the
 * header and keeps a view of the readings area without copying it, and Reading decodes one record
 * on demand.
 */
#include "data/RezFormat.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "data/LittleEndian.h"
#include "platform/Text.h"

namespace data {

namespace {

// Field positions of the two header layouts.
struct TextField {
    std::size_t at, width;
};
// New layout: magic 0..8, serial 9..25, "ID: " 26..29, device ID 30..77, so the offsets at 78 and
// 80 follow the ID directly. Old layout: serial 8..25, device ID 30..51, ending at 52 =
// HeaderOldSize.
constexpr TextField kMagic{0, 9};
constexpr TextField kSerial{9, 17};
constexpr TextField kIdLabel{26, 4};
constexpr TextField kDeviceID{30, 48};
constexpr TextField kOldSerial{8, 18};
constexpr TextField kOldDeviceID{30, 22};

constexpr std::string_view kIdLabelText = "ID: ";

// A text field without its padding. Blanks pad a field; zero bytes stand in
// for the missing end of a header cut short, and belong to no text either.
std::string ReadText(std::string_view header, TextField field)
{
    std::string_view raw = header.substr(field.at, field.width);
    const auto padding = [](char c) { return c == ' ' || c == '\0'; };
    while (!raw.empty() && padding(raw.front()))
        raw.remove_prefix(1);
    while (!raw.empty() && padding(raw.back()))
        raw.remove_suffix(1);
    // Trimming happens on the Windows-1252 bytes, where each character is one byte, before the
    // conversion to UTF-8.
    return text::Cp1252ToUtf8(raw);
}

void WriteText(std::string& header, TextField field, std::string_view utf8)
{
    // Encoding comes before padding, so the width counts bytes as stored in the file.
    const std::string bytes = text::PadRight(text::Utf8ToCp1252(utf8), field.width);
    header.replace(field.at, field.width, bytes);
}

// The first size bytes of a file, zero bytes standing in for missing ones.
std::string ZeroPadded(std::string_view bytes, std::size_t size)
{
    std::string out(size, '\0');
    // The min keeps a short file from being read past its end; the zero bytes left behind read as
    // padding in ReadText and as 0 in the offsets.
    std::memcpy(out.data(), bytes.data(), std::min(size, bytes.size()));
    return out;
}

std::string_view MagicOf(RezVariant variant)
{
    switch (variant) {
    case RezVariant::REZ128: return "REZ128:";
    case RezVariant::REZ128A: return "REZ128A:";
    case RezVariant::REZ128B: return "REZ128B:";
    }
    return {};
}

} // namespace

// Header area = headerSlots × recordSize: REZ128 4×13 = 52, REZ128A 8×13 = 104, REZ128B 8×16 =
// 128, which leaves 24 zero bytes after its 104-byte header.
RezLayout LayoutOf(RezVariant variant)
{
    switch (variant) {
    case RezVariant::REZ128: return {4, rez::ReadingSize};
    case RezVariant::REZ128A: return {8, rez::ReadingSize};
    case RezVariant::REZ128B: return {8, rez::ReadingExSize};
    }
    return {8, rez::ReadingSize};
}

namespace {

// The first eight bytes without blanks around them, upper-cased.
std::string MagicText(std::string_view fileStart)
{
    // At most eight bytes are taken, blanks are trimmed and only ASCII letters are upper-cased, so
    // " rez128a:" gives "REZ128A:".
    std::string magic = text::TrimBlanks(fileStart.substr(0, std::min(fileStart.size(), rez::MagicProbeSize)));
    for (char& c : magic)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return magic;
}

} // namespace

bool HasRezMagic(std::string_view fileStart)
{
    // There is no length check here, so a file of three or more bytes can show "REZ" even when
    // ProbeRezVariant rejects it for being short.
    return MagicText(fileStart).starts_with("REZ");
}

std::optional<RezVariant> ProbeRezVariant(std::string_view fileStart)
{
    // The trimmed eight bytes must equal a magic exactly. For the seven-character "REZ128:", the
    // one remaining byte must therefore be one that the trim removes.
    if (fileStart.size() < rez::MagicProbeSize)
        return std::nullopt;
    const std::string magic = MagicText(fileStart);
    for (RezVariant v : {RezVariant::REZ128, RezVariant::REZ128A, RezVariant::REZ128B})
        if (magic == MagicOf(v))
            return v;
    return std::nullopt;
}

std::size_t RezReadingCount(RezVariant variant, std::uint64_t fileLength)
{
    const RezLayout layout = LayoutOf(variant);
    const std::uint64_t area = layout.FirstReadingOffset();
    // The <= also keeps the unsigned subtraction below from wrapping. Example: a REZ128A file of
    // 148 bytes gives (148−104)/13 = 3 readings, with 5 bytes left over.
    if (fileLength <= area)
        return 0;
    return static_cast<std::size_t>((fileLength - area) / layout.recordSize);
}

bool RezFileEndsEarly(RezVariant variant, std::uint64_t fileLength)
{
    const RezLayout layout = LayoutOf(variant);
    const std::uint64_t area = layout.FirstReadingOffset();
    // The short-circuit keeps the subtraction from wrapping. The 148-byte REZ128A file gives 44 %
    // 13 = 5, so it ends early; a file of exactly 128 bytes in REZ128B does not, and holds 0
    // readings.
    return fileLength < area || (fileLength - area) % layout.recordSize != 0;
}

RezHeader DecodeRezHeader(RezVariant variant, std::string_view fileStart)
{
    RezHeader header;
    header.variant = variant;
    // The old layout has no offset fields, so TempOffset and HumiOffset stay 0.
    if (variant == RezVariant::REZ128) {
        const std::string bytes = ZeroPadded(fileStart, rez::HeaderOldSize);
        header.Serial = ReadText(bytes, kOldSerial);
        header.DeviceID = ReadText(bytes, kOldDeviceID);
        return header;
    }
    const std::string bytes = ZeroPadded(fileStart, rez::HeaderSize);
    header.Serial = ReadText(bytes, kSerial);
    header.DeviceID = ReadText(bytes, kDeviceID);
    header.TempOffset = le::GetInt16(bytes.data() + rez::TempOffsetAt);
    header.HumiOffset = le::GetInt16(bytes.data() + rez::HumiOffsetAt);
    return header;
}

std::string EncodeRezHeader(const RezHeader& header)
{
    assert(header.variant != RezVariant::REZ128);
    std::string bytes(rez::HeaderSize, '\0');  // the reserved fields stay zero
    WriteText(bytes, kMagic, MagicOf(header.variant));
    WriteText(bytes, kSerial, header.Serial);
    // The label is written for the file's readers only; DecodeRezHeader never reads it back.
    WriteText(bytes, kIdLabel, kIdLabelText);
    WriteText(bytes, kDeviceID, header.DeviceID);
    le::PatchInt16(bytes, rez::TempOffsetAt, header.TempOffset);
    le::PatchInt16(bytes, rez::HumiOffsetAt, header.HumiOffset);
    return bytes;
}

std::string BeginRezFile(const RezHeader& header, std::size_t readingCount)
{
    const RezLayout layout = LayoutOf(header.variant);
    std::string file = EncodeRezHeader(header);
    file.reserve(layout.FirstReadingOffset() + readingCount * layout.recordSize);
    // For REZ128A the 104-byte header already is the header area, so this adds nothing; for
    // REZ128B it adds 24 zero bytes to reach 128.
    file.resize(layout.FirstReadingOffset(), '\0');
    return file;
}

void AppendRezReading(std::string& file, vb::OleDate time, float temperature, std::uint8_t humidity)
{
    // 8 + 4 + 1 = 13 bytes (ReadingSize); the Ex form writes 8 + 4 + 4 = 16 (ReadingExSize).
    le::PutDouble(file, time);
    le::PutSingle(file, temperature);
    file.push_back(static_cast<char>(humidity));
}

void AppendRezReadingEx(std::string& file, vb::OleDate time, float temperature, float humidity)
{
    le::PutDouble(file, time);
    le::PutSingle(file, temperature);
    le::PutSingle(file, humidity);
}

std::optional<RezFileView> RezFileView::Parse(std::string_view bytes)
{
    const std::optional<RezVariant> variant = ProbeRezVariant(bytes);
    if (!variant)
        return std::nullopt;
    const RezLayout layout = LayoutOf(*variant);
    const std::size_t count = RezReadingCount(*variant, bytes.size());
    // With no whole reading, substr at the header area could start past the end of a short file,
    // for example a 110-byte REZ128B file against offset 128, so an empty view is used instead.
    const std::string_view records =
        count == 0 ? std::string_view{} : bytes.substr(layout.FirstReadingOffset(), count * layout.recordSize);
    return RezFileView(DecodeRezHeader(*variant, bytes), layout, records, count);
}

RezReading RezFileView::Reading(std::size_t i) const
{
    assert(i < count_);
    return DecodeRezReading(layout_.recordSize, records_.data() + i * layout_.recordSize);
}

RezReading DecodeRezReading(std::size_t recordSize, const char* record)
{
    RezReading reading;
    reading.Time = le::GetDouble(record);
    reading.Temperature = le::GetSingle(record + 8);
    // Only a 16-byte record holds humidity as a float; any other size reads byte 12 as a whole
    // number from 0 to 255.
    if (recordSize == rez::ReadingExSize)
        reading.Humidity = le::GetSingle(record + 12);
    else
        reading.Humidity = static_cast<std::uint8_t>(record[12]);
    return reading;
}

} // namespace data
