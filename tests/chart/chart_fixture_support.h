#pragma once
// Charts for the tests and the benchmark: readings written as a measurement
// file's bytes and read back by the program's own reader, so the chart data
// is exactly what a chart window holds for such a file.

#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "chart/render/ChartRenderer.h"
#include "data/ChartData.h"
#include "data/ReadRez.h"
#include "data/RezFormat.h"
#include "platform/Dates.h"

namespace charttest {

struct Reading {
    vb::OleDate time = 0;
    float temp = 0;
    float humi = 0;  // 0 in every reading: a file without humidity
};

struct FileFacts {
    std::string id = "Cellar";
    std::string serial = "T5-0001234";
    std::int16_t tempOffset = 0;
    std::int16_t humiOffset = 0;
};

inline data::ChartData MakeChart(const std::vector<Reading>& readings, const FileFacts& facts = {},
                                 const vb::RegionalFormat& region = vb::RegionalFormat::English())
{
    data::RezHeader header;
    header.variant = data::RezVariant::REZ128B;
    header.Serial = facts.serial;
    header.DeviceID = facts.id;
    header.TempOffset = facts.tempOffset;
    header.HumiOffset = facts.humiOffset;
    std::string bytes = data::BeginRezFile(header, readings.size());
    for (const Reading& r : readings)
        data::AppendRezReadingEx(bytes, r.time, r.temp, r.humi);
    auto chart = data::ReadRezBytes(bytes, "/data/Cellar/Cellar.rez", region);
    if (!chart)
        throw std::runtime_error("fixture chart does not read back");
    return std::move(chart.value());
}

// count readings every intervalSec seconds from start; value(i) gives the
// temperature and humidity of reading i.
inline std::vector<Reading> Series(vb::OleDate start, int intervalSec, std::size_t count,
                                   const std::function<std::pair<float, float>(std::size_t)>& value)
{
    std::vector<Reading> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto [t, h] = value(i);
        out.push_back({vb::DateAdd("s", static_cast<double>(i) * intervalSec, start), t, h});
    }
    return out;
}

// A day's time: DateSerial + TimeSerial.
inline vb::OleDate At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return vb::DateSerial(year, month, day) + vb::TimeSerial(hour, minute, second);
}

// Inputs for a picture of width x height pixels showing the days
// firstDay .. lastDay.
inline chart::ChartInputs InputsFor(const data::ChartData& data, vb::OleDate firstDay, vb::OleDate lastDay,
                                    int width = 1200, int height = 800)
{
    chart::ChartInputs in;
    in.Data = &data;
    in.View = chart::ViewOfDays(data, firstDay, lastDay);
    in.Setup = chart::PictureSetup(width, height);
    return in;
}

// A smooth, plausible room climate: a daily swing of temperature and
// humidity.
inline std::pair<float, float> RoomClimate(double hours)
{
    const double day = 2 * 3.14159265358979 * hours / 24.0;
    const auto t = static_cast<float>(std::round((18.0 + 6.0 * std::sin(day) + 1.5 * std::sin(day * 7.3)) * 10) / 10);
    const auto h = static_cast<float>(std::round(55.0 - 15.0 * std::sin(day + 0.7)));
    return {t, h};
}

} // namespace charttest

namespace charttest {

// The recording target of a 1200 x 800 picture.
inline constexpr double kPictureWidth = 1200 * 15.0;
inline constexpr double kPictureHeight = 800 * 15.0;

// Ten-minute readings from 26 Feb 2026 08:00 for 120 days (to 26 Jun 07:50),
// read with English or German regional formats.
inline const data::ChartData& LongFile(bool german = false)
{
    static const data::ChartData english =
        MakeChart(Series(At(2026, 2, 26, 8), 600, 120 * 144, [](std::size_t i) { return RoomClimate(i / 6.0); }));
    static const data::ChartData germanFile =
        MakeChart(Series(At(2026, 2, 26, 8), 600, 120 * 144, [](std::size_t i) { return RoomClimate(i / 6.0); }), {},
                  vb::RegionalFormat::German());
    return german ? germanFile : english;
}

} // namespace charttest
