#pragma once
// Measurement files written out by hand, byte for byte, from the file
// layout: the writers must produce exactly these bytes and the reader must
// take exactly these values from them, so the two cannot agree on a wrong
// layout. Readings: 1 Feb 2023 12:00:00 = day 44958.5 (double
// 40E5F3D000000000), 2 Feb 2023 00:00:00 = 44959.0 (40E5F3E000000000);
// 21.5 = single 41AC0000, -0.5 = BF000000, 45.5 = 42360000.

#include <cstdint>
#include <string>
#include <vector>

#include "data/RezFormat.h"
#include "support/TestSupport.h"

namespace reztest {

// "REZ128A:", serial "T5-0001234", device ID "Cellar", offsets -15 / +20,
// readings (44958.5, 21.5, 45) and (44959.0, -0.5, 0).
inline std::string DownloadFileHex()
{
    return "52 45 5A 31 32 38 41 3A 20"                              // magic "REZ128A: "
           "| 54 35 2D 30 30 30 31 32 33 34 20 20 20 20 20 20 20"    // serial, 17 bytes
           "| 49 44 3A 20"                                           // "ID: "
           "| 43 65 6C 6C 61 72 20 20 20 20 20 20 20 20 20 20"       // "Cellar", 48 bytes
           "  20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20"
           "  20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20"
           "| F1 FF | 14 00"                                         // offsets -15, +20
           "| 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // reserved
           "| 00 00 00 00 D0 F3 E5 40 | 00 00 AC 41 | 2D"            // reading 1
           "| 00 00 00 00 E0 F3 E5 40 | 00 00 00 BF | 00";           // reading 2
}

// "REZ128B:", no serial, device ID "Run 7", offsets 0 / 0, zero bytes up to
// byte 128, reading (44958.5, 21.5, 45.5).
inline std::string ImportFileHex()
{
    return "52 45 5A 31 32 38 42 3A 20"                              // magic "REZ128B: "
           "| 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20"    // serial: 17 blanks
           "| 49 44 3A 20"                                           // "ID: "
           "| 52 75 6E 20 37 20 20 20 20 20 20 20 20 20 20 20"       // "Run 7", 48 bytes
           "  20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20"
           "  20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20"
           "| 00 00 | 00 00"                                         // offsets
           "| 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // reserved
           "| 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // 104..127
           "| 00 00 00 00 D0 F3 E5 40 | 00 00 AC 41 | 00 00 36 42";  // reading 1
}

// The old variant: "REZ128: ", serial "A12345" (18 bytes), "ID: ", device
// ID "Lab" (22 bytes), then three 13-byte readings from byte 52.
inline std::string OldFileHex()
{
    return "52 45 5A 31 32 38 3A 20"                                 // magic "REZ128: "
           "| 41 31 32 33 34 35 20 20 20 20 20 20 20 20 20 20 20 20" // serial
           "| 49 44 3A 20"                                           // "ID: "
           "| 4C 61 62 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20"  // "Lab"
           "| 00 00 00 00 D0 F3 E5 40 | 00 00 AC 41 | 2D"
           "| 00 00 00 00 E0 F3 E5 40 | 00 00 00 BF | 00"
           "| 00 00 00 00 E0 F3 E5 40 | 00 00 AC 41 | 64";
}

inline std::string Bytes(const std::string& hex) { return testsupport::FromHex(hex); }

// A reading of a series made for a test.
struct Reading {
    vb::OleDate time;
    float temperature = 20.0f;
    float humidity = 50.0f;
};

// A file of the given variant ("REZ128A:" or "REZ128B:") with these
// readings, made by the library's writer (whose bytes the tests above pin).
inline std::string MakeRezFile(data::RezVariant variant, const std::vector<Reading>& readings,
                               const std::string& deviceID = "Room")
{
    data::RezHeader header;
    header.variant = variant;
    header.Serial = variant == data::RezVariant::REZ128A ? "T5-42" : "";
    header.DeviceID = deviceID;
    std::string file = data::BeginRezFile(header, readings.size());
    for (const Reading& r : readings) {
        if (variant == data::RezVariant::REZ128B)
            data::AppendRezReadingEx(file, r.time, r.temperature, r.humidity);
        else
            data::AppendRezReading(file, r.time, r.temperature, static_cast<std::uint8_t>(r.humidity));
    }
    return file;
}

} // namespace reztest
