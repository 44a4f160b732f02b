#pragma once
// Access to a REZ 128 logger: the FTDI calls the logger code needs, and the
// logger's command frame.
//
// A command is STX, one letter, the escaped parameter, ETX; the logger
// answers with a frame of the same shape. The frame has no length and no
// checksum; escaping keeps STX and ETX out of the parameter, so a reply is
// framed on the raw bytes and only its payload is unescaped (unescaping
// first could turn an escaped 03 at the end of a cut reply into a false
// ETX).
//
// The state (FtStatus, FtHandle, the EEPROM texts) belongs to one device at
// a time, as in the logger code that drives it: each operation opens the
// logger, runs its commands and closes it again.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "comm/ByteStream.h"
#include "comm/FtdiDevice.h"
#include "platform/Dates.h"

namespace m_FTD128IO {

inline constexpr char kSTX = 0x02;
inline constexpr char kETX = 0x03;
inline constexpr char kESC = 0x05;
inline constexpr char kACK = 0x06;
inline constexpr char kNAK = 0x15;

// The control bytes as one-byte texts.
std::string STX();
std::string ETX();
std::string ESC();
std::string ACK();
std::string NAK();

// Parameter escaping: 05 -> 05 85, 02 -> 05 82, 03 -> 05 83.
std::string EscapeStr(std::string_view bytes);
// The reverse; a 05 not followed by 82, 83 or 85 stays as it is.
std::string UnescapeStr(std::string_view bytes);

// The device description every REZ 128 operation opens.
inline constexpr std::string_view kRez128Description = "ZA REZ 128";
// Line settings of every REZ 128 operation: 38400 baud, 8 data bits,
// parity code 2 (even), stop-bits code 1, no flow control.
inline constexpr std::int32_t kBaud = 38400, kDataBits = 8, kParity = 2, kStopBits = 1, kFlow = 0;
// The widths of the EEPROM texts.
inline constexpr std::size_t kManufacturerWidth = 32, kDescriptionWidth = 64, kSerialWidth = 16;
// The most one write or one read carries.
inline constexpr std::size_t kMaxTransfer = 256;

// What came back for a command.
enum class ReplyKind {
    Frame,        // a valid frame for the letter: payload holds its unescaped bytes
    NotAFrame,    // bytes that are no valid frame for the letter (a bare ACK
                  // or NAK, a cut frame, another letter, a broken escape)
    NoReply,      // nothing arrived within the read time-out
    WriteFailed,  // not one byte of the command went out
    ReadFailed,   // the read reported an error (e.g. the logger was pulled)
};

struct Rez128Reply {
    ReplyKind kind = ReplyKind::NoReply;
    std::string payload;  // Frame only
    std::string raw;      // the bytes as received
    // Over a byte stream: how its last call ended (Gone for a pulled logger).
    comm::IoStatus io = comm::IoStatus::Ok;
    bool IsFrame() const { return kind == ReplyKind::Frame; }
    // What the classic call returns: the payload of a frame, the raw bytes
    // of anything else, "" when nothing came.
    std::string Text() const;
};

// Frames a reply to `letter` from the raw bytes. Valid: STX, the letter (in
// either case), the escaped payload with no STX or ETX in it and every
// escape complete, ETX as the last byte.
Rez128Reply ParseReply(char letter, std::string_view raw);
// For reads: the length of the complete frame at the start of `received`
// (STX through the first ETX), 0 while none is complete.
std::size_t CompleteFrameLength(std::string_view received);

// For a read over a byte stream: the length of the complete reply at the
// start of `received`: a frame through its first ETX, or a lone ACK or NAK;
// 0 while none is complete.
std::size_t CompleteReplyLength(std::string_view received);

// One command over a byte stream: what arrived before is dropped, the frame
// goes out, and the reply is read until it is complete or `quiet` passes
// without a new byte (a second at most in all, so a babbling line cannot
// hold the caller). A reply that is no valid frame for the letter is
// NotAFrame, never a payload.
Rez128Reply Exchange(comm::ByteStream& stream, const platform::Clock& clock, char letter,
                     std::string_view parameter, platform::Millis quiet);

// The logger's 7-byte clock: year (16-bit little-endian), month - 1, day,
// hour, minute, second.
struct REZ128Clock {
    int year = 0;
    int month = 1;  // 1..12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    static REZ128Clock FromDate(vb::OleDate date);
    std::string Pack() const;
};

// The 16-byte payload of "Z", fields as the logger sends them.
struct REZ128Status {
    static constexpr std::size_t kSize = 16;
    std::int16_t startYear = 0;
    std::uint8_t startMonth0 = 0;  // month - 1
    std::uint8_t startDay = 0, startHour = 0, startMinute = 0, startSecond = 0;
    std::uint8_t mode = 0;      // 2 temperature, 3 temperature and humidity
    std::uint8_t interval = 0;  // minutes: 1 or 5
    std::int16_t stopYear = 0;  // 0: no stop time stored
    std::uint8_t stopMonth0 = 0;
    std::uint8_t stopDay = 0, stopHour = 0, stopMinute = 0, stopSecond = 0;

    // Nothing when the payload is shorter than 16 bytes.
    static std::optional<REZ128Status> Unpack(std::string_view payload);
};

class Ftd128Io {
public:
    // Talks through `library`; without one, through the process-wide library
    // as it is at each call.
    explicit Ftd128Io(comm::FtdiLibrary* library = nullptr);

    // Whether the FTDI library can be used; opens no device.
    bool ChkFTD2XX();
    // Opens the device with this USB description (the first device when
    // empty). True when a handle came back with status 0.
    bool FTOpen(std::string_view description);
    void FTSetParams(std::int32_t baud, std::int32_t dataBits, std::int32_t parity, std::int32_t stopBits,
                     std::int32_t flow);
    void FTSetTimeouts(std::int32_t readMs, std::int32_t writeMs);
    void FTClose();
    // Writes the bytes with one call; returns the count written.
    std::int32_t FTWriteStr(std::string_view bytes);
    // One read of up to 256 bytes, unescaped as a whole; "" on an error.
    // (REZCmd does not use it: it frames the raw bytes first.)
    std::string FTReadStr();
    // Reads the three EEPROM texts into FtManufacturer, FtDescription and
    // FtSerialNumber; on a failure they keep their contents.
    void FTReadEE();
    // Blanks the three EEPROM texts.
    void ClearEEStrings();

    // Sends one command and returns the reply's payload, or the raw reply
    // when it is no valid frame, or "" when nothing came.
    std::string REZCmd(char letter, std::string_view parameter);
    // The same exchange with the kind of reply, so that a caller can tell a
    // payload from bytes that merely look like one.
    Rez128Reply REZExchange(char letter, std::string_view parameter);

    // Status of the last FTDI call (0 = success).
    comm::FtStatusValue FtStatus = comm::kFtOk;
    // Handle of the last open; the close does not clear it.
    comm::FtHandleValue FtHandle = 0;
    // EEPROM texts, always blank-padded to their width, cut at it (bytes as
    // the chip reports them; USB hands them over as ASCII).
    std::string FtManufacturer = std::string(kManufacturerWidth, ' ');
    std::string FtDescription = std::string(kDescriptionWidth, ' ');
    std::string FtSerialNumber = std::string(kSerialWidth, ' ');

private:
    comm::FtdiLibrary& Library();
    std::string ReadRaw(const comm::FtReadComplete& complete);

    comm::FtdiLibrary* library_;
};

// The module's process-wide instance, over the process-wide library.
Ftd128Io& Module();

} // namespace m_FTD128IO
