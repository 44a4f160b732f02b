// The REZ 128 frame: escaping, framing of replies, little-endian numbers,
// the clock and status layouts. Expected bytes are written out by hand.

#include <gtest/gtest.h>

#include "comm/MKxCVx.h"
#include "comm/m_FTD128IO.h"
#include "platform/Dates.h"
#include "support/TestSupport.h"

using testsupport::FromHex;
using namespace m_FTD128IO;

namespace {

struct EscapeCase {
    const char* plain;
    const char* escaped;
};

TEST(Ftd128Escape, EscapesAndUnescapesEachControlByteOnce)
{
    // Each of 02, 03 and 05 becomes 05 followed by the byte with 0x80 set, so "02 05" becomes "05
    // 82 05 85". Other bytes pass through, including 82, 83 and 85 standing alone. Every case is
    // checked in both directions.
    const EscapeCase cases[] = {
        {"05", "05 85"},
        {"02 05", "05 82 05 85"},
        {"05 82", "05 85 82"},
        {"03", "05 83"},
        {"01 02 03 04 05 06", "01 05 82 05 83 04 05 85 06"},
        {"85 82 83", "85 82 83"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(EscapeStr(FromHex(c.plain)), FromHex(c.escaped));
        EXPECT_EQ(UnescapeStr(FromHex(c.escaped)), FromHex(c.plain));
    }
}

TEST(Ftd128Escape, UnescapeLeavesBytesThatAreNoEscapeAlone)
{
    EXPECT_EQ(UnescapeStr(FromHex("05 85 82")), FromHex("05 82"));  // decoded exactly once
    // Only 05 followed by 82, 83 or 85 is an escape. In "05 05 83" the first 05 is kept and the
    // pair after it yields 03.
    EXPECT_EQ(UnescapeStr(FromHex("05 41 05")), FromHex("05 41 05"));
    EXPECT_EQ(UnescapeStr(FromHex("05 05 83")), FromHex("05 03"));
}

TEST(Ftd128Escape, ControlBytesAsTexts)
{
    EXPECT_EQ(STX() + ETX() + ESC() + ACK() + NAK(), FromHex("02 03 05 06 15"));
}

struct ReplyCase {
    const char* name;
    char letter;
    const char* raw;
    ReplyKind kind;
    const char* payload;
};

TEST(Ftd128Reply, FramesOnTheRawBytes)
{
    // A Frame must be exactly 02, the letter in either case, the escaped payload, then 03. The
    // case with letter 'V' and byte 76 shows lower case is accepted. A cut or unknown escape, a
    // second frame, leading noise or a missing letter gives NotAFrame. An empty reply gives
    // NoReply.
    const ReplyCase cases[] = {
        {"payload", 'A', "02 41 34 12 03", ReplyKind::Frame, "34 12"},
        {"escaped payload", 'R', "02 52 05 82 05 83 05 85 03", ReplyKind::Frame, "02 03 05"},
        {"empty payload", 'N', "02 4E 03", ReplyKind::Frame, ""},
        {"letter in lower case", 'V', "02 76 7B 00 03", ReplyKind::Frame, "7B 00"},
        {"another letter", 'Z', "02 59 01 03", ReplyKind::NotAFrame, ""},
        {"bare NAK", 'V', "15", ReplyKind::NotAFrame, ""},
        {"bare ACK", 'S', "06", ReplyKind::NotAFrame, ""},
        {"cut before ETX", 'A', "02 41 34 12", ReplyKind::NotAFrame, ""},
        // Unescaped as a whole, this would end in 03 and pass for a frame.
        {"cut after an escaped 03", 'A', "02 41 00 05 83", ReplyKind::NotAFrame, ""},
        {"escape cut by ETX", 'A', "02 41 00 05 03", ReplyKind::NotAFrame, ""},
        {"unknown escape", 'A', "02 41 05 41 03", ReplyKind::NotAFrame, ""},
        {"two frames", 'N', "02 4E 01 03 02 4E 02 03", ReplyKind::NotAFrame, ""},
        {"no letter", 'A', "02 03", ReplyKind::NotAFrame, ""},
        {"noise first", 'A', "00 02 41 01 03", ReplyKind::NotAFrame, ""},
        {"nothing", 'A', "", ReplyKind::NoReply, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string raw = FromHex(c.raw);
        const Rez128Reply reply = ParseReply(c.letter, raw);
        EXPECT_EQ(reply.kind, c.kind);
        // The raw bytes are kept in every case, frame or not.
        EXPECT_EQ(reply.raw, raw);
        EXPECT_EQ(reply.payload, FromHex(c.payload));
        // The classic result: the payload of a frame, else the reply whole.
        EXPECT_EQ(reply.Text(), c.kind == ReplyKind::Frame ? FromHex(c.payload) : raw);
    }
}

TEST(Ftd128Reply, CompleteFrameEndsAtTheFirstEtxAfterStx)
{
    // The length runs through the first 03 after 02, so the trailing 02 here is left over: 4. An
    // escaped 83 is not an ETX, and input with no complete frame gives 0.
    EXPECT_EQ(CompleteFrameLength(FromHex("02 41 01 03 02")), 4u);
    EXPECT_EQ(CompleteFrameLength(FromHex("02 41 05 83")), 0u);
    EXPECT_EQ(CompleteFrameLength(FromHex("15")), 0u);
    EXPECT_EQ(CompleteFrameLength(""), 0u);
}

TEST(MKxCVx, LittleEndianNumbers)
{
    // CVL reads up to four little-endian bytes: two bytes are unsigned, four are signed 32-bit (FF
    // FF FF FF is -1), and further bytes are ignored.
    EXPECT_EQ(MKxCVx::CVL(FromHex("34 12")), 4660);
    EXPECT_EQ(MKxCVx::CVL(FromHex("FF FF")), 65535);  // the count is unsigned 16-bit
    EXPECT_EQ(MKxCVx::CVL(FromHex("78 56 34 12 99")), 0x12345678);
    EXPECT_EQ(MKxCVx::CVL(FromHex("FF FF FF FF")), -1);
    // CVI reads two bytes as signed 16-bit. A single byte gives its value and an empty text gives
    // 0.
    EXPECT_EQ(MKxCVx::CVI(FromHex("FF FF")), -1);
    EXPECT_EQ(MKxCVx::CVI(FromHex("15")), 21);  // a bare NAK read as a version
    EXPECT_EQ(MKxCVx::CVI(""), 0);
    // Tenths are read this way: 0x012C = 300 gives 30.0, and 0xFFF6 = -10 gives -1.0.
    EXPECT_EQ(MKxCVx::CVI(FromHex("2C 01")) / 10.0, 30.0);
    EXPECT_EQ(MKxCVx::CVI(FromHex("F6 FF")) / 10.0, -1.0);
    EXPECT_EQ(MKxCVx::CVI(FromHex("00 80")), -32768);
    // 2026 = 0x07EA, written low byte first.
    EXPECT_EQ(MKxCVx::MKI(2026), FromHex("EA 07"));
    EXPECT_EQ(MKxCVx::MKI(-1), FromHex("FF FF"));
    EXPECT_EQ(MKxCVx::MKI(0), FromHex("00 00"));
}

TEST(Rez128ClockPacking, PacksThePresentTime)
{
    // The packed clock is seven bytes: a two-byte little-endian year, then a zero-based month,
    // day, hour, minute and second. December is therefore 0B.
    const auto pack = [](int y, int mo, int d, int h, int mi, int s) {
        return REZ128Clock::FromDate(vb::DateSerial(y, mo, d) + vb::TimeSerial(h, mi, s)).Pack();
    };
    EXPECT_EQ(pack(2026, 12, 6, 15, 20, 7), FromHex("EA 07 0B 06 0F 14 07"));
    EXPECT_EQ(pack(2026, 12, 31, 23, 59, 59), FromHex("EA 07 0B 1F 17 3B 3B"));
    EXPECT_EQ(pack(2024, 1, 1, 0, 0, 0), FromHex("E8 07 00 01 00 00 00"));
}

TEST(Rez128StatusUnpacking, ReadsEveryField)
{
    // The sixteen bytes are a start clock, mode, interval and stop clock. DC 07 is 2012.
    const auto status = REZ128Status::Unpack(FromHex("DC 07 00 1F 17 3B 3B 03 05 EA 07 0B 06 0F 14 07"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->startYear, 2012);
    EXPECT_EQ(status->startMonth0, 0);
    EXPECT_EQ(status->startDay, 31);
    EXPECT_EQ(status->startHour, 23);
    EXPECT_EQ(status->startMinute, 59);
    EXPECT_EQ(status->startSecond, 59);
    EXPECT_EQ(status->mode, 3);
    EXPECT_EQ(status->interval, 5);
    EXPECT_EQ(status->stopYear, 2026);
    EXPECT_EQ(status->stopMonth0, 11);
    EXPECT_EQ(status->stopDay, 6);
    EXPECT_EQ(status->stopHour, 15);
    EXPECT_EQ(status->stopMinute, 20);
    EXPECT_EQ(status->stopSecond, 7);

    // Seventeen bytes are accepted with the extra byte ignored, and an all-zero stop clock reads
    // as year 0. Fifteen bytes are rejected.
    const auto noStop = REZ128Status::Unpack(FromHex("EA 07 00 01 00 00 00 02 01 00 00 00 00 00 00 00 FF"));
    ASSERT_TRUE(noStop);
    EXPECT_EQ(noStop->stopYear, 0);
    EXPECT_FALSE(REZ128Status::Unpack(FromHex("EA 07 00 01 00 00 00 02 01 00 00 00 00 00 00")));
}

} // namespace
