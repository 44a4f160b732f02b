// A real REZ 128 on this machine (REZ_HARDWARE=1): opened through libftdi1,
// its EEPROM texts read, its status asked. Nothing is started, stopped or
// erased.

#include <cstdlib>
#include <gtest/gtest.h>

#include "comm/FtdiLibftdiBackend.h"
#include "comm/MKxCVx.h"
#include "comm/m_FTD128IO.h"
#include "platform/Text.h"

namespace {

using namespace m_FTD128IO;

// SetUp skips unless the variable is exactly "1". It then opens the logger by description and sets
// the line parameters and timeouts.
class Rez128Hardware : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* flag = std::getenv("REZ_HARDWARE");
        if (!flag || std::string(flag) != "1")
            GTEST_SKIP() << "needs a REZ 128 plugged in and REZ_HARDWARE=1";
        ASSERT_TRUE(io.FTOpen(kRez128Description)) << "status " << io.FtStatus;
        io.FTSetParams(kBaud, kDataBits, kParity, kStopBits, kFlow);
        EXPECT_EQ(io.FtStatus, comm::kFtOk);
        io.FTSetTimeouts(100, 100);
        EXPECT_EQ(io.FtStatus, comm::kFtOk);
    }
    void TearDown() override
    {
        // TearDown also runs after a skip or a failed open. The handle stays 0 then, so nothing is
        // closed.
        if (io.FtHandle != 0)
            io.FTClose();
    }

    comm::FtdiLibftdiBackend backend;
    Ftd128Io io{&backend};
};

TEST_F(Rez128Hardware, EepromTextsAreThoseOfTheUsbDescriptors)
{
    // The FT fields come back padded to fixed widths, hence the trimming below.
    io.FTReadEE();
    ASSERT_EQ(io.FtStatus, comm::kFtOk);
    EXPECT_EQ(text::TrimBlanks(io.FtDescription), kRez128Description);
    EXPECT_FALSE(text::TrimBlanks(io.FtSerialNumber).empty());

    comm::FtEepromStrings image;
    // The strings read straight from the EEPROM image, padded to the same widths, must equal what
    // FTReadEE reported.
    ASSERT_EQ(backend.ReadEepromImageStrings(io.FtHandle, image), comm::kFtOk);
    EXPECT_EQ(text::PadRight(image.manufacturer, kManufacturerWidth), io.FtManufacturer);
    EXPECT_EQ(text::PadRight(image.description, kDescriptionWidth), io.FtDescription);
    EXPECT_EQ(text::PadRight(image.serialNumber, kSerialWidth), io.FtSerialNumber);
}

TEST_F(Rez128Hardware, AnswersVersionAndWhenStoppedCountAndStatus)
{
    const Rez128Reply version = io.REZExchange('V', "");
    // A bare NAK is the one acceptable non-frame. The count and status queries are then skipped.
    if (version.kind == ReplyKind::NotAFrame) {
        EXPECT_EQ(version.raw, NAK()) << "a recording logger answers with a bare NAK";
        return;
    }
    ASSERT_EQ(version.kind, ReplyKind::Frame);
    // 21 is 0x15, the value a bare NAK would give if read as a version.
    EXPECT_GT(MKxCVx::CVI(version.payload), 21);

    const Rez128Reply count = io.REZExchange('A', "");
    ASSERT_EQ(count.kind, ReplyKind::Frame);
    EXPECT_GE(count.payload.size(), 2u);

    const Rez128Reply status = io.REZExchange('Z', "");
    ASSERT_EQ(status.kind, ReplyKind::Frame);
    const auto fields = REZ128Status::Unpack(status.payload);
    ASSERT_TRUE(fields);
    // The mode and interval are checked against the two values each that a stopped logger is
    // expected to report.
    EXPECT_TRUE(fields->mode == 2 || fields->mode == 3);
    EXPECT_TRUE(fields->interval == 1 || fields->interval == 5);
}

} // namespace
