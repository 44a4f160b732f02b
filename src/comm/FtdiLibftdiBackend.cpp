#include "comm/FtdiLibftdiBackend.h"

#include "comm/FtdiChipRead.h"

#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>

namespace comm {

namespace {

using namespace std::chrono_literals;

// libftdi's own default for USB transfers; used where a time-out of 0 would
// otherwise mean "wait for ever".
constexpr int kDefaultUsbTimeoutMs = 5000;
constexpr std::size_t kTextBuffer = 128;

struct ContextDeleter {
    void operator()(ftdi_context* context) const { ftdi_free(context); }
};
using Context = std::unique_ptr<ftdi_context, ContextDeleter>;

struct DeviceListDeleter {
    void operator()(ftdi_device_list* list) const { ftdi_list_free2(list); }
};
using DeviceList = std::unique_ptr<ftdi_device_list, DeviceListDeleter>;

// A fresh context; null when libusb cannot initialise (no USB on the machine).
Context NewContext()
{
    return Context(ftdi_new());
}

// Whether this user may open the device (libusb's access error says not).
bool MayOpen(libusb_device* device)
{
    libusb_device_handle* handle = nullptr;
    const int opened = libusb_open(device, &handle);
    if (opened == 0)
        libusb_close(handle);
    return opened != LIBUSB_ERROR_ACCESS;
}

// The device's product text as the kernel shows it to everyone
// (/sys/bus/usb/devices/<bus>-<port>.<port>.../product); empty when unknown.
std::string SysfsProduct(libusb_device* device)
{
    std::array<std::uint8_t, 8> ports{};
    const int depth = libusb_get_port_numbers(device, ports.data(), static_cast<int>(ports.size()));
    if (depth <= 0)
        return {};
    std::string name = std::to_string(libusb_get_bus_number(device)) + "-";
    for (int i = 0; i < depth; ++i)
        name += (i ? "." : "") + std::to_string(ports[static_cast<std::size_t>(i)]);
    std::ifstream file("/sys/bus/usb/devices/" + name + "/product");
    std::string product;
    std::getline(file, product);
    return product;
}

// Calls visit for every device of the searched products, E0EC first, until
// it returns true. False when the search itself failed.
bool ForEachCandidate(ftdi_context* context,
                      const std::function<bool(libusb_device*, const FtdiLibftdiBackend::Candidate&)>& visit)
{
    for (const std::uint16_t product : FtdiLibftdiBackend::kProducts) {
        ftdi_device_list* raw = nullptr;
        const int count = ftdi_usb_find_all(context, &raw, FtdiLibftdiBackend::kVendor, product);
        DeviceList list(raw);
        if (count < 0)
            return false;
        for (ftdi_device_list* entry = list.get(); entry; entry = entry->next) {
            std::array<char, kTextBuffer> manufacturer{}, description{}, serial{};
            FtdiLibftdiBackend::Candidate candidate;
            candidate.product = product;
            // Fails without access rights to the device: then it has no
            // texts and cannot be picked by description.
            if (ftdi_usb_get_strings(context, entry->dev, manufacturer.data(), kTextBuffer, description.data(),
                                     kTextBuffer, serial.data(), kTextBuffer) == 0) {
                candidate.manufacturer = manufacturer.data();
                candidate.description = description.data();
                candidate.serialNumber = serial.data();
            } else if (!MayOpen(entry->dev)) {
                candidate.noAccess = true;
                candidate.sysfsProduct = SysfsProduct(entry->dev);
            }
            if (visit(entry->dev, candidate))
                return true;
        }
    }
    return true;
}

FtStatusValue UsbResult(int result)
{
    return result < 0 ? kFtIoError : kFtOk;
}

} // namespace

struct FtdiLibftdiBackend::OpenDevice final : FtdiChip {
    Context context;
    std::uint32_t readTimeoutMs = 0;
    int latencyMs = 16;   // the chip's default until it is set at open
    std::string pending;  // bytes read from the chip but not yet handed out

    int ReadData(unsigned char* buffer, int size, int usbTimeoutMs) override
    {
        context->usb_read_timeout = usbTimeoutMs;
        return ftdi_read_data(context.get(), buffer, size);
    }
    int LatencyMs() const override { return latencyMs; }
};

FtdiLibftdiBackend::FtdiLibftdiBackend()
    : FtdiLibftdiBackend(
          [] () -> const platform::Clock& { static platform::SystemClock clock; return clock; }(),
          [] () -> platform::Sleeper& { static platform::ThreadSleeper sleeper; return sleeper; }())
{
}

FtdiLibftdiBackend::FtdiLibftdiBackend(const platform::Clock& clock, platform::Sleeper& sleeper)
    : clock_(clock), sleeper_(sleeper)
{
}

FtdiLibftdiBackend::~FtdiLibftdiBackend()
{
    for (auto& [handle, device] : open_)
        ftdi_usb_close(device->context.get());
}

FtdiLibftdiBackend::OpenDevice* FtdiLibftdiBackend::Find(FtHandleValue handle)
{
    const auto it = open_.find(handle);
    return it == open_.end() ? nullptr : it->second.get();
}

bool FtdiLibftdiBackend::IsUsable()
{
    return NewContext() != nullptr;
}

bool FtdiLibftdiBackend::FindCandidates(std::vector<Candidate>& found)
{
    found.clear();
    const Context context = NewContext();
    if (!context)
        return false;
    return ForEachCandidate(context.get(), [&](libusb_device*, const Candidate& candidate) {
        found.push_back(candidate);
        return false;
    });
}

FtStatusValue FtdiLibftdiBackend::Open(std::string_view description, FtHandleValue& handle)
{
    std::lock_guard lock(mutex_);
    handle = 0;
    Context context = NewContext();
    if (!context)
        return kFtOtherError;
    // Give a generic adapter's ttyUSB node back when we close.
    context->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;

    FtStatusValue status = kFtDeviceNotFound;
    bool denied = false;
    const bool searched = ForEachCandidate(context.get(), [&](libusb_device* device, const Candidate& candidate) {
        if (candidate.noAccess) {
            const bool sameProduct = candidate.sysfsProduct.empty() ? candidate.product == kProducts[0]
                                                                    : candidate.sysfsProduct == description;
            denied = denied || description.empty() || sameProduct;
            return false;
        }
        if (!description.empty() && candidate.description != description)
            return false;
        if (ftdi_usb_open_dev(context.get(), device) < 0) {
            status = kFtDeviceNotOpened;  // e.g. busy in another program
            return false;
        }
        status = kFtOk;
        return true;
    });
    if (!searched)
        return kFtOtherError;
    if (status == kFtDeviceNotFound && denied)
        return kFtNoAccess;
    if (status != kFtOk)
        return status;

    auto device = std::make_unique<OpenDevice>();
    device->context = std::move(context);
    // A shorter latency lets the tail of each reply through sooner; when the
    // chip refuses, its own period stands and the reads allow for it.
    unsigned char latency = 0;
    if (ftdi_set_latency_timer(device->context.get(), kChipLatencyMs) == 0)
        device->latencyMs = kChipLatencyMs;
    else if (ftdi_get_latency_timer(device->context.get(), &latency) == 0 && latency > 0)
        device->latencyMs = latency;
    handle = nextHandle_++;
    if (nextHandle_ == 0)
        nextHandle_ = 1;
    open_[handle] = std::move(device);
    return kFtOk;
}

FtStatusValue FtdiLibftdiBackend::Close(FtHandleValue handle)
{
    std::lock_guard lock(mutex_);
    OpenDevice* device = Find(handle);
    if (!device)
        return kFtInvalidHandle;
    const int result = ftdi_usb_close(device->context.get());
    open_.erase(handle);
    return UsbResult(result);
}

FtStatusValue FtdiLibftdiBackend::SetBaudRate(FtHandleValue handle, std::uint32_t baud)
{
    std::lock_guard lock(mutex_);
    OpenDevice* device = Find(handle);
    if (!device)
        return kFtInvalidHandle;
    const int result = ftdi_set_baudrate(device->context.get(), static_cast<int>(baud));
    return result == -1 ? kFtInvalidBaudRate : UsbResult(result);
}

FtStatusValue FtdiLibftdiBackend::SetDataCharacteristics(FtHandleValue handle, std::uint8_t dataBits,
                                                         std::uint8_t stopBits, std::uint8_t parity)
{
    std::lock_guard lock(mutex_);
    OpenDevice* device = Find(handle);
    if (!device)
        return kFtInvalidHandle;
    // libftdi numbers parity and stop bits as D2XX does, so the codes pass
    // through; its chips know only 7 and 8 data bits.
    if ((dataBits != 7 && dataBits != 8) || stopBits > STOP_BIT_2 || parity > SPACE)
        return kFtInvalidParameter;
    return UsbResult(ftdi_set_line_property(device->context.get(), static_cast<ftdi_bits_type>(dataBits),
                                            static_cast<ftdi_stopbits_type>(stopBits),
                                            static_cast<ftdi_parity_type>(parity)));
}

FtStatusValue FtdiLibftdiBackend::SetFlowControl(FtHandleValue handle, std::uint16_t flow, std::uint8_t xon,
                                                 std::uint8_t xoff)
{
    std::lock_guard lock(mutex_);
    OpenDevice* device = Find(handle);
    if (!device)
        return kFtInvalidHandle;
    // The D2XX flow codes are the chip's own: 0, 0x100 RTS/CTS, 0x200
    // DTR/DSR, 0x400 XON/XOFF.
    switch (flow) {
    case SIO_DISABLE_FLOW_CTRL:
    case SIO_RTS_CTS_HS:
    case SIO_DTR_DSR_HS:
        return UsbResult(ftdi_setflowctrl(device->context.get(), flow));
    case SIO_XON_XOFF_HS:
        return UsbResult(ftdi_setflowctrl_xonxoff(device->context.get(), xon, xoff));
    default:
        return kFtInvalidParameter;
    }
}

FtStatusValue FtdiLibftdiBackend::SetTimeouts(FtHandleValue handle, std::uint32_t readMs, std::uint32_t writeMs)
{
    std::lock_guard lock(mutex_);
    OpenDevice* device = Find(handle);
    if (!device)
        return kFtInvalidHandle;
    device->readTimeoutMs = readMs;
    device->context->usb_write_timeout = writeMs > 0 ? static_cast<int>(writeMs) : kDefaultUsbTimeoutMs;
    return kFtOk;
}

FtStatusValue FtdiLibftdiBackend::Read(FtHandleValue handle, std::string& out, std::size_t maxBytes,
                                       const FtReadComplete& complete)
{
    std::lock_guard lock(mutex_);
    out.clear();
    OpenDevice* device = Find(handle);
    if (!device)
        return kFtInvalidHandle;
    // libftdi hands over whatever the chip has (often part of a reply); the
    // driver this interface is modelled on waits for the full count or the
    // time-out, so collect until then.
    return ReadFromChip(*device, clock_, sleeper_, device->pending, device->readTimeoutMs, out, maxBytes, complete);
}

FtStatusValue FtdiLibftdiBackend::Purge(FtHandleValue handle)
{
    std::lock_guard lock(mutex_);
    OpenDevice* device = Find(handle);
    if (!device)
        return kFtInvalidHandle;
    device->pending.clear();
    // Fails only when the control request does not get through: the device
    // is gone.
    return ftdi_tciflush(device->context.get()) < 0 ? kFtIoError : kFtOk;
}

FtStatusValue FtdiLibftdiBackend::Write(FtHandleValue handle, std::string_view bytes, std::uint32_t& written)
{
    std::lock_guard lock(mutex_);
    written = 0;
    OpenDevice* device = Find(handle);
    if (!device)
        return kFtInvalidHandle;
    if (bytes.empty())
        return kFtOk;
    const int result = ftdi_write_data(device->context.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    if (result < 0)
        return LibftdiFailure(result);  // a time-out is "nothing written", as the driver reports it
    written = static_cast<std::uint32_t>(result);
    return kFtOk;
}

FtStatusValue FtdiLibftdiBackend::ReadEepromStrings(FtHandleValue handle, FtEepromStrings& strings)
{
    std::lock_guard lock(mutex_);
    OpenDevice* device = Find(handle);
    if (!device)
        return kFtInvalidHandle;
    std::array<char, kTextBuffer> manufacturer{}, description{}, serial{};
    ftdi_context* context = device->context.get();
    // The "2" variant leaves a device that is already open as it is.
    if (ftdi_usb_get_strings2(context, libusb_get_device(context->usb_dev), manufacturer.data(), kTextBuffer,
                              description.data(), kTextBuffer, serial.data(), kTextBuffer) < 0)
        return kFtEepromReadFailed;
    strings = {manufacturer.data(), description.data(), serial.data()};
    return kFtOk;
}

FtStatusValue FtdiLibftdiBackend::ReadEepromImageStrings(FtHandleValue handle, FtEepromStrings& strings)
{
    std::lock_guard lock(mutex_);
    OpenDevice* device = Find(handle);
    if (!device)
        return kFtInvalidHandle;
    std::array<char, kTextBuffer> manufacturer{}, description{}, serial{};
    ftdi_context* context = device->context.get();
    if (ftdi_read_eeprom(context) < 0 || ftdi_eeprom_decode(context, 0) < 0
        || ftdi_eeprom_get_strings(context, manufacturer.data(), kTextBuffer, description.data(), kTextBuffer,
                                   serial.data(), kTextBuffer) < 0)
        return kFtEepromReadFailed;
    strings = {manufacturer.data(), description.data(), serial.data()};
    return kFtOk;
}

} // namespace comm
