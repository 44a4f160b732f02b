/*
 * Builds and reads language-file lines. LangFileLine pads or cuts a key to kLangKeyWidth
 * characters and appends the bar-separated fields. LanguageFileBytes sorts lines under a header
 * and converts them to Windows-1252. LangTable answers key look-ups on decoded lines. Widths and
 * cuts count UTF-8 characters by skipping continuation bytes, so a multi-byte character is never
 * split.
 */
#include "shell/LanguageFile.h"

#include <algorithm>

#include "platform/Text.h"

namespace shell {

namespace {

bool IsContinuationByte(char c)
{
    // Continuation bytes have the form 10xxxxxx; every other byte starts a character.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Byte length of the first `count` characters of UTF-8 text (all of it when
// it has fewer).
std::size_t BytesOfCharacters(std::string_view utf8, std::size_t count)
{
    std::size_t pos = 0;
    // Each step passes one lead byte and its continuations: for "ä[" with count 1 the result is 2.
    for (std::size_t n = 0; n < count && pos < utf8.size(); ++n) {
        ++pos;
        while (pos < utf8.size() && IsContinuationByte(utf8[pos]))
            ++pos;
    }
    return pos;
}

std::size_t CharacterCount(std::string_view utf8)
{
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return !IsContinuationByte(c); }));
}

// The text without its last character (a whole UTF-8 sequence).
std::string_view WithoutLastCharacter(std::string_view utf8)
{
    if (utf8.empty())
        return utf8;
    std::size_t end = utf8.size() - 1;
    // Steps back over continuation bytes to the lead byte: "ab|" loses its "|", and text ending in
    // "é" loses both bytes.
    while (end > 0 && IsContinuationByte(utf8[end]))
        --end;
    return utf8.substr(0, end);
}

} // namespace

std::string LangFileLine(std::string_view key, std::string_view caption, std::string_view tooltip)
{
    std::string line(key.substr(0, BytesOfCharacters(key, kLangKeyWidth)));
    // Padding counts characters, not bytes: "[Main.cbClear5]" has 15, so 9 blanks follow, and a
    // key cut to 24 gets none.
    line.append(kLangKeyWidth - std::min(kLangKeyWidth, CharacterCount(line)), ' ');
    line += '|';
    line += caption;
    line += '|';
    line += tooltip;
    line += '|';
    return line;
}

std::string EnglishHeaderLine()
{
    return LangFileLine("[ObjectName]", "Caption", "ToolTip");
}

std::string GermanHeaderLine()
{
    return LangFileLine("[ObjektName]", "Bezeichnung", "ToolTip");
}

std::string LanguageFileBytes(std::string_view headerLine, std::vector<std::string> lines)
{
    // UTF-8 byte order is code-point order, which is the order of the
    // characters' codes.
    std::sort(lines.begin(), lines.end());
    std::string text(headerLine);
    text += "\r\n";
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text::Utf8ToCp1252(text);
}

std::vector<std::string> LanguageFileLines(std::string_view bytes)
{
    return text::SplitLines(text::DecodeTextFile(bytes));
}

LangTable::LangTable(std::vector<std::string> lines) : lines_(std::move(lines))
{
    // lowered_ runs parallel to lines_, index for index, so a match found in the lower-cased copy
    // is returned from the original line.
    lowered_.reserve(lines_.size());
    for (const std::string& line : lines_)
        lowered_.push_back(text::ToLower(line));
}

std::string LangTable::LangItem(std::string_view line) const
{
    const std::size_t open = line.find('[');
    if (open == std::string_view::npos)
        return {};
    const std::size_t close = line.find(']', open + 1);
    if (close == std::string_view::npos)
        return {};
    // The key keeps its brackets, so "[Main.mn]" does not match inside "[main.mnfile.01]".
    const std::string key = text::ToLower(line.substr(open, close - open + 1));

    for (std::size_t k = 0; k < lines_.size(); ++k) {
        // A linear scan in which the first line holding the key anywhere wins, the header
        // included.
        if (lowered_[k].find(key) == std::string::npos)
            continue;
        const std::string_view found = lines_[k];
        const std::size_t pipe = found.find('|');
        if (pipe == std::string_view::npos)
            continue;
        return std::string(WithoutLastCharacter(found.substr(pipe + 1)));
    }
    return {};
}

} // namespace shell
