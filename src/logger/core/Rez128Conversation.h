#pragma once
// The REZ 128 conversation as straight, blocking code for the session's
// device thread. Every operation opens the logger by its USB description,
// sets its line, runs its commands over a byte stream and closes it again,
// so no handle stays open between two operations. None waits for ever: each
// reply is bounded by the operation's read time-out, the download by a
// limit on the replies that bring nothing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "comm/FtdiDevice.h"
#include "logger/core/Rez128Records.h"
#include "platform/Seams.h"

namespace logger::rez128 {

enum class LinkStatus {
    Ok,
    NotFound,       // the logger could not be opened (not plugged, or busy)
    Timeout,        // it did not answer in time
    Gone,           // it was pulled out during the operation
    TransferError,  // it answered, but not with what was asked for
    Cancelled,      // the caller cancelled (download)
    NoReadings,     // fewer than 2 readings: nothing to download
    NoAccess,       // it is plugged in, but this user may not open it
};
const char* LinkStatusText(LinkStatus status);

// Where the operations find the logger and their time.
struct Rez128Port {
    const platform::Clock& clock;
    platform::Sleeper& sleeper;
    comm::FtdiLibrary* library = nullptr;  // nothing: the process-wide library
};

// The connection check: the logger's USB texts, read without a command.
struct ConnectionCheck {
    LinkStatus status = LinkStatus::NotFound;  // Ok when it opened and its texts were read
    std::string manufacturer;                  // trimmed (bytes as the chip reports them)
    std::string description;
    std::string serial;
    SerialCheck serialCheck = SerialCheck::RepeatedEnd;
    // A logger with a usable serial number is there.
    bool Present() const { return status == LinkStatus::Ok && serialCheck == SerialCheck::Valid; }
};
ConnectionCheck ChkREZ128(const Rez128Port& port);

// The status read-out: "V" first; a recording logger answers it with a
// bare NAK and is asked nothing more; a stopped one gives its firmware
// version and is asked for its reading count ("A") and status ("Z").
enum class RecordingState { Unknown, Recording, Stopped };
struct StatusReadout {
    LinkStatus status = LinkStatus::NotFound;  // of the last command sent
    std::int16_t version = 0;   // 21 for the bare NAK, else the version in hundredths; 0 when no reply
    // Nothing for a version of 1..20 or below 0: the state stays as it was.
    std::optional<RecordingState> state;
    std::uint16_t count = 0;             // stopped: readings stored
    std::optional<LoggerStatus> logger;  // stopped: its status ("Z"), when it came whole
};
StatusReadout ReadREZ(const Rez128Port& port);

// The 7-byte clock parameter of "S" and "E" for this date and time.
std::string DateTimeREZ(vb::OleDate now);

struct CommandResult {
    LinkStatus status = LinkStatus::NotFound;
    bool acknowledged = false;  // the logger answered with ACK
    bool refused = false;       // it answered with NAK: the command was not carried out
    vb::OleDate sentAt = 0;     // the PC's time just after the command (0 when not sent)
};
// Starts a recording at the PC's present time: clock, mode (2/3), interval
// (1/5 minutes). The logger's memory is overwritten.
CommandResult StartREZ(const Rez128Port& port, int mode, int interval);
// Stops the recording; the logger stores the PC's present time as its stop.
CommandResult StopREZ(const Rez128Port& port);

// The download of a stopped logger, as its last status read-out found it.
struct DownloadRequest {
    std::uint32_t count = 0;  // readings stored ("A")
    int mode = 0;             // 2 or 3
    vb::OleDate start = 0;    // recording start
    vb::OleDate end = 0;      // stop time, or the estimated end
};
struct DownloadResult {
    LinkStatus status = LinkStatus::NotFound;
    data::DownloadSeries series;  // all readings, with their times (Ok only)
    int mode = 0;                 // for the measurement file
    float secondsPerReading = 0;  // for the device-ID list (set whenever count >= 2)
    std::uint32_t received = 0;   // readings that had come when it ended
};
// done and total in readings.
using DownloadProgress = std::function<void(std::int64_t done, std::int64_t total)>;
// Asked between two commands; true ends the download (Cancelled).
using DownloadCancel = std::function<bool()>;
DownloadResult DownloadREZ(const Rez128Port& port, const DownloadRequest& request,
                           const DownloadProgress& progress = {}, const DownloadCancel& cancel = {});

} // namespace logger::rez128
