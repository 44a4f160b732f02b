#pragma once
// Faults the simulated REZ 500 can be told to make, each for the requests
// that match a rule: no reply, a block one byte short or long, a wrong first
// byte, a reply that comes late or in pieces, or the logger pulled out.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Seams.h"

namespace rez500sim {

enum class FaultKind {
    Silent,          // no reply at all
    Short,           // one byte less (a block of 256 bytes)
    Long,            // one byte more (a block of 258 bytes)
    WrongFirstByte,  // the first byte changed ("f" instead of "F")
    Late,            // the reply comes after FaultTiming::late
    Split,           // the reply comes in pieces with gaps
    Unplug,          // the logger goes away instead of replying
};

struct FaultRule {
    FaultKind kind = FaultKind::Silent;
    char command = 0;  // the request's command letter; 0 for any request
    int block = -1;    // for block requests: the block number; -1 for any
    int times = -1;    // how many matching requests it hits; -1 for all
};

struct FaultTiming {
    platform::Millis late{3000};
    int splitPieces = 3;
    platform::Millis splitGap{5};
};

// "KIND[@CMD[:BLOCK]][xTIMES]", for example "silent@F:3x11" (block 3 gets
// no reply eleven times), "late@a", "unplug@F:100", "split". KIND is one of
// silent, short, long, wrongfirst, late, split, unplug.
std::optional<FaultRule> ParseFaultRule(std::string_view text);

} // namespace rez500sim
