/*
 * Runs the REZ 128's connection check, status read-out and start and stop commands as blocking
 * calls for the device thread. Each operation builds its own Rez128Line with its own read and
 * write time-outs, so no open line is shared between calls. Replies arrive as Rez128Reply values
 * and are sorted here: an unframed NAK to "V" means recording, and ACK or NAK decides a command's
 * outcome. Anything else goes through StatusOf to a LinkStatus. ReadREZ asks "V" first and asks
 * "A" and "Z" only of a stopped logger.
 */
#include "logger/core/Rez128Conversation.h"

#include "comm/MKxCVx.h"
#include "logger/core/Rez128Line.h"
#include "platform/Text.h"

namespace logger::rez128 {

namespace {

using m_FTD128IO::ReplyKind;
using m_FTD128IO::Rez128Reply;

// Read and write time-outs of each operation, in milliseconds.
constexpr std::int32_t kCheckRead = 500, kCheckWrite = 250;
constexpr std::int32_t kStatusRead = 100, kStatusWrite = 100;
constexpr std::int32_t kCommandRead = 250, kCommandWrite = 50;
// The code of the NAK byte: what "V" reads as from a recording logger.
constexpr std::int16_t kRecordingVersion = 21;

// An unframed NAK byte, which is what a recording logger sends to "V".
bool IsBareNak(const Rez128Reply& reply)
{
    return reply.kind == ReplyKind::NotAFrame && reply.raw == m_FTD128IO::NAK();
}

// ACK counts both as a raw byte and as a framed payload.
bool IsAck(const Rez128Reply& reply)
{
    return reply.raw == m_FTD128IO::ACK() || (reply.IsFrame() && reply.payload == m_FTD128IO::ACK());
}

bool IsNak(const Rez128Reply& reply)
{
    return IsBareNak(reply) || (reply.IsFrame() && reply.payload == m_FTD128IO::NAK());
}

// 0 (no reply) gives Unknown, 21 gives Recording, and above 21 gives Stopped (for example 105).
// Versions 1..20 and negatives give nothing, so the caller keeps its state.
std::optional<RecordingState> StateOf(std::int16_t version)
{
    if (version == 0)
        return RecordingState::Unknown;
    if (version == kRecordingVersion)
        return RecordingState::Recording;
    if (version > kRecordingVersion)
        return RecordingState::Stopped;
    return std::nullopt;
}

// "A" and "Z" of a stopped logger.
void ReadStopped(Rez128Line& line, StatusReadout& readout)
{
    // Each reply overwrites readout.status, so after a failure it names the step that failed, and
    // the later fields keep their defaults.
    const Rez128Reply count = line.Ask('A');
    readout.status = StatusOf(count);
    if (readout.status != LinkStatus::Ok)
        return;
    // Two bytes: an unsigned count.
    readout.count = static_cast<std::uint16_t>(MKxCVx::CVL(count.payload.substr(0, 2)));
    const Rez128Reply status = line.Ask('Z');
    readout.status = StatusOf(status);
    if (readout.status != LinkStatus::Ok)
        return;
    // A "Z" reply that arrived but does not unpack counts as a transfer error.
    if (const auto unpacked = m_FTD128IO::REZ128Status::Unpack(status.payload))
        readout.logger = DecodeStatus(*unpacked);
    else
        readout.status = LinkStatus::TransferError;
}

CommandResult SendCommand(const Rez128Port& port, char letter, const std::string& parameter)
{
    CommandResult result;
    Rez128Line line(port, kCommandRead, kCommandWrite);
    if (!line.Opened())
        return result;
    const Rez128Reply reply = line.Ask(letter, parameter);
    // Taken after the reply is read, so it is the PC's time just after the command.
    result.sentAt = port.clock.Now();
    result.acknowledged = IsAck(reply);
    result.refused = IsNak(reply);
    // Only an ACK forces Ok. Otherwise the reply's own status stands, and `refused` tells a NAK
    // apart from other replies.
    result.status = result.acknowledged ? LinkStatus::Ok : StatusOf(reply);
    return result;
}

} // namespace

const char* LinkStatusText(LinkStatus status)
{
    switch (status) {
    case LinkStatus::Ok: return "ok";
    case LinkStatus::NotFound: return "the logger could not be opened";
    case LinkStatus::Timeout: return "the logger did not answer in time";
    case LinkStatus::Gone: return "the logger was pulled out";
    case LinkStatus::TransferError: return "the logger's answer was not what was asked for";
    case LinkStatus::Cancelled: return "cancelled";
    case LinkStatus::NoReadings: return "the logger holds fewer than 2 readings";
    case LinkStatus::NoAccess: return "the logger may not be opened by this user";
    }
    return "?";
}

ConnectionCheck ChkREZ128(const Rez128Port& port)
{
    ConnectionCheck check;
    Rez128Line line(port, kCheckRead, kCheckWrite);
    // The only failure to open that is told apart is NoAccess; any other leaves NotFound.
    if (!line.Opened()) {
        if (line.NoAccess())
            check.status = LinkStatus::NoAccess;
        return check;
    }
    m_FTD128IO::Ftd128Io& io = line.Io();
    // Reads the adapter chip's stored texts; no command is sent to the logger.
    io.FTReadEE();
    switch (io.FtStatus) {
    case comm::kFtOk: check.status = LinkStatus::Ok; break;
    case comm::kFtIoError: check.status = LinkStatus::Gone; break;
    default: check.status = LinkStatus::TransferError; break;
    }
    check.manufacturer = text::TrimBlanks(io.FtManufacturer);
    check.description = text::TrimBlanks(io.FtDescription);
    check.serial = text::TrimBlanks(io.FtSerialNumber);
    check.serialCheck = CheckSerial(check.serial);
    return check;
}

StatusReadout ReadREZ(const Rez128Port& port)
{
    StatusReadout readout;
    Rez128Line line(port, kStatusRead, kStatusWrite);
    if (!line.Opened())
        return readout;
    const Rez128Reply version = line.Ask('V');
    // A bare NAK counts as success with version 21, so StateOf gives Recording and nothing more is
    // asked.
    if (IsBareNak(version)) {
        readout.status = LinkStatus::Ok;
        readout.version = kRecordingVersion;
    } else {
        // Only a frame carries a version: anything else is a transfer
        // error, never a number.
        readout.status = StatusOf(version);
        if (readout.status == LinkStatus::Ok)
            readout.version = MKxCVx::CVI(version.payload);
    }
    // On failure the state is set to Unknown rather than left empty.
    if (readout.status != LinkStatus::Ok) {
        readout.state = RecordingState::Unknown;
        return readout;
    }
    readout.state = StateOf(readout.version);
    if (readout.state == RecordingState::Stopped)
        ReadStopped(line, readout);
    return readout;
}

std::string DateTimeREZ(vb::OleDate now)
{
    return m_FTD128IO::REZ128Clock::FromDate(now).Pack();
}

CommandResult StartREZ(const Rez128Port& port, int mode, int interval)
{
    // The seven clock bytes come first, then mode and interval as raw bytes. For example, mode 3
    // and interval 5 append bytes 3 and 5, for nine bytes in all.
    std::string parameter = DateTimeREZ(port.clock.Now());
    parameter += static_cast<char>(mode);
    parameter += static_cast<char>(interval);
    return SendCommand(port, 'S', parameter);
}

CommandResult StopREZ(const Rez128Port& port)
{
    return SendCommand(port, 'E', DateTimeREZ(port.clock.Now()));
}

} // namespace logger::rez128
