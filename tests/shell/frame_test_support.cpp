/*
 * Builds the fixture the main-window tests share. Frame's constructor creates a sysfs tree that
 * holds only the serial driver's folder and starts a logger session on the real clock and sleeper,
 * with the failing USB library. It then installs the scripted UI and builds the window from
 * Environment(), which points at the fixture's own members. Load sets the process command line and
 * runs the window's start-up. Restart makes a fresh window on the same store and lock file, and
 * the destructor removes the window before it uninstalls the UI.
 */
#include "shell/frame_test_support.h"

#include <QApplication>
#include <QLabel>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "logger/core/LoggerDevices.h"
#include "platform/ProgramPaths.h"
#include "platform/qt/Regional.h"
#include "shell/ShellSettings.h"

namespace frametest {

QMdiSubWindow* RecordingCharts::CreateChart(shell::MainHost&, const QString& file)
{
    // The file is recorded before the refuse check, so requested also lists files whose chart did
    // not open.
    requested << file;
    if (refuse)
        return nullptr;
    // The chart logs into this factory's commands list through a pointer, so it must not outlive
    // the factory. Frame declares charts before window_, so the window and its sub-windows go
    // first.
    auto* sub = new QMdiSubWindow;
    sub->setWidget(new RecordedChart(&commands));
    sub->setWindowTitle(file);
    return sub;
}

// store and lockPath take their paths from dir, which is declared before them in Frame, so dir's
// folder exists when they are initialised.
Frame::Frame() : store(dir.file("registry")), lockPath(dir.file("instance.lock"))
{
    const std::filesystem::path sysfs = dir.path() / "sys";
    // Only the driver folder is made, with no device entries below it, so the session finds the
    // driver but no adapter.
    std::filesystem::create_directories(sysfs / "bus/usb-serial/drivers/cp210x");
    logger::LoggerDevices devices;
    devices.cp210x.emplace(sysfs, std::nullopt, comm::PortDirectory{});
    devices.ports.emplace();
    // The session keeps a pointer to usb, which Frame declares before session, so usb outlives it.
    devices.ftdi = &usb;
    session = std::make_unique<logger::LoggerSession>(sessionClock, sessionSleeper, std::move(devices),
                                                      platform::SystemRegionalFormat());
    // The scripted UI is installed before the window is built and is removed only after the window
    // is gone (see the destructor).
    platform::SetUi(&ui);
    window_ = std::make_unique<shell::frmMain>(Environment());
}

Frame::~Frame()
{
    window_.reset();
    platform::SetUi(nullptr);
}

shell::frmMain::Environment Frame::Environment()
{
    shell::frmMain::Environment environment;
    environment.time = time.Services();
    environment.store = &store;
    environment.charts = &charts;
    environment.lockPath = lockPath;
    environment.session = session.get();
    return environment;
}

std::optional<int> Frame::Load(const std::vector<std::string>& arguments)
{
    // argv[0] stands for the program's name, so the given arguments start at argv[1].
    std::vector<const char*> argv{"varomet"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    mGetCMD::SetCommandLine(static_cast<int>(argv.size()), argv.data());
    // In the tests, nullopt means the start-up carried on as the running instance, and a number is
    // the exit code of a start that ends.
    return window_->MDIForm_Load();
}

void Frame::Restart()
{
    // The old window is destroyed before the new one is made, so the two never exist together.
    window_.reset();
    window_ = std::make_unique<shell::frmMain>(Environment());
}

std::optional<std::string> StoredText(platform::SettingsStore& store, std::string_view name)
{
    return shell::ShellSettings(store).Find(name);
}

std::string MakeFile(const std::filesystem::path& folder, const std::string& name, const std::string& bytes)
{
    const std::filesystem::path path = folder / name;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

} // namespace frametest
