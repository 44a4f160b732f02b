// The commands of the REZ 128 panel: start, stop and download, the
// automatic read-out as the menus allow it, and the questions and messages
// of the session. The questions are asked here; the work is posted to the
// logger session.

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "logger/LoggerControl.h"
#include "logger/LoggerPanels.h"
#include "logger/Rez128Control.h"
#include "logger/WidgetColours.h"
#include "logger/frmIssuance.h"
#include "platform/SmallServices.h"
#include "platform/qt/Ui.h"
#include "shell/MainHost.h"
#include "shell/MainOptions.h"
#include "shell/StringTables.h"

namespace logger {

using namespace shell;

namespace {

QString Title(MainHost& host, strMsg::Item item)
{
    return Q(AlertTitle(host.Texts(), item));
}

} // namespace

Rez128Control::Rez128Control(LoggerControl& control, shell::MainHost& host)
    : QObject(&control), control_(control), host_(host)
{
    setObjectName(QStringLiteral("Rez128Control"));
    FrameControl& panel = *control_.frameControl;
    connect(panel.cbStart, &QPushButton::clicked, this, &Rez128Control::cbStart_Click);
    connect(panel.cbStop, &QPushButton::clicked, this, &Rez128Control::cbStop_Click);
    connect(panel.cbDownload, &QPushButton::clicked, this, &Rez128Control::cbDownload_Click);
    // A choice goes into the options and takes effect at the next start; the
    // recording time follows at once.
    const auto interval = [this](int minutes) {
        return [this, minutes] {
            host_.Options().interval128 = minutes;
            DauerRefresh();
        };
    };
    const auto mode = [this](ModeChoice choice) {
        return [this, choice] {
            host_.Options().mode128 = choice;
            DauerRefresh();
        };
    };
    connect(panel.opInterval1, &QRadioButton::clicked, this, interval(1));
    connect(panel.opInterval5, &QRadioButton::clicked, this, interval(5));
    connect(panel.opModeT, &QRadioButton::clicked, this, mode(ModeChoice::T));
    connect(panel.opModeTH, &QRadioButton::clicked, this, mode(ModeChoice::TH));
    // No logger yet: nothing to start, stop or download.
    DisableREZ();
}

LoggerSession& Rez128Control::Session()
{
    return control_.Session();
}

// ---------------------------------------------------------------- clicks

void Rez128Control::cbStart_Click()
{
    if (Session().Busy())
        return;
    const bool unasked =
        (SchedulerReadout && SchedulerReadout()) || host_.Options().menus.Checked(menu::mnLogger, 12);
    if (!unasked) {
        const int answer =
            platform::ui().MsgBox(Q(MsgCL(host_.Texts()[strMsg::ConfirmStart])),
                                  platform::MsgStyle::YesNo | platform::MsgStyle::Exclamation |
                                      platform::MsgStyle::DefaultButton2,
                                  Title(host_, strMsg::Attention));
        if (answer != platform::MsgResult::Yes)
            return;
    }
    PostStart();
}

void Rez128Control::cbStop_Click()
{
    if (shell::TimerOn(host_.Options())) {
        Tell(Rez128Notice::TimerEnabled);
        return;
    }
    const std::string serial = control_.Shown().serial;
    if (PostStop() && StoppedByHand)
        StoppedByHand(serial);
}

void Rez128Control::cbDownload_Click()
{
    PostDownload();
}

// ---------------------------------------------------------------- posting

// The panel goes busy as soon as a command is posted: a second click, or
// the Timer menu looking at the Start button, sees it taken.
bool Rez128Control::PostStart(bool byScheduler, std::function<void(StartOutcome outcome)> done)
{
    Rez128StartRequest request = StartRequest();
    request.byScheduler = byScheduler;
    if (!Session().StartREZ128(control_.CommandOptions(), request, std::move(done)))
        return false;
    control_.CommandStarted();
    DisableREZ();
    return true;
}

bool Rez128Control::PostStop(std::function<void(StopOutcome outcome)> done)
{
    if (!Session().StopREZ128(control_.CommandOptions(), std::move(done)))
        return false;
    control_.CommandStarted();
    DisableREZ();
    return true;
}

bool Rez128Control::PostDownload(std::function<void(DownloadOutcome outcome)> done)
{
    if (!Session().DownloadREZ128(control_.CommandOptions(), std::move(done)))
        return false;
    control_.CommandStarted();
    host_.SetPlotBusy(true);
    host_.SetMousePointer(11);
    DisableREZ();
    return true;
}

// The start settings come from the options, never from the buttons that
// show them: the scheduler's restart runs with nobody at the window.
Rez128StartRequest Rez128Control::StartRequest() const
{
    Rez128StartRequest request;
    request.interval = Rez128IntervalChoice(host_.Options());
    request.mode = Rez128ModeChoice(host_.Options());
    request.deviceIdLabel = LanguageCaption("lbDeviceID").toStdString();
    request.scrollLock = mKeyLEDs::ScrollLockOn();
    return request;
}

std::optional<AutoReadRequest> Rez128Control::AutoRead() const
{
    const MenuModel& menus = host_.Options().menus;
    if (!menus.Checked(menu::mnLogger, 11))
        return std::nullopt;
    AutoReadRequest request;
    // While the read-out scheduler is on, the Stop button refuses.
    request.mayStop = !shell::TimerOn(host_.Options());
    request.restart = menus.Checked(menu::mnLogger, 12);
    request.start = StartRequest();
    return request;
}

// ---------------------------------------------------------------- the session's

std::optional<IssuanceData> Rez128Control::AskIssuance(const IssuanceData& preset)
{
    if (IssuanceDialog)
        return IssuanceDialog(preset);
    return frmIss::Ask(control_.frameControl, preset);
}

// A start left unanswered may have taken: its message holds nothing, and
// gives way to the one that says it did not, once the logger has shown so.
void Rez128Control::Tell(Rez128Notice notice)
{
    const StringLists& texts = host_.Texts();
    const auto text = [&](strMsg::Item item) { return Q(MsgCL(texts[item]) + "  "); };
    const auto box = [&](strMsg::Item item, int icon, strMsg::Item title) {
        platform::ui().MsgBox(text(item), platform::MsgStyle::OkOnly | icon, Title(host_, title));
    };
    using platform::MsgStyle::Critical;
    using platform::MsgStyle::Exclamation;
    switch (notice) {
    case Rez128Notice::StoppedByItself: box(strMsg::NotStoppedCorrectly, Exclamation, strMsg::Attention); break;
    case Rez128Notice::NotStarted:
        platform::ui().CloseNotice(kStartUnansweredNotice, control_.BoxOwner());
        box(strMsg::StartFailed, Critical, strMsg::Error);
        break;
    case Rez128Notice::StartRefused: box(strMsg::StartRefused, Critical, strMsg::Error); break;
    case Rez128Notice::StartUnanswered:
        platform::ui().ShowNotice(kStartUnansweredNotice, text(strMsg::StartUnanswered),
                                  platform::MsgStyle::OkOnly | Exclamation, Title(host_, strMsg::Attention),
                                  control_.BoxOwner());
        break;
    case Rez128Notice::TimerEnabled:
        platform::ui().MsgBox(Q(texts[strMsg::TimerEnabled] + "  "), platform::MsgStyle::OkOnly | Exclamation,
                              Title(host_, strMsg::Attention));
        break;
    }
}

} // namespace logger
