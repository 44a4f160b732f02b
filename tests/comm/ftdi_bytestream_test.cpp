// The REZ 128 frame exchange over an FTDI byte stream, against the
// simulated logger and chip: a reply ends at its ETX or at a lone ACK/NAK,
// silence ends after the quiet time, a pulled logger is Gone, and nothing
// that is no frame comes back as a payload.

#include <gtest/gtest.h>

#include "comm/FtdiByteStream.h"
#include "comm/m_FTD128IO.h"
#include "platform/FakeTime.h"
#include "sim/rez128/SimFtdiBackend.h"

namespace {

using namespace std::chrono_literals;
using m_FTD128IO::ReplyKind;
using sim::rez128::Fault;

class FtdiStreamExchange : public ::testing::Test {
protected:
    platform::FakeTime time;
    std::shared_ptr<sim::rez128::Rez128Model> model = std::make_shared<sim::rez128::Rez128Model>(time);
    sim::rez128::SimFtdiBackend backend{model, time, time};
    m_FTD128IO::Ftd128Io io{&backend};
    std::optional<comm::FtdiByteStream> stream;

    void SetUp() override
    {
        ASSERT_TRUE(io.FTOpen(m_FTD128IO::kRez128Description));
        io.FTSetParams(m_FTD128IO::kBaud, m_FTD128IO::kDataBits, m_FTD128IO::kParity, m_FTD128IO::kStopBits,
                       m_FTD128IO::kFlow);
        stream.emplace(backend, io.FtHandle, time);
    }

    m_FTD128IO::Rez128Reply Ask(char letter, platform::Millis* took = nullptr)
    {
        const auto from = time.Elapsed();
        m_FTD128IO::Rez128Reply reply = m_FTD128IO::Exchange(*stream, time, letter, {}, 100ms);
        if (took)
            *took = time.Elapsed() - from;
        return reply;
    }
};

TEST_F(FtdiStreamExchange, RepliesEndWhereTheyEnd)
{
    platform::Millis took{};
    const auto version = Ask('V', &took);
    EXPECT_EQ(version.kind, ReplyKind::Frame);
    EXPECT_EQ(version.payload, std::string("\x7B\x00", 2));
    EXPECT_LT(took, 20ms) << "at its ETX, not at the time-out";

    model->Start(time.Now(), 2, 1);
    const auto nak = Ask('V', &took);
    EXPECT_EQ(nak.kind, ReplyKind::NotAFrame) << "a bare NAK is no payload";
    EXPECT_EQ(nak.raw, "\x15");
    EXPECT_LT(took, 20ms) << "a lone NAK is a whole reply";

    model->InjectFault(Fault::Silence);
    const auto silent = Ask('A', &took);
    EXPECT_EQ(silent.kind, ReplyKind::NoReply);
    EXPECT_EQ(silent.io, comm::IoStatus::Timeout);
    EXPECT_GE(took, 100ms);
    EXPECT_LE(took, 110ms);
}

TEST_F(FtdiStreamExchange, BrokenRepliesAreNeverPayloads)
{
    for (const Fault fault : {Fault::CutFrame, Fault::WrongLetter, Fault::BareAck}) {
        model->InjectFault(fault, 'Z');
        const auto reply = Ask('Z');
        EXPECT_EQ(reply.kind, ReplyKind::NotAFrame);
        EXPECT_TRUE(reply.payload.empty());
    }
    // A late reply is dropped before the next command goes out.
    model->InjectFault(Fault::Late, 'A');
    EXPECT_EQ(Ask('A').kind, ReplyKind::NoReply);
    time.Advance(2s);
    const auto next = Ask('V');
    EXPECT_EQ(next.kind, ReplyKind::Frame);
    EXPECT_EQ(next.payload, std::string("\x7B\x00", 2));
}

TEST_F(FtdiStreamExchange, APulledLoggerIsGoneForGood)
{
    model->InjectFault(Fault::Unplug, 'V');
    const auto reply = Ask('V');
    EXPECT_EQ(reply.kind, ReplyKind::ReadFailed);
    EXPECT_EQ(reply.io, comm::IoStatus::Gone);
    EXPECT_FALSE(stream->Alive());
    model->Plug();
    EXPECT_EQ(Ask('V').io, comm::IoStatus::Gone) << "the old handle stays dead";
    std::string out;
    EXPECT_EQ(stream->Read(out, 10, 10ms), comm::IoStatus::Gone);
}

} // namespace
