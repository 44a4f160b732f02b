// A chart as a person gets it, on a real X server: the whole program (main
// window, side bar, chart area) on an Xvfb of the benchmark's own, a file
// opened as File > Open does, timed until its first full drawing is on the
// screen. Offscreen, a repaint costs nothing; on an X server every painted
// and flushed frame costs the program and the server.
//
//   open/rez:        30 days of 10-second readings (259,200) as .rez
//                    (budget 100 ms on screen, 80 ms of program CPU)
//   open/csv:        the same readings as CSV (9.2 MB), imported and the .rez
//                    written beside it (budget 200 ms, 150 ms of CPU)
//   open/download:   a full REZ 500 memory (262,144 readings) opened the
//                    way the program shows a download after its save
//                    (budget 150 ms)
//   csv-to-png:      the CSV opened until on screen, then Save Image at
//                    1920 x 1080 as PNG (wall time of both)
//
// Each case runs five times; the figures are the fastest of the five: wall
// time from the open until the drawing is on the screen (the pixels were
// sent and the X server has answered a request behind them), the program's
// CPU (all its threads) and the X server's CPU over the same time.
//
// The benchmark starts `Xvfb` itself (1600 x 1000 x 24); with
// REZ_BENCH_DISPLAY set it uses that display instead (and measures no X
// server CPU unless REZ_BENCH_XPID names the server's process).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "chart/ChartWindowPicture.h"
#include "chart/frmPlot.h"
#include "data/RezFormat.h"
#include "platform/SettingsStore.h"
#include "platform/qt/Ui.h"
#include "program/Program.h"
#include "shell/MainOptions.h"
#include "support/TestSupport.h"

namespace {

constexpr int kStepSec = 10;
constexpr std::size_t kMonth = 30 * 86400 / kStepSec;  // 259,200
constexpr std::size_t kFullRez500 = 262144;
constexpr int kRuns = 5;
const vb::OleDate kStart = vb::DateSerial(2026, 3, 2);

// ------------------------------------------------------------- the X server

struct XServer {
    pid_t pid = -1;
    std::string display;
};

XServer& Server()
{
    static XServer server;
    return server;
}

void StopServer()
{
    if (Server().pid > 0) {
        ::kill(Server().pid, SIGTERM);
        ::waitpid(Server().pid, nullptr, 0);
        Server().pid = -1;
    }
}

// Starts Xvfb on a free display (it names the display it took through a
// pipe) and waits until it is ready.
bool StartServer()
{
    if (const char* given = std::getenv("REZ_BENCH_DISPLAY")) {
        Server().display = given;
        if (const char* pid = std::getenv("REZ_BENCH_XPID"))
            Server().pid = static_cast<pid_t>(std::atoi(pid));
        return true;
    }
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (pid < 0 || number.empty())
        return false;
    Server() = {pid, ":" + number};
    std::atexit(StopServer);
    return true;
}

// Nanoseconds a process has spent on a CPU (all its threads).
std::int64_t CpuNanosOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    std::int64_t ns = 0;
    in >> ns;
    if (in)
        return ns;
    return 0;
}

std::int64_t OwnCpuNanos()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto ns = [](const timeval& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_usec * 1000LL; };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

std::int64_t ServerCpuNanos()
{
    return Server().pid > 0 ? CpuNanosOf(Server().pid) : 0;
}

// ------------------------------------------------------------------- program

testsupport::IsolatedUser& User()
{
    static testsupport::IsolatedUser user;
    return user;
}

QApplication& Application()
{
    // Never destroyed: at exit the X connection's statics may be gone
    // already, and the process ends anyway.
    static QApplication* app = nullptr;
    if (!app) {
        User();
        if (!StartServer()) {
            std::fprintf(stderr, "Xvfb could not be started\n");
            std::exit(1);
        }
        qputenv("DISPLAY", QByteArray::fromStdString(Server().display));
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "chart_window_bench";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
    }
    return *app;
}

class ProgramOnScreen {
public:
    ProgramOnScreen() : store_(dir.file("registry"))
    {
        Application();
        platform::SetUi(&ui);
        program_ = std::make_unique<program::Program>(
            program::ProgramOptions{&store_, dir.file("instance.lock"), std::string()});
        if (program_->Start())
            std::fprintf(stderr, "the program did not start\n");
        program_->Window().resize(1600, 1000);
        Settle();
    }
    ~ProgramOnScreen()
    {
        program_.reset();
        platform::SetUi(nullptr);
    }
    shell::frmMain& Window() { return program_->Window(); }
    static void Settle()
    {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    testsupport::TempDir dir;
    platform::ScriptedUi ui;

private:
    platform::SettingsStore store_;
    std::unique_ptr<program::Program> program_;
};

// Seen when the picture paints after the chart's first drawing.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(chart::frmPlot& chart) : chart_(chart) { chart.Pic()->installEventFilter(this); }
    bool Painted() const { return painted_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && chart_.Redraws() > 0)
            painted_ = true;
        return false;
    }

private:
    chart::frmPlot& chart_;
    bool painted_ = false;
};

chart::frmPlot* NewestChart(shell::frmMain& window)
{
    QMdiSubWindow* sub = window.ActiveChart();
    return sub ? qobject_cast<chart::frmPlot*>(sub->widget()) : nullptr;
}

void CloseCharts(ProgramOnScreen& program)
{
    for (QMdiSubWindow* sub : program.Window().findChildren<QMdiSubWindow*>())
        sub->close();
    ProgramOnScreen::Settle();
}

struct Figures {
    double wallMs = 0, cpuMs = 0, serverMs = 0;
};

// Opens file and lets events run until the chart's first drawing has been
// painted and the X server has answered a request sent after it.
std::optional<Figures> OpenOnScreen(ProgramOnScreen& program, const std::string& file, shell::ChartOpenPolicy policy)
{
    const auto wall0 = std::chrono::steady_clock::now();
    const std::int64_t cpu0 = OwnCpuNanos();
    const std::int64_t server0 = ServerCpuNanos();
    if (!program.Window().OpenChart(QString::fromStdString(file), policy))
        return std::nullopt;
    chart::frmPlot* chart = NewestChart(program.Window());
    if (!chart)
        return std::nullopt;
    PaintWatch watch(*chart);
    const auto limit = wall0 + std::chrono::seconds(30);
    while (!watch.Painted()) {
        if (std::chrono::steady_clock::now() > limit)
            return std::nullopt;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    // The painted frame is flushed once the paint returns; a one-pixel grab
    // is a request whose answer comes only after the server drew it.
    QCoreApplication::processEvents();
    QWidget* top = chart->window();
    top->windowHandle()->screen()->grabWindow(top->winId(), 0, 0, 1, 1);
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
    Figures figures{wall, static_cast<double>(OwnCpuNanos() - cpu0) / 1e6,
                    static_cast<double>(ServerCpuNanos() - server0) / 1e6};
    if (!chart->Data() || chart->Data()->ChartCount() == 0)
        return std::nullopt;
    return figures;
}

std::string WriteCsv(const std::string& path)
{
    std::string text = "No.;Date;Time;Temperature;Humidity\r\n";
    text.reserve(kMonth * 40);
    const vb::RegionalFormat& english = vb::RegionalFormat::English();
    for (std::size_t i = 0; i < kMonth; ++i) {
        const vb::OleDate at = vb::DateAdd("s", static_cast<double>(i) * kStepSec, kStart);
        const double hours = static_cast<double>(i) * kStepSec / 3600.0;
        char values[40];
        std::snprintf(values, sizeof values, ";%.1f;%.0f\r\n", std::round((18.0 + 5.0 * std::sin(hours / 4.0)) * 10) / 10,
                      std::round(55.0 + 10.0 * std::cos(hours / 5.0)));
        text += std::to_string(i + 1) + ";" + vb::FormatDate(at, "yyyy-mm-dd", english) + ";" +
                vb::FormatDate(at, "hh:nn:ss", english) + values;
    }
    testsupport::WriteFileBytes(path, text);
    return path;
}

std::string WriteRez(const std::string& path, std::size_t count)
{
    data::RezHeader header;
    header.variant = data::RezVariant::REZ128B;
    header.Serial = "T5-0001234";
    header.DeviceID = "Cellar";
    std::string bytes = data::BeginRezFile(header, count);
    for (std::size_t i = 0; i < count; ++i) {
        const double hours = static_cast<double>(i) * kStepSec / 3600.0;
        data::AppendRezReadingEx(bytes, vb::DateAdd("s", static_cast<double>(i) * kStepSec, kStart),
                                 static_cast<float>(std::round((18.0 + 5.0 * std::sin(hours / 4.0)) * 10) / 10),
                                 static_cast<float>(std::round(55.0 + 10.0 * std::cos(hours / 5.0))));
    }
    testsupport::WriteFileBytes(path, bytes);
    return path;
}

enum class Case { Rez, Csv, Download };

void BM_OpenOnScreen(benchmark::State& state, Case which)
{
    ProgramOnScreen program;
    program.Window().show();
    ProgramOnScreen::Settle();
    const std::string beside = program.dir.file("Month.rez");
    const std::string file = which == Case::Csv   ? WriteCsv(program.dir.file("Month.csv"))
                             : which == Case::Rez ? WriteRez(beside, kMonth)
                                                  : WriteRez(program.dir.file("Download.rez"), kFullRez500);
    const auto policy = which == Case::Download ? shell::ChartOpenPolicy::Status : shell::ChartOpenPolicy::Ask;
    for (auto _ : state) {
        Figures best{1e9, 1e9, 1e9};
        for (int run = 0; run < kRuns; ++run) {
            const std::optional<Figures> figures = OpenOnScreen(program, file, policy);
            if (!figures) {
                state.SkipWithError("the chart did not come on screen");
                return;
            }
            best = {std::min(best.wallMs, figures->wallMs), std::min(best.cpuMs, figures->cpuMs),
                    std::min(best.serverMs, figures->serverMs)};
            CloseCharts(program);
            if (which == Case::Csv)
                QFile::remove(QString::fromStdString(beside));
        }
        state.SetIterationTime(best.wallMs / 1000.0);
        state.counters["wall_ms"] = best.wallMs;
        state.counters["cpu_ms"] = best.cpuMs;
        state.counters["xserver_cpu_ms"] = best.serverMs;
    }
}

void BM_CsvToPng(benchmark::State& state)
{
    ProgramOnScreen program;
    program.Window().show();
    shell::MenuModel& menus = program.Window().Options().menus;
    menus.UncheckAll(shell::menu::mnRes);
    menus.SetChecked(shell::menu::mnRes, 7, true);  // 1920 x 1080
    const std::string csv = WriteCsv(program.dir.file("Month.csv"));
    const QString png = QString::fromStdString(program.dir.file("Month.png"));
    for (auto _ : state) {
        double best = 1e9;
        for (int run = 0; run < kRuns; ++run) {
            const auto start = std::chrono::steady_clock::now();
            if (!OpenOnScreen(program, csv, shell::ChartOpenPolicy::Ask)) {
                state.SkipWithError("the chart did not come on screen");
                return;
            }
            program.ui.AnswerText(png);
            program.ui.AnswerMsg(platform::MsgResult::Ok);
            NewestChart(program.Window())->SaveImage();
            best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (!QFile::exists(png)) {
                state.SkipWithError("no image was saved");
                return;
            }
            QFile::remove(png);
            CloseCharts(program);
            QFile::remove(QString::fromStdString(program.dir.file("Month.rez")));
        }
        state.SetIterationTime(best / 1000.0);
        state.counters["wall_ms"] = best;
    }
}

BENCHMARK_CAPTURE(BM_OpenOnScreen, rez, Case::Rez)->Name("open/rez")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenOnScreen, csv, Case::Csv)->Name("open/csv")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenOnScreen, download, Case::Download)
    ->Name("open/download")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_CsvToPng)->Name("csv-to-png")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
