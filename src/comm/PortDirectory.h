#pragma once
// Serial port numbers and the device files behind them.
//
// The program keeps the numbered ports its users know from the loggers'
// world (port 1, 2, ...), and Linux names devices by path. Port n is
// /dev/ttyUSB(n-1) unless the environment variable REZ_COM_PORTS names
// another path for it: "7=/dev/pts/3,8=/dev/ttyACM0" (simulators, unusual
// adapters). Discovery and opening both go through this one mapping, so the
// port a scan reports is the port that opens.

#include <map>
#include <string>
#include <string_view>

namespace comm {

class PortDirectory {
public:
    // Port numbers are 16-bit in the program's interfaces.
    static constexpr int kMaxPort = 32767;

    PortDirectory() = default;
    // Entries "n=path" separated by ","; malformed entries are skipped, a
    // later entry for the same number wins.
    static PortDirectory Parse(std::string_view overrides);
    // The mapping of this process: REZ_COM_PORTS as it is set right now.
    static PortDirectory FromEnvironment();

    // The device path of port n; empty for n < 1 or n > kMaxPort.
    std::string PathFor(int port) const;
    // The port number of a device path: the port an override names it for,
    // else n for /dev/ttyUSB(n-1); 0 when no port maps to it.
    int NumberFor(std::string_view path) const;
    // How the port is shown to a person: the device name without "/dev/"
    // ("ttyUSB0", "pts/3"); empty when the port has no path.
    std::string DisplayName(int port) const;

private:
    std::map<int, std::string> overrides_;
};

} // namespace comm
