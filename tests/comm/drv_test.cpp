// The FTDI driver facts: which device they describe, by the ID list and its
// order, over fixed sets of devices.

#include <gtest/gtest.h>

#include "comm/DRV.h"

namespace {

using DRV::FtdiUsbDevice;

// Each Devices call returns a copy of the current vector. Edits made between scans therefore show
// up in the next scan.
class FixtureSource final : public DRV::FtdiDriverSource {
public:
    bool initialises = true;
    std::vector<FtdiUsbDevice> devices;

    // The initialises flag drives found. The provider and version texts are what a scan is
    // expected to report.
    DRV::FtdiLibraryFacts Library() override { return {initialises, "libftdi1", "1.5"}; }
    std::vector<FtdiUsbDevice> Devices() override { return devices; }
};

// The vendor is fixed at 0x0403, FTDI's USB vendor id; only the product differs between cases.
FtdiUsbDevice Device(std::uint16_t product, std::string serial, std::string description, bool attached = true)
{
    return {0x0403, product, std::move(serial), std::move(description), attached};
}

TEST(DrvInstanceId, IsBuiltFromTheUsbIds)
{
    // Ids are written as four upper-case hex digits, so 0xC3 becomes 00C3. An empty serial still
    // leaves the final backslash.
    EXPECT_EQ(DRV::DrvInstanceId(Device(0xE0EC, "AB12", "")), "USB\\VID_0403&PID_E0EC\\AB12");
    EXPECT_EQ(DRV::DrvInstanceId({0x1A2B, 0x00C3, "", "", true}), "USB\\VID_1A2B&PID_00C3\\");
}

struct ChoiceCase {
    const char* name;
    std::vector<FtdiUsbDevice> devices;
    bool linked;
    const char* description;
};

TEST(DrvScan, ChoosesByTheIdListAndItsOrder)
{
    // Product E0EC is preferred to 6001 wherever it stands, and the first of equal matches wins.
    // Attached devices beat detached ones. If none is attached, the last match supplies the
    // description and linked is false. A 6015 device counts only in the case with the listed
    // serial.
    const ChoiceCase cases[] = {
        {"no FTDI device", {}, false, ""},
        {"only a generic FTDI device", {Device(0x6001, "A1", "FT232R USB UART")}, true, "FT232R USB UART"},
        {"a REZ 128 wins over an earlier generic one",
         {Device(0x6001, "A1", "FT232R USB UART"), Device(0xE0EC, "R1", "ZA REZ 128")}, true, "ZA REZ 128"},
        {"the first of two REZ 128s", {Device(0xE0EC, "R1", "first"), Device(0xE0EC, "R2", "second")}, true, "first"},
        {"a detached REZ 128 gives way to an attached generic one",
         {Device(0xE0EC, "R1", "ZA REZ 128", false), Device(0x6001, "A1", "FT232R USB UART")}, true,
         "FT232R USB UART"},
        {"nothing attached: the last match",
         {Device(0xE0EC, "R1", "ZA REZ 128", false), Device(0x6001, "A1", "FT232R", false)}, false, "FT232R"},
        {"the second ID matches a serial", {Device(0x6015, "X35F564D4Y", "odd one"), Device(0x6001, "A1", "FT232R")},
         true, "odd one"},
        {"other FTDI products do not count", {Device(0x6015, "B2", "FT-X")}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureSource source;
        source.devices = c.devices;
        const DRV::DrvInfo info = DRV::DrvScan(source);
        // found depends only on the library initialising, never on the devices.
        EXPECT_TRUE(info.found) << "installed means the library initialises";
        EXPECT_EQ(info.linked, c.linked);
        EXPECT_EQ(info.DriverDesc, c.description);
        EXPECT_EQ(info.ProviderName, "libftdi1");
        EXPECT_EQ(info.DriverVersion, "1.5");
        EXPECT_EQ(info.DriverDate, 0.0) << "no driver date";
    }
}

TEST(DrvScan, NothingWhenTheLibraryDoesNotInitialise)
{
    FixtureSource source;
    // When the library fails to initialise, every field is empty even though a REZ 128 is listed.
    source.initialises = false;
    source.devices = {Device(0xE0EC, "R1", "ZA REZ 128")};
    const DRV::DrvInfo info = DRV::DrvScan(source);
    EXPECT_FALSE(info.found);
    EXPECT_FALSE(info.linked);
    EXPECT_EQ(info.ProviderName, "");
    EXPECT_EQ(info.DriverDesc, "");
    EXPECT_EQ(info.DriverVersion, "");
    EXPECT_EQ(info.DriverDate, 0.0);
}

TEST(DrvQueries, EachQueryScansAnew)
{
    auto source = std::make_shared<FixtureSource>();
    // The source becomes the one used by the free query functions, and each query runs a fresh
    // scan. That is why later edits to source show up.
    DRV::SetDriverSource(source);
    EXPECT_TRUE(DRV::DrvInstalled());
    EXPECT_EQ(DRV::DrvDesc(), "");
    source->devices = {Device(0xE0EC, "R1", "ZA REZ 128")};  // plugged in meanwhile
    EXPECT_EQ(DRV::DrvDesc(), "ZA REZ 128");
    EXPECT_EQ(DRV::DrvProvider(), "libftdi1");
    EXPECT_EQ(DRV::DrvVersion(), "1.5");
    EXPECT_EQ(DRV::DrvDate(), 0.0);
    source->initialises = false;
    EXPECT_FALSE(DRV::DrvInstalled());
    // Resetting it keeps later tests from reaching this fixture.
    DRV::SetDriverSource(nullptr);
}

} // namespace
