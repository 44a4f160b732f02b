#pragma once
// A serial port with a receive buffer: a periodic tick (when asked for)
// moves what the driver has received into the buffer and writes the text
// left with cOutput; callers read by waiting (cWaitForData, cWaitForBytes,
// cReadLine, cWaitForReply). A wait writes pending output at once and
// blocks the calling thread until bytes arrive, at most one poll interval
// per pass; it lets no events run, so it belongs on a thread that may
// block (the logger session's device thread). Everything runs on the
// thread that owns the object.
//
// The line settings live in the object and reach the port at once in
// pSetComSettings (called by cOpen). Ports are numbered; PortDirectory turns
// a number into a device file. Failures follow one convention: the port is
// closed and, unless xNoError is set, a CommPortError is thrown.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "comm/SerialBackend.h"
#include "platform/Seams.h"

namespace comm {

class CommPortError : public std::runtime_error {
public:
    // 1001 above the base of object-defined error numbers: callers and logs
    // that tell port errors apart by number know this one.
    static constexpr std::int32_t kNumber = static_cast<std::int32_t>(0x800403E9u);

    CommPortError(std::string source, std::string description)
        : std::runtime_error(source + ": " + description), source_(std::move(source)),
          description_(std::move(description))
    {
    }
    std::int32_t Number() const { return kNumber; }
    const std::string& Source() const { return source_; }
    const std::string& Description() const { return description_; }

private:
    std::string source_;
    std::string description_;
};

class clsCommPort {
public:
    // opener: where port numbers lead; nullptr for the real devices (termios
    // on the paths of REZ_COM_PORTS / /dev/ttyUSBn). It must outlive the port.
    // Without a timer factory in `time` there is no internal tick.
    explicit clsCommPort(const platform::TimeServices& time, SerialOpener* opener = nullptr);
    ~clsCommPort();
    clsCommPort(const clsCommPort&) = delete;
    clsCommPort& operator=(const clsCommPort&) = delete;

    // Raised by the ticks: OnComm when a tick received bytes or has output
    // to write, OnFlush when a queue it had seen filled is empty again.
    std::function<void()> OnComm;
    std::function<void()> OnFlush;

    // Whether port PortNr exists and can be opened now (this object's own
    // port is not touched).
    bool cChkPort(std::int16_t PortNr);
    // Opens cPort (0 means 1) with the settings held; with InternalTimer the
    // ticks start. False when already open, when a handle is still held, or
    // when the port cannot be opened or refuses the settings. Never throws.
    bool cOpen(bool InternalTimer = false);
    // Why the last cOpen found no device to open (None when it found one).
    OpenFailure LastOpenFailure() const { return openFailure_; }
    // True when a port was held and is now closed.
    bool cClose();
    // The port is held and the device is still there.
    bool IsOpen();
    // One tick by hand (for a caller that opened without the timer).
    void TimerPoll();

    // Buffers.
    void cOutput(std::string Value);  // replaces output not yet written
    std::int32_t cOutBufferCount() const;
    std::int32_t cInBufferCount() const;
    std::string cInput();  // takes the receive buffer
    std::int64_t ReceiveCnt() const;

    // Waits; time-outs in seconds.
    std::string cWaitForData(float TimeOut = 0);                    // first data
    std::string cWaitForBytes(std::int32_t NumOfBytes, float TimeOut = 0);
    std::string cReadLine(float TimeOut = 0);                       // one line, no CR/LF
    // A whole reply of unknown length: the first data and all that follows
    // until a poll interval passes with no new byte, within TimeOut; ends at
    // once when the device is gone. Replies to short commands come this way,
    // so the tail of a reply split over two ticks is never left behind.
    std::string cWaitForReply(float TimeOut);
    // Drops what the driver and the receive buffer hold, so that a late
    // answer to an earlier request is never taken for the next one.
    void cPurgeInput();

    // Modem lines and break; false when the port has no such line.
    bool pDTR(bool Value);
    bool pRTS(bool Value);
    bool pTXD(bool Value);
    bool sDSR();

    void pSetComSettings();
    void pReadComSettings();

    // Settings. Each let stores only; the port gets them at pSetComSettings.
    std::string cSettings() const;  // "115200,N,8,1"
    void cSettings(std::string_view value);
    std::int32_t cBaudRate() const { return settings_.baudRate; }
    void cBaudRate(std::int32_t value) { settings_.baudRate = value; }
    std::uint8_t cParity() const { return settings_.parity; }
    void cParity(std::uint8_t value) { settings_.parity = value >= 1 && value <= 4 ? value : 0; }
    std::uint8_t cDataBits() const { return settings_.dataBits; }
    void cDataBits(std::uint8_t value) { settings_.dataBits = value; }
    double cStopBits() const;
    void cStopBits(double value);
    bool pEnableParity() const { return settings_.parityCheck; }
    void pEnableParity(bool value) { settings_.parityCheck = value; }
    bool pEnableCtsFlow() const { return settings_.ctsFlow; }
    void pEnableCtsFlow(bool value) { settings_.ctsFlow = value; }
    bool pEnableXonOffOut() const { return settings_.xonXoffOut; }
    void pEnableXonOffOut(bool value) { settings_.xonXoffOut = value; }
    bool pEnableXonOffIn() const { return settings_.xonXoffIn; }
    void pEnableXonOffIn(bool value) { settings_.xonXoffIn = value; }
    std::uint8_t pXOnChar() const { return settings_.xonChar; }
    void pXOnChar(std::uint8_t value) { settings_.xonChar = value; }
    std::uint8_t pXOffChar() const { return settings_.xoffChar; }
    void pXOffChar(std::uint8_t value) { settings_.xoffChar = value; }
    std::uint8_t pDtrFlowType() const { return settings_.dtrControl; }
    void pDtrFlowType(std::uint8_t value) { settings_.dtrControl = value <= 2 ? value : 0; }
    std::uint8_t pRtsFlowControl() const { return settings_.rtsControl; }
    void pRtsFlowControl(std::uint8_t value) { settings_.rtsControl = value <= 3 ? value : 0; }
    std::int16_t cPort() const { return port_; }
    void cPort(std::int16_t value) { port_ = value; }
    std::int32_t PollInterval() const { return pollInterval_; }
    void PollInterval(std::int32_t milliseconds);
    bool xDebug() const { return debug_; }
    void xDebug(bool value) { debug_ = value; }
    bool xNoError() const { return noError_; }
    void xNoError(bool value) { noError_ = value; }

private:
    void PollPort();
    void TimerTick();
    void ReceiveBuffer();
    void SendBuffer();
    void SetPollTimer(bool on);
    // The failure convention: stop polling, close, throw unless xNoError.
    void Fail(const char* procedure);
    std::string TakeBuffer();
    // Sleeps and pumps one poll interval at a time; onPass gets the bytes of
    // each pass (empty when none came) and ends the wait by returning true.
    void WaitPasses(double timeoutSeconds, const std::function<bool(const std::string&)>& onPass);
    // Blocks until bytes arrive or the time is up; what came goes to the
    // receive buffer.
    void AwaitInput(platform::Millis timeout);
    std::size_t wakeAt_ = 1;  // bytes a wait for input needs before it wakes
    OpenFailure openFailure_ = OpenFailure::None;
    static void Raise(const std::function<void()>& event);

    platform::TimeServices time_;
    SerialOpener& opener_;
    std::unique_ptr<SerialDevice> device_;  // held from open to close
    std::unique_ptr<platform::PeriodicTimer> timer_;
    LineSettings settings_;
    std::int16_t port_ = 0;
    std::int32_t pollInterval_ = 0;
    bool debug_ = false;
    bool noError_ = false;
    bool timerRequested_ = false;
    std::string pending_;
    std::string buffer_;
    std::int64_t receivedCount_ = 0;
    std::size_t lastInQueue_ = 0;
    std::size_t lastOutLength_ = 0;
};

} // namespace comm
