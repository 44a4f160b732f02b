// The hold count of the main window's timers: every operation gives back
// only its own hold, so after any sequence of operations the count is 0.

#include <gtest/gtest.h>
#include <vector>

#include "shell/HoldCount.h"

using shell::HoldCount;
using shell::TimerHold;

namespace {

TEST(HoldCountTest, NestedAndOverlappingHoldsEndAtZero)
{
    std::vector<bool> changes;
    HoldCount count([&](bool held) { changes.push_back(held); });
    {
        TimerHold download = count.Take();
        TimerHold drawing = count.Take();
        EXPECT_EQ(count.Count(), 2);
        download.Release();  // ends first, while the drawing still runs
        EXPECT_EQ(count.Count(), 1);
        download.Release();  // a second release gives back nothing more
        EXPECT_EQ(count.Count(), 1);
        TimerHold import = count.Take();
        TimerHold moved = std::move(import);
        EXPECT_FALSE(import.IsHeld());
        EXPECT_EQ(count.Count(), 2);
        moved = count.Take();  // the old hold of moved is given back
        EXPECT_EQ(count.Count(), 2);
    }
    EXPECT_EQ(count.Count(), 0);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST(HoldCountTest, AHoldOutlivingItsCountReleasesNothing)
{
    TimerHold late;
    {
        HoldCount count;
        late = count.Take();
        EXPECT_TRUE(late.IsHeld());
    }
    EXPECT_FALSE(late.IsHeld());
    late.Release();  // no crash, nothing to give back
}

} // namespace
