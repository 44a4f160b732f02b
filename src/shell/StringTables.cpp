/*
 * Builds the program's five built-in text lists at compile time from one item file and keeps the
 * changeable copies the rest of the program reads. StringTableItems.def is included ten times;
 * before each inclusion every item macro but one expands to nothing, and that one emits either
 * each item's text or its declared index, giving a text array and an index array per list. Static
 * checks then fix each list's length and require every declared index to equal its position.
 * StringLists starts from those arrays, Reset restores them after texts were replaced, and the
 * helpers below compose finished messages from the current items.
 */
#include "shell/StringTables.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "data/DataError.h"

namespace shell {

namespace {

// Three expansions for an item macro: drop the item, emit its text as a string_view element, or
// emit its declared index.
#define REZ_STRING_IGNORE(index, name, text)
#define REZ_STRING_TEXT(index, name, text) std::string_view{text},
#define REZ_STRING_INDEX(index, name, text) index,

// Every kind starts out dropped; each block below switches one kind on and then back to ignore, so
// each array holds only its own kind's items.
#define REZ_LABEL REZ_STRING_IGNORE
#define REZ_MSG REZ_STRING_IGNORE
#define REZ_FORMAT REZ_STRING_IGNORE
#define REZ_STATE REZ_STRING_IGNORE
#define REZ_INFO REZ_STRING_TEXT
constexpr std::string_view kInfoLanguage[] = {
#include "shell/StringTableItems.def"
};
#undef REZ_INFO
#define REZ_INFO REZ_STRING_INDEX
constexpr int kInfoLanguageIndexes[] = {
#include "shell/StringTableItems.def"
};
#undef REZ_INFO
#define REZ_INFO REZ_STRING_IGNORE

#undef REZ_LABEL
// REZ_LABEL was defined as the ignore macro and is undefined just before this, which each kind's
// block repeats before switching its macro on.
#define REZ_LABEL REZ_STRING_TEXT
constexpr std::string_view kLabels[] = {
#include "shell/StringTableItems.def"
};
#undef REZ_LABEL
#define REZ_LABEL REZ_STRING_INDEX
constexpr int kLabelIndexes[] = {
#include "shell/StringTableItems.def"
};
#undef REZ_LABEL
#define REZ_LABEL REZ_STRING_IGNORE

#undef REZ_MSG
#define REZ_MSG REZ_STRING_TEXT
constexpr std::string_view kMsg[] = {
#include "shell/StringTableItems.def"
};
#undef REZ_MSG
#define REZ_MSG REZ_STRING_INDEX
constexpr int kMsgIndexes[] = {
#include "shell/StringTableItems.def"
};
#undef REZ_MSG
#define REZ_MSG REZ_STRING_IGNORE

#undef REZ_FORMAT
#define REZ_FORMAT REZ_STRING_TEXT
constexpr std::string_view kFormat[] = {
#include "shell/StringTableItems.def"
};
#undef REZ_FORMAT
#define REZ_FORMAT REZ_STRING_INDEX
constexpr int kFormatIndexes[] = {
#include "shell/StringTableItems.def"
};
#undef REZ_FORMAT
#define REZ_FORMAT REZ_STRING_IGNORE

#undef REZ_STATE
#define REZ_STATE REZ_STRING_TEXT
constexpr std::string_view kStates[] = {
#include "shell/StringTableItems.def"
};
#undef REZ_STATE
// The last block leaves REZ_STATE on its index form; the undefs below clear every macro so none
// reaches the code after them.
#define REZ_STATE REZ_STRING_INDEX
constexpr int kStateIndexes[] = {
#include "shell/StringTableItems.def"
};

#undef REZ_INFO
#undef REZ_LABEL
#undef REZ_MSG
#undef REZ_FORMAT
#undef REZ_STATE
#undef REZ_STRING_INDEX
#undef REZ_STRING_TEXT
#undef REZ_STRING_IGNORE

// Every item sits at the index written beside it, and no list gains or loses
// items: language files and readers count on both.
template <std::size_t N>
constexpr bool IndexesArePositions(const int (&indexes)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (indexes[i] != static_cast<int>(i))
            return false;
    return true;
}
// A missing, extra or misnumbered item stops the build, e.g. an item at position 5 whose declared
// index is 6.
static_assert(std::size(kInfoLanguage) == 6 && IndexesArePositions(kInfoLanguageIndexes));
static_assert(std::size(kLabels) == 86 && IndexesArePositions(kLabelIndexes));
static_assert(std::size(kMsg) == 114 && IndexesArePositions(kMsgIndexes));
static_assert(std::size(kFormat) == 2 && IndexesArePositions(kFormatIndexes));
static_assert(std::size(kStates) == 21 && IndexesArePositions(kStateIndexes));

// Relies on the ListId values counting up from 0; items_.at in Item, SetItem and Count throws on a
// slot past the end, while Reset indexes without a check.
std::size_t Slot(ListId list)
{
    return static_cast<std::size_t>(list);
}

} // namespace

std::string_view ListName(ListId list)
{
    // Used in the out-of-range messages; a value outside the enumerators gives an empty name.
    switch (list) {
    case ListId::InfoLanguage: return "InfoLanguage";
    case ListId::strLabels: return "strLabels";
    case ListId::strMsg: return "strMsg";
    case ListId::strFormat: return "strFormat";
    case ListId::strStates: return "strStates";
    }
    return {};
}

std::span<const std::string_view> BuiltInItems(ListId list)
{
    // A span over the constexpr arrays, so it shows the built-in texts whatever SetItem has
    // changed; an unknown list gives an empty span.
    switch (list) {
    case ListId::InfoLanguage: return kInfoLanguage;
    case ListId::strLabels: return kLabels;
    case ListId::strMsg: return kMsg;
    case ListId::strFormat: return kFormat;
    case ListId::strStates: return kStates;
    }
    return {};
}

StringLists::StringLists()
{
    // Fills every list so Item works before any other texts are set.
    Reset();
}

void StringLists::Reset()
{
    // Replaces each list by copies of the built-in texts, undoing every SetItem; the counts go
    // back to the built-in lengths.
    for (ListId list : kAllLists) {
        const auto builtIn = BuiltInItems(list);
        items_[Slot(list)].assign(builtIn.begin(), builtIn.end());
    }
}

const std::string& StringLists::Item(ListId list, int index) const
{
    const auto& items = items_.at(Slot(list));
    // strMsg holds 114 items, indices 0 to 113, so index 114 throws out_of_range with a text
    // naming the list and the index.
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
        throw std::out_of_range("string table " + std::string(ListName(list)) + " has no item " + std::to_string(index));
    return items[static_cast<std::size_t>(index)];
}

void StringLists::SetItem(ListId list, int index, std::string text)
{
    auto& items = items_.at(Slot(list));
    // SetItem cannot add items: an index past the list throws as in Item, so callers can only
    // replace existing texts.
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
        throw std::out_of_range("string table " + std::string(ListName(list)) + " has no item " + std::to_string(index));
    items[static_cast<std::size_t>(index)] = std::move(text);
}

int StringLists::Count(ListId list) const
{
    return static_cast<int>(items_.at(Slot(list)).size());
}

StringLists& Strings()
{
    // One instance for the whole program, built on the first call; C++ runs that first
    // construction once even when several threads call at the same time.
    static StringLists lists;
    return lists;
}

std::string AlertTitle(const StringLists& texts, strMsg::Item item)
{
    return " " + texts[item] + " !!!";
}

std::string MsgText(const StringLists& texts, strMsg::Item item, const std::vector<std::string>& args)
{
    // MsgCL lays out the text before the placeholders are filled, so underscores inside args stay
    // as they are.
    return data::FillPlaceholders(MsgCL(texts[item]), args);
}

std::string SystemReason(const StringLists& texts, int errorNumber)
{
    // EACCES and EPERM share one text, as do ENOSPC with EDQUOT and ETXTBSY with EBUSY; any other
    // number falls back to strerror, whose text comes from the C library, not from texts.
    switch (errorNumber) {
    case ENOENT: return texts[strLabels::ReasonMissing];
    case EACCES:
    case EPERM: return texts[strLabels::ReasonNoPermission];
    case EISDIR: return texts[strLabels::ReasonFolder];
    case ENOSPC:
    case EDQUOT: return texts[strLabels::ReasonDiskFull];
    case EROFS: return texts[strLabels::ReasonReadOnly];
    case EIO: return texts[strLabels::ReasonInputOutput];
    case ELOOP: return texts[strLabels::ReasonLinkLoop];
    case ENOTDIR: return texts[strLabels::ReasonPathThroughFile];
    case ENAMETOOLONG: return texts[strLabels::ReasonNameTooLong];
    case ETXTBSY:
    case EBUSY: return texts[strLabels::ReasonInUse];
    default: return std::strerror(errorNumber);
    }
}

std::string MsgCL(std::string_view text)
{
    std::string laidOut;
    laidOut.reserve(text.size() + 16);
    for (char c : text) {
        // Each underscore becomes two blanks and a line break, and two blanks end the text: "A_B"
        // becomes "A  \r\nB  ".
        if (c == '_')
            laidOut += "  \r\n";
        else
            laidOut += c;
    }
    laidOut += "  ";
    return laidOut;
}

MainTextCache CacheMainTexts(const StringLists& lists)
{
    // Reads each text from lists at the time of the call; after SetItem or Reset it has to be
    // called again to take up the new texts.
    MainTextCache cache;
    cache.temperature = lists[strLabels::Temperature];
    cache.humidity = lists[strLabels::Humidity];
    cache.day = lists[strLabels::Day];
    cache.days = lists[strLabels::Days];
    cache.date = lists[strLabels::Date];
    cache.time = lists[strLabels::Time];
    cache.number = lists[strLabels::Number];
    cache.minute = lists[strLabels::Minute];
    cache.minutes = lists[strLabels::Minutes];
    cache.second = lists[strLabels::Second];
    cache.seconds = lists[strLabels::Seconds];
    cache.year = lists[strLabels::Year];
    cache.years = lists[strLabels::Years];
    cache.memory = lists[strLabels::Memory];
    cache.msgNote = lists[strMsg::Note];
    cache.msgError = lists[strMsg::Error];
    cache.msgAttention = lists[strMsg::Attention];
    cache.updateAvailable = lists[strMsg::UpdateAvailable];
    cache.updateCrcError = lists[strMsg::UpdateCrcError];
    cache.updateRestart = lists[strMsg::UpdateRestart];
    cache.updateNotProgram = lists[strMsg::UpdateNotProgram];
    cache.updateOnlyOverHttps = lists[strMsg::UpdateOnlyOverHttps];
    cache.updateNotDownloaded = lists[strMsg::UpdateNotDownloaded];
    cache.updateNotForThisComputer = lists[strMsg::UpdateNotForThisComputer];
    cache.updateNotInstalled = lists[strMsg::UpdateNotInstalled];
    cache.dateFormat = lists[strFormat::DateFormat];
    cache.timeFormat = lists[strFormat::TimeFormat];
    return cache;
}

} // namespace shell
