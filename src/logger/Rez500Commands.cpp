// The commands of the REZ 500 panel: interval and mode options, setting the
// logger's clock and clearing its memory. The REZ 500 has no start and stop:
// its recording is only observed.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "logger/ActionLog.h"
#include "logger/LoggerControl.h"
#include "logger/Rez500Control.h"
#include "logger/WidgetColours.h"
#include "platform/qt/Ui.h"
#include "shell/HoldCount.h"
#include "shell/MainHost.h"
#include "shell/StringTables.h"

namespace logger {

namespace {

using namespace shell;

// How long the clock is watched for its next second at most (a clock that
// stands still must not hang the window).
constexpr platform::Millis kSecondWaitLimit{1200};
constexpr platform::Millis kSecondWaitStep{2};

std::int64_t WholeSecond(vb::OleDate date)
{
    return static_cast<std::int64_t>(std::floor(date * 86400.0 + 1e-6));
}

} // namespace

// ---------------------------------------------------------------- options

void Rez500Control::opInterval10_Click()
{
    OptionClicked(control_.frameControl5->opInterval10, control_.frameControl5->FrameInterval5, true, 0);
}

void Rez500Control::opInterval60_Click()
{
    OptionClicked(control_.frameControl5->opInterval60, control_.frameControl5->FrameInterval5, true, 1);
}

void Rez500Control::opInterval300_Click()
{
    OptionClicked(control_.frameControl5->opInterval300, control_.frameControl5->FrameInterval5, true, 2);
}

void Rez500Control::opMode5T_Click()
{
    OptionClicked(control_.frameControl5->opMode5T, control_.frameControl5->FrameMode5, false, 0);
}

void Rez500Control::opMode5TH_Click()
{
    OptionClicked(control_.frameControl5->opMode5TH, control_.frameControl5->FrameMode5, false, 1);
}

// An option the user clicked goes to the logger at once (the logger takes
// it as its setting), and the recording-time labels follow.
void Rez500Control::OptionClicked(QRadioButton* option, QWidget* frame, bool interval, std::int16_t value)
{
    if (!frame->isEnabled())
        return;
    if (T5OptionsByCode) {
        DauerRefresh5();
        return;
    }
    if (control_.Busy()) {
        // Another command talks to the logger: this click is not taken.
        RestoreOptions();
        return;
    }
    LoggerControl::BusyScope busy(control_);
    if (option->isChecked() && T5_) {
        if (interval)
            T5_->Interval(value);
        else
            T5_->Mode(value);
        if (!T5_->IsTimeOut())
            (interval ? shownInterval_ : shownMode_) = value;
    }
    DauerRefresh5();
}

// The options as the logger was last seen to have them.
void Rez500Control::RestoreOptions()
{
    FrameControl5& panel = *control_.frameControl5;
    T5OptionsByCode = true;
    QRadioButton* const intervals[] = {panel.opInterval10, panel.opInterval60, panel.opInterval300};
    if (shownInterval_ && *shownInterval_ >= 0 && *shownInterval_ <= 2)
        intervals[*shownInterval_]->setChecked(true);
    if (shownMode_)
        (*shownMode_ == 0 ? panel.opMode5T : panel.opMode5TH)->setChecked(true);
    T5OptionsByCode = false;
}

// ------------------------------------------------------------------- clock

void Rez500Control::mnLogger41_Click()
{
    if (control_.Busy()) {
        Beep();
        return;
    }
    LoggerControl::BusyScope busy(control_);
    DateTime5();
}

void Rez500Control::DateTime5()
{
    if (!T5_)
        return;
    const QString state = control_.State();
    control_.SetState(Q(host_.Texts()[strStates::SetDateTime]));
    control_.frameData->lState->repaint();
    shell::TimerHold hold = host_.HoldTimers();
    WaitForNextSecond();
    T5_->CurrentDate(host_.Time().clock->Now());
    hold.Release();
    control_.SetState(state);
}

// The logger's clock has whole seconds: it is set right as the PC's clock
// begins a new one. No events run meanwhile (at most a second).
void Rez500Control::WaitForNextSecond()
{
    const platform::Clock& clock = *host_.Time().clock;
    const std::int64_t second = WholeSecond(clock.Now());
    const platform::MonoTime limit = clock.Monotonic() + kSecondWaitLimit;
    while (WholeSecond(clock.Now()) == second && clock.Monotonic() < limit)
        host_.Time().sleeper->Sleep(kSecondWaitStep);
}

// ------------------------------------------------------------------ clear

void Rez500Control::cbClear5_Click()
{
    if (T5Recording || !T5_)
        return;
    if (control_.Busy())
        return;
    LoggerControl::BusyScope busy(control_);
    shell::TimerHold hold = host_.HoldTimers();
    Enable5(false);
    const StringLists& texts = host_.Texts();
    const int answer = platform::ui().MsgBox(Q(MsgCL(texts[strMsg::ConfirmClear]) + "  "),
                                             platform::MsgStyle::YesNo | platform::MsgStyle::Exclamation |
                                                 platform::MsgStyle::DefaultButton2,
                                             Q(" " + texts[strMsg::Attention] + " !!!"));
    if (answer == platform::MsgResult::Yes)
        ClearMemory();
    hold.Release();
    Enable5(true);
}

void Rez500Control::ClearMemory()
{
    const QString state = control_.State();
    control_.LogEntry(ActionLog::kClearData, control_.LoggerType.toStdString());
    const std::int16_t mode = T5_->Mode();
    const std::int16_t interval = T5_->Interval();
    control_.ClearInfo();
    control_.ClearData();
    control_.SetState(Q(host_.Texts()[strStates::CleaningMemory]));
    control_.frameData->lState->repaint();
    DoEvents();
    T5_->ClearData();
    // The clear resets the logger's settings: it gets its own back.
    T5_->Mode(mode);
    T5_->Interval(interval);
    DateTime5();
    ChkREZ500();
    control_.SetState(state);
}

} // namespace logger
