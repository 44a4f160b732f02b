/*
 * Keeps the language files, the language menu and the shown texts in step. SaveLang writes the
 * English file from built-in bytes and the German one from a resource. ChkLang puts the names of
 * the files it finds into menu slots 2 to 16, and SetLang later matches those captions to tick the
 * loaded language. LoadLang picks the start language and passes it to SetLang, which reads the
 * file into a LangTable for Apply; Apply makes it current and hands it on, and SetLabels then
 * rebuilds the cached texts.
 */
#include "shell/Languages.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/FileIO.h"
#include "platform/ProgramPaths.h"
#include "platform/Text.h"
#include "platform/qt/AppFolders.h"
#include "shell/Language.h"
#include "shell/LanguageCatalog.h"

// Resources in a static library are linked in only when something refers to
// their initialiser; the macro must stand outside any namespace.
static void InitShellResourceFile()
{
    Q_INIT_RESOURCE(shell_resources);
}

namespace shell {

void InitShellResources()
{
    static std::once_flag once;
    std::call_once(once, InitShellResourceFile);
}

namespace {

constexpr std::string_view kEnglish = "English";
constexpr std::string_view kGerman = "Deutsch";
// Slot 0 is the built-in English item and slot 1 its separator, so slots 2 to 16 give fifteen
// places for files; these bounds must match the mnLang rows of the window's control table.
constexpr int kFirstLanguageSlot = 2;
constexpr int kLastLanguageSlot = 16;
constexpr std::int64_t kMaxLanguageFileBytes = 4 * 1024 * 1024;

// Drops every '&', doubled ones too: "&Deutsch" gives "Deutsch" and "Temperature && h&umidity"
// gives "Temperature  humidity".
std::string WithoutAmpersands(std::string_view text)
{
    std::string plain;
    for (char c : text)
        if (c != '&')
            plain += c;
    return plain;
}

// The names of the regular files in folder, sorted (empty when the folder
// cannot be read).
std::vector<std::string> FileNames(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overloads keep this from throwing: an unreadable folder yields no names, and
    // an error part-way ends the loop with the names gathered so far.
    for (fs::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError))
            names.push_back(it->path().filename().string());
    }
    // Plain byte order, so upper-case names sort before lower-case ones; this order decides which
    // file fills which menu slot.
    std::sort(names.begin(), names.end());
    return names;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text::EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// The language named by a file name: the part between its last two dots.
std::string LanguageOfFileName(std::string_view fileName)
{
    const std::size_t lastDot = fileName.rfind('.');
    if (lastDot == std::string_view::npos || lastDot == 0)
        return {};
    const std::size_t dotBefore = fileName.rfind('.', lastDot - 1);
    if (dotBefore == std::string_view::npos)
        return {};
    // For "varomet.Deutsch.lng" the last dot stands before "lng" and the one before it after
    // "varomet", giving "Deutsch"; "x.lng" has no second dot and gives an empty name.
    return std::string(fileName.substr(dotBefore + 1, lastDot - dotBefore - 1));
}

bool HasContent(const std::string& path)
{
    // SetLang reads this same Exists value as a file length, so a zero-length file counts as
    // having no content and SaveLang writes it again.
    return mExists::Exists(path) > 0;
}

// Joins the messages of the failed steps.
void Note(platform::IoResult& result, const platform::IoResult& step)
{
    // A successful step leaves result as it is; failures turn ok off and join their messages, e.g.
    // "a" then "b" gives "a; b".
    if (step.ok)
        return;
    result.ok = false;
    result.error += (result.error.empty() ? "" : "; ") + step.error;
}

} // namespace

Languages::Languages(MainOptions& options, ShellSettings& settings, StringLists& lists, std::string progBase)
    : options_(options), settings_(settings), lists_(lists), progBase_(std::move(progBase)),
      texts_(CacheMainTexts(lists))
{
}

std::string Languages::LanguageFile(std::string_view name) const
{
    const std::string exact = progBase_ + std::string(name) + ".lng";
    if (mExists::Exists(exact) >= 0)
        return exact;
    const std::string folder = mExtractPath::ExtractPath(progBase_);
    const std::string wanted = mExtractFile::ExtractFile(exact);
    // Without an exact file, the first file in sorted order whose name matches without regard to
    // case wins; with none the exact path is still returned, and reading it fails later.
    for (const std::string& fileName : FileNames(folder))
        if (text::EqualsNoCase(fileName, wanted))
            return folder + fileName;
    return exact;
}

Languages::Saved Languages::SaveLang(std::string_view progVersion)
{
    const std::string englishFile = progBase_ + std::string(kEnglish) + ".lng";
    const std::string germanFile = progBase_ + std::string(kGerman) + ".lng";
    const bool needed = !HasContent(englishFile) || !HasContent(germanFile) ||
                        settings_.Get(setting::Version, "") != progVersion;
    if (!needed)
        return {};

    // Files of the older naming are removed; a failed removal is ignored so it cannot stop the new
    // files being written.
    for (std::string_view oldLanguage : {kEnglish, kGerman}) {
        const std::string oldFile = progBase_ + "lng." + std::string(oldLanguage);
        if (mExists::Exists(oldFile) >= 2) {
            std::error_code ignored;
            std::filesystem::remove(oldFile, ignored);
        }
    }

    Saved saved;
    Note(saved.files, platform::WriteFileAtomic(englishFile, Language::EnglishFileBytes()));
    InitShellResources();
    if (std::string error; !mResource::ResToFile("LANGUAGE", 407, germanFile, &error))
        Note(saved.files, platform::IoResult::Failure(error));
    // Version is stored only after both files were written, so after any failure the version test
    // above fails again on the next call and both files are rewritten.
    if (saved.files.ok)
        saved.version = settings_.Save(setting::Version, progVersion);
    return saved;
}

void Languages::ChkLang()
{
    MenuModel& menus = options_.menus;
    for (int slot = kFirstLanguageSlot; slot <= kLastLanguageSlot; ++slot) {
        MenuItemState& item = menus.Item(menu::mnLang, slot);
        item.caption.clear();
        item.visible = false;
    }
    const std::string folder = mExtractPath::ExtractPath(progBase_);
    const std::string prefix = mExtractFile::ExtractFile(progBase_);
    int slot = kFirstLanguageSlot;
    for (const std::string& fileName : FileNames(folder)) {
        if (slot > kLastLanguageSlot)
            break;
        // The name must start with the prefix, end in ".lng" and be longer than both together:
        // with the prefix "varomet." (8 characters) it needs more than 12 characters, so
        // "varomet..lng" is skipped.
        if (!StartsWithNoCase(fileName, prefix) || !EndsWithNoCase(fileName, ".lng") ||
            fileName.size() <= prefix.size() + 4)
            continue;
        const std::string name = LanguageOfFileName(fileName);
        // English has the menu's first item; its file is what that item loads.
        if (name.empty() || text::EqualsNoCase(name, kEnglish))
            continue;
        MenuItemState& item = menus.Item(menu::mnLang, slot++);
        item.caption = name;
        item.visible = true;
        // Item 1 is the separator below English; it shows as soon as one language is listed.
        menus.Item(menu::mnLang, 1).visible = true;
    }
}

void Languages::LoadLang()
{
    const std::string fallback = options_.IniStartLanguage.empty() ? std::string(kEnglish) : options_.IniStartLanguage;
    options_.Language = settings_.Find(setting::Language).value_or(fallback);
    // English needs no file: only Qt's catalog is switched and the menu's ticks are left as they
    // are.
    if (text::EqualsNoCase(options_.Language, kEnglish)) {
        UseQtCatalog(kEnglish);
        return;
    }
    options_.menus.UncheckAll(menu::mnLang);
    SetLang(options_.Language);
}

void Languages::SetLang(std::string_view requested)
{
    Language::CurrentTable() = LangTable();
    const std::string name = WithoutAmpersands(requested);
    const std::string file = LanguageFile(name);
    MenuModel& menus = options_.menus;

    // A name is one part of a file name; a file far larger than any table
    // of texts is not one (looking every key up in it would stall the
    // window).
    std::optional<std::string> bytes;
    const std::int64_t length = mExists::Exists(file);
    // Only a name without '/' whose file is 1 byte to 4 MiB long is read; anything else leaves
    // bytes empty and takes the not-loaded path.
    if (name.find('/') == std::string::npos && length > 0 && length <= kMaxLanguageFileBytes)
        bytes = platform::ReadWholeFile(file);

    LangTable table;
    const bool loaded = bytes && !bytes->empty();
    if (loaded) {
        options_.Language = name;
        table = LangTable(LanguageFileLines(*bytes));
        for (int index : menus.Indexes(menu::mnLang)) {
            MenuItemState& item = menus.Item(menu::mnLang, index);
            if (!item.caption.empty() && text::EqualsNoCase(WithoutAmpersands(item.caption), name)) {
                item.checked = true;
                break;
            }
        }
    } else {
        // On failure English (item 0) is ticked; for any other name the table stays the
        // default-constructed one made above.
        menus.Item(menu::mnLang, 0).checked = true;
        // English without its file: the built-in texts, so that the ticked
        // "English" is what the window shows.
        if (text::EqualsNoCase(name, kEnglish)) {
            lists_.Reset();
            table = Language::BuiltInTable();
        }
    }
    // Qt's dialogs and buttons in the language the window shows.
    UseQtCatalog(loaded ? name : kEnglish);
    Apply(table);
}

void Languages::Apply(const LangTable& table)
{
    Language::CurrentTable() = table;
    if (applyToWindow_)
        applyToWindow_(table);
    else
        Language::LangSetLists(lists_, table);
    // SetLabels runs last so the cache is rebuilt after the table was handed on.
    SetLabels();
}

void Languages::SetLabels()
{
    // The timer hook runs only when set and while TimerOn holds, after the cache refresh, so it
    // sees the new texts.
    texts_ = CacheMainTexts(lists_);
    if (setTimerNext_ && TimerOn(options_))
        setTimerNext_();
}

} // namespace shell
