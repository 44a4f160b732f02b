/*
 * Keeps a snapshot of the CP210x adapters that a Cp210xSysfs source reports and answers questions
 * about each device from it. Refresh copies every device into an Entry. Every getter goes through
 * Find, which picks the requested or the selected index and yields nullptr when there is no usable
 * list, so the getter falls back to 0 or an empty string.
 */
#include "comm/clsCP210xL.h"

#include "platform/Text.h"

namespace comm {

namespace {

// Names may carry a prefix before a ";" (a resource reference on the
// system these names were first read from); the part after it is the name.
std::string AfterFirstSemicolon(const std::string& text)
{
    // Only the first semicolon counts, so "a;b;c" yields "b;c"; text without one comes back whole.
    const std::size_t semicolon = text.find(';');
    return semicolon == std::string::npos ? text : text.substr(semicolon + 1);
}

} // namespace

clsCP210xL::clsCP210xL(Cp210xSysfs source) : source_(std::move(source))
{
    Refresh();
}

void clsCP210xL::Refresh()
{
    // Once seen, the driver stays installed for the rest of the run.
    if (source_.DriverAvailable())
        installed_ = true;
    // The count is reset before any check, so a missing driver or an empty list leaves it at -1
    // and Find refuses every index, although entries_ still holds the old rows.
    deviceCount_ = -1;
    if (!installed_)
        return;
    const std::vector<Cp210xDevice> devices = source_.Devices();
    if (devices.empty())
        return;  // the lists keep what they held
    deviceCount_ = static_cast<std::int32_t>(devices.size());
    // The extra blank Entry after the devices is what an index equal to the count reaches.
    entries_.assign(devices.size() + 1, Entry{});
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const Cp210xDevice& device = devices[i];
        Entry& entry = entries_[i];
        entry.vid = device.vendorId;
        entry.pid = device.productId;
        entry.serial = device.serial;
        entry.name = AfterFirstSemicolon(device.product);
        entry.manufacturer = AfterFirstSemicolon(device.manufacturer);
        entry.port = static_cast<std::int16_t>(device.port);
    }
}

const clsCP210xL::Entry* clsCP210xL::Find(std::optional<std::int32_t> device) const
{
    if (deviceCount_ < 0)
        return nullptr;
    const std::int32_t index = device.value_or(selected_);
    // With 2 devices, index 2 passes and reads the blank third entry, giving 0 or empty text;
    // index 3 or -1 gives nullptr.
    if (index < 0 || index > deviceCount_ || static_cast<std::size_t>(index) >= entries_.size())
        return nullptr;
    return &entries_[static_cast<std::size_t>(index)];
}

std::int16_t clsCP210xL::ComPort(std::optional<std::int32_t> Device) const
{
    const Entry* entry = Find(Device);
    return entry ? entry->port : 0;
}

std::int32_t clsCP210xL::VID(std::optional<std::int32_t> Device) const
{
    const Entry* entry = Find(Device);
    return entry ? entry->vid : 0;
}

std::int32_t clsCP210xL::PID(std::optional<std::int32_t> Device) const
{
    const Entry* entry = Find(Device);
    return entry ? entry->pid : 0;
}

std::string clsCP210xL::PSerial(std::optional<std::int32_t> Device) const
{
    const Entry* entry = Find(Device);
    // Text is trimmed when it is read, not when it is stored.
    return entry ? text::TrimBlanks(entry->serial) : std::string();
}

std::string clsCP210xL::pName(std::optional<std::int32_t> Device) const
{
    const Entry* entry = Find(Device);
    return entry ? text::TrimBlanks(entry->name) : std::string();
}

std::string clsCP210xL::Manufacturer(std::optional<std::int32_t> Device) const
{
    const Entry* entry = Find(Device);
    return entry ? text::TrimBlanks(entry->manufacturer) : std::string();
}

} // namespace comm
