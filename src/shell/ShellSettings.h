#pragma once
// The program's settings values: text values under
// HKEY_CURRENT_USER\Software\ZA-Duravuri\REZ-128 Varomet of the user's
// settings store. LoadSet/SaveSet (RegistrySettings.h) keep the options
// there; the values other parts of the program own ("Reload", "OpenFile",
// "TimerDate", "Update.Last", "Version", "Language", "LastOpenPath",
// "LastSavePath") are read and written through the same object.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Dates.h"
#include "platform/FileIO.h"
#include "platform/SettingsStore.h"

namespace shell {

class StringLists;

inline constexpr std::string_view kAppName = "ZA-Duravuri";
// The main window's title "REZ-128/500 Varomet" without "/500".
inline constexpr std::string_view kAppSection = "REZ-128 Varomet";

// "Software\<application>\<section>", the key below HKEY_CURRENT_USER.
std::string SettingsKeyPath(std::string_view appName = kAppName, std::string_view section = kAppSection);

// Names of the settings values that parts of the program outside the
// options own.
namespace setting {
inline constexpr std::string_view Reload = "Reload", OpenFile = "OpenFile", TimerDate = "TimerDate",
                                  TimerWaiting = "TimerWaiting", UpdateLast = "Update.Last", Version = "Version", Language = "Language",
                                  LastOpenPath = "LastOpenPath", LastSavePath = "LastSavePath";
} // namespace setting

// A scheduled read-out that lost its logger (or was under way when the
// program ended) and waits for it: the logger's serial, the read-out's
// target, whether its readings were saved (and the start of the recording
// saved, as the stopped logger gave it; 0 when unknown) and whether its loss
// was told. Kept in "TimerWaiting" as
// "<target>;<saved>;<told>;<recording saved>;<serial>"
// ("2026-12-07T12:00:00;1;0;2026-12-06T12:00:00;R128-00099", the recording
// empty when none was saved), so that a program ended meanwhile finishes it
// at its next start.
struct WaitingReadout {
    std::string serial;
    vb::OleDate target = 0;
    bool saved = false;
    bool told = false;
    vb::OleDate savedRecording = 0;

    bool operator==(const WaitingReadout&) const = default;
};

class ShellSettings {
public:
    using Values = std::vector<std::pair<std::string, std::string>>;

    explicit ShellSettings(platform::SettingsStore& store, std::string keyPath = SettingsKeyPath());

    platform::SettingsStore& store() const { return *store_; }
    const std::string& keyPath() const { return keyPath_; }

    // The value's text; nothing when it is missing. A number stored as a
    // number reads as its decimal text; a value of another type reads as
    // missing.
    std::optional<std::string> Find(std::string_view name) const;
    // The value's text, or dflt when it is missing.
    std::string Get(std::string_view name, std::string_view dflt = {}) const;
    platform::IoResult Save(std::string_view name, std::string_view value);
    // Several values in one write: all of them reach the file, or none.
    platform::IoResult SaveAll(const Values& values);
    platform::IoResult Delete(std::string_view name);

    // Dates are written in one form on every system ("2024-07-01" for
    // "TimerDate", "2024-07-01T12:30:00" for "Update.Last"). Reading also
    // takes a date in the region's short date form ("TimerDate") and a day
    // count with "." or "," as its decimal mark ("Update.Last"). Nothing when
    // the value is missing or holds no such date.
    std::optional<vb::OleDate> GetTimerDate(const vb::RegionalFormat& region) const;
    platform::IoResult SaveTimerDate(vb::OleDate date);
    std::optional<vb::OleDate> GetUpdateLast(const vb::RegionalFormat& region) const;
    platform::IoResult SaveUpdateLast(vb::OleDate when);
    // Nothing when the value is missing or not of that form.
    std::optional<WaitingReadout> GetTimerWaiting(const vb::RegionalFormat& region) const;
    // The serial a kept read-out names, also when the rest of it cannot be
    // read (an earlier form, a damaged field); empty when there is none.
    std::string GetTimerWaitingSerial() const;
    platform::IoResult SaveTimerWaiting(const WaitingReadout& readout);

private:
    platform::SettingsStore* store_;
    std::string keyPath_;
};

// What the person is told of a settings file that could not be read whole,
// in the language of texts: the file, what was wrong with it and where its
// copy was kept (or why none could be).
std::string SettingsDamageText(const StringLists& texts, const platform::SettingsDamage& damage);

// Date texts as the settings keep them, and the reader of every form they
// may have (see ShellSettings); exposed for tests.
std::string IsoDateText(vb::OleDate date);
std::string IsoDateTimeText(vb::OleDate date);
std::optional<vb::OleDate> ParseSettingsDate(std::string_view text, const vb::RegionalFormat& region,
                                             bool acceptDayCount);

} // namespace shell
