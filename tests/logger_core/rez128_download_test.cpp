// The REZ 128 download against the simulated logger's memory: every
// reading as stored, with its time; a logger that falls silent, answers
// with broken frames or is pulled out; cancelling; nothing to read.

#include <gtest/gtest.h>

#include "rez128_sim_support.h"

using namespace logger::rez128;
using sim::rez128::Fault;
using sim::rez128::Reading;
using sim::rez128::Rez128Model;

namespace {

using rez128test::At;

using namespace std::chrono_literals;

// Keeps the readings put into the simulated memory and the request that matches them, so a result
// can be checked reading by reading.
class Rez128Download : public rez128test::SimulatedRez128 {
protected:
    std::vector<Reading> stored;
    DownloadRequest request;

    // A stopped logger with `count` readings from 10:00 on 5 Dec 2026.
    void Load(int mode, std::size_t count)
    {
        stored.clear();
        // Readings come from the model's generator at every 37th index.
        for (std::size_t k = 0; k < count; ++k)
            stored.push_back(Rez128Model::GeneratedReading(k * 37));
        const vb::OleDate start = At(2026, 12, 5, 10, 0, 0);
        // The stop lies count minutes after the start, so each reading covers 60 seconds: 1000
        // readings span 1000 minutes.
        const vb::OleDate stop = start + static_cast<double>(count) / 1440.0;
        model->LoadStopped(start, mode, 1, stored, stop);
        // The request repeats the count, mode and times the logger was loaded with.
        request = {static_cast<std::uint32_t>(count), mode, start, stop};
    }

    void ExpectAllReadings(const DownloadResult& result)
    {
        ASSERT_EQ(result.status, LinkStatus::Ok);
        ASSERT_EQ(result.series.DatCount(), stored.size());
        for (std::size_t i = 0; i < stored.size(); ++i) {
            // Stored temperatures are tenths of a degree; humidity is expected only in mode 3 and
            // is 0 otherwise.
            ASSERT_FLOAT_EQ(result.series.DatTemp[i], static_cast<float>(stored[i].tenths) / 10.0F) << i;
            ASSERT_EQ(result.series.DatHumi[i], request.mode == 3 ? stored[i].humidity : 0) << i;
        }
        // The first reading falls one minute after the start and the last one on the stop, each
        // within half a second.
        EXPECT_NEAR(result.series.DatDate.back(), request.end, 0.5 / 86400.0);
        EXPECT_NEAR(result.series.DatDate.front(), request.start + 1.0 / 1440.0, 0.5 / 86400.0);
        EXPECT_FALSE(backend.IsOpen());
    }
};

TEST_F(Rez128Download, ReadsTheWholeMemoryOfBothModes)
{
    for (const int mode : {2, 3}) {
        Load(mode, 1000);
        std::vector<std::int64_t> progress;
        const DownloadResult result =
            DownloadREZ(port, request, [&](std::int64_t done, std::int64_t total) {
                EXPECT_EQ(total, 1000);
                progress.push_back(done);
            });
        ExpectAllReadings(result);
        EXPECT_EQ(result.mode, mode);
        EXPECT_FLOAT_EQ(result.secondsPerReading, 60.0F);
        ASSERT_FALSE(progress.empty());
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_EQ(progress.back(), 1000);
        const auto frames = model->CommandLog();
        // One 'R' opens the download, and every frame after it is an 'N'.
        EXPECT_EQ(frames.front().letter, 'R');
        EXPECT_TRUE(std::all_of(frames.begin() + 1, frames.end(), [](const auto& f) { return f.letter == 'N'; }));
        model->ClearCommandLog();
    }
}

TEST_F(Rez128Download, ALostOrBrokenPartStartsAgainAndSavesNothingWrong)
{
    // Each fault hits one 'N' frame: the download starts over once, with a second 'R', and still
    // delivers every reading correctly.
    for (const Fault fault : {Fault::Silence, Fault::CutFrame, Fault::WrongLetter, Fault::BareAck, Fault::Late}) {
        Load(3, 300);
        model->InjectFault(fault, 'N');
        ExpectAllReadings(DownloadREZ(port, request));
        const auto frames = model->CommandLog();
        EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [](const auto& f) { return f.letter == 'R'; }), 2)
            << "one restart";
        model->ClearCommandLog();
    }
}

TEST_F(Rez128Download, ThreeMissesInARowEndIt)
{
    const struct {
        Fault fault;
        LinkStatus status;
    } cases[] = {{Fault::Silence, LinkStatus::Timeout}, {Fault::CutFrame, LinkStatus::TransferError}};
    for (const auto& c : cases) {
        Load(2, 500);
        model->InjectFault(c.fault, 0, 1000);
        const auto before = time.Elapsed();
        // With the fault lasting, the download gives up with the fault's status, returns no
        // readings and takes under 10 s of fake time.
        const DownloadResult result = DownloadREZ(port, request);
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(result.series.DatDate.empty()) << "nothing to save";
        EXPECT_LT(time.Elapsed() - before, 10s) << "bounded";
        EXPECT_FALSE(backend.IsOpen());
        model->ClearFaults();
    }
}

TEST_F(Rez128Download, ALoggerThatHoldsFewerReadingsThanItCountedEndsIt)
{
    Load(3, 100);
    // Asking 150 readings of a memory of 100 ends in TransferError after 100 have arrived, and
    // none of them are kept.
    request.count = 150;
    const DownloadResult result = DownloadREZ(port, request);
    EXPECT_EQ(result.status, LinkStatus::TransferError);
    EXPECT_EQ(result.received, 100u);
    EXPECT_TRUE(result.series.DatDate.empty());
}

TEST_F(Rez128Download, CancelPulledAndNothingToRead)
{
    Load(2, 2000);
    int parts = 0;
    // The cancel callback returns true from its fourth call on, so the download ends with
    // Cancelled and no readings.
    const DownloadResult cancelled = DownloadREZ(port, request, {}, [&] { return ++parts > 3; });
    EXPECT_EQ(cancelled.status, LinkStatus::Cancelled);
    EXPECT_TRUE(cancelled.series.DatDate.empty());
    EXPECT_FALSE(backend.IsOpen());

    // The request still asks for 2000 readings; pulling the logger on an 'N' frame gives Gone and
    // closes the port.
    model->InjectFault(Fault::Unplug, 'N');
    EXPECT_EQ(DownloadREZ(port, request).status, LinkStatus::Gone);
    EXPECT_FALSE(backend.IsOpen());
    model->Plug();

    model->ClearCommandLog();
    // Counts of 0 and 1 both give NoReadings before any frame is sent.
    for (const std::uint32_t count : {0u, 1u}) {
        request.count = count;
        EXPECT_EQ(DownloadREZ(port, request).status, LinkStatus::NoReadings);
    }
    EXPECT_TRUE(model->CommandLog().empty()) << "nothing is asked";
}

} // namespace
