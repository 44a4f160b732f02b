/*
 * Simulates the logger's memory and command set behind a mutex. Receive collects bytes into whole
 * requests, and Answer brings the recording up to date, builds the normal reply and lets the fault
 * rules alter or drop it. The memory stores no data, only a count and a start date: each record's
 * value is computed from its index by the generator functions, so Block and Readings agree. The
 * logger clock is the injected clock plus an offset set by the T command. The private helpers take
 * no lock; the public methods that touch state take mutex_ before calling them.
 */
#include "sim/rez500/Rez500Model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace rez500sim {

namespace {

// Bytes arriving more than 100 ms after the previous ones start a new request, and any partial one
// is dropped.
constexpr platform::Millis kRequestGapReset{100};
// A parameter byte arriving when 32 are already pending discards the whole pending parameter.
constexpr std::size_t kMaxRequestLength = 32;
constexpr std::string_view kCommandLetters = "vodaRCITF";
constexpr double kSecondsPerDay = 86400.0;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int TwoDigits(const std::string& text, std::size_t at)
{
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// A date on a whole ten seconds at or before `date`.
vb::OleDate AlignDownToTenSeconds(vb::OleDate date)
{
    // Rounds to whole seconds first, then floors to ten: 12:00:07.6 is 43207.6 s, which rounds to
    // 43208 and floors to 43200, so 12:00:00.
    const double seconds = std::floor(std::llround(date * kSecondsPerDay) / 10.0) * 10.0;
    return seconds / kSecondsPerDay;
}

std::string DateText(vb::OleDate date)
{
    const vb::DateParts p = vb::SplitDate(date);
    char text[32];
    // The year is written with two digits, and ParseClockText adds 2000 when reading it back.
    std::snprintf(text, sizeof text, "%02d.%02d.%02d %02d %02d %02d", p.day, p.month, p.year % 100, p.hour,
                  p.minute, p.second);
    return text;
}

// "DD.MM.YY HH NN SS" with every field in range; nothing else.
std::optional<vb::OleDate> ParseClockText(const std::string& text)
{
    static constexpr std::string_view kShape = "00.00.00 00 00 00";
    if (text.size() != kShape.size())
        return std::nullopt;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        if (kShape[i] == '0' ? !IsDigit(text[i]) : text[i] != kShape[i])
            return std::nullopt;
    }
    const int day = TwoDigits(text, 0), month = TwoDigits(text, 3), year = TwoDigits(text, 6);
    const int hour = TwoDigits(text, 9), minute = TwoDigits(text, 12), second = TwoDigits(text, 15);
    // Days are checked only against 1 to 31, not against the month's length.
    if (day < 1 || day > 31 || month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return vb::DateSerial(2000 + year, month, day) + (hour * 3600 + minute * 60 + second) / kSecondsPerDay;
}

} // namespace

std::int16_t GeneratedTenths(std::int64_t k, int intervalSeconds)
{
    // A slow swing of +-32 degrees with a daily wave of +-5 degrees on top:
    // frost well below -25.6 degrees and summer heat within a few hundred
    // records.
    const double recordsPerDay = kSecondsPerDay / std::max(intervalSeconds, 1);
    // The slow swing peaks at 320 tenths, with one period per 1000 records. Added to the daily
    // wave, the sum stays within 370 tenths of zero.
    const double slow = 320.0 * std::sin(2 * std::numbers::pi * static_cast<double>(k) / 1000.0);
    // The daily wave peaks at 50 tenths, with one period per simulated day, for example 8640
    // records at 10 s. The max above keeps a zero interval from dividing by zero.
    const double daily = 50.0 * std::sin(2 * std::numbers::pi * static_cast<double>(k) / recordsPerDay);
    return static_cast<std::int16_t>(std::lround(slow + daily));
}

// The centre is 55 and the swing 50, with one period per 700 records. The phase is shifted by one
// radian, so record 0 gives about 97 %RH.
std::uint8_t GeneratedHumidity(std::int64_t k)
{
    // 5 to 105 %RH: now and then above 100, as a wet sensor reports it.
    return static_cast<std::uint8_t>(std::lround(55.0 + 50.0 * std::sin(2 * std::numbers::pi * static_cast<double>(k) / 700.0 + 1.0)));
}

int Rez500Model::RecordsPerBlock(int mode)
{
    // Any mode but 0 is treated as mode 1: 85 three-byte records fill 255 of a block's 256 bytes.
    return mode == 0 ? 128 : 85;
}

int Rez500Model::Capacity(int mode)
{
    // This gives 262144 records in mode 0 and 174080 in mode 1.
    return kMemoryBlocks * RecordsPerBlock(mode);
}

Rez500Model::Rez500Model(Rez500Config config, const platform::Clock& clock)
    : clock_(clock), config_(std::move(config)), clockOffset_(static_cast<double>(config_.clockOffsetSeconds))
{
    const int interval = IntervalSecondsLocked();
    // The configured count is clamped to what the mode's memory holds, and a negative count
    // becomes 0.
    stored_ = std::clamp(config_.records, 0, Capacity(config_.mode));
    const vb::OleDate now = LoggerNow();
    // Without a start date, a running recording puts its newest record at now: 2000 records at 10
    // s give a start 19990 s back. A stopped one ends one interval before now.
    if (config_.startDate)
        start_ = *config_.startDate;
    else if (config_.recording)
        start_ = AlignDownToTenSeconds(now - std::max(stored_ - 1, 0) * interval / kSecondsPerDay);
    else if (stored_ > 0)
        start_ = AlignDownToTenSeconds(now - stored_ * interval / kSecondsPerDay);
    else
        start_ = vb::DateSerial(2015, 1, 1);
    // Adds the records a running recording would have taken since the start, which can also end it
    // at a full memory.
    Update();
}

vb::OleDate Rez500Model::LoggerNow() const
{
    // clockOffset_ is in seconds; dividing by 86400 turns it into days for the OleDate.
    return clock_.Now() + clockOffset_ / kSecondsPerDay;
}

int Rez500Model::IntervalSecondsLocked() const
{
    // Codes other than 0 and 1 give 300 s.
    switch (config_.intervalCode) {
    case 0: return 10;
    case 1: return 60;
    default: return 300;
    }
}

void Rez500Model::Update()
{
    if (!config_.recording)
        return;
    // The 1e-6 s margin keeps a result just below a whole second, from floating-point error, from
    // losing that second.
    const double elapsed = std::floor((LoggerNow() - start_) * kSecondsPerDay + 1e-6);
    if (elapsed >= 0) {
        // Record 0 is taken at the start itself, hence the +1. For example, 25 s after the start
        // at 10 s gives records at 0, 10 and 20, so 3.
        const double taken = std::floor(elapsed / IntervalSecondsLocked()) + 1;
        // stored_ only grows here, so a later start or a changed interval never drops records
        // already counted.
        stored_ = std::max(stored_, static_cast<int>(std::min<double>(taken, Capacity(config_.mode))));
    }
    if (stored_ >= Capacity(config_.mode))
        config_.recording = false;  // a full memory ends the recording
}

int Rez500Model::ReportedCount() const
{
    // While recording in per-block mode, only completed blocks count, so 200 records in mode 1
    // report as 170. A stopped logger reports all its records.
    if (config_.countMode == CountMode::PerBlock && config_.recording) {
        const int perBlock = RecordsPerBlock(config_.mode);
        return stored_ / perBlock * perBlock;
    }
    return stored_;
}

std::vector<Reply> Rez500Model::Receive(std::string_view bytes)
{
    std::lock_guard lock(mutex_);
    const platform::MonoTime now = clock_.Monotonic();
    // A request comes in one go; leftovers of a broken one do not prefix
    // the next.
    if (!pending_.empty() && now - lastByte_ > kRequestGapReset)
        pending_.clear();
    lastByte_ = now;
    std::vector<Reply> replies;
    for (char c : bytes) {
        // A command letter closes the request, and the digits, dots and spaces before it are its
        // parameter. Every closed request is logged in requests_, answered or not.
        if (kCommandLetters.find(c) != std::string_view::npos) {
            std::string request = pending_ + c;
            pending_.clear();
            requests_.push_back(request);
            if (auto reply = Answer(request))
                replies.push_back(std::move(*reply));
        } else if ((IsDigit(c) || c == '.' || c == ' ') && pending_.size() < kMaxRequestLength) {
            pending_ += c;
        } else {
            pending_.clear();  // no request holds this byte
        }
    }
    return replies;
}

std::optional<Reply> Rez500Model::Answer(const std::string& request)
{
    // Updates first, so d, a and F see the records taken up to this moment.
    Update();
    std::optional<Reply> reply;
    if (auto bytes = ReplyBytes(request))
        reply = Reply{std::move(*bytes)};
    // Faults only touch requests that have a normal reply, so malformed ones neither trigger rules
    // nor use up their counts.
    if (reply)
        ApplyFaults(request, reply);
    return reply;
}

std::optional<std::string> Rez500Model::ReplyBytes(const std::string& request)
{
    const char letter = request.back();
    const std::string parameter = request.substr(0, request.size() - 1);
    // These are the commands without a parameter. Giving one a parameter, for example "1v", falls
    // through to no answer.
    if (parameter.empty()) {
        switch (letter) {
        case 'v':
            return "v" + config_.version + "\r\n";
        case 'o':
            return "o " + std::to_string(config_.mode) + ", " + std::to_string(config_.intervalCode) + ", "
                 + DateText(LoggerNow()) + "\r\n";
        case 'd': {
            char count[16];
            // The count is zero-padded to six digits; 174080, the largest capacity, still fits.
            std::snprintf(count, sizeof count, "%06d", ReportedCount());
            return "d" + std::string(count) + " " + DateText(start_) + "\r\n";
        }
        case 'a':
            return std::string("a") + (config_.recording ? "1" : "0") + "\r\n";
        case 'R':
            stored_ = 0;
            // Clearing while recording restarts the recording at the current ten seconds;
            // otherwise the start resets to a fixed date.
            start_ = config_.recording ? AlignDownToTenSeconds(LoggerNow()) : vb::DateSerial(2015, 1, 1);
            return "R\r\n";
        default:
            return std::nullopt;
        }
    }
    if (letter == 'C' && (parameter == "0" || parameter == "1")) {
        config_.mode = parameter[0] - '0';
        // Switching to mode 1 shrinks the capacity, so the count is cut to fit.
        stored_ = std::min(stored_, Capacity(config_.mode));
        return "C\r\n";
    }
    if (letter == 'I' && (parameter == "0" || parameter == "1" || parameter == "2")) {
        config_.intervalCode = parameter[0] - '0';
        return "I\r\n";
    }
    if (letter == 'T') {
        const auto clock = ParseClockText(parameter);
        if (!clock)
            return std::nullopt;
        // The offset keeps the set time running with the PC clock: setting 10:00:00 when the PC
        // reads 09:59:00 gives +60 s.
        clockOffset_ = (*clock - clock_.Now()) * kSecondsPerDay;
        return "T\r\n";
    }
    // The block number must be exactly four digits, so "3F" or "00003F" gets no answer.
    if (letter == 'F' && parameter.size() == 4 && std::all_of(parameter.begin(), parameter.end(), IsDigit)) {
        const int number = std::stoi(parameter);
        if (number >= kMemoryBlocks && !config_.answerBeyondMemory)
            return std::nullopt;
        // Block replies carry no CR LF, only one letter and 256 bytes, 257 in all.
        return "F" + Block(number);
    }
    return std::nullopt;
}

std::string Rez500Model::Block(int number) const
{
    // Every byte not filled with a record stays 0xFF. That includes mode 1's last byte, the tail
    // after the last stored record, and whole blocks past the memory.
    std::string data(kBlockBytes, '\xFF');
    if (number >= kMemoryBlocks)
        return data;
    const int perBlock = RecordsPerBlock(config_.mode);
    const int size = config_.mode == 0 ? 2 : 3;
    const int interval = IntervalSecondsLocked();
    for (int i = 0; i < perBlock; ++i) {
        // This is the record's index across the whole memory: block 3 in mode 1 holds records 255
        // to 339.
        const std::int64_t k = static_cast<std::int64_t>(number) * perBlock + i;
        if (k >= stored_)
            break;
        const auto value = static_cast<std::uint16_t>(GeneratedTenths(k, interval));
        // High byte first, in two's complement: -256 tenths is written as 0xFF, 0x00.
        data[static_cast<std::size_t>(i * size)] = static_cast<char>(value >> 8);
        data[static_cast<std::size_t>(i * size + 1)] = static_cast<char>(value & 0xFF);
        if (size == 3)
            data[static_cast<std::size_t>(i * size + 2)] = static_cast<char>(GeneratedHumidity(k));
    }
    return data;
}

void Rez500Model::ApplyFaults(const std::string& request, std::optional<Reply>& reply)
{
    const char letter = request.back();
    // This is only reached with a valid reply, so an F request's first four characters are digits
    // here.
    const int block = letter == 'F' ? std::stoi(request.substr(0, 4)) : -1;
    // Every matching rule applies in order, so Late and Split can combine. Silent and Unplug end
    // the loop and leave later rules unused. A times of 0 means the rule is spent; -1 never runs
    // out.
    for (FaultRule& rule : config_.faults) {
        if (rule.times == 0 || (rule.command && rule.command != letter) || (rule.block >= 0 && rule.block != block))
            continue;
        if (rule.times > 0)
            --rule.times;
        switch (rule.kind) {
        case FaultKind::Silent:
            reply.reset();
            return;
        case FaultKind::Short:
            if (!reply->bytes.empty())
                reply->bytes.pop_back();
            break;
        case FaultKind::Long:
            reply->bytes += '\0';
            break;
        case FaultKind::WrongFirstByte:
            if (!reply->bytes.empty())
                reply->bytes[0] = static_cast<char>(reply->bytes[0] ^ 0x20);
            break;
        case FaultKind::Late:
            reply->delay = config_.faultTiming.late;
            break;
        case FaultKind::Split:
            reply->pieces = config_.faultTiming.splitPieces;
            reply->pieceGap = config_.faultTiming.splitGap;
            break;
        case FaultKind::Unplug:
            // The reply carries no bytes, only the flag telling the receiver to go away instead of
            // answering.
            reply->bytes.clear();
            reply->unplug = true;
            return;
        }
    }
}

// ---- introspection ---------------------------------------------------------

std::vector<Reading> Rez500Model::Readings()
{
    std::lock_guard lock(mutex_);
    // Updates under the lock, so the list includes records taken up to now.
    Update();
    const int interval = IntervalSecondsLocked();
    std::vector<Reading> readings(static_cast<std::size_t>(stored_));
    for (int k = 0; k < stored_; ++k) {
        Reading& r = readings[static_cast<std::size_t>(k)];
        // Times are derived from the current start and interval, the same way Block derives values
        // from the index.
        r.time = start_ + static_cast<double>(k) * interval / kSecondsPerDay;
        r.tenths = GeneratedTenths(k, interval);
        r.humidity = GeneratedHumidity(k);
    }
    return readings;
}

int Rez500Model::StoredCount()
{
    std::lock_guard lock(mutex_);
    Update();
    return stored_;
}

bool Rez500Model::Recording()
{
    std::lock_guard lock(mutex_);
    Update();
    return config_.recording;
}

int Rez500Model::Mode() const
{
    std::lock_guard lock(mutex_);
    return config_.mode;
}

int Rez500Model::IntervalCode() const
{
    std::lock_guard lock(mutex_);
    return config_.intervalCode;
}

int Rez500Model::IntervalSeconds() const
{
    std::lock_guard lock(mutex_);
    return IntervalSecondsLocked();
}

vb::OleDate Rez500Model::StartDate() const
{
    std::lock_guard lock(mutex_);
    return start_;
}

vb::OleDate Rez500Model::LoggerClock() const
{
    std::lock_guard lock(mutex_);
    return LoggerNow();
}

std::vector<std::string> Rez500Model::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

int Rez500Model::BlockRequestCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(requests_.begin(), requests_.end(), [](const std::string& request) {
        // Counts requests shaped like a block request whether or not they were answered, for
        // example ones beyond the memory.
        return request.size() == 5 && request.back() == 'F' && std::all_of(request.begin(), request.end() - 1, IsDigit);
    }));
}

void Rez500Model::AddFault(const FaultRule& rule)
{
    std::lock_guard lock(mutex_);
    config_.faults.push_back(rule);
}

void Rez500Model::ClearFaults()
{
    std::lock_guard lock(mutex_);
    config_.faults.clear();
}

void Rez500Model::SetRecording(bool recording)
{
    std::lock_guard lock(mutex_);
    // Counts the old recording's records before the switch, so stopping keeps them.
    Update();
    if (recording && !config_.recording) {
        // A new recording starts on an empty memory.
        stored_ = 0;
        start_ = AlignDownToTenSeconds(LoggerNow());
    }
    config_.recording = recording;
    // A fresh recording reports one record at once: 0 to 9 s elapsed from the aligned start gives
    // floor(elapsed / 10) + 1 = 1.
    Update();
}

void Rez500Model::SetAnswerBeyondMemory(bool answer)
{
    std::lock_guard lock(mutex_);
    config_.answerBeyondMemory = answer;
}

} // namespace rez500sim
