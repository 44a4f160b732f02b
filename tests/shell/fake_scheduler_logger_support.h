#pragma once
// A logger session for the read-out scheduler's tests: its state is set by
// the test, and a download ends when the test says so.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Seams.h"
#include "shell/ReadoutScheduler.h"
#include "shell/ShellSettings.h"

namespace schedulertest {

// A logger session whose commands take effect when the test says so.
class FakeLogger final : public shell::SchedulerLogger {
public:
    explicit FakeLogger(const platform::Clock& clock) : clock_(clock) {}

    bool Detected() const override { return detected; }
    bool RecordingWhenDetected() const override { return recordingWhenDetected; }
    bool Rez128Connected() const override { return connected; }
    bool StatusRead() const override { return connected && statusRead; }
    std::string Serial() const override { return connected ? serial : std::string(); }
    bool Recording() const override { return recording; }
    vb::OleDate RecordingSince() const override { return recordingSince; }
    vb::OleDate StoppedRecording() const override { return connected && !recording ? stoppedRecording : 0.0; }
    bool Busy() const override { return busy; }
    bool PostStop(std::function<void(shell::StopOutcome)> done) override
    {
        if (!Idle())
            return false;
        Log("stop");
        recording = !stopShows;
        statusRead = statusAfterStop;
        done(stopShows ? shell::StopOutcome::Stopped : shell::StopOutcome::Unconfirmed);
        return true;
    }
    bool PostDownload(std::function<void(shell::DownloadOutcome)> done) override
    {
        if (!Idle())
            return false;
        Log("download");
        busy = true;
        pending_ = std::move(done);
        return true;
    }
    bool PostStart(std::function<void(shell::StartOutcome)> done) override
    {
        if (!Idle())
            return false;
        Log("start");
        recording = startTakes == shell::StartOutcome::Acknowledged && startRecords;
        done(startTakes);
        return true;
    }
    void LogReadoutLost(const std::string& which) override
    {
        ++lostLogged;
        EXPECT_EQ(which, serial);
    }
    void LogReadoutFinished(const std::string& which) override
    {
        ++finishLogged;
        EXPECT_EQ(which, serial);
    }
    void SetReadoutFor(const std::string& serialNow) override { underWay = !serialNow.empty(); readoutFor = serialNow; }
    // The download ends; saved says whether its files were written.
    void FinishDownload(bool saved)
    {
        FinishDownload(saved ? shell::DownloadOutcome::Saved : shell::DownloadOutcome::NotSaved);
    }
    void FinishDownload(shell::DownloadOutcome outcome)
    {
        ASSERT_TRUE(pending_) << "no download runs";
        busy = false;
        std::exchange(pending_, {})(outcome);
    }

    bool detected = true, connected = true, recording = true, busy = false;
    bool recordingWhenDetected = true;  // as the first detection found it
    bool stopShows = true;  // the status shows the stop at once
    bool statusRead = true;
    bool statusAfterStop = true;  // the status read-out after the stop gave an answer
    vb::OleDate recordingSince = 0;  // recording since before it was connected
    shell::StartOutcome startTakes = shell::StartOutcome::Acknowledged;  // how a start is answered
    bool startRecords = true;  // an acknowledged start shows recording at the next status read-out
    vb::OleDate stoppedRecording = 45000.5;  // the start of the recording a stopped logger holds
    std::string serial = "SIM12801";
    int lostLogged = 0;  // action-log lines of a read-out that lost its logger
    int finishLogged = 0;  // ... and of one finished after such a loss
    bool underWay = false;  // as the scheduler last said
    std::string readoutFor;
    std::vector<std::string> log;  // "<what> <time>"

private:
    bool Idle() const { return connected && !busy; }
    void Log(const char* what) { log.push_back(std::string(what) + " " + shell::IsoDateTimeText(clock_.Now()).substr(11)); }
    const platform::Clock& clock_;
    std::function<void(shell::DownloadOutcome)> pending_;
};

} // namespace schedulertest
