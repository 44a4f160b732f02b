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

#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

#include "logger/LoggerPanels.h"
#include "logger/SessionSchedulerLogger.h"
#include "logger/core/LoggerSession.h"
#include "platform/Dates.h"
#include "shell/HoldCount.h"

class QVBoxLayout;
class QWidget;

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

    // --- the start-up and the once-a-second poll ----------------------------------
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
    // The tooltip of a recording REZ 500's next save point.
    QString SavePointTip(const LoggerState& state) const;

    // --- the options --------------------------------------------------------------
    // The side bar shows the options model again: the start settings of both
    // panels, the data folder and the sub-folder option. The controls write
    // what the person changes into the model; commands read it there.
    void ShowOptions();

    // Shut-down: the session ends, and with it the REZ 500's port (before
    // the settings are written).
    void CloseLoggers();

    // --- the side bar as the main window places it (LoggerControlFrame.cpp) ------------
    // Puts the panels into the side bar's stack: the logger panels from the
    // top, the data folder and the progress bar at the bottom.
    void StackPanels(QVBoxLayout& stack);
    // The panels a file may be dropped on.
    QList<QWidget*> DropTargets() const;
    // The width the widest panel needs, and the height of all panels with
    // the taller of the two control panels.
    int PanelsWidth() const;
    int PanelsHeight() const;
    // Shows the panels (or folds them away), with the control panel of the
    // last logger type (0 REZ 128, 1 REZ 500).
    void ShowPanels(bool shown, std::int32_t loggerType);
    // Shows the control panel of the logger type (or folds it away) and
    // hides the other one.
    void ShowControlPanel(std::int32_t loggerType, bool shown);
    // The REZ 500's download picture in the colour of its panel.
    void ResetDownloadColour();
    // The PC's clock, and the read-out scheduler's clock face: its hour, its
    // tooltip, and its blinking (nothing: hidden).
    void ShowPcClock(const QString& date, const QString& time);
    void ShowTimerHour(int hour, const QString& accessibleName);
    void ShowTimerTip(const QString& tip);
    void ShowTimerBlink(std::optional<bool> bright);

    // --- the side bar's own fields --------------------------------------------------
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
    void FileNotWritten(UnwrittenFile file, const std::string& reason) override;
    void ListDamaged(const std::string& list, const ListDamage& damage) override;
    void ListCannotBeRead(const ListUnreadable& list) override;
    void ListNotChanged(const ListUnreadable& list) override;
    void CommandEnded() override;
    void DownloadSaved(const SavedDownloadEvent& saved) override;
    void DownloadFailed(DownloadFailure failure) override;
    std::string AskDeviceId(const std::string& serial) override;
    SaveRetry AskSaveRetry(const data::DataError& error) override;
    std::optional<IssuanceData> AskIssuance(const IssuanceData& preset) override;
    void Notice(Rez128Notice notice) override;
    // The window the side bar stands in: a message that waits for no answer
    // is shown over it, and found there again by its name.
    QWidget* BoxOwner() const;

private:
    void ShowIdentity(const LoggerState& state);
    void ShowStateLine(const LoggerState& state);
    void ShowHandles(bool connected);
    void ShowPanel(QWidget& panel, bool shown);
    void ShowMenus(const LoggerState& state);
    void ShowDataFolder(const LoggerState& state);
    void ConnectDataFolder();

    shell::MainHost& host_;
    LoggerSession& session_;
    vb::RegionalFormat region_;
    LoggerState shown_;
    shell::TimerHold commandHold_;
    // The message of a download that failed: shown without blocking the
    // window, and closed by the next download that is saved.
    DeviceIdControl* deviceIds_;  // children of this object
    Rez128Control* rez128_;
    Rez500Control* rez500_;
    SessionSchedulerLogger scheduler_{*this};
};

} // namespace logger
