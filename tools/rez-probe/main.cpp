// rez-probe: for people with a real logger. It lists the CP210x USB serial
// adapters as Linux shows them, then asks each REZ 500 (or the port named on
// the command line) the four questions the program asks ("v" version, "o"
// mode, interval and clock, "d" record count and start, "a" recording?),
// and prints each reply raw and as the program decodes it. Then the REZ 128
// part (Rez128Probe.cpp) does the same for a REZ 128 behind its FTDI chip.
// It only asks: it never sends a command that changes the logger.
//
// The simulators were written from the same description as the program; only
// a real logger can show whether that description fits it.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

#include "comm/Cp210xSysfs.h"
#include "comm/LoopTime.h"
#include "comm/PortDirectory.h"
#include "comm/SerialTermios.h"
#include "comm/clsREZ500.h"
#include "platform/Dates.h"
#include "platform/Text.h"
#include "Rez128Probe.h"

namespace {

struct Options {
    std::optional<int> port;
    std::string device;  // a device file instead of a port number
    bool all = false;    // probe every CP210x adapter, not only "REZ500" ones
    bool rez500 = true;
    bool rez128 = true;
};

void Usage(std::FILE* out)
{
    std::fprintf(out,
                 "usage: rez-probe [--rez500 | --rez128] [--port N | --device PATH] [--all]\n"
                 "  Lists the CP210x adapters and asks each REZ 500 among them (product name\n"
                 "  containing \"REZ500\") for its version, settings, clock, record count and\n"
                 "  recording state; then lists the FTDI devices and asks the REZ 128 for its\n"
                 "  version (\"V\"), reading count (\"A\") and status (\"Z\"). Read-only:\n"
                 "  nothing on a logger is changed.\n"
                 "  --rez500       only the REZ 500 part;  --rez128  only the REZ 128 part\n"
                 "  --port N       ask the REZ 500 on port N (/dev/ttyUSB(N-1), or REZ_COM_PORTS)\n"
                 "  --device PATH  ask the REZ 500 on this device file (e.g. /dev/ttyUSB0)\n"
                 "  --all          ask every CP210x adapter, whatever its product name\n");
}

std::optional<Options> Parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            options.port = std::atoi(argv[++i]);
        } else if (arg == "--device" && i + 1 < argc) {
            options.device = argv[++i];
        } else if (arg == "--all") {
            options.all = true;
        } else if (arg == "--rez500") {
            options.rez128 = false;
        } else if (arg == "--rez128") {
            options.rez500 = false;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

std::string DateText(vb::OleDate date)
{
    return vb::FormatDate(date, "yyyy-mm-dd hh:nn:ss", vb::RegionalFormat::English());
}

// The reply with control bytes shown as <CR>, <LF> or <xx>.
std::string Printable(std::string_view reply)
{
    std::string out;
    for (unsigned char c : reply) {
        if (c == '\r')
            out += "<CR>";
        else if (c == '\n')
            out += "<LF>";
        else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void ListAdapters(const comm::Cp210xSysfs& sysfs)
{
    std::printf("CP210x driver available: %s\n", sysfs.DriverAvailable() ? "yes" : "no");
    const auto devices = sysfs.Devices();
    if (devices.empty())
        std::printf("No CP210x adapter is plugged in.\n");
    for (const comm::Cp210xDevice& d : devices) {
        std::printf("  /dev/%s  port %d  USB %04X:%04X\n", d.ttyName.c_str(), d.port, d.vendorId, d.productId);
        std::printf("      product      \"%s\"%s\n", d.product.c_str(),
                    text::ToUpper(d.product).find("REZ500") != std::string::npos ? "   <- a REZ 500 by its name"
                                                                                  : "");
        std::printf("      manufacturer \"%s\"\n", d.manufacturer.c_str());
        std::printf("      serial       \"%s\"%s\n", d.serial.c_str(), d.serial.empty() ? "   (none reported)" : "");
    }
}

// Asks the four questions; true when every one was answered.
bool Probe(comm::SerialOpener& opener, int port, const std::string& path)
{
    comm::LoopTime time;
    comm::clsREZ500 t5(time.Services(), &opener);
    std::printf("\n== %s (port %d)\n", path.c_str(), port);
    if (!t5.OpenPort(static_cast<std::int16_t>(port))) {
        std::printf("Cannot open it.%s\n",
                    ::access(path.c_str(), R_OK | W_OK) != 0
                        ? " No read/write access: is the user in the group \"dialout\" (or are the udev rules installed)?"
                        : " Is another program using it?");
        return false;
    }
    bool answered = true;
    for (const char* query : {"v", "o", "d", "a"}) {
        const auto start = std::chrono::steady_clock::now();
        const std::string reply = t5.SendCmd(query);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (t5.IsTimeOut()) {
            std::printf("  \"%s\" -> no reply within 2.5 s\n", query);
            answered = false;
            continue;
        }
        std::printf("  \"%s\" -> %zu bytes in %lld ms: %s\n", query, reply.size(), static_cast<long long>(ms),
                    Printable(reply).c_str());
        std::printf("            hex:%s\n", comm::clsREZ500::HexStr(reply).c_str());
    }
    if (!answered) {
        t5.ClosePort();
        return false;
    }
    // The same questions as the program reads them.
    const std::string version = t5.Version();
    const int mode = t5.Mode();
    const int interval = t5.Interval();
    const int records = t5.Records();
    const vb::OleDate start = t5.StartDate();
    const vb::OleDate clock = t5.CurrentDate();
    const bool recording = t5.IsActive();
    std::printf("  decoded as the program reads it:\n");
    std::printf("    version        \"%s\"\n", version.c_str());
    std::printf("    mode           %d (%s)\n", mode,
                mode == 0 ? "temperature" : mode == 1 ? "temperature and humidity" : "unknown");
    std::printf("    interval       code %d = %d s\n", interval, t5.IntervalSec());
    std::printf("    records        %d (memory %.1f%% of %d)\n", records,
                mode == 0 || mode == 1 ? 100.0 * records / m_REZ500::Capacity(mode) : 0.0,
                mode == 0 || mode == 1 ? m_REZ500::Capacity(mode) : 0);
    std::printf("    start          %s\n", DateText(start).c_str());
    std::printf("    last reading   %s (start + records x interval)\n", DateText(t5.StopDate()).c_str());
    std::printf("    next block     %s\n", DateText(t5.NextBlockDate()).c_str());
    std::printf("    logger clock   %s (PC %s, %+lld s)\n", DateText(clock).c_str(),
                DateText(time.Now()).c_str(), static_cast<long long>(vb::DateDiff("s", time.Now(), clock)));
    std::printf("    recording      %s\n", recording ? "yes" : "no");
    t5.ClosePort();
    return !t5.IsTimeOut();
}

// The REZ 500 part: true when every logger asked answered.
bool ProbeRez500(const Options& options);

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = Parse(argc, argv);
    if (!options || (!options->rez500 && !options->rez128)) {
        Usage(stderr);
        return 2;
    }
    bool ok = true;
    if (options->rez500)
        ok = ProbeRez500(*options);
    if (options->rez128)
        ok = rezprobe::ProbeRez128() && ok;
    return ok ? 0 : 1;
}

namespace {

bool ProbeRez500(const Options& options)
{
    const comm::Cp210xSysfs sysfs = comm::Cp210xSysfs::FromEnvironment();
    ListAdapters(sysfs);

    if (!options.device.empty()) {
        comm::TermiosOpener opener(comm::PortDirectory::Parse("1=" + options.device));
        return Probe(opener, 1, options.device);
    }
    comm::PortDirectory ports = comm::PortDirectory::FromEnvironment();
    comm::TermiosOpener opener(ports);
    if (options.port)
        return Probe(opener, *options.port, ports.PathFor(*options.port));

    int probed = 0, answered = 0;
    for (const comm::Cp210xDevice& d : sysfs.Devices()) {
        const bool rez500 = text::ToUpper(d.product).find("REZ500") != std::string::npos;
        if ((!rez500 && !options.all) || d.port < 1)
            continue;
        ++probed;
        answered += Probe(opener, d.port, ports.PathFor(d.port));
    }
    if (probed == 0)
        std::printf("\nNo REZ 500 to ask (use --all, --port or --device to ask another adapter).\n");
    return probed > 0 && answered == probed;
}

} // namespace
