#pragma once
// The issuance register of REZ 128 loggers lent out to people: in a shared
// folder (the INI file's "IssuanceList"), per logger a register text that
// only grows ("REZ128_<serial>.TXT"), a marker in the sub-folder
// "Ausgegeben" while the logger is out, and an opt-out file
// ("REZ128_<serial>.OFF", made by hand) that keeps the register away from
// that logger. Its captions are German and fixed, whatever the program's
// language; its text is Windows-1252 with CR LF line ends.
//
// A register that cannot be written never stops a logger from being
// started or stopped: the error is handed back for a message.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Dates.h"
#include "platform/FileIO.h"

namespace logger {

// The issue data the issuance dialog collects (UTF-8).
struct IssuanceData {
    std::string issuer;     // "Ausgeber:", preset with the current user
    std::string issueDate;  // "Ausgabe-Datum:", preset with the date of issue
    std::string recipient;  // "Ausgegeben an:"
    std::string location;   // "Einsatz-Ort/Raum:", required
    std::string duration;   // "Geplante Dauer:", required
    std::string purpose;    // "Einsatz-Zweck:"
};

// The captions of the dialog's fields, as the register writes them.
namespace IssuanceCaption {
inline constexpr std::string_view Issuer = "Ausgeber:";
inline constexpr std::string_view IssueDate = "Ausgabe-Datum:";
inline constexpr std::string_view Recipient = "Ausgegeben an:";
inline constexpr std::string_view Location = "Einsatz-Ort/Raum:";
inline constexpr std::string_view Duration = "Geplante Dauer:";
inline constexpr std::string_view Purpose = "Einsatz-Zweck:";
} // namespace IssuanceCaption

// "YYYY.MM.DD  HH:NN:SS": the date of issue the dialog is preset with.
std::string IssueDateText(vb::OleDate now);
// "DD.MM.YYYY  HH:NN:SS": when a stop was made or found.
std::string StopDateText(vb::OleDate now);
// One register line (UTF-8 in, Windows-1252 out, CR LF): the label
// blank-padded or cut to 20 characters, then the value.
std::string RegisterLine(std::string_view label, std::string_view value);

class IssuanceRegister {
public:
    // folder: the issuance folder as configured (blank switches the
    // register off); serial: the logger's serial number.
    IssuanceRegister(std::string_view folder, std::string_view serial);

    // A folder is configured and the serial gives a file name.
    bool Enabled() const { return enabled_; }
    const std::string& Folder() const { return folder_; }  // ends with "/"
    std::string LogFile() const;
    std::string MarkerFile() const;
    std::string OffFile() const;
    bool OptedOut() const;

    // Appends an issue entry ("---" and an empty line before it when the
    // register already holds text). deviceIdLabel is the side bar's caption
    // of the device ID; interval in minutes, mode 2 or 3.
    platform::IoResult WriteIssue(std::string_view deviceIdLabel, std::string_view deviceId,
                                  const IssuanceData& data, int interval, int mode) const;
    // The data of the register's last issue entry; nothing when it has none.
    std::optional<IssuanceData> LastIssue() const;
    // Appends a pair of lines to the marker: who started it, and when.
    platform::IoResult MarkIssued(std::string_view user, std::string_view issueDate) const;
    // When the logger is out: removes the marker and, when the register
    // holds text, appends who stopped it and when. Nothing otherwise.
    platform::IoResult RecordStop(std::string_view user, vb::OleDate now) const;
    // The same for a logger found stopped by itself.
    platform::IoResult RecordStoppedByItself(vb::OleDate now) const;

private:
    platform::IoResult MakeFolder(const std::string& folder) const;
    platform::IoResult MakeMarkerFolder() const;
    platform::IoResult RecordEnd(std::string_view stoppedBy, std::string_view dateLabel, vb::OleDate now) const;

    bool enabled_ = false;
    std::string folder_;
    std::string name_;  // "REZ128_" and the serial as a file name
};

// What a start needs of the register, besides the logger.
struct IssuanceStartContext {
    std::string deviceIdLabel;  // the side bar's caption of the device ID
    std::string deviceId;
    std::string user;           // the current user's display name
    vb::OleDate now = 0;
    int interval = 0;           // as chosen for the start
    int mode = 0;
    bool scrollLock = false;    // Scroll Lock on: no dialog, no entry, only the marker
};
struct IssuanceStart {
    bool proceed = true;          // false: the dialog was cancelled; do not start
    platform::IoResult written;   // the first write that failed, if any
    // What RecordIssue writes once the start has gone out and was not
    // refused: the marker, and the entry with these data (none under
    // Scroll Lock).
    bool record = false;
    std::optional<IssuanceData> entry;
};
// The register's part of a start, before anything is sent: the beep and
// the dialog (ask gets the preset data and returns nothing on cancel, after
// which the beep sounds again and the start is off). Nothing is written
// yet: a start the logger refuses is no issue.
IssuanceStart StartIssuance(const IssuanceRegister& issuance, const IssuanceStartContext& context,
                            const std::function<std::optional<IssuanceData>(const IssuanceData& preset)>& ask,
                            const std::function<void()>& beep);
// The start went out and was not refused (the logger may have taken it):
// the entry and the marker that StartIssuance prepared (nothing when it
// prepared none).
platform::IoResult RecordIssue(const IssuanceRegister& issuance, const IssuanceStartContext& context,
                               const IssuanceStart& start);

} // namespace logger
