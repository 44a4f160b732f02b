/*
 * Answers the driver queries by scanning an FtdiDriverSource. The library facts decide whether
 * anything is found at all. The FTDI devices on the bus are then matched against kIdList in its
 * order to pick the described device. UsbDriverSource takes those facts from libftdi1 and libusb.
 * The process-wide source is created lazily under a mutex and copied out, so each query runs a
 * full scan outside the lock.
 */
#include "comm/DRV.h"

#include <ftdi.h>
#include <libusb.h>

#include <array>
#include <cstdio>
#include <mutex>

#include "platform/Text.h"

namespace DRV {

namespace {

constexpr std::uint16_t kFtdiVendor = 0x0403;

class UsbDriverSource final : public FtdiDriverSource {
public:
    FtdiLibraryFacts Library() override
    {
        FtdiLibraryFacts facts;
        ftdi_context* context = ftdi_new();  // null when libusb cannot initialise
        facts.initialises = context != nullptr;
        ftdi_free(context);
        facts.provider = "libftdi1";
        // The provider name is fixed; only the version text comes from the library.
        facts.version = ftdi_get_library_version().version_str;
        return facts;
    }

    std::vector<FtdiUsbDevice> Devices() override
    {
        std::vector<FtdiUsbDevice> devices;
        libusb_context* context = nullptr;
        if (libusb_init(&context) != 0)
            return devices;
        libusb_device** list = nullptr;
        // On failure the count is negative, so the loop does not run.
        const ssize_t count = libusb_get_device_list(context, &list);
        for (ssize_t i = 0; i < count; ++i) {
            libusb_device_descriptor descriptor{};
            if (libusb_get_device_descriptor(list[i], &descriptor) == 0 && descriptor.idVendor == kFtdiVendor)
                devices.push_back(Describe(list[i], descriptor));
        }
        // A negative count means no list was made; freeing with 1 also drops the reference held on
        // each listed device.
        if (count >= 0)
            libusb_free_device_list(list, 1);
        libusb_exit(context);
        return devices;
    }

private:
    // Reading the texts needs access to the device; without it they stay
    // empty and the device still counts by its IDs.
    static FtdiUsbDevice Describe(libusb_device* device, const libusb_device_descriptor& descriptor)
    {
        FtdiUsbDevice facts;
        facts.vendor = descriptor.idVendor;
        facts.product = descriptor.idProduct;
        libusb_device_handle* handle = nullptr;
        if (libusb_open(device, &handle) != 0)
            return facts;
        facts.description = StringDescriptor(handle, descriptor.iProduct);
        facts.serialNumber = StringDescriptor(handle, descriptor.iSerialNumber);
        libusb_close(handle);
        return facts;
    }

    static std::string StringDescriptor(libusb_device_handle* handle, std::uint8_t index)
    {
        // Index 0 means the descriptor names no such text, so nothing is asked of the device.
        std::array<unsigned char, 256> text{};
        if (index == 0)
            return {};
        const int length = libusb_get_string_descriptor_ascii(handle, index, text.data(), text.size());
        // A negative length is a libusb error, and zero means an empty text; both give an empty
        // string.
        return length > 0 ? std::string(reinterpret_cast<const char*>(text.data()), static_cast<std::size_t>(length))
                          : std::string();
    }
};

std::mutex& SourceMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<FtdiDriverSource>& InstalledSource()
{
    static std::shared_ptr<FtdiDriverSource> source;
    return source;
}

DrvInfo ScanInstalledSource()
{
    std::shared_ptr<FtdiDriverSource> source;
    {
        // The source is installed lazily and copied under the lock, so a SetDriverSource during
        // the scan cannot release the source being scanned.
        std::lock_guard lock(SourceMutex());
        if (!InstalledSource())
            InstalledSource() = MakeUsbDriverSource();
        source = InstalledSource();
    }
    return DrvScan(*source);
}

} // namespace

std::string DrvInstanceId(const FtdiUsbDevice& device)
{
    std::array<char, 32> ids{};
    // For vendor 0x0403, product 0x6001 and serial "A1" this gives "USB\VID_0403&PID_6001\A1"; the
    // 22 prefix characters and the terminator fit the 32-byte buffer.
    std::snprintf(ids.data(), ids.size(), "USB\\VID_%04X&PID_%04X\\", device.vendor, device.product);
    return ids.data() + device.serialNumber;
}

DrvInfo DrvScan(FtdiDriverSource& source)
{
    DrvInfo info;
    const FtdiLibraryFacts library = source.Library();
    // Without a usable library the result stays empty and no devices are asked for.
    if (!library.initialises)
        return info;
    info.found = true;
    info.ProviderName = library.provider;
    info.DriverVersion = library.version;

    const std::vector<FtdiUsbDevice> devices = source.Devices();
    // Each ID takes the first matching device in bus order and then moves on. Suppose an
    // unattached E0EC device and an attached 6001 device are present. The first ID records the
    // E0EC device with linked false; the third ID replaces it with the 6001 device and returns.
    for (const std::string_view id : kIdList) {
        const std::string wanted = text::ToUpper(id);
        for (const FtdiUsbDevice& device : devices) {
            if (text::ToUpper(DrvInstanceId(device)).find(wanted) == std::string::npos)
                continue;
            // A later match replaces an earlier one that is not attached.
            info.linked = device.attached;
            info.DriverDesc = device.description;
            if (info.linked)
                return info;
            break;
        }
    }
    return info;
}

// Each of these calls runs a separate scan, so two calls may see different buses. DriverDate is
// never set here, so DrvDate is always 0.
DrvInfo DrvFacts() { return ScanInstalledSource(); }
bool DrvInstalled() { return ScanInstalledSource().found; }
std::string DrvProvider() { return ScanInstalledSource().ProviderName; }
std::string DrvDesc() { return ScanInstalledSource().DriverDesc; }
std::string DrvVersion() { return ScanInstalledSource().DriverVersion; }
vb::OleDate DrvDate() { return ScanInstalledSource().DriverDate; }

// A null source makes the next scan install a fresh USB source.
void SetDriverSource(std::shared_ptr<FtdiDriverSource> source)
{
    std::lock_guard lock(SourceMutex());
    InstalledSource() = std::move(source);
}

std::shared_ptr<FtdiDriverSource> MakeUsbDriverSource()
{
    return std::make_shared<UsbDriverSource>();
}

} // namespace DRV
