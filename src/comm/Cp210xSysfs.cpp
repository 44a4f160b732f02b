/*
 * Lists CP210x adapters by walking class/tty under the root and keeping entries whose device's
 * driver link is named cp210x. For each, it climbs from the resolved device folder to the nearest
 * folder with idVendor, reads that folder's attributes, then sorts by tty name with trailing
 * numbers compared as numbers. DriverAvailable asks sysfs first, then the kernel's module lists
 * when a modules folder is set.
 */
#include "comm/Cp210xSysfs.h"

#include <sys/utsname.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <tuple>

namespace comm {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDriverName = "cp210x";

// The first line of a sysfs attribute; empty when the file is missing.
std::string ReadAttribute(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (in)
        std::getline(in, line);
    return line;
}

std::uint16_t HexId(const std::string& text)
{
    // Parses the leading hex digits: "1a2b" gives 0x1A2B; no digits, or a value over 16 bits,
    // gives 0.
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || value > 0xFFFF)
        return 0;
    return static_cast<std::uint16_t>(value);
}

// The nearest folder at or above start that describes a USB device.
std::optional<fs::path> UsbDeviceFolder(fs::path start, const fs::path& root)
{
    std::error_code ec;
    for (fs::path dir = std::move(start); !dir.empty(); dir = dir.parent_path()) {
        if (fs::exists(dir / "idVendor", ec))
            return dir;
        // Stops at the sysfs root or the filesystem root, so the climb never leaves the tree; the
        // caller passes a canonical root so that this comparison can match.
        if (dir == root || dir == dir.parent_path())
            break;
    }
    return std::nullopt;
}

// Sorts "ttyUSB2" before "ttyUSB10".
std::tuple<std::string, long, std::string> NaturalKey(const std::string& name)
{
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    long number = -1;
    if (digits < name.size())
        std::from_chars(name.data() + digits, name.data() + name.size(), number);
    // "ttyUSB10" gives ("ttyUSB", 10, "ttyUSB10"); a name without trailing digits keeps -1 and
    // sorts before numbered names with the same prefix; the full name settles ties.
    return {name.substr(0, digits), number, name};
}

} // namespace

Cp210xSysfs::Cp210xSysfs(fs::path sysfsRoot, std::optional<fs::path> modulesDir, PortDirectory ports)
    : root_(std::move(sysfsRoot)), modulesDir_(std::move(modulesDir)), ports_(std::move(ports))
{
}

Cp210xSysfs Cp210xSysfs::FromEnvironment()
{
    // A set, non-empty REZ_SYSFS_ROOT leaves the modules folder unset, so DriverAvailable then
    // asks only the moved folder.
    const char* moved = std::getenv("REZ_SYSFS_ROOT");
    if (moved && *moved)
        return Cp210xSysfs(moved, std::nullopt, PortDirectory::FromEnvironment());
    std::optional<fs::path> modules;
    utsname system{};
    if (::uname(&system) == 0)
        modules = fs::path("/lib/modules") / system.release;
    return Cp210xSysfs("/sys", modules, PortDirectory::FromEnvironment());
}

bool Cp210xSysfs::DriverAvailable() const
{
    std::error_code ec;
    if (fs::exists(root_ / "bus/usb-serial/drivers" / kDriverName, ec) || fs::exists(root_ / "module" / kDriverName, ec))
        return true;
    // A loadable module is loaded only when a device appears; it counts as
    // installed before that.
    return modulesDir_ && (ModuleListed("modules.builtin") || ModuleListed("modules.dep"));
}

bool Cp210xSysfs::ModuleListed(const std::string& listFile) const
{
    // A missing list file reads as no lines and gives false.
    std::ifstream in(*modulesDir_ / listFile);
    std::string line;
    while (std::getline(in, line)) {
        // Takes the part before any colon (modules.dep puts dependencies after one) and reduces it
        // to its file name; starts_with lets compressed files such as cp210x.ko.xz match.
        const std::string file = fs::path(line.substr(0, line.find(':'))).filename().string();
        if (file.starts_with(std::string(kDriverName) + ".ko"))
            return true;
    }
    return false;
}

std::vector<Cp210xDevice> Cp210xSysfs::Devices() const
{
    std::vector<Cp210xDevice> devices;
    std::error_code ec;
    // A missing class/tty folder or an error while listing ends the loop; the devices gathered so
    // far are still sorted and returned.
    for (fs::directory_iterator it(root_ / "class/tty", ec), end; !ec && it != end; it.increment(ec)) {
        if (auto device = ReadDevice(it->path()))
            devices.push_back(std::move(*device));
    }
    std::sort(devices.begin(), devices.end(), [](const Cp210xDevice& a, const Cp210xDevice& b) {
        return NaturalKey(a.ttyName) < NaturalKey(b.ttyName);
    });
    return devices;
}

std::optional<Cp210xDevice> Cp210xSysfs::ReadDevice(const fs::path& ttyEntry) const
{
    std::error_code ec;
    const fs::path driver = fs::read_symlink(ttyEntry / "device/driver", ec);
    if (ec || driver.filename() != kDriverName)
        return std::nullopt;
    // Resolved so that climbing parent folders follows the real device tree rather than the link.
    const fs::path portFolder = fs::canonical(ttyEntry / "device", ec);
    if (ec)
        return std::nullopt;
    const auto usb = UsbDeviceFolder(portFolder, fs::weakly_canonical(root_, ec));
    if (!usb)
        return std::nullopt;
    Cp210xDevice device;
    device.ttyName = ttyEntry.filename().string();
    // Missing attributes read as empty strings, so the IDs then become 0.
    device.vendorId = HexId(ReadAttribute(*usb / "idVendor"));
    device.productId = HexId(ReadAttribute(*usb / "idProduct"));
    device.serial = ReadAttribute(*usb / "serial");
    device.product = ReadAttribute(*usb / "product");
    device.manufacturer = ReadAttribute(*usb / "manufacturer");
    device.port = ports_.NumberFor("/dev/" + device.ttyName);
    return device;
}

} // namespace comm
