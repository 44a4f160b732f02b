#pragma once
// The connected logger as the main window's dialogs see it: who it is and
// the offsets of its device-ID list entry.

#include <QString>
#include <cstdint>

namespace shell {

struct ConnectedLoggerOffsets {
    QString deviceId;
    QString serial;
    std::int16_t tempOffset = 0;  // tenths of a degree Celsius
    std::int16_t humiOffset = 0;  // tenths of a percent of relative humidity
};

// Whether a measurement file whose header names fileDeviceId was recorded by
// the connected logger: both IDs without blanks at either end, compared
// without regard to letter case. An empty ID matches nothing, as it cannot
// tell one logger from another.
inline bool IsLoggersFile(const ConnectedLoggerOffsets& logger, const QString& fileDeviceId)
{
    const QString own = logger.deviceId.trimmed();
    return !own.isEmpty() && own.compare(fileDeviceId.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace shell
