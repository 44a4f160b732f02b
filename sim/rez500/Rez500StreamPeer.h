#pragma once
// The simulated REZ 500 on a port inside the process, for fast tests: no
// thread and no pseudo-terminal; the replies become readable when the clock
// (usually fake time) reaches their arrival, so late replies, pieces and the
// line rate are exact and a 55 s retry sequence runs in microseconds.

#include <memory>
#include <mutex>

#include "comm/SerialStream.h"
#include "sim/rez500/Rez500Model.h"
#include "sim/rez500/Rez500Wire.h"

namespace rez500sim {

class Rez500StreamPeer final : public comm::SerialStreamPeer {
public:
    Rez500StreamPeer(Rez500Config config, const platform::Clock& clock, bool paced = false);

    void HostWrite(std::string_view bytes) override;
    std::size_t HostAvailable() override;
    std::string HostRead(std::size_t max) override;
    void HostDiscard() override;
    bool Connected() override;

    Rez500Model& Model() { return model_; }
    // Pulls the logger out now.
    void Unplug();

private:
    std::mutex mutex_;
    const platform::Clock& clock_;
    Rez500Model model_;
    DeliveryQueue queue_;
    bool unplugged_ = false;
};

} // namespace rez500sim
