// The REZ 128 download: "R" brings the first part of the memory, "N" each
// next part, until the parts cover the readings the logger counted.
//
// The frame carries no position, so a reply that went missing or came
// broken may have moved the logger's read pointer past a part we never
// got; going on with "N" would shift every later reading. Such a miss
// starts the transfer again with "R", once a late reply has had its time. An empty part loses nothing and is
// asked for again. Three misses in a row, or more restarts than a sound
// line ever needs, end the download with nothing saved: the readings stay
// in the logger.

#include "logger/core/Rez128Conversation.h"
#include "logger/core/Rez128Line.h"

namespace logger::rez128 {

namespace {

constexpr std::int32_t kDownloadRead = 100, kDownloadWrite = 100;
constexpr int kMissesInARow = 3;
constexpr int kMaxRestarts = 3;
// How long a reply may be late before the restart asks past it.
constexpr platform::Millis kLateReply{2000};

// What ended a transfer that did not complete: the last miss's kind; an
// empty part means the logger has fewer readings than it counted.
LinkStatus FailureOf(LinkStatus lastMiss)
{
    return lastMiss == LinkStatus::Ok ? LinkStatus::TransferError : lastMiss;
}

// Reads the memory bytes of `wanted` into `memory`; the status it ended with.
LinkStatus Transfer(Rez128Line& line, std::size_t wanted, int mode, std::uint32_t count, std::string& memory,
                    const DownloadProgress& progress, const DownloadCancel& cancel)
{
    int misses = 0;
    int restarts = 0;
    char next = 'R';
    while (memory.size() < wanted) {
        if (cancel && cancel())
            return LinkStatus::Cancelled;
        const m_FTD128IO::Rez128Reply reply = line.Ask(next);
        const LinkStatus status = StatusOf(reply);
        if (status == LinkStatus::Gone)
            return status;
        if (status == LinkStatus::Ok && !reply.payload.empty()) {
            memory += reply.payload;
            misses = 0;
            next = 'N';
            if (progress)
                progress(std::min<std::int64_t>(static_cast<std::int64_t>(memory.size()) / mode, count), count);
            continue;
        }
        if (++misses >= kMissesInARow)
            return FailureOf(status);
        if (status != LinkStatus::Ok) {
            if (++restarts > kMaxRestarts)
                return FailureOf(status);
            if (status == LinkStatus::Timeout)
                line.DropLateReply(kLateReply);
            memory.clear();
            next = 'R';
            if (progress)
                progress(0, count);
        }
    }
    return LinkStatus::Ok;
}

} // namespace

DownloadResult DownloadREZ(const Rez128Port& port, const DownloadRequest& request, const DownloadProgress& progress,
                           const DownloadCancel& cancel)
{
    DownloadResult result;
    result.mode = request.mode;
    if (request.count < 2) {
        result.status = LinkStatus::NoReadings;
        return result;
    }
    result.secondsPerReading = SecondsPerReading(request.start, request.end, request.count);
    if (request.mode != 2 && request.mode != 3) {
        // Without the record size the bytes cannot be read as readings.
        result.status = LinkStatus::TransferError;
        return result;
    }
    Rez128Line line(port, kDownloadRead, kDownloadWrite);
    if (!line.Opened())
        return result;
    const std::size_t wanted = static_cast<std::size_t>(request.count) * static_cast<std::size_t>(request.mode);
    std::string memory;
    memory.reserve(wanted + m_FTD128IO::kMaxTransfer);
    result.status = Transfer(line, wanted, request.mode, request.count, memory, progress, cancel);
    result.received = static_cast<std::uint32_t>(
        std::min<std::size_t>(memory.size() / static_cast<std::size_t>(request.mode), request.count));
    if (result.status == LinkStatus::Ok)
        result.series = DecodeRecords(memory, request.mode, request.count, request.start, result.secondsPerReading);
    return result;
}

} // namespace logger::rez128
