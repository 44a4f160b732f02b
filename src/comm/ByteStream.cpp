/*
 * ReadUnit fills a buffer the caller keeps across calls until complete reports a whole unit's
 * length, then moves that unit out.
 */
#include "comm/ByteStream.h"

namespace comm {

const char* IoStatusText(IoStatus status)
{
    switch (status) {
    case IoStatus::Ok: return "ok";
    case IoStatus::Timeout: return "no answer in time";
    case IoStatus::Gone: return "the device is gone";
    case IoStatus::Error: return "input/output error";
    }
    return "?";
}

IoStatus ReadUnit(ByteStream& stream, const platform::Clock& clock, std::string& buffer, std::string& unit,
                  platform::Millis timeout, const std::function<std::size_t(std::string_view)>& complete)
{
    // One deadline for the whole unit: each Read gets only the time that is left.
    const platform::MonoTime deadline = clock.Monotonic() + timeout;
    for (;;) {
        // Checked before any read, so leftover bytes may finish a unit without reading: buffer
        // "AB;C" with length 3 gives unit "AB;" and leaves "C".
        if (const std::size_t length = complete(buffer); length > 0) {
            unit.assign(buffer, 0, length);
            buffer.erase(0, length);
            return IoStatus::Ok;
        }
        const auto left = std::chrono::duration_cast<platform::Millis>(deadline - clock.Monotonic());
        if (left.count() <= 0)
            return IoStatus::Timeout;
        const IoStatus status = stream.Read(buffer, 4096, left);
        // A Timeout from Read loops back to the deadline test.
        if (status != IoStatus::Ok && status != IoStatus::Timeout)
            return status;
    }
}

} // namespace comm
