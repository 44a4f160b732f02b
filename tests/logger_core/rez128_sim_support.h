#pragma once
// A simulated REZ 128 behind the simulated FTDI chip, on fake time, as the
// REZ 128 conversation reaches it.

#include <gtest/gtest.h>

#include <memory>

#include "logger/core/Rez128Conversation.h"
#include "platform/FakeTime.h"
#include "sim/rez128/SimFtdiBackend.h"

namespace rez128test {

inline vb::OleDate At(int y, int mo, int d, int h, int mi, int s)
{
    return vb::DateSerial(y, mo, d) + vb::TimeSerial(h, mi, s);
}

class SimulatedRez128 : public ::testing::Test {
protected:
    platform::FakeTime time{At(2026, 12, 6, 15, 20, 7)};
    std::shared_ptr<sim::rez128::Rez128Model> model = std::make_shared<sim::rez128::Rez128Model>(time);
    sim::rez128::SimFtdiBackend backend{model, time, time};
    logger::rez128::Rez128Port port{time, time, &backend};
};

} // namespace rez128test
