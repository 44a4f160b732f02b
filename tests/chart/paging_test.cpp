// The arithmetic of the date lists, the Day/Week/Month boxes and the
// scroll bar, as tables.

#include <gtest/gtest.h>

#include "chart/model/ChartDocument.h"
#include "chart/model/ChartPaging.h"
#include "chart_fixture_support.h"

#include <functional>

namespace {

using chart::CheckInterval;
using chart::DaySelection;
using chart::IntervalCheck;
using chart::PagingBox;
using chart::ScrollSettings;

vb::OleDate Day(int year, int month, int day)
{
    return vb::DateSerial(year, month, day);
}

// Holds one row of the span table: span is how many days past start the view made by that box
// still reaches, so a Day box gives 0 and a Week box gives 6.
struct SpanCase {
    const char* name;
    PagingBox box;
    vb::OleDate start;
    int span;
};

TEST(Paging, SpanOfEachBox)
{
    // The Month rows cross month ends of every length. From 31 January 2023 the span is 27, ending
    // on 27 February. The century rows check the leap-year rule: 1900 is common, 2000 is leap.
    const SpanCase cases[] = {
        {"day", PagingBox::Day, Day(2023, 5, 17), 0},
        {"week", PagingBox::Week, Day(2023, 5, 17), 6},
        {"month from 15 March", PagingBox::Month, Day(2023, 3, 15), 30},
        {"month from 31 January, common year", PagingBox::Month, Day(2023, 1, 31), 27},
        {"month from 31 January, leap year", PagingBox::Month, Day(2024, 1, 31), 28},
        {"month from 30 January, leap year", PagingBox::Month, Day(2024, 1, 30), 29},
        {"month from 29 February", PagingBox::Month, Day(2024, 2, 29), 28},
        {"month from 31 March ends on 30 April", PagingBox::Month, Day(2023, 3, 31), 29},
        {"month over the new year", PagingBox::Month, Day(2023, 12, 31), 30},
        {"month from 28 February, common year", PagingBox::Month, Day(2023, 2, 28), 27},
        {"century year 1900 is common", PagingBox::Month, Day(1900, 1, 31), 27},
        {"century year 2000 is leap", PagingBox::Month, Day(2000, 1, 31), 28},
    };
    for (const SpanCase& c : cases)
        EXPECT_EQ(chart::PagingSpan(c.box, c.start), c.span) << c.name;
}

struct CheckCase {
    const char* name;
    DaySelection days;
    int count;
    PagingBox box;
    vb::OleDate startDay;
    // Each row feeds CheckInterval a selection of list indexes, the number of days in the file,
    // the ticked box and the calendar date of the start day.
    IntervalCheck expected;  // days, then min, max, large, small, value
};

TEST(Paging, IntervalCheckTable)
{
    const vb::OleDate anyDay = Day(2023, 5, 17);
    // Worked example for the first row: four days of ten gives Max = 10 - 4 = 6, so the bar's last
    // position shows days 6 to 9. Large is the view's length 4 and Value is the start 2. Paging
    // rows give Max = count - 1 and Large = the box's full length, even where the view is clipped
    // at the last entry.
    const CheckCase cases[] = {
        // Free range: the bar's last position still fits the view's length.
        {"free, four days of ten", {2, 5}, 10, PagingBox::None, anyDay, {{2, 5}, {0, 6, 4, 1, 2}}},
        {"free, whole file", {0, 9}, 10, PagingBox::None, anyDay, {{0, 9}, {0, 0, 10, 1, 0}}},
        {"free, one day at the end", {9, 9}, 10, PagingBox::None, anyDay, {{9, 9}, {0, 9, 1, 1, 9}}},
        {"free, end before start counts as one day", {5, 2}, 10, PagingBox::None, anyDay, {{5, 2}, {0, 9, 1, 1, 5}}},
        // Paging: the end follows the start.
        {"day", {4, 7}, 10, PagingBox::Day, anyDay, {{4, 4}, {0, 9, 1, 1, 4}}},
        {"week in the middle", {1, 1}, 10, PagingBox::Week, anyDay, {{1, 7}, {0, 9, 7, 1, 1}}},
        {"week three before the last shows four days", {6, 6}, 10, PagingBox::Week, anyDay, {{6, 9}, {0, 9, 7, 1, 6}}},
        {"week six before the last ends on it", {3, 3}, 10, PagingBox::Week, anyDay, {{3, 9}, {0, 9, 7, 1, 3}}},
        {"week five before the last shows six days", {4, 4}, 10, PagingBox::Week, anyDay, {{4, 9}, {0, 9, 7, 1, 4}}},
        {"month from 31 January covers 28 entries", {0, 0}, 60, PagingBox::Month, Day(2023, 1, 31),
         {{0, 27}, {0, 59, 28, 1, 0}}},
        {"month from 31 January in a leap year covers 29", {0, 0}, 60, PagingBox::Month, Day(2024, 1, 31),
         {{0, 28}, {0, 59, 29, 1, 0}}},
        {"month from 15 March covers 31 entries", {2, 2}, 60, PagingBox::Month, Day(2023, 3, 15),
         {{2, 32}, {0, 59, 31, 1, 2}}},
        {"month past the last day ends there", {50, 50}, 60, PagingBox::Month, Day(2023, 3, 15),
         {{50, 59}, {0, 59, 31, 1, 50}}},
        // A file with one day: the bar stays at 0 in every mode.
        {"one day, free", {0, 0}, 1, PagingBox::None, anyDay, {{0, 0}, {0, 0, 1, 1, 0}}},
        {"one day, week", {0, 0}, 1, PagingBox::Week, anyDay, {{0, 0}, {0, 0, 7, 1, 0}}},
        {"one day, month", {0, 0}, 1, PagingBox::Month, Day(2023, 3, 15), {{0, 0}, {0, 0, 31, 1, 0}}},
        // Indexes outside the list (an empty selection) are pulled into it.
        {"no selection yet", {-1, -1}, 5, PagingBox::None, anyDay, {{0, 0}, {0, 4, 1, 1, 0}}},
    };
    for (const CheckCase& c : cases) {
        // Only Days and Scroll are compared, so these two fields make up the whole of the check.
        const IntervalCheck got = CheckInterval(c.days, c.count, c.box, c.startDay);
        EXPECT_EQ(got.Days, c.expected.Days) << c.name;
        EXPECT_EQ(got.Scroll, c.expected.Scroll) << c.name;
    }
}

// ScrollFreeRange takes the bar position as the new start and keeps the selection's length. It
// clips the end at count - 1 and pulls a negative position up to 0.
TEST(Paging, FreeRangeScrollKeepsTheLength)
{
    const DaySelection fourDays{0, 3};
    // A large step moves the view by its own length.
    EXPECT_EQ(chart::ScrollFreeRange(4, fourDays, 10), (DaySelection{4, 7}));
    // The bar's last position shows the last days at the same length.
    const int last = CheckInterval(fourDays, 10, PagingBox::None, 0).Scroll.Max;
    EXPECT_EQ(chart::ScrollFreeRange(last, fourDays, 10), (DaySelection{6, 9}));
    // Beyond it the end is cut at the last entry.
    EXPECT_EQ(chart::ScrollFreeRange(8, fourDays, 10), (DaySelection{8, 9}));
    EXPECT_EQ(chart::ScrollFreeRange(-3, fourDays, 10), (DaySelection{0, 3}));
}

TEST(Paging, ShowAllAndTheRedrawMemory)
{
    // AllDays(n) spans index 0 to n - 1, so one day gives {0, 0}.
    EXPECT_EQ(chart::AllDays(12), (DaySelection{0, 11}));
    EXPECT_EQ(chart::AllDays(1), (DaySelection{0, 0}));

    // Changed answers true only when the selection differs from the last one it saw, and it then
    // remembers it. It starts at {0, 0}, matching a freshly opened chart.
    chart::ViewMemory memory;
    EXPECT_FALSE(memory.Changed({0, 0})) << "both indexes are 0 when the chart opens";
    EXPECT_TRUE(memory.Changed({0, 4}));
    EXPECT_FALSE(memory.Changed({0, 4})) << "checking twice redraws at most once";
    EXPECT_TRUE(memory.Changed({1, 4}));
}

// The chart document, without any window: the person's steps on a file of
// ten days, what each does to the view (whole after each, by itself) and
// whether it asks for a drawing.
TEST(Paging, TheChartDocumentFollowsThePersonsSteps)
{
    chart::ChartDocument doc;
    // With no data loaded, ShowAll asks for no drawing and View is empty.
    EXPECT_FALSE(doc.ShowAll()) << "no file, nothing to draw";
    EXPECT_FALSE(doc.View());
    // 240 hourly readings from 26 January 2026 make exactly ten calendar days.
    doc.SetData(charttest::MakeChart(charttest::Series(vb::DateSerial(2026, 1, 26), 3600, 10 * 24,
                                                       [](std::size_t) { return std::pair{20.0F, 50.0F}; })));
    ASSERT_EQ(doc.DayCount(), 10);
    EXPECT_EQ(doc.Days(), (DaySelection{0, 9})) << "the whole file in view";
    // SetData has already put all ten days in view, so ShowAll finds nothing new to draw.
    EXPECT_FALSE(doc.ShowAll()) << "the same days again draw nothing";

    struct Step {
        const char* name;
        // act returns whether the step asks for a drawing. days is the whole view expected after
        // it.
        std::function<bool(chart::ChartDocument&)> act;
        DaySelection days;
        bool draws;
    };
    // The steps share one document and run in order, so each one starts from the view the one
    // before left. For example, unticking Week keeps {6, 9}, and the free scroll to 2 then keeps
    // that length of four, giving {2, 5}.
    const Step steps[] = {
        {"Week ticked", [](auto& d) { return d.TickBox(PagingBox::Week, true); }, {0, 6}, true},
        {"scrolled by one", [](auto& d) { return d.ScrollTo(1); }, {1, 7}, true},
        {"scrolled near the end", [](auto& d) { return d.ScrollTo(6); }, {6, 9}, true},
        {"Week unticked: the view stays", [](auto& d) { return d.TickBox(PagingBox::Week, false); }, {6, 9}, false},
        {"a free scroll keeps the length", [](auto& d) { return d.ScrollTo(2); }, {2, 5}, true},
        {"the end before the start", [](auto& d) { return d.SelectEnd(1); }, {2, 2}, true},
        {"Show all", [](auto& d) { return d.ShowAll(); }, {0, 9}, true},
        {"a range dragged past the end", [](auto& d) { return d.Select({7, 12}); }, {7, 9}, true},
        {"the same start again", [](auto& d) { return d.SelectStart(7); }, {7, 9}, false},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(step.act(doc), step.draws) << step.name;
        EXPECT_EQ(doc.Days(), step.days) << step.name;
        // In every step the scroll bar's value follows the view's first index.
        EXPECT_EQ(doc.Scroll().Value, step.days.Start) << step.name;
    }
    EXPECT_EQ(doc.Box(), PagingBox::None);
    const std::optional<chart::ChartView> view = doc.View();
    ASSERT_TRUE(view);
    // The last view starts at index 7, and 26 January plus seven days is 2 February.
    EXPECT_EQ(view->ViewStart, vb::DateSerial(2026, 2, 2));
}

} // namespace
