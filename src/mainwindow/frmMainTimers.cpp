// The main window's three timers: the clocks (`TimerT`, always on: the PC
// clock of the side bar and the menu bar's clock), the once-a-second logger
// poll (`Timer1`) and the scheduler tick (`Timer2`). Timer1 and Timer2 run
// once the start-up is done and no long operation holds them; the clocks
// only show the time, so they run on under a hold (a question waiting for
// its answer, a download, a read). Also the window side
// of the read-out scheduler: its clock face, its tool tip and its messages.

#include "mainwindow/frmMain.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>
#include <cmath>

#include "logger/LoggerControl.h"
#include "platform/qt/Ui.h"
#include "shell/StringTables.h"

namespace shell {

namespace {

using namespace std::chrono_literals;
using namespace menu;

constexpr platform::Millis kTimerT = 100ms, kTimer1 = 100ms, kTimer2 = 500ms;

const QString kSchedulerNotice = QStringLiteral("SchedulerNotice");
// That the settings did not take the scheduler's state stands beside the
// message about a read-out, never in its place.
const QString kSchedulerStoreNotice = QStringLiteral("SchedulerStoreNotice");

// The date and time to the whole second, as one number: ticks within one
// second compare equal. A clock turns at the full second (a tenth of a
// millisecond of floating-point error counts as on it), not half a second
// early.
std::int64_t SecondOf(vb::OleDate now)
{
    return static_cast<std::int64_t>(std::floor(now * 86400.0 + 1e-4));
}

// That second as a date, to show: the clocks show the second they turned
// on, whatever fraction of it has passed.
vb::OleDate AtSecond(std::int64_t second)
{
    return static_cast<double>(second) / 86400.0;
}

// The clock face of an hour as a character: the faces of U+1F550 (one
// o'clock) to U+1F55B (twelve o'clock); 0 and 12 share the twelve.
QString ClockSymbol(int hour)
{
    const int face = hour % 12 == 0 ? 11 : hour % 12 - 1;
    const char32_t symbol = 0x1F550 + static_cast<char32_t>(face);
    return QString::fromUcs4(&symbol, 1);
}

} // namespace

void frmMain::CreateTimers()
{
    timerT_ = time_.timers->CreateTimer();
    timer1_ = time_.timers->CreateTimer();
    timer2_ = time_.timers->CreateTimer();
    timerT_->Start(kTimerT, [this] { TimerT_Timer(); });  // on from the window's creation
    CreateScheduler();
    // The menu bar's clock, after the last menu; choosing it does nothing.
    dateTimeItem_ = menuBar()->addAction(QString());
    dateTimeItem_->setObjectName(QStringLiteral("mnuDateTime"));
    ShowMenuClock(time_.clock->Now());
}

void frmMain::CreateScheduler()
{
    SchedulerWindow window;
    window.StartupDone = [this] { return startupDone_; };
    window.TickHidden = [this] { return options_.timerTickHidden; };
    window.ShowNext = [this](vb::OleDate next) {
        const QAction* enabled = MenuAction(mnTimer, 0);
        const std::string caption = enabled ? enabled->text().toStdString() : options_.menus.Item(mnTimer, 0).caption;
        logger_->ShowTimerTip(QString::fromStdString(TimerTip(caption, next, region_)));
    };
    window.Tell = [this](strMsg::Item message, const std::vector<std::string>& args) {
        TellSchedulerProblem(message, args);
    };
    window.Untell = [this] { platform::ui().CloseNotice(kSchedulerNotice, this); };
    scheduler_ = std::make_unique<ReadoutScheduler>(options_.menus, settings_, *time_.clock, region_, std::move(window));
}

// The scheduler works for a PC nobody may watch: its message waits for no
// one, and a newer one takes the place of the last.
void frmMain::TellSchedulerProblem(strMsg::Item message, const std::vector<std::string>& args)
{
    const QString title = QString::fromStdString(AlertTitle(Strings(), strMsg::Attention));
    const QString& name = message == strMsg::SchedulerNotStored ? kSchedulerStoreNotice : kSchedulerNotice;
    platform::ui().ShowNotice(name, QString::fromStdString(MsgText(Strings(), message, args)),
                              platform::MsgStyle::OkOnly | platform::MsgStyle::Exclamation, title, this);
}

// The clock face and the accessible text of the ticked hour.
void frmMain::ShowTimerHour()
{
    const int hour = HourOf(options_.menus);
    logger_->ShowTimerHour(hour, hourSymbols_.at(static_cast<std::size_t>(hour)));
}

// The date and time in the user's regional short date and long time.
void frmMain::ShowMenuClock(vb::OleDate now)
{
    dateTimeItem_->setText(QString::fromStdString(vb::FormatDate(now, "Short Date", region_) + "  " +
                                                  vb::FormatDate(now, "Long Time", region_)));
}

void frmMain::StartTimers(bool on)
{
    timersOn_ = on;
    ApplyTimerState();
}

bool frmMain::TimersRunning() const
{
    return timer1_ && timer1_->IsActive();
}

void frmMain::ApplyTimerState()
{
    if (!timer1_ || !timer2_)
        return;
    const bool run = timersOn_ && holds_.Count() == 0;
    if (run && !timer1_->IsActive()) {
        timer1_->Start(kTimer1, [this] { Timer1_Timer(); });
        timer2_->Start(kTimer2, [this] { Timer2_Timer(); });
    } else if (!run && timer1_->IsActive()) {
        timer1_->Stop();
        timer2_->Stop();
    }
    // A close asked for while an operation ran happens once it has ended.
    if (closeDeferred_ && holds_.Count() == 0) {
        closeDeferred_ = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void frmMain::ShowPcClock(vb::OleDate now)
{
    const MainTextCache& texts = languages_.Texts();
    logger_->ShowPcClock(QString::fromStdString(vb::FormatDate(now, texts.dateFormat, region_)),
                         QString::fromStdString(vb::FormatDate(now, texts.timeFormat, region_)));
}

void frmMain::TimerT_Timer()
{
    const vb::OleDate now = time_.clock->Now();
    const std::int64_t second = SecondOf(now);
    if (second == lastSecondT_)
        return;
    lastSecondT_ = second;
    ShowPcClock(AtSecond(second));
    ShowMenuClock(AtSecond(second));
}

// The detection pass only posts to the logger session: nothing here waits
// for a device or lets other events run.
void frmMain::Timer1_Timer()
{
    const std::int64_t second = SecondOf(time_.clock->Now());
    if (second == lastSecond1_)
        return;
    lastSecond1_ = second;
    logger_->ShowLoggerClock();
    if (startupDone_ && !unloaded_) {
        logger_->DetectionPass();
        ChkLoad();
        logger_->SavePointTip();
        if (resizePending_) {
            resizePending_ = false;
            FrmResize();
        }
    }
}

void frmMain::Timer2_Timer()
{
    if (!startupDone_)
        return;
    if (options_.menus.Checked(mnTimer, 0)) {
        timerBlink_ = !timerBlink_;
        logger_->ShowTimerBlink(timerBlink_);
        scheduler_->ChkTimer();
    } else {
        logger_->ShowTimerBlink(std::nullopt);
        // No REZ 128 is connected: the schedule runs on unseen.
        if (options_.timerTickHidden)
            scheduler_->ChkTimer();
    }
}

void frmMain::SetHours()
{
    for (int index : options_.menus.Indexes(mnHour)) {
        MenuItemState& item = options_.menus.Item(mnHour, index);
        item.caption = vb::FormatDate(vb::TimeSerial(index, 0, 0), "Short Time", region_);
        item.checked = false;
    }
    SyncMenus();
}

void frmMain::SetHourX()
{
    for (int hour = 0; hour < 24; ++hour)
        hourSymbols_[static_cast<std::size_t>(hour)] = ClockSymbol(hour);
}

} // namespace shell
