#pragma once
// The per-logger action log: one text file per logger in the folder the INI
// file names, to which every operation that touches a logger appends one
// line (connection, disconnection, start, stop, download, memory clear, a
// detected error) with the time, the login name and the device ID. Without
// a log folder nothing is written.
//
// A line is fixed columns without separators, Windows-1252, ended by CR LF:
//   keyword (13) | "YYYY.MM.DD HH:NN:SS" | "   USER: " | user (16) | "   ID: " | device ID
// A connection is preceded by an empty line, so each session stands apart.

#include <string>
#include <string_view>

#include "platform/Dates.h"
#include "platform/FileIO.h"

namespace logger::ActionLog {

// The keywords, each exactly 13 characters. "CLEAR DARA:" is spelt as the
// logs have always spelt it: people and tools search them for it.
inline constexpr std::string_view kConnect = "CONNECT:     ";
inline constexpr std::string_view kDisconnect = "DISCONNECT:  ";
inline constexpr std::string_view kStart = "START:       ";
// A start the read-out scheduler (the Timer menu) made, with nobody asked.
inline constexpr std::string_view kTimerStart = "TIMER START: ";
// The logger went during the scheduler's read-out, before it was started
// again.
inline constexpr std::string_view kTimerLost = "TIMER LOST:  ";
// Such a read-out was finished once the logger was back.
inline constexpr std::string_view kTimerDone = "TIMER DONE:  ";
inline constexpr std::string_view kStop = "STOP:        ";
inline constexpr std::string_view kDownload = "DOWNLOAD:    ";
inline constexpr std::string_view kError = "ERROR:       ";
inline constexpr std::string_view kClearData = "CLEAR DARA:  ";

// The log folder as the INI file gives it, made ready for writing: blanks
// trimmed, a "/" at its end, missing levels created. Empty when no log is
// kept (nothing to create then).
std::string PrepareFolder(std::string_view iniLogPath);

// type + "_" + serial + ".TXT" in folder. The serial loses its blanks at
// both ends, every other blank becomes "_", and characters a file name
// cannot hold are dropped, so a logger's serial can never lead outside the
// folder.
std::string FileName(std::string_view folder, std::string_view loggerType, std::string_view serial);

// One line as Windows-1252 bytes with its CR LF; user and device ID are
// UTF-8. The user name is blank-padded or cut to 16 characters; the device
// ID is written as it is, blanks included.
std::string Entry(std::string_view keyword, vb::OleDate now, std::string_view user, std::string_view deviceId,
                  const vb::RegionalFormat& region);

struct EntryFacts {
    std::string_view keyword;
    std::string_view loggerType;  // "REZ128" or "REZ500"
    std::string_view serial;
    std::string_view deviceId;
    bool blankLineBefore = false;  // the connection entry
};

// Appends one entry to the logger's file in the log folder (iniLogPath as
// the INI file gives it; empty: nothing is written and the result is ok).
// The user is the login name of the person running the program.
platform::IoResult Write(std::string_view iniLogPath, const EntryFacts& facts, vb::OleDate now,
                         const vb::RegionalFormat& region);

} // namespace logger::ActionLog
