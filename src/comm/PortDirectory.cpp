/*
 * Maps port numbers to device paths and back, using a default ttyUSB scheme plus overrides parsed
 * from comma-separated text. Parse fills the override map once. PathFor, NumberFor and DisplayName
 * only read that map, and each checks the overrides before falling back to the default scheme.
 */
#include "comm/PortDirectory.h"

#include <charconv>
#include <cstdlib>

namespace comm {

namespace {

constexpr std::string_view kUsbPrefix = "/dev/ttyUSB";
constexpr std::string_view kDevPrefix = "/dev/";

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A whole decimal number, nothing else; -1 when the text is not one.
int WholeNumber(std::string_view s)
{
    int value = -1;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars takes a leading minus but not '+' or spaces. Trailing text such as "7x" and
    // numbers outside int's range give -1, while "-3" gives -3, which the callers' range checks
    // reject.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return -1;
    return value;
}

} // namespace

PortDirectory PortDirectory::Parse(std::string_view overrides)
{
    PortDirectory directory;
    while (!overrides.empty()) {
        const std::size_t comma = overrides.find(',');
        const std::string_view entry = overrides.substr(0, comma);
        // Without a comma, the rest is the last entry. "7=/dev/pts/3,8=x" yields "7=/dev/pts/3"
        // and then "8=x". An empty entry from ",," has no '=' and is skipped.
        overrides = comma == std::string_view::npos ? std::string_view() : overrides.substr(comma + 1);
        const std::size_t equals = entry.find('=');
        if (equals == std::string_view::npos)
            continue;
        const int port = WholeNumber(Trim(entry.substr(0, equals)));
        const std::string_view path = Trim(entry.substr(equals + 1));
        // Entries whose port lies outside 1..kMaxPort or whose path trims to empty are dropped.
        if (port >= 1 && port <= kMaxPort && !path.empty())
            directory.overrides_[port] = std::string(path);
    }
    return directory;
}

PortDirectory PortDirectory::FromEnvironment()
{
    const char* value = std::getenv("REZ_COM_PORTS");
    return Parse(value ? value : "");
}

std::string PortDirectory::PathFor(int port) const
{
    if (port < 1 || port > kMaxPort)
        return {};
    if (auto it = overrides_.find(port); it != overrides_.end())
        return it->second;
    // Port 1 gives /dev/ttyUSB0, and port 12 gives /dev/ttyUSB11.
    return std::string(kUsbPrefix) + std::to_string(port - 1);
}

int PortDirectory::NumberFor(std::string_view path) const
{
    // Override paths match exactly and are checked first. If two ports name the same path, the
    // lower number wins, because the map iterates in ascending order.
    for (const auto& [port, overridePath] : overrides_) {
        if (overridePath == path)
            return port;
    }
    if (!path.starts_with(kUsbPrefix))
        return 0;
    const int index = WholeNumber(path.substr(kUsbPrefix.size()));
    // Index kMaxPort would give port 32768, which PathFor rejects.
    if (index < 0 || index >= kMaxPort)
        return 0;
    // Also when the port's device file was moved: discovery names the
    // adapter's tty (a simulator's sysfs shows ttyUSB0 for a pseudo-terminal
    // that REZ_COM_PORTS gives as port 1's device).
    return index + 1;
}

std::string PortDirectory::DisplayName(int port) const
{
    std::string path = PathFor(port);
    // Only a leading "/dev/" is removed, so an override outside /dev is shown as its full path.
    if (path.starts_with(kDevPrefix))
        path.erase(0, kDevPrefix.size());
    return path;
}

} // namespace comm
