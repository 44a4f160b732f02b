// The readings of a view: curves (as lines, or as points written straight
// into the pixels when they lie densely), the read-out columns, the summary
// line, the average lines and the minimum/maximum labels.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "chart/render/ColumnCurves.h"
#include "chart/render/CurveLookups.h"
#include "chart/render/FrameTexts.h"
#include "chart/render/PixelSurface.h"
#include "chart/render/RenderPass.h"
#include "chart/render/WorkAhead.h"
#include "data/ChartData.h"
#include "data/mTaupunkt.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace chart {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx"))) void ZeroUpperAvx()
{
    _mm256_zeroupper();
}
#endif

// Code of the GUI libraries (already their start-up) can leave the upper
// halves of the AVX registers marked in use. Until something clears them,
// every switch between this program's SSE code and the AVX code of the maths
// library pays a state transition: the dew point of a reading cost ten times
// its price, a year of readings a fifth of a second. Cleared before the walk
// over the readings.
void ClearUpperVectorState()
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        ZeroUpperAvx();
#endif
}

// One reading as drawn: slot offset and the shown values.
struct CurvePoint {
    std::int64_t x = 0;
    double xc = 0;   // XC(x), when the pen asks for it (NeedsX)
    int column = 0;  // the pixel column of xc (ReadOutColumn)
    float t = 0, h = 0, ha = 0, dp = kNaN;
    // The pixel row of dp when it was worked out with it (kNoRow: off any
    // picture); dpRowKnown false: to be worked out.
    int dpRow = ValuePlaces::kNoRow;
    bool dpRowKnown = false;
};

enum Series { kDew, kHumi, kTemp, kSeriesCount };

// A reading's point of one series, in pixels of the target.
struct Dot {
    int x = 0, y = 0;
    friend bool operator==(const Dot&, const Dot&) = default;
};

// Draws each reading as the continuation of the one before (SetLine). On a
// picture the curves go into its pixels a column at a time (ColumnCurves);
// on paper, or on a picture without 32-bit pixels, each segment or dot is a
// call of the target.
class CurvePen {
public:
    CurvePen(RenderPass& pass, bool vectorPath)
        : pass_(pass), vectorPath_(vectorPath),
          width_(pass.setup.Printing ? pass.options.PrintLineThickness * pass.setup.LineWidth
                                     : 2 * pass.setup.LineWidth),
          colours_{pass.palette.ColDew, pass.palette.ColHumi, pass.palette.ColTemp},
          columns_(colours_, width_), places_{{{pass.scale, pass.setup.PixelTwipsY},
                                               {pass.scale, pass.setup.PixelTwipsY},
                                               {pass.scale, pass.setup.PixelTwipsY}}}
    {}

    // Lines and paper need a reading's horizontal place; points on a
    // picture only its column.
    bool NeedsX() const { return vectorPath_ || pass_.setup.Printing; }

    // The pixels to draw into; nullptr: draw through the target. What was
    // gathered for the previous surface must have been written (Flush).
    void SetSurface(PixelSurface* surface)
    {
        surface_ = surface;
        columns_.Attach(surface);
    }
    // Writes what was gathered into the pixels: the long segments through the
    // target first, then the columns.
    void Flush()
    {
        if (!strokes_.empty()) {
            for (const Stroke& s : strokes_)
                pass_.target.Line(s.x0, s.y0, s.x1, s.y1, pass_.LinePen(colours_[s.series], width_));
            strokes_.clear();
            // The pixels are written directly again (the painter is done).
            if (PixelSurface* again = pass_.target.Pixels(); again != surface_)
                SetSurface(again);
        }
        columns_.Flush();
    }

    void SetLine(const CurvePoint& p)
    {
        if (vectorPath_) {
            const bool first = !prev_;
            const CurvePoint prev = prev_.value_or(p);
            prev_ = p;
            // A segment needs two points; on paper the first one is a dot.
            if (first && !pass_.setup.Printing)
                return;
            if (showDew_)
                Segment(prev.xc, prev.dp, p.xc, p.dp, kDew);
            if (showHumidity_)
                Segment(prev.xc, Shown(prev), p.xc, Shown(p), kHumi);
            Segment(prev.xc, prev.t, p.xc, p.t, kTemp);
            return;
        }
        // Points: dew point, humidity, then temperature on top.
        if (printing_) {
            if (showDew_)
                PrintDot(p, p.dp, kDew);
            if (showHumidity_)
                PrintDot(p, Shown(p), kHumi);
            PrintDot(p, p.t, kTemp);
        } else if (surface_ != nullptr) {
            if (showDew_ && p.dpRowKnown)
                RowDot(p.column, p.dp, p.dpRow, kDew);
            else if (showDew_)
                PixelDot(p.column, p.dp, kDew);
            if (showHumidity_)
                PixelDot(p.column, Shown(p), kHumi);
            PixelDot(p.column, p.t, kTemp);
        }
    }

private:
    float Shown(const CurvePoint& p) const { return interpolate_ ? p.ha : p.h; }

    void Segment(double x0, float v0, double x1, float v1, int series)
    {
        if (!std::isfinite(v0) || !std::isfinite(v1))
            return;
        const ValuePlaces::Place from = places_[series].Of(v0), to = places_[series].Of(v1);
        if (surface_ == nullptr) {
            pass_.target.Line(x0, from.yc, x1, to.yc, pass_.LinePen(colours_[series], width_));
            return;
        }
        // A segment starts where the one before ended: its end's pixels
        // are kept rather than divided out again.
        End& end = ends_[series];
        const double px = pass_.setup.PixelTwipsX, py = pass_.setup.PixelTwipsY;
        const double xFrom = x0 == end.x ? end.xPixel : x0 / px;
        const double yFrom = from.yc == end.yc ? end.yPixel : from.yc / py;
        end = {x1, x1 / px, to.yc, to.yc / py};
        if (!columns_.Segment(series, xFrom, yFrom, end.xPixel, end.yPixel))
            strokes_.push_back({series, x0, from.yc, x1, to.yc});
    }

    // On the screen a point is a square of the surface's pixels.
    void PixelDot(int column, float v, int series)
    {
        if (std::isfinite(v))
            RowDot(column, v, places_[series].Of(v).row, series);
    }
    // The same with the row of v already worked out.
    void RowDot(int column, float v, int row, int series)
    {
        if (std::isfinite(v) && row != ValuePlaces::kNoRow)
            columns_.Point(series, column, row);
    }

    // On paper a point is a dot of the printer's. A dot on the same printer
    // dot as the series' last one adds nothing and is left out (it would
    // only swell the print job).
    void PrintDot(const CurvePoint& p, float v, int series)
    {
        if (!std::isfinite(v))
            return;
        DrawTarget& t = pass_.target;
        const auto column = PixelOf(p.xc, t.TwipsPerPixelX());
        const auto row = PixelOf(places_[series].Of(v).yc, t.TwipsPerPixelY());
        if (!column || !row)
            return;
        const Dot d{*column, *row};
        std::optional<Dot>& last = lastDot_[series];
        if (last == d)
            return;
        last = d;
        t.PSet(d.x * t.TwipsPerPixelX(), d.y * t.TwipsPerPixelY(), pass_.LinePen(colours_[series], width_));
    }

    // The end of a series' last segment, in twips and in pixels.
    struct End {
        double x = std::numeric_limits<double>::quiet_NaN(), xPixel = 0;
        float yc = kNaN;
        double yPixel = 0;
    };

    // A segment too long to gather per column, stroked at the next Flush.
    struct Stroke {
        int series;
        double x0, y0, x1, y1;  // twips
    };

    RenderPass& pass_;
    const bool vectorPath_;
    const bool showDew_ = pass_.hasHumidity && pass_.options.ShowDewPoint;
    const bool showHumidity_ = pass_.hasHumidity && pass_.options.ShowHumidity;
    const bool interpolate_ = pass_.options.InterpolateHumidity;
    const bool printing_ = pass_.setup.Printing;
    const int width_;
    const std::array<Rgb, kSeriesCount> colours_;
    ColumnCurves columns_;
    std::array<ValuePlaces, kSeriesCount> places_;
    std::vector<Stroke> strokes_;
    std::array<End, kSeriesCount> ends_;
    PixelSurface* surface_ = nullptr;
    std::optional<CurvePoint> prev_;
    std::optional<Dot> lastDot_[kSeriesCount];
};

// Running minimum and maximum, from the first value on.
struct Tracker {
    void See(float v, std::int64_t offset)
    {
        if (!std::isfinite(v))
            return;
        if (!seen || v < min.Value)
            min = {v, offset};
        if (!seen || v > max.Value)
            max = {v, offset};
        seen = true;
    }
    bool seen = false;
    Extreme min, max;
};

// The horizontal distance of one slot, plus one, over the whole file: the
// curves go into the pixels when it is small against a pixel.
float XStepOf(const RenderPass& pass)
{
    const double count = static_cast<double>(pass.data.ChartCount());
    if (count <= 0)
        return 1;
    const float span = pass.XC(count) - pass.XC(1);
    return static_cast<float>(static_cast<double>(span) / count) + 1.0f;
}

// The dew point, in the displayed unit, of a corrected temperature (°C) and
// a shown humidity.
float DewPointOf(float celsius, float humidity, TempUnit unit)
{
    return static_cast<float>(TCalc(mTaupunkt::TauPunkt(celsius, humidity), unit));
}

// A stored reading as the chart shows it.
struct Shown {
    float t = 0;          // temperature, displayed unit, offset added
    float h = 0, ha = 0;  // humidity as recorded and averaged, offset added
    float hx = 0;         // the humidity the curve shows
    float celsius = 0;    // temperature in °C with the offset, for the dew point
};

class CurveWalk {
public:
    CurveWalk(RenderPass& pass, ReadOutTables* readOut, CurveSummary& summary)
        : pass_(pass), readOut_(readOut), summary_(summary), columnOf_(pass.scale, pass.setup.PixelTwipsX)
    {
        const ChartOptions& o = pass.options;
        const float xStep = XStepOf(pass);
        const bool dense = static_cast<float>(pass.setup.PixelTwipsX / static_cast<double>(xStep)) >= xStep;
        vectorPath_ = o.UseLines || !dense;
        // A picture takes the curves, points or lines, into its pixels.
        wantsSurface_ = !pass.setup.Printing;
        summary_.PixelPath = wantsSurface_ && !vectorPath_;
        // Every reading needs its dew point only when the dew point is shown;
        // the read-out needs it only for the readings it keeps.
        dewEverywhere_ = o.ShowDewPoint && pass.hasHumidity;
        tempOffset_ = TempOffsetIn(pass.data.ChartTempOffset, o.Unit);
        tempOffsetCelsius_ = pass.data.ChartTempOffset / 10.0;
        humiOffset_ = pass.data.ChartHumiOffset / 10.0;
        if (readOut_ != nullptr)
            owners_.assign(readOut_->Columns(), nullptr);
    }

    bool WantsSurface() const { return wantsSurface_; }
    bool PixelPath() const { return summary_.PixelPath; }
    bool VectorPath() const { return vectorPath_; }

    // When every reading needs its dew point, they are computed in tight
    // runs of their own: the formula's maths then overlaps from reading to
    // reading, which it cannot amid the rest of a point's work (a third of
    // the time). A long view has them computed by a few helper threads, a
    // chunk of readings at a time, while the walk goes on with the chunks
    // done (the results are the same).
    void PrepareDewPoints(std::span<const data::SlotEntry> entries)
    {
        if (!dewEverywhere_)
            return;
        dewPoints_.resize(entries.size());
        // Points in the pixels need only the dew points' rows: worked out
        // with them, off the drawing thread.
        if (summary_.PixelPath)
            dewRows_.resize(entries.size());
        const std::size_t threads =
            std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kDewPointThreads);  // 0: not known
        const std::size_t helpers = threads - 1;
        dewAhead_.emplace(entries.size(), kDewPointChunk, entries.size() > kDewPointChunk ? helpers : 0,
                          [this, entries](std::size_t from, std::size_t to) { DewPointsOf(entries, from, to); });
    }

    // The view's readings from .. to - 1 (their index in entries). The running sums stay in locals for the run:
    // kept in the summary they would cost a round trip to memory a reading.
    void TakeRun(std::span<const data::SlotEntry> entries, std::size_t from, std::size_t to, std::int64_t firstSlot,
                 CurvePen& pen)
    {
        Running r = running_;
        for (std::size_t i = from; i < to;) {
            std::size_t end = to;
            if (dewAhead_) {
                end = std::min(to, dewAhead_->NextChunkStart(i));
                dewAhead_->Ready(end);
            }
            for (; i < end; ++i)
                Take(entries[i], i, entries[i].slot - firstSlot, pen, r);
        }
        running_ = r;
    }

    // The sums and extremes into the summary and the readings into the
    // read-out columns (also after an abort: what was drawn can be read).
    void Finish()
    {
        const Running& r = running_;
        summary_.TempSum = r.tempSum;
        summary_.HumiSum = r.humiSum;
        summary_.DewSum = r.dewSum;
        summary_.DrawnCount = r.drawn;
        summary_.HumiCount = r.humiCount;
        summary_.DewCount = r.dewCount;
        summary_.TempMin = r.temp.min;
        summary_.TempMax = r.temp.max;
        summary_.HumiMin = r.humi.min;
        summary_.HumiMax = r.humi.max;
        summary_.DewMin = r.dew.min;
        summary_.DewMax = r.dew.max;
        if (readOut_ != nullptr)
            FillReadOut();
    }

private:
    static constexpr std::size_t kDewPointChunk = 16384;

    // The running sums, counts and extremes of the readings taken.
    struct Running {
        double tempSum = 0, humiSum = 0, dewSum = 0;
        std::size_t drawn = 0, humiCount = 0, dewCount = 0;
        Tracker temp, humi, dew;
    };

    // The view's reading number index.
    void Take(const data::SlotEntry& entry, std::size_t index, std::int64_t offset, CurvePen& pen, Running& r)
    {
        const std::optional<Shown> s = ShownOf(entry);
        if (!s)
            return;  // a temperature that is not a number is not a reading
        CurvePoint p;
        p.x = offset;
        if (pen.NeedsX())
            p.xc = pass_.XC(static_cast<double>(offset));
        p.column = columnOf_(offset);
        p.t = s->t;
        p.h = s->h;
        p.ha = s->ha;
        if (dewEverywhere_) {
            p.dp = dewPoints_[index];
            if (!dewRows_.empty()) {
                p.dpRow = dewRows_[index];
                p.dpRowKnown = true;
            }
        }

        r.tempSum += p.t;
        ++r.drawn;
        r.temp.See(p.t, offset);
        if (pass_.hasHumidity && std::isfinite(p.h)) {
            r.humiSum += p.h;
            ++r.humiCount;
            r.humi.See(s->hx, offset);
        }
        if (std::isfinite(p.dp)) {
            r.dewSum += p.dp;
            ++r.dewCount;
            r.dew.See(p.dp, offset);
        }
        if (readOut_ != nullptr)
            MarkColumns(p.column, entry);
        pen.SetLine(p);
    }
    static constexpr std::size_t kDewPointThreads = 4;

    // The dew points of the readings from .. to - 1. Neighbouring readings
    // often repeat a pair of temperature and humidity, whose dew point is
    // remembered.
    void DewPointsOf(std::span<const data::SlotEntry> entries, std::size_t from, std::size_t to)
    {
        DewPointMemo dewPoint;
        const TempUnit unit = pass_.options.Unit;
        for (std::size_t i = from; i < to; ++i) {
            const std::optional<Shown> s = ShownOf(entries[i]);
            dewPoints_[i] =
                s && std::isfinite(s->hx) ? static_cast<float>(TCalc(dewPoint(s->celsius, s->hx), unit)) : kNaN;
        }
        if (dewRows_.empty())
            return;
        const ValuePlaces places(pass_.scale, pass_.setup.PixelTwipsY, false);
        for (std::size_t i = from; i < to; ++i)
            dewRows_[i] = std::isfinite(dewPoints_[i]) ? places.PlaceOf(dewPoints_[i]).row : ValuePlaces::kNoRow;
    }

    std::optional<Shown> ShownOf(const data::SlotEntry& entry) const
    {
        const data::ChartData& data = pass_.data;
        const float stored = data.SlotTemp(entry);
        if (!std::isfinite(stored))
            return std::nullopt;
        Shown s;
        s.t = static_cast<float>(TCalc(stored, pass_.options.Unit) + tempOffset_);
        s.celsius = static_cast<float>(stored + tempOffsetCelsius_);
        if (pass_.hasHumidity) {
            s.h = static_cast<float>(data.SlotHumi(entry) + humiOffset_);
            s.ha = static_cast<float>(data.SlotHumiAvg(entry) + humiOffset_);
        }
        s.hx = pass_.options.InterpolateHumidity ? s.ha : s.h;
        return s;
    }

    ReadOutValues ValuesOf(const data::SlotEntry& entry)
    {
        const Shown s = *ShownOf(entry);
        ReadOutValues v{s.t, s.hx, kNaN, 0, pass_.data.SlotTime(entry), pass_.data.SlotDate(entry)};
        if (pass_.hasHumidity && std::isfinite(s.hx)) {
            v.Dew = DewPointOf(s.celsius, s.hx, pass_.options.Unit);
            v.Abs = mTaupunkt::AbsFeuchte(s.celsius, s.hx);
        }
        return v;
    }

    // The reading owns its own column and every column between the previous
    // reading's and its own; of several readings in a column the last one
    // counts.
    void MarkColumns(int column, const data::SlotEntry& entry)
    {
        if (prevColumn_ == column && static_cast<std::size_t>(column) < owners_.size()) {
            owners_[static_cast<std::size_t>(column)] = &entry;
            return;
        }
        const int from = std::max(0, prevColumn_ && *prevColumn_ < column ? *prevColumn_ + 1 : column);
        const int to = std::min(column, static_cast<int>(owners_.size()) - 1);
        for (int c = from; c <= to; ++c)
            owners_[static_cast<std::size_t>(c)] = &entry;
        prevColumn_ = column;
    }

    void FillReadOut()
    {
        const data::SlotEntry* last = nullptr;
        ReadOutValues values;
        for (std::size_t c = 0; c < owners_.size(); ++c) {
            const data::SlotEntry* owner = owners_[c];
            if (owner == nullptr)
                continue;
            if (owner != last) {
                values = ValuesOf(*owner);
                last = owner;
            }
            readOut_->Fill(static_cast<int>(c), static_cast<int>(c), values);
        }
    }

    RenderPass& pass_;
    ReadOutTables* readOut_;
    CurveSummary& summary_;
    bool vectorPath_ = true;
    bool wantsSurface_ = false;
    bool dewEverywhere_ = false;
    std::vector<float> dewPoints_;  // of the view's readings, when all need one
    std::vector<int> dewRows_;      // their pixel rows, for points in the pixels
    double tempOffset_ = 0, tempOffsetCelsius_ = 0, humiOffset_ = 0;
    Running running_;
    std::vector<const data::SlotEntry*> owners_;
    std::optional<int> prevColumn_;
    ColumnOfOffset columnOf_;
    std::optional<WorkAhead> dewAhead_;  // last: its helpers end before the rest goes
};

// --- after the readings: summary, averages, extremes ---------------------------

struct Averages {
    float temp = 0, humi = 0, dew = 0;
    bool humiShown = false, dewShown = false;
};

Averages AveragesOf(const RenderPass& pass, const CurveSummary& s)
{
    Averages a;
    a.temp = static_cast<float>(s.TempSum / static_cast<double>(s.DrawnCount));
    if (s.HumiCount > 0)
        a.humi = static_cast<float>(s.HumiSum / static_cast<double>(s.HumiCount));
    if (s.DewCount > 0)
        a.dew = static_cast<float>(s.DewSum / static_cast<double>(s.DewCount));
    a.humiShown = pass.options.ShowHumidity && s.HumiCount > 0;
    a.dewShown = pass.options.ShowDewPoint && s.DewCount > 0;
    return a;
}

void DrawSummaryLine(RenderPass& pass, const CurveSummary& s)
{
    pass.Font("Tahoma", 8);
    pass.PrintCentred(pass.PxY(pass.setup.TitleOffset + kSummaryLineTop),
                      SummaryLine(s.DrawnCount, pass.data.IntervalSec, pass.texts), kBlack);
}

int AverageLineWidth(const RenderPass& pass)
{
    return pass.setup.Printing ? 1 : pass.setup.LineWidth;
}

void DrawAverages(RenderPass& pass, const Averages& a)
{
    DrawTarget& t = pass.target;
    const ChartPalette& c = pass.palette;
    const int d = pass.options.ShowDewPoint ? 1 : 0;
    const double e = 4.0 * d * pass.setup.PixelTwipsX;
    const double left = pass.XC(0), right = pass.XC(pass.scale.ViewUnits());
    const Pen dotted{kBlack, AverageLineWidth(pass), LineStyle::Dot};
    auto line = [&](float v, double end, Rgb colour) {
        Pen pen = dotted;
        pen.Colour = colour;
        t.Line(left, pass.YC(v), end, pass.YC(v), pen);
    };
    if (a.dewShown)
        line(a.dew, right + pass.PxX(16), c.ColDewLine);
    if (a.humiShown)
        line(a.humi, right + pass.PxX(22) + e, c.ColHumiLine);
    line(a.temp, right + pass.PxX(9) - e, c.ColTempLine);

    // The values, turned to read upwards, centred on their lines' height.
    pass.Font("Arial", 8 - d);
    auto label = [&](float v, const std::string& unit, double x, Rgb colour, bool beforeHeight) {
        const std::string text = FormatSingle(v, "0.0", pass.texts) + " " + unit;
        const double at = beforeHeight ? x - t.TextHeight(text) : x;
        t.PrintRotated(at, pass.YC(v) + t.TextWidth(text) / 2, text, colour, 90);
    };
    label(a.temp, pass.unitText, right + pass.PxX(23) - e, c.ColTempText, true);
    if (a.dewShown)
        label(a.dew, pass.unitText, right + pass.PxX(14) + e, c.ColDewText, false);
    if (a.humiShown)
        label(a.humi, pass.texts.PercentRH, right + pass.PxX(24) + e, c.ColHumiText, false);
}

// A minimum (below the point) or maximum (above it) with its tick.
void DrawExtreme(RenderPass& pass, const Extreme& x, bool isMax, const std::string& unit, Rgb lineColour,
                 Rgb textColour)
{
    DrawTarget& t = pass.target;
    const std::string text = FormatSingle(x.Value, "0.0", pass.texts) + " " + unit;
    const double th = t.TextHeight(text);
    const double at = pass.XC(static_cast<double>(x.Offset)), y = pass.YC(x.Value);
    const Pen tick = pass.LinePen(lineColour, AverageLineWidth(pass));
    if (isMax) {
        t.Line(at, y + 0.5 * th, at, y - 1.25 * th, tick);
        t.Print(at + th / 2, y - 1.495 * th, text, textColour);
    } else {
        t.Line(at, y + 1.25 * th, at, y - 0.5 * th, tick);
        t.Print(at + th / 2, y + 0.55 * th, text, textColour);
    }
}

void DrawExtremes(RenderPass& pass, const CurveSummary& s, const Averages& a)
{
    const ChartPalette& c = pass.palette;
    pass.Font("Arial", 7);
    auto series = [&](const Extreme& min, const Extreme& max, const std::string& unit, Rgb line, Rgb text) {
        DrawExtreme(pass, min, false, unit, line, text);
        DrawExtreme(pass, max, true, unit, line, text);
    };
    series(s.TempMin, s.TempMax, pass.unitText, c.ColTempLine, c.ColTempText);
    if (a.dewShown)
        series(s.DewMin, s.DewMax, pass.unitText, c.ColDewLine, c.ColDewText);
    if (a.humiShown)
        series(s.HumiMin, s.HumiMax, pass.texts.PercentRH, c.ColHumiLine, c.ColHumiText);
}

std::size_t ReadOutColumns(const RenderPass& pass)
{
    const double columns = std::nearbyint(pass.target.ScaleWidth() / pass.setup.PixelTwipsX + 1) + 1;
    return columns > 0 && columns < 1e7 ? static_cast<std::size_t>(columns) : 0;
}

} // namespace

DrawResult DrawCurves(RenderPass& pass, ReadOutTables* readOut, CurveSummary& summary,
                      const std::function<void()>& beep)
{
    const data::ChartData& data = pass.data;
    if (readOut != nullptr)
        readOut->Reset(ReadOutColumns(pass), pass.options.Unit, pass.setup.PixelTwipsX);

    const std::int64_t first = vb::DateDiff(data.IntervalUnit, data.FirstDay, pass.view.ViewStart);
    const std::int64_t n = vb::DateDiff(data.IntervalUnit, data.FirstDay, pass.view.ViewEnd) - first;

    CurveWalk walk(pass, readOut, summary);
    CurvePen pen(pass, walk.VectorPath());
    DrawTarget& target = pass.target;
    PixelSurface* surface = nullptr;
    if (walk.WantsSurface()) {
        surface = target.Pixels();
        if (surface == nullptr && walk.PixelPath() && beep)
            beep();  // a picture without 32-bit pixels: no points can be drawn
    }
    pen.SetSurface(surface);
    ClearUpperVectorState();
    const std::span<const data::SlotEntry> entries = data.SlotsBetween(first, first + std::max<std::int64_t>(n, -1));
    walk.PrepareDewPoints(entries);
    walk.TakeRun(entries, 0, entries.size(), first, pen);
    walk.Finish();
    // What was gathered goes into the pixels, and the pixels are shown.
    pen.Flush();
    if (surface != nullptr)
        target.CommitPixels();

    if (summary.DrawnCount == 0) {
        if (beep)
            beep();
        return DrawResult::Empty;
    }
    const Averages averages = AveragesOf(pass, summary);
    DrawSummaryLine(pass, summary);
    if (pass.options.ShowAverages)
        DrawAverages(pass, averages);
    if (pass.options.ShowMinMax)
        DrawExtremes(pass, summary, averages);
    return DrawResult::Drawn;
}

} // namespace chart
