/*
 * Implements the driver's side of the simulated REZ 128. Write hands a whole command to the model
 * once its bytes would have crossed the line, then queues each reply byte with the time it reaches
 * the chip. ReadData plays the chip: at each latency tick, counted from the open, it releases the
 * bytes that have arrived, in 62-byte packets. Read runs the shared read loop over ReadData. Every
 * call checks the handle against the single open one and the model's plug generation. The mutex
 * guards all this state, and ReadData releases it while it sleeps so that writes and tests can go
 * on.
 */
#include "sim/rez128/SimFtdiBackend.h"

#include <algorithm>

namespace sim::rez128 {

namespace {

using namespace std::chrono_literals;

// 38400 baud with a start bit, 8 data bits, parity and 1.5 stop bits.
constexpr std::chrono::nanoseconds kByteTimeAt38400{11'500'000'000LL / 38'400};
// Data bytes in one USB packet of the chip (64 bytes less 2 status bytes).
constexpr std::size_t kPacketData = 62;

bool ValidFlow(std::uint16_t flow)
{
    // Only zero and these three single values pass; combinations of them are refused.
    return flow == 0 || flow == 0x100 || flow == 0x200 || flow == 0x400;
}

} // namespace

SimFtdiBackend::SimFtdiBackend(std::shared_ptr<Rez128Model> model, const platform::Clock& clock,
                               platform::Sleeper& sleeper)
    : model_(std::move(model)), clock_(clock), sleeper_(sleeper)
{
}

void SimFtdiBackend::SetLinePacing(bool on)
{
    std::lock_guard lock(mutex_);
    pacing_ = on;
}

void SimFtdiBackend::SetReplyLatency(std::chrono::microseconds latency)
{
    std::lock_guard lock(mutex_);
    latency_ = latency;
}

bool SimFtdiBackend::IsOpen() const
{
    std::lock_guard lock(mutex_);
    return handle_ != 0;
}

void SimFtdiBackend::SetChipLatency(platform::Millis latency)
{
    std::lock_guard lock(mutex_);
    // A value of 0 only clears the hold: the current latency stays until the next Open sets the
    // driver's value.
    fixedLatencyMs_ = static_cast<int>(latency.count());
    if (fixedLatencyMs_ > 0)
        latencyMs_ = fixedLatencyMs_;
}

int SimFtdiBackend::LatencyMs() const
{
    std::lock_guard lock(mutex_);
    return latencyMs_;
}

std::chrono::nanoseconds SimFtdiBackend::ByteTime() const
{
    // Called only with the mutex held, from Write.
    return pacing_ ? kByteTimeAt38400 : 0ns;
}

comm::FtStatusValue SimFtdiBackend::Check(comm::FtHandleValue handle) const
{
    if (handle == 0 || handle != handle_)
        return comm::kFtInvalidHandle;
    // A changed generation means the logger was unplugged since Open, so the handle fails even
    // after it is plugged back in, until it is reopened.
    if (!model_->IsPlugged() || model_->PlugGeneration() != generation_)
        return comm::kFtIoError;
    return comm::kFtOk;
}

bool SimFtdiBackend::IsUsable()
{
    return true;
}

comm::FtStatusValue SimFtdiBackend::Open(std::string_view description, comm::FtHandleValue& handle)
{
    std::lock_guard lock(mutex_);
    handle = 0;
    if (!model_->IsPlugged())
        return comm::kFtDeviceNotFound;
    // An empty description opens the logger whatever its EEPROM text.
    if (!description.empty() && description != model_->GetEeprom().description)
        return comm::kFtDeviceNotFound;
    if (handle_ != 0)
        return comm::kFtDeviceNotOpened;  // one program at a time, as with the real driver
    handle_ = handle = nextHandle_++;
    // 0 means no handle, so the counter skips it when it wraps.
    if (nextHandle_ == 0)
        nextHandle_ = 1;
    generation_ = model_->PlugGeneration();
    // The line goes back to its defaults (9600 baud), so written bytes are ignored until the
    // program has set all the logger's settings again.
    line_ = {};
    readTimeoutMs_ = 0;
    arrivals_.clear();
    usbLeftover_.clear();
    pending_.clear();
    openedAt_ = clock_.Monotonic();
    // Ticks are counted from openedAt_, so a new open starts a new tick grid.
    lastTick_.reset();
    // The driver sets the chip's latency as it opens it (as the libftdi
    // backend does); a test may hold the chip at another value.
    latencyMs_ = fixedLatencyMs_ > 0 ? fixedLatencyMs_ : comm::kChipLatencyMs;
    return comm::kFtOk;
}

comm::FtStatusValue SimFtdiBackend::Close(comm::FtHandleValue handle)
{
    std::lock_guard lock(mutex_);
    if (handle == 0 || handle != handle_)
        return comm::kFtInvalidHandle;
    // The line settings and latency are left as they are; only Open resets them.
    handle_ = 0;
    arrivals_.clear();
    usbLeftover_.clear();
    pending_.clear();
    return comm::kFtOk;
}

comm::FtStatusValue SimFtdiBackend::SetBaudRate(comm::FtHandleValue handle, std::uint32_t baud)
{
    std::lock_guard lock(mutex_);
    const comm::FtStatusValue status = Check(handle);
    if (status != comm::kFtOk)
        return status;
    // Any nonzero rate is taken, but only 38400 lets the logger hear the bytes.
    if (baud == 0)
        return comm::kFtInvalidBaudRate;
    line_.baud = baud;
    return comm::kFtOk;
}

comm::FtStatusValue SimFtdiBackend::SetDataCharacteristics(comm::FtHandleValue handle, std::uint8_t dataBits,
                                                           std::uint8_t stopBits, std::uint8_t parity)
{
    std::lock_guard lock(mutex_);
    const comm::FtStatusValue status = Check(handle);
    if (status != comm::kFtOk)
        return status;
    if ((dataBits != 7 && dataBits != 8) || stopBits > 2 || parity > 4)
        return comm::kFtInvalidParameter;
    line_.dataBits = dataBits;
    line_.stopBits = stopBits;
    line_.parity = parity;
    return comm::kFtOk;
}

comm::FtStatusValue SimFtdiBackend::SetFlowControl(comm::FtHandleValue handle, std::uint16_t flow, std::uint8_t,
                                                   std::uint8_t)
{
    std::lock_guard lock(mutex_);
    const comm::FtStatusValue status = Check(handle);
    if (status != comm::kFtOk)
        return status;
    if (!ValidFlow(flow))
        return comm::kFtInvalidParameter;
    line_.flow = flow;
    return comm::kFtOk;
}

comm::FtStatusValue SimFtdiBackend::SetTimeouts(comm::FtHandleValue handle, std::uint32_t readMs, std::uint32_t)
{
    std::lock_guard lock(mutex_);
    const comm::FtStatusValue status = Check(handle);
    if (status == comm::kFtOk)
        readTimeoutMs_ = readMs;
    return status;
}

comm::FtStatusValue SimFtdiBackend::Write(comm::FtHandleValue handle, std::string_view bytes, std::uint32_t& written)
{
    std::lock_guard lock(mutex_);
    written = 0;
    const comm::FtStatusValue status = Check(handle);
    if (status != comm::kFtOk)
        return status;
    written = static_cast<std::uint32_t>(bytes.size());
    static const LineSettings kLoggerLine{38400, 8, 1, 2, 0};
    // The settings must match exactly. On any other setting, written still reports every byte, but
    // the model never sees them, so nothing is logged or answered.
    if (!(line_ == kLoggerLine))
        return comm::kFtOk;  // garbled on the line: the logger hears noise

    const std::chrono::nanoseconds byteTime = ByteTime();
    // The model acts once the last byte has crossed: with pacing on, a 10-byte frame is received
    // about 3 ms after the call.
    const platform::MonoTime received = clock_.Monotonic() + byteTime * static_cast<long long>(bytes.size());
    for (const Reply& reply : model_->Receive(bytes)) {
        platform::MonoTime due = received + latency_ + reply.delay;
        // A reply never overtakes bytes already queued, so replies to frames from several writes
        // stay in order.
        if (!arrivals_.empty())
            due = std::max(due, arrivals_.back().due);
        for (const char byte : reply.bytes) {
            // Each byte is due one byte time after the one before. With the default 2 ms latency,
            // the first byte is due about 2.3 ms after the command was received.
            due += byteTime;
            arrivals_.push_back({byte, due});
        }
    }
    return comm::kFtOk;
}

platform::MonoTime SimFtdiBackend::NextTick(platform::MonoTime now) const
{
    // A latency of 0 counts as 1 ms, so the period is never zero.
    const std::chrono::nanoseconds period = std::chrono::milliseconds(std::max(latencyMs_, 1));
    // One short packet a tick: after one was sent, the next tick counts.
    if (lastTick_ && now <= *lastTick_)
        now = *lastTick_ + std::chrono::nanoseconds(1);
    const auto since = now - openedAt_;
    // This rounds up to the grid. Opened at 0 with a 16 ms latency: now = 20 ms gives 32 ms, and
    // now = 32 ms gives 32 ms, unless 32 ms was the last tick, in which case it gives 48 ms.
    const auto ticks = (since + period - std::chrono::nanoseconds(1)) / period;
    return openedAt_ + ticks * period;
}

std::string SimFtdiBackend::TakeTickBytes(platform::MonoTime tick, bool& lastPacketFull)
{
    std::string bytes;
    while (!arrivals_.empty() && arrivals_.front().due <= tick) {
        bytes.push_back(arrivals_.front().byte);
        arrivals_.pop_front();
    }
    // 124 bytes end with a full packet and the transfer waits for the next tick. 130 bytes or 0
    // bytes end with a short packet and the transfer ends.
    lastPacketFull = !bytes.empty() && bytes.size() % kPacketData == 0;
    return bytes;
}

int SimFtdiBackend::ReadData(unsigned char* buffer, int size, int usbTimeoutMs)
{
    std::unique_lock lock(mutex_);
    if (Check(handle_) != comm::kFtOk)
        return comm::kUsbErrorNoDevice;
    const auto wanted = static_cast<std::size_t>(std::max(size, 0));
    // Bytes that an earlier transfer brought beyond that call's size are served first, with no
    // waiting.
    std::string got = usbLeftover_.substr(0, wanted);
    usbLeftover_.erase(0, got.size());
    // One bulk transfer after another, each ending with a short packet,
    // until the call has what it asked for or a transfer brings no data.
    while (got.size() < wanted) {
        platform::MonoTime now = clock_.Monotonic();
        // Each transfer gets its own USB time-out, measured from when it begins.
        const platform::MonoTime giveUp = now + platform::Millis(usbTimeoutMs);
        std::string transfer;
        bool full = true;
        while (full) {
            const platform::MonoTime tick = NextTick(now);
            if (tick > giveUp) {
                // The transfer is cancelled: what it had received is lost,
                // and so is what this call had gathered.
                lock.unlock();
                // The call sleeps until the time-out ends, so it takes as long on the shared clock
                // as a real cancelled transfer. The bytes taken from usbLeftover_ for this call
                // are dropped with the rest.
                sleeper_.Sleep(std::chrono::ceil<platform::Millis>(giveUp - clock_.Monotonic()));
                return comm::kUsbErrorTimeout;
            }
            if (tick > now) {
                // The lock is released while sleeping, so Write and test switches can run. The
                // device is checked again after waking because it may have been unplugged
                // meanwhile.
                lock.unlock();
                sleeper_.Sleep(std::max(platform::Millis(1), std::chrono::ceil<platform::Millis>(tick - now)));
                lock.lock();
                if (Check(handle_) != comm::kFtOk)
                    return comm::kUsbErrorNoDevice;
            }
            transfer += TakeTickBytes(tick, full);
            lastTick_ = tick;
            // Setting now to at least this tick makes NextTick move to a later tick on the next
            // pass.
            now = std::max(tick, clock_.Monotonic());
        }
        // A transfer with no data ends the call with what was gathered, which may be nothing (a
        // return of 0).
        if (transfer.empty())
            break;
        const std::size_t take = std::min(transfer.size(), wanted - got.size());
        got.append(transfer, 0, take);
        // The surplus is kept for the next call rather than lost.
        usbLeftover_.append(transfer, take, std::string::npos);
    }
    std::copy(got.begin(), got.end(), buffer);
    return static_cast<int>(got.size());
}

comm::FtStatusValue SimFtdiBackend::Read(comm::FtHandleValue handle, std::string& out, std::size_t maxBytes,
                                         const comm::FtReadComplete& complete)
{
    out.clear();
    std::uint32_t timeoutMs = 0;
    {
        // Only the time-out is read under the lock; the loop then runs unlocked, because it reads
        // through this object's ReadData, which takes the same non-recursive mutex.
        std::lock_guard lock(mutex_);
        const comm::FtStatusValue status = Check(handle);
        if (status != comm::kFtOk)
            return status;
        timeoutMs = readTimeoutMs_;
    }
    return comm::ReadFromChip(*this, clock_, sleeper_, pending_, timeoutMs, out, maxBytes, complete);
}

comm::FtStatusValue SimFtdiBackend::Purge(comm::FtHandleValue handle)
{
    std::lock_guard lock(mutex_);
    const comm::FtStatusValue status = Check(handle);
    if (status != comm::kFtOk)
        return status;
    // What has reached the chip goes; what is still on the line comes later.
    const platform::MonoTime now = clock_.Monotonic();
    // At 10 ms, bytes due at 8 ms are dropped, but a byte due at 12 ms still arrives later.
    while (!arrivals_.empty() && arrivals_.front().due <= now)
        arrivals_.pop_front();
    usbLeftover_.clear();
    pending_.clear();
    return comm::kFtOk;
}

comm::FtStatusValue SimFtdiBackend::ReadEepromStrings(comm::FtHandleValue handle, comm::FtEepromStrings& strings)
{
    std::lock_guard lock(mutex_);
    const comm::FtStatusValue status = Check(handle);
    if (status != comm::kFtOk)
        return status;
    const Eeprom eeprom = model_->GetEeprom();
    strings = {eeprom.manufacturer, eeprom.description, eeprom.serialNumber};
    return comm::kFtOk;
}

DRV::FtdiLibraryFacts SimDriverSource::Library()
{
    return {true, "REZ 128 simulator", "1.0"};
}

std::vector<DRV::FtdiUsbDevice> SimDriverSource::Devices()
{
    // When the model is unplugged, no device is listed.
    if (!model_->IsPlugged())
        return {};
    const Eeprom eeprom = model_->GetEeprom();
    return {DRV::FtdiUsbDevice{0x0403, 0xE0EC, eeprom.serialNumber, eeprom.description, true}};
}

} // namespace sim::rez128
