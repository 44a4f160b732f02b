/*
 * Reads one key's value from INI-style text. FastINI reads the file's bytes, decodes them to UTF-8
 * and passes the text to FindIniValue. FindIniValue scans the lines in order, tracking whether it
 * is inside the wanted section, and returns the value of the first matching line through ValueOf
 * and CutTrailingComment. A missing file and a missing key both give an empty string.
 */
#include "platform/mFastINI.h"

#include "platform/FileIO.h"
#include "platform/Text.h"

namespace mFastINI {

namespace {

bool Contains(std::string_view hay, std::string_view needle)
{
    return hay.find(needle) != std::string_view::npos;
}

bool IsComment(std::string_view line)
{
    // Only blanks are trimmed, so a line that starts with a tab before ";" is not a comment.
    const std::string rest = text::LTrimBlanks(line);
    return !rest.empty() && (rest.front() == ';' || rest.front() == '\'');
}

// Cuts a trailing comment when exactly one of the markers " '" and "' "
// occurs; with both the apostrophes may be quotes that belong to the value.
std::string CutTrailingComment(std::string value)
{
    const auto blankQuote = value.find(" '");
    const auto quoteBlank = value.find("' ");
    const bool a = blankQuote != std::string::npos;
    const bool b = quoteBlank != std::string::npos;
    // For example "C:\Data ' old" holds only " '", so it becomes "C:\Data"; "'a' 'b'" holds both
    // markers and stays whole.
    if (a && !b)
        value.resize(blankQuote);
    else if (b && !a)
        value.resize(quoteBlank);
    return value;
}

std::string ValueOf(std::string_view line)
{
    const auto equals = line.find('=');
    // Without "=" the value starts at the line's first byte, and only one blank is skipped, so
    // "Key=  v" gives " v".
    std::size_t start = equals == std::string_view::npos ? 0 : equals + 1;
    if (start < line.size() && line[start] == ' ')
        ++start;
    return CutTrailingComment(std::string(line.substr(start)));
}

} // namespace

std::string FindIniValue(std::string_view fileText, std::string_view section, std::string_view key)
{
    const std::string header = "[" + text::ToUpper(section) + "]";
    const std::string upperKey = text::ToUpper(key);
    const std::string keyBlank = upperKey + " ";
    const std::string keyEquals = upperKey + "=";
    bool inSection = false;
    for (const std::string& line : text::SplitLines(fileText)) {
        if (IsComment(line))
            continue;
        const std::string upper = text::ToUpper(line);
        // The "=" and "[" tests need no case folding, so they use the raw line; only the header
        // match uses the upper-cased copy.
        if (!Contains(line, "=") && Contains(line, "[")) {
            inSection = Contains(upper, header);
        }
        // Both sides are upper-cased, so the key matches in any letter case.
        if (inSection && (Contains(upper, keyBlank) || Contains(upper, keyEquals)))
            return ValueOf(line);
    }
    return {};
}

std::string FastINI(const std::string& path, std::string_view section, std::string_view key)
{
    const auto bytes = platform::ReadWholeFile(path);
    if (!bytes)
        return {};
    return FindIniValue(text::DecodeTextFile(*bytes), section, key);
}

} // namespace mFastINI
