#pragma once
// The logger control of the main window wired to a simulated REZ 128
// behind the simulated FTDI chip: the side-bar panels on a plain widget, a
// stand-in main window, scripted dialogs and issuance answers, and fake
// time that the session's device thread, the simulator and the test share
// (a wait of the device thread moves it forward). No CP210x driver: the
// REZ 500 half of the pass never runs.

#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logger/LoggerControl.h"
#include "logger/Rez128Control.h"
#include "logger/core/LoggerSession.h"
#include "logger/fake_host_support.h"
#include "logger/rez500_rig_support.h"
#include "platform/qt/Ui.h"
#include "sim/rez128/SimFtdiBackend.h"
#include "support/TestSupport.h"

namespace loggertest {

vb::OleDate At(int year, int month, int day, int hour, int minute, int second);

// 5 December 2026, 10:00 to 11:00: 60 readings a minute apart, temperature
// and humidity, stopped by the stop command.
struct StoppedRecording {
    vb::OleDate start = At(2026, 12, 5, 10, 0, 0);
    vb::OleDate stop = At(2026, 12, 5, 11, 0, 0);
    int mode = 3;
    int interval = 1;
    std::size_t readings = 60;
    bool stopStored = true;
};

// What a person fills into the issuance dialog.
inline logger::IssuanceData SampleIssue()
{
    logger::IssuanceData data;
    data.issuer = "Anna";
    data.issueDate = "2026.12.06  15:20:07";
    data.recipient = "Ben";
    data.location = "Cellar 2";
    data.duration = "2 weeks";
    data.purpose = "Damp walls";
    return data;
}

class Rez128Rig {
public:
    // library: what the session opens the logger through (the simulated
    // chip when none is given).
    explicit Rez128Rig(comm::FtdiLibrary* library = nullptr);
    ~Rez128Rig();
    Rez128Rig(const Rez128Rig&) = delete;
    Rez128Rig& operator=(const Rez128Rig&) = delete;

    // The logger holds this recording.
    void Load(const StoppedRecording& recording);
    // One detection pass, to its end.
    void Pass();
    // The window's once-a-second step (the automatic read-out when due).
    void Tick();
    // Plugs the logger in (ID "Lab 7") and reads it.
    void Connect();
    // Start clicked on the connected logger, asking nothing and the issuance
    // dialog answered; the logger then records for half an hour.
    void StartAndRecordHalfAnHour();
    // Lets the window's events run until the session has ended its command.
    void WaitIdle();
    // The command letters the logger received since the last call.
    std::string NewLetters();
    sim::rez128::Rez128Model& Model() { return *model; }
    logger::LoggerState Logger() const { return session->State(); }
    logger::FrameControl& panel() { return *control->frameControl; }
    logger::FrameData& data() { return *control->frameData; }
    logger::Rez128Control& rez128() { return control->Rez128(); }
    QString State() const { return control->State(); }
    // Files: the action log, the issuance register, its marker, the
    // device-ID list.
    std::string LogText() const;
    std::filesystem::path RegisterFolder() const { return dir.path() / "issued"; }
    std::string RegisterText() const;
    std::filesystem::path MarkerFile() const { return RegisterFolder() / "Ausgegeben" / "REZ128_SIM12801"; }
    std::filesystem::path DataFolder() const { return dir.path() / "Daten"; }
    std::vector<std::filesystem::path> SavedFiles() const;
    std::string DatFile() const { return host.files.DatFile.toStdString(); }

    QtAppFirst qt;
    testsupport::TempDir dir;
    FakeHost host;
    std::shared_ptr<sim::rez128::Rez128Model> model;
    sim::rez128::SimFtdiBackend backend;
    platform::ScriptedUi ui;
    QWidget strip;
    std::unique_ptr<logger::LoggerSession> session;
    std::unique_ptr<logger::LoggerControl> control;
    // The issuance dialog: the presets it was shown, and its answer
    // (nothing: cancelled).
    std::vector<logger::IssuanceData> issuancePresets;
    std::optional<logger::IssuanceData> issuanceAnswer;

private:
    std::size_t seenFrames_ = 0;
};

} // namespace loggertest
