/*
 * Implements the test host and bench that chart window tests run against. FakeHost puts each chart
 * the factory makes into a multiple-document area, and records drops and menu changes for the test
 * to check. ChartBench builds the settings, scripted dialogs and load gate, and hands the factory
 * an environment whose hooks record state texts, download toggles and painted load bars. Settle
 * pumps events until no chart is loading. Free helpers press keys and write REZ and CSV
 * measurement files.
 */
#include "fake_host_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <chrono>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QUrl>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "data/RezFormat.h"

namespace charttest {

// -------------------------------------------------------------- the host

FakeHost::FakeHost(shell::ChartFactory& factory)
    : factory_(factory), window_(std::make_unique<QMainWindow>()), area_(new QMdiArea)
{
    window_->setWindowTitle(QStringLiteral("REZ-128/500 Varomet"));
    window_->setCentralWidget(area_);
    window_->resize(1200, 900);
    window_->show();
}

// area_ belongs to window_ as its central widget, so it is still alive here; window_ is destroyed
// only after this body has run.
FakeHost::~FakeHost()
{
    // The charts go while the host they point to is still whole.
    for (QMdiSubWindow* window : area_->subWindowList())
        delete window;
}

// The policy is ignored. A null sub-window from the factory returns false and leaves the area
// untouched.
bool FakeHost::OpenChart(const QString& file, shell::ChartOpenPolicy)
{
    QMdiSubWindow* chart = factory_.CreateChart(*this, file);
    if (!chart)
        return false;
    // Closing then deletes the sub-window, which removes it from subWindowList, so ChartCount
    // falls.
    chart->setAttribute(Qt::WA_DeleteOnClose);
    area_->addSubWindow(chart);
    chart->show();
    return true;
}

// Both the drag-over query (doDrop false) and the real drop are recorded. Each URL is stored as a
// local path, and the test decides the answer through dropEffect.
int FakeHost::Drop(const QMimeData* data, bool doDrop)
{
    DropCall call;
    call.doDrop = doDrop;
    for (const QUrl& url : data->urls())
        call.files << url.toLocalFile();
    drops.push_back(call);
    return dropEffect;
}

void FakeHost::SetMenuEnabled(std::string_view name, int index, bool enabled)
{
    options.menus.Item(name, index).enabled = enabled;
}

void FakeHost::SetMenuVisible(std::string_view name, int index, bool visible)
{
    options.menus.Item(name, index).visible = visible;
}

std::vector<chart::frmPlot*> FakeHost::Charts() const
{
    std::vector<chart::frmPlot*> charts;
    // Widgets in the area that are not chart windows are skipped.
    for (QMdiSubWindow* window : area_->subWindowList(QMdiArea::CreationOrder))
        if (auto* chart = qobject_cast<chart::frmPlot*>(window->widget()))
            charts.push_back(chart);
    return charts;
}

// ------------------------------------------------------------- the bench

namespace {

chart::ChartWindowEnvironment BenchEnvironment(ChartBench& bench)
{
    chart::ChartWindowEnvironment environment;
    environment.settings = &bench.settings;
    environment.region = vb::RegionalFormat::English();
    // Returns the text that was shown before this one, or "Ready" if none was. For example, the
    // first call with "Loading" returns "Ready", and the next call returns "Loading".
    environment.hooks.SetStateText = [&bench](const QString& text) {
        const QString previous = bench.stateTexts.isEmpty() ? QStringLiteral("Ready") : bench.stateTexts.last();
        bench.stateTexts << text;
        return previous;
    };
    environment.hooks.EnableDownload = [&bench](bool state) { bench.downloadEnabled.push_back(state); };
    // The environment shares the bench's gate, so a test that closes the gate holds back every
    // load.
    environment.loadGate = bench.gate;
    environment.loadBarPainted = [&bench](chart::LoadPhase phase, int width) {
        bench.barsPainted.push_back({phase, width});
    };
    return environment;
}

} // namespace

ChartBench::ChartBench()
    : store(dir.file("registry")), settings(store), factory(BenchEnvironment(*this)), host(factory)
{
    platform::SetUi(&ui);
}

ChartBench::~ChartBench()
{
    // Opening the gate first lets any held load finish before the members go.
    gate->Open();
    platform::SetUi(nullptr);
}

bool AnyChartLoading()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* chart = qobject_cast<chart::frmPlot*>(widget); chart && chart->Loading())
            return true;
    return false;
}

void ChartBench::Settle()
{
    // Loads run off the window thread; their outcome comes as an event.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Waits at most 60 seconds, blocking up to 10 ms per round while no events arrive.
    while (AnyChartLoading() && std::chrono::steady_clock::now() < limit)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    // The three rounds also flush DeferredDelete, so windows scheduled for deletion by events
    // handled in an earlier round are deleted too.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool ChartBench::Open(const QString& file)
{
    const bool opened = host.OpenChart(file, shell::ChartOpenPolicy::Ask);
    Settle();
    return opened;
}

chart::frmPlot* ChartBench::Chart() const
{
    const std::vector<chart::frmPlot*> charts = host.Charts();
    // Null when there are no charts or more than one.
    return charts.size() == 1 ? charts.front() : nullptr;
}

std::string ChartBench::LastOpenPath()
{
    return settings.Get(shell::setting::LastOpenPath, "<unset>");
}

// ------------------------------------------------------------------- keys

bool PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers)
{
    // The ignored override is accepted only if a widget claims the key over the shortcuts; its
    // state is returned.
    QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
    override.ignore();
    QCoreApplication::sendEvent(widget, &override);
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(widget, &release);
    return override.isAccepted();
}

// ------------------------------------------------------------------ files

std::string WriteRezFile(const std::string& path, vb::OleDate start, int intervalSec, std::size_t count,
                         const std::string& deviceId)
{
    data::RezHeader header;
    header.variant = data::RezVariant::REZ128B;
    header.Serial = "T5-0001234";
    header.DeviceID = deviceId;
    std::string bytes = data::BeginRezFile(header, count);
    for (std::size_t i = 0; i < count; ++i) {
        // At i = 0 the reading is 18.0 °C and 65 %RH, since the sine is 0 and the cosine is 1. The
        // temperature is rounded to one decimal place and the humidity to whole numbers.
        const double hours = static_cast<double>(i) * intervalSec / 3600.0;
        const auto temp = static_cast<float>(std::round((18.0 + 5.0 * std::sin(hours / 4.0)) * 10) / 10);
        const auto humi = static_cast<float>(std::round(55.0 + 10.0 * std::cos(hours / 5.0)));
        data::AppendRezReadingEx(bytes, vb::DateAdd("s", static_cast<double>(i) * intervalSec, start), temp, humi);
    }
    testsupport::WriteFileBytes(path, bytes);
    return path;
}

std::string WriteCsvFile(const std::string& path, vb::OleDate start, std::size_t count)
{
    // Fields are separated by semicolons and lines end in CRLF. Every row holds 21.5 and 45.
    std::string text = "No.;Date;Time;Temperature;Humidity\r\n";
    for (std::size_t i = 0; i < count; ++i) {
        const vb::OleDate at = vb::DateAdd("n", static_cast<double>(i), start);
        text += std::to_string(i + 1) + ";" + vb::FormatDate(at, "yyyy-mm-dd", vb::RegionalFormat::English()) + ";" +
                vb::FormatDate(at, "hh:nn:ss", vb::RegionalFormat::English()) + ";21.5;45\r\n";
    }
    testsupport::WriteFileBytes(path, text);
    return path;
}

void KeepImportFoldersApart()
{
    // Being static, the folder lasts for the whole test program.
    static const testsupport::TempDir own;
    // Passable (not readable) for a test that loads as another user.
    namespace fs = std::filesystem;
    // Owner has full rights; group and others can only pass through the folder.
    fs::permissions(own.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    ::setenv("TMPDIR", own.path().c_str(), 1);
}

} // namespace charttest
