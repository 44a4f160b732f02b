#pragma once
// Everything a chart window knows of its measurement file: the header facts,
// the readings, the recording interval, the time slots the drawing walks and
// the day list of the date boxes. Filled once by ReadREZ (data/ReadRez.h);
// the chart window owns it.
//
// Time slots: slot s stands for FirstDay plus s steps of IntervalUnit (a
// second or a minute). A slot holds at most one reading; most slots of a
// long recording hold none. Only the filled slots are stored, sorted, so the
// memory grows with the number of readings, not with the time they span,
// and the readings of a view are found by binary search.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/DataError.h"
#include "data/RezFormat.h"
#include "platform/Dates.h"

namespace data {

// The most readings one chart takes: 64 times a full logger's memory, and
// more than five years of 10-second readings. A measurement file that holds
// more is refused before its readings are read, an import before it writes
// anything.
inline constexpr std::size_t kMaxChartReadings = std::size_t{1} << 24;

// The refusal of a file of count readings, more than limit, naming both.
DataError TooManyReadings(const std::string& file, std::size_t count, std::size_t limit = kMaxChartReadings);

// A filled slot and the reading (index into the reading arrays) it holds.
struct SlotEntry {
    std::int32_t slot;
    std::uint32_t reading;
};

// One entry of the day list: the day and its text ("MO, 01.02.2021": the
// first two letters of the upper-cased day name, ", ", the short date).
struct ChartDay {
    vb::OleDate Day;
    std::string Text;
};

struct ChartData {
    // The file and its header.
    std::string ChartFile;
    RezVariant Variant = RezVariant::REZ128A;
    std::string ChartSerial;
    std::string ChartID;               // the device ID; may be empty
    std::int16_t ChartTempOffset = 0;  // tenths; 0 for the old variant
    std::int16_t ChartHumiOffset = 0;

    // The readings in the order of the file, index 0 = the first reading,
    // as stored (no offset applied).
    std::vector<vb::OleDate> ReadingTime;  // date and time as stored
    std::vector<float> ChartTemp;          // °C
    std::vector<float> ChartHumi;          // %RH; ChartHumi[0] == 0: the file holds no humidity
    std::vector<float> ChartHumiAvg;       // mean humidity of readings i-5 .. i+5 (clipped to the series)
    std::size_t ChartCount() const { return ReadingTime.size(); }
    vb::OleDate ChartDate(std::size_t i) const { return vb::DatePart(ReadingTime[i]); }  // the day
    double ChartTime(std::size_t i) const { return vb::TimePart(ReadingTime[i]); }       // to the second

    // First and last reading (texts in the regional "Short Date" and "Long
    // Time" formats): the earliest and the latest reading in the slots,
    // whatever their order in the file.
    vb::OleDate FirstReading = 0;
    vb::OleDate LastReading = 0;
    std::string FirstDateText, FirstTimeText, LastDateText, LastTimeText;

    // Recording interval inferred from the first two readings.
    std::string IntervalUnit = "n";  // "s" (10-second files) or "n" (minutes)
    int IntervalSec = 300;           // 10, 60 or 300
    vb::OleDate FirstDay = 0;        // 00:00:00 of the first (earliest) reading's day: slot 0

    // The filled slots, ascending; SlotLast is the last of them (the slot of
    // the last reading). Every reading of the file that has no slot is
    // counted in SkippedReadings and in the count of its reason.
    std::vector<SlotEntry> Slots;
    std::int64_t SlotLast = 0;
    std::size_t SkippedReadings = 0;
    std::size_t SkippedWithoutTime = 0;  // no valid date and time
    std::size_t SkippedFarInTime = 0;    // too far from the other readings for a slot number
    std::size_t SkippedNotANumber = 0;   // a temperature that is NaN or infinite: nothing to draw
    std::size_t SkippedSameSlot = 0;     // a later reading of the file took its slot
    // The file stops inside a reading (or its header): the readings before
    // that point were read, the rest is missing.
    bool EndsEarly = false;

    // One entry per day on which a slot holds a reading, ascending.
    std::vector<ChartDay> DayList;

    // The slot of a moment: the IntervalUnit steps from FirstDay to it.
    std::int64_t SlotOf(vb::OleDate time) const { return vb::DateDiff(IntervalUnit, FirstDay, time); }
    // The filled slots first <= slot <= last.
    std::span<const SlotEntry> SlotsBetween(std::int64_t first, std::int64_t last) const;
    // The entry of a slot; nullptr when the slot holds no reading.
    const SlotEntry* FindSlot(std::int64_t slot) const;

    // The values of a filled slot.
    float SlotTemp(const SlotEntry& e) const { return ChartTemp[e.reading]; }
    float SlotHumi(const SlotEntry& e) const { return ChartHumi[e.reading]; }
    float SlotHumiAvg(const SlotEntry& e) const { return ChartHumiAvg[e.reading]; }
    vb::OleDate SlotDate(const SlotEntry& e) const { return ChartDate(e.reading); }
    double SlotTime(const SlotEntry& e) const { return ChartTime(e.reading); }
};

} // namespace data
