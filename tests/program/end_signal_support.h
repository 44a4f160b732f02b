#pragma once
// What the tests of the program's end by a signal share: the signals at
// their default, a signal sent while a box nobody answers is open, and a
// value of the settings as the next start reads it.

#include <QString>
#include <QTimer>
#include <array>
#include <chrono>
#include <csignal>
#include <string>

#include "program/EndSignals.h"

namespace programtest {

// SIGTERM, SIGHUP and SIGINT at their default for the object's life, as for
// a program started from a desktop (a test run in the background of a
// shell script would ignore SIGINT, and the program keeps a signal it was
// started to ignore ignored).
class DefaultSignals {
public:
    DefaultSignals();
    ~DefaultSignals();
    DefaultSignals(const DefaultSignals&) = delete;
    DefaultSignals& operator=(const DefaultSignals&) = delete;

private:
    std::array<struct sigaction, program::EndSignals::kSignals.size()> before_{};
};

// Nobody answers the first box that opens: SIGTERM comes from inside its
// event loop. A box still open a minute later is closed here, so that a
// program that waits for it fails instead of hanging.
class SignalAtTheFirstBox {
public:
    SignalAtTheFirstBox();

    QString box;            // the class of the box that was open
    bool outlived = false;  // it was still open a minute after the signal

private:
    void Look();

    QTimer timer_;
    std::chrono::steady_clock::time_point signalled_;
};

// The value of the program's setting `name` in that settings file;
// "(none)" when it has none.
std::string Setting(const std::string& settingsFile, const std::string& name);

} // namespace programtest
