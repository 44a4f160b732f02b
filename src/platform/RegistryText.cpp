#include "platform/RegistryText.h"

#include <cstdio>
#include <span>
#include <vector>

#include "platform/Text.h"

namespace platform {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kOldHeader = "REGEDIT4";
constexpr std::string_view kUserRoot = "HKEY_CURRENT_USER";
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

// ---- UTF-8 <-> UTF-16LE, lossless for bytes that are not UTF-8 ----------

// The code point of the UTF-8 sequence at s[i] and its length; length 0 when
// the bytes there are no valid sequence (overlong forms and surrogates
// included).
std::pair<char32_t, std::size_t> DecodeUtf8At(std::string_view s, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t code = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, smallest = 0x10000;
    } else {
        return {0, 0};
    }
    if (s.size() - i < length)
        return {0, 0};
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80)
            return {0, 0};
        code = (code << 6) | (next & 0x3F);
    }
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {0, 0};
    return {code, length};
}

void AppendUnit(RegBytes& out, char32_t unit)
{
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

// The text as the registry stores a REG_SZ: UTF-16LE with a terminating zero.
RegBytes ToUtf16Data(std::string_view text)
{
    RegBytes out;
    for (std::size_t i = 0; i < text.size();) {
        const auto [code, length] = DecodeUtf8At(text, i);
        if (length == 0) {
            AppendUnit(out, 0xDC00 + static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            AppendUnit(out, 0xD800 + ((code - 0x10000) >> 10));
            AppendUnit(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            AppendUnit(out, code);
        }
        i += length;
    }
    AppendUnit(out, 0);
    return out;
}

// UTF-16LE bytes as text, up to the first zero character: a REG_SZ's data,
// or the whole of a file the registry editor exported.
std::string FromUtf16Data(std::span<const std::uint8_t> data)
{
    std::vector<char32_t> units;
    units.reserve(data.size() / 2);
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const char32_t unit = data[i] | (char32_t{data[i + 1]} << 8);
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    std::string text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            ::text::AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            text += static_cast<char>(unit - 0xDC00);  // a byte that was not UTF-8
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            ::text::AppendUtf8(text, 0xFFFD);
        } else {
            ::text::AppendUtf8(text, unit);
        }
    }
    return text;
}

// True when the text can stand between quotes on one line.
bool FitsQuoted(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\r' || text[i] == '\n')
            return false;
        const std::size_t length = DecodeUtf8At(text, i).second;
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// ---- writing ------------------------------------------------------------

std::string Quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

std::string HexList(const RegBytes& bytes)
{
    std::string out;
    char digits[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(digits, sizeof digits, i == 0 ? "%02x" : ",%02x", bytes[i]);
        out += digits;
    }
    return out;
}

std::string DataText(const StoredValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value.data))
        return FitsQuoted(*text) ? Quoted(*text) : "hex(1):" + HexList(ToUtf16Data(*text));
    if (const auto* number = std::get_if<std::int32_t>(&value.data)) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "dword:%08x", static_cast<std::uint32_t>(*number));
        return digits;
    }
    const RegBytes empty;
    const auto* bytes = std::get_if<RegBytes>(&value.data);
    const RegBytes& data = bytes ? *bytes : empty;
    if (value.type == REG_BINARY)
        return "hex:" + HexList(data);
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(value.type));
    return prefix + HexList(data);
}

// ---- reading ------------------------------------------------------------

std::string_view TrimSpace(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && text::EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The number written by 1 to 8 hex digits.
std::optional<std::uint32_t> HexNumber(std::string_view digits)
{
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t number = 0;
    for (const char c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return std::nullopt;
        number = (number << 4) | static_cast<std::uint32_t>(digit);
    }
    return number;
}

std::optional<RegBytes> HexBytes(std::string_view list)
{
    RegBytes bytes;
    list = TrimSpace(list);
    while (!list.empty()) {
        const auto comma = list.find(',');
        const auto number = HexNumber(TrimSpace(list.substr(0, comma)));
        if (!number || *number > 0xFF)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(*number));
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return bytes;
}

// Reads a quoted text at the start of s (which starts with '"') and removes
// it from s. Only \\ and \" are escapes; any other backslash stands for
// itself.
std::optional<std::string> TakeQuoted(std::string_view& s)
{
    std::string out;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"'))
            ++i;
        out += s[i];
    }
    return std::nullopt;
}

// The value of a hex(type) or hex list in the form this program keeps.
std::optional<StoredValue> HexValue(std::uint32_t type, std::string_view list)
{
    auto bytes = HexBytes(list);
    if (!bytes)
        return std::nullopt;
    if (type == REG_SZ)
        return StoredValue{REG_SZ, FromUtf16Data(*bytes)};
    if (type == REG_DWORD && bytes->size() == 4) {
        const std::uint32_t number = (*bytes)[0] | ((*bytes)[1] << 8) | ((*bytes)[2] << 16)
                                     | (std::uint32_t{(*bytes)[3]} << 24);
        return StoredValue{REG_DWORD, static_cast<std::int32_t>(number)};
    }
    return StoredValue{type, std::move(*bytes)};
}

std::optional<StoredValue> ParseData(std::string_view data)
{
    if (!data.empty() && data.front() == '"') {
        auto text = TakeQuoted(data);
        if (!text || !TrimSpace(data).empty())
            return std::nullopt;
        return ToStoredValue(*text);
    }
    if (StartsWithNoCase(data, "dword:")) {
        const auto number = HexNumber(TrimSpace(data.substr(6)));
        if (!number)
            return std::nullopt;
        return StoredValue{REG_DWORD, static_cast<std::int32_t>(*number)};
    }
    if (StartsWithNoCase(data, "hex:"))
        return HexValue(REG_BINARY, data.substr(4));
    if (StartsWithNoCase(data, "hex(")) {
        const auto close = data.find("):");
        const auto type = close == std::string_view::npos ? std::nullopt : HexNumber(data.substr(4, close - 4));
        if (!type)
            return std::nullopt;
        return HexValue(*type, data.substr(close + 2));
    }
    return std::nullopt;  // includes "-", which deletes a value in an import
}

struct ValueLine {
    std::string name;
    StoredValue value;
};

std::optional<ValueLine> ParseValueLine(std::string_view line)
{
    ValueLine parsed;
    if (line.front() == '@') {
        line.remove_prefix(1);
    } else {
        auto name = TakeQuoted(line);
        if (!name)
            return std::nullopt;
        parsed.name = std::move(*name);
    }
    line = TrimSpace(line);
    if (line.empty() || line.front() != '=')
        return std::nullopt;
    auto value = ParseData(TrimSpace(line.substr(1)));
    if (!value)
        return std::nullopt;
    parsed.value = std::move(*value);
    return parsed;
}

// A "[...]" line: the key its values go to, one whose values are skipped
// on purpose, or a line that is not a key line at all.
struct KeyLine {
    enum class Kind { Placed, Skipped, Damaged };
    Kind kind = Kind::Damaged;
    std::string path;  // Placed: below the user's root
};

// The key of a "[...]" line, created in the tree. Another root's key and a
// deletion ("[-...]", as an import may hold) are skipped; a line cut before
// its "]", an unknown root or a bad name is damage.
KeyLine ParseKeyLine(std::string_view line, RegistryTree& tree)
{
    const auto close = line.rfind(']');
    if (close == std::string_view::npos || close < 2)
        return {};
    if (line[1] == '-')
        return {KeyLine::Kind::Skipped, {}};
    const std::string_view inside = line.substr(1, close - 1);
    const auto slash = inside.find('\\');
    const RootKey root = RootKeyByName(inside.substr(0, slash));
    if (root != RootKey::CurrentUser)
        return {root == RootKey::None ? KeyLine::Kind::Damaged : KeyLine::Kind::Skipped, {}};
    std::string keyPath(slash == std::string_view::npos ? std::string_view() : inside.substr(slash + 1));
    if (!tree.CreateKey(keyPath))
        return {};
    return {KeyLine::Kind::Placed, std::move(keyPath)};
}

// A value line that deletes its value in an import ("name"=-): nothing to
// keep, and no damage.
bool IsDeletion(std::string_view line)
{
    const auto equals = line.rfind('=');
    return equals != std::string_view::npos && TrimSpace(line.substr(equals + 1)) == "-";
}

// The file's text as UTF-8. The registry editor writes its exports as
// UTF-16LE with a byte order mark; "REGEDIT4" exports are in the Windows
// code page (Windows-1252 here); this program writes UTF-8, with or without
// a mark.
std::string TextOfFile(std::string_view bytes)
{
    if (bytes.starts_with(kUtf16LeBom)) {
        bytes.remove_prefix(kUtf16LeBom.size());
        return FromUtf16Data({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    }
    if (bytes.starts_with(kBom))
        return std::string(bytes.substr(kBom.size()));
    const std::string_view firstLine = bytes.substr(0, bytes.find_first_of("\r\n"));
    if (TrimSpace(firstLine) == kOldHeader)
        return text::Cp1252ToUtf8(bytes);
    return std::string(bytes);
}

} // namespace

std::optional<RegistryTree> ParseRegistryText(std::string_view bytes, std::size_t* firstDamagedLine)
{
    if (firstDamagedLine)
        *firstDamagedLine = 0;
    const std::vector<std::string> lines = text::SplitLines(TextOfFile(bytes));
    RegistryTree tree;
    if (lines.empty())
        return tree;
    const std::string_view header = TrimSpace(lines.front());
    if (header != kHeader && header != kOldHeader)
        return std::nullopt;

    const auto damaged = [firstDamagedLine](std::size_t index) {
        if (firstDamagedLine && *firstDamagedLine == 0)
            *firstDamagedLine = index + 1;
    };
    KeyLine key;  // where value lines go: none before the first key line
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::size_t first = i;
        std::string line(TrimSpace(lines[i]));
        // A long hex list goes on over lines that end with a backslash.
        while (!line.empty() && line.back() == '\\' && i + 1 < lines.size()) {
            line.pop_back();
            line += TrimSpace(lines[++i]);
        }
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            key = ParseKeyLine(line, tree);
            if (key.kind == KeyLine::Kind::Damaged)
                damaged(first);
        } else if (line.front() != '"' && line.front() != '@') {
            damaged(first);
        } else if (key.kind == KeyLine::Kind::Placed) {
            if (auto value = ParseValueLine(line))
                tree.WriteStored(key.path, value->name, std::move(value->value));
            else if (!IsDeletion(line))
                damaged(first);
        } else if (key.kind == KeyLine::Kind::Damaged) {
            damaged(first);  // a value whose key line is lost
        }
    }
    return tree;
}

std::string FormatRegistryText(const RegistryTree& tree)
{
    std::string out(kHeader);
    out += "\n\n";
    for (const auto& [upper, key] : tree.keys()) {
        out += '[';
        out += kUserRoot;
        if (!key.path.empty())
            out += '\\' + key.path;
        out += "]\n";
        for (const RegistryTree::Value& value : key.values) {
            out += value.name.empty() ? std::string("@") : Quoted(value.name);
            out += '=';
            out += DataText(value.value);
            out += '\n';
        }
        out += '\n';
    }
    return out;
}

} // namespace platform
