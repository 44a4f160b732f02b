#include "chart/render/TimeAxis.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "chart/render/FrameTexts.h"
#include "chart/render/GridStrips.h"
#include "chart/render/RenderPass.h"
#include "data/ChartData.h"

namespace chart {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kSecondsPerHour = 3600;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Room left between two day labels (pixels), so that neighbours read as
// two words.
constexpr double kDayLabelGap = 4;

// The days that carry a label under the axis, densest first: every day,
// every second day (from the view's first), the first day of each week,
// month, quarter or year.
enum class LabelledDays { Every, EverySecond, WeekStarts, MonthStarts, QuarterStarts, YearStarts, None };

bool IsLabelled(LabelledDays which, vb::OleDate day, std::int64_t index, int firstDayOfWeek)
{
    switch (which) {
    case LabelledDays::Every:
        return true;
    case LabelledDays::EverySecond:
        return index % 2 == 0;
    case LabelledDays::WeekStarts:
        return vb::Weekday(day, firstDayOfWeek) == 1;
    case LabelledDays::MonthStarts:
        return vb::Day(day) == 1;
    case LabelledDays::QuarterStarts:
        return vb::Day(day) == 1 && (vb::Month(day) - 1) % 3 == 0;
    case LabelledDays::YearStarts:
        return vb::Day(day) == 1 && vb::Month(day) == 1;
    case LabelledDays::None:
        break;
    }
    return false;
}

// The weekday in full at 8 points, or abbreviated at 7.
struct DayLabelForm {
    bool FullName = false;
    double Size = 7;
};

// The pieces of the axis every step needs.
struct AxisFrame {
    explicit AxisFrame(RenderPass& p)
        : pass(p), days(ViewDays(p.view)), ticks(TickTable(days)), bottom(p.YC(p.limits.YMin)),
          top(p.YC(p.limits.YMax)), lineWidth(p.setup.LineWidth), unitSeconds(p.data.IntervalUnit == "s" ? 1 : 60),
          viewStartSecond(SecondsOf(vb::DatePart(p.view.ViewStart))), grid(p.target)
    {
    }

    // The steps of the view: from FirstDay + PosStart units, PosEnd - PosStart of them.
    HourSteps Steps(int prevHour) const
    {
        const data::ChartData& data = pass.data;
        const std::int64_t posStart = vb::DateDiff(data.IntervalUnit, data.FirstDay, pass.view.ViewStart);
        const std::int64_t posEnd = vb::DateDiff(data.IntervalUnit, data.FirstDay, pass.view.ViewEnd);
        return HourSteps(SecondsOf(data.FirstDay) + posStart * unitSeconds, unitSeconds, posEnd - posStart,
                         prevHour);
    }

    // A vertical line from the given pixels below the plot up to its top;
    // the lines of a pass are drawn together at its end (DrawTicks).
    void Tick(double x, double below, Rgb colour, int width)
    {
        grid.Add(x, bottom + pass.PxY(below), top, pass.LinePen(colour, width));
    }
    // No text of the axis reaches into the lines, so drawing them after the
    // texts looks the same.
    void DrawTicks() { grid.Draw(); }

    // Hour numbers every NumbersEvery hours: at the table's label hours
    // where the turned numbers keep apart, else at the next wider spacing
    // that divides the day; none (24) when even two a day would touch.
    void ChooseHourNumbers()
    {
        NumbersEvery = 24;
        if (ticks.LabelHours >= 24)
            return;
        pass.Font("Tahoma", 7);
        const double cell = pass.target.TextHeight("0");
        const double hourWidth = pass.XC(3600.0 / unitSeconds) - pass.XC(0);
        for (const int every : {1, 2, 3, 4, 6, 12})
            if (every % ticks.LabelHours == 0 && every * hourWidth >= cell) {
                NumbersEvery = every;
                return;
            }
    }

    // An hour number turned to read upwards, ending 10 pixels below the plot.
    void HourText(double x, const std::string& s) const
    {
        pass.Font("Tahoma", 7);
        DrawTarget& t = pass.target;
        t.PrintRotated(x - t.TextHeight(s) / 2, bottom + t.TextWidth(s) + pass.PxY(10), s, pass.palette.ColScale, 90);
    }

    // The day labels: views of up to two weeks name the weekday in full;
    // where the labels of every day would run into each other, the short
    // form, then fewer days (LabelledDays), the first that keeps them apart.
    void ChooseDayLabels()
    {
        if (days <= 14 && DayLabelsFit(LabelledDays::Every, {true, 8})) {
            dayForm_ = {true, 8};
            labelled_ = LabelledDays::Every;
            return;
        }
        dayForm_ = {false, 7};
        for (const LabelledDays which : {LabelledDays::Every, LabelledDays::EverySecond, LabelledDays::WeekStarts,
                                         LabelledDays::MonthStarts, LabelledDays::QuarterStarts,
                                         LabelledDays::YearStarts})
            if (DayLabelsFit(which, dayForm_)) {
                labelled_ = which;
                return;
            }
        labelled_ = LabelledDays::None;
    }

    // The weekday and the date under noon of a day (x), when the day is
    // one that is labelled.
    void DayLabels(double x, vb::OleDate day) const
    {
        if (!IsLabelled(labelled_, day, DayIndex(day), pass.texts.Region.firstDayOfWeek))
            return;
        const ChartPalette& colours = pass.palette;
        Rgb colour = kBlack;
        if (vb::Weekday(day) == vb::vbSunday)
            colour = colours.ColTempLine;
        else if (vb::Day(day) == 1)
            colour = colours.ColHumiLine;
        pass.Font("Tahoma", dayForm_.Size);
        DrawTarget& t = pass.target;
        const std::string name = DayLabel(day, dayForm_.FullName, pass.texts.Region);
        const double nameTop = bottom + pass.PxY(24);
        t.Print(x - t.TextWidth(name) / 2, nameTop, name, colour);
        // The date under it, lower where a tall font fills more than the
        // line between them.
        const std::string date = ShortDayDate(day, pass.texts.Region);
        t.Print(x - t.TextWidth(date) / 2, std::max(bottom + pass.PxY(36), nameTop + t.TextHeight(name)), date, colour);
    }

    RenderPass& pass;
    std::int64_t days;
    TickSpacing ticks;
    double bottom;
    double top;
    int lineWidth;
    int NumbersEvery = 24;

private:
    std::int64_t DayIndex(vb::OleDate day) const { return (SecondsOf(day) - viewStartSecond) / kSecondsPerDay; }
    // Where noon of the view's day index lies.
    double NoonX(std::int64_t index) const
    {
        return pass.XC(static_cast<double>(index * kSecondsPerDay + kSecondsPerDay / 2) / unitSeconds);
    }

    // Whether the labels of the chosen days keep apart in form: each
    // label (weekday over date) is centred at noon of its day.
    bool DayLabelsFit(LabelledDays which, DayLabelForm form) const
    {
        pass.Font("Tahoma", form.Size);
        DrawTarget& t = pass.target;
        const vb::RegionalFormat& region = pass.texts.Region;
        const vb::OleDate first = vb::DatePart(pass.view.ViewStart);
        const double gap = pass.PxX(kDayLabelGap);
        double previousX = 0, previousHalf = 0;
        bool any = false;
        for (std::int64_t index = 0; index < days; ++index) {
            const vb::OleDate day = first + static_cast<double>(index);
            if (!IsLabelled(which, day, index, region.firstDayOfWeek))
                continue;
            const double x = NoonX(index);
            const double half =
                std::max(t.TextWidth(DayLabel(day, form.FullName, region)), t.TextWidth(ShortDayDate(day, region))) /
                2;
            if (any && x - previousX < previousHalf + half + gap)
                return false;
            previousX = x;
            previousHalf = half;
            any = true;
        }
        return true;
    }

    int unitSeconds;
    std::int64_t viewStartSecond;
    GridStrips grid;
    DayLabelForm dayForm_;
    LabelledDays labelled_ = LabelledDays::Every;
};

} // namespace

TickSpacing TickTable(std::int64_t viewDays)
{
    TickSpacing t;  // 6 / 1
    if (viewDays <= 2)
        t = {1, 1};
    else if (viewDays <= 5)
        t = {2, 1};
    else if (viewDays <= 8)
        t = {3, 1};
    else if (viewDays <= 14)
        t = {6, 1};
    else if (viewDays <= 21)
        t = {6, 3};
    if (viewDays > 21)
        t = {12, 6};
    if (viewDays > 31)
        t = {24, 12};
    return t;
}

std::int64_t SecondsOf(vb::OleDate date)
{
    return std::llround(vb::DatePart(date)) * kSecondsPerDay +
           std::llround(vb::TimePart(date) * static_cast<double>(kSecondsPerDay));
}

vb::OleDate DateOfSeconds(std::int64_t seconds)
{
    const std::int64_t day = FloorDiv(seconds, kSecondsPerDay);
    const double time = static_cast<double>(seconds - day * kSecondsPerDay) / kSecondsPerDay;
    // Before 30 Dec 1899 the time of day still counts forward from the day.
    return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

HourSteps::HourSteps(std::int64_t firstSecond, int unitSeconds, std::int64_t count, int prevHour)
    : first_(firstSecond), unit_(std::max(1, unitSeconds)), count_(count), prevHour_(prevHour)
{
}

bool HourSteps::Next(HourStep& step)
{
    while (index_ <= count_) {
        const std::int64_t index = index_;
        const std::int64_t second = first_ + index * unit_;
        const int hour =
            static_cast<int>((second - FloorDiv(second, kSecondsPerDay) * kSecondsPerDay) / kSecondsPerHour);
        // Every later step of this hour has the same hour: skip to the next.
        const std::int64_t nextHour = (FloorDiv(second, kSecondsPerHour) + 1) * kSecondsPerHour;
        index_ = std::max(index + 1, FloorDiv(nextHour - first_ + unit_ - 1, unit_));
        if (hour != prevHour_) {
            prevHour_ = hour;
            step = {index, DateOfSeconds(second), hour};
            return true;
        }
    }
    return false;
}

void TimeAxisFirstPass(RenderPass& pass, int& prevHour)
{
    AxisFrame axis(pass);
    axis.ChooseHourNumbers();
    axis.ChooseDayLabels();
    const ChartPalette& colours = pass.palette;
    const int labelEvery = axis.ticks.LabelHours, gridEvery = axis.ticks.GridHours;
    const int numbersEvery = axis.NumbersEvery;
    HourSteps steps = axis.Steps(prevHour);
    HourStep s;
    while (steps.Next(s)) {
        const double x = pass.XC(static_cast<double>(s.Index));
        if (s.Hour % gridEvery == 0)
            axis.Tick(x, 2, colours.ColGridMinor, axis.lineWidth);
        if (s.Hour % labelEvery == 0) {
            axis.Tick(x, 4, colours.ColGridMajor, axis.lineWidth);
            if (numbersEvery < 24 && s.Hour % numbersEvery == 0)
                axis.HourText(x, std::to_string(s.Hour));
        }
        if (s.Hour == 12)
            axis.DayLabels(x, vb::DatePart(s.Time));
        if (s.Hour == 0)
            axis.Tick(x, 6, colours.ColGridMajor, 2 * axis.lineWidth);
    }
    prevHour = steps.PrevHour();

    const double left = pass.XC(0), right = pass.XC(pass.scale.ViewUnits());
    axis.Tick(left, 6, colours.ColGridMajor, 2 * axis.lineWidth);
    axis.Tick(right, 6, colours.ColGridMajor, 2 * axis.lineWidth);
    if (numbersEvery < 24) {
        axis.HourText(left, "0");
        axis.HourText(right, "24");
    }
    axis.DrawTicks();
}

void TimeAxisSecondPass(RenderPass& pass, int& prevHour)
{
    AxisFrame axis(pass);
    const ChartPalette& colours = pass.palette;
    const int firstDayOfWeek = pass.texts.Region.firstDayOfWeek;
    HourSteps steps = axis.Steps(prevHour);
    HourStep s;
    while (steps.Next(s)) {
        const double x = pass.XC(static_cast<double>(s.Index));
        if (s.Hour % axis.ticks.LabelHours == 0)
            axis.Tick(x, 4, colours.ColGridMajor, axis.lineWidth);
        if (s.Hour != 0)
            continue;
        // Day, then week, then month: a month that starts a week ends in the
        // month's colour.
        axis.Tick(x, 6, colours.ColGridMajor, 2 * axis.lineWidth);
        if (vb::Weekday(s.Time, firstDayOfWeek) == 1)
            axis.Tick(x, 6, colours.ColScale, 2 * axis.lineWidth);
        if (vb::Day(s.Time) == 1)
            axis.Tick(x, 6, colours.ColMonthLine, 2 * axis.lineWidth);
    }
    prevHour = steps.PrevHour();
    axis.DrawTicks();
}

void DrawFooter(RenderPass& pass)
{
    if (!pass.options.PrintFooter || !(pass.setup.FooterLeft || pass.setup.FooterRight))
        return;
    pass.Font("Arial", 5);
    DrawTarget& t = pass.target;
    const FooterInfo& footer = pass.setup.Footer;
    if (pass.setup.FooterLeft) {
        const std::string text = FooterLeftText(footer.PcName, pass.data.ChartFile);
        t.Print(pass.PxX(14), t.ScaleHeight() - t.TextHeight(text) - pass.PxY(2), text, kBlack);
    }
    if (pass.setup.FooterRight) {
        const std::string text = FooterRightText(footer.UserName, footer.Now, pass.texts.Region);
        t.Print(t.ScaleWidth() - t.TextWidth(text) - pass.PxX(10), t.ScaleHeight() - t.TextHeight(text) - pass.PxY(2),
                text, kBlack);
    }
}

} // namespace chart
