/*
 * Checks the text helpers of platform/Text.h by comparing literal inputs with exact results:
 * Windows-1252 to UTF-8 and back, strict UTF-8 validation, choosing how to decode a file's bytes,
 * line splitting, blank trimming, case mapping and one-based substring helpers. The expectations
 * also state the helpers' rules. Positions count from 1 and 0 means not found. Text that cannot be
 * converted becomes a question mark instead of an error.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace text;

TEST(Cp1252, HighControlRangeDecodesToItsCharacters)
{
    // 0x80..0x9F as UTF-8; the five unassigned bytes keep their C1 code point.
    const char* expected[32] = {
        "\u20AC", "\xC2\x81", "\u201A", "\u0192", "\u201E", "\u2026", "\u2020", "\u2021",
        "\u02C6", "\u2030", "\u0160", "\u2039", "\u0152", "\xC2\x8D", "\u017D", "\xC2\x8F",
        "\xC2\x90", "\u2018", "\u2019", "\u201C", "\u201D", "\u2022", "\u2013", "\u2014",
        "\u02DC", "\u2122", "\u0161", "\u203A", "\u0153", "\xC2\x9D", "\u017E", "\u0178",
    };
    // The loop covers all 32 bytes of 0x80..0x9F, so byte - 0x80 runs from 0 to 31 and matches the
    // table's 32 entries; byte 0x80 reads expected[0].
    for (int byte = 0x80; byte <= 0x9F; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        const std::string utf8 = Cp1252ToUtf8(one);
        EXPECT_EQ(utf8, expected[byte - 0x80]) << "byte 0x" << std::hex << byte;
        // Converting back must give the single original byte, so even a byte without a character
        // survives the round trip through its C1 code point.
        EXPECT_EQ(Utf8ToCp1252(utf8), one) << "byte 0x" << std::hex << byte;
    }
}

TEST(Cp1252, EveryByteRoundTrips)
{
    std::string all;
    // Every byte value from 0 to 255 goes into one string, so the round trip below proves the
    // mapping is one to one over the whole byte range.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
    // A byte of the Latin-1 part maps to the code point of the same value, e.g. 0xE4 to U+00E4;
    // "C" is a separate literal because "\xB0C" would be read as one hex escape.
    EXPECT_EQ(Cp1252ToUtf8("M\xE4rz \xB0" "C"), "M\u00E4rz \u00B0C");
}

TEST(Cp1252, UnencodableAndInvalidBecomeQuestionMarks)
{
    // Each character outside Windows-1252 gives one "?", whether it takes three or four UTF-8
    // bytes, not one "?" per byte.
    EXPECT_EQ(Utf8ToCp1252("\u4E2D x \U0001F600"), "? x ?");
    EXPECT_EQ(Utf8ToCp1252("\xC2\x80"), "?");      // U+0080 is not 0x80 (that byte is the euro sign)
    // The literal is split so that "b" is not read as a hex digit of \xFF; a stray byte and a
    // sequence cut off at the end each give a single "?".
    EXPECT_EQ(Utf8ToCp1252("a\xFF" "b\xC3"), "a?b?"); // stray byte, cut-off sequence
}

TEST(Utf8, StrictValidation)
{
    struct Case {
        const char* bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain ASCII", true},
        {"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", true}, // ä € 😀
        {"\xF4\x8F\xBF\xBF", true},                      // U+10FFFF
        {"\xC0\xAF", false},                             // overlong "/"
        {"\xE0\x80\xAF", false},                         // overlong, 3 bytes
        {"\xF0\x80\x80\xAF", false},                     // overlong, 4 bytes
        {"\xED\xA0\x80", false},                         // surrogate D800
        {"\xF4\x90\x80\x80", false},                     // past U+10FFFF
        {"\xC3", false},                                 // cut off
        {"\xE2\x82", false},
        {"\x80", false},                                 // lone continuation
        {"\xFE", false},
    };
    // The bytes are streamed into the failure message, so a failing case shows which input it was.
    for (const Case& c : cases)
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(DecodeTextFile, PicksUtf8OrWindows1252)
{
    // A leading UTF-8 byte order mark is removed before the text is returned.
    EXPECT_EQ(DecodeTextFile("\xEF\xBB\xBF" "Gr\xC3\xBC\xC3\x9F" "e"), "Gr\u00FC\u00DFe"); // BOM dropped
    EXPECT_EQ(DecodeTextFile("Gr\xC3\xBC\xC3\x9F" "e"), "Gr\u00FC\u00DFe");
    // Bytes that are not valid UTF-8 make the whole file read as Windows-1252.
    EXPECT_EQ(DecodeTextFile("Gr\xFC\xDF" "e"), "Gr\u00FC\u00DFe");                      // ANSI file
    // A damaged byte in a BOM file is kept as its Windows-1252 character.
    EXPECT_EQ(DecodeTextFile("\xEF\xBB\xBF\xC3\xA4 \xB0"), "\u00E4 \u00B0");
}

TEST(SplitLines, AllLineEnds)
{
    using Lines = std::vector<std::string>;
    // CR LF, a lone LF and a lone CR each end a line.
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\r\n"), (Lines{"a"}));
    EXPECT_EQ(SplitLines("last without end"), (Lines{"last without end"}));
    // Empty lines between ends are kept; tracing "b\r\r\n": "b" ends at the CR, and an empty line
    // ends at the CR LF, but nothing follows the last end.
    EXPECT_EQ(SplitLines("a\n\nb\r\r\n"), (Lines{"a", "", "b", ""}));
    EXPECT_EQ(SplitLines("\n"), (Lines{""}));
    // "\n" gives one empty line, while the empty string gives none.
    EXPECT_EQ(SplitLines(""), Lines{});
}

TEST(Trim, BlanksOnlyNotTabs)
{
    // Only spaces are trimmed; the tab stops the trim at the right, so it and the space before it
    // stay.
    EXPECT_EQ(TrimBlanks("  a b \t "), "a b \t");
    EXPECT_EQ(LTrimBlanks("  a "), "a ");
    EXPECT_EQ(RTrimBlanks("  a "), "  a");
    EXPECT_EQ(TrimBlanks("   "), "");
}

TEST(CaseMapping, AsciiLatin1AndWindows1252Letters)
{
    // ToUpper maps ASCII, Latin-1 letters and the Windows-1252 letters beyond Latin-1, including ÿ
    // to U+0178; ß and ÷ stay unchanged.
    EXPECT_EQ(ToUpper("montag \u00E4\u00F6\u00FC\u00E9 \u0161\u017E\u0153\u00FF \u00DF \u00F7"),
              "MONTAG \u00C4\u00D6\u00DC\u00C9 \u0160\u017D\u0152\u0178 \u00DF \u00F7");
    EXPECT_EQ(ToLower("M\u00C4RZ \u00D7"), "m\u00E4rz \u00D7");
    // A byte that is not UTF-8 passes unchanged, and the ASCII letter after it is still mapped.
    EXPECT_EQ(ToUpper("\xFF" "a"), "\xFF" "A"); // bytes that are not UTF-8 pass
    EXPECT_TRUE(EqualsNoCase("Deutsch", "DEUTSCH"));
    // The comparison uses the same case mapping, so Ü and ü count as equal.
    EXPECT_TRUE(EqualsNoCase("\u00DCber", "\u00FCBER"));
    EXPECT_FALSE(EqualsNoCase("Deutsch", "Deutsc"));
}

TEST(OneBased, InStrAndInStrRev)
{
    // The match at zero-based index 1 is reported as 2.
    EXPECT_EQ(InStr("abcabc", "bc"), 2u);
    // Starting at 3 skips the first match and finds the one at 5; starting at 6 leaves only "c",
    // so nothing is found.
    EXPECT_EQ(InStr("abcabc", "bc", 3), 5u);
    EXPECT_EQ(InStr("abcabc", "bc", 6), 0u);
    EXPECT_EQ(InStr("abc", "x"), 0u);
    EXPECT_EQ(InStr("abc", "abcd"), 0u);
    // An empty search text is found at the start itself while that start is at most the length
    // plus one (4 for "abc"); 5 lies past that and gives 0.
    EXPECT_EQ(InStr("abc", "", 2), 2u);
    EXPECT_EQ(InStr("abc", "", 4), 4u);
    EXPECT_EQ(InStr("abc", "", 5), 0u);
    // A start of 0 behaves like 1.
    EXPECT_EQ(InStr("abc", "a", 0), 1u);
    EXPECT_EQ(InStr("", "a"), 0u);
    // InStrRev reports the last occurrence, the backslash at position 4, counted from the front.
    EXPECT_EQ(InStrRev("a\\b\\c", "\\"), 4u);
    EXPECT_EQ(InStrRev("abc", "x"), 0u);
    EXPECT_EQ(InStrRev("abc", "abc"), 1u);
}

TEST(OneBased, MidLeftRight)
{
    // Mid takes a one-based start and a length: 2 and 3 give "bcd".
    EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
    EXPECT_EQ(Mid("abcdef", 5), "ef");
    // A length reaching past the end is cut, and a start past the last character gives "".
    EXPECT_EQ(Mid("abcdef", 6, 10), "f");
    EXPECT_EQ(Mid("abcdef", 7), "");
    EXPECT_EQ(Mid("abcdef", 100, 2), "");
    // A start of 0 behaves like 1, and a length of 0 gives "".
    EXPECT_EQ(Mid("abcdef", 0, 2), "ab");
    EXPECT_EQ(Mid("abcdef", 3, 0), "");
    EXPECT_EQ(Left("abc", 2), "ab");
    // Counts above the length return the whole string, for Left and for Right.
    EXPECT_EQ(Left("abc", 9), "abc");
    EXPECT_EQ(Right("abc", 2), "bc");
    EXPECT_EQ(Right("abc", 9), "abc");
    EXPECT_EQ(Right("abc", 0), "");
}

TEST(Edit, ReplaceAndPadRight)
{
    // Every occurrence is replaced, and an empty replacement deletes them.
    EXPECT_EQ(Replace("a&b&&c", "&", ""), "abc");
    // Matches are taken left to right without overlap: "aa" at the front becomes "b" and the last
    // "a" stays.
    EXPECT_EQ(Replace("aaa", "aa", "b"), "ba");
    EXPECT_EQ(Replace("abc", "", "x"), "abc");
    // The inserted text is not searched again, so ".." does not grow further.
    EXPECT_EQ(Replace("x.y", ".", ".."), "x..y");
    // PadRight adds spaces up to exactly the width: 8 characters plus 5 spaces make 13.
    EXPECT_EQ(PadRight("CONNECT:", 13), "CONNECT:     ");
    // Text longer than the width is cut: 21 characters become the first 16.
    EXPECT_EQ(PadRight("a-very-long-user-name", 16), "a-very-long-user");
    EXPECT_EQ(PadRight("", 3), "   ");
}
