/*
 * Converts between signed integers and little-endian byte strings, byte 0 being the lowest.
 */
#include "comm/MKxCVx.h"

namespace MKxCVx {

namespace {

std::uint32_t LittleEndian(std::string_view bytes, std::size_t width)
{
    std::uint32_t value = 0;
    // Bytes past the text's end are not read and stay zero: "\x01" with width 2 gives 1.
    for (std::size_t i = 0; i < width && i < bytes.size(); ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return value;
}

} // namespace

std::int16_t CVI(std::string_view bytes)
{
    // Going through uint16_t makes 0xFFFF come out as -1.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(LittleEndian(bytes, 2)));
}

std::int32_t CVL(std::string_view bytes)
{
    return static_cast<std::int32_t>(LittleEndian(bytes, 4));
}

std::string MKI(std::int16_t value)
{
    const auto bits = static_cast<std::uint16_t>(value);
    return {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
}

} // namespace MKxCVx
