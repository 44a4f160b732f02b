#include "comm/m_REZ500.h"

namespace m_REZ500 {

int RecordsPerBlock(int mode)
{
    return mode == 0 ? 128 : 85;
}

int BytesPerRecord(int mode)
{
    return mode == 0 ? 2 : 3;
}

int DataBytesUsed(int mode)
{
    return RecordsPerBlock(mode) * BytesPerRecord(mode);
}

std::int32_t Capacity(int mode)
{
    return kMemoryBlocks * RecordsPerBlock(mode);
}

float DecodeTemperature(std::uint8_t high, std::uint8_t low)
{
    // Two's complement over the whole 16 bits: values below -25.6 degrees
    // have high bytes under 255 and are just as negative.
    const auto tenths = static_cast<std::int16_t>(static_cast<std::uint16_t>(high << 8 | low));
    return static_cast<float>(tenths / 10.0);
}

float DecodeHumidity(std::uint8_t value)
{
    return value >= 101 ? 0.0f : static_cast<float>(value);
}

} // namespace m_REZ500
