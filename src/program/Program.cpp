#include "program/Program.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "logger/LoggerControl.h"
#include "logger/core/LoggerDevices.h"
#include "platform/ProgramPaths.h"
#include "platform/qt/PlatformResources.h"
#include "platform/qt/QtTime.h"
#include "platform/qt/Regional.h"
#include "shell/Languages.h"
#include "sim/rez128/Rez128Simulation.h"
#include "sim/rez500/Rez500Session.h"

namespace program {

namespace {


bool CanConnectUnix(const std::string& path, bool abstract)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;  // abstract names start with a NUL
    if (path.size() + offset >= sizeof address.sun_path) {
        ::close(fd);
        return false;
    }
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
    ::close(fd);
    return ok;
}

bool CanConnectTcp(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    bool ok = false;
    for (addrinfo* a = found; a && !ok; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0) {
            ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    return ok;
}

// An X display named like ":0", "unix:0", "host:10.0" or a socket path.
bool XDisplayReachable(const std::string& display)
{
    if (!display.empty() && display.front() == '/')
        return CanConnectUnix(display.substr(0, display.rfind(':')), false);
    const auto colon = display.rfind(':');
    if (colon == std::string::npos)
        return false;
    const std::string host = display.substr(0, colon);
    const int number = std::atoi(display.c_str() + colon + 1);
    if (host.empty() || host == "unix") {
        const std::string socketPath = "/tmp/.X11-unix/X" + std::to_string(number);
        return CanConnectUnix(socketPath, false) || CanConnectUnix(socketPath, true);
    }
    return CanConnectTcp(host, 6000 + number);
}

// Qt aborts with a cryptic message when no display can be reached; say what
// is wrong instead and fail cleanly.
bool DisplayReachable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true;  // offscreen, vnc, ... need no display
    if (!qgetenv("WAYLAND_DISPLAY").isEmpty() && !platform.startsWith("xcb"))
        return true;  // Qt connects itself (or falls back to XWayland)
    const QByteArray display = qgetenv("DISPLAY");
    return !display.isEmpty() && XDisplayReachable(display.toStdString());
}

// The Windows fonts that texts and charts name, mapped to the fonts every
// Debian desktop has.
void SubstituteWindowsFonts()
{
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Lucida Console"), QStringLiteral("DejaVu Sans Mono"));
    QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("DejaVu Sans"));
}

// What a chart window reaches of the main window besides MainHost: the
// side bar's status line and REZ 128 Download button, and the
// connected logger's offsets for the header of an imported file.
void ConnectCharts(logger::LoggerControl& logger, shell::frmMain& window, chart::frmPlotFactory& charts)
{
    chart::ChartWindowEnvironment& environment = charts.Environment();
    environment.settings = &window.Settings();
    environment.hooks.SetStateText = [&logger](const QString& text) { return logger.ReplaceStateText(text); };
    environment.hooks.LoggerOffsets = [&logger] { return logger.ImportOffsets(); };
    environment.hooks.EnableDownload = [&logger](bool state) { logger.EnableDownloadWith(state); };
}

// Whether REZ_SIMULATE ("rez500", "rez500,rez128", ...) names a logger.
bool WantsSimulated(std::string_view value, std::string_view logger)
{
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        if (value.substr(0, comma) == logger)
            return true;
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    }
    return false;
}

} // namespace

// The demo and test mode: simulated loggers instead of hardware, only when
// REZ_SIMULATE asks for them. They are set up before the logger session
// looks for devices, and live as long as the program.
struct Program::SimulatedLoggers {
    std::unique_ptr<rez500sim::Rez500Session> rez500;

    void Start(const std::string& simulate, const platform::Clock& clock, platform::Sleeper& sleeper)
    {
        if (WantsSimulated(simulate, "rez500")) {
            std::string error;
            rez500 = rez500sim::StartEmbeddedRez500Sim({}, &error);
            if (rez500)
                std::fprintf(stderr, "varomet: simulated REZ 500 on %s\n", rez500->DevicePath().c_str());
            else
                std::fprintf(stderr, "varomet: the simulated REZ 500 cannot start: %s\n", error.c_str());
        }
        if (sim::rez128::WantsSimulatedRez128(simulate.c_str()))
            sim::rez128::SelectSimulatedRez128(clock, sleeper);
    }
};

Program::Program(const ProgramOptions& options) : simulated_(std::make_unique<SimulatedLoggers>())
{
    const char* environmentValue = std::getenv("REZ_SIMULATE");
    simulated_->Start(options.simulate.value_or(environmentValue ? environmentValue : ""), clock_, sleeper_);
    session_ = std::make_unique<logger::LoggerSession>(clock_, sleeper_, logger::LoggerDevices{},
                                                       platform::SystemRegionalFormat());
    shell::frmMain::Environment environment;
    environment.time = platform::QtTimeServices();
    environment.charts = &charts_;
    environment.store = options.store;
    environment.lockPath = options.lockPath;
    environment.session = session_.get();
    window_ = std::make_unique<shell::frmMain>(environment);
    ConnectCharts(window_->Logger(), *window_, charts_);
    window_->SetSchedulerLogger(&window_->Logger().Scheduler());
    endSignals_.Watch([this](int signal) {
        std::fprintf(stderr, "varomet: %s: the program closes\n", SignalName(signal));
        if (window_)
            window_->EndUnasked();
    });
}

Program::~Program()
{
    // The session's device thread ends first: a detection pass that waits
    // for the window (a device-ID question) is cancelled and stores
    // nothing, and no command outlives the window it reports to. Then the
    // window (and its charts), the session object, and the simulated
    // loggers it talked to.
    session_->Stop();
    window_.reset();
    session_.reset();
    simulated_.reset();
}

std::optional<int> Program::Start()
{
    return window_->MDIForm_Load();
}

int Main(int argc, char* argv[])
{
    if (!DisplayReachable()) {
        std::fprintf(stderr,
                     "varomet: no graphical display can be reached (DISPLAY=\"%s\", WAYLAND_DISPLAY=\"%s\").\n"
                     "Start it from a desktop session, or with QT_QPA_PLATFORM=offscreen for a test run.\n",
                     qgetenv("DISPLAY").constData(), qgetenv("WAYLAND_DISPLAY").constData());
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("varomet"));
    QApplication::setOrganizationName(QStringLiteral("ZA-Duravuri"));
    QApplication::setWindowIcon(platform::AppIcon());
    SubstituteWindowsFonts();

    // Qt has taken its own options out of argv; the rest is ours.
    mGetCMD::SetCommandLine(argc, argv);
    shell::InitShellResources();

    Program program;
    if (const std::optional<int> exitCode = program.Start())
        return *exitCode;  // a second start that handed its file over, or an update
    return app.exec();
}

} // namespace program
