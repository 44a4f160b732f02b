#pragma once
// The main window's logger side bar: the panels that show the logger
// session's state and post its commands. It keeps no logger state of its
// own: every event of the session is shown from the session's state, and
// every click becomes a command to the session, which runs it on its device
// thread. The REZ 128 panel lives in Rez128Control, the REZ 500 panel in
// Rez500Control, the device-ID boxes in DeviceIdControl.
//
// One logger command at a time: a click that comes while another command
// runs is not taken (an option goes back, a menu command beeps).

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

#include "logger/LoggerPanels.h"
#include "logger/SessionSchedulerLogger.h"
#include "logger/core/LoggerSession.h"
#include "platform/Dates.h"
#include "shell/HoldCount.h"

namespace shell {
class MainHost;
}

namespace logger {

class DeviceIdControl;
class Rez128Control;
class Rez500Control;

// One call of `PicBarPos`: the fill width in pixels, the percent text and
// whether anything is to be drawn (only when the width changed).
struct PicBarStep {
    bool redraw = false;
    int width = 0;
    QString text;
};
// scaleWidth: the bar's drawing width; lastWidth: the width drawn last.
PicBarStep PicBarCompute(int scaleWidth, std::int64_t total, std::int64_t current, int lastWidth);

class LoggerControl final : public QObject, public SessionEvents {
    Q_OBJECT
public:
    // Creates the panels (not yet placed in any layout) as children of
    // sideBar; shows `session` and posts to it (it must outlive this).
    LoggerControl(shell::MainHost& host, QWidget* sideBar, LoggerSession& session);
    ~LoggerControl() override;

    FrameInfo* const frameInfo;
    FrameData* const frameData;
    FrameControl* const frameControl;
    FrameControl5* const frameControl5;
    FrameDir* const frameDir;
    FrameBar* const frameBar;

    LoggerSession& Session() { return session_; }
    Rez128Control& Rez128() { return *rez128_; }
    Rez500Control& Rez500() { return *rez500_; }
    DeviceIdControl& DeviceIds() { return *deviceIds_; }
    // The connected REZ 128 as the read-out scheduler reaches it.
    shell::SchedulerLogger& Scheduler() { return scheduler_; }

    // The options a command needs, as the person has set them now.
    SessionOptions CommandOptions() const;

    // --- the frame's hooks ------------------------------------------------------
    // Start-up: the first detection pass also finds the drivers.
    void ChkDRV();
    // Posts one detection pass (skipped while a command runs).
    void ChkREZ();
    // Once a second after start-up: the automatic read-out of a newly
    // connected REZ 128 when it is due, else a detection pass.
    void DetectionPass();
    // Once a second: the REZ 500's running clock, and the tooltip of its
    // next save point.
    void ShowLoggerClock();
    void SavePointTip();

    // --- the side bar ------------------------------------------------------------
    // Empties the identity and the state and data fields.
    void ClearInfo();
    void ClearData();
    // Rebuilds the progress bar's colour strip for its present width.
    void PicBarInit();
    // Shows the progress current of total (total < 1 empties the bar); draws
    // only when the fill width changed.
    void PicBarPos(std::int64_t total, std::int64_t current);
    // The REZ 500 transfer lamps; only while they are shown.
    void T5_OnComm(bool received, bool pending);
    // A date in the side bar's date or time format (string tables).
    QString SideBarDate(vb::OleDate date) const;
    QString SideBarTime(vb::OleDate date) const;
    // lState's caption.
    void SetState(const QString& text);
    QString State() const;
    const vb::RegionalFormat& Region() const { return region_; }
    void SetRegion(const vb::RegionalFormat& region) { region_ = region; }
    shell::MainHost& Host() { return host_; }

    // What the frame and the charts read of the connected logger.
    bool LoggerPresent() const { return shown_.present; }
    const LoggerState& Shown() const { return shown_; }
    // The offsets an imported file takes into its header: the connected
    // logger's, none without one.
    std::pair<std::int16_t, std::int16_t> ImportOffsets() const;
    // lState shows `text` (a chart's loading state); returns what it showed.
    QString ReplaceStateText(const QString& text);
    // A chart's load enables or disables the REZ 128 download with it; it is
    // never enabled where starting is not.
    void EnableDownloadWith(bool state);
    // The state shown again (texts of a new language).
    void RefreshStatus();

    // Marks the start of a command the person asked for: the timers are
    // held until the session says the command ended.
    void CommandStarted();
    int PicBarLastPos = 0;
    QString PicBarLastText;

    // --- SessionEvents ---------------------------------------------------------------
    void StateChanged(const LoggerState& state) override;
    void Progress(std::int64_t total, std::int64_t current) override;
    void Lamps(bool received, bool pending) override;
    void Beep() override;
    void StatusLine(const std::string& text) override;
    void CommandEnded() override;
    void DownloadSaved(const SavedDownloadEvent& saved) override;
    void DownloadFailed(DownloadFailure failure) override;
    std::string AskDeviceId(const std::string& serial) override;
    SaveRetry AskSaveRetry(const data::DataError& error) override;
    std::optional<IssuanceData> AskIssuance(const IssuanceData& preset) override;
    void Notice(Rez128Notice notice) override;

private:
    void ShowIdentity(const LoggerState& state);
    void ShowStateLine(const LoggerState& state);
    void ShowHandles(bool connected);
    void ShowMenus(const LoggerState& state);
    void ShowDataFolder(const LoggerState& state);

    shell::MainHost& host_;
    LoggerSession& session_;
    vb::RegionalFormat region_;
    LoggerState shown_;
    shell::TimerHold commandHold_;
    // The message of a download that failed: shown without blocking the
    // window, and closed by the next download that is saved.
    QPointer<QMessageBox> downloadFailure_;
    DeviceIdControl* deviceIds_;  // children of this object
    Rez128Control* rez128_;
    Rez500Control* rez500_;
    SessionSchedulerLogger scheduler_{*this};
};

} // namespace logger
