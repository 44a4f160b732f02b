#include "shell/ReadoutScheduler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "shell/ControlTexts.h"
#include "shell/MainOptions.h"
#include "shell/ShellSettings.h"

namespace shell {

namespace {

using namespace menu;

// The stop begins this many seconds before the target, so that the logger
// has been read out when the target comes.
constexpr std::int64_t kLeadSeconds = 5;
// A logger started again more than this after its target was not started
// at the read-out's hour (a download of a full logger takes well under it).
constexpr std::int64_t kLateStartSeconds = 60;

// The date and time to the whole second, as one number: a second begins at
// its full second (a tenth of a millisecond of floating-point error counts as
// on it), never half a second early, so that nothing is started before the
// target.
std::int64_t WholeSeconds(vb::OleDate date)
{
    return static_cast<std::int64_t>(std::floor(date * 86400.0 + 1e-4));
}

// Sets a flag for the life of a scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

} // namespace

vb::OleDate NextReadoutDate(ReadoutPeriod period, int hour, vb::OleDate now)
{
    const double time = vb::TimeSerial(std::clamp(hour, 0, 23), 0, 0);
    const vb::OleDate today = vb::DatePart(now);
    const auto passed = [now](vb::OleDate moment) { return WholeSeconds(now) >= WholeSeconds(moment); };
    vb::OleDate next = today + time;
    switch (period) {
    case ReadoutPeriod::TodayOnly:
        break;
    case ReadoutPeriod::Daily:
        if (passed(next))
            next = today + 1 + time;
        break;
    case ReadoutPeriod::Weekly: {
        const int weekday = vb::Weekday(today, vb::vbMonday);  // Monday = 1
        if (weekday != 1)
            next = today + (8 - weekday) + time;
        else if (passed(next))
            next = today + 7 + time;
        break;
    }
    case ReadoutPeriod::Monthly: {
        const vb::DateParts day = vb::SplitDate(today);
        next = vb::DateSerial(day.year, day.month, 1) + time;
        if (passed(next))
            next = vb::DateSerial(day.year, day.month + 1, 1) + time;
        break;
    }
    }
    return next;
}

ReadoutPeriod PeriodOf(const MenuModel& menus)
{
    // Only one is ever ticked; were there more, the last would stand.
    if (menus.Checked(mnTimer, 13))
        return ReadoutPeriod::Monthly;
    if (menus.Checked(mnTimer, 12))
        return ReadoutPeriod::Weekly;
    if (menus.Checked(mnTimer, 11))
        return ReadoutPeriod::Daily;
    return ReadoutPeriod::TodayOnly;
}

int HourOf(const MenuModel& menus)
{
    const int hour = menus.FirstChecked(mnHour);
    return hour == kNoIndex ? 0 : std::clamp(hour, 0, 23);
}

std::string TimerTip(const std::string& enabledCaption, vb::OleDate next, const vb::RegionalFormat& region)
{
    std::string caption;
    for (char c : enabledCaption)
        if (c != '&')
            caption += c;
    return " " + caption + ":  " + vb::FormatDate(next, "Long Date", region) + "  " +
           vb::FormatDate(next, "Short Time", region) + " ";
}

// ------------------------------------------------------------ scheduler

ReadoutScheduler::ReadoutScheduler(const MenuModel& menus, ShellSettings& settings, const platform::Clock& clock,
                                   const vb::RegionalFormat& region, SchedulerWindow window)
    : menus_(menus), settings_(settings), clock_(clock), region_(region), window_(std::move(window))
{
}

ReadoutScheduler::~ReadoutScheduler() = default;

bool ReadoutScheduler::Enabled() const
{
    const bool on = menus_.Checked(mnTimer, 0) || (window_.TickHidden && window_.TickHidden());
    return on && window_.StartupDone && window_.StartupDone();
}

vb::OleDate ReadoutScheduler::Target() const
{
    return timerDate_ + vb::TimeSerial(HourOf(menus_), 0, 0);
}

// The read-out after the one at (or due at) moment.
vb::OleDate ReadoutScheduler::NextAfter(vb::OleDate moment) const
{
    return NextReadoutDate(PeriodOf(menus_), HourOf(menus_), moment);
}

std::int64_t ReadoutScheduler::SecondsSince(vb::OleDate moment) const
{
    return WholeSeconds(clock_.Now()) - WholeSeconds(moment);
}

// A read-out is due from its lead before the target on.
bool ReadoutScheduler::Due(vb::OleDate target) const
{
    return SecondsSince(target) >= -kLeadSeconds;
}

// A time from the logger or a file that lies ahead of the clock (a start
// made while the clock was ahead and put back since, another PC's clock, a
// damaged record) says nothing: 0, since before, for all the scheduler
// knows.
vb::OleDate ReadoutScheduler::Known(vb::OleDate moment) const
{
    return SecondsSince(moment) < -1 ? 0.0 : moment;
}

vb::OleDate ReadoutScheduler::RecordingSince() const
{
    return Known(logger_->RecordingSince());
}

vb::OleDate ReadoutScheduler::StoppedRecording() const
{
    return Known(logger_->StoppedRecording());
}

void ReadoutScheduler::ChkTimer()
{
    if (inCheck_ || !Enabled())
        return;
    const std::int64_t second = WholeSeconds(clock_.Now());
    if (second == lastCheck_)
        return;
    lastCheck_ = second;
    const FlagScope checking(inCheck_);
    switch (phase_) {
    case Phase::Waiting: CheckWaiting(); break;
    case Phase::Stopping: CheckStopping(); break;
    case Phase::Downloading: break;  // its result comes by itself
    case Phase::RestartPending: CheckRestart(); break;
    case Phase::Starting: break;     // as does the start's
    case Phase::Confirming: CheckConfirming(); break;
    case Phase::Interrupted: CheckInterrupted(); break;
    }
}

// Shown without waiting for anyone: the scheduler goes on while it is on
// screen.
void ReadoutScheduler::Tell(strMsg::Item message, const std::vector<std::string>& args)
{
    if (window_.Tell)
        window_.Tell(message, args);
}

void ReadoutScheduler::SetTimerNext()
{
    StoreNext(NextAfter(clock_.Now()));
    ChkTimer();
}

void ReadoutScheduler::ArmCatchUp()
{
    ReadTimerDate();
    if (RestoreWaiting() || !Enabled() || phase_ != Phase::Waiting || SecondsSince(Target()) < 0)
        return;
    catchUp_ = Target();
}

// The stored date, unless it lies beyond the next read-out as seen now (the
// clock was put back since, or the value is damaged): such a date would
// skip every read-out until it came, and the next read-out's takes its
// place, stored. No stored date reads as the zero date: long passed.
void ReadoutScheduler::ReadTimerDate()
{
    timerDate_ = settings_.GetTimerDate(region_).value_or(0.0);
    const vb::OleDate next = NextAfter(clock_.Now());
    if (WholeSeconds(Target()) <= WholeSeconds(next))
        return;
    timerDate_ = vb::DatePart(next);
    SaveTimerDate();
}

void ReadoutScheduler::StoreNext(vb::OleDate next)
{
    timerDate_ = vb::DatePart(next);
    late_ = false;
    SaveTimerDate();
    if (window_.ShowNext)
        window_.ShowNext(next);
}

// The stored date keeps a missed read-out found at start-up until it is
// made (kept under way first) or given up, so that a program ended
// meanwhile makes it at its next start.
void ReadoutScheduler::SaveTimerDate()
{
    if (catchUp_)
        return;
    Stored(settings_.SaveTimerDate(timerDate_), "the next read-out date");
}

// What the settings do not take still holds in memory, so that a failed
// write never makes this run read a logger out again; while the schedule is
// on, the person learns at once (once a run) that a program ended now may
// lose its state.
void ReadoutScheduler::Stored(const platform::IoResult& result, const char* what)
{
    if (result)
        return;
    std::fprintf(stderr, "varomet: %s was not stored: %s\n", what, result.error.c_str());
    if (Enabled() && !std::exchange(unstoredTold_, true))
        Tell(strMsg::SchedulerNotStored);
}

// ------------------------------------------------------------ a read-out kept

// What a read-out under way would need to go on after the program ended:
// its logger, target and progress. Written at each step, taken away at its
// end.
void ReadoutScheduler::KeepWaiting()
{
    const WaitingReadout waiting{serial_, keptTarget_.value_or(0.0), saved_, lossTold_, saved_ ? savedRecording_ : 0};
    Stored(settings_.SaveTimerWaiting(waiting), "the read-out under way");
}

// A read-out the program ended during goes on where it was, waiting for its
// logger as one that lost it does (its loss is not told again). A kept
// value that cannot be read is dropped, and said; one whose target lies
// ahead of the clock (put back since, or damaged) is due now, so that it
// never keeps its logger stopped. With the schedule switched off meanwhile
// it ends, and the person is told that its logger may still be stopped.
bool ReadoutScheduler::RestoreWaiting()
{
    if (!settings_.Find(setting::TimerWaiting))
        return false;
    const std::optional<WaitingReadout> waiting = settings_.GetTimerWaiting(region_);
    if (!waiting) {
        DropUnreadableWaiting();
        return false;
    }
    if (!logger_ || phase_ != Phase::Waiting || !Enabled()) {
        Stored(settings_.Delete(setting::TimerWaiting), "the end of the read-out under way");
        if (!Enabled())
            Tell(strMsg::SchedulerLeftStopped);
        return false;
    }
    serial_ = waiting->serial;
    keptTarget_ = Due(waiting->target) ? waiting->target : clock_.Now();
    stoppedAt_ = *keptTarget_;
    saved_ = waiting->saved;
    savedRecording_ = waiting->savedRecording;
    lossTold_ = waiting->told;
    stopConfirmed_ = false;
    ++readout_;
    logger_->SetReadoutFor(serial_);
    // As when it was lost: the next read-out is the one after its target.
    // One that has passed since is due.
    if (const vb::OleDate next = NextAfter(*keptTarget_); WholeSeconds(next) > WholeSeconds(Target()))
        StoreNext(next);
    phase_ = Phase::Interrupted;
    KeepWaiting();
    return true;
}

// Whatever it was, it may have stopped a REZ 128 that still holds its
// readings: the person is told, with the logger's serial where the value
// still gives it.
void ReadoutScheduler::DropUnreadableWaiting()
{
    const std::string serial = settings_.GetTimerWaitingSerial();
    Stored(settings_.Delete(setting::TimerWaiting), "the end of the read-out under way");
    if (serial.empty())
        Tell(strMsg::SchedulerKeptUnreadable);
    else
        Tell(strMsg::SchedulerKeptUnreadableOf, {serial});
}

// ------------------------------------------------------------ the phases

void ReadoutScheduler::CheckWaiting()
{
    if (catchUp_) {
        CheckCatchUp();
        return;
    }
    const vb::OleDate target = Target();
    const std::int64_t since = SecondsSince(target);
    if (since < -kLeadSeconds)
        return;
    const bool connected = logger_ && logger_->Rez128Connected();
    if (since >= 0 && !connected)
        late_ = true;
    // No REZ 128, one that is busy, or one whose status is not known yet:
    // the test repeats every second while the target has passed.
    if (!connected || logger_->Busy() || !logger_->StatusRead())
        return;
    if (logger_->Recording() && RecordingSince() < target)
        BeginReadout(target);
    else if (since >= 0)
        DropMissed();
}

// Past its time, a REZ 128 that is stopped, or that began recording after
// it (started by hand), holds nothing of the read-out's: it is left as it
// is, and the next read-out waits for its own time.
void ReadoutScheduler::DropMissed()
{
    StoreNext(NextAfter(std::max(clock_.Now(), Target())));
}

// The start-up's detection reports the logger a moment after start-up (or
// later, when it asks the person for a new logger's ID); the missed read-out
// waits for its result, but not for a logger plugged in later, and is made
// only of a logger that has been recording since before it.
void ReadoutScheduler::CheckCatchUp()
{
    if (!logger_) {
        EndCatchUp();
        return;
    }
    if (!logger_->Detected())
        return;
    if (logger_->RecordingWhenDetected() && logger_->Rez128Connected() && logger_->Recording() &&
        RecordingSince() < *catchUp_) {
        // Busy: the test repeats next second.
        if (!logger_->Busy() && BeginReadout(*catchUp_))
            EndCatchUp();
        return;
    }
    EndCatchUp();
}

// Made (and kept under way) or given up: the next date is stored now.
void ReadoutScheduler::EndCatchUp()
{
    catchUp_.reset();
    SaveTimerDate();
}

template <typename Outcome>
std::function<void(Outcome)> ReadoutScheduler::Callback(void (ReadoutScheduler::*handler)(std::uint64_t, Outcome))
{
    const std::weak_ptr<bool> alive = alive_;
    return [this, alive, handler, readout = readout_](Outcome outcome) {
        if (alive.lock())
            (this->*handler)(readout, outcome);
    };
}

bool ReadoutScheduler::BeginReadout(vb::OleDate target)
{
    ++readout_;
    stopConfirmed_ = false;
    if (!logger_->PostStop(Callback<StopOutcome>(&ReadoutScheduler::StopDone)))
        return false;
    keptTarget_ = target;
    stoppedAt_ = clock_.Now();
    serial_ = logger_->Serial();
    saved_ = false;
    savedRecording_ = 0;
    logger_->SetReadoutFor(serial_);
    phase_ = Phase::Stopping;
    stopPosted_ = clock_.Monotonic();
    KeepWaiting();
    return true;
}

void ReadoutScheduler::StopDone(std::uint64_t readout, StopOutcome outcome)
{
    if (readout == readout_)
        stopConfirmed_ = outcome == StopOutcome::Stopped;
}

bool ReadoutScheduler::SameLogger() const
{
    return logger_ && logger_->Rez128Connected() && logger_->Serial() == serial_;
}

// The logger holds the recording this read-out saved: its status gives the
// start that the saved one had.
bool ReadoutScheduler::SameRecording() const
{
    const vb::OleDate held = StoppedRecording();
    return held != 0 && savedRecording_ != 0 && std::llabs(WholeSeconds(held) - WholeSeconds(savedRecording_)) <= 1;
}

// A logger that still records once the wait is over did not take the stop:
// the read-out is not made (a download would find nothing to save), and the
// person is told that the readings stay in the logger.
void ReadoutScheduler::CheckStopping()
{
    if (!SameLogger()) {
        Interrupt(/*saved=*/false);
        return;
    }
    const bool confirmed = !logger_->Busy() && !logger_->Recording();
    // An unconfirmed stop does not hold the read-out up for long.
    if (!confirmed && clock_.Monotonic() - stopPosted_ < kStopWait)
        return;
    if (!confirmed && !logger_->Busy() && logger_->StatusRead()) {
        ReadoutFailed(strMsg::SchedulerNotStopped);
        return;
    }
    PostDownload();
}

void ReadoutScheduler::PostDownload()
{
    if (logger_->Busy())
        return;  // the stop still runs: the next second tries again
    phase_ = Phase::Downloading;
    // The recording downloaded, as the stopped logger's status gives it.
    savedRecording_ = StoppedRecording();
    const bool posted = logger_->PostDownload(Callback<DownloadOutcome>(&ReadoutScheduler::DownloadDone));
    if (!posted && phase_ == Phase::Downloading)
        phase_ = Phase::Stopping;
}

// Starting a logger whose readings were not saved would erase their only
// copy; one that held too few readings to download loses nothing by it.
void ReadoutScheduler::DownloadDone(std::uint64_t readout, DownloadOutcome outcome)
{
    if (readout != readout_ || phase_ != Phase::Downloading)
        return;
    switch (outcome) {
    case DownloadOutcome::Saved:
    case DownloadOutcome::NothingToSave:
        saved_ = true;
        phase_ = Phase::RestartPending;
        KeepWaiting();
        break;
    case DownloadOutcome::LoggerGone: Interrupt(/*saved=*/false); break;
    case DownloadOutcome::NotSaved: ReadoutFailed(strMsg::SchedulerNotSaved); break;
    }
}

void ReadoutScheduler::CheckRestart()
{
    if (!SameLogger()) {
        Interrupt(/*saved=*/true);
        return;
    }
    if (SecondsSince(*keptTarget_) < 0 || logger_->Busy())
        return;
    // A logger that records again was started by hand meanwhile: starting
    // it once more would erase what it has recorded since.
    if (logger_->Recording())
        Finish(/*started=*/false);
    else
        PostStart();
}

void ReadoutScheduler::PostStart()
{
    phase_ = Phase::Starting;
    const bool posted = logger_->PostStart(Callback<StartOutcome>(&ReadoutScheduler::StartDone));
    if (!posted && phase_ == Phase::Starting)
        phase_ = Phase::RestartPending;
}

// A start the logger refused or left unanswered is told by its own message,
// and ends the read-out; one it acknowledged is looked at by the next
// detection pass.
void ReadoutScheduler::StartDone(std::uint64_t readout, StartOutcome outcome)
{
    if (readout != readout_ || phase_ != Phase::Starting)
        return;
    switch (outcome) {
    case StartOutcome::Acknowledged: phase_ = Phase::Confirming; break;
    case StartOutcome::NotSent: phase_ = Phase::RestartPending; break;  // gone: the next test sees it
    case StartOutcome::Refused:
    case StartOutcome::Unanswered: ReadoutFailed(std::nullopt); break;
    }
}

// Only a start the status shows taken finishes the read-out; the logger
// is given time to show it (its status is not read meanwhile). A logger that
// shows stopped was told as not started by the pass that read it, which ends
// the read-out. One gone before is not taken at its word, nor told as lost
// (it acknowledged the start): back recording, the read-out is over; back
// stopped with what was saved, it is started.
void ReadoutScheduler::CheckConfirming()
{
    if (!SameLogger()) {
        Interrupt(/*saved=*/true, /*tell=*/false);
        return;
    }
    if (logger_->Busy() || !logger_->StatusRead())
        return;
    if (logger_->Recording())
        Finish(/*started=*/true);
    else
        ReadoutFailed(std::nullopt);
}

// The read-out goes on where it stopped once its logger is back, however
// late. Another REZ 128 that the schedule's own read-out is due for takes
// its place: that one is read out, and this one given up (told once).
void ReadoutScheduler::CheckInterrupted()
{
    if (!logger_ || !logger_->Rez128Connected() || logger_->Busy() || !logger_->StatusRead())
        return;
    if (SameLogger()) {
        if (logger_->Recording())
            ResumeRecording();
        else
            ResumeStopped();
        return;
    }
    const vb::OleDate due = DueAfterKept();
    if (Due(due) && logger_->Recording() && RecordingSince() < due) {
        GiveUp();
        StoreNext(due);
        CheckWaiting();
    }
}

// The schedule's read-out after this one, whatever the date shown was
// computed anew to meanwhile (another hour chosen, the language changed, or
// the program started again): once it has passed, it is due.
vb::OleDate ReadoutScheduler::DueAfterKept() const
{
    return NextAfter(*keptTarget_);
}

// Back and recording: never stopped (the stop did not reach it), or started
// since. A read-out of the schedule that fell due meanwhile is made of a
// logger recording since before it; this read-out is made again of one
// that may still record what it had, unless its readings were saved; one
// started since holds nothing of it.
void ReadoutScheduler::ResumeRecording()
{
    const vb::OleDate due = DueAfterKept();
    const vb::OleDate since = RecordingSince();
    if (Due(due) && since < due)
        BeginReadout(due);
    else if (!saved_ && since < *keptTarget_)
        BeginReadout(*keptTarget_);
    else
        Finish(/*started=*/false);
}

// Back and stopped: started again (at once when its target has passed)
// when this read-out saved the very recording it holds; otherwise what it
// holds is downloaded first (the stop had reached it before its readings
// were saved, or another recording was made and stopped elsewhere), so
// that no start erases readings that were not saved.
void ReadoutScheduler::ResumeStopped()
{
    if (saved_ && SameRecording()) {
        phase_ = Phase::RestartPending;
        CheckRestart();
        return;
    }
    saved_ = false;
    stopConfirmed_ = true;
    ++readout_;
    phase_ = Phase::Stopping;
    PostDownload();
}

// The date moves on at once, so that a program ended meanwhile does not
// take the stopped logger for a read-out it missed. The side bar may still
// show a logger that has just gone: a resumed command then finds it gone
// too, which is not told a second time. What is told is what is known: a
// stop the logger never confirmed may not have reached it.
void ReadoutScheduler::Interrupt(bool saved, bool tell)
{
    saved_ = saved;
    const bool late = late_;
    StoreNext(NextAfter(std::max(clock_.Now(), *keptTarget_)));
    late_ = late;
    phase_ = Phase::Interrupted;
    if (tell && !std::exchange(lossTold_, true)) {
        if (logger_)
            logger_->LogReadoutLost(serial_);
        Tell(saved            ? strMsg::SchedulerNotRestarted
             : stopConfirmed_ ? strMsg::SchedulerPulledOut
                              : strMsg::SchedulerPulledOutUnstopped);
    }
    KeepWaiting();
}

// The logger records again. A loss that was told is now told as mended when
// this read-out started it (one found recording was started by someone
// else, and the message about the loss just goes); a read-out made late,
// or a logger this read-out stopped that stood stopped well past its hour,
// says so. A logger that recorded until the read-out (a missed one made at
// start-up) and was started again at once is no news.
void ReadoutScheduler::Finish(bool started)
{
    const bool late = late_, told = lossTold_;
    const bool startedLate =
        started && SecondsSince(std::max(*keptTarget_, stoppedAt_)) > kLateStartSeconds;
    const std::string serial = serial_;
    EndReadout();
    SetTimerNext();
    if (told) {
        logger_->LogReadoutFinished(serial);
        if (started)
            Tell(strMsg::SchedulerFinished);
        else if (window_.Untell)
            window_.Untell();
    } else if (late) {
        Tell(strMsg::SchedulerLate);
    } else if (startedLate) {
        Tell(strMsg::SchedulerStartedLate);
    }
}

void ReadoutScheduler::EndReadout()
{
    phase_ = Phase::Waiting;
    keptTarget_.reset();
    lossTold_ = false;
    saved_ = false;
    savedRecording_ = 0;
    Stored(settings_.Delete(setting::TimerWaiting), "the end of the read-out under way");
    if (logger_)
        logger_->SetReadoutFor({});
}

// The next read-out is the one after the target of this one, not this one
// again: the logger has not been restarted. Its own message (why, or the
// logger's) replaces any earlier one of this read-out, whose promise no
// longer holds.
void ReadoutScheduler::ReadoutFailed(std::optional<strMsg::Item> why)
{
    const vb::OleDate after = std::max(clock_.Now(), keptTarget_.value_or(0.0));
    const bool told = lossTold_;
    EndReadout();
    StoreNext(NextAfter(after));
    if (why)
        Tell(*why);
    else if (told && window_.Untell)
        window_.Untell();
}

// The read-out's duty to start its logger again ends without a start: the
// person is told once that the logger may still be stopped.
void ReadoutScheduler::GiveUp()
{
    EndReadout();
    Tell(strMsg::SchedulerLeftStopped);
}

void ReadoutScheduler::StoppedByHand(const std::string& serial)
{
    if (phase_ != Phase::Waiting && serial == serial_)
        GiveUp();
}

} // namespace shell
