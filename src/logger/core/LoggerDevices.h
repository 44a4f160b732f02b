#pragma once
// Where the logger objects find their devices. The program leaves every
// field empty: real serial ports through termios, the CP210x adapters in
// /sys, port numbers as REZ_COM_PORTS maps them (and the simulators, which
// set REZ_COM_PORTS and REZ_SYSFS_ROOT). Tests point them elsewhere.

#include <optional>

#include "comm/Cp210xSysfs.h"
#include "comm/FtdiDevice.h"
#include "comm/PortDirectory.h"
#include "comm/SerialBackend.h"

namespace logger {

struct LoggerDevices {
    comm::SerialOpener* opener = nullptr;     // must outlive the logger objects
    std::optional<comm::Cp210xSysfs> cp210x;  // nothing: /sys or REZ_SYSFS_ROOT
    std::optional<comm::PortDirectory> ports; // the names shown for port numbers
    // The REZ 128's FTDI library; null: the process-wide one, and the
    // driver scan says whether it is installed.
    comm::FtdiLibrary* ftdi = nullptr;
};

} // namespace logger
