// Reading a text's lines a piece at a time: whatever the pieces the source
// hands over, the lines are those of the whole text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data/TextLines.h"

namespace {

// Hands over at most step bytes per read, as a pipe or a slow disk may.
class Trickle final : public data::ByteSource {
public:
    // The Trickle keeps only a view of the bytes, so they must outlive it. Each test keeps them in
    // its case table or a local string.
    Trickle(std::string_view bytes, std::size_t step) : bytes_(bytes), step_(step) {}
    std::optional<std::size_t> Read(char* buffer, std::size_t size) override
    {
        // n is the smallest of the caller's room, the step and what is left, so a read returns 0
        // once every byte has been handed over.
        const std::size_t n = std::min({size, step_, bytes_.size() - pos_});
        std::memcpy(buffer, bytes_.data() + pos_, n);
        pos_ += n;
        return n;
    }
    // Rewinding always succeeds and starts again from the first byte.
    bool Rewind() override
    {
        pos_ = 0;
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t step_;
    std::size_t pos_ = 0;
};

// Lines collects lines until Next fails. It also checks that LineNumber equals the count of lines
// handed out. The default limit of 1000 bytes is above every line in the cases.
std::vector<std::string> Lines(data::ByteSource& source, std::size_t longest = 1000)
{
    data::LineReader reader(source, longest);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line))
        lines.emplace_back(line);
    EXPECT_EQ(reader.LineNumber(), lines.size());
    return lines;
}

// The result starts with the FF FE byte-order mark, then each code unit follows, low byte first:
// 0x00E4 becomes E4 00. Surrogates are copied as they stand, so a lone one survives into the
// bytes.
std::string Utf16Le(std::u16string_view units)
{
    std::string out = "\xFF\xFE";
    for (const char16_t u : units) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

// CR, LF and CR LF each end a line, and a line end at the very end adds no empty line. The UTF-8
// byte-order mark is dropped. UTF-16 comes out as UTF-8, and the lone surrogate becomes the three
// bytes shown before "x".
TEST(TextLines, PiecesOfAnySizeGiveTheLinesOfTheWholeText)
{
    using Lines_ = std::vector<std::string>;
    const struct {
        const char* name;
        std::string bytes;
        Lines_ lines;
    } cases[] = {
        {"mixed line ends", "a\r\nb\nc\rd\r\n\r\ne", Lines_{"a", "b", "c", "d", "", "e"}},
        {"CR LF at the very end", "a\r\nb\r\n", Lines_{"a", "b"}},
        {"CR alone at the very end", "a\r", Lines_{"a"}},
        {"empty", "", Lines_{}},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBFx\ny", Lines_{"x", "y"}},
        {"UTF-16 with a pair and a lone surrogate", Utf16Le(u"\u00e4\r\n\U0001F600\n\xD800x"),
         Lines_{"\xC3\xA4", "\xF0\x9F\x98\x80", "\xEF\xBF\xBDx"}},
    };
    for (const auto& c : cases) {
        // The steps are 1 and 3, which split CR LF pairs, the byte-order marks and multi-byte
        // characters across reads, and 2^24, which hands the whole text over in one read.
        for (const std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 24}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", pieces of " << step);
            Trickle source(c.bytes, step);
            EXPECT_EQ(Lines(source), c.lines);
        }
        SCOPED_TRACE(c.name);
        // The same cases, read from memory, must give the same lines.
        data::MemoryBytes memory(c.bytes);
        EXPECT_EQ(Lines(memory), c.lines);
    }
}

TEST(TextLines, StopsAtAZeroByteAndAtALineTooLong)
{
    // The length 6 is given because the literal holds a zero byte, which would otherwise end the
    // string at "a\nb".
    const std::string withZeroByte("a\nb\0c\n", 6);
    for (const std::size_t step : {std::size_t{1}, std::size_t{1} << 24}) {
        Trickle zero(withZeroByte, step);
        data::LineReader withZero(zero, 100);
        std::string_view line;
        while (withZero.Next(line)) {
        }
        EXPECT_EQ(withZero.WhyStopped(), data::LineReader::Stop::ZeroByte);

        // The middle line is 101 bytes, one above the limit of 100 passed to the reader.
        const std::string longLine = "short\n" + std::string(101, 'x') + "\nafter\n";
        Trickle tooLong(longLine, step);
        data::LineReader reader(tooLong, 100);
        ASSERT_TRUE(reader.Next(line));
        EXPECT_FALSE(reader.Next(line));
        EXPECT_EQ(reader.WhyStopped(), data::LineReader::Stop::LineTooLong);
        // The too-long line is counted, so LineNumber is 2 after only "short" was handed out.
        EXPECT_EQ(reader.LineNumber(), 2u);
    }
}

} // namespace
