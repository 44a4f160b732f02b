#pragma once
// The REZ 500 download buffer and the layout of the logger's memory blocks.
//
// A block reply is the letter "F" and 256 data bytes. In mode 0 (temperature)
// a record is 2 bytes, 128 to a block; in mode 1 (temperature and humidity)
// 3 bytes, 85 to a block, and the last data byte is unused. Temperatures are
// tenths of a degree Celsius, high byte first; humidity is one byte of %RH.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Dates.h"

namespace m_REZ500 {

inline constexpr int kBlockReplyBytes = 257;  // "F" + data
inline constexpr int kBlockDataBytes = 256;
inline constexpr int kMemoryBlocks = 2048;

// One decoded reading.
struct T5Record {
    vb::OleDate Time = 0;
    float Temp = 0;  // degrees Celsius
    float Humi = 0;  // %RH; 0 in temperature-only mode
};

// What a download leaves behind, for the logger control to take over.
struct DownloadBuffer {
    std::int32_t T5Blocks = 0;    // number of the last block requested
    std::int32_t T5Block = 0;     // the block being requested
    std::int32_t T5RecCount = 0;  // records to download (the logger's count)
    std::int32_t T5RecNo = 0;     // records decoded so far
    // The records at 0 .. T5RecCount - 1; one spare element at the end.
    std::vector<T5Record> T5Data;
};

int RecordsPerBlock(int mode);   // 128 in mode 0, else 85
int BytesPerRecord(int mode);    // 2 in mode 0, else 3
int DataBytesUsed(int mode);     // 256 in mode 0, else 255
// How many records the memory holds in this mode.
std::int32_t Capacity(int mode);

// Tenths of a degree as a signed 16-bit number: 0x00D7 is 21.5, 0xFFEC is
// -2.0, 0xFED4 is -30.0.
float DecodeTemperature(std::uint8_t high, std::uint8_t low);
// %RH; a byte of 101 or more is no valid humidity and counts as 0.
float DecodeHumidity(std::uint8_t value);

} // namespace m_REZ500
