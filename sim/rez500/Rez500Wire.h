#pragma once
// When the bytes of the simulated logger's replies arrive at the program.
//
// The logger has one serial line: a reply starts when the request has come
// in over the wire and the previous reply has gone out, and, when pacing is
// on, its bytes follow each other at the line rate of 115200 baud 8N1
// (10 bits a byte, 11520 bytes a second). Without pacing a reply (or each
// piece of a split reply) arrives whole. The queue works from a clock alone,
// so it serves a thread that writes to a pseudo-terminal as well as a port
// inside the process that is read whenever the program looks.

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "platform/Seams.h"

namespace rez500sim {

// The time one byte takes on the line.
inline constexpr std::chrono::nanoseconds kByteTime{86806};

// What the logger does in answer to one request.
struct Reply {
    std::string bytes;
    platform::Millis delay{0};      // before the first byte
    int pieces = 1;                 // the reply in this many parts ...
    platform::Millis pieceGap{0};   // ... with this much silence between them
    bool unplug = false;            // the logger goes away after the bytes
};

class DeliveryQueue {
public:
    explicit DeliveryQueue(bool paced = false) : paced_(paced) {}
    void SetPaced(bool paced) { paced_ = paced; }

    // A reply to a request of requestBytes bytes that arrived at `arrival`.
    void Add(const Reply& reply, platform::MonoTime arrival, std::size_t requestBytes);

    // Bytes that have arrived by `now` and were not taken yet.
    std::size_t CountDue(platform::MonoTime now) const;
    std::string TakeDue(platform::MonoTime now, std::size_t max);
    void DropDue(platform::MonoTime now);
    // The logger has gone away by `now`.
    bool UnplugDue(platform::MonoTime now) const;
    bool Empty() const { return pieces_.empty(); }
    // When the next byte (or the unplug) is due; nullopt when nothing waits.
    std::optional<platform::MonoTime> NextDue() const;

private:
    struct Piece {
        platform::MonoTime start;  // when its first byte starts (paced) or arrives
        std::string bytes;
        std::size_t taken = 0;
        bool unplug = false;
        std::size_t DueAt(platform::MonoTime now, bool paced) const;
        platform::MonoTime End(bool paced) const;
    };
    void Append(Piece piece);

    bool paced_;
    std::deque<Piece> pieces_;
    platform::MonoTime lineFree_{};  // when the line has sent all queued bytes
};

} // namespace rez500sim
