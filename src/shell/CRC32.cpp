/*
 * Computes a table-driven reflected CRC-32. The 256-entry table is built on first use and shared
 * from then on. CRC32Calc folds in one byte per table lookup and inverts the register at the end.
 */
#include "shell/CRC32.h"

#include <array>

namespace CRC32 {

namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;

using Table = std::array<std::uint32_t, 256>;

Table BuildTable()
{
    Table table{};
    // Each entry is its index shifted through eight bits, with the polynomial XORed in whenever a
    // set low bit drops out.
    for (std::uint32_t n = 0; n < table.size(); ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) ? (c >> 1) ^ kPolynomial : c >> 1;
        table[n] = c;
    }
    return table;
}

const Table& TheTable()
{
    static const Table table = BuildTable();  // built once, thread-safe
    return table;
}

} // namespace

std::uint32_t CRC32Poly()
{
    return kPolynomial;
}

void CRC32Init()
{
    TheTable();
}

std::uint32_t CRC32Calc(std::span<const std::uint8_t> bytes, std::uint32_t start)
{
    const Table& table = TheTable();
    std::uint32_t c = start;
    for (const std::uint8_t b : bytes)
        c = table[(b ^ c) & 0xFFu] ^ (c >> 8);
    // To continue over a later chunk, pass the bitwise NOT of this result as start.
    return ~c;
}

} // namespace CRC32
