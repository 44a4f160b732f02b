#pragma once
// What the program knows of the connected logger, as one plain value: the
// logger session keeps it and hands out copies; the side-bar panels show a
// copy and never keep state of their own.

#include <cstdint>
#include <string>

#include "platform/Dates.h"
#include "shell/StringTables.h"

namespace logger {

enum class LoggerKind { None, Rez128, Rez500 };

// The REZ 128 panel's controls: all off while the logger is busy or gone,
// only Stop while it records, Start, Download and the options once stopped.
enum class Rez128Panel { Busy, Recording, Stopped };

// "REZ128", "REZ500", or "" for none: the type in action logs and files.
const char* LoggerTypeName(LoggerKind kind);

// The state line (`lState`): a text of the string tables, whose "#" stands
// for `arg` (the port name), or nothing.
struct StateLine {
    bool shown = false;
    shell::strStates::Item item = shell::strStates::Item{};
    std::string arg;

    static StateLine Of(shell::strStates::Item item, std::string arg = {}) { return {true, item, std::move(arg)}; }
    bool operator==(const StateLine&) const = default;
};

struct LoggerState {
    // Which drivers are there (the first detection pass tells).
    bool drvFtdi = false;
    bool drvCp210x = false;
    bool driversChecked = false;
    // Detection passes ended. Until the first has, `kind` and `connected`
    // tell nothing yet: no logger may still be one that is being found.
    std::uint32_t passes = 0;
    // The first pass ended with a connected logger recording: it was
    // recording when the program came up (set at that pass's end only; a
    // logger that goes takes it along).
    bool recordingAtFirstPass = false;

    LoggerKind kind = LoggerKind::None;  // the kind of the adapter seen last
    bool found = false;      // an adapter of a logger is plugged in
    bool connected = false;  // its port is open and it answers
    bool present = false;    // a logger is connected and its status was read

    // Identity.
    std::string manufacturer;
    std::string product;   // the adapter's product name
    std::string portName;  // "ttyUSB0"
    std::string serial;
    std::string deviceId;
    std::string version;
    // Offsets of the connected logger (tenths of °C / %RH), 0 when none.
    std::int16_t tempOffset = 0;
    std::int16_t humiOffset = 0;

    StateLine line;

    // The logger's status, valid once `statusRead`.
    bool statusRead = false;
    bool recording = false;
    std::int32_t records = 0;
    std::int16_t mode = -1;          // REZ 500: 0 temperature, 1 with humidity
    std::int16_t intervalCode = -1;  // REZ 500: 0 10 s, 1 60 s, 2 300 s
    std::int16_t intervalSec = 0;
    vb::OleDate start = 0;
    vb::OleDate stop = 0;
    vb::OleDate nextBlock = 0;  // the end of the memory block being filled
    std::int32_t clockOffset = 0;  // seconds, logger clock minus PC clock

    // REZ 128 (kind Rez128): its panel, the mode and interval of its
    // recording, whether `stop` is only the estimated end (no stop time was
    // stored), and whether the automatic read-out of a newly connected one
    // is still due. `readouts` counts the read-outs that found it stopped:
    // each one sets the panel's options to the logger's.
    Rez128Panel rez128Panel = Rez128Panel::Busy;
    std::uint8_t loggerMode = 0;      // 2 temperature, 3 with humidity; 0 unknown
    std::uint8_t loggerInterval = 0;  // minutes: 1 or 5; 0 unknown
    bool endEstimated = false;
    bool autoReadPending = false;
    // When the program saw the REZ 128's present recording begin (a status
    // read-out found it recording after one had found it stopped); 0 when
    // it was recording when it was connected: since before, for all the
    // program knows.
    vb::OleDate recordingSince = 0;
    std::uint32_t readouts = 0;

    // A download runs (the panels disable their controls meanwhile), and
    // the folder its files are being written to.
    bool downloading = false;
    std::string savingTo;
};

} // namespace logger
