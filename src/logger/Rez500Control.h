#pragma once
// The REZ 500 in the main window: finding it among the CP210x adapters and
// keeping its connection (Rez500Connection.cpp), showing its state and
// enabling its side-bar panel (Rez500Status.cpp), its side-bar commands:
// interval, mode, clock and clearing the memory (Rez500Commands.cpp), and
// the download into a measurement file (Rez500Download.cpp).
//
// The logger's recording state is only observed: a change of it writes
// "START:" or "STOP:" to the action log. A logger that stops answering is
// shown as "Timeout!" and its port is closed; the next pass opens it again.

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>

#include "comm/clsCP210xL.h"
#include "comm/clsREZ500.h"
#include "logger/Rez500Estimates.h"

class QRadioButton;
class QWidget;

namespace shell {
class MainHost;
}

namespace logger {

class LoggerControl;
class ProgressThrottle;
struct LoggerDevices;

// The save point (the end of the next memory block) is re-read at 1 and 5
// seconds past it and from 10 seconds on: a logger writes the block a
// moment after the time it belongs to.
bool SavePointDue(std::int64_t secondsPast);

// The memory's use for a record count: the bytes of the blocks begun, in
// percent of the 2048 blocks.
double MemoryPercent(std::int32_t records, int mode);

class Rez500Control final : public QObject {
    Q_OBJECT
public:
    Rez500Control(LoggerControl& control, shell::MainHost& host);
    ~Rez500Control() override;

    // --- objects (start-up and shut-down) ---------------------------------------
    void CreateLoggers(const LoggerDevices& devices);
    // Closes the port when it is open and releases both objects.
    void ReleaseLoggers();
    comm::clsCP210xL* CPL() { return CPL_.get(); }
    comm::clsREZ500* T5() { return T5_.get(); }

    // --- connection (Rez500Connection.cpp) -------------------------------------
    // The REZ 500 half of a detection pass.
    void ChkREZ500();

    // --- status (Rez500Status.cpp) ---------------------------------------------
    // Reads the logger and fills the status labels, the options and the
    // memory bar; sets the logger's clock when it is more than 30 minutes
    // off (while it does not record).
    void ReadREZ500();
    // Enables or disables the REZ 500 panel's controls (never the clear and
    // the settings while the logger records).
    void Enable5(bool state);
    // The recording-time and battery labels for the chosen options.
    void DauerRefresh5();

    // --- commands (Rez500Commands.cpp) ----------------------------------------
    void opInterval10_Click();
    void opInterval60_Click();
    void opInterval300_Click();
    void opMode5T_Click();
    void opMode5TH_Click();
    // Sets the logger's clock to the PC's at the next full second.
    void DateTime5();
    // The Logger menu's "Send current date/time": DateTime5 unless another
    // logger command runs.
    void mnLogger41_Click();
    // Clears the logger's memory after a question (not while it records),
    // keeping its mode and interval and setting its clock.
    void cbClear5_Click();

    // --- download (Rez500Download.cpp) ----------------------------------------
    void cbDownload5_Click();
    void DownloadREZ500();
    // Progress of a download (throttled).
    void t5Status();

    // --- state ---------------------------------------------------------------------
    bool T5Recording = false;      // the connected logger records
    bool T5OptionsByCode = false;  // the read-out is setting the options
    bool T5DownloadBusy = false;   // a download runs

private:
    // Rez500Connection.cpp
    bool FindLogger();
    void ShowFoundLogger();
    bool OpenFoundPort();
    bool PollOpenLogger(bool& refresh);
    void ShowNotConnected(bool openFailed);
    bool TakeNewLogger();
    bool RefreshDisplay(bool found);
    void NoLoggerDisplay();
    void TimeOutExit();
    void HideSchedulerMenus();
    void ShowHandles(bool connected);
    void EndDateColour(bool recording);
    QString PortName(std::int16_t port) const;
    // Rez500Status.cpp
    bool ReadClockAndDates();
    void ShowOptions();
    void ShowMemory(const QString& endText);
    QString CalculatedEnd();
    void DownloadButton();
    void ColourDownloadButton(bool enabled);
    std::int32_t CachedRecords();
    // Rez500Commands.cpp
    void OptionClicked(QRadioButton* option, QWidget* frame, bool interval, std::int16_t value);
    void RestoreOptions();
    void WaitForNextSecond();
    void ClearMemory();
    // Rez500Download.cpp
    void CopyDownload();
    void RestoreAfterDownload(const QString& state);
    void DownloadFailed();

    void Pause(std::int64_t milliseconds);
    void DoEvents();
    void Beep();

    LoggerControl& control_;
    shell::MainHost& host_;
    std::unique_ptr<comm::clsCP210xL> CPL_;
    std::unique_ptr<comm::clsREZ500> T5_;

    // Remembered between the passes.
    std::int16_t lastMinute_ = 0;
    std::int32_t lastRecordCount_ = 0;
    bool lastRecording_ = false;
    // The settings the options show for the logger (what a click that
    // could not be taken goes back to).
    std::optional<std::int16_t> shownInterval_, shownMode_;
    bool readingStatus_ = false;  // ReadREZ500 runs
    std::unique_ptr<ProgressThrottle> progress_;
};

} // namespace logger
