#pragma once
// What the REZ 128's answers mean, as plain arithmetic: a valid serial
// number, the dates in its status, the recording time its interval and
// mode allow, the end of a recording it stopped by itself, and its stored
// readings as a measurement series with their times.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "comm/m_FTD128IO.h"
#include "data/SaveData.h"
#include "logger/core/Rez128Estimates.h"
#include "platform/Dates.h"

namespace logger::rez128 {

// A serial number is usable when it holds no control character and does
// not end in three equal characters (an erased or unprogrammed chip). An
// empty serial is unusable.
enum class SerialCheck { Valid, ControlCharacter, RepeatedEnd };
SerialCheck CheckSerial(std::string_view serial);

// The logger's status, decoded.
struct LoggerStatus {
    m_FTD128IO::REZ128Status raw;
    vb::OleDate start = 0;
    std::optional<vb::OleDate> stop;  // nothing: no stop time stored (stopped by itself)
    int mode = 0;                     // 2 temperature, 3 with humidity
    int interval = 0;                 // minutes
};
// A clock of the status as a date: the year's last three digits on top of
// 2000, then months and days added from 1 January, so that values out of
// range roll over into the next month or year as the logger's own software
// reads them.
vb::OleDate StatusDate(int year, int month0, int day, int hour, int minute, int second);
LoggerStatus DecodeStatus(const m_FTD128IO::REZ128Status& status);

// The end of a recording without stop time: start plus the seconds of the
// readings stored, to the whole second.
vb::OleDate EstimatedEnd(vb::OleDate start, float secondsPerReading, std::uint32_t count);
// A stopped status without stop time, seen right after this program sent a
// start (within 10 seconds), is a start the logger did not take; later it
// is a logger that stopped by itself (memory full or batteries empty).
enum class MissingStop { StoppedByItself, StartDidNotTake };
MissingStop ClassifyMissingStop(vb::OleDate lastStartSent, vb::OleDate now);

// The readings are spread evenly from start to end: the whole seconds
// between them over the count (single precision, as stored in the
// device-ID list); reading k (from 1) lies k such steps after the start.
float SecondsPerReading(vb::OleDate start, vb::OleDate end, std::uint32_t count);
vb::OleDate ReadingTime(vb::OleDate start, float secondsPerReading, std::uint32_t k);
// The first `count` records of the memory bytes (2 bytes a record in mode
// 2, 3 in mode 3; a partial record at the end is none) with their times.
data::DownloadSeries DecodeRecords(std::string_view memory, int mode, std::uint32_t count, vb::OleDate start,
                                   float secondsPerReading);

} // namespace logger::rez128
