/*
 * Builds and appends action-log lines. Write gets the folder from PrepareFolder and stops with an
 * ok result when it is empty. Otherwise it joins an optional CR LF with the line from Entry and
 * appends both to the file that FileName derives from the logger type and the serial.
 */
#include "logger/core/ActionLog.h"

#include "data/SafeName.h"
#include "platform/ProgramPaths.h"
#include "platform/SmallServices.h"
#include "platform/Text.h"

namespace logger::ActionLog {

namespace {
// Fixed width of the user column, so that "   ID: " starts at the same column in every line
// whatever the login name is.
constexpr std::size_t kUserWidth = 16;
} // namespace

std::string PrepareFolder(std::string_view iniLogPath)
{
    std::string folder = text::TrimBlanks(iniLogPath);
    if (folder.empty())
        return folder;
    // FileName joins folder and file name without a separator, so the folder must already end in
    // "/".
    if (folder.back() != '/')
        folder += '/';
    mMakePath::MakePath(folder);
    return folder;
}

std::string FileName(std::string_view folder, std::string_view loggerType, std::string_view serial)
{
    // Example: serial " AB 12 " is trimmed to "AB 12", becomes "AB_12", and the file is
    // "<folder>REZ128_AB_12.TXT" after SafeNamePart has filtered it.
    const std::string joined = text::Replace(text::TrimBlanks(serial), " ", "_");
    return std::string(folder) + std::string(loggerType) + "_" + data::SafeNamePart(joined) + ".TXT";
}

std::string Entry(std::string_view keyword, vb::OleDate now, std::string_view user, std::string_view deviceId,
                  const vb::RegionalFormat& region)
{
    std::string line(keyword);
    line += vb::FormatDate(now, "yyyy.mm.dd hh:nn:ss", region);
    line += "   USER: ";
    line += text::PadRight(text::Utf8ToCp1252(user), kUserWidth);
    line += "   ID: ";
    line += text::Utf8ToCp1252(deviceId);
    line += "\r\n";
    return line;
}

platform::IoResult Write(std::string_view iniLogPath, const EntryFacts& facts, vb::OleDate now,
                         const vb::RegionalFormat& region)
{
    const std::string folder = PrepareFolder(iniLogPath);
    if (folder.empty())
        return {};
    std::string bytes = facts.blankLineBefore ? "\r\n" : "";
    bytes += Entry(facts.keyword, now, mUserName::UserName(), facts.deviceId, region);
    return platform::AppendToFile(FileName(folder, facts.loggerType, facts.serial), bytes);
}

} // namespace logger::ActionLog
