#pragma once
// The main window's start-up as a table of steps in their fixed order. A
// row either runs, or names the part of the program that runs it when this
// window was made without that part (a test's window without the online
// update): it then does nothing and is listed as absent. No row is
// silently empty.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace shell {

struct StartupStep {
    std::string what;
    // Set when the part that runs the row is absent from this window,
    // naming it.
    std::string absentPart;
    // Runs the row: nothing to go on, or the exit code the process ends
    // with. Empty for rows whose part is absent.
    std::function<std::optional<int>()> run;

    bool Runs() const { return static_cast<bool>(run); }
};

struct StartupResult {
    bool endProcess = false;
    int exitCode = 0;
    std::vector<std::string> ran;     // what the rows that ran do, in order
    std::vector<std::string> absent;  // "<what>: <absentPart>"
};

// Runs the rows in table order until one ends the process.
StartupResult RunStartup(const std::vector<StartupStep>& steps);

} // namespace shell
