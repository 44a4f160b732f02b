#pragma once
// Little-endian integers in byte strings, as the REZ 128 sends and expects
// them. A text shorter than the bytes needed counts its missing bytes as 0.

#include <cstdint>
#include <string>
#include <string_view>

namespace MKxCVx {

// The first two bytes as a signed 16-bit number.
std::int16_t CVI(std::string_view bytes);
// The first four bytes as a signed 32-bit number.
std::int32_t CVL(std::string_view bytes);
// The two bytes of value, low byte first.
std::string MKI(std::int16_t value);

} // namespace MKxCVx
