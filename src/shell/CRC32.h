#pragma once
// The CRC-32 of IEEE 802.3 (reflected, polynomial 0xEDB88320: the one of
// zlib and PNG), with which the update server states the checksum of a
// download.

#include <cstdint>
#include <span>

namespace CRC32 {

// The reflected polynomial, 0xEDB88320.
std::uint32_t CRC32Poly();
// Builds the byte table; once per process (later calls do nothing).
void CRC32Init();
// The checksum of bytes, going on from start. With the default start the
// result is the standard CRC-32 ("123456789" gives 0xCBF43926); an empty
// array gives NOT start.
std::uint32_t CRC32Calc(std::span<const std::uint8_t> bytes, std::uint32_t start = 0xFFFFFFFFu);

} // namespace CRC32
