// The REZ 500's status and its commands: interval and mode, setting its
// clock and clearing its memory. The REZ 500 has no start and stop: its
// recording is only observed.

#include <cmath>

#include "logger/core/ActionLog.h"
#include "logger/core/Rez500Link.h"
#include "logger/core/SessionContext.h"

namespace logger {

namespace {

using shell::strStates::Item;

// How long the clock is watched for its next second at most (a clock that
// stands still must not hang the session).
constexpr platform::Millis kSecondWaitLimit{1200};
constexpr platform::Millis kSecondWaitStep{2};
// A logger clock further off than this is set while the logger does not
// record.
constexpr std::int64_t kClockToleranceMinutes = 30;

std::int64_t WholeSecond(vb::OleDate date)
{
    return static_cast<std::int64_t>(std::floor(date * 86400.0 + 1e-6));
}

} // namespace

// ---------------------------------------------------------------- status

void Rez500Link::ReadREZ500()
{
    if (!T5_->IsOpen()) {
        recording_ = false;
        context_.Update([](LoggerState& state) { state.recording = false; });
        return;
    }
    if (!ReadClock()) {
        context_.Update([](LoggerState& state) {
            state.line = StateLine::Of(Item::Timeout);
            state.recording = false;
        });
        recording_ = false;
        context_.Sleeper().Sleep(platform::Millis(1000));
        return;
    }
    ReadStatus();
}

// The logger's clock, set when it is more than half an hour off (only while
// it does not record: setting it would shift the readings' times).
bool Rez500Link::ReadClock()
{
    if (recording_)
        return true;
    const vb::OleDate loggerClock = T5_->CurrentDate();
    if (T5_->IsTimeOut())
        return false;
    const std::int64_t minutesOff = vb::DateDiff("n", context_.Clock().Now(), loggerClock);
    if (minutesOff < -kClockToleranceMinutes || minutesOff > kClockToleranceMinutes)
        SetClock();
    return true;
}

void Rez500Link::ReadStatus()
{
    const vb::OleDate start = T5_->StartDate();
    const std::string version = T5_->Version();
    const std::int16_t mode = T5_->Mode();
    const std::int16_t interval = T5_->Interval();
    const std::int32_t records = T5_->Records(false);
    if (T5_->IsTimeOut()) {
        recording_ = false;
        context_.Update([](LoggerState& state) {
            state.line = StateLine::Of(Item::Timeout);
            state.recording = false;
        });
        context_.Beep();
        return;
    }
    context_.Update([&](LoggerState& state) {
        state.statusRead = true;
        state.recording = recording_;
        state.version = version;
        state.mode = mode;
        state.intervalCode = interval;
        state.intervalSec = T5_->IntervalSec();
        state.records = records;
        state.start = start;
        state.stop = T5_->StopDate();
        state.nextBlock = T5_->NextBlockDate();
        state.clockOffset = T5_->ClockOffset();
    });
}

// ---------------------------------------------------------------- options

// An option the person clicked goes to the logger at once (the logger takes
// it as its setting). When the logger does not take it, the state keeps the
// setting the logger has, and the option goes back to it.
void Rez500Link::SetSetting(bool interval, std::int16_t code)
{
    if (!T5_ || !T5_->IsOpen())
        return;
    if (interval)
        T5_->Interval(code);
    else
        T5_->Mode(code);
    if (T5_->IsTimeOut())
        return;
    context_.Update([&](LoggerState& state) {
        if (interval) {
            state.intervalCode = code;
            state.intervalSec = T5_->IntervalSec();
        } else {
            state.mode = code;
        }
    });
}

// ------------------------------------------------------------------- clock

bool Rez500Link::DateTime5()
{
    if (!T5_ || !T5_->IsOpen())
        return false;
    const StateLine before = context_.State().line;
    context_.Line(StateLine::Of(Item::SetDateTime));
    SetClock();
    context_.Line(before);
    return !T5_->IsTimeOut();
}

void Rez500Link::SetClock()
{
    WaitForNextSecond();
    T5_->CurrentDate(context_.Clock().Now());
    context_.Update([&](LoggerState& state) { state.clockOffset = T5_->ClockOffset(); });
}

// The logger's clock has whole seconds: it is set right as the PC's clock
// begins a new one.
void Rez500Link::WaitForNextSecond()
{
    const platform::Clock& clock = context_.Clock();
    const std::int64_t second = WholeSecond(clock.Now());
    const platform::MonoTime limit = clock.Monotonic() + kSecondWaitLimit;
    while (WholeSecond(clock.Now()) == second && clock.Monotonic() < limit)
        context_.Sleeper().Sleep(kSecondWaitStep);
}

// ------------------------------------------------------------------ clear

void Rez500Link::ClearMemory()
{
    if (!T5_ || !T5_->IsOpen() || recording_)
        return;
    const StateLine before = context_.State().line;
    context_.Log(ActionLog::kClearData);
    const std::int16_t mode = T5_->Mode();
    const std::int16_t interval = T5_->Interval();
    // The logger is read anew afterwards, as if it had just been plugged in.
    lastSerial_.clear();
    context_.Update([](LoggerState& state) {
        state.statusRead = false;
        state.records = 0;
        state.line = StateLine::Of(Item::CleaningMemory);
    });
    T5_->ClearData();
    // The clear resets the logger's settings: it gets its own back.
    T5_->Mode(mode);
    T5_->Interval(interval);
    SetClock();
    ChkREZ500();
    context_.Line(before);
}

} // namespace logger
