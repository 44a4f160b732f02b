/*
 * Tests the Basic-style number helpers in vb: Val parsing, CInt and CLng rounding with saturation,
 * Int and Fix, Format with numeric patterns, and NumberText's shortest text. Most tests are tables
 * of input and expected output checked in one loop, with the input echoed in the failure message.
 * One test switches the C numeric locale to a German one, when that locale is installed, to show
 * that the text does not follow it. The last test feeds 2000 pseudo-random patterns to Format and
 * only checks that the output length stays bounded.
 */
#include "platform/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

using namespace vb;

TEST(Val, ClassicBasicParsing)
{
    struct Case {
        const char* text;
        double value;
    };
    // Val skips blanks, tabs and LF between digits ("\t4\n2" gives 42), but CR ends the number
    // ("\r5" gives 0). It stops at the first character that cannot continue a number, so "1.2.3"
    // gives 1.2 and "1,5" gives 1, and d is an exponent marker like E. &H with up to four digits
    // is read as signed 16-bit (&HFFFF is -1), longer hex as 32-bit (&H10000 is 65536, &HFFFFFFFF
    // is -1), and &O or a bare & means octal.
    const Case cases[] = {
        {" 1 2 . 5", 12.5}, {"12abc", 12},     {"-3.5E2", -350},  {"2.5d-1", 0.25},
        {"1e", 1},          {"1E+", 1},        {"+7", 7},         {"- 7", -7},
        {".5", 0.5},        {"5.", 5},         {"1.2.3", 1.2},    {"1,5", 1},
        {"\t4\n2", 42},     {"\r5", 0},        {"", 0},           {".", 0},
        {"-", 0},           {"abc", 0},        {"&HFF", 255},     {"&hff", 255},
        {"&H7FFF", 32767},  {"&HFFFF", -1},    {"&H10000", 65536}, {"&HFFFFFFFF", -1},
        {"&O17", 15},       {"&17", 15},       {"&H", 0},         {"&HG", 0},
        {"1e-400", 0},      {"0.001e3", 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Val(c.text), c.value) << '"' << c.text << '"';
    // Overflow gives infinity rather than an error. 0.01e311 is 1e309, which is past the double
    // range even though the exponent 311 alone is not.
    EXPECT_EQ(Val("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(Val("-1e400"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(Val("0.01e311"), std::numeric_limits<double>::infinity());
}

TEST(CInt, RoundsHalfToEvenAndSaturates)
{
    struct Case {
        double value;
        int expected;
    };
    // CInt rounds an exact .5 to the even neighbour (2.5 to 2, 3.5 to 4) and clamps to
    // -32768..32767 instead of wrapping. For example 32767.5 rounds to 32768 and is clamped to
    // 32767.
    const Case cases[] = {
        {0.5, 0},   {1.5, 2},   {2.5, 2},   {3.5, 4},     {-0.5, 0},       {-1.5, -2},     {-2.5, -2},
        {2.4999, 2}, {2.5001, 3}, {32767.4, 32767}, {32767.5, 32767}, {1e9, 32767}, {-32768.5, -32768},
        {-1e300, -32768},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CInt(c.value), c.expected) << c.value;
    // NaN gives 0 and infinity gives the upper limit; CLng below clamps to the 32-bit range in the
    // same way.
    EXPECT_EQ(CInt(std::nan("")), 0);
    EXPECT_EQ(CInt(std::numeric_limits<double>::infinity()), 32767);
    EXPECT_EQ(CLng(2.5), 2);
    EXPECT_EQ(CLng(-3.5), -4);
    EXPECT_EQ(CLng(3e9), 2147483647);
    EXPECT_EQ(CLng(-3e9), -2147483647 - 1);
    EXPECT_EQ(CLng(std::nan("")), 0);
}

TEST(IntFix, FloorAndTruncate)
{
    // Int rounds toward minus infinity and Fix toward zero, so they differ only for negative
    // values that are not whole.
    EXPECT_EQ(Int(-1.5), -2);
    EXPECT_EQ(Fix(-1.5), -1);
    EXPECT_EQ(Int(1.9), 1);
    EXPECT_EQ(Fix(1.9), 1);
}

TEST(Format, NumericPatterns)
{
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    };
    // In a pattern, 0 forces a digit, # is an optional digit, % multiplies by 100, a comma turns
    // on thousands grouping, and quoted or backslash-escaped characters are copied literally. The
    // minus sign goes before literal text, so -2.5 gives "-(2.5)". Rounding works on the decimal
    // value, so 1.005 gives 1.01 even though its binary value lies below.
    const Case cases[] = {
        {0.05, "0.0", "0.1"},      // half away from zero on the decimal digits
        {0.15, "0.0", "0.2"},      // 0.1499999... in binary, 0.15 to Basic
        {2.5, "0", "3"},           {-2.5, "0", "-3"},
        {-1.25, "0.0", "-1.3"},    {-0.04, "0.0", "0.0"}, // no "-0.0"
        {23.456, "#0.0", "23.5"},  {0.456, "#0.0", "0.5"},
        {0.456, "#.0", ".5"},      {7, "00", "07"},       {123, "00", "123"},
        {9.96, "0.0", "10.0"},     {99.5, "#0", "100"},
        {12.5, "##0.0", "12.5"},   {0.1234, "##0.0%", "12.3%"}, {0.5, "#0%", "50%"},
        {1.005, "0.00", "1.01"},   {1.5, "0.0#", "1.5"},  {1.257, "0.0#", "1.26"},
        {0, "###,###,###,###", "0"}, // Basic writes nothing here
        {262144, "###,###,###,###", "262,144"},
        {1234567890123.0, "###,###,###,###", "1,234,567,890,123"},
        {999.9, "#,##0", "1,000"}, {-1234.5, "#,##0.0", "-1,234.5"},
        {-2.5, "\"(\"0.0\")\"", "-(2.5)"}, {3, "0 \\h", "3 h"},
        {1e20, "0", "100000000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.value, c.pattern), c.expected) << c.value << " with " << c.pattern;
}

TEST(Format, SeparatorsAndLocaleIndependence)
{
    // The third argument is the decimal mark and the fourth is the group mark, as "-1.234,6"
    // shows. An empty pattern gives the plain number text, with the decimal mark swapped when one
    // is given.
    EXPECT_EQ(Format(-1234.56, "#,##0.0", ',', '.'), "-1.234,6");
    EXPECT_EQ(Format(2.5, ""), "2.5");
    EXPECT_EQ(Format(2.5, "", ','), "2,5");
    // The C locale of a German desktop must not leak into the text.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
        // This branch runs only when setlocale found the locale. The locale is set back to "C"
        // inside it so that later tests are unaffected.
        EXPECT_EQ(Format(12.25, "0.00"), "12.25");
        EXPECT_EQ(NumberText(0.5), "0.5");
        EXPECT_DOUBLE_EQ(Val("1.5"), 1.5);
        std::setlocale(LC_NUMERIC, "C");
    }
}

TEST(NumberText, ShortestRoundTrip)
{
    struct Case {
        double value;
        const char* expected;
    };
    // Fixed notation is used from 0.0001 up to 15 integer digits, and outside that range E
    // notation with a signed exponent of at least two digits. Negative zero prints as "0", and a
    // float widened to double, which is not exactly 23.4, still prints as 23.4.
    const Case cases[] = {
        {1.5, "1.5"},    {-0.25, "-0.25"}, {100, "100"},   {0, "0"},
        {-0.0, "0"},     {0.1, "0.1"},     {0.0001, "0.0001"}, {0.00001, "1E-05"},
        {1e15, "1E+15"}, {123456789012345, "123456789012345"}, {-2.5e-10, "-2.5E-10"},
        {static_cast<double>(23.4f), "23.4"}, // a single keeps its short form
        {45292.5, "45292.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberText(c.value), c.expected) << c.value;
    // 0.1 + 0.2 is not 0.3 in binary, so a match here shows that NumberText writes enough digits
    // for Val to rebuild the same double.
    EXPECT_DOUBLE_EQ(Val(NumberText(0.1 + 0.2)), 0.1 + 0.2);
}

TEST(Format, AnyPatternAndValueIsSafe)
{
    // The alphabet mixes pattern characters with two letters, so that malformed patterns are
    // produced too.
    const std::string alphabet = "0#.,%\"\\;E+- ab";
    const double values[] = {0, -0.5, 1e308, -1e-308, 123456.789, std::nan(""),
                             std::numeric_limits<double>::infinity()};
    // A fixed seed makes the 2000 patterns identical on every run. Each pattern is seed % 10
    // characters long (0 to 9), and each character is picked from bits 16 and up of a linear
    // congruential step.
    unsigned seed = 4711;
    for (int i = 0; i < 2000; ++i) {
        std::string pattern;
        for (int n = static_cast<int>(seed % 10); n > 0; --n) {
            seed = seed * 1103515245u + 12345u;
            pattern += alphabet[(seed >> 16) % alphabet.size()];
        }
        // An extra step between patterns keeps the next pattern's length from being tied to the
        // last character chosen.
        seed = seed * 1103515245u + 12345u;
        // Values cycle through the seven entries, so every value, including NaN and infinity,
        // meets many patterns.
        const double value = values[i % std::size(values)];
        const std::string text = Format(value, pattern);
        EXPECT_LE(text.size(), 500 + pattern.size()) << pattern; // 1e308 has 309 digits
    }
}
