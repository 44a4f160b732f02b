#pragma once
// The REZ 500 logger's command protocol over its USB serial port.
//
// Commands are a few ASCII characters with the command letter last, no
// terminator, no checksum: "v" version, "o" mode, interval and clock, "d"
// record count and start, "a" recording?, "R" clear, "0C"/"1C" mode,
// "0I".."2I" interval, "DD.MM.YY HH NN SS" + "T" clock, "nnnnF" block n.
// The object caches the logger information (version, mode, interval, start,
// record count), derives the dates the window shows, and downloads the
// memory into its DownloadBuffer.
//
// A missing reply is never an exception: IsTimeOut tells. One command runs
// at a time: a call made while another waits for its reply (from an event
// handler that ran during the wait) is refused without touching the port.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "comm/SerialBackend.h"
#include "comm/clsCommPort.h"
#include "comm/m_REZ500.h"
#include "platform/Seams.h"

namespace comm {

// The logger's date text "DD.MM.YY HH NN SS" (year from 2000). With TenSec
// the seconds are the tens digit times 10. Fields are read from their
// leading digits and roll over like calendar arithmetic (month 13 is January
// of the next year).
vb::OleDate ParseREZ500Date(std::string_view text, bool TenSec);
std::string FormatREZ500Date(vb::OleDate date);

class clsREZ500 {
public:
    // opener: where port numbers lead (nullptr: real devices); it must
    // outlive this object.
    explicit clsREZ500(const platform::TimeServices& time, SerialOpener* opener = nullptr);
    ~clsREZ500();
    clsREZ500(const clsREZ500&) = delete;
    clsREZ500& operator=(const clsREZ500&) = delete;

    // Transfer lamps: bytes received and waiting, output still pending.
    std::function<void(std::int32_t received, std::int32_t pending)> OnComm;
    // Called after each record a download stores (the progress bar).
    std::function<void()> t5Status;

    bool OpenPort(std::int16_t ComPort);  // ports 1 to 255
    bool ClosePort();                     // always false
    bool IsOpen() const { return open_; }
    // The port's device is still there (false once the logger was pulled
    // out, whatever IsOpen says).
    bool DevicePresent() { return Com && Com->IsOpen(); }
    // Why the last OpenPort did not open the port.
    OpenFailure LastOpenFailure() const { return Com ? Com->LastOpenFailure() : OpenFailure::None; }
    bool IsTimeOut() const { return timeOut_; }

    // One request and its reply; "" on a time-out or when not open.
    std::string SendCmd(std::string_view Cmd, std::int32_t Wait = 0);
    void ClearData();
    bool IsActive();

    // The cached logger information (read from the logger when not valid).
    vb::OleDate StartDate();
    std::string Version();
    std::int16_t Mode();
    std::int16_t Interval();
    std::int32_t Records(bool ChkNow = false);
    void Mode(std::int16_t value);
    void Interval(std::int16_t value);

    // Derived without traffic.
    std::int16_t IntervalSec() const;
    vb::OleDate StopDate() const;
    vb::OleDate NextBlockDate() const;
    // The logger clock: PC time plus the known offset, or asked (CheckNow).
    vb::OleDate CurDateCalc(bool CheckNow = false);
    // Seconds the logger clock is ahead of the PC's, as last asked or set.
    std::int32_t ClockOffset() const { return clockOffset_; }
    vb::OleDate CurrentDate();
    void CurrentDate(vb::OleDate NewDate);

    // Downloads every stored record into Buffer(). True only when all the
    // records arrived. `stopRequested` is asked before every block request
    // (and every retry): true ends the download there, as a logger pulled
    // out would, and the logger keeps its readings.
    bool ReadData(const std::function<bool()>& stopRequested = {});
    const m_REZ500::DownloadBuffer& Buffer() const { return buffer_; }
    m_REZ500::DownloadBuffer& Buffer() { return buffer_; }

    // Each byte as a blank and two upper-case hex digits ("ab" -> " 61 62").
    static std::string HexStr(std::string_view InString);

private:
    class CommandGuard;

    std::string Transact(std::string_view command, std::int32_t waitMs);
    template <typename T>
    T Cached(const T& field);
    void ReadInfo();
    bool InfoUsable() const;
    bool QueryActive();
    std::int32_t QueryRecords();
    vb::OleDate QueryClock();
    void SendSetting(std::string_view command, std::int32_t waitMs, std::int16_t& cached, std::int16_t value);
    std::optional<std::string> RequestBlock(std::int32_t block, int maxTries,
                                            const std::function<bool()>& stopRequested);
    void StoreBlock(std::string_view data, int mode, std::int16_t intervalSec);
    void Com_OnComm();
    void Com_OnFlush();
    void RaiseOnComm(std::int32_t received, std::int32_t pending);

    platform::TimeServices time_;
    SerialOpener* opener_;
    std::unique_ptr<clsCommPort> Com;
    m_REZ500::DownloadBuffer buffer_;

    bool open_ = false;
    bool infoValid_ = false;
    bool active_ = false;
    bool timeOut_ = false;
    bool busy_ = false;
    vb::OleDate startDate_ = 0;
    std::int32_t recordCount_ = 0;
    std::int16_t intervalCode_ = 0;
    std::int16_t mode_ = 0;
    std::string version_;
    std::int32_t clockOffset_ = 0;  // seconds, logger clock minus PC clock
};

} // namespace comm
