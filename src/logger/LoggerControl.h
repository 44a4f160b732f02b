#pragma once
// The main window's logger control: it owns the logger side-bar panels and
// the state of the connected logger that they show. Here: emptying the
// information and data panels, the progress bar every long operation
// reports through, the detection pass that runs once a second
// (LoggerDetection.cpp), the action-log writers shared by both loggers and
// the window side of saving a download (DownloadSaving.cpp). The REZ 500
// side lives in Rez500Control, the device-ID list in DeviceIdControl.
//
// One logger command at a time: the detection pass and every side-bar
// command hold the control busy while they run (they let pending events
// run while they wait for a logger), and a click that comes meanwhile is
// not taken.

#include <QObject>
#include <QString>
#include <cstdint>
#include <string_view>

#include "logger/LoggerDevices.h"
#include "logger/LoggerPanels.h"
#include "platform/Dates.h"

namespace data {
struct DownloadSeries;
}

namespace shell {
class MainHost;
}

namespace logger {

class DeviceIdControl;
class Rez128Side;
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

class LoggerControl final : public QObject {
    Q_OBJECT
public:
    // Creates the panels (not yet placed in any layout) as children of
    // sideBar.
    LoggerControl(shell::MainHost& host, QWidget* sideBar);
    ~LoggerControl() override;

    FrameInfo* const frameInfo;
    FrameData* const frameData;
    FrameControl* const frameControl;
    FrameControl5* const frameControl5;
    FrameDir* const frameDir;
    FrameBar* const frameBar;

    // Empties the identity fields of the connected logger.
    void ClearInfo();
    // Empties the state and data fields and the downloaded series' count;
    // when the logger has gone since the previous call, its offsets are 0.
    void ClearData();
    // Rebuilds the progress bar's colour strip for its present width.
    void PicBarInit();
    // Shows the progress current of total (total < 1 empties the bar);
    // draws only when the fill width changed, then lets pending events run
    // so the bar moves during long loops.
    void PicBarPos(std::int64_t total, std::int64_t current);
    // The REZ 500 transfer lamps: lit while bytes wait to be read (first)
    // or to be written (second); only while they are shown.
    void T5_OnComm(long first, long second);

    // --- detection (LoggerDetection.cpp) -----------------------------------
    // Start-up: the logger objects (the CP210x list and the REZ 500), then
    // which drivers are there; shut-down: the REZ 500 port closed, the
    // objects released.
    void CreateLoggers();
    void ChkDRV();
    void CloseLoggers();
    // One detection pass: the REZ 128 side, then the REZ 500 side, with the
    // main window's timers held. With no driver at all it only says so.
    void ChkREZ();
    // The automatic read-out of a newly connected REZ 128.
    void ReadAuto();
    // Once a second: the REZ 500's running clock, and the tooltip of its
    // next save point.
    void ShowLoggerClock();
    void SavePointTip();
    // The action-log entries of a connection and a disconnection.
    void ConnectREZ();
    void DisconnectREZ();
    // Appends an entry for the logger in the side bar (its serial and device
    // ID as the boxes show them now).
    void LogEntry(std::string_view keyword, std::string_view loggerType, bool blankLineBefore = false);

    // Writes a downloaded series (DownloadSaving.cpp): the files, the status
    // texts, the progress, the note for a single reading and the chart.
    // False when nothing could be saved and the user gave up.
    bool SaveData(const data::DownloadSeries& series);

    // --- the two halves and their devices -------------------------------------
    Rez500Control& Rez500() { return *rez500_; }
    DeviceIdControl& DeviceIds() { return *deviceIds_; }
    // The REZ 128 side (not owned); null while it is not plugged in.
    void SetRez128Side(Rez128Side* side) { rez128_ = side; }
    // Where the logger objects find their devices (before CreateLoggers).
    void SetDevices(LoggerDevices devices) { devices_ = std::move(devices); }
    const LoggerDevices& Devices() const { return devices_; }
    // Date and time formats of the user's region.
    const vb::RegionalFormat& Region() const { return region_; }
    void SetRegion(const vb::RegionalFormat& region) { region_ = region; }
    shell::MainHost& Host() { return host_; }

    // --- one command at a time -----------------------------------------------
    bool Busy() const { return busy_ > 0; }
    class BusyScope {
    public:
        explicit BusyScope(LoggerControl& control) : control_(control) { ++control_.busy_; }
        ~BusyScope() { --control_.busy_; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        LoggerControl& control_;
    };

    // --- small helpers for the side bar ------------------------------------------
    // A date in the side bar's date or time format (string tables).
    QString SideBarDate(vb::OleDate date) const;
    QString SideBarTime(vb::OleDate date) const;
    // lState's caption.
    void SetState(const QString& text);
    QString State() const;

    // Connection state: which drivers are there, which logger is connected.
    bool DrvFTDI = false;
    bool DrvCP210x = false;
    bool REZ128Connected = false;
    bool REZ500Connected = false;
    bool LastPresent = false;
    bool RefreshStatus = false;    // read the logger's status again at the next pass
    bool AutoReadPending = false;  // a new REZ 128 has not been through ReadAuto yet
    bool EndEstimated = false;     // the REZ 128's end of recording is an estimate
    QString LoggerType;            // "REZ128" or "REZ500"
    QString LogSerial, LogDeviceID;  // as written with the last connect (for the disconnect)
    std::uint8_t LoggerMode = 0;   // 2 temperature, 3 with humidity
    vb::OleDate T5CurDate = 0;     // the REZ 500 clock as last shown

    // State of the connected logger that the panels show.
    QString LastSerial;
    QString LastDeviceID;
    QString StartDateText, StartTimeText, EndDateText, EndTimeText;
    std::int32_t DatCount = 0;
    bool LoggerPresent = false;
    std::int16_t TempOffset = 0;  // tenths of a degree Celsius
    std::int16_t HumiOffset = 0;  // tenths of a percent
    int PicBarLastPos = 0;

private:
    shell::MainHost& host_;
    bool presentAtLastClear_ = false;
    int busy_ = 0;
    vb::RegionalFormat region_;
    LoggerDevices devices_;
    Rez128Side* rez128_ = nullptr;
    DeviceIdControl* deviceIds_;  // children of this object
    Rez500Control* rez500_;
};

} // namespace logger
