#pragma once
// The REZ 500 on the session's device thread: finding it among the CP210x
// adapters and keeping its connection, reading its status, its commands
// (interval, mode, clock, clearing the memory) and the download into a
// measurement file. Straight code: every call blocks until the logger has
// answered or its time is up.
//
// The logger's recording state is only observed: a change of it writes
// "START:" or "STOP:" to the action log. A logger that stops answering is
// shown as "Timeout!" and its port is closed; the next pass opens it again.

#include <cstdint>
#include <memory>
#include <string>

#include "comm/clsCP210xL.h"
#include "comm/clsREZ500.h"
#include "logger/core/LoggerSession.h"
#include "logger/core/Rez500Estimates.h"

namespace logger {

// The save point (the end of the next memory block) is re-read at 1 and 5
// seconds past it and from 10 seconds on: a logger writes the block a
// moment after the time it belongs to.
bool SavePointDue(std::int64_t secondsPast);

class Rez500Link {
public:
    explicit Rez500Link(LoggerSession::Context& context);
    ~Rez500Link();

    // Makes the REZ 500's objects (on the device thread, where they are
    // used); whether the CP210x driver is there. Before the first pass.
    bool ChkDRV();
    // The REZ 500 half of a detection pass.
    void ChkREZ500();
    // Sends an interval (true) or mode option the person clicked.
    void SetSetting(bool interval, std::int16_t code);
    // True when the logger took the clock.
    bool DateTime5();
    void ClearMemory();
    void DownloadREZ500();
    // Closes the port (the session ends).
    void Close();

private:
    // Connection (Rez500Link.cpp).
    bool FindLogger();
    bool OpenFoundPort();
    bool PollOpenLogger(bool& refresh);
    void ShowNotConnected(bool openFailed);
    bool TakeNewLogger();
    void ChkDeviceID();
    bool RefreshDisplay(bool found);
    void TimeOutExit();
    void ReportPresence();
    // Status and commands (Rez500LinkCommands.cpp).
    void ReadREZ500();
    bool ReadClock();
    void ReadStatus();
    void WaitForNextSecond();
    void SetClock();
    // Download (Rez500LinkDownload.cpp).
    data::DownloadSeries CopyDownload();

    LoggerSession::Context& context_;
    std::unique_ptr<comm::clsCP210xL> CPL_;
    std::unique_ptr<comm::clsREZ500> T5_;

    // Remembered between the passes.
    std::string lastSerial_;
    std::int16_t lastMinute_ = -1;
    std::int32_t lastRecordCount_ = 0;
    bool lastRecording_ = false;
    bool lastPresent_ = false;
    bool refreshStatus_ = false;  // read the logger's status again at the next pass
    bool recording_ = false;
    // The logger as the last connection (or download) found it: the
    // disconnection's log entry names it after its identity is gone.
    LoggerState connectedLogger_;
};

} // namespace logger
