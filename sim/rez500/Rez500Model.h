#pragma once
// A simulated REZ 500 logger: the device that answers the program's
// requests byte for byte.
//
// Requests are ASCII with the command letter last and no terminator:
//   "v" version        -> "v" + version text + CR LF
//   "o" mode/clock     -> "o" + " M, I, DD.MM.YY HH NN SS" + CR LF
//   "d" count/start    -> "d" + count (6 digits) + " DD.MM.YY HH NN SS" + CR LF
//   "a" recording?     -> "a1" or "a0" + CR LF
//   "R" clear memory, "0C"/"1C" mode, "0I"/"1I"/"2I" interval,
//   "DD.MM.YY HH NN SS" + "T" clock -> the letter + CR LF
//   "nnnnF" block n    -> "F" + 256 data bytes
// (M: 0 temperature, 1 temperature and humidity; I: 0 10 s, 1 60 s,
// 2 300 s.) A request of any other form gets no answer.
//
// The memory holds 2048 blocks of 256 bytes: 128 records of 2 bytes (mode
// 0) or 85 records of 3 bytes and one unused byte (mode 1). A record is the
// temperature in tenths of a degree as a signed 16-bit number, high byte
// first, then (mode 1) the humidity byte. Bytes that hold no record are
// 0xFF. The readings are generated: record k is taken at start + k times the
// interval, with temperatures from about -37 to +37 degrees and humidity up
// to 105 %RH.
//
// While recording, a record is added every interval by the logger's clock
// until the memory is full. The record count reported can grow per record
// or per completed block.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Dates.h"
#include "platform/Seams.h"
#include "sim/rez500/Rez500Faults.h"
#include "sim/rez500/Rez500Wire.h"

namespace rez500sim {

enum class CountMode { PerRecord, PerBlock };

struct Rez500Config {
    std::string version = "REZ500 V1.07";
    int mode = 1;          // 0 temperature, 1 temperature and humidity
    int intervalCode = 0;  // 0: 10 s, 1: 60 s, 2: 300 s
    int records = 2000;    // readings in memory at the start
    bool recording = false;
    CountMode countMode = CountMode::PerRecord;
    // Start of the stored recording. Without it the readings end now (the
    // start on a whole ten seconds).
    std::optional<vb::OleDate> startDate;
    std::int64_t clockOffsetSeconds = 0;  // logger clock minus PC clock
    bool answerBeyondMemory = true;       // blocks 2048 and up: 0xFF data
    std::vector<FaultRule> faults;
    FaultTiming faultTiming;
};

// One stored reading as the logger holds it.
struct Reading {
    vb::OleDate time = 0;
    std::int16_t tenths = 0;     // temperature in tenths of a degree
    std::uint8_t humidity = 0;   // %RH byte (stored in mode 1 only)
};

inline constexpr int kMemoryBlocks = 2048;
inline constexpr int kBlockBytes = 256;

// The generated reading of record k (the same for every logger).
std::int16_t GeneratedTenths(std::int64_t k, int intervalSeconds);
std::uint8_t GeneratedHumidity(std::int64_t k);

class Rez500Model {
public:
    Rez500Model(Rez500Config config, const platform::Clock& clock);

    // Request bytes from the program, arriving now. Each complete request
    // gives at most one reply.
    std::vector<Reply> Receive(std::string_view bytes);

    // For tests and the tools; each safe from any thread. Those that show
    // the memory first add what a running recording has taken by now.
    std::vector<Reading> Readings();  // what the memory holds now
    int StoredCount();
    bool Recording();
    int Mode() const;
    int IntervalCode() const;
    int IntervalSeconds() const;
    vb::OleDate StartDate() const;
    vb::OleDate LoggerClock() const;
    // Every complete request seen, answered or not, in order.
    std::vector<std::string> Requests() const;
    // How many of them asked for a block of the memory ("nnnnF").
    int BlockRequestCount() const;
    void AddFault(const FaultRule& rule);
    void ClearFaults();
    // Starting a recording empties the memory; stopping keeps it.
    void SetRecording(bool recording);
    void SetAnswerBeyondMemory(bool answer);

    static int Capacity(int mode);
    static int RecordsPerBlock(int mode);

private:
    void Update();  // adds the records a recording has taken by now
    std::optional<Reply> Answer(const std::string& request);
    std::optional<std::string> ReplyBytes(const std::string& request);
    std::string Block(int number) const;
    int ReportedCount() const;
    int IntervalSecondsLocked() const;
    vb::OleDate LoggerNow() const;
    void ApplyFaults(const std::string& request, std::optional<Reply>& reply);

    mutable std::mutex mutex_;
    const platform::Clock& clock_;
    Rez500Config config_;
    vb::OleDate start_ = 0;
    double clockOffset_ = 0;  // seconds, logger clock minus PC clock
    int stored_ = 0;
    std::string pending_;  // request characters before the command letter
    platform::MonoTime lastByte_{};
    std::vector<std::string> requests_;
};

} // namespace rez500sim
