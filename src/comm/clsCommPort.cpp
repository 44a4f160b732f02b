/*
 * Drives one serial device through a SerialOpener: cOpen applies the held LineSettings and
 * optionally starts a periodic timer whose ticks run PollPort, which moves driver input into
 * buffer_ and writes pending_. The waits run the same tick themselves, then block in AwaitInput
 * for at most one poll interval per pass, handing each pass's bytes to a callback that decides
 * when to stop. Every failure goes through Fail, which stops the timer, drops the device and
 * throws unless noError_ is set, so callers see a closed port either way.
 */
#include "comm/clsCommPort.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "comm/SerialByteStream.h"
#include "platform/Numbers.h"
#include "platform/Text.h"

namespace comm {

namespace {

// Looked up with std::find, so the order of the rates does not matter.
constexpr std::array<double, 16> kBaudRates{110, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400,
                                            57600, 115200, 128000, 256000, 230400, 460800, 921600};
// Indexed by settings_.parity, 0 to 4.
constexpr char kParityLetters[] = "NOEMS";
constexpr float kDataWaitDefault = 0.1f;
constexpr float kBytesWaitDefault = 0.25f;
constexpr std::int32_t kDefaultPollInterval = 100;
constexpr std::size_t kMaxRead = 64 * 1024;

std::vector<std::string_view> SplitAtComma(std::string_view text)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t comma = text.find(',');
        parts.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            return parts;
        text.remove_prefix(comma + 1);
    }
}

bool IsOneOf(double value, std::initializer_list<double> allowed)
{
    for (double a : allowed) {
        if (value == a)
            return true;
    }
    return false;
}

} // namespace

// Without a TimerFactory, timer_ stays null and SetPollTimer does nothing.
clsCommPort::clsCommPort(const platform::TimeServices& time, SerialOpener* opener)
    : time_(time), opener_(opener ? *opener : TermiosOpenerFromEnvironment()),
      timer_(time.timers ? time.timers->CreateTimer() : nullptr)
{
}

clsCommPort::~clsCommPort()
{
    SetPollTimer(false);
    // The timer is stopped first so that no tick can fire while the object is being destroyed.
    Raise(OnFlush);
    cClose();
}

// ---- opening and closing -------------------------------------------------

bool clsCommPort::cChkPort(std::int16_t PortNr)
{
    if (PortNr < 1)
        return false;
    // The returned device is a temporary, so the probe closes the port again at once.
    return opener_.Open(PortNr) != nullptr;
}

bool clsCommPort::cOpen(bool InternalTimer)
{
    if (IsOpen())
        return false;
    try {
        receivedCount_ = 0;
        if (port_ == 0)
            port_ = 1;
        // A device that is still held, even a dead one, skips the open and leads to a false
        // return.
        if (!device_) {
            openFailure_ = OpenFailure::None;
            device_ = opener_.Open(port_, &openFailure_);
            if (device_) {
                // Under xNoError a refused setting closes the port without throwing; otherwise
                // Fail throws and the catch below turns that into false.
                pSetComSettings();
                // Refused settings close the port quietly under xNoError;
                // that is a failed open, not a success.
                if (device_) {
                    pReadComSettings();
                    // Bytes the driver already held are moved into buffer_, while output left
                    // before the open is dropped.
                    ReceiveBuffer();
                    pending_.clear();
                }
            }
        }
        if (device_ && IsOpen()) {
            if (pollInterval_ == 0)
                pollInterval_ = kDefaultPollInterval;
            timerRequested_ = InternalTimer;
            SetPollTimer(InternalTimer);
            return true;
        }
    } catch (const CommPortError&) {
        // cOpen answers False instead of raising.
    }
    SetPollTimer(false);
    if (IsOpen())
        cClose();
    return false;
}

bool clsCommPort::cClose()
{
    if (!device_)
        return false;
    device_.reset();
    if (timerRequested_) {
        timerRequested_ = false;
        SetPollTimer(false);
    }
    return true;
}

bool clsCommPort::IsOpen()
{
    return device_ && device_->IsAlive();
}

// ---- settings ------------------------------------------------------------

void clsCommPort::pSetComSettings()
{
    if (!device_ || !device_->ApplySettings(settings_)) {
        Fail("pSetComSettings");
        return;
    }
    pReadComSettings();
}

void clsCommPort::pReadComSettings()
{
    if (device_)
        device_->ReadSettings(settings_);
}

double clsCommPort::cStopBits() const
{
    switch (settings_.stopCode) {
    case 1: return 1.5;
    case 2: return 2;
    default: return 1;
    }
}

void clsCommPort::cStopBits(double value)
{
    // Rounding the tenfold value lets 1.5 map to code 1 and 2 to code 2; anything else, such as
    // 1.4 (14), gives code 0, one stop bit.
    const double tenfold = std::nearbyint(value * 10);
    settings_.stopCode = tenfold == 15 ? 1 : tenfold == 20 ? 2 : 0;
}

std::string clsCommPort::cSettings() const
{
    std::string text = std::to_string(settings_.baudRate) + ",";
    // A parity code above 4 leaves its field out, so the text then has three fields.
    if (settings_.parity <= 4)
        text += std::string(1, kParityLetters[settings_.parity]) + ",";
    text += std::to_string(settings_.dataBits) + ",";
    // Written by hand: the locale must never turn 1.5 into "1,5".
    switch (settings_.stopCode) {
    case 1: text += "1.5"; break;
    case 2: text += "2"; break;
    default: text += "1"; break;
    }
    return text;
}

void clsCommPort::cSettings(std::string_view value)
{
    if (IsOpen())
        return;
    // A stop-bit value written as "1,5" splits into five parts, and the whole text is ignored.
    const auto parts = SplitAtComma(value);
    if (parts.size() != 4)
        return;
    const double baud = vb::Val(parts[0]);
    // Unlisted values fall back: "12345,x,9,3" stores 9600, no parity, 8 data bits and one stop
    // bit.
    settings_.baudRate = std::find(kBaudRates.begin(), kBaudRates.end(), baud) != kBaudRates.end() ? static_cast<std::int32_t>(baud) : 9600;
    const std::string parity = text::ToUpper(parts[1]);
    settings_.parity = parity == "O" ? 1 : parity == "E" ? 2 : parity == "M" ? 3 : parity == "S" ? 4 : 0;
    const double dataBits = vb::Val(parts[2]);
    settings_.dataBits = IsOneOf(dataBits, {4, 5, 6, 7, 8}) ? static_cast<std::uint8_t>(dataBits) : 8;
    const double stopBits = vb::Val(parts[3]);
    cStopBits(IsOneOf(stopBits, {1, 1.5, 2}) ? stopBits : 1);
}

// ---- modem lines ---------------------------------------------------------

bool clsCommPort::pDTR(bool Value)
{
    return device_ && device_->SetDtr(Value);
}

bool clsCommPort::pRTS(bool Value)
{
    return device_ && device_->SetRts(Value);
}

bool clsCommPort::pTXD(bool Value)
{
    return device_ && device_->SetBreak(Value);
}

bool clsCommPort::sDSR()
{
    if (!device_)
        return false;
    // An unknown line state reads as false.
    return device_->Dsr().value_or(false);
}

// ---- polling -------------------------------------------------------------

void clsCommPort::PollInterval(std::int32_t milliseconds)
{
    pollInterval_ = milliseconds;
    // Restarting makes a new interval take effect on a running timer.
    if (timer_ && timer_->IsActive()) {
        SetPollTimer(false);
        SetPollTimer(true);
    }
}

void clsCommPort::SetPollTimer(bool on)
{
    if (!timer_)
        return;
    if (on && !timer_->IsActive())
        timer_->Start(platform::Millis(pollInterval_), [this] { TimerTick(); });
    else if (!on && timer_->IsActive())
        timer_->Stop();
}

void clsCommPort::TimerTick()
{
    try {
        PollPort();
    } catch (const CommPortError&) {
        // A tick has no caller to raise to; the port is closed, which its
        // owner sees through IsOpen and the time-outs of its waits.
    }
}

void clsCommPort::TimerPoll()
{
    PollPort();
}

void clsCommPort::PollPort()
{
    if (!IsOpen())
        return;
    // An unreadable queue ends the tick without events; ReceiveBuffer is where that becomes a
    // failure.
    const auto queued = device_->InputQueue();
    if (!queued)
        return;
    if (*queued > 0) {
        // lastInQueue_ remembers a filled queue so that OnFlush fires only once, on the tick that
        // first sees the queue empty again.
        lastInQueue_ = *queued;
        ReceiveBuffer();
        Raise(OnComm);
    } else if (lastInQueue_ != 0) {
        lastInQueue_ = 0;
        Raise(OnFlush);
    }
    if (!pending_.empty()) {
        lastOutLength_ = pending_.size();
        Raise(OnComm);  // cOutBufferCount still shows the text here
        SendBuffer();
    } else if (lastOutLength_ != 0) {
        lastOutLength_ = 0;
        Raise(OnFlush);
    }
}

void clsCommPort::ReceiveBuffer()
{
    if (!device_)
        return;
    // A failed queue query means the device is unusable, which is reported through Fail.
    const auto queued = device_->InputQueue();
    if (!queued) {
        Fail("ReceiveBuffer");
        return;
    }
    if (*queued > 0) {
        // A failed read alone is not reported: the next tick sees the state.
        if (const auto bytes = device_->ReadAvailable(*queued)) {
            receivedCount_ += static_cast<std::int64_t>(bytes->size());
            buffer_ += *bytes;
        }
    }
    // The queue is queried again after the read to notice a device that vanished during it.
    if (!device_->InputQueue())
        Fail("ReceiveBuffer");
}

void clsCommPort::SendBuffer()
{
    if (!device_ || pending_.empty())
        return;
    // The text is taken out before writing, so a failed write does not send it again on the next
    // tick.
    const std::string bytes = std::move(pending_);
    pending_.clear();
    if (!device_->WriteAll(bytes))
        Fail("SendBuffer");
}

void clsCommPort::Fail(const char* procedure)
{
    SetPollTimer(false);
    if (IsOpen())
        cClose();
    // Under xNoError this returns normally; callers check device_ or IsOpen to see the failure.
    if (!noError_)
        throw CommPortError(std::string("clsCommPort.") + procedure,
                            "Fehler beim Zugriff auf COM" + std::to_string(port_) + " ...");
}

void clsCommPort::Raise(const std::function<void()>& event)
{
    if (event)
        event();
}

// ---- buffers -------------------------------------------------------------

void clsCommPort::cOutput(std::string Value)
{
    pending_ = std::move(Value);
}

std::int32_t clsCommPort::cOutBufferCount() const
{
    return static_cast<std::int32_t>(pending_.size());
}

std::int32_t clsCommPort::cInBufferCount() const
{
    return static_cast<std::int32_t>(buffer_.size());
}

std::string clsCommPort::cInput()
{
    std::string bytes;
    // Swapping empties the buffer but leaves the received count; TakeBuffer also resets that.
    bytes.swap(buffer_);
    return bytes;
}

std::int64_t clsCommPort::ReceiveCnt() const
{
    return receivedCount_;
}

std::string clsCommPort::TakeBuffer()
{
    receivedCount_ = 0;
    return cInput();
}

void clsCommPort::cPurgeInput()
{
    if (device_)
        device_->DiscardInput();
    buffer_.clear();
    receivedCount_ = 0;
}

// ---- waits ---------------------------------------------------------------

void clsCommPort::WaitPasses(double timeoutSeconds, const std::function<bool(const std::string&)>& onPass)
{
    const auto start = time_.clock->Monotonic();
    // Example: with a 100 ms interval and a 0.25 s limit, the passes wait 100, 100 and 50 ms, each
    // rounded up to whole milliseconds and never below zero.
    const auto limit = std::chrono::duration_cast<platform::MonoTime::duration>(std::chrono::duration<double>(timeoutSeconds));
    for (;;) {
        // Output left with cOutput goes out now rather than at the next
        // tick, and the pass ends as soon as bytes come: a reply is taken
        // the moment it is there.
        TimerTick();
        if (buffer_.empty() && IsOpen()) {
            const auto left = limit - (time_.clock->Monotonic() - start);
            const auto pass = std::min<platform::MonoTime::duration>(platform::Millis(pollInterval_), left);
            // Skipped when the tick already brought bytes, so that the callback gets them without
            // waiting.
            AwaitInput(std::chrono::ceil<platform::Millis>(std::max(pass, platform::MonoTime::duration::zero())));
        }
        // The buffer, not the received count, says whether data came: a
        // caller may have taken the buffer with cInput meanwhile.
        if (onPass(TakeBuffer()))
            break;
        // A device that is gone (logger pulled out) will not answer; waiting
        // out the time-out would only keep the caller from noticing.
        if (!IsOpen())
            break;
        // The time check comes after the callback, so even a limit that is already spent gives one
        // full pass.
        if (time_.clock->Monotonic() - start >= limit)
            break;
    }
    // Whatever came with or after the answer is not part of it.
    buffer_.clear();
    receivedCount_ = 0;
}

void clsCommPort::AwaitInput(platform::Millis timeout)
{
    std::string bytes;
    const IoStatus status =
        SerialByteStream(*device_, *time_.clock, *time_.sleeper, wakeAt_).Read(bytes, kMaxRead, timeout);
    if (bytes.empty())
        return;
    // Counted and buffered like a tick's read; lastInQueue_ lets the next empty tick raise
    // OnFlush.
    receivedCount_ += static_cast<std::int64_t>(bytes.size());
    buffer_ += bytes;
    lastInQueue_ = bytes.size();
    Raise(OnComm);
    (void)status;  // a device that went meanwhile shows in IsOpen
}

std::string clsCommPort::cWaitForData(float TimeOut)
{
    std::string result;
    // The first pass with bytes ends the wait, so the result is that pass's chunk alone.
    WaitPasses(TimeOut > 0 ? TimeOut : kDataWaitDefault, [&](const std::string& chunk) {
        result += chunk;
        return !chunk.empty();
    });
    return result;
}

std::string clsCommPort::cWaitForBytes(std::int32_t NumOfBytes, float TimeOut)
{
    // A count of zero or less waits for one byte.
    const std::size_t wanted = NumOfBytes > 0 ? static_cast<std::size_t>(NumOfBytes) : 1;
    std::string result;
    // The port need not wake before the rest of what is awaited is there.
    wakeAt_ = wanted;
    WaitPasses(TimeOut > 0 ? TimeOut : kBytesWaitDefault, [&](const std::string& chunk) {
        result += chunk;
        // The remaining need shrinks with each chunk: with 10 wanted and 4 received, 6 remain.
        wakeAt_ = wanted - std::min(wanted, result.size());
        // Chunks are kept whole, so the result can hold more than wanted, or fewer when the time
        // runs out.
        return result.size() >= wanted;
    });
    wakeAt_ = 1;
    return result;
}

std::string clsCommPort::cReadLine(float TimeOut)
{
    std::string collected;
    std::string line;
    WaitPasses(TimeOut > 0 ? TimeOut : kDataWaitDefault, [&](const std::string& chunk) {
        if (chunk.empty())
            return false;
        collected += chunk;
        // A '\n' wins over an earlier '\r': for "AB\r\nCD" the line ends at index 3 and yields
        // "AB", and "CD" is dropped with the buffer.
        std::size_t end = collected.find('\n');
        // Without any '\n', a lone '\r' ends the line, so "AB\rCD" also yields "AB".
        if (end == std::string::npos)
            end = collected.find('\r');
        // Text without a line end never ends the wait, and a time-out returns an empty line.
        if (end == std::string::npos)
            return false;
        for (char c : std::string_view(collected).substr(0, end + 1)) {
            if (c != '\r' && c != '\n')
                line += c;
        }
        return true;
    });
    return line;
}

std::string clsCommPort::cWaitForReply(float TimeOut)
{
    std::string reply;
    WaitPasses(TimeOut > 0 ? TimeOut : kDataWaitDefault, [&](const std::string& chunk) {
        // A pass that brings nothing ends the wait only after data has come; before that, the
        // passes go on until the time-out.
        if (chunk.empty())
            return !reply.empty();
        reply += chunk;
        return false;
    });
    return reply;
}

} // namespace comm
