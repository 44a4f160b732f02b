/*
 * Builds a test rig that runs the logger control against a simulated REZ 128, with every folder
 * inside a temporary directory and one fake clock shared by the host, the model and the simulated
 * FTDI backend. The constructor sets up the host, then the session over the device handles, then
 * the control on that session; the destructor removes them in reverse order. The driving helpers
 * each end by waiting until the session is idle. The file helpers return an empty result when
 * nothing has been written yet.
 */
#include "logger/rez128_rig_support.h"

#include <QCheckBox>
#include <QPushButton>

#include "logger/DeviceIdControl.h"
#include "logger/core/LoggerDevices.h"
#include "logger/LoggerPanels.h"
#include "shell/ControlTexts.h"

namespace loggertest {

namespace fs = std::filesystem;

// An OLE date counts days, and the time adds a fraction of a day, so 12:00:00 adds 0.5.
vb::OleDate At(int year, int month, int day, int hour, int minute, int second)
{
    return vb::DateSerial(year, month, day) + vb::TimeSerial(hour, minute, second);
}

Rez128Rig::Rez128Rig(comm::FtdiLibrary* library)
    : model(std::make_shared<sim::rez128::Rez128Model>(host.time)), backend(model, host.time, host.time)
{
    // The scripted UI is installed before the session and control exist and is removed only after
    // both are destroyed.
    platform::SetUi(&ui);
    host.time.SetNow(At(2026, 12, 6, 15, 20, 7));
    host.UseProgramFolder(dir.path() / "prog");
    host.options.Ini.LogPath = (dir.path() / "log").string();
    host.options.Ini.IssuanceList = RegisterFolder().string();
    host.options.tDir = DataFolder().string();
    host.options.ckDir = false;
    // CP210x detection is pointed at this empty folder, so it finds no port.
    fs::create_directories(dir.path() / "sys");

    logger::LoggerDevices devices;
    devices.cp210x = comm::Cp210xSysfs(dir.path() / "sys", std::nullopt, comm::PortDirectory());
    // A null library falls back to the simulated backend.
    devices.ftdi = library ? library : &backend;
    session = std::make_unique<logger::LoggerSession>(host.time, host.time, std::move(devices),
                                                      vb::RegionalFormat::English());
    control = std::make_unique<logger::LoggerControl>(host, &strip, *session);
    control->SetRegion(vb::RegionalFormat::English());
    // Each preset is recorded, and the stored answer is returned; an empty answer acts as a
    // cancel.
    control->Rez128().IssuanceDialog = [this](const logger::IssuanceData& preset) {
        issuancePresets.push_back(preset);
        return issuanceAnswer;
    };
}

Rez128Rig::~Rez128Rig()
{
    // The control holds a reference to the session, so the control must be destroyed first.
    control.reset();
    session.reset();
    platform::SetUi(nullptr);
}

void Rez128Rig::Load(const StoppedRecording& recording)
{
    std::vector<sim::rez128::Reading> readings;
    for (std::size_t k = 0; k < recording.readings; ++k)
        readings.push_back(sim::rez128::Rez128Model::GeneratedReading(k * 7));
    model->LoadStopped(recording.start, recording.mode, recording.interval, std::move(readings),
                       recording.stopStored ? std::optional<vb::OleDate>(recording.stop) : std::nullopt);
}

void Rez128Rig::Pass()
{
    control->ChkREZ();
    WaitIdle();
}

void Rez128Rig::Tick()
{
    control->DetectionPass();
    WaitIdle();
}

void Rez128Rig::Connect()
{
    ui.AnswerText("Lab 7");
    Pass();
}

void Rez128Rig::StartAndRecordHalfAnHour()
{
    issuanceAnswer = SampleIssue();
    host.options.menus.SetChecked(shell::menu::mnLogger, 12, true);
    panel().cbStart->click();
    WaitIdle();
    // The clock is moved on 30 minutes, and then a pass reads the logger again.
    host.time.Advance(std::chrono::minutes(30));
    Pass();
}

void Rez128Rig::WaitIdle()
{
    WaitUntilIdle(*session);
}

std::string Rez128Rig::NewLetters()
{
    const std::vector<sim::rez128::LoggedFrame> frames = model->CommandLog();
    std::string letters;
    // Only frames past seenFrames_ are counted: with 10 logged and 6 seen, four letters are
    // returned.
    for (std::size_t i = seenFrames_; i < frames.size(); ++i)
        letters += frames[i].letter;
    seenFrames_ = frames.size();
    return letters;
}

std::string Rez128Rig::LogText() const
{
    const fs::path file = dir.path() / "log" / "REZ128_SIM12801.TXT";
    return fs::exists(file) ? testsupport::ReadFileBytes(file.string()) : std::string();
}

std::string Rez128Rig::RegisterText() const
{
    const fs::path file = RegisterFolder() / "REZ128_SIM12801.TXT";
    return fs::exists(file) ? testsupport::ReadFileBytes(file.string()) : std::string();
}

std::vector<fs::path> Rez128Rig::SavedFiles() const
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::path& folder : {DataFolder(), dir.path() / "prog" / "unsaved"}) {
        // The error_code overload skips missing folders without throwing.
        if (!fs::is_directory(folder, ec))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    }
    // The list is sorted so its order does not depend on directory iteration.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace loggertest
