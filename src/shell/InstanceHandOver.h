#pragma once
// Handing a file from a second start of the program to the running one.
//
// The second process writes the file's absolute path into the settings value
// "OpenFile"; the running instance looks at it once a second, takes it
// (reads and deletes it in one locked step) and opens a chart on it. When
// "OpenFile" still holds an earlier hand-over, the second process waits a
// little for the running instance to take it instead of overwriting it, so
// two files handed over in quick succession both open. A hand-over that the
// running instance does not take within the wait (a lock holder that hangs,
// or is not this program) is taken back: no later start opens it unasked.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Seams.h"
#include "platform/SettingsStore.h"
#include "shell/StringTables.h"

namespace shell {

// File names here are those of platform/qt/FileNames.h: bytes that are not
// UTF-8 are kept.

// A file a chart can be opened on: a regular file (not a folder) longer than
// 0 bytes.
bool IsOpenableFile(const QString& path);
// Why path is no such file: an item of the string tables ("it is empty",
// "it is a folder", ...), or the errno of a look at it that failed.
struct NotOpenable {
    strLabels::Item reason = strLabels::ReasonMissing;
    int systemError = 0;  // not 0: the reason is the system's
};
// Nothing when path is such a file. Never opens it.
std::optional<NotOpenable> WhyNotOpenable(const QString& path);
// The reason in the interface's language.
std::string ReasonText(const StringLists& texts, const NotOpenable& why);

// The argument as an absolute, cleaned path, relative paths taken from the
// current working folder (the running instance has another one). Empty stays
// empty.
QString AbsoluteArgument(const QString& argument);

struct HandOverResult {
    enum class Kind {
        HandedOver,   // the running instance took the path from "OpenFile"
        GaveUp,       // "OpenFile" stayed taken for the whole wait
        NotTaken,     // the path was not taken within the wait and was taken back
        WriteFailed,  // the settings could not be written (error says why)
        NoFile,       // nothing to hand over: no file was named
        NotOpenable,  // nothing to hand over: the file named is none to open (error says why)
    };
    Kind kind = Kind::HandedOver;
    std::string error;
};

// Writes path into "OpenFile" of keyPath, but only while "OpenFile" is empty
// or missing: the look and the write are one step under the store's lock.
// While it is taken, pauses (never inside the locked step, the running
// instance needs the lock to take it) and tries again, for at most maxWait.
// Then waits, again for at most maxWait, until the running instance has
// taken it, and takes it back when it has not.
HandOverResult HandOverFile(platform::SettingsStore& store, std::string_view keyPath, const QString& path,
                            const platform::Clock& clock, platform::Sleeper& sleeper,
                            platform::Millis maxWait, platform::Millis pause);

// What a second start that handed no file over tells the person, in the
// language of the texts; path is the file named (absolute), wait the time it
// gave the running program.
std::string HandOverNotice(const StringLists& texts, const HandOverResult& result, const QString& path,
                           std::chrono::seconds wait);

// A second start asks the running instance to bring its window to the front
// ("Raise" in keyPath) and waits, for at most maxWait, until it has taken
// the request (so that a message of the second start is not hidden behind
// the raised window); true when it was taken. The running instance takes it
// (reads and deletes it) with TakeRaise. A file handed over is such a
// request too.
bool AskToRaise(platform::SettingsStore& store, std::string_view keyPath, const platform::Clock& clock,
                platform::Sleeper& sleeper, platform::Millis maxWait, platform::Millis pause);
bool TakeRaise(platform::SettingsStore& store, std::string_view keyPath);

// Takes the path handed over in "OpenFile" of keyPath: reads and deletes it
// in one locked step. Nothing when it is empty or missing (a cheap look that
// costs one stat while nothing changed). Nothing either when the value
// cannot be deleted (error set): opening it anyway would open it again every
// second.
std::optional<QString> TakeOpenFile(platform::SettingsStore& store, std::string_view keyPath,
                                    std::string* error = nullptr);

// The settings value "Reload": true when its number is not 0, and then the
// value is deleted (a restart of our own program: the instance test is
// skipped once).
bool TakeReload(platform::SettingsStore& store, std::string_view keyPath);

} // namespace shell
