// End to end: the rez-sim tool serves a REZ 500 in a process of its own; the
// program's side finds it through discovery and the environment the tool
// prints, opens it through termios and downloads its full memory, reading
// by reading equal to what the simulator holds.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "comm/LoopTime.h"
#include "comm/clsCP210xL.h"
#include "comm/clsREZ500.h"
#include "platform/FakeTime.h"
#include "sim/rez500/Rez500SimTool.h"

extern char** environ;

namespace {

// The tool in a process of its own, stopped (Ctrl-C) when the test ends.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args)
    {
        const char* binaryDir = std::getenv("REZ_BINARY_DIR");
        const std::string tool = std::string(binaryDir ? binaryDir : ".") + "/sim/rez-sim";
        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv{const_cast<char*>(tool.c_str())};
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, tool.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        output_ = ::fdopen(out[0], "r");
    }
    ~SimProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGINT);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (output_)
            std::fclose(output_);
    }
    // The value of the printed line "<key><value>".
    std::string Printed(const std::string& key)
    {
        char line[1024];
        while (output_ && std::fgets(line, sizeof line, output_)) {
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            if (text.starts_with(key))
                return text.substr(key.size());
        }
        return {};
    }

private:
    pid_t pid_ = -1;
    std::FILE* output_ = nullptr;
};

TEST(Rez500EndToEnd, DownloadsTheFullMemoryOfTheSimulatorToolThroughDiscoveryAndTermios)
{
    std::vector<std::string> args{"rez500", "--mode", "0", "--records", "full", "--start", "2026-03-01 00:00:00",
                                  "--product", "ZA REZ500", "--serial", "E2E-0001"};
    SimProcess sim(args);
    const std::string device = sim.Printed("device: ");
    ASSERT_FALSE(device.empty()) << "the tool printed no device";
    const std::string ports = sim.Printed("REZ_COM_PORTS=");
    const std::string sysfs = sim.Printed("REZ_SYSFS_ROOT=");
    ASSERT_EQ(ports, "1=" + device);
    ::setenv("REZ_COM_PORTS", ports.c_str(), 1);
    ::setenv("REZ_SYSFS_ROOT", sysfs.c_str(), 1);

    comm::clsCP210xL adapters;
    ASSERT_TRUE(adapters.IsInstalled());
    ASSERT_EQ(adapters.DeviceCount(), 1);
    EXPECT_NE(adapters.pName(0).find("REZ500"), std::string::npos);
    EXPECT_EQ(adapters.PSerial(0), "E2E-0001");

    comm::LoopTime time(20);
    comm::clsREZ500 t5(time.Services());
    ASSERT_TRUE(t5.OpenPort(adapters.ComPort(0)));
    ASSERT_TRUE(t5.ReadData());

    // What the tool holds: the same options give the same logger.
    rez500sim::Rez500SimOptions options;
    std::string error;
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    ASSERT_EQ(rez500sim::ParseRez500SimArgs(static_cast<int>(argv.size()), argv.data(), options, error),
              rez500sim::ParseOutcome::Run);
    platform::FakeTime anyTime;
    rez500sim::Rez500Model held(options.device, anyTime);
    const auto readings = held.Readings();
    ASSERT_EQ(readings.size(), 262144u);
    const auto& buffer = t5.Buffer();
    ASSERT_EQ(buffer.T5RecNo, 262144);
    for (std::size_t k = 0; k < readings.size(); ++k) {
        ASSERT_EQ(buffer.T5Data[k].Temp, static_cast<float>(readings[k].tenths / 10.0)) << k;
        ASSERT_EQ(buffer.T5Data[k].Humi, 0.0f) << k;
        ASSERT_NEAR(buffer.T5Data[k].Time, readings[k].time, 0.5 / 86400.0) << k;
    }
    ::unsetenv("REZ_COM_PORTS");
    ::unsetenv("REZ_SYSFS_ROOT");
}

} // namespace
