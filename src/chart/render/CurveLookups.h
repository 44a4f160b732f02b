#pragma once
// Look-ups that spare the walk over a dense view most of its arithmetic per
// reading, with results identical to computing each one: hundreds of
// readings share a pixel column, and a sensor's readings repeat the few
// values its resolution gives.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "chart/render/ChartScale.h"
#include "chart/render/ReadOut.h"
#include "data/mTaupunkt.h"

namespace chart {

// A pixel coordinate from twips, or nullopt when it is not a number or far
// off any picture (such a value never reaches an integer conversion).
inline std::optional<int> PixelOf(double twips, double twipsPerPixel)
{
    const double pixel = twips / twipsPerPixel;
    if (!std::isfinite(pixel) || pixel < -32768.0 || pixel > 32767.0)
        return std::nullopt;
    return static_cast<int>(RoundHalfEven(pixel));
}

// The pixel column (ReadOutColumn) of a slot offset. The offsets of one
// column form a run; the column and the first offset after its run are
// found once, so the readings inside the run only compare their offset.
class ColumnOfOffset {
public:
    ColumnOfOffset(const ChartScale& scale, int pixelTwipsX) : scale_(scale), pixelTwipsX_(pixelTwipsX) {}

    int operator()(std::int64_t offset)
    {
        if (offset < start_ || offset >= end_)
            Locate(offset);
        return column_;
    }

private:
    int Compute(std::int64_t offset) const
    {
        return ReadOutColumn(scale_.XC(static_cast<double>(offset)), pixelTwipsX_);
    }
    // The column never falls as the offset grows (XC and the rounding keep
    // the order), so the run's end is found by doubling, then halving.
    void Locate(std::int64_t offset)
    {
        column_ = Compute(offset);
        start_ = offset;
        std::int64_t inside = offset, step = 1;
        while (step < (std::int64_t{1} << 40) && Compute(offset + step) == column_) {
            inside = offset + step;
            step *= 2;
        }
        std::int64_t outside = offset + step;
        while (outside - inside > 1) {
            const std::int64_t middle = inside + (outside - inside) / 2;
            (Compute(middle) == column_ ? inside : outside) = middle;
        }
        end_ = outside;
    }

    const ChartScale& scale_;
    const int pixelTwipsX_;
    int column_ = -1;
    std::int64_t start_ = 0, end_ = 0;
};

// The vertical place of a value (YC, and its pixel row on the surface),
// remembered for the values seen last.
class ValuePlaces {
public:
    static constexpr int kNoRow = std::numeric_limits<int>::min();
    struct Place {
        float yc = 0;  // twips
        int row = 0;   // the pixel row; kNoRow: far off any picture
    };

    // remember: keep the places of the values seen (not worth it for values
    // that rarely repeat).
    ValuePlaces(const ChartScale& scale, int pixelTwipsY, bool remember = true)
        : scale_(scale), pixelTwipsY_(pixelTwipsY),
          entries_(remember ? std::size_t{1} << kBits : 0, Entry{kNoValue, {}})
    {}

    // v must be a number.
    Place Of(float v)
    {
        if (entries_.empty())
            return PlaceOf(v);
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
        Entry& e = entries_[(bits * 0x9E3779B1u) >> (32 - kBits)];
        if (e.bits != bits)
            e = {bits, PlaceOf(v)};
        return e.place;
    }

    // The place of v worked out anew (Of, without remembering it).
    Place PlaceOf(float v) const
    {
        const float yc = scale_.YC(v);
        return {yc, PixelOf(yc, pixelTwipsY_).value_or(kNoRow)};
    }

private:

    static constexpr int kBits = 10;
    static constexpr std::uint32_t kNoValue = 0xFFFFFFFFu;  // a NaN: never a key
    struct Entry {
        std::uint32_t bits;
        Place place;
    };
    const ChartScale& scale_;
    const int pixelTwipsY_;
    std::vector<Entry> entries_;
};

// Dew points (mTaupunkt::TauPunkt, °C) remembered per pair of temperature
// and humidity.
class DewPointMemo {
public:
    DewPointMemo() : entries_(std::size_t{1} << kBits, Entry{kNoPair, 0}) {}

    float operator()(float celsius, float humidity)
    {
        const std::uint64_t key =
            std::uint64_t{std::bit_cast<std::uint32_t>(celsius)} << 32 | std::bit_cast<std::uint32_t>(humidity);
        Entry& e = entries_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
        if (e.key != key) {
            e.key = key;
            e.dew = mTaupunkt::TauPunkt(celsius, humidity);
        }
        return e.dew;
    }

private:
    static constexpr int kBits = 12;
    static constexpr std::uint64_t kNoPair = ~std::uint64_t{0};  // two NaNs: never a key
    struct Entry {
        std::uint64_t key;
        float dew;
    };
    std::vector<Entry> entries_;
};

} // namespace chart
