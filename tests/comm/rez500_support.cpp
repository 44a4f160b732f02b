/*
 * Builds what the REZ 500 tests share: a fixed example start and logger setup, a StreamRig that
 * attaches a simulated logger to kPort on a fake clock, and a ScriptedPeer that records each
 * command and answers from a table.
 */
#include "rez500_support.h"

#include <chrono>

namespace rez500test {

vb::OleDate ExampleStart()
{
    return vb::DateSerial(2026, 3, 5) + vb::TimeSerial(7, 8, 50);
}

rez500sim::Rez500Config ExampleConfig(int mode, int records)
{
    rez500sim::Rez500Config config;
    config.mode = mode;
    config.intervalCode = 0;
    config.records = records;
    config.startDate = ExampleStart();
    return config;
}

// The fake clock starts at a fixed moment, and the simulated logger is attached to kPort so that
// t5 can open it there.
StreamRig::StreamRig(const rez500sim::Rez500Config& config, bool paced)
    : time(vb::DateSerial(2026, 4, 1) + vb::TimeSerial(12, 0, 0)),
      peer(std::make_shared<rez500sim::Rez500StreamPeer>(config, time, paced)), t5(time.Services(), &opener)
{
    opener.Attach(kPort, peer);
}

int StreamRig::CountRequests(char letter)
{
    int count = 0;
    for (const std::string& request : Model().Requests())
        count += !request.empty() && request.back() == letter;
    return count;
}

double StreamRig::ElapsedSeconds() const
{
    return std::chrono::duration<double>(time.Elapsed()).count();
}

void ScriptedPeer::HostWrite(std::string_view bytes)
{
    for (char c : bytes) {
        partial_ += c;
        // Only the letters A to Z and a to z end a command, while digits, dots and spaces gather
        // in partial_, so "2I" or a whole clock setting is kept as one request and answered only
        // if listed.
        if (c >= 'A' && c <= 'z' && !(c >= '[' && c <= '`')) {
            requests.push_back(partial_);
            if (auto it = answers.find(partial_); it != answers.end())
                pending_ += it->second;
            partial_.clear();
        }
    }
}

std::string ScriptedPeer::HostRead(std::size_t max)
{
    std::string out = pending_.substr(0, max);
    pending_.erase(0, out.size());
    return out;
}

} // namespace rez500test
