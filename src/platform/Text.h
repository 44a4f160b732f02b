#pragma once
// Text helpers. Inside the program text is UTF-8 in std::string; the files
// and wires of the loggers' world are Windows-1252 bytes, converted only at
// the edge with our own table.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// Windows-1252 bytes -> UTF-8. Every byte round-trips: the five unassigned
// bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D map to U+0081 ... .
std::string Cp1252ToUtf8(std::string_view bytes);
// UTF-8 -> Windows-1252 bytes; a character without a Windows-1252 form (or
// an invalid sequence) becomes "?".
std::string Utf8ToCp1252(std::string_view utf8);
bool IsValidUtf8(std::string_view bytes);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);
// One decoded UTF-8 sequence: its code point and byte length.
struct Utf8Char {
    char32_t cp;
    std::size_t length;
};
// The sequence at pos; nothing when the bytes there do not start a
// well-formed sequence (overlong forms, surrogates and code points past
// U+10FFFF are not well-formed).
std::optional<Utf8Char> DecodeUtf8At(std::string_view s, std::size_t pos);
// Bytes of a text file -> UTF-8: UTF-8 when the bytes are valid UTF-8, else
// Windows-1252. A file that starts with a UTF-8 BOM is UTF-8 (the BOM
// dropped); a stray invalid byte in it is read as Windows-1252.
std::string DecodeTextFile(std::string_view bytes);
// Splits at CR LF, LF or CR. A line end at the very end adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);

// Trims blanks (" " only, as Basic's Trim does; tabs stay).
std::string TrimBlanks(std::string_view s);
// The same as a view into s.
std::string_view TrimBlanksView(std::string_view s);
std::string LTrimBlanks(std::string_view s);
std::string RTrimBlanks(std::string_view s);

// A folder name with a "/" at its end; an empty name stays empty.
std::string WithSlash(std::string folder);

// Case mapping and comparison. ASCII and Latin-1 letters (UTF-8) fold, and
// the Windows-1252 letters S/Z with caron, OE and Y with diaeresis; other
// characters (and bytes that are not UTF-8) stay as they are.
std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Basic-style 1-based helpers on bytes, for algorithms that count from 1.
// A start of 0 counts as 1.
// InStr: position (1-based) of needle at or after start, 0 when absent;
// an empty needle yields start (when start <= length + 1).
std::size_t InStr(std::string_view hay, std::string_view needle, std::size_t start = 1);
// InStrRev: last position of needle, 0 when absent (an empty needle yields
// the length).
std::size_t InStrRev(std::string_view hay, std::string_view needle);
// Mid: length characters from 1-based start (all when npos); empty when
// start is beyond the end.
std::string Mid(std::string_view s, std::size_t start, std::size_t length = std::string_view::npos);
std::string Left(std::string_view s, std::size_t length);
std::string Right(std::string_view s, std::size_t length);
// Replaces every occurrence of find (non-empty) by replacement.
std::string Replace(std::string_view s, std::string_view find, std::string_view replacement);
// Left-justified in a field of width bytes: blank-padded or cut. For the
// fixed-width fields of files, pad the Windows-1252 bytes (after
// Utf8ToCp1252), so that a cut never splits a UTF-8 sequence.
std::string PadRight(std::string_view s, std::size_t width);

} // namespace text
