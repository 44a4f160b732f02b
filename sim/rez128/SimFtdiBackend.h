#pragma once
// The simulated FTDI backend: the FTDI interface of the program with a
// simulated REZ 128 behind it, in place of libftdi1 and a real logger.
//
// It plays the driver's part: a command reaches the model after its bytes
// have crossed the line, the model's reply is scheduled byte by byte at the
// line rate (38400 baud, 11.5 bits a byte) on the shared clock. Between
// line and program sits the FTDI chip, simulated as libftdi sees it: the
// chip hands what it received to the host only when its latency timer runs
// out (every latency period, then also with nothing), in packets of 62
// bytes; a ftdi_read_data call whose USB time-out runs out before a
// transfer ends returns -7 and loses that call's bytes; a pulled chip
// answers -4. Read runs the driver's own read loop (comm::ReadFromChip)
// over that chip, so the loop's handling of these answers is what tests
// see. So pacing, late replies and time-outs are exact under fake time, and
// the program's thread may block in its waits without starving the logger. Bytes sent with line settings other than the logger's
// (38400, 8 data bits, parity code 2, stop-bits code 1, no flow control)
// reach the logger as noise, which it does not answer.

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "comm/DRV.h"
#include "comm/FtdiChipRead.h"
#include "comm/FtdiDevice.h"
#include "platform/Seams.h"
#include "sim/rez128/Rez128Model.h"

namespace sim::rez128 {

class SimFtdiBackend final : public comm::FtdiLibrary, public comm::FtdiChip {
public:
    SimFtdiBackend(std::shared_ptr<Rez128Model> model, const platform::Clock& clock, platform::Sleeper& sleeper);

    Rez128Model& Model() { return *model_; }
    // Bytes take their time on the line (default on).
    void SetLinePacing(bool on);
    // How long the logger takes before it starts to answer (default 2 ms).
    void SetReplyLatency(std::chrono::microseconds latency);
    // Whether a handle is open now (tests check that operations close).
    bool IsOpen() const;
    // Keeps the chip at this latency, whatever the driver sets at open
    // (the chip's own default is 16 ms); 0 lets the driver set it again.
    void SetChipLatency(platform::Millis latency);

    // The chip of the open handle, as libftdi's ftdi_read_data sees it.
    int ReadData(unsigned char* buffer, int size, int usbTimeoutMs) override;
    int LatencyMs() const override;

    bool IsUsable() override;
    comm::FtStatusValue Open(std::string_view description, comm::FtHandleValue& handle) override;
    comm::FtStatusValue Close(comm::FtHandleValue handle) override;
    comm::FtStatusValue SetBaudRate(comm::FtHandleValue handle, std::uint32_t baud) override;
    comm::FtStatusValue SetDataCharacteristics(comm::FtHandleValue handle, std::uint8_t dataBits,
                                               std::uint8_t stopBits, std::uint8_t parity) override;
    comm::FtStatusValue SetFlowControl(comm::FtHandleValue handle, std::uint16_t flow, std::uint8_t xon,
                                       std::uint8_t xoff) override;
    comm::FtStatusValue SetTimeouts(comm::FtHandleValue handle, std::uint32_t readMs, std::uint32_t writeMs) override;
    comm::FtStatusValue Read(comm::FtHandleValue handle, std::string& out, std::size_t maxBytes,
                             const comm::FtReadComplete& complete = {}) override;
    comm::FtStatusValue Write(comm::FtHandleValue handle, std::string_view bytes, std::uint32_t& written) override;
    comm::FtStatusValue Purge(comm::FtHandleValue handle) override;
    comm::FtStatusValue ReadEepromStrings(comm::FtHandleValue handle, comm::FtEepromStrings& strings) override;

private:
    struct LineSettings {
        std::uint32_t baud = 9600;
        int dataBits = 8, stopBits = 0, parity = 0, flow = 0;
        bool operator==(const LineSettings&) const = default;
    };
    struct Arrival {
        char byte;
        platform::MonoTime due;
    };
    // Status of a call on `handle`: ok, invalid handle, or the device gone.
    comm::FtStatusValue Check(comm::FtHandleValue handle) const;
    std::chrono::nanoseconds ByteTime() const;
    // When the chip next sends to the host: its next latency tick at or
    // after `now`.
    platform::MonoTime NextTick(platform::MonoTime now) const;
    // The bytes the chip sends at `tick`, and whether its last packet was
    // full (then the transfer goes on to the next tick).
    std::string TakeTickBytes(platform::MonoTime tick, bool& lastPacketFull);

    std::shared_ptr<Rez128Model> model_;
    const platform::Clock& clock_;
    platform::Sleeper& sleeper_;
    mutable std::mutex mutex_;
    bool pacing_ = true;
    std::chrono::microseconds latency_{2000};
    comm::FtHandleValue handle_ = 0;
    comm::FtHandleValue nextHandle_ = 0x128;
    std::uint64_t generation_ = 0;
    LineSettings line_;
    std::uint32_t readTimeoutMs_ = 0;
    std::deque<Arrival> arrivals_;  // on their way to the chip, or in it
    platform::MonoTime openedAt_{};
    std::optional<platform::MonoTime> lastTick_;
    int latencyMs_ = 16;
    int fixedLatencyMs_ = 0;
    std::string usbLeftover_;  // received by libftdi, not yet returned by it
    std::string pending_;      // returned by libftdi, not yet handed out by Read
};

// The driver facts the simulated logger shows: installed, one FTDI device
// (0403:E0EC with the model's serial and description) while plugged in.
class SimDriverSource final : public DRV::FtdiDriverSource {
public:
    explicit SimDriverSource(std::shared_ptr<Rez128Model> model) : model_(std::move(model)) {}
    DRV::FtdiLibraryFacts Library() override;
    std::vector<DRV::FtdiUsbDevice> Devices() override;

private:
    std::shared_ptr<Rez128Model> model_;
};

} // namespace sim::rez128
