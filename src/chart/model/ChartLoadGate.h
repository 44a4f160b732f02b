#pragma once
// A gate that a chart's load passes at every step it reports, for tests
// that need a load to be at a certain stage: while the test keeps the gate
// closed, a load that comes to it waits there until the gate opens or the
// load is cancelled (its chart closed). "Still loading" is then a state the
// test made, not a guess about how fast the machine is. The program sets no
// gate, and a load without one passes its steps at once.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace chart {

// The stages of a load, in their order: an import (CSV files and
// workbooks only), then the reading of the measurement file and the
// calculation of its days.
enum class LoadPhase { Importing, Reading, Calculating };

class ChartLoadGate {
public:
    // Loads wait at their next step: at any step, or only at the steps of
    // phase when one is given (the steps of the other stages pass, so a
    // load held at an earlier stage goes on to that one).
    void Close(std::optional<LoadPhase> phase = std::nullopt);
    // Every load waiting goes on, and later steps pass.
    void Open();
    // Waits until a load waits at a step the gate is closed for: true;
    // false when limit passed first (the limit only ends a test that
    // hangs).
    bool WaitUntilHeld(std::chrono::milliseconds limit = std::chrono::seconds(60));

    // The load's side: a step of phase was reported. Returns when the gate
    // is open for it or cancelled is set (after Wake).
    void Pass(LoadPhase phase, const std::atomic<bool>& cancelled);
    // A load was cancelled: it stops waiting.
    void Wake();

private:
    bool ClosedFor(LoadPhase phase) const;
    bool Held() const;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;                    // guarded by mutex_, like the rest
    std::optional<LoadPhase> phase_;         // closed only for this stage
    std::array<int, 3> waiting_{};           // loads waiting, by stage
};

} // namespace chart
