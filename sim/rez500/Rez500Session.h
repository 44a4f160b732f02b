#pragma once
// One running simulated REZ 500 as the program finds it: the device model
// served on a pseudo-terminal, a fake sysfs folder in which discovery sees a
// CP210x adapter with "REZ500" in its product name, and the two environment
// values that lead the program there. Used by the rez-sim tool and by the
// program's demo mode.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/Seams.h"
#include "sim/rez500/Cp210xSysfsFixture.h"
#include "sim/rez500/Rez500Model.h"
#include "sim/rez500/Rez500PtyHost.h"

namespace rez500sim {

struct Rez500SimOptions {
    Rez500Config device;
    UsbSerialFixture usb;
    bool paced = false;
    // Where the fake sysfs goes; nothing: a new temporary folder, removed
    // when the session ends.
    std::optional<std::filesystem::path> sysfsDir;
};

class Rez500Session {
public:
    ~Rez500Session();
    Rez500Session(const Rez500Session&) = delete;
    Rez500Session& operator=(const Rez500Session&) = delete;

    // nullptr (with a reason in error) when it cannot start.
    static std::unique_ptr<Rez500Session> Start(const Rez500SimOptions& options, const platform::Clock& clock,
                                                std::string* error = nullptr);

    const std::string& DevicePath() const { return host_->DevicePath(); }
    const std::filesystem::path& SysfsRoot() const { return sysfsRoot_; }
    int Port() const { return port_; }
    // "n=/dev/pts/k": the REZ_COM_PORTS entry of the simulated port.
    std::string ComPortsEntry() const;
    Rez500PtyHost& Host() { return *host_; }

private:
    Rez500Session() = default;

    std::unique_ptr<Rez500PtyHost> host_;
    std::filesystem::path sysfsRoot_;
    bool ownsSysfsRoot_ = false;
    int port_ = 0;
};

// The simulator inside the program (REZ_SIMULATE=rez500): starts a session
// on its own thread and points this process's port directory and discovery
// at it by setting REZ_COM_PORTS (the entry added to any there) and
// REZ_SYSFS_ROOT. Call it early, before other threads read the environment.
// Keep the result for as long as the program runs.
std::unique_ptr<Rez500Session> StartEmbeddedRez500Sim(const Rez500SimOptions& options = {},
                                                      std::string* error = nullptr);

} // namespace rez500sim
