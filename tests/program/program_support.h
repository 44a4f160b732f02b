#pragma once
// What the tests of the composed program share: the program on a settings
// store, instance lock and scripted answers of the test's own, letting its
// events run until something has happened, and a download into a chart.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/SettingsStore.h"
#include "platform/qt/Ui.h"
#include "program/Program.h"
#include "support/TestSupport.h"

class QPushButton;

namespace programtest {

// Lets the program's events run until `done` (false after a minute).
bool RunUntil(const std::function<bool()>& done);

// The program as main() composes it, with the simulated loggers named as
// REZ_SIMULATE names them. Its questions are answered by `ui` (installed
// for the object's life); the program files go to the test user's folders,
// its settings to `settingsFile` (empty: a file of the object's own).
class ComposedProgram {
public:
    explicit ComposedProgram(const std::string& simulate, const std::string& settingsFile = {});
    ~ComposedProgram();
    ComposedProgram(const ComposedProgram&) = delete;
    ComposedProgram& operator=(const ComposedProgram&) = delete;

    program::Program& operator*() { return *program_; }
    program::Program* operator->() { return program_.get(); }

    platform::ScriptedUi ui;

private:
    testsupport::TempDir dir_;
    platform::SettingsStore store_;
    std::unique_ptr<program::Program> program_;
};

// The simulated REZ 128 is on the side bar, its status read, and the
// session has nothing left to do.
bool Rez128Shown(program::Program& program);

// Clicks `download` (a side bar's Download button, which must be enabled)
// with "show the chart afterwards" ticked, and waits for the download to
// end in a chart window: that chart's file, nothing when none opened.
std::optional<std::filesystem::path> DownloadIntoChart(program::Program& program, QPushButton* download);

} // namespace programtest
