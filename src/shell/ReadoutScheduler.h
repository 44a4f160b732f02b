#pragma once
// The read-out scheduler: lets an unattended PC read a REZ 128 out at a
// chosen full hour, daily, weekly (Mondays) or monthly (the 1st). Shortly
// before that moment it stops the recording logger, waits for the stop to
// show (at most 10 s), downloads and saves the readings, and once the moment
// has come it starts the logger again and computes the next read-out date.
//
// The scheduler is logic only. The window steps it once a second (ChkTimer,
// from its scheduler tick) and it reaches the logger through
// SchedulerLogger, whose commands run elsewhere and report back later: the
// window thread never waits for the logger.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dates.h"
#include "platform/FileIO.h"
#include "platform/Seams.h"
#include "shell/CommandOutcome.h"
#include "shell/StringTables.h"

namespace shell {

class MenuModel;
class ShellSettings;

// The period ticked in the Timer menu; TodayOnly when none is ticked.
enum class ReadoutPeriod { TodayOnly, Daily, Weekly, Monthly };

// The next read-out date at hour:00, as seen at now: today's hour while it
// lies ahead, else the next day (daily), the next Monday (weekly: today
// when it is a Monday before the hour) or the next 1st (monthly). A moment
// exactly at the hour counts as passed. Dates are naive local time.
vb::OleDate NextReadoutDate(ReadoutPeriod period, int hour, vb::OleDate now);

// The period and hour ticked in the Timer menu.
ReadoutPeriod PeriodOf(const MenuModel& menus);
int HourOf(const MenuModel& menus);

// The tool tip of the scheduler's clock face: " Timer enabled:  <long
// date>  <short time> " (the caption of "Timer &enabled" without "&").
std::string TimerTip(const std::string& enabledCaption, vb::OleDate next, const vb::RegionalFormat& region);

// What the scheduler needs of the logger session. Commands are posted and
// run on the session's own thread; the state getters give the state last
// reported to the window thread.
class SchedulerLogger {
public:
    virtual ~SchedulerLogger() = default;
    // The program's first detection pass has ended: until then, no REZ 128
    // may still be one that is being found.
    virtual bool Detected() const = 0;
    // That first pass found a recording REZ 128 (one that was recording
    // when the program came up, not one the program has started since).
    virtual bool RecordingWhenDetected() const = 0;
    // A REZ 128 is connected.
    virtual bool Rez128Connected() const = 0;
    // Its status has been read since its connection or its last command.
    virtual bool StatusRead() const = 0;
    // The serial number of the connected REZ 128 (empty when none is).
    virtual std::string Serial() const = 0;
    // The connected REZ 128 records (its Stop button would be enabled).
    virtual bool Recording() const = 0;
    // When its present recording began, as far as the program knows: when
    // the program saw it begin, or for a logger recording when it was
    // connected the start this program last sent it (the device-ID list's);
    // 0 when nothing is known (since before, for all it knows).
    virtual vb::OleDate RecordingSince() const = 0;
    // The start of the recording a stopped REZ 128 holds, as its status gave
    // it; 0 when not known.
    virtual vb::OleDate StoppedRecording() const = 0;
    // A command runs or waits on the logger; no other can be posted now. (A
    // detection pass does not count: a command posted meanwhile runs after
    // it.)
    virtual bool Busy() const = 0;
    // Each returns false when the command was not posted (no REZ 128, or
    // another command runs); done(outcome) arrives on the window thread
    // once a posted command has ended. After a stop has run, Recording() is
    // false once the logger confirms it.
    virtual bool PostStop(std::function<void(StopOutcome outcome)> done) = 0;
    // Why nothing was saved is the scheduler's to tell.
    virtual bool PostDownload(std::function<void(DownloadOutcome outcome)> done) = 0;
    // Starts recording without asking the person first. A start that fails
    // is told by the logger's own message.
    virtual bool PostStart(std::function<void(StartOutcome outcome)> done) = 0;
    // Notes in the action log of the REZ 128 of that serial that the
    // read-out lost it before it could be started again, and that a
    // read-out that lost it was finished once it was back.
    virtual void LogReadoutLost(const std::string& serial) = 0;
    virtual void LogReadoutFinished(const std::string& serial) = 0;
    // The serial of the REZ 128 a read-out is under way for, from its stop
    // until its end (started again, failed, or given up): that logger is
    // the scheduler's meanwhile. Empty: none.
    virtual void SetReadoutFor(const std::string& serial) = 0;
};

// What the scheduler tells the window.
struct SchedulerWindow {
    std::function<bool()> StartupDone;
    // "Timer enabled" is on while its tick is hidden (no REZ 128 is
    // connected): the schedule stays armed. Null: only the tick counts.
    std::function<bool()> TickHidden;
    // A new next read-out date (the clock face's tool tip).
    std::function<void(vb::OleDate next)> ShowNext;
    // A read-out that could not end as planned, was made late, or was
    // finished after its loss was told: the person must know (the
    // message's item). Shown without waiting for anyone, in place of the
    // scheduler's earlier message; Untell takes that message away once it
    // is no longer true. (SchedulerNotStored, that the settings did not take
    // the scheduler's state, stands beside them.) args fill the message's
    // "#1", "#2", ...
    std::function<void(strMsg::Item message, const std::vector<std::string>& args)> Tell;
    std::function<void()> Untell;
};

class ReadoutScheduler {
public:
    enum class Phase {
        Waiting,         // for the next read-out
        Stopping,        // stop posted, waiting for the logger to confirm it
        Downloading,     // download posted, waiting for its result
        RestartPending,  // read out (saved, or nothing to save), the restart waits for the target
        Starting,        // start posted, waiting for the logger to answer it
        Confirming,      // start acknowledged, waiting for the status read-out to show it recording
        Interrupted,     // the logger went before it was started again; the read-out waits for it
    };

    ReadoutScheduler(const MenuModel& menus, ShellSettings& settings, const platform::Clock& clock,
                     const vb::RegionalFormat& region, SchedulerWindow window);
    ~ReadoutScheduler();
    ReadoutScheduler(const ReadoutScheduler&) = delete;
    ReadoutScheduler& operator=(const ReadoutScheduler&) = delete;

    // The logger session (null: none, nothing is ever read out).
    void SetLogger(SchedulerLogger* logger) { logger_ = logger; }

    // One scheduler test: at most once per second, and only while "Timer
    // enabled" is on after start-up (unticking freezes the phase).
    //
    // A read-out that loses its logger between the stop and the start is
    // told once and finished whenever a REZ 128 of the same serial number is
    // connected again, however late: readings not saved are downloaded and
    // saved (also those of another recording than the one saved, made
    // elsewhere meanwhile), and the logger is started; the person is then
    // told that it was finished. Such a read-out outlives the program's end
    // ("TimerWaiting"); only the schedule found switched off at start-up,
    // the person's own stop of that logger, or another REZ 128 read out in
    // its place ends it (told once). A read-out whose time passes with no
    // REZ 128 connected is made once one is that was recording since before
    // that time, and the person is told that it was late; a logger that is
    // stopped, or began recording after it, is left as it is. A time the
    // logger or a file gives that lies ahead of the clock is not known:
    // it never skips or holds a read-out.
    void ChkTimer();
    // Computes and stores the next read-out date, then tests once. A read-out
    // under way keeps the target it was started for.
    void SetTimerNext();
    // Start-up: reads the stored read-out date and the read-out kept under
    // way, each judged against the clock: a date ahead of the next read-out
    // is taken back to it, a kept target ahead of the clock is due now, and
    // a kept read-out that cannot be read is dropped, the person told that
    // the REZ 128 it had stopped (named by its serial where that can be
    // read) may still be stopped. A date that passed
    // while the program was not running is read out as soon as the first
    // detection has ended, when it found a REZ 128 recording since before
    // that date (and given up otherwise: a logger plugged in later, or
    // started since, waits for its next date); the stored date keeps that
    // missed read-out until it is made or given up. A read-out that was
    // under way when the program ended waits on for its logger.
    void ArmCatchUp();
    // The person stopped the REZ 128 of that serial by hand: a read-out
    // that waited to start it again gives it up.
    void StoppedByHand(const std::string& serial);

    Phase CurrentPhase() const { return phase_; }
    // True while a read-out is under way or its restart pending.
    bool Busy() const { return phase_ != Phase::Waiting; }
    // True from the end of a scheduled download until the restart.
    bool TimerReadout() const { return phase_ == Phase::RestartPending || phase_ == Phase::Starting; }
    // The next read-out date (day only); the zero date when none was stored.
    vb::OleDate TimerDate() const { return timerDate_; }
    // The read-out target the current read-out was started for.
    std::optional<vb::OleDate> KeptTarget() const { return keptTarget_; }

    static constexpr platform::Millis kStopWait{10'000};

private:
    bool Enabled() const;
    vb::OleDate Target() const;
    vb::OleDate NextAfter(vb::OleDate moment) const;
    std::int64_t SecondsSince(vb::OleDate moment) const;
    bool Due(vb::OleDate target) const;
    vb::OleDate Known(vb::OleDate moment) const;
    vb::OleDate RecordingSince() const;
    vb::OleDate StoppedRecording() const;
    void CheckWaiting();
    void CheckCatchUp();
    void CheckStopping();
    void CheckRestart();
    void CheckConfirming();
    void CheckInterrupted();
    vb::OleDate DueAfterKept() const;
    void ResumeRecording();
    void ResumeStopped();
    bool SameLogger() const;
    bool SameRecording() const;
    bool BeginReadout(vb::OleDate target);
    void StopDone(std::uint64_t readout, StopOutcome outcome);
    void PostDownload();
    void DownloadDone(std::uint64_t readout, DownloadOutcome outcome);
    void PostStart();
    void StartDone(std::uint64_t readout, StartOutcome outcome);
    void Interrupt(bool saved, bool tell = true);
    void Finish(bool started);
    void EndReadout();
    void ReadoutFailed(std::optional<strMsg::Item> why);
    void GiveUp();
    void DropMissed();
    void EndCatchUp();
    void ReadTimerDate();
    bool RestoreWaiting();
    void KeepWaiting();
    void Tell(strMsg::Item message, const std::vector<std::string>& args = {});
    void DropUnreadableWaiting();
    void StoreNext(vb::OleDate next);
    void SaveTimerDate();
    void Stored(const platform::IoResult& result, const char* what);
    // done(outcome) of a command of this read-out, on the window thread
    // while the scheduler lives; a late result of an earlier read-out is
    // dropped.
    template <typename Outcome>
    std::function<void(Outcome)> Callback(void (ReadoutScheduler::*handler)(std::uint64_t, Outcome));

    const MenuModel& menus_;
    ShellSettings& settings_;
    const platform::Clock& clock_;
    const vb::RegionalFormat& region_;
    SchedulerWindow window_;
    SchedulerLogger* logger_ = nullptr;

    Phase phase_ = Phase::Waiting;
    vb::OleDate timerDate_ = 0;
    std::optional<vb::OleDate> keptTarget_;
    std::optional<vb::OleDate> catchUp_;
    platform::MonoTime stopPosted_{};
    vb::OleDate stoppedAt_ = 0;   // when this read-out stopped its logger (its target when not known)
    std::int64_t lastCheck_ = INT64_MIN;
    std::uint64_t readout_ = 0;   // numbers the read-outs; a late result of an old one is ignored
    std::string serial_;          // of the logger the current read-out stopped
    bool stopConfirmed_ = false;  // the logger took this read-out's stop
    bool saved_ = false;          // this read-out has saved the readings (or had none to save)
    vb::OleDate savedRecording_ = 0;  // the start of the recording saved (0: unknown)
    bool lossTold_ = false;       // the person was told that this read-out lost its logger
    bool late_ = false;           // the target passed with no REZ 128 connected
    bool unstoredTold_ = false;   // the person was told that the settings did not take the state
    bool inCheck_ = false;        // a test is not entered again (SetTimerNext tests too)
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace shell
