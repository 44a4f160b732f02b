/*
 * Text helpers over UTF-8 strings: conversion to and from Windows-1252, a strict UTF-8 decoder,
 * loading text files of unknown encoding, line splitting, space trimming, case mapping limited to
 * Latin-1 and the Windows-1252 letters, and substring functions that count from 1. Positions and
 * lengths count bytes, not characters. Every UTF-8 decode goes through DecodeUtf8At, so a sequence
 * it refuses is handled in one of three ways, depending on the caller: copied through, replaced,
 * or read as Windows-1252.
 */
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace text {

namespace {

// Code points of the Windows-1252 bytes 0x80..0x9F. The five bytes that the
// code page leaves unassigned keep their C1 code point so they round-trip.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t Cp1252ToCodePoint(unsigned char byte)
{
    // Outside 0x80..0x9F a byte equals its code point; byte 0x80 + i takes table entry i.
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

std::optional<unsigned char> CodePointToCp1252(char32_t cp)
{
    // Code points that stand for themselves come straight back, and the rest are searched in the
    // table. Anything else, U+0100 for one, has no byte.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<unsigned char>(cp);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == cp)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

} // namespace

void AppendUtf8(std::string& out, char32_t cp)
{
    // The byte count follows the code point's range. For example, U+00E9 takes two bytes: 0xC0 |
    // (0xE9 >> 6) = 0xC3 and 0x80 | (0xE9 & 0x3F) = 0xA9.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::optional<Utf8Char> DecodeUtf8At(std::string_view s, std::size_t pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // pos must lie inside s, because the lead byte is read without a check.
    const unsigned char lead = byte(pos);
    if (lead < 0x80)
        return Utf8Char{lead, 1};
    std::size_t length = 0;
    char32_t cp = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    // Leads 0x80..0xC1 and 0xF5..0xFF fall to the refusal below. These are continuation bytes,
    // two-byte forms that could only hold ASCII, and starts past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;  // overlong
        if (lead == 0xED) high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;  // overlong
        if (lead == 0xF4) high = 0x8F; // past U+10FFFF
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of s is refused instead of being read past it.
    if (pos + length > s.size())
        return std::nullopt;
    // Only the second byte has the narrowed range; later bytes take 0x80..0xBF. For C3 A9, cp
    // starts at 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char b = byte(pos + i);
        const unsigned char lo = i == 1 ? low : 0x80;
        const unsigned char hi = i == 1 ? high : 0xBF;
        if (b < lo || b > hi)
            return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    return Utf8Char{cp, length};
}

namespace {

// UTF-8 where it is well-formed; a stray byte is read as Windows-1252, so
// nothing of a damaged file is dropped.
std::string DecodeUtf8Leniently(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        // Well-formed sequences are copied byte for byte. A refused byte is read as Windows-1252
        // and re-encoded, so a lone 0xE9 at the end becomes C3 A9.
        if (const auto ch = DecodeUtf8At(bytes, pos)) {
            out.append(bytes.substr(pos, ch->length));
            pos += ch->length;
        } else {
            AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(bytes[pos])));
            ++pos;
        }
    }
    return out;
}

// Upper/lower pairs beyond ASCII: Latin-1 letters and the letters that
// Windows-1252 adds in 0x80..0x9F.
constexpr std::array<std::pair<char32_t, char32_t>, 4> kExtraCasePairs = {{
    {0x0160, 0x0161}, {0x017D, 0x017E}, {0x0152, 0x0153}, {0x0178, 0x00FF},
}};

char32_t UpperOf(char32_t cp)
{
    if (cp >= 'a' && cp <= 'z')
        return cp - 0x20;
    // Latin-1 small letters sit 0x20 above their capitals, and 0xF7, the division sign, has no
    // pair. 0xFF is outside this range, so its capital comes from the pair table.
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)
        return cp - 0x20;
    for (const auto& [upper, lower] : kExtraCasePairs)
        if (cp == lower)
            return upper;
    return cp;
}

char32_t LowerOf(char32_t cp)
{
    if (cp >= 'A' && cp <= 'Z')
        return cp + 0x20;
    // This mirrors UpperOf, with 0xD7, the multiplication sign, left out. 0xDF lies in neither
    // range and stays as it is both ways.
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)
        return cp + 0x20;
    for (const auto& [upper, lower] : kExtraCasePairs)
        if (cp == upper)
            return lower;
    return cp;
}

// Maps each well-formed character; other bytes pass unchanged.
template <typename Map>
std::string MapCase(std::string_view s, Map map)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) {
        if (const auto ch = DecodeUtf8At(s, pos)) {
            AppendUtf8(out, map(ch->cp));
            pos += ch->length;
        } else {
            // Bytes that do not decode are copied unchanged, so mapping case drops nothing from a
            // damaged string.
            out += s[pos++];
        }
    }
    return out;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Length of the run of ASCII bytes at pos: most text is ASCII, and such a
// run is the same in UTF-8 and Windows-1252.
std::size_t AsciiRun(std::string_view s, std::size_t pos)
{
    std::size_t end = pos;
    while (end < s.size() && static_cast<unsigned char>(s[end]) < 0x80)
        ++end;
    return end - pos;
}

} // namespace

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    // Each non-ASCII byte grows to two or three bytes; the extra eighth is only a first guess at
    // that growth.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t ascii = AsciiRun(bytes, pos);
        out.append(bytes.substr(pos, ascii));
        pos += ascii;
        // Only when the ASCII run stopped before the end is there a byte to convert; "caf\xE9"
        // gives "caf", then C3 A9.
        if (pos < bytes.size())
            AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(bytes[pos++])));
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t ascii = AsciiRun(utf8, pos);
        if (ascii > 0) {
            out.append(utf8.substr(pos, ascii));
            pos += ascii;
            continue;
        }
        // A byte that does not decode costs one '?' and one byte of input. A well-formed character
        // outside the code page costs one '?' for its whole sequence.
        const auto ch = DecodeUtf8At(utf8, pos);
        if (!ch) {
            out += '?';
            ++pos;
            continue;
        }
        const auto byte = CodePointToCp1252(ch->cp);
        out += byte ? static_cast<char>(*byte) : '?';
        pos += ch->length;
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes)
{
    for (std::size_t pos = 0; pos < bytes.size();) {
        pos += AsciiRun(bytes, pos);
        // ASCII runs are skipped in bulk, so empty or all-ASCII input is valid.
        if (pos == bytes.size())
            break;
        const auto ch = DecodeUtf8At(bytes, pos);
        if (!ch)
            return false;
        pos += ch->length;
    }
    return true;
}

std::string DecodeTextFile(std::string_view bytes)
{
    // A byte order mark settles on UTF-8 even when broken bytes follow. Those are read leniently,
    // and the mark itself is dropped.
    if (bytes.starts_with(kBom))
        return DecodeUtf8Leniently(bytes.substr(kBom.size()));
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    // Without a mark, one ill-formed sequence anywhere makes the whole file read as Windows-1252,
    // so well-formed UTF-8 elsewhere in it is converted byte by byte too.
    return Cp1252ToUtf8(bytes);
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    // One slot per LF plus one fits the usual endings; text with CR-only endings just makes the
    // vector grow.
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t start = 0;
    // CR, LF and CRLF each end a line, and a final terminator adds no empty line. So "a\r\n\nb\n"
    // gives "a", "" and "b", and empty text gives no lines.
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

std::string TrimBlanks(std::string_view s)
{
    return std::string(TrimBlanksView(s));
}

std::string_view TrimBlanksView(std::string_view s)
{
    // Only spaces count as blanks, so tabs and line ends stay. When a non-space exists,
    // find_last_not_of finds one too, so the length is at least 1.
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string LTrimBlanks(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

std::string RTrimBlanks(std::string_view s)
{
    const std::size_t last = s.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

std::string ToUpper(std::string_view s)
{
    return MapCase(s, UpperOf);
}

std::string ToLower(std::string_view s)
{
    return MapCase(s, LowerOf);
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // Both sides go through ToLower, so ill-formed bytes must match exactly.
    return ToLower(a) == ToLower(b);
}

std::size_t InStr(std::string_view hay, std::string_view needle, std::size_t start)
{
    // start counts from 1, and 0 acts as 1; the result is 1-based, with 0 for no match.
    // InStr("abcabc", "c", 4) searches from index 3 and gives 6, and a start past the end gives 0.
    const std::size_t from = std::max<std::size_t>(start, 1) - 1;
    if (from > hay.size())
        return 0;
    const std::size_t found = hay.find(needle, from);
    return found == std::string_view::npos ? 0 : found + 1;
}

std::size_t InStrRev(std::string_view hay, std::string_view needle)
{
    // An empty needle gives the length of hay; otherwise the result is the last match, so "a/b/c"
    // with "/" gives 4.
    if (needle.empty())
        return hay.size();
    const std::size_t found = hay.rfind(needle);
    return found == std::string_view::npos ? 0 : found + 1;
}

std::string Mid(std::string_view s, std::size_t start, std::size_t length)
{
    // The start works as in InStr, and substr cuts a length that runs past the end. Mid("hello",
    // 2, 3) is "ell" and Mid("hi", 2, 9) is "i".
    const std::size_t from = std::max<std::size_t>(start, 1) - 1;
    if (from >= s.size())
        return {};
    return std::string(s.substr(from, length));
}

std::string Left(std::string_view s, std::size_t length)
{
    return std::string(s.substr(0, length));
}

std::string Right(std::string_view s, std::size_t length)
{
    // A length longer than s gives all of s.
    return std::string(s.substr(s.size() - std::min(length, s.size())));
}

std::string Replace(std::string_view s, std::string_view find, std::string_view replacement)
{
    // An empty find would match at every position without moving pos, so s comes back as it is.
    if (find.empty())
        return std::string(s);
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    // Matches do not overlap, and the search goes on after each replaced match, so the replacement
    // is never searched; Replace("aaa", "aa", "b") gives "ba".
    for (std::size_t hit; (hit = s.find(find, pos)) != std::string_view::npos; pos = hit + find.size()) {
        out.append(s.substr(pos, hit - pos));
        out.append(replacement);
    }
    out.append(s.substr(pos));
    return out;
}

std::string PadRight(std::string_view s, std::size_t width)
{
    // This cuts as well as pads: ("abcdef", 3) gives "abc", and ("ab", 4) gives "ab" and two
    // spaces.
    std::string out(s.substr(0, width));
    out.resize(width, ' ');
    return out;
}

std::string WithSlash(std::string folder)
{
    // An empty folder stays empty instead of becoming "/".
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace text
