#pragma once
// Test rigs for the REZ 500 code: the protocol object wired to the simulated
// logger through a port inside the process, on fake time, and a scripted
// device that answers whatever a test tells it to.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comm/SerialStream.h"
#include "comm/clsREZ500.h"
#include "platform/FakeTime.h"
#include "sim/rez500/Rez500StreamPeer.h"

namespace rez500test {

inline constexpr int kPort = 3;
// 5 March 2026 07:08:50, a start on a whole ten seconds.
vb::OleDate ExampleStart();
rez500sim::Rez500Config ExampleConfig(int mode = 1, int records = 2000);

// clsREZ500 talking to the simulated logger on port kPort, on fake time.
struct StreamRig {
    explicit StreamRig(const rez500sim::Rez500Config& config = ExampleConfig(), bool paced = false);
    rez500sim::Rez500Model& Model() { return peer->Model(); }
    // Requests the logger received whose command letter is `letter`.
    int CountRequests(char letter);
    double ElapsedSeconds() const;

    platform::FakeTime time;
    comm::StreamOpener opener;
    std::shared_ptr<rez500sim::Rez500StreamPeer> peer;
    comm::clsREZ500 t5;
};

// A device that answers each complete request (up to its command letter)
// from a table, at once; unknown requests get no answer.
class ScriptedPeer final : public comm::SerialStreamPeer {
public:
    std::map<std::string, std::string> answers;
    std::vector<std::string> requests;
    bool connected = true;

    void HostWrite(std::string_view bytes) override;
    std::size_t HostAvailable() override { return pending_.size(); }
    std::string HostRead(std::size_t max) override;
    void HostDiscard() override { pending_.clear(); }
    bool Connected() override { return connected; }
    // Bytes that arrive without a request (a late reply, line noise).
    void Inject(const std::string& bytes) { pending_ += bytes; }

private:
    std::string partial_;
    std::string pending_;
};

} // namespace rez500test
