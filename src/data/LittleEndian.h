#pragma once
// Little-endian fields of the program's binary files, written and read byte
// by byte, so that the layout never depends on the machine's byte order or on
// how a compiler packs a struct.

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace data::le {

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4, "IEEE single needed");
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8, "IEEE double needed");

template <class Unsigned>
void PutUnsigned(std::string& out, Unsigned value)
{
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i)
        out.push_back(static_cast<char>(static_cast<std::uint8_t>(value >> (8 * i))));
}

// Reads sizeof(Unsigned) bytes at p; the caller has checked the bounds.
template <class Unsigned>
Unsigned GetUnsigned(const char* p)
{
    Unsigned value = 0;
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i)
        value |= static_cast<Unsigned>(static_cast<std::uint8_t>(p[i])) << (8 * i);
    return value;
}

inline void PutInt16(std::string& out, std::int16_t v) { PutUnsigned(out, static_cast<std::uint16_t>(v)); }
inline void PutSingle(std::string& out, float v) { PutUnsigned(out, std::bit_cast<std::uint32_t>(v)); }
inline void PutDouble(std::string& out, double v) { PutUnsigned(out, std::bit_cast<std::uint64_t>(v)); }

inline std::int16_t GetInt16(const char* p) { return static_cast<std::int16_t>(GetUnsigned<std::uint16_t>(p)); }
inline float GetSingle(const char* p) { return std::bit_cast<float>(GetUnsigned<std::uint32_t>(p)); }
inline double GetDouble(const char* p) { return std::bit_cast<double>(GetUnsigned<std::uint64_t>(p)); }

// Overwrites two bytes at offset of bytes (which must be long enough).
inline void PatchInt16(std::string& bytes, std::size_t offset, std::int16_t v)
{
    const auto u = static_cast<std::uint16_t>(v);
    bytes[offset] = static_cast<char>(static_cast<std::uint8_t>(u));
    bytes[offset + 1] = static_cast<char>(static_cast<std::uint8_t>(u >> 8));
}

} // namespace data::le
