/*
 * Frames requests to the logger and parses its answers, either over a generic byte stream
 * (Exchange) or through the FTDI library that Ftd128Io wraps (REZExchange). A request is STX, a
 * command letter, the escaped parameter and ETX; an ESC, STX or ETX inside a parameter travels as
 * ESC followed by that byte with its top bit set. A reply is complete once it is a lone ACK or
 * NAK, or once it runs from a leading STX to the first ETX. ParseReply calls it a Frame only when
 * its letter matches the request's letter, ignoring case, and every escape in it is sound.
 * Ftd128Io keeps the handle, the status of its last library call and the EEPROM texts, and every
 * device call uses FtHandle as FTOpen left it.
 */
#include "comm/m_FTD128IO.h"

#include <algorithm>

#include "comm/MKxCVx.h"
#include "platform/Text.h"

namespace m_FTD128IO {

namespace {

// Set on the byte that follows an ESC, so the escaped byte can never itself be ESC, STX or ETX on
// the line.
constexpr unsigned char kEscapeBit = 0x80;

bool NeedsEscape(char byte)
{
    return byte == kESC || byte == kSTX || byte == kETX;
}

char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The escaped byte after an ESC, or nothing when it is no escape of ours.
std::optional<char> Unescaped(char escaped)
{
    const char plain = static_cast<char>(static_cast<unsigned char>(escaped) & ~kEscapeBit);
    // Both tests are needed: the top bit must have been set by EscapeStr, and stripping it must
    // give one of the three framing bytes, otherwise the pair is no escape.
    if ((static_cast<unsigned char>(escaped) & kEscapeBit) && NeedsEscape(plain))
        return plain;
    return std::nullopt;
}

// Unescapes a payload strictly: nothing when an escape is broken.
std::optional<std::string> UnescapeStrict(std::string_view bytes)
{
    std::string plain;
    plain.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != kESC) {
            plain += bytes[i];
            continue;
        }
        // An ESC as the last byte has nothing to escape, so the whole payload is rejected rather
        // than cut short.
        if (i + 1 >= bytes.size())
            return std::nullopt;
        const auto byte = Unescaped(bytes[++i]);
        if (!byte)
            return std::nullopt;
        plain += *byte;
    }
    return plain;
}

} // namespace

std::string STX() { return std::string(1, kSTX); }
std::string ETX() { return std::string(1, kETX); }
std::string ESC() { return std::string(1, kESC); }
std::string ACK() { return std::string(1, kACK); }
std::string NAK() { return std::string(1, kNAK); }

std::string EscapeStr(std::string_view bytes)
{
    std::string escaped;
    escaped.reserve(bytes.size() + 8);
    for (const char byte : bytes) {
        if (NeedsEscape(byte)) {
            escaped += kESC;
            // For example, an ESC in the data goes out as ESC followed by ESC|0x80, which adds one
            // byte for each framing byte in the input.
            escaped += static_cast<char>(static_cast<unsigned char>(byte) | kEscapeBit);
        } else {
            escaped += byte;
        }
    }
    return escaped;
}

std::string UnescapeStr(std::string_view bytes)
{
    // The escapes never overlap (an escaped byte is never ESC), so one pass
    // gives what replacing the three sequences one after the other gives.
    std::string plain;
    plain.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Unlike UnescapeStrict, a lone trailing ESC or a broken pair is kept as it is rather than
        // failing the whole string.
        if (bytes[i] == kESC && i + 1 < bytes.size()) {
            if (const auto byte = Unescaped(bytes[i + 1])) {
                plain += *byte;
                ++i;
                continue;
            }
        }
        plain += bytes[i];
    }
    return plain;
}

std::string Rez128Reply::Text() const
{
    // Replies that never arrived or failed at the port give empty text, so callers of Text cannot
    // tell them apart from an empty payload.
    switch (kind) {
    case ReplyKind::Frame:
        return payload;
    case ReplyKind::NotAFrame:
        return raw;
    default:
        return {};
    }
}

std::size_t CompleteFrameLength(std::string_view received)
{
    if (received.empty() || received.front() != kSTX)
        return 0;
    // The search begins after the STX. With STX a b ETX x, it finds ETX at index 3 and returns 4,
    // so Exchange drops the trailing x.
    const std::size_t end = received.find(kETX, 1);
    return end == std::string_view::npos ? 0 : end + 1;
}

std::size_t CompleteReplyLength(std::string_view received)
{
    // An ACK or NAK counts only as the sole byte. If anything follows it, the reply falls through
    // to the frame test, which returns 0.
    if (received.size() == 1 && (received.front() == kACK || received.front() == kNAK))
        return 1;
    return CompleteFrameLength(received);
}

namespace {

// Reads one reply into `received`; the status of the last read.
comm::IoStatus ReadReply(comm::ByteStream& stream, const platform::Clock& clock, std::string& received,
                         platform::Millis quiet)
{
    constexpr platform::Millis kLongest{1000};
    // The quiet time restarts each time bytes arrive, but the cap does not move. With quiet 200
    // ms, a byte at 150 ms pushes the deadline to 350 ms, yet a steady trickle still ends at 1200
    // ms.
    const platform::MonoTime cap = clock.Monotonic() + quiet + kLongest;
    platform::MonoTime deadline = clock.Monotonic() + quiet;
    for (;;) {
        if (CompleteReplyLength(received) > 0)
            return comm::IoStatus::Ok;
        const platform::MonoTime now = clock.Monotonic();
        // Rounding up keeps a sub-millisecond remainder from becoming a zero-length read that
        // would end the loop early.
        const auto left = std::chrono::ceil<platform::Millis>(std::min(deadline, cap) - now);
        if (left.count() <= 0)
            return comm::IoStatus::Timeout;
        const std::size_t before = received.size();
        // The limit allows a maximum transfer in which every byte is escaped, plus the framing
        // bytes.
        const comm::IoStatus status = stream.Read(received, kMaxTransfer * 2 + 4, left);
        if (status == comm::IoStatus::Gone || status == comm::IoStatus::Error)
            return status;
        if (received.size() > before)
            deadline = clock.Monotonic() + quiet;  // the reply is still coming
    }
}

} // namespace

Rez128Reply Exchange(comm::ByteStream& stream, const platform::Clock& clock, char letter,
                     std::string_view parameter, platform::Millis quiet)
{
    Rez128Reply failed;
    const auto fail = [&failed](ReplyKind kind, comm::IoStatus io) {
        failed.kind = kind;
        failed.io = io;
        return failed;
    };
    // Stale input is purged first so that an answer to an earlier request is not read as this one.
    if (const comm::IoStatus status = stream.Purge(); status != comm::IoStatus::Ok)
        return fail(ReplyKind::WriteFailed, status);
    if (const comm::IoStatus status = stream.Write(STX() + letter + EscapeStr(parameter) + ETX());
        status != comm::IoStatus::Ok)
        return fail(ReplyKind::WriteFailed, status);
    std::string received;
    const comm::IoStatus status = ReadReply(stream, clock, received, quiet);
    if (status == comm::IoStatus::Gone || status == comm::IoStatus::Error)
        return fail(ReplyKind::ReadFailed, status);
    // Bytes after a complete reply belong to nothing we asked for.
    const std::size_t length = CompleteReplyLength(received);
    // When nothing is complete, the whole partial read is handed to ParseReply, which then reports
    // NotAFrame and keeps it in raw.
    Rez128Reply reply = ParseReply(letter, std::string_view(received).substr(0, length > 0 ? length : received.size()));
    reply.io = status;
    return reply;
}

Rez128Reply ParseReply(char letter, std::string_view raw)
{
    Rez128Reply reply;
    reply.raw = std::string(raw);
    if (raw.empty()) {
        reply.kind = ReplyKind::NoReply;
        return reply;
    }
    reply.kind = ReplyKind::NotAFrame;
    // Anything too short, not framed or carrying another letter stays NotAFrame and keeps its
    // bytes in raw for the caller.
    if (raw.size() < 3 || raw.front() != kSTX || raw.back() != kETX || AsciiUpper(raw[1]) != AsciiUpper(letter))
        return reply;
    const std::string_view body = raw.substr(2, raw.size() - 3);
    // A bare STX or ETX inside the body means two frames ran together or one was cut, so the reply
    // is not taken as a frame.
    if (body.find_first_of(std::string_view("\x02\x03", 2)) != std::string_view::npos)
        return reply;
    if (auto payload = UnescapeStrict(body)) {
        reply.kind = ReplyKind::Frame;
        reply.payload = std::move(*payload);
    }
    return reply;
}

REZ128Clock REZ128Clock::FromDate(vb::OleDate date)
{
    const vb::DateParts parts = vb::SplitDate(date);
    return {parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second};
}

std::string REZ128Clock::Pack() const
{
    std::string bytes = MKxCVx::MKI(static_cast<std::int16_t>(year));
    // The year goes in two bytes through MKI and each other part in one byte. Months are stored
    // 0-based, so March is sent as 2, which makes the packed clock 7 bytes.
    for (const int part : {month - 1, day, hour, minute, second})
        bytes += static_cast<char>(part);
    return bytes;
}

std::optional<REZ128Status> REZ128Status::Unpack(std::string_view payload)
{
    if (payload.size() < kSize)
        return std::nullopt;
    // Field numbers are 1-based, so byte(3) reads payload[2], the byte just after the two-byte
    // start year.
    const auto byte = [&](std::size_t number) { return static_cast<std::uint8_t>(payload[number - 1]); };
    REZ128Status status;
    status.startYear = MKxCVx::CVI(payload.substr(0, 2));
    status.startMonth0 = byte(3);
    status.startDay = byte(4);
    status.startHour = byte(5);
    status.startMinute = byte(6);
    status.startSecond = byte(7);
    status.mode = byte(8);
    status.interval = byte(9);
    // The stop year occupies bytes 10 and 11, right after the interval byte at 9.
    status.stopYear = MKxCVx::CVI(payload.substr(9, 2));
    status.stopMonth0 = byte(12);
    status.stopDay = byte(13);
    status.stopHour = byte(14);
    status.stopMinute = byte(15);
    status.stopSecond = byte(16);
    return status;
}

Ftd128Io::Ftd128Io(comm::FtdiLibrary* library) : library_(library) {}

comm::FtdiLibrary& Ftd128Io::Library()
{
    // With no library given, the process-wide instance is used.
    return library_ ? *library_ : comm::ProcessFtdiLibrary();
}

bool Ftd128Io::ChkFTD2XX()
{
    return Library().IsUsable();
}

bool Ftd128Io::FTOpen(std::string_view description)
{
    FtStatus = Library().Open(description, FtHandle);
    // A zero handle is treated as a failure even when the library reports success.
    return FtHandle != 0 && FtStatus == comm::kFtOk;
}

void Ftd128Io::FTSetParams(std::int32_t baud, std::int32_t dataBits, std::int32_t parity, std::int32_t stopBits,
                           std::int32_t flow)
{
    comm::FtdiLibrary& library = Library();
    // Each call overwrites FtStatus, so only the status of the flow-control call survives.
    FtStatus = library.SetBaudRate(FtHandle, static_cast<std::uint32_t>(baud));
    FtStatus = library.SetDataCharacteristics(FtHandle, static_cast<std::uint8_t>(dataBits),
                                              static_cast<std::uint8_t>(stopBits), static_cast<std::uint8_t>(parity));
    FtStatus = library.SetFlowControl(FtHandle, static_cast<std::uint16_t>(flow), 0, 0);
}

void Ftd128Io::FTSetTimeouts(std::int32_t readMs, std::int32_t writeMs)
{
    // Negative time-outs are clamped to 0 before the unsigned conversion, so they cannot wrap to
    // huge values.
    FtStatus = Library().SetTimeouts(FtHandle, static_cast<std::uint32_t>(std::max(readMs, 0)),
                                     static_cast<std::uint32_t>(std::max(writeMs, 0)));
}

void Ftd128Io::FTClose()
{
    FtStatus = Library().Close(FtHandle);
}

std::int32_t Ftd128Io::FTWriteStr(std::string_view bytes)
{
    std::uint32_t written = 0;
    FtStatus = Library().Write(FtHandle, bytes, written);
    return static_cast<std::int32_t>(written);
}

std::string Ftd128Io::ReadRaw(const comm::FtReadComplete& complete)
{
    std::string bytes;
    FtStatus = Library().Read(FtHandle, bytes, kMaxTransfer, complete);
    // Bytes from a failed read are discarded, so callers see either a whole transfer or nothing.
    if (FtStatus != comm::kFtOk)
        bytes.clear();
    return bytes;
}

std::string Ftd128Io::FTReadStr()
{
    // Only escapes are undone here; any STX, ETX or ACK bytes in the read are passed through
    // unchanged.
    return UnescapeStr(ReadRaw({}));
}

void Ftd128Io::FTReadEE()
{
    comm::FtEepromStrings strings;
    FtStatus = Library().ReadEepromStrings(FtHandle, strings);
    // On a failed read the three texts keep whatever they held before.
    if (FtStatus != comm::kFtOk)
        return;
    // The chip's texts end at their first zero byte.
    const auto upToZero = [](const std::string& text) { return std::string_view(text).substr(0, text.find('\0')); };
    FtManufacturer = text::PadRight(upToZero(strings.manufacturer), kManufacturerWidth);
    FtDescription = text::PadRight(upToZero(strings.description), kDescriptionWidth);
    FtSerialNumber = text::PadRight(upToZero(strings.serialNumber), kSerialWidth);
}

void Ftd128Io::ClearEEStrings()
{
    FtManufacturer.assign(kManufacturerWidth, ' ');
    FtDescription.assign(kDescriptionWidth, ' ');
    FtSerialNumber.assign(kSerialWidth, ' ');
}

Rez128Reply Ftd128Io::REZExchange(char letter, std::string_view parameter)
{
    const std::string frame = STX() + letter + EscapeStr(parameter) + ETX();
    Rez128Reply reply;
    // No purge is done here, unlike Exchange, so leftovers from an earlier exchange can end up in
    // front of this reply.
    if (FTWriteStr(frame) < 1) {
        reply.kind = ReplyKind::WriteFailed;
        return reply;
    }
    // A reply ends at its ETX, so the read need not wait out its time-out
    // for bytes that will never come.
    const std::string raw = ReadRaw(CompleteFrameLength);
    if (FtStatus != comm::kFtOk) {
        reply.kind = ReplyKind::ReadFailed;
        return reply;
    }
    return ParseReply(letter, raw);
}

std::string Ftd128Io::REZCmd(char letter, std::string_view parameter)
{
    return REZExchange(letter, parameter).Text();
}

Ftd128Io& Module()
{
    // A single shared instance is created on first call with the default library and lives until
    // the program ends.
    static Ftd128Io module;
    return module;
}

} // namespace m_FTD128IO
