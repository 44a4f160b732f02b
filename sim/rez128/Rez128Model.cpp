/*
 * Simulates a data logger on a framed serial link, with no timer driving it. Receive gathers the
 * bytes between start and end markers, HandleFrame logs and decodes each frame and applies any
 * injected fault, and Execute answers the command letter. Readings are made lazily: CatchUp, run
 * before state is reported or commands run, adds every reading due since the start on the logger's
 * clock (host clock plus an offset) and ends the recording when memory is full. One mutex guards
 * all state, and memory leaves the model in parts, as a stream of little-endian records.
 */
#include "sim/rez128/Rez128Model.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace sim::rez128 {

namespace {

constexpr unsigned char kFrameStart = 0x02;
constexpr unsigned char kFrameEnd = 0x03;
constexpr unsigned char kEscape = 0x05;
constexpr unsigned char kAck = 0x06;
constexpr unsigned char kNak = 0x15;

// The bytes that travel escaped, and what stands for each on the wire.
struct EscapePair {
    unsigned char plain;
    unsigned char onWire;
};
// Inside a frame, a plain 0x03 travels as 0x05 0x83, so no marker byte ever appears in a body.
constexpr EscapePair kEscapes[] = {{0x05, 0x85}, {0x02, 0x82}, {0x03, 0x83}};

std::string Encode(std::string_view plain)
{
    std::string wire;
    for (const char c : plain) {
        const auto byte = static_cast<unsigned char>(c);
        const auto* pair = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                        [byte](const EscapePair& e) { return e.plain == byte; });
        if (pair != std::end(kEscapes)) {
            wire.push_back(static_cast<char>(kEscape));
            wire.push_back(static_cast<char>(pair->onWire));
        } else {
            wire.push_back(c);
        }
    }
    return wire;
}

// Nothing when an escape is broken.
std::optional<std::string> Decode(std::string_view wire)
{
    std::string plain;
    for (std::size_t i = 0; i < wire.size(); ++i) {
        if (static_cast<unsigned char>(wire[i]) != kEscape) {
            plain.push_back(wire[i]);
            continue;
        }
        // A trailing escape, or an escape followed by a byte missing from kEscapes, makes the
        // whole body undecodable.
        if (++i == wire.size())
            return std::nullopt;
        const auto byte = static_cast<unsigned char>(wire[i]);
        const auto* pair = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                        [byte](const EscapePair& e) { return e.onWire == byte; });
        if (pair == std::end(kEscapes))
            return std::nullopt;
        plain.push_back(static_cast<char>(pair->plain));
    }
    return plain;
}

// Low byte first: 0x1234 gives 0x34 0x12; bits above 16 are dropped.
std::string Word(unsigned value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string Frame(char letter, std::string_view payload)
{
    std::string frame(1, static_cast<char>(kFrameStart));
    frame += letter;
    frame += Encode(payload);
    frame += static_cast<char>(kFrameEnd);
    return frame;
}

// Seven bytes: the year as a word, then month counted from 0, day, hour, minute, second.
std::string ClockBytes(vb::OleDate date)
{
    const vb::DateParts p = vb::SplitDate(date);
    std::string bytes = Word(static_cast<unsigned>(p.year));
    for (const int part : {p.month - 1, p.day, p.hour, p.minute, p.second})
        bytes.push_back(static_cast<char>(part));
    return bytes;
}

std::optional<vb::OleDate> ClockFromBytes(std::string_view bytes)
{
    if (bytes.size() < 7)
        return std::nullopt;
    const auto at = [&](std::size_t i) { return static_cast<int>(static_cast<unsigned char>(bytes[i])); };
    const int year = at(0) | (at(1) << 8);
    const int month = at(2) + 1, day = at(3), hour = at(4), minute = at(5), second = at(6);
    // Each field is checked only against its own range, not against the length of its month.
    if (year < 1980 || year > 9999 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return vb::DateSerial(year, month, day) + vb::TimeSerial(hour, minute, second);
}

// The mode is the bytes per record (2 holds temperature only, 3 adds humidity) and the interval is
// in minutes.
bool ValidSettings(int mode, int interval)
{
    return (mode == 2 || mode == 3) && (interval == 1 || interval == 5);
}

} // namespace

// Stop equals start until a recording is loaded or started.
Rez128Model::Rez128Model(const platform::Clock& clock) : clock_(clock)
{
    start_ = clock_.Now();
    stop_ = start_;
}

void Rez128Model::SetEeprom(Eeprom eeprom)
{
    std::lock_guard lock(mutex_);
    eeprom_ = std::move(eeprom);
}

Eeprom Rez128Model::GetEeprom() const
{
    std::lock_guard lock(mutex_);
    return eeprom_;
}

void Rez128Model::SetFirmwareVersion(std::uint16_t hundredths)
{
    std::lock_guard lock(mutex_);
    version_ = hundredths;
}

void Rez128Model::SetPartSize(std::size_t bytes)
{
    std::lock_guard lock(mutex_);
    partSize_ = bytes;
}

void Rez128Model::SetLateDelay(platform::Millis delay)
{
    std::lock_guard lock(mutex_);
    lateDelay_ = delay;
}

void Rez128Model::SetStartDelay(platform::Millis delay)
{
    std::lock_guard lock(mutex_);
    startDelay_ = delay;
}

// Throws before taking the lock; cancels a pending delayed start, drops readings beyond the mode's
// capacity and rewinds readout. The clock offset stays as it was.
void Rez128Model::LoadStopped(vb::OleDate start, int mode, int interval, std::vector<Reading> readings,
                              std::optional<vb::OleDate> stop)
{
    if (!ValidSettings(mode, interval))
        throw std::invalid_argument("REZ 128 model: mode 2/3 and interval 1/5 only");
    std::lock_guard lock(mutex_);
    delayedStart_.reset();
    recording_ = false;
    start_ = start;
    stop_ = stop;
    mode_ = mode;
    interval_ = interval;
    readings_ = std::move(readings);
    readings_.resize(std::min(readings_.size(), Capacity(mode)));
    readPosition_ = 0;
}

// The offset makes LoggerNow give now at this moment and run on with the host clock; a time one
// hour ahead of the host gives an offset of 1/24 day.
void Rez128Model::Start(vb::OleDate now, int mode, int interval)
{
    if (!ValidSettings(mode, interval))
        throw std::invalid_argument("REZ 128 model: mode 2/3 and interval 1/5 only");
    std::lock_guard lock(mutex_);
    delayedStart_.reset();
    clockOffset_ = now - clock_.Now();
    start_ = now;
    stop_.reset();
    mode_ = mode;
    interval_ = interval;
    readings_.clear();
    readPosition_ = 0;
    recording_ = true;
}

bool Rez128Model::IsRecording()
{
    std::lock_guard lock(mutex_);
    // Brings readings and the recording state up to the present first.
    CatchUp();
    return recording_;
}

std::vector<Reading> Rez128Model::Memory()
{
    std::lock_guard lock(mutex_);
    CatchUp();
    return readings_;
}

std::optional<vb::OleDate> Rez128Model::StopTime()
{
    std::lock_guard lock(mutex_);
    CatchUp();
    return stop_;
}

vb::OleDate Rez128Model::StartTime() const
{
    std::lock_guard lock(mutex_);
    return start_;
}

int Rez128Model::Mode() const
{
    std::lock_guard lock(mutex_);
    return mode_;
}

int Rez128Model::Interval() const
{
    std::lock_guard lock(mutex_);
    return interval_;
}

vb::OleDate Rez128Model::LoggerNow() const
{
    std::lock_guard lock(mutex_);
    return clock_.Now() + clockOffset_;
}

// One cycle per 1440 readings: index 0 gives 100 tenths and 80 % humidity, index 360 gives 350
// tenths and 50 %.
Reading Rez128Model::GeneratedReading(std::size_t index)
{
    const double angle = 2.0 * std::numbers::pi * static_cast<double>(index % 1440) / 1440.0;
    Reading reading;
    reading.tenths = static_cast<std::int16_t>(std::lround(100.0 + 250.0 * std::sin(angle)));
    reading.humidity = static_cast<std::uint8_t>(std::lround(50.0 + 30.0 * std::cos(angle)));
    return reading;
}

std::size_t Rez128Model::Capacity(int mode)
{
    return kMemoryBytes / static_cast<std::size_t>(mode);
}

bool Rez128Model::IsPlugged() const
{
    std::lock_guard lock(mutex_);
    return plugged_;
}

void Rez128Model::Plug()
{
    std::lock_guard lock(mutex_);
    plugged_ = true;
}

// The generation counts only changes from plugged to unplugged; a half-received frame is dropped.
void Rez128Model::Unplug()
{
    std::lock_guard lock(mutex_);
    if (plugged_)
        ++generation_;
    plugged_ = false;
    inFrame_ = false;
    frameBody_.clear();
}

std::uint64_t Rez128Model::PlugGeneration() const
{
    std::lock_guard lock(mutex_);
    return generation_;
}

// Counts of zero or less are ignored; a letter of 0 matches every command.
void Rez128Model::InjectFault(Fault fault, char letter, int times)
{
    std::lock_guard lock(mutex_);
    if (times > 0)
        faults_.push_back({fault, letter, times});
}

void Rez128Model::ClearFaults()
{
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::vector<LoggedFrame> Rez128Model::CommandLog() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

void Rez128Model::ClearCommandLog()
{
    std::lock_guard lock(mutex_);
    log_.clear();
}

// Bytes after an unplug, also one caused by a fault within this call, are dropped; replies follow
// the order of their frames.
std::vector<Reply> Rez128Model::Receive(std::string_view bytes)
{
    std::lock_guard lock(mutex_);
    std::vector<Reply> replies;
    for (const char c : bytes) {
        if (!plugged_)
            break;
        const auto byte = static_cast<unsigned char>(c);
        if (byte == kFrameStart) {  // also restarts a frame that never ended
            inFrame_ = true;
            frameBody_.clear();
        } else if (!inFrame_) {
            continue;  // noise between frames
        } else if (byte == kFrameEnd) {
            inFrame_ = false;
            const std::string body = std::exchange(frameBody_, {});
            for (Reply& reply : HandleFrame(body))
                replies.push_back(std::move(reply));
        } else {
            frameBody_.push_back(c);
        }
    }
    return replies;
}

std::vector<Reply> Rez128Model::HandleFrame(const std::string& body)
{
    LoggedFrame entry;
    entry.raw = static_cast<char>(kFrameStart) + body + static_cast<char>(kFrameEnd);
    // Every frame is logged, also an empty or undecodable one, which gets no reply.
    if (body.empty()) {
        log_.push_back(entry);
        return {};
    }
    entry.letter = body[0];
    const std::optional<std::string> parameter = Decode(std::string_view(body).substr(1));
    entry.parameter = parameter.value_or(body.substr(1));
    log_.push_back(entry);
    if (!parameter)
        return {};

    const std::optional<Fault> fault = TakeFault(entry.letter);
    // These faults replace the command; Ignored acknowledges it without running it.
    if (fault == Fault::Unplug) {
        Unplug();
        return {};
    }
    if (fault == Fault::Silence)
        return {};
    if (fault == Fault::BareNak)
        return {Reply{std::string(1, static_cast<char>(kNak)), {}}};
    if (fault == Fault::Ignored)
        return {Reply{Frame(entry.letter, std::string(1, static_cast<char>(kAck))), {}}};

    // A refused command gets no reply, and its fault is used up all the same.
    std::optional<std::string> bytes = Execute(entry.letter, *parameter);
    if (!bytes)
        return {};
    Reply reply{std::move(*bytes), {}};
    // Without a fault the switch falls to default and the reply stays as made.
    switch (fault.value_or(Fault::Silence)) {
    case Fault::CutFrame:
        if (!reply.bytes.empty())
            reply.bytes.pop_back();
        break;
    case Fault::WrongLetter:
        if (reply.bytes.size() >= 2)
            reply.bytes[1] = entry.letter == 'Z' ? 'Y' : static_cast<char>(entry.letter + 1);
        break;
    case Fault::BareAck:
        reply.bytes = std::string(1, static_cast<char>(kAck));
        break;
    case Fault::Late:
        reply.delay = lateDelay_;
        break;
    default:
        break;
    }
    // Cutting a one-byte NAK leaves nothing, so no reply goes out.
    if (reply.bytes.empty())
        return {};
    return {std::move(reply)};
}

// The first matching entry in order of injection is used; InjectFault(Silence, 'R', 2) silences
// the next two R frames and is then removed.
std::optional<Fault> Rez128Model::TakeFault(char letter)
{
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->letter != 0 && it->letter != letter)
            continue;
        const Fault fault = it->fault;
        if (--it->times == 0)
            faults_.erase(it);
        return fault;
    }
    return std::nullopt;
}

std::optional<std::string> Rez128Model::Execute(char letter, const std::string& parameter)
{
    CatchUp();
    const std::string ack(1, static_cast<char>(kAck));
    switch (letter) {
    case 'V':
        if (!parameter.empty())
            return std::nullopt;
        // Version is refused with a bare NAK while recording; A counts readings, not bytes.
        return recording_ ? std::string(1, static_cast<char>(kNak)) : Frame('V', Word(version_));
    case 'A':
        if (!parameter.empty())
            return std::nullopt;
        return Frame('A', Word(static_cast<unsigned>(readings_.size())));
    case 'Z':
        if (!parameter.empty())
            return std::nullopt;
        return Frame('Z', StatusPayload());
    case 'S': {
        const auto now = ClockFromBytes(parameter);
        // Seven clock bytes, then mode and interval. With a start delay, the start is only
        // remembered and acknowledged at once.
        if (parameter.size() != 9 || !now || !ValidSettings(parameter[7], parameter[8]))
            return std::nullopt;
        if (startDelay_.count() > 0)
            delayedStart_ = DelayedStart{*now, clock_.Monotonic(), parameter[7], parameter[8]};
        else
            Start(*now, parameter[7], parameter[8]);
        return Frame('S', ack);
    }
    case 'E': {
        const auto now = ClockFromBytes(parameter);
        if (parameter.size() != 7 || !now)
            return std::nullopt;
        // Stop ends only a running recording, with the time the host sent as its stop time.
        if (recording_) {
            recording_ = false;
            stop_ = *now;
        }
        return Frame('E', ack);
    }
    case 'R':
    case 'N': {
        if (!parameter.empty())
            return std::nullopt;
        // R rewinds, N continues; with parts of 64 and 100 bytes stored, R gives bytes 0 to 63, N
        // 64 to 99, and a further N an empty part.
        if (letter == 'R')
            readPosition_ = 0;
        const std::string part = MemoryPart(readPosition_, partSize_);
        readPosition_ += part.size();
        return Frame(letter, part);
    }
    default:
        return std::nullopt;
    }
}

// The recording of a delayed start begins once its delay has passed, at the
// time "S" set, its clock running from the moment "S" arrived.
void Rez128Model::BeginDelayedStart()
{
    // Before the delay has passed nothing changes.
    if (!delayedStart_ || clock_.Monotonic() - delayedStart_->received < startDelay_)
        return;
    const DelayedStart start = *delayedStart_;
    delayedStart_.reset();
    Start(start.loggerNow, start.mode, start.interval);
    // Start set the offset as though S arrived just now; adding the wait keeps the logger clock
    // running from the moment S came, so a 2 s delay adds 2/86400 day.
    clockOffset_ += std::chrono::duration<double, std::ratio<86400>>(clock_.Monotonic() - start.received).count();
}

void Rez128Model::CatchUp()
{
    BeginDelayedStart();
    if (!recording_)
        return;
    // Whole intervals since the start: interval 5 and 12.5 minutes elapsed give 750,000 / 300,000
    // = 2 readings.
    const long long elapsedMs = std::llround((LoggerNow() - start_) * 86'400'000.0);
    const long long intervalMs = static_cast<long long>(interval_) * 60'000;
    const std::size_t due = elapsedMs <= 0 ? 0 : static_cast<std::size_t>(elapsedMs / intervalMs);
    const std::size_t capacity = Capacity(mode_);
    // Readings are only ever appended, never beyond capacity.
    while (readings_.size() < std::min(due, capacity))
        readings_.push_back(GeneratedReading(readings_.size()));
    if (readings_.size() >= capacity)
        recording_ = false;  // memory full: stopped by itself, no stop time
}

// Offset and length count bytes of the record stream: temperature tenths as a little-endian 16-bit
// value, then humidity in mode 3. In mode 3, offset 4 is reading 1's high temperature byte.
std::string Rez128Model::MemoryPart(std::size_t offset, std::size_t length) const
{
    const auto recordSize = static_cast<std::size_t>(mode_);
    const std::size_t end = std::min(offset + length, readings_.size() * recordSize);
    std::string part;
    for (std::size_t position = offset; position < end; ++position) {
        const Reading& reading = readings_[position / recordSize];
        const auto tenths = static_cast<std::uint16_t>(reading.tenths);
        switch (position % recordSize) {
        case 0: part.push_back(static_cast<char>(tenths & 0xFF)); break;
        case 1: part.push_back(static_cast<char>(tenths >> 8)); break;
        default: part.push_back(static_cast<char>(reading.humidity)); break;
        }
    }
    return part;
}

// Start clock, mode, interval, then the stop clock or seven zero bytes while there is none: 16
// bytes.
std::string Rez128Model::StatusPayload() const
{
    std::string status = ClockBytes(start_);
    status.push_back(static_cast<char>(mode_));
    status.push_back(static_cast<char>(interval_));
    status += stop_ ? ClockBytes(*stop_) : std::string(7, '\0');
    return status;
}

} // namespace sim::rez128
