#pragma once
// The main window's start-up as a table of steps in their fixed order. A
// step's number is its place in that order; one number may have several
// rows (parts of one step that come from different places). A row either
// runs, or names the later piece of work that brings it (it then does
// nothing yet and is listed as pending), or says why it has no counterpart
// here. No row is silently empty.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace shell {

struct StartupStep {
    int number = 0;
    std::string what;
    // Set while the row waits for a later piece of work, which it names.
    std::string pendingOn;
    // Set when the row has no counterpart on this system, saying why.
    std::string leftOut;
    // Runs the row: nothing to go on, or the exit code the process ends
    // with. Empty for pending and left-out rows.
    std::function<std::optional<int>()> run;

    bool Runs() const { return static_cast<bool>(run); }
};

struct StartupResult {
    bool endProcess = false;
    int exitCode = 0;
    std::vector<std::string> ran;      // "<number> <what>" of the rows that ran, in order
    std::vector<std::string> pending;  // "<number> <what>: <pendingOn>"
};

// Runs the rows in table order until one ends the process.
StartupResult RunStartup(const std::vector<StartupStep>& steps);

// "<number> <what>".
std::string StepLabel(const StartupStep& step);

} // namespace shell
