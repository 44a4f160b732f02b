/*
 * Turns the REZ 128's raw answers into dates, checks and a measurement series. DecodeStatus builds
 * its start and stop dates with StatusDate. SecondsPerReading spreads the readings evenly between
 * start and end, and ReadingTime and DecodeRecords use that step. EstimatedEnd works the other
 * way, turning a step and a count into an end date.
 */
#include "logger/core/Rez128Records.h"

#include <cmath>

#include "comm/MKxCVx.h"
#include "platform/SmallServices.h"

namespace logger::rez128 {

namespace {

constexpr double kSecondsPerDay = 86400.0;

vb::OleDate AddSeconds(vb::OleDate date, double seconds)
{
    return vb::DateAdd("s", seconds, date);
}

} // namespace

SerialCheck CheckSerial(std::string_view serial)
{
    if (mChkControlChr::ChkControlChr(serial))
        return SerialCheck::ControlCharacter;
    // Of a shorter serial the missing characters count as empty: only the
    // empty serial has three equal ones.
    if (serial.size() < 3)
        return serial.empty() ? SerialCheck::RepeatedEnd : SerialCheck::Valid;
    const std::string_view end = serial.substr(serial.size() - 3);
    // Only the last three characters are compared: "AB777" is RepeatedEnd, "A7077" is Valid.
    return end[0] == end[1] && end[1] == end[2] ? SerialCheck::RepeatedEnd : SerialCheck::Valid;
}

vb::OleDate StatusDate(int year, int month0, int day, int hour, int minute, int second)
{
    // The year is reduced to a non-negative remainder: 2023 gives 23 (year 2023), and -5 gives 995
    // (year 2995).
    const int lastDigits = ((year % 1000) + 1000) % 1000;
    // Month and year come from DateSerial; the day is added as an offset from the 1st, so day 32
    // of January lands on 1 February.
    const vb::OleDate date = vb::DateSerial(2000 + lastDigits, 1 + month0, 1) + (day - 1);
    return vb::DateAdd("s", second, vb::DateAdd("n", minute, vb::DateAdd("h", hour, date)));
}

LoggerStatus DecodeStatus(const m_FTD128IO::REZ128Status& status)
{
    LoggerStatus decoded;
    decoded.raw = status;
    decoded.start = StatusDate(status.startYear, status.startMonth0, status.startDay, status.startHour,
                               status.startMinute, status.startSecond);
    // A stop year of 0 marks a missing stop time, and stop stays empty.
    if (status.stopYear != 0)
        decoded.stop = StatusDate(status.stopYear, status.stopMonth0, status.stopDay, status.stopHour,
                                  status.stopMinute, status.stopSecond);
    decoded.mode = status.mode;
    decoded.interval = status.interval;
    return decoded;
}

vb::OleDate EstimatedEnd(vb::OleDate start, float secondsPerReading, std::uint32_t count)
{
    return AddSeconds(start, static_cast<double>(secondsPerReading) * count);
}

MissingStop ClassifyMissingStop(vb::OleDate lastStartSent, vb::OleDate now)
{
    // The date difference is in days, so it is scaled to seconds. 12 s after the start gives
    // StoppedByItself; exactly 10 s gives StartDidNotTake.
    return (now - lastStartSent) * kSecondsPerDay > 10.0 ? MissingStop::StoppedByItself
                                                         : MissingStop::StartDidNotTake;
}

float SecondsPerReading(vb::OleDate start, vb::OleDate end, std::uint32_t count)
{
    // With no readings there is no step, and dividing by zero is avoided.
    if (count == 0)
        return 0;
    // For example, 3600 whole seconds over 60 readings gives 60.0.
    return static_cast<float>(vb::DateDiff("s", start, end)) / static_cast<float>(count);
}

vb::OleDate ReadingTime(vb::OleDate start, float secondsPerReading, std::uint32_t k)
{
    return AddSeconds(start, static_cast<double>(secondsPerReading) * k);
}

data::DownloadSeries DecodeRecords(std::string_view memory, int mode, std::uint32_t count, vb::OleDate start,
                                   float secondsPerReading)
{
    data::DownloadSeries series;
    // Any other mode yields an empty series.
    if (mode != 2 && mode != 3)
        return series;
    const auto size = static_cast<std::size_t>(mode);
    // Whole records only: 7 bytes in mode 3 with a count of 5 decode 2 records.
    const std::size_t records = std::min<std::size_t>(count, memory.size() / size);
    series.DatDate.reserve(records);
    series.DatTemp.reserve(records);
    series.DatHumi.reserve(records);
    for (std::size_t i = 0; i < records; ++i) {
        const std::string_view record = memory.substr(i * size, size);
        // The value CVI reads from the record is divided by ten.
        series.DatTemp.push_back(static_cast<float>(MKxCVx::CVI(record)) / 10.0F);
        // Only mode 3 has a third byte, read unsigned. Mode 2 pushes 0 so the three vectors keep
        // equal lengths.
        series.DatHumi.push_back(mode == 3 ? static_cast<std::uint8_t>(record[2]) : 0);
        // i + 1 because reading k counts from 1: the first reading lies one step after the start.
        series.DatDate.push_back(ReadingTime(start, secondsPerReading, static_cast<std::uint32_t>(i + 1)));
    }
    return series;
}

} // namespace logger::rez128
