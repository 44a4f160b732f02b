/*
 * Keeps each logger's issuance register in a shared folder: a Windows-1252 text that only grows
 * with issue entries and stop lines, a marker file under "Ausgegeben" while the logger is out, and
 * an opt-out file whose mere presence silences the register. A start takes two steps:
 * StartIssuance beeps, asks for the entry and decides whether to proceed without writing anything,
 * then RecordIssue appends the entry and the marker once the start went out. A stop goes through
 * RecordEnd, which writes only while a marker exists and removes it first, so each issue gets at
 * most one set of stop lines.
 */
#include "logger/core/Issuance.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "data/SafeName.h"
#include "platform/FileIO.h"
#include "platform/ProgramPaths.h"
#include "platform/Text.h"

namespace logger {

namespace {

// Every label is padded to this column, and LastIssue splits each line back into label and value
// at the same width, so the two must stay in step.
constexpr std::size_t kLabelWidth = 20;
constexpr char kCrLf[] = "\r\n";
constexpr char kMarkerFolder[] = "Ausgegeben";

std::string FormatParts(const char* pattern, int first, int second, int third, vb::DateParts time)
{
    // Both patterns give 20 characters for a four-digit year (ten of date, two blanks, eight of
    // time); snprintf cuts anything longer to fit the buffer.
    char text[40];
    std::snprintf(text, sizeof text, pattern, first, second, third, time.hour, time.minute, time.second);
    return text;
}

// The serial as one file-name component: blanks inside become "_", and
// what a file name cannot hold goes.
std::string SerialName(std::string_view serial)
{
    // Trims first, so " AB 12 " becomes "AB 12" and then "AB_12" before SafeNamePart filters it;
    // an empty result switches the register off in the constructor.
    return data::SafeNamePart(text::Replace(text::TrimBlanks(serial), " ", "_"));
}

bool FileExists(const std::string& path)
{
    struct stat info {};
    // stat follows links, and only a regular file counts; RecordEnd uses this to decide whether
    // the logger is out.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool HasText(const std::string& path)
{
    struct stat info {};
    // A missing file counts as no text, so WriteIssue adds no separator before a register's first
    // entry.
    return ::stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

} // namespace

std::string IssueDateText(vb::OleDate now)
{
    const vb::DateParts p = vb::SplitDate(now);
    return FormatParts("%04d.%02d.%02d  %02d:%02d:%02d", p.year, p.month, p.day, p);
}

std::string StopDateText(vb::OleDate now)
{
    const vb::DateParts p = vb::SplitDate(now);
    return FormatParts("%02d.%02d.%04d  %02d:%02d:%02d", p.day, p.month, p.year, p);
}

std::string RegisterLine(std::string_view label, std::string_view value)
{
    // The label is padded after conversion, so the width counts Windows-1252 bytes.
    return text::PadRight(text::Utf8ToCp1252(label), kLabelWidth) + text::Utf8ToCp1252(value) + kCrLf;
}

IssuanceRegister::IssuanceRegister(std::string_view folder, std::string_view serial)
{
    folder_ = text::TrimBlanks(folder);
    const std::string name = SerialName(serial);
    // Decided on the trimmed folder before "/" is added, so a blank folder stays empty and is
    // never turned into the root "/".
    enabled_ = !folder_.empty() && !name.empty();
    if (!folder_.empty() && folder_.back() != '/')
        folder_ += '/';
    // Set even when the register is off; the path getters still work but LastIssue and RecordEnd
    // check enabled_ first.
    name_ = "REZ128_" + name;
}

std::string IssuanceRegister::LogFile() const
{
    return folder_ + name_ + ".TXT";
}

std::string IssuanceRegister::MarkerFile() const
{
    return folder_ + kMarkerFolder + "/" + name_;
}

std::string IssuanceRegister::OffFile() const
{
    return folder_ + name_ + ".OFF";
}

bool IssuanceRegister::OptedOut() const
{
    struct stat info {};
    // Any directory entry with this name opts out, not only a regular file.
    return ::stat(OffFile().c_str(), &info) == 0;
}

platform::IoResult IssuanceRegister::MakeFolder(const std::string& folder) const
{
    if (mMakePath::MakePath(folder))
        return {};
    return platform::IoResult::Failure(platform::ErrnoText("Cannot create the issuance folder", folder));
}

// The marker's folder lies in the shared folder too: a link planted in its
// place would have the marker made and removed elsewhere.
platform::IoResult IssuanceRegister::MakeMarkerFolder() const
{
    const std::string markers = folder_ + kMarkerFolder;
    if (platform::IoResult made = MakeFolder(markers); !made)
        return made;
    struct stat info {};
    // lstat rather than stat, so a symbolic link standing where the folder should be is refused
    // even though MakePath accepted the path.
    if (::lstat(markers.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return platform::IoResult::Failure("Not a folder: \"" + markers + "\"");
    return {};
}

platform::IoResult IssuanceRegister::WriteIssue(std::string_view deviceIdLabel, std::string_view deviceId,
                                                const IssuanceData& data, int interval, int mode) const
{
    std::string entry;
    // The separator goes only between entries, keyed on the file already holding bytes.
    if (HasText(LogFile()))
        entry += std::string("---") + kCrLf + kCrLf;
    entry += RegisterLine(deviceIdLabel, deviceId);
    entry += RegisterLine(IssuanceCaption::Issuer, data.issuer);
    entry += RegisterLine(IssuanceCaption::IssueDate, data.issueDate);
    entry += RegisterLine(IssuanceCaption::Recipient, data.recipient);
    entry += RegisterLine(IssuanceCaption::Location, data.location);
    entry += RegisterLine(IssuanceCaption::Duration, data.duration);
    entry += RegisterLine(IssuanceCaption::Purpose, data.purpose);
    // Any interval other than 1 is written as five minutes, and any mode other than 2 as
    // temperature with humidity.
    entry += RegisterLine("Mess-Intervall:", interval == 1 ? "1 Minute" : "5 Minuten");
    entry += RegisterLine("Mess-Modus:", mode == 2 ? "Temperatur" : "Temperatur + Feuchte");
    entry += kCrLf;
    return platform::AppendToFile(LogFile(), entry);
}

std::optional<IssuanceData> IssuanceRegister::LastIssue() const
{
    if (!enabled_)
        return std::nullopt;
    const std::optional<std::string> bytes = platform::ReadWholeFile(LogFile());
    if (!bytes)
        return std::nullopt;
    const std::string issuerLabel = text::PadRight(text::Utf8ToCp1252(IssuanceCaption::Issuer), kLabelWidth);
    // Searched from the end, so the newest entry wins; the device-ID line always precedes the
    // issuer line, so even the first entry's issuer line follows a CR LF.
    std::size_t at = bytes->rfind(kCrLf + issuerLabel);
    if (at == std::string::npos)
        return std::nullopt;
    IssuanceData data;
    const std::pair<std::string_view, std::string*> fields[] = {
        {IssuanceCaption::Issuer, &data.issuer},       {IssuanceCaption::IssueDate, &data.issueDate},
        {IssuanceCaption::Recipient, &data.recipient}, {IssuanceCaption::Location, &data.location},
        {IssuanceCaption::Duration, &data.duration},   {IssuanceCaption::Purpose, &data.purpose}};
    // The entry's lines, up to the empty line that ends it.
    for (at += 2; at < bytes->size();) {
        // A last line without CR LF runs to the end of the file, and end + 2 then passes the size
        // and ends the loop.
        const std::size_t end = std::min(bytes->find(kCrLf, at), bytes->size());
        const std::string_view line = std::string_view(*bytes).substr(at, end - at);
        // WriteIssue ends every entry with an empty line, so stop lines appended later are never
        // read as part of it.
        if (line.empty())
            break;
        const std::string label = text::TrimBlanks(text::Cp1252ToUtf8(line.substr(0, kLabelWidth)));
        for (const auto& [caption, field] : fields) {
            // A caption with nothing after the padding leaves its field empty.
            if (label == caption && line.size() > kLabelWidth)
                *field = text::Cp1252ToUtf8(line.substr(kLabelWidth));
        }
        at = end + 2;
    }
    return data;
}

platform::IoResult IssuanceRegister::MarkIssued(std::string_view user, std::string_view issueDate) const
{
    if (platform::IoResult made = MakeMarkerFolder(); !made)
        return made;
    // Appended rather than replaced, so a second start without a stop adds another pair of lines.
    return platform::AppendToFile(MarkerFile(),
                  RegisterLine(IssuanceCaption::Issuer, user) + RegisterLine(IssuanceCaption::IssueDate, issueDate));
}

platform::IoResult IssuanceRegister::RecordEnd(std::string_view stoppedBy, std::string_view dateLabel,
                                               vb::OleDate now) const
{
    if (!enabled_)
        return {};
    // The folder is made before the opt-out check, so a missing folder is reported rather than
    // read as "not opted out".
    if (platform::IoResult made = MakeFolder(folder_); !made)
        return made;
    if (OptedOut())
        return {};
    if (platform::IoResult made = MakeMarkerFolder(); !made)
        return made;
    // Without a marker the logger was never recorded as out, and nothing is written.
    if (!FileExists(MarkerFile()))
        return {};
    // The marker goes before the stop lines are written: when it cannot be removed, nothing is
    // appended, and a later stop can try again.
    if (::unlink(MarkerFile().c_str()) != 0)
        return platform::IoResult::Failure(platform::ErrnoText("Cannot remove the issued marker", MarkerFile()));
    // A register without text holds no entry the lines could belong to.
    if (!HasText(LogFile()))
        return {};
    return platform::AppendToFile(LogFile(), RegisterLine("Gestoppt durch:", stoppedBy) + RegisterLine(dateLabel, StopDateText(now)) +
                                 kCrLf);
}

platform::IoResult IssuanceRegister::RecordStop(std::string_view user, vb::OleDate now) const
{
    return RecordEnd(user, "Gestoppt am:", now);
}

platform::IoResult IssuanceRegister::RecordStoppedByItself(vb::OleDate now) const
{
    return RecordEnd("Speicher voll oder Batterien leer", "Festgestellt am:", now);
}

IssuanceStart StartIssuance(const IssuanceRegister& issuance, const IssuanceStartContext& context,
                            const std::function<std::optional<IssuanceData>(const IssuanceData& preset)>& ask,
                            const std::function<void()>& beep)
{
    IssuanceStart start;
    if (!issuance.Enabled())
        return start;
    // A folder that cannot be made is reported in written, but proceed stays true, so the start
    // still goes ahead without any record.
    if (!mMakePath::MakePath(issuance.Folder())) {
        start.written = platform::IoResult::Failure(
            platform::ErrnoText("Cannot create the issuance folder", issuance.Folder()));
        return start;
    }
    if (issuance.OptedOut())
        return start;
    IssuanceData preset;
    preset.issuer = context.user;
    preset.issueDate = IssueDateText(context.now);
    if (beep)
        beep();
    // Under Scroll Lock no dialog runs and entry stays empty, so RecordIssue makes only the
    // marker; without an ask function the preset itself becomes the entry.
    if (!context.scrollLock) {
        start.entry = ask ? ask(preset) : std::optional<IssuanceData>(preset);
        if (!start.entry) {
            if (beep)
                beep();
            start.proceed = false;
            return start;
        }
    }
    start.record = true;
    return start;
}

platform::IoResult RecordIssue(const IssuanceRegister& issuance, const IssuanceStartContext& context,
                               const IssuanceStart& start)
{
    if (!start.record)
        return {};
    platform::IoResult written;
    if (start.entry)
        written = issuance.WriteIssue(context.deviceIdLabel, context.deviceId, *start.entry, context.interval,
                                      context.mode);
    // The marker names the user and the prepared date, not the edited fields.
    const platform::IoResult marked = issuance.MarkIssued(context.user, IssueDateText(context.now));
    // Returns the entry's failure when it failed, otherwise the marker's result; the marker is
    // attempted either way.
    return written ? marked : written;
}

} // namespace logger
