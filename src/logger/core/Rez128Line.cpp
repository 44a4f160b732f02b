/*
 * Opens the REZ 128 by its description, sets its line settings and time-outs, and wraps the open
 * handle in a byte stream that Ask and DropLateReply use; StatusOf turns each reply into a link
 * status.
 */
#include "logger/core/Rez128Line.h"

namespace logger::rez128 {

namespace {

using m_FTD128IO::ReplyKind;
using m_FTD128IO::Rez128Reply;

comm::FtdiLibrary& Library(const Rez128Port& port)
{
    // Falls back to the process-wide FTDI library when the port carries none.
    return port.library ? *port.library : comm::ProcessFtdiLibrary();
}

} // namespace

Rez128Line::Rez128Line(const Rez128Port& port, std::int32_t readMs, std::int32_t writeMs)
    : clock_(port.clock), io_(port.library), readTimeout_(readMs)
{
    using namespace m_FTD128IO;
    if (!io_.FTOpen(kRez128Description))
        return;
    io_.FTSetParams(kBaud, kDataBits, kParity, kStopBits, kFlow);
    io_.FTSetTimeouts(readMs, writeMs);
    // The stream is made only after a successful open, so it also serves as Opened() and as the
    // destructor's cue to close.
    stream_.emplace(Library(port), io_.FtHandle, port.sleeper, static_cast<std::uint32_t>(writeMs));
}

Rez128Line::~Rez128Line()
{
    if (stream_)
        io_.FTClose();
}

Rez128Reply Rez128Line::Ask(char letter, std::string_view parameter)
{
    if (!stream_)
        return {ReplyKind::WriteFailed, {}, {}, comm::IoStatus::Gone};
    return m_FTD128IO::Exchange(*stream_, clock_, letter, parameter, readTimeout_);
}

void Rez128Line::DropLateReply(platform::Millis wait)
{
    if (!stream_)
        return;
    std::string dropped;
    platform::Millis timeout = wait;
    // Only the first read waits the full `wait`; the loop ends at the first read that does not
    // return Ok.
    while (stream_->Read(dropped, m_FTD128IO::kMaxTransfer, timeout) == comm::IoStatus::Ok) {
        dropped.clear();
        timeout = readTimeout_;  // the rest of it follows without a pause
    }
}

LinkStatus StatusOf(const Rez128Reply& reply)
{
    switch (reply.kind) {
    case ReplyKind::Frame:
        return LinkStatus::Ok;
    case ReplyKind::NoReply:
        return LinkStatus::Timeout;
    case ReplyKind::NotAFrame:
        return LinkStatus::TransferError;
    case ReplyKind::WriteFailed:
    case ReplyKind::ReadFailed:
        break;
    }
    // A failed write or read is judged by the underlying I/O status instead.
    switch (reply.io) {
    case comm::IoStatus::Gone: return LinkStatus::Gone;
    case comm::IoStatus::Timeout: return LinkStatus::Timeout;
    default: return LinkStatus::TransferError;
    }
}

} // namespace logger::rez128
