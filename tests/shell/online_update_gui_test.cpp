// The online update against a small HTTP and HTTPS server on 127.0.0.1:
// what is asked, what is shown, what is installed, and that the main window
// neither waits for the server at start-up nor ends before an installed
// update has been started.
//
// The server's certificate (tests/fixtures/shell/update-server.crt, for
// 127.0.0.1, valid 2000-2125) is trusted explicitly; certificates are
// checked as always. Made once with
//   openssl req -new -key update-server.key -subj /CN=127.0.0.1 | openssl ca -selfsign
//   -startdate 20000101000000Z -enddate 21251231000000Z (subjectAltName IP:127.0.0.1, CA:TRUE)

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/SettingsStore.h"
#include "platform/qt/Ui.h"
#include "shell/CRC32.h"
#include "shell/OnlineUpdate.h"
#include "shell/ShellSettings.h"
#include "shell/frame_test_support.h"
#include "support/TestSupport.h"

namespace {

using namespace std::chrono_literals;
using platform::MsgStyle::Critical;
using platform::MsgStyle::Exclamation;
using platform::MsgStyle::Information;
using platform::MsgStyle::Question;
using platform::MsgStyle::YesNo;
using shell::UpdateOutcome;
using testsupport::ReadFileBytes;

frametest::IsolatedUser isolatedUser;

constexpr char kInfoTarget[] = "/updates/updates.php?send=VAROMET.exe,.inf";
constexpr char kDownloadTarget[] = "/updates/updates.php?send=varomet-2.21";

QByteArray Fixture(const char* name)
{
    return QByteArray::fromStdString(ReadFileBytes(testsupport::FixturePath(std::string("shell/") + name)));
}

// Answers GET requests by their target; anything unknown gets a 404.
class UpdateServer final : public QObject {
public:
    // Endless: the head with the announced length, then trickleBytes bytes
    // trickleEvery for ever. Flood: no length, and bytes as fast as they go.
    enum class Answer { Whole, Stall, CutOff, Trickle, Endless, Flood };
    struct Route {
        int status = 200;
        QByteArray body;
        Answer answer = Answer::Whole;
        // Trickle: the head and the first piece at once, then this many bytes of
    // the body this often.
        qsizetype trickleBytes = 1;
        std::chrono::milliseconds trickleEvery{100};
        qint64 announced = 0;  // Endless
        QByteArray encoding = {};  // a Content-Encoding of the body
    };

    explicit UpdateServer(bool tls)
    {
        if (tls) {
            auto* server = new QSslServer(this);
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setLocalCertificate(QSslCertificate(Fixture("update-server.crt")));
            config.setPrivateKey(QSslKey(Fixture("update-server.key"), QSsl::Ec));
            server->setSslConfiguration(config);
            server_ = server;
        } else {
            server_ = new QTcpServer(this);
        }
        connect(server_, &QTcpServer::pendingConnectionAvailable, this, &UpdateServer::Accept);
        EXPECT_TRUE(server_->listen(QHostAddress::LocalHost));
        scheme_ = tls ? "https" : "http";
    }

    std::string BaseUrl() const
    {
        return scheme_ + "://127.0.0.1:" + std::to_string(server_->serverPort()) + "/updates";
    }
    void Serve(const QByteArray& target, Route route) { routes_[target] = std::move(route); }
    // The request heads that arrived, in order.
    QList<QByteArray> requests;

private:
    void Accept()
    {
        while (QTcpSocket* socket = server_->nextPendingConnection())
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
    }

    void Read(QTcpSocket* socket)
    {
        QByteArray& head = pending_[socket];
        head += socket->readAll();
        if (!head.contains("\r\n\r\n"))
            return;
        requests << head;
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        const auto found = routes_.find(requestLine.value(1));
        const Route route = found != routes_.end() ? found->second : Route{404, "no such file", Answer::Whole};
        if (route.answer == Answer::Stall)
            return;
        if (route.answer == Answer::Trickle || route.answer == Answer::Endless)
            return Trickle(socket, route);
        if (route.answer == Answer::Flood)
            return Flood(socket, route);
        const qsizetype announced = route.body.size() + (route.answer == Answer::CutOff ? 1000 : 0);
        socket->write(Head(route, announced) + route.body);
        socket->disconnectFromHost();
    }

    // announced < 0: no length.
    static QByteArray Head(const Route& route, qint64 announced)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + (route.status == 200 ? " OK" : " Not Found") +
                          "\r\nContent-Type: application/octet-stream\r\n";
        if (announced >= 0)
            head += "Content-Length: " + QByteArray::number(announced) + "\r\n";
        if (!route.encoding.isEmpty())
            head += "Content-Encoding: " + route.encoding + "\r\n";
        return head + "Connection: close\r\n\r\n";
    }

    void Trickle(QTcpSocket* socket, const Route& route)
    {
        const bool endless = route.answer == Answer::Endless;
        socket->write(Head(route, endless ? route.announced : route.body.size()));
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        const auto piece = [socket, timer, route, sent, endless] {
            if (socket->state() != QAbstractSocket::ConnectedState)
                return timer->stop();
            socket->write(endless ? QByteArray(route.trickleBytes, 'x') : route.body.mid(*sent, route.trickleBytes));
            *sent += route.trickleBytes;
            if (!endless && *sent >= route.body.size()) {
                timer->stop();
                socket->disconnectFromHost();
            }
        };
        connect(timer, &QTimer::timeout, socket, piece);
        timer->start(route.trickleEvery);
        piece();
    }

    // A few megabytes wait in the socket at most: the flood is the client's
    // to hold, not the server's.
    void Flood(QTcpSocket* socket, const Route& route)
    {
        socket->write(Head(route, -1));
        const auto waiting = [socket] {
            const auto* tls = qobject_cast<QSslSocket*>(socket);
            return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
        };
        const auto more = [socket, waiting] {
            const QByteArray chunk(1024 * 1024, 'x');
            while (socket->state() == QAbstractSocket::ConnectedState && waiting() < 4 * chunk.size())
                socket->write(chunk);
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        if (auto* tls = qobject_cast<QSslSocket*>(socket))
            connect(tls, &QSslSocket::encryptedBytesWritten, socket, more);
        more();
    }

    QTcpServer* server_ = nullptr;
    std::string scheme_;
    std::map<QByteArray, Route> routes_;
    std::map<QTcpSocket*, QByteArray> pending_;
};

QByteArray Info(const char* version, const QByteArray& crc = {})
{
    QByteArray reply = QByteArray("[Varomet|varomet-2.21|") + version + "|2024-09-01";
    if (!crc.isEmpty())
        reply += "|" + crc;
    return reply + "]\r\n";
}

QByteArray CrcText(const QByteArray& bytes)
{
    const std::uint32_t crc = CRC32::CRC32Calc(
        {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
    return QByteArray::number(crc, 16).toUpper();
}

// Runs the event loop until done says so (at most 20 s).
template <typename Done>
bool WaitFor(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

void RunEventsFor(std::chrono::milliseconds duration)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < duration.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

const QByteArray kOldProgram = "#!/bin/sh\necho old\n";
// A small program of this machine stands for the new version.
const QByteArray kNewProgram = QByteArray::fromStdString(ReadFileBytes("/usr/bin/true"));

// The update on its own, on a settings file and program file of its own.
class OnlineUpdateTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    platform::SettingsStore store{dir.file("registry")};
    shell::ShellSettings settings{store};
    platform::FakeTime time{vb::DateSerial(2024, 7, 2) + vb::TimeSerial(9, 30, 0)};
    platform::ScriptedUi ui;
    std::string exe = dir.file("varomet");
    std::optional<UpdateOutcome> outcome;
    QString detail;
    std::unique_ptr<shell::OnlineUpdate> update;

    void SetUp() override
    {
        platform::SetUi(&ui);
        testsupport::WriteFileBytes(exe, kOldProgram.toStdString());
        ASSERT_TRUE(settings.Save(shell::setting::UpdateLast, "0"));
        shell::OnlineUpdate::Context context;
        context.settings = &settings;
        context.clock = &time;
        context.texts = [] {
            mUpdates::UpdateTexts texts;
            texts.ask = "New: {PN} {CV} -> {NV} [{PD}]~Install?";
            texts.crcError = "Checksum wrong!";
            texts.done = "Done.";
            texts.notProgram = "A web page came.";
            return texts;
        };
        context.currentVersion = "2.20";
        update = std::make_unique<shell::OnlineUpdate>(std::move(context));
        QObject::connect(update.get(), &shell::OnlineUpdate::finished,
                         [this](UpdateOutcome result, const QString& text) {
                             outcome = result;
                             detail = text;
                         });
    }
    void TearDown() override { platform::SetUi(nullptr); }

    void Use(const UpdateServer& server, std::string baseUrl = {})
    {
        shell::UpdateEnvironment environment;
        environment.baseUrl = baseUrl.empty() ? server.BaseUrl() : baseUrl;
        environment.exeFile = exe;
        environment.timeout = 1s;  // the stalls wait this long
        // A trickle that would outlast the transfer time-out ends here.
        environment.infoDeadline = environment.downloadDeadline = 2s;
        environment.slowestBytesPerSecond = 1024 * 1024;
        environment.trustedCertificates = QList<QSslCertificate>{QSslCertificate(Fixture("update-server.crt"))};
        environment.systemProxy = false;
        update->SetEnvironment(environment);
    }

    UpdateOutcome Check()
    {
        EXPECT_TRUE(update->InstallUpdate());
        EXPECT_TRUE(WaitFor([this] { return outcome.has_value(); }));
        return outcome.value_or(UpdateOutcome::NoUpdate);
    }

    std::string Program() const { return ReadFileBytes(exe); }
    // A file the update wrote and left beside the program.
    bool DownloadLeft() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().filename().string().starts_with("."))
                return true;
        return false;
    }
};

TEST_F(OnlineUpdateTest, NothingNewerShowsNothing)
{
    UpdateServer server(true);
    Use(server);
    const std::pair<const char*, UpdateServer::Route> cases[] = {
        {"same version", {200, Info("2.20")}},
        {"older by text", {200, Info("2.1")}},
        {"no such page", {404, "<html>not here</html>"}},
        {"error page", {200, "<html><body>Internal error</body></html>"}},
        {"no answer in time", {200, {}, UpdateServer::Answer::Stall}},
        {"answer cut off", {200, Info("2.21"), UpdateServer::Answer::CutOff}},
    };
    for (const auto& [what, route] : cases) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(settings.Save(shell::setting::UpdateLast, "0"));
        outcome.reset();
        server.Serve(kInfoTarget, route);
        EXPECT_EQ(Check(), UpdateOutcome::NoUpdate);
        EXPECT_TRUE(ui.Questions().empty());
        EXPECT_EQ(ui.Beeps(), 0);
        // The day counts as checked.
        EXPECT_EQ(settings.Find(shell::setting::UpdateLast), "2024-07-02T09:30:00");
    }
    EXPECT_EQ(server.requests.size(), std::size(cases));
}

TEST_F(OnlineUpdateTest, AsksTheServerAsAgreed)
{
    UpdateServer server(true);
    Use(server);
    server.Serve(kInfoTarget, {200, Info("2.20")});
    Check();
    ASSERT_EQ(server.requests.size(), 1);
    const QByteArray& head = server.requests.front();
    EXPECT_TRUE(head.startsWith(QByteArray("GET ") + kInfoTarget + " HTTP/1.1\r\n")) << head.toStdString();
    for (const char* header : {"Cache-Control: no-cache\r\n", "Pragma: no-cache\r\n",
                               "Expires: Thu, 01 Dec 1994 16:00:00 GMT\r\n", "Connection: close\r\n",
                               "User-Agent: Mozilla/5.0 (Windows NT 6.1) QtNetwork-HttpRequest/1.1\r\n"})
        EXPECT_TRUE(head.contains(header)) << header << " missing in\n" << head.toStdString();
}

TEST_F(OnlineUpdateTest, OncePerDay)
{
    UpdateServer server(true);
    Use(server);
    server.Serve(kInfoTarget, {200, Info("2.20")});
    ASSERT_TRUE(settings.Delete(shell::setting::UpdateLast));
    EXPECT_FALSE(update->InstallUpdate());  // never checked: no check
    EXPECT_FALSE(settings.Find(shell::setting::UpdateLast));
    ASSERT_TRUE(settings.Save(shell::setting::UpdateLast, "0"));
    Check();
    EXPECT_FALSE(update->InstallUpdate());  // already today
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(OnlineUpdateTest, InstallsANewerProgramOverHttps)
{
    UpdateServer server(true);
    Use(server);
    server.Serve(kInfoTarget, {200, Info("2.21", CrcText(kNewProgram).toLower())});
    server.Serve(kDownloadTarget, {200, kNewProgram});
    ui.AnswerMsg(platform::MsgResult::Yes);
    ui.AnswerMsg(platform::MsgResult::Ok);

    EXPECT_EQ(Check(), UpdateOutcome::Installed);
    EXPECT_TRUE(Program() == kNewProgram.toStdString());
    EXPECT_TRUE(std::filesystem::status(exe).permissions() != std::filesystem::perms::none);
    EXPECT_FALSE(DownloadLeft());
    EXPECT_EQ(ui.Beeps(), 1);
    ASSERT_EQ(ui.Questions().size(), 2u);
    EXPECT_EQ(ui.Questions()[0].text, QStringLiteral("New: \"Varomet\" 2.20 -> 2.21 [2024-09-01]\r\nInstall?"));
    EXPECT_EQ(ui.Questions()[0].style, YesNo | Question);
    EXPECT_EQ(ui.Questions()[0].title, QStringLiteral(" Varomet - Update"));
    EXPECT_EQ(ui.Questions()[1].text, QStringLiteral("Done."));
    EXPECT_EQ(ui.Questions()[1].style, Exclamation);
    EXPECT_EQ(server.requests.size(), 2);
}

TEST_F(OnlineUpdateTest, TheQuestionWaitsUntilTheProgramIsReady)
{
    UpdateServer server(true);
    Use(server);
    server.Serve(kInfoTarget, {200, Info("2.21")});
    bool ready = false;
    int tries = 0;
    update->SetReadyToAsk([&] {
        ++tries;
        return ready;
    });
    ui.AnswerMsg(platform::MsgResult::No);

    ASSERT_TRUE(update->InstallUpdate());
    ASSERT_TRUE(WaitFor([&] { return server.requests.size() == 1; }));
    // The answer is in, and the question was tried again.
    ASSERT_TRUE(WaitFor([&] { return tries >= 2; }));
    EXPECT_TRUE(ui.Questions().empty());
    EXPECT_FALSE(outcome.has_value());

    ready = true;
    ASSERT_TRUE(WaitFor([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, UpdateOutcome::Declined);
    EXPECT_EQ(ui.Questions().size(), 1u);
}

TEST_F(OnlineUpdateTest, DeclinedDownloadsNothing)
{
    UpdateServer server(true);
    Use(server);
    server.Serve(kInfoTarget, {200, Info("2.9")});  // 2.9 comes after 2.20 as text
    server.Serve(kDownloadTarget, {200, kNewProgram});
    ui.AnswerMsg(platform::MsgResult::No);
    EXPECT_EQ(Check(), UpdateOutcome::Declined);
    EXPECT_EQ(detail, QStringLiteral("2.9"));
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(Program(), kOldProgram.toStdString());
}

TEST_F(OnlineUpdateTest, ABadDownloadChangesNothing)
{
    struct Case {
        const char* what;
        UpdateServer::Route download;
        QByteArray crc;
        const char* message;  // shown after the question
    };
    const Case cases[] = {
        {"no such file", {404, "gone"}, {}, "Http-Error 404"},
        {"error page", {200, "<html><body>Error</body></html>"}, {}, "A web page came."},
        {"sign-in page", {200, "\xEF\xBB\xBF\r\n  <!DOCTYPE html><title>Sign in</title>"}, {}, "A web page came."},
        {"empty answer", {200, ""}, {}, "A web page came."},
        {"wrong checksum", {200, kNewProgram}, "DEADBEEF", "Checksum wrong!"},
        {"not a program", {200, "#!/bin/sh\nrm -rf ~\n"}, {}, "not a program for this computer"},
        {"cut off", {200, kNewProgram.left(5000), UpdateServer::Answer::CutOff}, {}, "could not be downloaded"},
        {"server stalls", {200, {}, UpdateServer::Answer::Stall}, {}, "Timeout (1 Seconds)"},
        {"server trickles", {200, kNewProgram, UpdateServer::Answer::Trickle}, {}, "downloaded: Timeout (2 Seconds)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateServer server(true);
        Use(server);
        ui = platform::ScriptedUi();
        outcome.reset();
        ASSERT_TRUE(settings.Save(shell::setting::UpdateLast, "0"));
        server.Serve(kInfoTarget, {200, Info("2.21", c.crc)});
        server.Serve(kDownloadTarget, c.download);
        ui.AnswerMsg(platform::MsgResult::Yes);
        ui.AnswerMsg(platform::MsgResult::Ok);

        EXPECT_EQ(Check(), UpdateOutcome::Failed);
        EXPECT_EQ(Program(), kOldProgram.toStdString());
        EXPECT_FALSE(DownloadLeft());
        ASSERT_EQ(ui.Questions().size(), 2u);
        const QString& shown = ui.Questions()[1].text;
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.message))) << shown.toStdString();
        EXPECT_EQ(ui.Questions()[1].style, Critical);
    }
}

TEST_F(OnlineUpdateTest, ATrickledInformationRequestEndsAtItsDeadlineWithoutAWord)
{
    UpdateServer server(true);
    Use(server);
    server.Serve(kInfoTarget, {200, Info("2.21"), UpdateServer::Answer::Trickle});  // 40 bytes, 4 s
    EXPECT_EQ(Check(), UpdateOutcome::NoUpdate);
    EXPECT_EQ(detail, QStringLiteral("Timeout (2 Seconds)"));
    EXPECT_TRUE(ui.Questions().empty());
}

TEST_F(OnlineUpdateTest, ASlowDownloadGetsTheTimeItsAnnouncedLengthTakes)
{
    UpdateServer server(true);
    Use(server);
    shell::UpdateEnvironment environment = update->Environment();
    environment.downloadDeadline = 1s;
    environment.slowestBytesPerSecond = kNewProgram.size() / 120;  // 2 min for the whole program
    update->SetEnvironment(environment);
    server.Serve(kInfoTarget, {200, Info("2.21", CrcText(kNewProgram))});
    // The whole program in eight pieces a quarter of a second apart: at
    // least 1.75 s however fast the machine, longer than the first deadline;
    // the first piece alone keeps the slowest rate for 15 s.
    server.Serve(kDownloadTarget, {200, kNewProgram, UpdateServer::Answer::Trickle, kNewProgram.size() / 8 + 1, 250ms});
    ui.AnswerMsg(platform::MsgResult::Yes);
    ui.AnswerMsg(platform::MsgResult::Ok);
    EXPECT_EQ(Check(), UpdateOutcome::Installed) << detail.toStdString();
    EXPECT_TRUE(Program() == kNewProgram.toStdString());
}

// However long a length the server announces, the download ends by our
// own limits: once past its first deadline it must keep the slowest rate
// with the bytes that really arrive, and it never outlasts the ceiling.
TEST_F(OnlineUpdateTest, AHugeAnnouncedLengthDoesNotKeepTheDownloadOpen)
{
    struct Case {
        const char* what;
        UpdateServer::Route download;
        qint64 slowest;
        const char* message;
    };
    const qint64 huge = 268'435'456;
    const Case cases[] = {
        {"a byte at a time", {200, {}, UpdateServer::Answer::Endless, 1, 100ms, huge}, 1024 * 1024,
         "fewer than 1048576 bytes per second"},
        {"steady but endless", {200, {}, UpdateServer::Answer::Endless, 64 * 1024, 50ms, huge}, 16 * 1024,
         "Timeout (3 Seconds)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateServer server(true);
        Use(server);
        shell::UpdateEnvironment environment = update->Environment();
        environment.downloadDeadline = 1s;
        environment.slowestBytesPerSecond = c.slowest;
        environment.downloadCeiling = 3s;
        update->SetEnvironment(environment);
        ui = platform::ScriptedUi();
        outcome.reset();
        detail.clear();
        ASSERT_TRUE(settings.Save(shell::setting::UpdateLast, "0"));
        server.Serve(kInfoTarget, {200, Info("2.21")});
        server.Serve(kDownloadTarget, c.download);
        ui.AnswerMsg(platform::MsgResult::Yes);
        ui.AnswerMsg(platform::MsgResult::Ok);

        EXPECT_EQ(Check(), UpdateOutcome::Failed);
        EXPECT_TRUE(detail.contains(QString::fromUtf8(c.message))) << detail.toStdString();
        ASSERT_EQ(ui.Questions().size(), 2u);
        EXPECT_TRUE(ui.Questions()[1].text.contains(QString::fromUtf8(c.message)));
        EXPECT_EQ(Program(), kOldProgram.toStdString());
    }
}

// Kilobytes of this process: the resident set now, and its peak since
// ResetPeakMemory.
qint64 MemoryKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Under AddressSanitizer the process's memory is the sanitizer's: freed
// blocks wait in its quarantine, a grown block is copied, and malloc_trim
// does not reach its allocator. The figures are then no measure of the
// program's, and the other builds check them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryIsTheProgramsOwn = false;
#else
constexpr bool kMemoryIsTheProgramsOwn = true;
#endif

bool ResetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A body without a length is refused as soon as it passes the limit, with no
// more than about the limit held, and the memory goes back to the system.
// A first check that finds nothing newer sets up what any request leaves
// behind (the secure connection, the network's thread and its buffers), so
// that only what the flood takes is measured.
TEST_F(OnlineUpdateTest, AFloodWithoutLengthIsRefusedAtTheLimitAndItsMemoryReturned)
{
    constexpr qint64 kLimit = 64 * 1024 * 1024;
    UpdateServer server(true);
    Use(server);
    server.Serve(kInfoTarget, {200, Info("2.20")});
    ASSERT_EQ(Check(), UpdateOutcome::NoUpdate);
    outcome.reset();
    ASSERT_TRUE(settings.Save(shell::setting::UpdateLast, "0"));

    shell::UpdateEnvironment environment = update->Environment();
    environment.largestProgram = kLimit;
    environment.downloadDeadline = environment.downloadCeiling = 20s;
    environment.slowestBytesPerSecond = 1;
    update->SetEnvironment(environment);
    server.Serve(kInfoTarget, {200, Info("2.21")});
    server.Serve(kDownloadTarget, {200, {}, UpdateServer::Answer::Flood});
    ui.AnswerMsg(platform::MsgResult::Yes);
    ui.AnswerMsg(platform::MsgResult::Ok);

    const qint64 before = MemoryKb("VmRSS:");
    ASSERT_TRUE(ResetPeakMemory());
    EXPECT_EQ(Check(), UpdateOutcome::Failed);
    EXPECT_TRUE(detail.contains(QStringLiteral("longer than 67108864 bytes"))) << detail.toStdString();
    if (!kMemoryIsTheProgramsOwn)
        return;
    const qint64 peak = MemoryKb("VmHWM:");
    // The limit, and the few megabytes in the sockets of both sides.
    EXPECT_LT(peak - before, (kLimit + kLimit / 2) / 1024) << "held " << peak - before << " kB at the peak";
    // The finished reply goes at the event loop's next turns, and with it
    // what the network's thread held for it.
    const auto kept = [before] { return MemoryKb("VmRSS:") - before; };
    EXPECT_TRUE(WaitFor([&] { return kept() < 16 * 1024; })) << kept() << " kB kept after the refusal";
}

// A compressed answer that cannot be unpacked says so: a "bomb" of zeros
// that would unpack to far more than it holds.
TEST_F(OnlineUpdateTest, ACompressionBombIsRefusedWithItsReason)
{
    UpdateServer server(true);
    Use(server);
    // qCompress gives a zlib stream behind a 4-byte length: "deflate".
    const QByteArray bomb = qCompress(QByteArray(64 * 1024 * 1024, '\0'), 9).mid(4);
    server.Serve(kInfoTarget, {200, Info("2.21")});
    UpdateServer::Route download{200, bomb};
    download.encoding = "deflate";
    server.Serve(kDownloadTarget, download);
    ui.AnswerMsg(platform::MsgResult::Yes);
    ui.AnswerMsg(platform::MsgResult::Ok);

    EXPECT_EQ(Check(), UpdateOutcome::Failed);
    ASSERT_EQ(ui.Questions().size(), 2u);
    EXPECT_TRUE(ui.Questions()[1].text.contains(QStringLiteral("could not be unpacked")))
        << ui.Questions()[1].text.toStdString();
    EXPECT_EQ(Program(), kOldProgram.toStdString());
}

TEST_F(OnlineUpdateTest, ProgramFolderNotWritable)
{
    UpdateServer server(true);
    Use(server);
    testsupport::WriteFileBytes(dir.file("file"), "x");
    shell::UpdateEnvironment environment = update->Environment();
    environment.exeFile = dir.file("file") + "/varomet";
    update->SetEnvironment(environment);
    server.Serve(kInfoTarget, {200, Info("2.21")});
    server.Serve(kDownloadTarget, {200, kNewProgram});
    ui.AnswerMsg(platform::MsgResult::Yes);
    ui.AnswerMsg(platform::MsgResult::Ok);

    EXPECT_EQ(Check(), UpdateOutcome::Failed);
    ASSERT_EQ(ui.Questions().size(), 2u);
    EXPECT_TRUE(ui.Questions()[1].text.contains(QStringLiteral("cannot be installed")));
    EXPECT_TRUE(ui.Questions()[1].text.contains(QStringLiteral("Not a directory")));
    EXPECT_TRUE(ui.Questions()[1].text.contains(QStringLiteral("stays as it was")));
}

TEST_F(OnlineUpdateTest, PlainHttpOnlyTellsOfTheNewVersion)
{
    UpdateServer server(false);
    Use(server);
    server.Serve(kInfoTarget, {200, Info("2.21")});
    server.Serve(kDownloadTarget, {200, kNewProgram});
    ui.AnswerMsg(platform::MsgResult::Ok);

    EXPECT_EQ(Check(), UpdateOutcome::Reported);
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(Program(), kOldProgram.toStdString());
    ASSERT_EQ(ui.Questions().size(), 1u);
    EXPECT_EQ(ui.Questions()[0].style, Information);
    EXPECT_TRUE(ui.Questions()[0].text.contains(QStringLiteral("2.21  [2024-09-01]")));
}

TEST_F(OnlineUpdateTest, AddressWithUserNameIsNotAsked)
{
    UpdateServer server(true);
    std::string base = server.BaseUrl();
    base.insert(base.find("://") + 3, "user:secret@");
    Use(server, base);
    server.Serve(kInfoTarget, {200, Info("2.21")});

    EXPECT_EQ(Check(), UpdateOutcome::NoUpdate);
    EXPECT_TRUE(detail.contains(QStringLiteral("user name or password")));
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(ui.Questions().empty());
}

// A frame started with a file and an option, whose start-up check finds a
// newer program on the server, and whose person agrees to install it over
// the program file `exe`; `started` gets the command line of each program
// the frame starts.
struct UpdatingFrame {
    UpdateServer server{true};
    frametest::Frame frame;
    const std::string exe = frame.dir.file("varomet");
    const std::string chart = frametest::MakeFile(frame.dir.path(), "a chart.rez", "REZ");
    std::vector<std::string> started;

    UpdatingFrame()
    {
        server.Serve(kInfoTarget, {200, Info("2.21")});
        server.Serve(kDownloadTarget, {200, kNewProgram});
        testsupport::WriteFileBytes(exe, kOldProgram.toStdString());
        EXPECT_TRUE(shell::ShellSettings(frame.store).Save(shell::setting::UpdateLast, "0"));
        shell::UpdateEnvironment environment;
        environment.baseUrl = server.BaseUrl();
        environment.exeFile = exe;
        environment.trustedCertificates = QList<QSslCertificate>{QSslCertificate(Fixture("update-server.crt"))};
        environment.systemProxy = false;
        environment.exec = [this](const std::string& program, const std::vector<std::string>& arguments) {
            started = arguments;
            started.insert(started.begin(), program);
            return std::string();
        };
        frame->Updates().SetEnvironment(environment);
        frame.ui.AnswerMsg(platform::MsgResult::Yes);
        frame.ui.AnswerMsg(platform::MsgResult::Ok);
    }
    // Installed while a download from a logger holds the shut-down, and
    // with it the start of the new program.
    void InstallDuringADownload(shell::TimerHold& download)
    {
        EXPECT_EQ(frame.Load({chart, "--second"}), std::nullopt);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_TRUE(frame->Updates().Busy());  // still waiting for the server
        EXPECT_TRUE(frame->StartupDone());
        download = frame->HoldTimers();
        ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(exe) == kNewProgram.toStdString(); }));
        ASSERT_TRUE(WaitFor([&] { return !frame->Updates().Busy(); })) << "the update has told its end";
        RunEventsFor(200ms);
        EXPECT_TRUE(started.empty());
        EXPECT_TRUE(frame->isVisible());
    }
};

// The main window: the start-up does not wait for the server, the question
// waits for the end of the start-up, and an installed update ends in the
// normal shut-down and a start of the new program with the same arguments.
TEST(OnlineUpdateFrame, StartUpRunsOnAndRestartsAfterTheShutDown)
{
    UpdatingFrame run;
    shell::TimerHold download;
    run.InstallDuringADownload(download);
    download.Release();

    ASSERT_TRUE(WaitFor([&] { return !run.started.empty(); }));
    EXPECT_EQ(run.started, (std::vector<std::string>{run.exe, run.exe, run.chart, "--second"}));
    EXPECT_FALSE(run.frame->isVisible());
    // The settings were saved by the shut-down.
    EXPECT_EQ(frametest::StoredText(run.frame.store, "Update.Check"), "1");
}

// A log-out or shut-down that ends the program before it could start the
// new one: the program ends as its close does, and the new program is not
// started in its place (it would run on in this very process). It starts
// the next time the program is started.
TEST(OnlineUpdateFrame, AnEndUnaskedDoesNotStartTheNewProgram)
{
    UpdatingFrame run;
    shell::TimerHold download;
    run.InstallDuringADownload(download);
    run.frame->EndUnasked();
    EXPECT_TRUE(run.frame->isVisible()) << "closed while the download ran";
    download.Release();

    ASSERT_TRUE(WaitFor([&] { return !run.frame->isVisible(); }));
    RunEventsFor(200ms);
    EXPECT_TRUE(run.started.empty()) << "the new program was started";
    EXPECT_EQ(frametest::StoredText(run.frame.store, "Update.Check"), "1");
    EXPECT_EQ(ReadFileBytes(run.exe), kNewProgram.toStdString()) << "installed for the next start";
}

// Ticking "Check for Update" checks at once, even when today's check ran.
TEST(OnlineUpdateFrame, TickingTheOptionChecksAtOnce)
{
    UpdateServer server(true);
    server.Serve(kInfoTarget, {200, Info("2.20")});
    frametest::Frame frame;
    shell::UpdateEnvironment environment;
    environment.baseUrl = server.BaseUrl();
    environment.trustedCertificates = QList<QSslCertificate>{QSslCertificate(Fixture("update-server.crt"))};
    environment.systemProxy = false;
    frame->Updates().SetEnvironment(environment);
    ASSERT_TRUE(shell::ShellSettings(frame.store).SaveUpdateLast(frame.time.Now()));
    frame.Load();
    EXPECT_FALSE(frame->Updates().Busy());

    frame->mnOptions_Click(10);  // unticked
    frame->mnOptions_Click(10);  // ticked again
    EXPECT_TRUE(frame->Updates().Busy());
    ASSERT_TRUE(WaitFor([&] { return !frame->Updates().Busy(); }));
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(frame.ui.Questions().empty());
}

} // namespace
