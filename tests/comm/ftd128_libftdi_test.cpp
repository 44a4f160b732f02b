// The real libftdi1 path on a machine with no REZ 128 attached (as in CI):
// the library initialises, the search finds nothing, nothing opens. Where
// the machine has no USB at all, libusb cannot initialise: then the library
// counts as unusable, and this test expects exactly that.

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <libusb.h>

#include "comm/DRV.h"
#include "comm/FtdiLibftdiBackend.h"
#include "comm/m_FTD128IO.h"

namespace {

// Asked of libusb directly, apart from the code under test.
bool UsbInitialises()
{
    libusb_context* context = nullptr;
    if (libusb_init(&context) != 0)
        return false;
    libusb_exit(context);
    return true;
}

bool Rez128Candidate(const DRV::FtdiUsbDevice& device)
{
    return device.product == 0xE0EC || device.product == 0x6001;
}

TEST(FtdiLibftdiBackend, WithoutALoggerNothingIsFoundAndNothingOpens)
{
    comm::FtdiLibftdiBackend backend;
    std::vector<comm::FtdiLibftdiBackend::Candidate> found;
    const bool searched = backend.FindCandidates(found);
    if (!found.empty())
        GTEST_SKIP() << "an FTDI device with product E0EC or 6001 is attached";
    const bool usb = UsbInitialises();
    EXPECT_EQ(searched, usb);

    m_FTD128IO::Ftd128Io io(&backend);
    EXPECT_EQ(io.ChkFTD2XX(), usb);
    EXPECT_FALSE(io.FTOpen(m_FTD128IO::kRez128Description));
    EXPECT_EQ(io.FtStatus, usb ? comm::kFtDeviceNotFound : comm::kFtOtherError);
    EXPECT_EQ(io.FtHandle, 0u);
    EXPECT_FALSE(io.FTOpen(""));

    // Calls without an open device fail cleanly.
    io.FTSetParams(m_FTD128IO::kBaud, m_FTD128IO::kDataBits, m_FTD128IO::kParity, m_FTD128IO::kStopBits,
                   m_FTD128IO::kFlow);
    EXPECT_EQ(io.FtStatus, comm::kFtInvalidHandle);
    EXPECT_EQ(io.REZExchange('V', "").kind, m_FTD128IO::ReplyKind::WriteFailed);
    io.FTReadEE();
    EXPECT_EQ(io.FtStatus, comm::kFtInvalidHandle);
    io.FTClose();
    EXPECT_EQ(io.FtStatus, comm::kFtInvalidHandle);
}

TEST(FtdiLibftdiBackend, IsTheProcessWideLibraryByDefault)
{
    EXPECT_EQ(m_FTD128IO::Module().ChkFTD2XX(), UsbInitialises());
}

TEST(DrvUsbSource, ReportsTheLibraryWhetherOrNotALoggerIsPlugged)
{
    const auto source = DRV::MakeUsbDriverSource();
    const std::vector<DRV::FtdiUsbDevice> devices = source->Devices();
    for (const auto& device : devices)
        EXPECT_EQ(device.vendor, 0x0403);
    if (std::any_of(devices.begin(), devices.end(), Rez128Candidate))
        GTEST_SKIP() << "an FTDI device with product E0EC or 6001 is attached";

    const bool usb = UsbInitialises();
    const DRV::DrvInfo info = DRV::DrvScan(*source);
    EXPECT_EQ(info.found, usb);
    EXPECT_FALSE(info.linked);
    EXPECT_EQ(info.ProviderName, usb ? "libftdi1" : "");
    if (usb) {
        ASSERT_FALSE(info.DriverVersion.empty());
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(info.DriverVersion[0]))) << info.DriverVersion;
    }
    EXPECT_EQ(info.DriverDate, 0.0);
}

} // namespace
