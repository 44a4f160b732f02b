#pragma once
// A REZ 128 logger as a device model: it takes the bytes a host sends,
// answers every frame as the logger does, and keeps its recording state,
// clock, memory and EEPROM texts. Written from the logger's protocol, not
// from the program's encoder, so the two cannot agree on a wrong layout.
//
// Protocol: a frame is STX (02), a command letter, the parameter with the
// bytes 05, 02 and 03 sent as 05 85, 05 82 and 05 83, then ETX (03); the
// reply has the same shape and the same letter.
//   V  firmware version (16-bit little-endian, hundredths); while recording
//      the logger answers with a bare NAK (15) instead
//   A  number of stored readings (16-bit little-endian; a full memory in
//      temperature mode holds 65536 and so reads 0)
//   Z  status: start clock (7 bytes), mode, interval, stop clock (7 bytes,
//      all 0 when no stop time is stored)
//   S  clock (7 bytes), mode (2/3), interval (1/5 minutes): sets the clock,
//      clears the memory and starts recording; answers ACK
//   E  clock (7 bytes): stops recording and stores it as the stop time;
//      answers ACK
//   R  the first part of the memory;  N  the next part (empty past the end)
// A clock is year (16-bit little-endian), month - 1, day, hour, minute,
// second. Readings: temperature in tenths of a degree (signed 16-bit
// little-endian), plus the humidity byte in mode 3. Memory 128 KiB.
// Anything else (another letter, a bad parameter, a broken escape) gets no
// answer. A recording that fills the memory stops by itself, with no stop
// time stored.
//
// Time comes from the clock given (shared with the test or the program):
// the logger's own clock runs from the time "S" set, and a running
// recording stores one reading per interval.
//
// Thread-safe: a test may flip switches while the program talks to it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Seams.h"

namespace sim::rez128 {

struct Reading {
    std::int16_t tenths = 0;     // temperature, tenths of a degree Celsius
    std::uint8_t humidity = 0;   // %RH (mode 3 only)
    bool operator==(const Reading&) const = default;
};

// Faults for the next command (of one letter, or of any).
enum class Fault {
    Silence,      // no reply; the command does nothing
    CutFrame,     // the reply loses its last byte; the command acts
    WrongLetter,  // the reply frame carries another letter; the command acts
    BareAck,      // a lone ACK byte instead of the reply; the command acts
    BareNak,      // a lone NAK byte; the command is refused
    Late,         // the reply comes after the late delay; the command acts
    Unplug,       // the logger is pulled out as the command arrives
    Ignored,      // the usual acknowledgement, but the command does nothing (a start or stop not taken)
};

struct LoggedFrame {
    char letter = 0;         // 0 for a frame with no letter
    std::string parameter;   // unescaped (raw when the escapes were broken)
    std::string raw;         // the frame as received, STX to ETX
};

// A reply as the logger sends it, and how long it thinks before sending.
struct Reply {
    std::string bytes;
    platform::Millis delay{0};
};

struct Eeprom {
    std::string manufacturer = "ZA-Duravuri";
    std::string description = "ZA REZ 128";
    std::string serialNumber = "SIM12801";
};

class Rez128Model {
public:
    static constexpr std::size_t kMemoryBytes = 131072;
    static constexpr std::size_t kDefaultPartSize = 120;  // bytes of readings per "R"/"N"
    static constexpr std::uint16_t kDefaultVersion = 123;

    // Starts plugged in, stopped, with an empty memory (mode 3, 1 minute).
    explicit Rez128Model(const platform::Clock& clock);

    void SetEeprom(Eeprom eeprom);
    Eeprom GetEeprom() const;
    void SetFirmwareVersion(std::uint16_t hundredths);
    void SetPartSize(std::size_t bytes);
    // How late a reply with the Late fault is (default 1 s, beyond every
    // read time-out the program uses).
    void SetLateDelay(platform::Millis delay);
    // How long after acknowledging "S" the logger takes to begin its new
    // recording (default none); until then it shows what it held before.
    void SetStartDelay(platform::Millis delay);

    // A finished recording: started at `start` (logger time), these
    // readings, stopped by "E" at `stop` or, without one, stopped by itself.
    void LoadStopped(vb::OleDate start, int mode, int interval, std::vector<Reading> readings,
                     std::optional<vb::OleDate> stop);
    // Starts a recording as "S" does, with the logger's clock set to `now`.
    void Start(vb::OleDate now, int mode, int interval);

    bool IsRecording();
    std::vector<Reading> Memory();
    std::optional<vb::OleDate> StopTime();
    vb::OleDate StartTime() const;
    int Mode() const;
    int Interval() const;
    vb::OleDate LoggerNow() const;
    // What a recording stores as reading `index` (from 0): a daily swing
    // between about -15 and +35 degrees, humidity 20 to 80 %.
    static Reading GeneratedReading(std::size_t index);
    static std::size_t Capacity(int mode);

    bool IsPlugged() const;
    void Plug();
    void Unplug();
    // Changes at every unplugging, so a handle from before is stale.
    std::uint64_t PlugGeneration() const;

    void InjectFault(Fault fault, char letter = 0, int times = 1);
    void ClearFaults();

    // Bytes from the host; the replies to the frames they complete.
    std::vector<Reply> Receive(std::string_view bytes);
    std::vector<LoggedFrame> CommandLog() const;
    void ClearCommandLog();

private:
    struct PendingFault {
        Fault fault;
        char letter;
        int times;
    };
    std::vector<Reply> HandleFrame(const std::string& body);
    std::optional<std::string> Execute(char letter, const std::string& parameter);
    std::optional<Fault> TakeFault(char letter);
    void CatchUp();
    void BeginDelayedStart();
    std::string MemoryPart(std::size_t offset, std::size_t length) const;
    std::string StatusPayload() const;

    const platform::Clock& clock_;
    mutable std::recursive_mutex mutex_;
    Eeprom eeprom_;
    std::uint16_t version_ = kDefaultVersion;
    std::size_t partSize_ = kDefaultPartSize;
    platform::Millis lateDelay_{1000};
    platform::Millis startDelay_{0};
    // A start acknowledged and not yet begun: the clock "S" set, when it
    // arrived (monotonic), its mode and interval.
    struct DelayedStart {
        vb::OleDate loggerNow = 0;
        platform::MonoTime received{};
        int mode = 0;
        int interval = 0;
    };
    std::optional<DelayedStart> delayedStart_;
    bool plugged_ = true;
    std::uint64_t generation_ = 1;

    double clockOffset_ = 0;  // logger clock minus the shared clock, days
    bool recording_ = false;
    vb::OleDate start_ = 0;
    std::optional<vb::OleDate> stop_;
    int mode_ = 3;
    int interval_ = 1;
    std::vector<Reading> readings_;
    std::size_t readPosition_ = 0;

    bool inFrame_ = false;
    std::string frameBody_;
    std::deque<PendingFault> faults_;
    std::vector<LoggedFrame> log_;
};

} // namespace sim::rez128
