#pragma once
// The main window's language members: writing the language files
// (`SaveLang`), listing them in the language menu (`ChkLang`), choosing the
// start language (`LoadLang`), loading and applying a language (`SetLang`)
// and refreshing the main window's text cache (`SetLabels`).
//
// Language files live in the program's folder as ProgBase + name + ".lng"
// ("varomet.Deutsch.lng"); the language name is the part of the file name
// between its last two dots. Nothing here shows a message: a file that
// cannot be written or read leaves the texts as they are.

#include <functional>
#include <string>
#include <string_view>

#include "platform/FileIO.h"
#include "shell/MainOptions.h"
#include "shell/ShellSettings.h"
#include "shell/StringTables.h"


namespace shell {

// Makes the program's built-in resources (the German table) readable; safe
// to call more than once.
void InitShellResources();

class LangTable;

class Languages {
public:
    // progBase: the program folder, the program's base name and "."
    // (mExeName::ProgBase()).
    Languages(MainOptions& options, ShellSettings& settings, StringLists& lists, std::string progBase);

    // The main window whose widgets get the texts; none until it exists.
    // How a language reaches the main window's widgets (besides the string
    // tables); unset: only the string tables take it.
    void SetMainWindow(std::function<void(const LangTable& table)> applyToWindow)
    {
        applyToWindow_ = std::move(applyToWindow);
    }
    // Runs after the cache refresh while "Timer enabled" is ticked, so that
    // the shown date of the next read-out is rebuilt with the new texts.
    void SetTimerNextHook(std::function<void()> setTimerNext) { setTimerNext_ = std::move(setTimerNext); }

    // Writes the English file (from the built-in texts) and the German file
    // (from the program's resource) when one of them is missing or empty or
    // the settings value "Version" differs from progVersion. Each is written
    // whole or not at all; "Version" is stored only after both were
    // written. Files of the older naming ("<base>lng.English") go.
    struct Saved {
        platform::IoResult files;    // the language files
        platform::IoResult version;  // the settings value "Version"
        explicit operator bool() const { return files.ok && version.ok; }
    };
    Saved SaveLang(std::string_view progVersion);

    // Lists the language files, sorted by name, in the hidden slots 2 to 16
    // of the language menu and shows its separator; files past the 15th are
    // not listed, nor is English's, which the menu's first item stands for.
    void ChkLang();

    // The start language: the stored "Language", else the INI's or the
    // system's start language, else English. English keeps the built-in
    // texts without reading a file.
    void LoadLang();

    // Loads and applies the language of that name ("&" removed, so a menu
    // caption may be passed). When its file is missing or empty "&English"
    // is ticked and the texts stay; for English itself the built-in texts
    // are applied then. The name's file is found without regard to case; a
    // name with "/" or a file larger than 4 MiB counts as missing. Qt's own
    // dialogs and buttons follow (LanguageCatalog.h).
    void SetLang(std::string_view name);

    // Refreshes the main window's text cache from the string tables.
    void SetLabels();
    const MainTextCache& Texts() const { return texts_; }

    // The file of a language (an existing one that differs only in letter
    // case when there is no exact match).
    std::string LanguageFile(std::string_view name) const;

private:
    void Apply(const LangTable& table);

    MainOptions& options_;
    ShellSettings& settings_;
    StringLists& lists_;
    std::string progBase_;
    std::function<void(const LangTable& table)> applyToWindow_;
    std::function<void()> setTimerNext_;
    MainTextCache texts_;
};

} // namespace shell
