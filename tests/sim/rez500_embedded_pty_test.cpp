// The simulator inside the program (demo mode): once started, discovery and
// the port directory of this process lead to it, with nothing else to set.

#include <gtest/gtest.h>

#include <cstdlib>

#include "comm/LoopTime.h"
#include "comm/clsCP210xL.h"
#include "comm/clsREZ500.h"
#include "sim/rez500/Rez500Session.h"

namespace {

TEST(Rez500Embedded, TheProgramFindsTheEmbeddedSimulatorThroughItsEnvironment)
{
    ::setenv("REZ_COM_PORTS", "9=/dev/null", 1);
    rez500sim::Rez500SimOptions options;
    options.device.records = 500;
    options.usb.serial = "DEMO-1";
    std::string error;
    // Starting the embedded simulator adds its device as port 1 to REZ_COM_PORTS, keeping the
    // entries already there, and points REZ_SYSFS_ROOT at its own tree, so discovery finds it with
    // nothing more to set.
    auto sim = rez500sim::StartEmbeddedRez500Sim(options, &error);
    ASSERT_TRUE(sim) << error;
    EXPECT_EQ(std::string(std::getenv("REZ_COM_PORTS")), "9=/dev/null,1=" + sim->DevicePath());
    const std::filesystem::path sysfs = std::getenv("REZ_SYSFS_ROOT");
    EXPECT_EQ(sysfs, sim->SysfsRoot());

    comm::clsCP210xL adapters;
    ASSERT_EQ(adapters.DeviceCount(), 1);
    EXPECT_NE(adapters.pName(0).find("REZ500"), std::string::npos);
    EXPECT_EQ(adapters.PSerial(0), "DEMO-1");
    comm::LoopTime time(20);
    comm::clsREZ500 t5(time.Services());
    ASSERT_TRUE(t5.OpenPort(adapters.ComPort(0)));
    EXPECT_EQ(t5.Records(), 500);
    ASSERT_TRUE(t5.ReadData());
    EXPECT_EQ(t5.Buffer().T5RecNo, 500);
    t5.ClosePort();

    // Destroying the simulator removes its sysfs tree; the test then removes both variables itself
    // so that later tests start without them.
    sim.reset();
    EXPECT_FALSE(std::filesystem::exists(sysfs));
    ::unsetenv("REZ_COM_PORTS");
    ::unsetenv("REZ_SYSFS_ROOT");
}

} // namespace
