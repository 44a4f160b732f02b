/*
 * Sets up one whole simulated logger: a sysfs fixture in a given or fresh temporary folder, then a
 * pseudo-terminal host serving the model. StartEmbeddedRez500Sim also points port discovery at
 * both through REZ_COM_PORTS and REZ_SYSFS_ROOT. The session owns the host and, when it created
 * it, the folder.
 */
#include "sim/rez500/Rez500Session.h"

#include <cstdlib>
#include <system_error>

#include "comm/PortDirectory.h"

namespace rez500sim {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> MakeTemporaryFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rez500-sim-XXXXXX";
    // mkdtemp replaces the six X's in place and creates a folder with that unique name.
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    return fs::path(pattern);
}

} // namespace

std::unique_ptr<Rez500Session> Rez500Session::Start(const Rez500SimOptions& options, const platform::Clock& clock,
                                                    std::string* error)
{
    auto fail = [&](const std::string& reason) {
        if (error)
            *error = reason;
        return nullptr;
    };
    // Every failure below returns with this session destroyed, so the destructor stops any host
    // already made and removes a temporary folder already created.
    std::unique_ptr<Rez500Session> session(new Rez500Session);
    session->port_ = comm::PortDirectory().NumberFor("/dev/" + options.usb.ttyName);
    // The port number derived from the tty name must lie in 1 to 255.
    if (session->port_ < 1 || session->port_ > 255)
        return fail("the tty name must be ttyUSB0 to ttyUSB254, not " + options.usb.ttyName);
    if (options.sysfsDir) {
        session->sysfsRoot_ = *options.sysfsDir;
    } else {
        const auto folder = MakeTemporaryFolder();
        if (!folder)
            return fail("cannot create a temporary folder for the sysfs fixture");
        session->sysfsRoot_ = *folder;
        session->ownsSysfsRoot_ = true;
    }
    std::string reason;
    if (!WriteSysfsFixture(session->sysfsRoot_, {options.usb}, true, &reason))
        return fail("cannot write the sysfs fixture: " + reason);
    session->host_ = std::make_unique<Rez500PtyHost>(options.device, clock, options.paced);
    if (!session->host_->Start(&reason))
        return fail("cannot create a pseudo-terminal: " + reason);
    return session;
}

Rez500Session::~Rez500Session()
{
    // The host stops before the folder goes. The error_code overload reports a removal failure
    // through ec instead of throwing.
    if (host_)
        host_->Stop();
    if (ownsSysfsRoot_) {
        std::error_code ec;
        fs::remove_all(sysfsRoot_, ec);
    }
}

std::string Rez500Session::ComPortsEntry() const
{
    return std::to_string(port_) + "=" + DevicePath();
}

std::unique_ptr<Rez500Session> StartEmbeddedRez500Sim(const Rez500SimOptions& options, std::string* error)
{
    // The clock is static so that it outlives every session started here.
    static const platform::SystemClock clock;
    auto session = Rez500Session::Start(options, clock, error);
    if (!session)
        return nullptr;
    const char* existing = std::getenv("REZ_COM_PORTS");
    // A later entry for the same port wins, so ours goes last.
    std::string ports = existing && *existing ? std::string(existing) + "," : std::string();
    ports += session->ComPortsEntry();
    ::setenv("REZ_COM_PORTS", ports.c_str(), 1);
    ::setenv("REZ_SYSFS_ROOT", session->SysfsRoot().c_str(), 1);
    return session;
}

} // namespace rez500sim
