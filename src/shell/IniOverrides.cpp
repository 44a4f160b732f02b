/*
 * Reads the administrator's INI values through mFastINI into MainOptions. ChkINI fills options.Ini
 * and may lock the data folder, which DataFolderReachable checks by walking up to the nearest
 * existing parent. ApplyDataFolderLock turns a locked folder into the data-folder options, so it
 * only has an effect after ChkINI. ChkINIoverwriteReg only touches the CSV fields of PublicVar.
 */
#include "shell/IniOverrides.h"

#include <QString>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

#include "platform/Numbers.h"
#include "platform/ProgramPaths.h"
#include "platform/Text.h"
#include "platform/mFastINI.h"
#include "platform/qt/Ui.h"

namespace shell {

namespace {

constexpr std::string_view kSection = "Program";

// Every double quote goes, not only the outer ones: "/data/x" gives /data/x.
std::string WithoutQuotes(std::string_view value)
{
    std::string unquoted;
    for (char c : value)
        if (c != '"')
            unquoted += c;
    return unquoted;
}

std::string ReadTrimmed(const std::string& iniFile, std::string_view key)
{
    return text::TrimBlanks(mFastINI::FastINI(iniFile, kSection, key));
}

// Blanks are trimmed before the quotes go, so blanks inside quotes survive: a value " /a " gives
// /a with its inner blanks.
std::string ReadPlain(const std::string& iniFile, std::string_view key)
{
    return WithoutQuotes(ReadTrimmed(iniFile, key));
}

// Opening the folder is the test, since stat alone does not show whether it may be listed.
bool CanList(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    closedir(dir);
    return true;
}

// The CSV rule: empty keeps the current value; exactly three double quotes
// give one; otherwise the text without double quotes.
void OverrideCsvText(std::string& current, const std::string& value)
{
    if (value.empty())
        return;
    // """ gives a single double quote, and ";" gives ;.
    current = value == "\"\"\"" ? std::string("\"") : WithoutQuotes(value);
}

void ReportUnreachable(const std::string& folder, const StringLists& lists)
{
    const std::string message = "  INI:  LockedDataPath ''" + folder + "'' not found!  ";
    platform::ui().MsgBox(QString::fromStdString(message), platform::MsgStyle::Critical,
                          QString::fromStdString(" " + lists[strMsg::Error]));
}

} // namespace

bool DataFolderReachable(const std::string& folder)
{
    // A relative path is never reachable.
    if (folder.empty() || folder.front() != '/')
        return false;
    std::string probe = folder;
    while (true) {
        struct stat info {};
        if (stat(probe.c_str(), &info) == 0)
            return S_ISDIR(info.st_mode) && CanList(probe);
        // Any other error, such as ENOTDIR when a part of the path is a file, or EACCES, means
        // unreachable.
        if (errno != ENOENT)
            return false;
        // Not there yet: the folder is reachable when the place it would be
        // created in is.
        while (probe.size() > 1 && probe.back() == '/')
            probe.pop_back();
        const std::size_t slash = probe.rfind('/');
        if (slash == std::string::npos)
            return false;
        // /data/new/ loses its trailing slash and becomes /data; /new becomes / because its only
        // slash is the first character.
        probe = slash == 0 ? std::string("/") : probe.substr(0, slash);
    }
}

void ChkINI(const std::string& iniFile, MainOptions& options, const StringLists& lists)
{
    IniValues& ini = options.Ini;
    ini.LockedDataPath.clear();
    // LockedDataPath was cleared first, so an INI file that Exists does not report as positive
    // leaves no lock.
    if (mExists::Exists(iniFile) <= 0)
        return;

    std::string locked = ReadPlain(iniFile, "LockedDataPath");
    if (!locked.empty()) {
        // The stored path always ends with a slash.
        if (locked.back() != '/')
            locked += '/';
        if (!DataFolderReachable(locked)) {
            // The folder stays free, so the user's own data folder is kept
            // and saved as before.
            ReportUnreachable(locked, lists);
            // StartLanguage and the Auto and path values are then not read, and those Ini fields
            // keep what they held.
            return;
        }
        ini.LockedDataPath = locked;
        options.DataPathLocked = true;
    }

    // Read without removing quotes, unlike every other key here.
    const std::string startLanguage = ReadTrimmed(iniFile, "StartLanguage");
    if (!startLanguage.empty()) {
        options.IniStartLanguage = startLanguage;
        options.Language = startLanguage;
    }

    ini.AutoBMP = ReadPlain(iniFile, "AutoBMP");
    ini.AutoPNG = ReadPlain(iniFile, "AutoPNG");
    ini.AutoCSV = ReadPlain(iniFile, "AutoCSV");
    ini.AutoRun = ReadPlain(iniFile, "AutoRun");
    ini.AutoRunHide = ReadPlain(iniFile, "AutoRunHide");
    ini.IssuanceList = ReadPlain(iniFile, "IssuanceList");
    ini.LogPath = ReadPlain(iniFile, "LogPath");
}

void ChkINIoverwriteReg(const std::string& iniFile, MainOptions& options)
{
    if (mExists::Exists(iniFile) <= 0)
        return;
    PublicVars& pub = options.PublicVar;
    OverrideCsvText(pub.CsvPreSuffix, ReadTrimmed(iniFile, "CSV.PreSuffix"));
    OverrideCsvText(pub.CsvSeparator, ReadTrimmed(iniFile, "CSV.Separator"));
    const double decimalComma = vb::Val(ReadTrimmed(iniFile, "CSV.DecimalComma"));
    // Any value other than exactly 0 or 1 leaves the loaded setting as it was.
    if (decimalComma == 0)
        pub.CsvDecimalComma = false;
    else if (decimalComma == 1)
        pub.CsvDecimalComma = true;
}

void ApplyDataFolderLock(MainOptions& options)
{
    if (options.Ini.LockedDataPath.empty())
        return;
    options.ckDir = true;
    options.ckDirEnabled = false;
    options.tDir = options.Ini.LockedDataPath;
}

} // namespace shell
