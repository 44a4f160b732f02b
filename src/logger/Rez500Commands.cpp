// The commands of the REZ 500 panel: interval and mode options, setting the
// logger's clock, clearing its memory and the download. The questions are
// asked here; the work is posted to the logger session.

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "logger/LoggerControl.h"
#include "logger/LoggerPanels.h"
#include "logger/Rez500Control.h"
#include "logger/WidgetColours.h"
#include "platform/qt/Ui.h"
#include "shell/ControlTexts.h"
#include "shell/MainHost.h"
#include "shell/MainOptions.h"
#include "shell/StringTables.h"

namespace logger {

using namespace shell;

Rez500Control::Rez500Control(LoggerControl& control, shell::MainHost& host)
    : QObject(&control), control_(control), host_(host)
{
    setObjectName(QStringLiteral("Rez500Control"));
    FrameControl5& panel = *control_.frameControl5;
    connect(panel.cbDownload5, &QPushButton::clicked, this, &Rez500Control::cbDownload5_Click);
    connect(panel.cbClear5, &QPushButton::clicked, this, &Rez500Control::cbClear5_Click);
    // Clicks only: an option shown from the logger's read-out must not echo
    // back to it.
    connect(panel.opInterval10, &QRadioButton::clicked, this, &Rez500Control::opInterval10_Click);
    connect(panel.opInterval60, &QRadioButton::clicked, this, &Rez500Control::opInterval60_Click);
    connect(panel.opInterval300, &QRadioButton::clicked, this, &Rez500Control::opInterval300_Click);
    connect(panel.opMode5T, &QRadioButton::clicked, this, &Rez500Control::opMode5T_Click);
    connect(panel.opMode5TH, &QRadioButton::clicked, this, &Rez500Control::opMode5TH_Click);
}

LoggerSession& Rez500Control::Session()
{
    return control_.Session();
}

// ---------------------------------------------------------------- options

void Rez500Control::opInterval10_Click()
{
    OptionClicked(control_.frameControl5->FrameInterval5, true, 0);
}

void Rez500Control::opInterval60_Click()
{
    OptionClicked(control_.frameControl5->FrameInterval5, true, 1);
}

void Rez500Control::opInterval300_Click()
{
    OptionClicked(control_.frameControl5->FrameInterval5, true, 2);
}

void Rez500Control::opMode5T_Click()
{
    OptionClicked(control_.frameControl5->FrameMode5, false, 0);
}

void Rez500Control::opMode5TH_Click()
{
    OptionClicked(control_.frameControl5->FrameMode5, false, 1);
}

// An option the person clicked becomes the option and goes to the logger at
// once (the logger takes it as its setting), and the recording-time labels
// follow. A click that cannot be taken now goes back.
void Rez500Control::OptionClicked(QWidget* frame, bool interval, std::int16_t value)
{
    if (!frame->isEnabled())
        return;
    MainOptions& options = host_.Options();
    if (interval)
        options.interval500 = Rez500IntervalSeconds(value);
    else
        options.mode500 = value == 0 ? ModeChoice::T : ModeChoice::TH;
    DauerRefresh5();
    const bool taken = interval ? Session().SetInterval5(value) : Session().SetMode5(value);
    if (taken)
        control_.CommandStarted();
    else
        RestoreOptions();
}

// The options as the logger was last seen to have them.
void Rez500Control::RestoreOptions()
{
    TakeLoggersOptions(host_.Options(), shown_);
    ShowChoices();
}

// ------------------------------------------------------------------- clock

void Rez500Control::mnLogger41_Click()
{
    const auto confirm = [this](bool sent) {
        if (sent)
            platform::ui().MsgBox(Q(host_.Texts()[strMsg::DateTimeSent]), platform::MsgStyle::Information,
                                  Q(" " + host_.Texts()[strMsg::Note] + ":"));
    };
    if (!Session().DateTime5(confirm)) {
        platform::ui().Beep();
        return;
    }
    control_.CommandStarted();
}

// ------------------------------------------------------------------ clear

void Rez500Control::cbClear5_Click()
{
    if (shown_.recording || Session().Busy())
        return;
    shell::TimerHold hold = host_.HoldTimers();
    Enable5(false);
    const StringLists& texts = host_.Texts();
    const int answer = platform::ui().MsgBox(Q(MsgCL(texts[strMsg::ConfirmClear]) + "  "),
                                             platform::MsgStyle::YesNo | platform::MsgStyle::Exclamation |
                                                 platform::MsgStyle::DefaultButton2,
                                             Q(AlertTitle(texts, strMsg::Attention)));
    if (answer == platform::MsgResult::Yes && Session().ClearMemory5(control_.CommandOptions()))
        control_.CommandStarted();
    else
        Enable5(true);
}

// ---------------------------------------------------------------- download

void Rez500Control::cbDownload5_Click()
{
    if (Session().Busy())
        return;
    if (shown_.recording) {
        const int answer = platform::ui().MsgBox(
            RecordingWarning(),
            platform::MsgStyle::YesNo | platform::MsgStyle::Exclamation | platform::MsgStyle::DefaultButton2,
            Q(AlertTitle(host_.Texts(), strMsg::Attention)));
        if (answer != platform::MsgResult::Yes)
            return;
    }
    if (!Session().DownloadREZ500(control_.CommandOptions()))
        return;
    control_.CommandStarted();
    host_.SetPlotBusy(true);
    host_.SetMousePointer(11);
    Enable5(false);
}

// The question before downloading a recording logger: its last save point
// and the next one, from the session's state (what the side bar shows of
// them, without reading it back).
QString Rez500Control::RecordingWarning() const
{
    const QString last = QStringLiteral("    ") + LanguageCaption("lbSavePoint") + QStringLiteral("    ") +
                         EndDateText(shown_) + QStringLiteral("  ") + EndTimeText(shown_);
    const QString next = QStringLiteral("    ") + control_.SavePointTip(shown_).trimmed();
    const QString warning = Q(host_.Texts()[strMsg::RecordingInProgress])
                                .replace(QStringLiteral("#L"), last)
                                .replace(QStringLiteral("#N"), next);
    return Q(MsgCL(warning.toStdString())) + QStringLiteral("  ");
}

} // namespace logger
