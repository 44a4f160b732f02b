#include "comm/clsREZ500.h"

#include <cmath>
#include <cstdio>

namespace comm {

namespace {

constexpr std::int16_t kMinPort = 1;
constexpr std::int16_t kMaxPort = 255;
constexpr const char* kLineSettings = "115200,N,8,1";
constexpr std::int32_t kPollMs = 25;
constexpr float kReplyTimeOut = 2.5f;
constexpr float kBlockTimeOut = 5.0f;
constexpr int kBlockTries = 11;
// How long a second answer to a block request may trail the first: the
// logger sends it right after (a block takes about 22 ms on the line).
constexpr float kLateBlockSettle = 0.5f;
constexpr std::size_t kBodyLength = 24;  // reply characters 2 to 25

// The number in the leading digits of a field (blanks before it skipped);
// 0 when there is none.
std::int32_t LeadingNumber(std::string_view field)
{
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ')
        ++i;
    std::int32_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        if (value > 99'999'999)
            break;
        value = value * 10 + (field[i] - '0');
    }
    return value;
}

// Characters from 1-based position start on (empty when it lies beyond).
std::string_view From(std::string_view text, std::size_t start, std::size_t length = std::string_view::npos)
{
    if (start < 1 || start > text.size())
        return {};
    return text.substr(start - 1, length);
}

// The "body" of a reply: its characters 2 to 25.
std::string_view Body(std::string_view reply)
{
    return From(reply, 2, kBodyLength);
}

std::string RemoveLineEnds(std::string_view text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        result += text[i];
    }
    return result;
}

} // namespace

vb::OleDate ParseREZ500Date(std::string_view text, bool TenSec)
{
    const int day = LeadingNumber(From(text, 1, 2));
    const int month = LeadingNumber(From(text, 4, 2));
    const int year = 2000 + LeadingNumber(From(text, 7, 2));
    const int hour = LeadingNumber(From(text, 10, 2));
    const int minute = LeadingNumber(From(text, 13, 2));
    const int second = TenSec ? LeadingNumber(From(text, 16, 1)) * 10 : LeadingNumber(From(text, 16, 2));
    return vb::DateAdd("s", hour * 3600 + minute * 60 + second, vb::DateSerial(year, month, day));
}

std::string FormatREZ500Date(vb::OleDate date)
{
    const vb::DateParts p = vb::SplitDate(date);
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%02d %02d %02d %02d", p.day, p.month, p.year % 100, p.hour,
                  p.minute, p.second);
    return text;
}

// Marks the object busy for one public call; a call that finds it busy
// already is nested inside another's wait and must not touch the port.
class clsREZ500::CommandGuard {
public:
    explicit CommandGuard(clsREZ500& owner) : owner_(owner), acquired_(!owner.busy_)
    {
        if (acquired_)
            owner_.busy_ = true;
        else
            owner_.timeOut_ = true;  // the nested caller gets no answer
    }
    ~CommandGuard()
    {
        if (acquired_)
            owner_.busy_ = false;
    }
    CommandGuard(const CommandGuard&) = delete;
    CommandGuard& operator=(const CommandGuard&) = delete;
    explicit operator bool() const { return acquired_; }

private:
    clsREZ500& owner_;
    bool acquired_;
};

clsREZ500::clsREZ500(const platform::TimeServices& time, SerialOpener* opener) : time_(time), opener_(opener) {}

clsREZ500::~clsREZ500()
{
    // Whoever listened may be gone already; the lamps need no last word.
    OnComm = nullptr;
    t5Status = nullptr;
    if (open_)
        Com->cClose();
    Com.reset();
}

// ---- port ----------------------------------------------------------------

bool clsREZ500::OpenPort(std::int16_t ComPort)
{
    CommandGuard guard(*this);
    if (!guard || open_ || ComPort < kMinPort || ComPort > kMaxPort)
        return false;
    // The device opens for one user at a time: an old port object that
    // still holds it (after a time-out cleared the open flag) goes first.
    Com.reset();
    Com = std::make_unique<clsCommPort>(time_, opener_);
    Com->OnComm = [this] { Com_OnComm(); };
    Com->OnFlush = [this] { Com_OnFlush(); };
    Com->xDebug(false);
    Com->xNoError(true);
    Com->cPort(ComPort);
    Com->cSettings(kLineSettings);
    Com->PollInterval(kPollMs);
    Com->cOpen(true);
    open_ = Com->IsOpen();
    infoValid_ = false;
    return open_;
}

bool clsREZ500::ClosePort()
{
    CommandGuard guard(*this);
    if (!guard)
        return false;
    if (open_) {
        Com->cClose();
        open_ = false;
        infoValid_ = false;
    }
    Com.reset();
    return false;
}

// ---- one command ---------------------------------------------------------

std::string clsREZ500::Transact(std::string_view command, std::int32_t waitMs)
{
    timeOut_ = false;
    if (!open_)
        return {};
    if (waitMs > 0)
        time_.sleeper->Sleep(platform::Millis(waitMs));
    // Whatever is still on its way from an earlier command is not this
    // command's answer.
    Com->cPurgeInput();
    Com->cOutput(std::string(command));
    std::string reply = Com->cWaitForReply(kReplyTimeOut);
    timeOut_ = reply.empty();
    return reply;
}

std::string clsREZ500::SendCmd(std::string_view Cmd, std::int32_t Wait)
{
    CommandGuard guard(*this);
    if (!guard)
        return {};
    return Transact(Cmd, Wait);
}

void clsREZ500::ReadInfo()
{
    std::string replies[3];
    constexpr const char* kQueries[3] = {"v", "o", "d"};
    for (int i = 0; i < 3; ++i) {
        replies[i] = Transact(kQueries[i], 0);
        if (timeOut_) {
            // The port object stays; the owner closes and reopens it.
            active_ = false;
            open_ = false;
            return;
        }
        if (i == 0)
            version_ = RemoveLineEnds(From(replies[0], 2));
    }
    infoValid_ = true;
    const std::string_view oBody = Body(replies[1]);
    const std::string_view dBody = Body(replies[2]);
    if (oBody.size() >= kBodyLength) {
        intervalCode_ = static_cast<std::int16_t>(LeadingNumber(oBody.substr(4, 1)));
        mode_ = static_cast<std::int16_t>(LeadingNumber(oBody.substr(1, 1)));
    } else {
        infoValid_ = false;
    }
    if (dBody.size() >= kBodyLength) {
        startDate_ = ParseREZ500Date(dBody.substr(7), true);
        recordCount_ = LeadingNumber(dBody.substr(0, 6));
    } else {
        infoValid_ = false;
    }
}

// ---- queries -------------------------------------------------------------

bool clsREZ500::QueryActive()
{
    const std::string reply = Transact("a", 0);
    if (timeOut_)
        return false;  // the flag keeps what it knew
    active_ = reply.size() >= 2 && reply[1] == '1';
    return active_;
}

bool clsREZ500::IsActive()
{
    CommandGuard guard(*this);
    if (!guard)
        return false;
    return QueryActive();
}

std::int32_t clsREZ500::QueryRecords()
{
    const std::string reply = Transact("d", 0);
    if (timeOut_) {
        active_ = false;
    } else if (const std::string_view body = Body(reply); body.size() >= kBodyLength) {
        startDate_ = ParseREZ500Date(body.substr(7), true);
        recordCount_ = LeadingNumber(body.substr(0, 6));
    }
    return recordCount_;
}

std::int32_t clsREZ500::Records(bool ChkNow)
{
    CommandGuard guard(*this);
    if (guard) {
        if (ChkNow)
            return QueryRecords();
        if (!infoValid_)
            ReadInfo();
    }
    return recordCount_;
}

// The logger information as the object holds it, read from the logger
// first when it is not valid (a call nested in another's wait gets what
// is held).
template <typename T>
T clsREZ500::Cached(const T& field)
{
    CommandGuard guard(*this);
    if (guard && !infoValid_)
        ReadInfo();
    return field;
}

vb::OleDate clsREZ500::StartDate()
{
    return Cached(startDate_);
}

std::string clsREZ500::Version()
{
    return Cached(version_);
}

std::int16_t clsREZ500::Mode()
{
    return Cached(mode_);
}

std::int16_t clsREZ500::Interval()
{
    return Cached(intervalCode_);
}

// ---- settings ------------------------------------------------------------

void clsREZ500::SendSetting(std::string_view letter, std::int32_t waitMs, std::int16_t& cached, std::int16_t value)
{
    CommandGuard guard(*this);
    if (!guard)
        return;
    Transact(std::to_string(value) + std::string(letter), waitMs);
    if (timeOut_) {
        active_ = false;
        return;
    }
    cached = value;
    infoValid_ = false;
}

void clsREZ500::Mode(std::int16_t value)
{
    SendSetting("C", 100, mode_, value);
}

void clsREZ500::Interval(std::int16_t value)
{
    SendSetting("I", 100, intervalCode_, value);
}

void clsREZ500::ClearData()
{
    CommandGuard guard(*this);
    if (!guard)
        return;
    Transact("R", 1000);
    if (timeOut_)
        active_ = false;
    infoValid_ = false;
}

// ---- dates ---------------------------------------------------------------

std::int16_t clsREZ500::IntervalSec() const
{
    switch (intervalCode_) {
    case 0: return 10;
    case 1: return 60;
    case 2: return 300;
    default: return 0;
    }
}

vb::OleDate clsREZ500::StopDate() const
{
    return vb::DateAdd("s", static_cast<double>(recordCount_) * IntervalSec(), startDate_);
}

vb::OleDate clsREZ500::NextBlockDate() const
{
    const int perBlock = m_REZ500::RecordsPerBlock(mode_);
    // Rounded half to even, as the logger's own software counts blocks.
    const double blocks = std::nearbyint(static_cast<double>(recordCount_) / perBlock + 1);
    const double seconds = static_cast<double>(IntervalSec()) * perBlock * blocks - IntervalSec();
    return vb::DateAdd("s", seconds, startDate_);
}

vb::OleDate clsREZ500::QueryClock()
{
    const std::string reply = Transact("o", 0);
    if (timeOut_) {
        active_ = false;
        return 0;
    }
    const vb::OleDate loggerClock = ParseREZ500Date(From(reply, 9), false);
    clockOffset_ = static_cast<std::int32_t>(vb::DateDiff("s", time_.clock->Now(), loggerClock));
    return loggerClock;
}

vb::OleDate clsREZ500::CurrentDate()
{
    CommandGuard guard(*this);
    if (!guard)
        return 0;
    return QueryClock();
}

void clsREZ500::CurrentDate(vb::OleDate NewDate)
{
    CommandGuard guard(*this);
    if (!guard)
        return;
    const std::string text = FormatREZ500Date(NewDate);
    clockOffset_ = static_cast<std::int32_t>(vb::DateDiff("s", time_.clock->Now(), NewDate));
    Transact(text + "T", 250);
    if (timeOut_)
        active_ = false;
    else
        infoValid_ = false;
}

vb::OleDate clsREZ500::CurDateCalc(bool CheckNow)
{
    if (CheckNow)
        return CurrentDate();
    return vb::DateAdd("s", clockOffset_, time_.clock->Now());
}

// ---- download ------------------------------------------------------------

bool clsREZ500::InfoUsable() const
{
    // A download with a stale or garbled mode, interval or count would save
    // readings that were never taken.
    if (!infoValid_ || !open_)
        return false;
    if (mode_ != 0 && mode_ != 1)
        return false;
    if (IntervalSec() == 0)
        return false;
    return recordCount_ >= 0 && recordCount_ <= m_REZ500::Capacity(mode_);
}

std::optional<std::string> clsREZ500::RequestBlock(std::int32_t block, int maxTries,
                                                   const std::function<bool()>& stopRequested)
{
    char request[16];
    std::snprintf(request, sizeof request, "%04dF", static_cast<int>(block));
    bool answerOutstanding = false;
    for (int tries = 0; tries < maxTries; ++tries) {
        if (stopRequested && stopRequested())
            return std::nullopt;
        Com->cPurgeInput();
        Com->cOutput(request);
        const std::string reply = Com->cWaitForBytes(m_REZ500::kBlockReplyBytes, kBlockTimeOut);
        if (reply.size() == m_REZ500::kBlockReplyBytes && reply[0] == 'F') {
            // A try that timed out may be answered after all, and the block
            // that came may be that answer: the logger's answer to this try
            // is then still on its way. Let it come and go, or it would be
            // taken for the next block.
            if (answerOutstanding)
                Com->cWaitForBytes(m_REZ500::kBlockReplyBytes, kLateBlockSettle);
            return reply.substr(1);
        }
        if (reply.size() < m_REZ500::kBlockReplyBytes)
            answerOutstanding = true;
        // A logger that was pulled out will not answer a retry.
        if (!Com->IsOpen())
            return std::nullopt;
    }
    return std::nullopt;
}

void clsREZ500::StoreBlock(std::string_view data, int mode, std::int16_t intervalSec)
{
    const int step = m_REZ500::BytesPerRecord(mode);
    const int used = m_REZ500::DataBytesUsed(mode);
    for (int offset = 0; offset + step <= used; offset += step) {
        if (buffer_.T5RecNo >= buffer_.T5RecCount)
            return;
        const auto high = static_cast<std::uint8_t>(data[offset]);
        const auto low = static_cast<std::uint8_t>(data[offset + 1]);
        m_REZ500::T5Record& record = buffer_.T5Data[static_cast<std::size_t>(buffer_.T5RecNo)];
        record.Time = vb::DateAdd("s", static_cast<double>(buffer_.T5RecNo) * intervalSec, startDate_);
        record.Temp = m_REZ500::DecodeTemperature(high, low);
        record.Humi = mode == 0 ? 0.0f : m_REZ500::DecodeHumidity(static_cast<std::uint8_t>(data[offset + 2]));
        if (t5Status)
            t5Status();
        ++buffer_.T5RecNo;
    }
}

bool clsREZ500::ReadData(const std::function<bool()>& stopRequested)
{
    CommandGuard guard(*this);
    if (!guard || !open_)
        return false;
    if (!infoValid_)
        ReadInfo();
    if (!open_)
        return false;
    QueryActive();
    if (!InfoUsable())
        return false;

    const int mode = mode_;
    const int perBlock = m_REZ500::RecordsPerBlock(mode);
    const std::int16_t intervalSec = IntervalSec();
    buffer_.T5RecCount = recordCount_;
    buffer_.T5RecNo = 0;
    buffer_.T5Blocks = static_cast<std::int32_t>(std::nearbyint(static_cast<double>(recordCount_) / perBlock));
    buffer_.T5Block = 0;
    if (buffer_.T5RecCount == 0)
        return false;
    buffer_.T5Data.assign(static_cast<std::size_t>(buffer_.T5RecCount) + 1, m_REZ500::T5Record{});

    for (std::int32_t block = 0; block <= buffer_.T5Blocks; ++block) {
        buffer_.T5Block = block;
        // The rounding of the block count may ask for one block past the
        // records; it gets one try, and its failure costs nothing.
        const bool surplus = buffer_.T5RecNo >= buffer_.T5RecCount;
        const auto data = RequestBlock(block, surplus ? 1 : kBlockTries, stopRequested);
        if (!data) {
            if (surplus)
                break;
            return false;
        }
        StoreBlock(*data, mode, intervalSec);
    }
    if (buffer_.T5RecNo < buffer_.T5RecCount)
        return false;
    RaiseOnComm(0, 0);
    return true;
}

// ---- events --------------------------------------------------------------

void clsREZ500::RaiseOnComm(std::int32_t received, std::int32_t pending)
{
    if (OnComm)
        OnComm(received, pending);
}

void clsREZ500::Com_OnComm()
{
    if (Com)
        RaiseOnComm(Com->cInBufferCount(), Com->cOutBufferCount());
}

void clsREZ500::Com_OnFlush()
{
    RaiseOnComm(0, 0);
}

std::string clsREZ500::HexStr(std::string_view InString)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(InString.size() * 3);
    for (unsigned char c : InString) {
        hex += ' ';
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0x0F];
    }
    return hex;
}

} // namespace comm
