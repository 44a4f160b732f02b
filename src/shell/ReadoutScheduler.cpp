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
    case Phase::Interrupted: CheckInterrupted(); break;
    }
}

// Shown without waiting for anyone: the scheduler goes on while it is on
// screen.
void ReadoutScheduler::Tell(strMsg::Item message)
{
    if (window_.Tell)
        window_.Tell(message);
}

void ReadoutScheduler::SetTimerNext()
{
    StoreNext(NextAfter(clock_.Now()));
    ChkTimer();
}

void ReadoutScheduler::ArmCatchUp()
{
    // No stored date reads as the zero date: long passed.
    timerDate_ = settings_.GetTimerDate(region_).value_or(0.0);
    if (RestoreWaiting() || !Enabled() || phase_ != Phase::Waiting || SecondsSince(Target()) < 0)
        return;
    catchUp_ = Target();
}

void ReadoutScheduler::StoreNext(vb::OleDate next)
{
    timerDate_ = vb::DatePart(next);
    late_ = false;
    // The date in memory holds even when the settings cannot take it, so
    // that a failed write never makes the logger be read out again.
    if (const platform::IoResult saved = settings_.SaveTimerDate(timerDate_); !saved)
        std::fprintf(stderr, "varomet: the next read-out date was not stored: %s\n", saved.error.c_str());
    if (window_.ShowNext)
        window_.ShowNext(next);
}

// ------------------------------------------------------------ a read-out kept

// What a read-out under way would need to go on after the program ended:
// its logger, target and progress. Written at each step, taken away at its
// end.
void ReadoutScheduler::KeepWaiting()
{
    const WaitingReadout waiting{serial_, keptTarget_.value_or(0.0), saved_, lossTold_};
    if (const platform::IoResult kept = settings_.SaveTimerWaiting(waiting); !kept)
        std::fprintf(stderr, "varomet: the read-out under way was not stored: %s\n", kept.error.c_str());
}

// A read-out the program ended during goes on where it was, waiting for its
// logger as one that lost it does (its loss is not told again). With the
// schedule switched off meanwhile it is dropped.
bool ReadoutScheduler::RestoreWaiting()
{
    if (!settings_.Find(setting::TimerWaiting))
        return false;
    const std::optional<WaitingReadout> waiting = settings_.GetTimerWaiting(region_);
    if (!waiting || !logger_ || !Enabled() || phase_ != Phase::Waiting) {
        settings_.Delete(setting::TimerWaiting);
        return false;
    }
    serial_ = waiting->serial;
    keptTarget_ = waiting->target;
    saved_ = waiting->saved;
    lossTold_ = waiting->told;
    stopConfirmed_ = false;
    ++readout_;
    logger_->SetReadoutFor(serial_);
    // As when it was lost: the next read-out's time ends the wait, also
    // when it passed while the program was not running.
    StoreNext(NextAfter(waiting->target));
    phase_ = Phase::Interrupted;
    return true;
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
    if (logger_->Recording() && logger_->RecordingSince() < target)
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
// waits for its result, but not for a logger plugged in later.
void ReadoutScheduler::CheckCatchUp()
{
    if (!logger_) {
        catchUp_.reset();
        return;
    }
    if (!logger_->Detected())
        return;
    if (logger_->RecordingWhenDetected() && logger_->Rez128Connected() && logger_->Recording()) {
        // Busy: the test repeats next second.
        if (!logger_->Busy() && BeginReadout(*catchUp_))
            catchUp_.reset();
        return;
    }
    catchUp_.reset();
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
    serial_ = logger_->Serial();
    saved_ = false;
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
    PostDownload();
}

void ReadoutScheduler::PostDownload()
{
    if (logger_->Busy())
        return;  // the stop still runs: the next second tries again
    phase_ = Phase::Downloading;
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
        Finish();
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

// Only a start the logger has taken finishes the read-out; one it refused
// or left unanswered is told by its own message, and ends it.
void ReadoutScheduler::StartDone(std::uint64_t readout, StartOutcome outcome)
{
    if (readout != readout_ || phase_ != Phase::Starting)
        return;
    switch (outcome) {
    case StartOutcome::Recording: Finish(); break;
    case StartOutcome::NotSent: phase_ = Phase::RestartPending; break;  // gone: the next test sees it
    case StartOutcome::Refused:
    case StartOutcome::Unanswered:
    case StartOutcome::NotStarted: ReadoutFailed(std::nullopt); break;
    }
}

// The read-out goes on where it stopped once its logger is back: a stop
// that never reached it is sent again, readings not yet saved are
// downloaded, and a logger read out is started (at once when its target
// has passed). Until the next read-out's time, after which the logger is
// left as it is: it was told when it went. That time is never this
// read-out's own target, also when the date was computed anew meanwhile
// (another hour chosen, or the language changed).
void ReadoutScheduler::CheckInterrupted()
{
    const vb::OleDate next = std::max(Target(), NextAfter(*keptTarget_));
    if (SecondsSince(next) >= -kLeadSeconds) {
        EndReadout();
        CheckWaiting();
        return;
    }
    if (!SameLogger() || logger_->Busy() || !logger_->StatusRead())
        return;
    if (saved_) {
        phase_ = Phase::RestartPending;
        CheckRestart();
    } else if (logger_->Recording()) {
        BeginReadout(*keptTarget_);
    } else {
        // Back, and stopped: the stop has reached it.
        stopConfirmed_ = true;
        ++readout_;
        phase_ = Phase::Stopping;
        PostDownload();
    }
}

// The date moves on at once, so that a program ended meanwhile does not
// take the stopped logger for a read-out it missed. The side bar may still
// show a logger that has just gone: a resumed command then finds it gone
// too, which is not told a second time. What is told is what is known: a
// stop the logger never confirmed may not have reached it.
void ReadoutScheduler::Interrupt(bool saved)
{
    saved_ = saved;
    const bool late = late_;
    StoreNext(NextAfter(std::max(clock_.Now(), *keptTarget_)));
    late_ = late;
    phase_ = Phase::Interrupted;
    if (!std::exchange(lossTold_, true)) {
        if (logger_)
            logger_->LogReadoutLost();
        Tell(saved            ? strMsg::SchedulerNotRestarted
             : stopConfirmed_ ? strMsg::SchedulerPulledOut
                              : strMsg::SchedulerPulledOutUnstopped);
    }
    KeepWaiting();
}

// The logger records again, its readings saved: a loss that was told is
// now told as mended.
void ReadoutScheduler::Finish()
{
    const bool late = late_, told = lossTold_;
    EndReadout();
    SetTimerNext();
    if (told) {
        logger_->LogReadoutFinished();
        Tell(strMsg::SchedulerFinished);
    } else if (late) {
        Tell(strMsg::SchedulerLate);
    }
}

void ReadoutScheduler::EndReadout()
{
    phase_ = Phase::Waiting;
    keptTarget_.reset();
    lossTold_ = false;
    saved_ = false;
    settings_.Delete(setting::TimerWaiting);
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

} // namespace shell
