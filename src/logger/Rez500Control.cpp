/*
 * Owns the REZ 500 driver objects and wires the panel's buttons and options to this object's click
 * handlers. CreateLoggers builds the CP210x access and the REZ 500 link, and routes the link's
 * communication and per-reading callbacks back to the logger control and to t5Status.
 * ReleaseLoggers closes an open port before dropping both objects, and the destructor runs it.
 * Pause, DoEvents and Beep go through the host's time and UI services.
 */
#include "logger/Rez500Control.h"

#include <QPushButton>
#include <QRadioButton>

#include "logger/LoggerControl.h"
#include "logger/ProgressThrottle.h"
#include "platform/qt/Ui.h"
#include "shell/MainHost.h"

namespace logger {

Rez500Control::Rez500Control(LoggerControl& control, shell::MainHost& host)
    : QObject(&control), control_(control), host_(host)
{
    setObjectName(QStringLiteral("Rez500Control"));
    // frameControl5 is dereferenced without a check, so the panel must already exist when this
    // object is built.
    FrameControl5& panel = *control_.frameControl5;
    connect(panel.cbDownload5, &QPushButton::clicked, this, &Rez500Control::cbDownload5_Click);
    connect(panel.cbClear5, &QPushButton::clicked, this, &Rez500Control::cbClear5_Click);
    // Clicks only: an option set by the read-out must not echo back to the
    // logger.
    connect(panel.opInterval10, &QRadioButton::clicked, this, &Rez500Control::opInterval10_Click);
    connect(panel.opInterval60, &QRadioButton::clicked, this, &Rez500Control::opInterval60_Click);
    connect(panel.opInterval300, &QRadioButton::clicked, this, &Rez500Control::opInterval300_Click);
    connect(panel.opMode5T, &QRadioButton::clicked, this, &Rez500Control::opMode5T_Click);
    connect(panel.opMode5TH, &QRadioButton::clicked, this, &Rez500Control::opMode5TH_Click);
}

Rez500Control::~Rez500Control()
{
    ReleaseLoggers();
}

void Rez500Control::CreateLoggers(const LoggerDevices& devices)
{
    // The CP210x access passed in devices wins; without one it is read from the environment.
    CPL_ = std::make_unique<comm::clsCP210xL>(devices.cp210x ? *devices.cp210x : comm::Cp210xSysfs::FromEnvironment());
    T5_ = std::make_unique<comm::clsREZ500>(host_.Time(), devices.opener);
    // Both callbacks capture this, so they must not outlive the object; ReleaseLoggers drops T5_
    // before CPL_ and before this object goes.
    T5_->OnComm = [this](std::int32_t received, std::int32_t pending) { control_.T5_OnComm(received, pending); };
    T5_->t5Status = [this] { t5Status(); };
}

void Rez500Control::ReleaseLoggers()
{
    // The port is closed only when it is open, then the link goes before the CP210x access.
    if (T5_ && T5_->IsOpen())
        T5_->ClosePort();
    T5_.reset();
    CPL_.reset();
}

void Rez500Control::Pause(std::int64_t milliseconds)
{
    host_.Time().sleeper->Sleep(platform::Millis(milliseconds));
}

void Rez500Control::DoEvents()
{
    host_.Time().pump->DoEvents();
}

void Rez500Control::Beep()
{
    platform::ui().Beep();
}

} // namespace logger
