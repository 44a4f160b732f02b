#include "sim/rez128/SimFtdiBackend.h"

#include <algorithm>

namespace sim::rez128 {

namespace {

using namespace std::chrono_literals;

// 38400 baud with a start bit, 8 data bits, parity and 1.5 stop bits.
constexpr std::chrono::nanoseconds kByteTimeAt38400{11'500'000'000LL / 38'400};

bool ValidFlow(std::uint16_t flow)
{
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

std::chrono::nanoseconds SimFtdiBackend::ByteTime() const
{
    return pacing_ ? kByteTimeAt38400 : 0ns;
}

comm::FtStatusValue SimFtdiBackend::Check(comm::FtHandleValue handle) const
{
    if (handle == 0 || handle != handle_)
        return comm::kFtInvalidHandle;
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
    if (!description.empty() && description != model_->GetEeprom().description)
        return comm::kFtDeviceNotFound;
    if (handle_ != 0)
        return comm::kFtDeviceNotOpened;  // one program at a time, as with the real driver
    handle_ = handle = nextHandle_++;
    if (nextHandle_ == 0)
        nextHandle_ = 1;
    generation_ = model_->PlugGeneration();
    line_ = {};
    readTimeoutMs_ = 0;
    arrivals_.clear();
    return comm::kFtOk;
}

comm::FtStatusValue SimFtdiBackend::Close(comm::FtHandleValue handle)
{
    std::lock_guard lock(mutex_);
    if (handle == 0 || handle != handle_)
        return comm::kFtInvalidHandle;
    handle_ = 0;
    arrivals_.clear();
    return comm::kFtOk;
}

comm::FtStatusValue SimFtdiBackend::SetBaudRate(comm::FtHandleValue handle, std::uint32_t baud)
{
    std::lock_guard lock(mutex_);
    const comm::FtStatusValue status = Check(handle);
    if (status != comm::kFtOk)
        return status;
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
    if (!(line_ == kLoggerLine))
        return comm::kFtOk;  // garbled on the line: the logger hears noise

    const std::chrono::nanoseconds byteTime = ByteTime();
    const platform::MonoTime received = clock_.Monotonic() + byteTime * static_cast<long long>(bytes.size());
    for (const Reply& reply : model_->Receive(bytes)) {
        platform::MonoTime due = received + latency_ + reply.delay;
        if (!arrivals_.empty())
            due = std::max(due, arrivals_.back().due);
        for (const char byte : reply.bytes) {
            due += byteTime;
            arrivals_.push_back({byte, due});
        }
    }
    return comm::kFtOk;
}

void SimFtdiBackend::MoveDueBytes(std::string& pending, platform::MonoTime now)
{
    while (!arrivals_.empty() && arrivals_.front().due <= now) {
        pending.push_back(arrivals_.front().byte);
        arrivals_.pop_front();
    }
}

comm::FtStatusValue SimFtdiBackend::Read(comm::FtHandleValue handle, std::string& out, std::size_t maxBytes,
                                         const comm::FtReadComplete& complete)
{
    out.clear();
    platform::MonoTime deadline;
    {
        std::lock_guard lock(mutex_);
        const comm::FtStatusValue status = Check(handle);
        if (status != comm::kFtOk)
            return status;
        deadline = clock_.Monotonic() + platform::Millis(readTimeoutMs_);
    }
    for (;;) {
        platform::MonoTime wakeUp;
        {
            std::lock_guard lock(mutex_);
            const comm::FtStatusValue status = Check(handle);
            if (status != comm::kFtOk)
                return status;
            const platform::MonoTime now = clock_.Monotonic();
            std::string pending;
            MoveDueBytes(pending, now);
            const bool done = comm::TakeReadBytes(pending, out, maxBytes, complete);
            // What this read does not take stays first in line for the next.
            for (auto it = pending.rbegin(); it != pending.rend(); ++it)
                arrivals_.push_front({*it, now});
            if (done || now >= deadline)
                return comm::kFtOk;
            wakeUp = arrivals_.empty() ? deadline : std::min(arrivals_.front().due, deadline);
            wakeUp = std::max(wakeUp, now);
        }
        const auto wait = std::chrono::ceil<platform::Millis>(wakeUp - clock_.Monotonic());
        sleeper_.Sleep(std::max(wait, platform::Millis(1)));
    }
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
    if (!model_->IsPlugged())
        return {};
    const Eeprom eeprom = model_->GetEeprom();
    return {DRV::FtdiUsbDevice{0x0403, 0xE0EC, eeprom.serialNumber, eeprom.description, true}};
}

} // namespace sim::rez128
