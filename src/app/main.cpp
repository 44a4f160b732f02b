// varomet: the desktop program for the REZ 128 and REZ 500 data loggers.

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "chart/frmPlotFactory.h"
#include "logger/LoggerControl.h"
#include "logger/LoggerPanels.h"
#include "platform/ProgramPaths.h"
#include "platform/Seams.h"
#include "platform/qt/PlatformResources.h"
#include "platform/qt/QtTime.h"
#include "shell/Languages.h"
#include "shell/gui/frmMain.h"
#include "sim/rez128/Rez128Simulation.h"
#include "sim/rez500/Rez500Session.h"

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

// What a chart window reaches of the main window besides MainHost: the side
// bar's progress bar, status label and Download button, and the connected
// logger's offsets for the header of an imported file.
void ConnectCharts(shell::frmMain& window, chart::frmPlotFactory& charts)
{
    chart::ChartWindowEnvironment& environment = charts.Environment();
    environment.settings = &window.Settings();
    logger::LoggerControl& logger = window.Logger();
    environment.hooks.PicBarPos = [&logger](std::int64_t total, std::int64_t current) {
        logger.PicBarPos(total, current);
    };
    environment.hooks.SetStateText = [&logger](const QString& text) {
        QLabel* state = logger.frameData->lState;
        const QString before = state->text();
        state->setText(text);
        return before;
    };
    environment.hooks.LoggerOffsets = [&logger]() -> std::pair<std::int16_t, std::int16_t> {
        if (!logger.LoggerPresent)
            return {0, 0};
        return {logger.TempOffset, logger.HumiOffset};
    };
    environment.hooks.EnableDownload = [&logger](bool state) {
        logger::FrameControl* control = logger.frameControl;
        control->cbDownload->setEnabled(state && control->cbStart->isEnabled());
    };
}

// Whether REZ_SIMULATE ("rez500", "rez500,rez128", ...) asks for the
// simulated REZ 500.
bool WantsSimulatedRez500(const char* simulateValue)
{
    std::string_view rest = simulateValue ? simulateValue : "";
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        if (rest.substr(0, comma) == "rez500")
            return true;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return false;
}

// The demo and test mode: simulated loggers instead of hardware, only when
// REZ_SIMULATE asks for them. They are set up before anything reads the
// environment or looks for devices, and live as long as the program.
struct SimulatedLoggers {
    platform::SystemClock clock;
    platform::ThreadSleeper sleeper;
    std::unique_ptr<rez500sim::Rez500Session> rez500;

    void Start()
    {
        const char* simulate = std::getenv("REZ_SIMULATE");
        if (WantsSimulatedRez500(simulate)) {
            std::string error;
            rez500 = rez500sim::StartEmbeddedRez500Sim({}, &error);
            if (rez500)
                std::fprintf(stderr, "varomet: simulated REZ 500 on %s\n", rez500->DevicePath().c_str());
            else
                std::fprintf(stderr, "varomet: the simulated REZ 500 cannot start: %s\n", error.c_str());
        }
        if (sim::rez128::WantsSimulatedRez128(simulate))
            sim::rez128::SelectSimulatedRez128(clock, sleeper);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    if (!DisplayReachable()) {
        std::fprintf(stderr,
                     "varomet: no graphical display can be reached (DISPLAY=\"%s\", WAYLAND_DISPLAY=\"%s\").\n"
                     "Start it from a desktop session, or with QT_QPA_PLATFORM=offscreen for a test run.\n",
                     qgetenv("DISPLAY").constData(), qgetenv("WAYLAND_DISPLAY").constData());
        return 2;
    }
    SimulatedLoggers simulated;
    simulated.Start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("varomet"));
    QApplication::setOrganizationName(QStringLiteral("ZA-Duravuri"));
    QApplication::setWindowIcon(platform::AppIcon());
    SubstituteWindowsFonts();

    // Qt has taken its own options out of argv; the rest is ours.
    mGetCMD::SetCommandLine(argc, argv);
    shell::InitShellResources();

    chart::frmPlotFactory charts;
    shell::frmMain::Environment environment;
    environment.time = platform::QtTimeServices();
    environment.charts = &charts;
    shell::frmMain window(environment);
    ConnectCharts(window, charts);
    if (const std::optional<int> exitCode = window.MDIForm_Load())
        return *exitCode;  // a second start that handed its file over, or an update
    return app.exec();
}
