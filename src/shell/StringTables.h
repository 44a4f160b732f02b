#pragma once
// The program's five string tables (`StringLists`): words, units, messages,
// formats and status texts that code of every window shows by item index.
// They start with the built-in English items of StringTableItems.def; a
// language file replaces items (Language.h).
//
// Readers name items instead of numbering them:
//     Strings()[strMsg::Note]            -> "NOTE"
//     Strings()[strStates::NoDevices]    -> "No devices found."

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

enum class ListId { InfoLanguage, strLabels, strMsg, strFormat, strStates };
inline constexpr std::array<ListId, 5> kAllLists = {ListId::InfoLanguage, ListId::strLabels, ListId::strMsg,
                                                    ListId::strFormat, ListId::strStates};

// The list's name as it appears in language-file keys ("strMsg").
std::string_view ListName(ListId list);

#define REZ_STRING_IGNORE(index, name, text)
#define REZ_STRING_ENUMERATOR(index, name, text) name = index,

namespace InfoLanguage {
#define REZ_INFO REZ_STRING_ENUMERATOR
#define REZ_LABEL REZ_STRING_IGNORE
#define REZ_MSG REZ_STRING_IGNORE
#define REZ_FORMAT REZ_STRING_IGNORE
#define REZ_STATE REZ_STRING_IGNORE
enum Item : int {
#include "shell/StringTableItems.def"
};
#undef REZ_INFO
#undef REZ_LABEL
#undef REZ_MSG
#undef REZ_FORMAT
#undef REZ_STATE
} // namespace InfoLanguage

namespace strLabels {
#define REZ_INFO REZ_STRING_IGNORE
#define REZ_LABEL REZ_STRING_ENUMERATOR
#define REZ_MSG REZ_STRING_IGNORE
#define REZ_FORMAT REZ_STRING_IGNORE
#define REZ_STATE REZ_STRING_IGNORE
enum Item : int {
#include "shell/StringTableItems.def"
};
#undef REZ_INFO
#undef REZ_LABEL
#undef REZ_MSG
#undef REZ_FORMAT
#undef REZ_STATE
} // namespace strLabels

namespace strMsg {
#define REZ_INFO REZ_STRING_IGNORE
#define REZ_LABEL REZ_STRING_IGNORE
#define REZ_MSG REZ_STRING_ENUMERATOR
#define REZ_FORMAT REZ_STRING_IGNORE
#define REZ_STATE REZ_STRING_IGNORE
enum Item : int {
#include "shell/StringTableItems.def"
};
#undef REZ_INFO
#undef REZ_LABEL
#undef REZ_MSG
#undef REZ_FORMAT
#undef REZ_STATE
} // namespace strMsg

namespace strFormat {
#define REZ_INFO REZ_STRING_IGNORE
#define REZ_LABEL REZ_STRING_IGNORE
#define REZ_MSG REZ_STRING_IGNORE
#define REZ_FORMAT REZ_STRING_ENUMERATOR
#define REZ_STATE REZ_STRING_IGNORE
enum Item : int {
#include "shell/StringTableItems.def"
};
#undef REZ_INFO
#undef REZ_LABEL
#undef REZ_MSG
#undef REZ_FORMAT
#undef REZ_STATE
} // namespace strFormat

namespace strStates {
#define REZ_INFO REZ_STRING_IGNORE
#define REZ_LABEL REZ_STRING_IGNORE
#define REZ_MSG REZ_STRING_IGNORE
#define REZ_FORMAT REZ_STRING_IGNORE
#define REZ_STATE REZ_STRING_ENUMERATOR
enum Item : int {
#include "shell/StringTableItems.def"
};
#undef REZ_INFO
#undef REZ_LABEL
#undef REZ_MSG
#undef REZ_FORMAT
#undef REZ_STATE
} // namespace strStates

#undef REZ_STRING_ENUMERATOR
#undef REZ_STRING_IGNORE

// The built-in English items of a list, index 0 first.
std::span<const std::string_view> BuiltInItems(ListId list);

// The live string tables. Item access by a named constant cannot go out of
// range; access by number throws std::out_of_range for an index the list
// does not have.
class StringLists {
public:
    StringLists();  // the built-in English items

    const std::string& Item(ListId list, int index) const;
    void SetItem(ListId list, int index, std::string text);
    int Count(ListId list) const;
    // Back to the built-in English items.
    void Reset();

    const std::string& operator[](InfoLanguage::Item item) const { return Item(ListId::InfoLanguage, item); }
    const std::string& operator[](strLabels::Item item) const { return Item(ListId::strLabels, item); }
    const std::string& operator[](strMsg::Item item) const { return Item(ListId::strMsg, item); }
    const std::string& operator[](strFormat::Item item) const { return Item(ListId::strFormat, item); }
    const std::string& operator[](strStates::Item item) const { return Item(ListId::strStates, item); }

private:
    std::array<std::vector<std::string>, kAllLists.size()> items_;
};

// The program's string tables (one per process, like the main window that
// carries them).
StringLists& Strings();

// Message layout of the main window's message and input boxes: every "_"
// becomes two blanks and a line break (CR LF), and two blanks end the text.
// "A_B" gives "A  \r\nB  ".
std::string MsgCL(std::string_view text);

// A message item laid out by MsgCL, with "#1", "#2", ... (or a lone "#")
// replaced by args afterwards: a "_" in a file name stays as it is.
std::string MsgText(const StringLists& texts, strMsg::Item item, const std::vector<std::string>& args);

// Why a file operation failed (an errno value) in the interface's language;
// a value without a text of its own keeps the system's words.
std::string SystemReason(const StringLists& texts, int errorNumber);

// The title of a warning or error box: " " + the item + " !!!"
// (" ATTENTION !!!", " ERROR !!!").
std::string AlertTitle(const StringLists& texts, strMsg::Item item);

// The items that the side bar, the scheduler and the update code of the main
// window read from a cache instead of the lists; refreshed by SetLabels
// whenever a language has been applied.
struct MainTextCache {
    std::string temperature, humidity, day, days, date, time, number, minute, minutes;
    std::string second, seconds, year, years, memory;
    std::string msgNote, msgError, msgAttention;           // message-box titles
    std::string updateAvailable, updateCrcError, updateRestart, updateNotProgram;
    std::string updateOnlyOverHttps, updateNotDownloaded, updateNotForThisComputer, updateNotInstalled;
    std::string dateFormat, timeFormat;                    // side-bar display formats
};
MainTextCache CacheMainTexts(const StringLists& lists);

} // namespace shell
