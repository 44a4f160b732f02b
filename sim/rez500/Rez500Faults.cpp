/*
 * Turns fault rule text into a FaultRule. An optional "xTIMES" suffix is cut off first, then the
 * kind name before any "@" is looked up, then a command letter and, for F only, a ":BLOCK" number
 * are read. Any part that does not fit makes the whole text yield nothing.
 */
#include "sim/rez500/Rez500Faults.h"

#include <array>
#include <charconv>
#include <utility>

namespace rez500sim {

namespace {

constexpr std::array<std::pair<std::string_view, FaultKind>, 7> kKinds{{
    {"silent", FaultKind::Silent},
    {"short", FaultKind::Short},
    {"long", FaultKind::Long},
    {"wrongfirst", FaultKind::WrongFirstByte},
    {"late", FaultKind::Late},
    {"split", FaultKind::Split},
    {"unplug", FaultKind::Unplug},
}};

constexpr std::string_view kCommandLetters = "vodaRCITF";

// Accepts only a whole non-negative decimal with nothing after it, so "", "3a" and "-1" all give
// nothing.
std::optional<int> Number(std::string_view text)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<FaultRule> ParseFaultRule(std::string_view text)
{
    FaultRule rule;
    // No kind name and no command letter holds an "x".
    if (const std::size_t x = text.find('x'); x != std::string_view::npos) {
        const auto times = Number(text.substr(x + 1));
        if (!times)
            return std::nullopt;
        rule.times = *times;
        text = text.substr(0, x);
    }
    const std::size_t at = text.find('@');
    const std::string_view kind = text.substr(0, at);
    bool known = false;
    for (const auto& [name, value] : kKinds) {
        if (name == kind) {
            rule.kind = value;
            known = true;
        }
    }
    if (!known)
        return std::nullopt;
    if (at == std::string_view::npos)
        return rule;
    std::string_view target = text.substr(at + 1);
    if (target.empty() || kCommandLetters.find(target[0]) == std::string_view::npos)
        return std::nullopt;
    rule.command = target[0];
    target.remove_prefix(1);
    if (target.empty())
        return rule;
    // Only block requests take a block number, and the colon must follow the letter directly. For
    // "silent@F:3x11": times is 11, leaving "silent@F:3", then kind silent, command F, block 3.
    if (rule.command != 'F' || target[0] != ':')
        return std::nullopt;
    const auto block = Number(target.substr(1));
    if (!block)
        return std::nullopt;
    rule.block = *block;
    return rule;
}

} // namespace rez500sim
