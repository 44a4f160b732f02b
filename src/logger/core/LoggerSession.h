#pragma once
// The logger session: the connected logger's state and the conversation
// with it. The conversation runs on a device thread of the session's own,
// as straight blocking code over the loggers' byte streams; the window
// thread never waits for a device. Commands are posted and run one at a
// time: a command posted while another runs is not taken (the caller gets
// false and shows that it was not: an option goes back to the logger's
// setting, a menu command beeps), since two commands interleaved on one
// line would take each other's replies. A detection pass is no command: a
// command posted while a pass runs or waits is taken and runs after it, so
// the once-a-second pass never keeps a command (the read-out scheduler's)
// out; a pass posted while a command runs or waits is skipped. Results come
// back as events on the thread that created the session (the window
// thread), through SessionEvents.
//
// The state lives here, in one LoggerState that the device thread changes
// and the window reads as a copy. What the window knows better (the device
// ID the person typed, offsets from the offset dialog) is handed to the
// session, never kept in a widget.

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "data/DataError.h"
#include "data/SaveData.h"
#include "logger/core/DeviceIdList.h"
#include "logger/core/Issuance.h"
#include "logger/core/LoggerState.h"
#include "platform/Dates.h"
#include "platform/Seams.h"
#include "shell/CommandOutcome.h"

namespace logger {

// The device-ID list and the older text list it replaces (no list: empty).
// The session alone reads and writes them, on its device thread.
struct DeviceIdFiles {
    std::string list;
    std::string oldList;
};

// What a command needs of the person's options, taken on the window thread
// when the command is posted (the options may change while it runs).
struct SessionOptions {
    // The save of a download: the data folder, the device sub-folder, CSV
    // export and its format, the column titles and the fallback folder.
    // The logger's own fields (serial, device ID, mode, offsets) are the
    // session's and are filled in by it.
    data::SaveDataRequest save;
    // The action-log folder as the INI file gives it (empty: no log).
    std::string logPath;
    // The REZ 128 issuance register's folder as the INI file gives it
    // (empty: no register), and the person's name it records.
    std::string issuanceFolder;
    std::string user;
    DeviceIdFiles deviceIds;
};

// What starting a REZ 128 takes from the window: the interval and mode
// chosen in the side bar (0 when none is chosen), and for the issuance
// register the device ID's caption and whether Scroll Lock is on (no
// dialog then).
struct Rez128StartRequest {
    int mode = 0;      // 2 temperature, 3 with humidity
    int interval = 0;  // minutes: 1 or 5
    std::string deviceIdLabel;
    bool scrollLock = false;
    // The read-out scheduler restarts the logger: nobody is asked (the
    // issuance register takes its last entry's data), and the action log
    // says who started it.
    bool byScheduler = false;
};

// The automatic read-out of a newly connected REZ 128: a recording logger
// is stopped (unless the read-out scheduler owns it: mayStop false), the
// readings are downloaded and saved, and with `restart` the logger is
// started again, but only once its readings were saved.
struct AutoReadRequest {
    bool mayStop = true;
    // The serial of the REZ 128 whose read-out the read-out scheduler
    // finishes once it is back (empty: none). That logger's automatic
    // read-out is dropped (it would save the readings twice); any other
    // REZ 128 gets its own.
    std::string leaveToScheduler;
    bool restart = false;
    Rez128StartRequest start;
};

// What the person must be told about a REZ 128 after a status read-out,
// a command or an automatic read-out.
enum class Rez128Notice {
    StoppedByItself,  // no stop time stored: the end shown is only estimated
    NotStarted,       // the start just sent did not take
    StartRefused,     // the logger answered the start with NAK: nothing started
    StartUnanswered,  // the start got no answer: the logger may have started
    TimerEnabled,     // the automatic read-out leaves a recording logger to the scheduler
};

using shell::DownloadOutcome;
using shell::StartOutcome;
using shell::StopOutcome;

// Why a download saved nothing.
enum class DownloadFailure {
    NoReadings,  // the logger holds fewer readings than a download needs
    PulledOut,   // the logger went away during the transfer
    Silent,      // it stopped answering (or answered garbage) during the transfer
};

// The device ID and offsets the device-ID list holds for a serial.
struct DeviceIdEntry {
    std::string deviceId;
    std::int16_t tempOffset = 0;
    std::int16_t humiOffset = 0;
    // The list is there but could not be read: nothing was looked up, asked
    // or stored (no ID, no offsets).
    bool listUnreadable = false;
};

// What the person chose after a download could not be saved.
struct SaveRetry {
    enum class Choice { Retry, OtherFolder, GiveUp };
    Choice choice = Choice::GiveUp;
    std::string folder;  // OtherFolder: the folder chosen
};

// A download that was saved.
struct SavedDownloadEvent {
    data::SavedDownload saved;
    std::size_t readings = 0;
};

// The session's events, called on the window thread. The questions (Ask…)
// are asked there while the device thread waits for the answer.
enum class UnwrittenFile { DeviceIdList, IssuanceRegister };

class SessionEvents {
public:
    virtual ~SessionEvents() = default;
    virtual void StateChanged(const LoggerState& state) = 0;
    // Progress of a long operation; total < 1 empties the bar.
    virtual void Progress(std::int64_t total, std::int64_t current) = 0;
    // The transfer lamps: bytes waiting to be read, output pending.
    virtual void Lamps(bool received, bool pending) = 0;
    virtual void Beep() = 0;
    // A list of the session could not be written: the window's status
    // strip says which and why.
    virtual void FileNotWritten(UnwrittenFile file, const std::string& reason) = 0;
    // The device-ID list was damaged: what became of it (kept as a copy and
    // replaced by what could be read, or left as it was).
    virtual void ListDamaged(const std::string& /*list*/, const ListDamage& /*damage*/) {}
    // The device-ID list is there but cannot be read: it is left as it is,
    // nothing is written into it and no logger is asked for its ID until it
    // can be read again. Told once while the program runs.
    virtual void ListCannotBeRead(const ListUnreadable& /*list*/) {}
    // A change for the device-ID list (a new ID, offsets, a start, a stop, a
    // download's measurement) was not made: the list cannot be read.
    virtual void ListNotChanged(const ListUnreadable& /*list*/) {}
    // A command has ended: the session takes commands again. (A detection
    // pass ends without it.)
    virtual void CommandEnded() = 0;
    // A download was saved (the chart may open); one that saved nothing,
    // and why.
    virtual void DownloadSaved(const SavedDownloadEvent& saved) = 0;
    virtual void DownloadFailed(DownloadFailure failure) = 0;
    // A logger whose serial is not in the device-ID list: its device ID
    // (empty: the serial is used).
    virtual std::string AskDeviceId(const std::string& serial) = 0;
    // The download could not be saved anywhere: try again, elsewhere, or
    // give the readings up (they stay in the logger).
    virtual SaveRetry AskSaveRetry(const data::DataError& error) = 0;
    // The issuance data of a REZ 128 about to be started (the dialog,
    // preset with the issuer and date); nothing: cancelled (so a listener
    // that shows no dialog starts nothing that the register wants asked).
    virtual std::optional<IssuanceData> AskIssuance(const IssuanceData& /*preset*/) { return std::nullopt; }
    virtual void Notice(Rez128Notice /*notice*/) {}
};

// The device ID and offsets of a logger that connects: its entry in the
// list; a logger that is not in it gets an ID from `ask` (the serial when
// the answer is blank) and a new entry. A question that was never answered
// (nothing: the session stopped meanwhile) stores nothing. Without a list
// (null) nothing is looked up or stored. A list that cannot be read asks
// nothing and stores nothing: the entry is empty, and says so. A list that
// cannot be written keeps the ID for the session and its reason goes to
// `listError`.
DeviceIdEntry ChkDeviceID(const std::string& serial, DeviceIdList* list,
                          const std::function<std::optional<std::string>(const std::string&)>& ask,
                          std::string* listError = nullptr);

struct LoggerDevices;
class Rez128Link;
class Rez500Link;

class LoggerSession final : public QObject {

public:
    // clock and sleeper: the device thread's time (they must be usable from
    // it and outlive the session); devices: where the loggers are found.
    LoggerSession(const platform::Clock& clock, platform::Sleeper& sleeper, LoggerDevices devices,
                  vb::RegionalFormat region);
    ~LoggerSession() override;
    LoggerSession(const LoggerSession&) = delete;
    LoggerSession& operator=(const LoggerSession&) = delete;

    // Set before the first command; null: events are dropped.
    void SetEvents(SessionEvents* events) { events_ = events; }
    // Ends the session: a command that runs is told to stop (a download
    // ends within one block, as if the logger had been pulled out: nothing
    // is saved and the logger keeps its readings) and a question it waits on
    // is cancelled, commands not yet begun are dropped, changes already
    // posted are still written; returns once the device thread has ended
    // (the REZ 500's port closed). Nothing is taken after it, and nobody is
    // asked or told anything after it (a question or message posted before
    // is not shown); the state and the end of the command that ran still
    // arrive. The destructor stops a session that is still running.
    void Stop();

    // --- state (window thread) ----------------------------------------------
    LoggerState State() const;
    // A command runs or waits: no other is taken now.
    bool Busy() const { return busy_; }
    // Nothing runs or waits, neither a command nor a detection pass, and
    // what they changed has reached the window.
    bool Idle() const { return !busy_ && !passPending_; }
    // The logger's clock as it runs now: the PC's plus the known offset.
    vb::OleDate LoggerClock() const;
    // The person renamed the logger of this serial or gave it new offsets:
    // the session's state has them at once (while it is the connected
    // logger), and every record of the serial in the device-ID list follows
    // on the device thread (after the command that runs, if any). The list
    // belongs to the session: the window only reads the state's copy.
    void SetDeviceId(const DeviceIdFiles& files, const std::string& serial, const std::string& deviceId);
    void SetOffsets(const DeviceIdFiles& files, const std::string& serial, std::int16_t temp, std::int16_t humi);

    // --- commands (window thread); false when not taken ------------------------
    // One detection pass (which drivers, which logger, its status); false
    // while a command or another pass runs or waits.
    bool ChkREZ(const SessionOptions& options);
    bool SetInterval5(std::int16_t code);
    bool SetMode5(std::int16_t code);
    // Sets the REZ 500's clock to the PC's at the next full second;
    // done(sent) comes on the window thread once it has ended.
    bool DateTime5(std::function<void(bool sent)> done = {});
    // Clears the REZ 500's memory, keeping its mode and interval.
    bool ClearMemory5(const SessionOptions& options);
    // Downloads, saves and reports the REZ 500's readings.
    bool DownloadREZ500(const SessionOptions& options);
    // The REZ 128: starts a recording (after the issuance register's
    // steps), stops it, downloads and saves its readings, and the automatic
    // read-out of a new one. done(outcome) comes on the window thread once
    // the command has ended; a download with done tells its caller alone
    // why it saved nothing (no DownloadFailed event: the caller says it in
    // its own words).
    bool StartREZ128(const SessionOptions& options, const Rez128StartRequest& request,
                     std::function<void(StartOutcome outcome)> done = {});
    bool StopREZ128(const SessionOptions& options, std::function<void(StopOutcome outcome)> done = {});
    bool DownloadREZ128(const SessionOptions& options, std::function<void(DownloadOutcome outcome)> done = {});
    bool ReadAuto(const SessionOptions& options, const AutoReadRequest& request);

    // --- what the device thread's links use --------------------------------------
    class Context;

private:
    enum class JobKind { Command, Pass, Change /* of the device-ID list */ };
    struct Job {
        std::function<void()> run;
        JobKind kind = JobKind::Command;
    };
    bool Post(std::function<void()> job);
    template <typename Outcome>
    bool PostReporting(const SessionOptions& options, std::function<Outcome()> run,
                       std::function<void(Outcome outcome)> done);
    void PostChange(std::function<void()> change);
    void Enqueue(Job job);
    void Ended(JobKind kind);
    void Run();
    void Deliver(std::function<void()> event);
    void Tell(std::function<void()> event);
    void DeliverState();
    // The drivers (once), then the REZ 128 half and the REZ 500 half.
    void ChkDRV();
    void Pass();

    const platform::Clock& clock_;
    platform::Sleeper& sleeper_;
    std::unique_ptr<const LoggerDevices> devices_;
    vb::RegionalFormat region_;
    SessionEvents* events_ = nullptr;

    mutable std::mutex stateMutex_;
    LoggerState state_;
    std::atomic<bool> statePosted_{false};

    // Set on the window thread when posted, cleared there once the end
    // has come back: the window never sees a command as ended before the
    // state it left.
    std::atomic<bool> busy_{false};
    std::atomic<bool> passPending_{false};
    std::atomic<bool> stopping_{false};
    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::deque<Job> queue_;

    std::unique_ptr<Context> context_;
    std::unique_ptr<Rez128Link> rez128_;
    std::unique_ptr<Rez500Link> rez500_;
    std::thread thread_;
};

} // namespace logger
