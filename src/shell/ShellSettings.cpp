/*
 * Reads and writes the program's settings values as text under one key of a settings store, and
 * turns dates and waiting read-outs to and from that text. ShellSettings keeps the store's address
 * and the key path. Find is the one reader the typed getters build on, Save writes single text
 * values, and SaveAll hands several values to the store in one batch. The date savers write ISO
 * text, while ParseSettingsDate also reads day counts and regional short dates, tried after ISO.
 * SettingsDamageText turns a store's damage report into a message from the string lists.
 */
#include "shell/ShellSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/Text.h"
#include "shell/StringTables.h"

namespace shell {

std::string SettingsKeyPath(std::string_view appName, std::string_view section)
{
    // Joins the parts with single backslashes; with the header's defaults this is the key every
    // ShellSettings method reads and writes under.
    return "Software\\" + std::string(appName) + "\\" + std::string(section);
}

namespace {

// Why settings cannot be read, in the language of texts: what stands in the
// file's place when it is no file, else the system's reason.
std::string UnreadableReason(const StringLists& texts, const platform::SettingsDamage& damage)
{
    using Standing = platform::SettingsDamage::Standing;
    // Every standing other than File returns the label for what sits at the path without looking
    // at the error number; File breaks out to the check below.
    switch (damage.standing) {
    case Standing::File: break;
    case Standing::BrokenLink: return texts[strLabels::ReasonBrokenLink];
    case Standing::Folder: return texts[strLabels::ReasonFolder];
    case Standing::Fifo: return texts[strLabels::ReasonFifo];
    case Standing::Device: return texts[strLabels::ReasonDevice];
    case Standing::Socket: return texts[strLabels::ReasonSocket];
    }
    // A path that is a file but still could not be read: a non-zero error number is put into words
    // by SystemReason, and error 0 falls back to the not-regular label.
    return damage.error != 0 ? SystemReason(texts, damage.error) : texts[strLabels::ReasonNotRegular];
}

} // namespace

std::string SettingsDamageText(const StringLists& texts, const platform::SettingsDamage& damage)
{
    using Kind = platform::SettingsDamage::Kind;
    const auto quoted = [](const std::string& path) { return "\"" + path + "\""; };
    const std::string file = quoted(damage.file);
    // A non-empty copy path means the damaged file was kept; then the last placeholder gets the
    // quoted copy path, otherwise SystemReason's text for copyError.
    const bool kept = !damage.copy.empty();
    const std::string copy = kept ? quoted(damage.copy) : SystemReason(texts, damage.copyError);
    // Unreadable always gets two arguments, file and reason; the other kinds choose between a kept
    // and a not-kept message, and DamagedAtLine puts the line number between file and copy, e.g.
    // {"\"a.ini\"", "12", "\"a.bak\""}.
    switch (damage.kind) {
    case Kind::Unreadable:
        return MsgText(texts, strMsg::SettingsFileUnreadable, {file, UnreadableReason(texts, damage)});
    case Kind::NotSettings:
        return MsgText(texts, kept ? strMsg::SettingsFileNotRead : strMsg::SettingsFileNotReadNotKept, {file, copy});
    case Kind::DamagedAtLine:
        return MsgText(texts, kept ? strMsg::SettingsFileDamaged : strMsg::SettingsFileDamagedNotKept,
                       {file, std::to_string(damage.line), copy});
    }
    // Reached only for a kind outside the enumerators, giving an empty message.
    return {};
}

// The store is held by address, so it must outlive this object, and copies of a ShellSettings
// share that one store.
ShellSettings::ShellSettings(platform::SettingsStore& store, std::string keyPath)
    : store_(&store), keyPath_(std::move(keyPath))
{
}

std::optional<std::string> ShellSettings::Find(std::string_view name) const
{
    // A text value is returned as it stands and a 32-bit number as decimal text (5 reads as "5");
    // any other stored type counts as missing.
    const platform::StoredValue stored = store_->Read(keyPath_, name);
    if (const auto* textValue = std::get_if<std::string>(&stored.data))
        return *textValue;
    if (const auto* number = std::get_if<std::int32_t>(&stored.data))
        return std::to_string(*number);
    return std::nullopt;
}

std::string ShellSettings::Get(std::string_view name, std::string_view dflt) const
{
    // An empty stored text is a present value and is returned as it is; dflt only stands in when
    // Find gives nothing.
    return Find(name).value_or(std::string(dflt));
}

platform::IoResult ShellSettings::Save(std::string_view name, std::string_view value)
{
    // Always stored as a text value, even when the text is a number.
    return store_->Write(keyPath_, name, platform::RegValue(std::string(value)));
}

platform::IoResult ShellSettings::SaveAll(const Values& values)
{
    // Keeps the caller's order; a name given twice is passed to WriteBatch twice.
    std::vector<std::pair<std::string, platform::RegValue>> batch;
    batch.reserve(values.size());
    for (const auto& [name, value] : values)
        batch.emplace_back(name, platform::RegValue(value));
    return store_->WriteBatch(keyPath_, batch);
}

platform::IoResult ShellSettings::Delete(std::string_view name)
{
    return store_->Delete(keyPath_, name);
}

std::optional<vb::OleDate> ShellSettings::GetTimerDate(const vb::RegionalFormat& region) const
{
    const auto stored = Find(setting::TimerDate);
    if (!stored)
        return std::nullopt;
    // TimerDate takes no day count, so a bare number is tried only as a short date and, having a
    // single digit group, is refused.
    return ParseSettingsDate(*stored, region, false);
}

platform::IoResult ShellSettings::SaveTimerDate(vb::OleDate date)
{
    return Save(setting::TimerDate, IsoDateText(date));
}

std::optional<vb::OleDate> ShellSettings::GetUpdateLast(const vb::RegionalFormat& region) const
{
    const auto stored = Find(setting::UpdateLast);
    if (!stored)
        return std::nullopt;
    // Update.Last also takes a day count, e.g. "45474,5" is read as 45474.5 days.
    return ParseSettingsDate(*stored, region, true);
}

platform::IoResult ShellSettings::SaveUpdateLast(vb::OleDate when)
{
    return Save(setting::UpdateLast, IsoDateTimeText(when));
}

std::optional<WaitingReadout> ShellSettings::GetTimerWaiting(const vb::RegionalFormat& region) const
{
    const std::optional<std::string> stored = Find(setting::TimerWaiting);
    if (!stored)
        return std::nullopt;
    // The serial comes last and may hold any character, ";" too.
    std::string_view rest = *stored;
    // The first four fields end at the first four semicolons and whatever follows the fourth is
    // the serial. A value with only three semicolons makes the fourth search fail and reads as
    // nothing here; GetTimerWaitingSerial still reads its serial.
    std::string_view fields[4];
    for (std::string_view& field : fields) {
        const std::size_t end = rest.find(';');
        if (end == std::string_view::npos)
            return std::nullopt;
        field = rest.substr(0, end);
        rest.remove_prefix(end + 1);
    }
    // Only the exact texts "0" and "1" count; "true" or " 1" make the whole value unreadable.
    const auto flag = [](std::string_view text) -> std::optional<bool> {
        if (text == "0" || text == "1")
            return text == "1";
        return std::nullopt;
    };
    // The target is written with a time and read by ParseSettingsDate, which takes the ISO
    // date-time or a regional short date but no day count.
    const std::optional<vb::OleDate> target = ParseSettingsDate(fields[0], region, false);
    const std::optional<bool> saved = flag(fields[1]), told = flag(fields[2]);
    const std::optional<vb::OleDate> recording =
        fields[3].empty() ? std::optional<vb::OleDate>(0.0) : ParseSettingsDate(fields[3], region, false);
    // Any unreadable field or an empty serial rejects the whole value, so a caller never gets a
    // partly filled read-out.
    if (!target || !saved || !told || !recording || rest.empty())
        return std::nullopt;
    return WaitingReadout{std::string(rest), *target, *saved, *told, *recording};
}

std::string ShellSettings::GetTimerWaitingSerial() const
{
    const std::string stored = Find(setting::TimerWaiting).value_or("");
    // The serial follows the fourth field, or the third in the earlier form
    // that kept no recording.
    const std::ptrdiff_t fields = std::count(stored.begin(), stored.end(), ';');
    // Fewer than three semicolons leaves no serial in either form. "x;1;0;R1" has three and gives
    // "R1", while a four-field value whose serial is "A;B" has five and still skips only four.
    if (fields < 3)
        return {};
    std::size_t at = 0;
    for (std::ptrdiff_t field = 0; field < std::min<std::ptrdiff_t>(fields, 4); ++field)
        at = stored.find(';', at) + 1;
    std::string serial = stored.substr(at);
    // Control characters (below 0x20, and 0x7F) make the serial count as none; bytes from 0x80 up
    // pass because they are compared as unsigned char.
    const bool printable =
        std::all_of(serial.begin(), serial.end(), [](unsigned char c) { return c >= 0x20 && c != 0x7F; });
    return printable ? serial : std::string();
}

platform::IoResult ShellSettings::SaveTimerWaiting(const WaitingReadout& readout)
{
    const std::string recording = readout.savedRecording != 0 ? IsoDateTimeText(readout.savedRecording) : "";
    // Flags are written as "0"/"1" to match the flag reader, and the serial goes last so its own
    // semicolons cannot shift the other fields.
    return Save(setting::TimerWaiting, IsoDateTimeText(readout.target) + (readout.saved ? ";1;" : ";0;") +
                                           (readout.told ? "1;" : "0;") + recording + ";" + readout.serial);
}

std::string IsoDateText(vb::OleDate date)
{
    const vb::DateParts p = vb::SplitDate(date);
    char buffer[16];
    // Zero-padded, e.g. 2024-07-01, which is the ten-character shape IsoDate reads back.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buffer;
}

std::string IsoDateTimeText(vb::OleDate date)
{
    const vb::DateParts p = vb::SplitDate(date);
    char buffer[32];
    // Writing always uses "T" as the separator; IsoDate also takes a blank there when reading.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    return buffer;
}

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The runs of digits in text, as numbers (at most 9 digits each).
std::vector<int> DigitGroups(std::string_view text)
{
    std::vector<int> groups;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!IsDigit(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
        int value = 0;
        // A run longer than nine digits might overflow int, so the whole text gives no groups and
        // every caller then refuses the date for its wrong group count.
        if (end - i > 9 || std::from_chars(text.data() + i, text.data() + end, value).ec != std::errc())
            return {};
        groups.push_back(value);
        i = end;
    }
    return groups;
}

// A real calendar date (no roll-over), or nothing.
std::optional<vb::OleDate> CalendarDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    // Digit groups are never negative, so only the upper bounds need checking; day 31 is narrowed
    // to the real month length below.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const vb::OleDate date = vb::DateSerial(year, month, day);
    const vb::DateParts parts = vb::SplitDate(date);
    // If DateSerial turns an impossible day into a date in another month, the split day or month
    // differs from what was asked, e.g. 2023-02-30, and the date is refused.
    if (parts.day != day || parts.month != month)
        return std::nullopt;
    // The time is added as seconds, e.g. 12:30:00 adds 45000.
    return vb::DateAdd("s", hour * 3600 + minute * 60 + second, date);
}

// "yyyy-mm-dd", optionally followed by "T" or a blank and "hh:nn:ss".
std::optional<vb::OleDate> IsoDate(std::string_view text)
{
    // A quick shape test before scanning: a leading digit and dashes at positions 4 and 7.
    const bool dateShape = text.size() >= 10 && text[4] == '-' && text[7] == '-' && IsDigit(text[0]);
    if (!dateShape)
        return std::nullopt;
    const std::vector<int> groups = DigitGroups(text);
    if (text.size() == 10 && groups.size() == 3)
        return CalendarDate(groups[0], groups[1], groups[2]);
    // Nineteen characters with the separators at positions 10, 13 and 16; its six groups give e.g.
    // 2024, 7, 1, 12, 30, 0. Any other length, such as one with trailing fractions or a zone, is
    // refused.
    const bool timeShape = text.size() == 19 && (text[10] == 'T' || text[10] == ' ') && text[13] == ':' && text[16] == ':';
    if (timeShape && groups.size() == 6)
        return CalendarDate(groups[0], groups[1], groups[2], groups[3], groups[4], groups[5]);
    return std::nullopt;
}

// A date written in the region's short date form: its day, month and year
// in the order the pattern has them.
std::optional<vb::OleDate> ShortDate(std::string_view text, const vb::RegionalFormat& region)
{
    const std::string pattern = text::ToLower(region.shortDatePattern);
    std::string order;  // "dmy", "mdy", "ymd" ...
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A letter is added only where a run of it starts, so "dd.MM.yyyy" gives "dmy" and
        // "M/d/yyyy" gives "mdy"; a pattern naming a letter in two separate runs gives more than
        // three letters and nothing is read.
        if ((c == 'd' || c == 'm' || c == 'y') && (i == 0 || pattern[i - 1] != c))
            order += c;
    }
    // The text's separators are not compared with the pattern's: "12/03/2024" under "dd.MM.yyyy"
    // reads as day 12, month 3, year 2024.
    const std::vector<int> groups = DigitGroups(text);
    if (order.size() != 3 || groups.size() != 3)
        return std::nullopt;
    int year = 0, month = 0, day = 0;
    for (std::size_t i = 0; i < 3; ++i)
        (order[i] == 'y' ? year : order[i] == 'm' ? month : day) = groups[i];
    return CalendarDate(year, month, day);
}

// A day count since 30 Dec 1899, "." or "," as the decimal mark.
std::optional<vb::OleDate> DayCount(std::string_view text)
{
    std::string number = text::TrimBlanks(text);
    // Commas become points because from_chars reads only "." as the decimal mark.
    for (char& c : number)
        if (c == ',')
            c = '.';
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole text must be one number: "1.2.2024" parses as 1.2 with text left over, so it is
    // refused here and falls through to the short-date reader.
    if (number.empty() || ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    if (value < -657434.0 || value > 2958465.999)  // the years 100 .. 9999
        return std::nullopt;
    return value;
}

} // namespace

std::optional<vb::OleDate> ParseSettingsDate(std::string_view text, const vb::RegionalFormat& region,
                                             bool acceptDayCount)
{
    const std::string trimmed = text::TrimBlanks(text);
    // ISO is tried first, then a day count, then the short date. A plain number never has the
    // three digit groups the short date needs, so the day count reader only sees what the short
    // date could not take anyway.
    if (auto iso = IsoDate(trimmed))
        return iso;
    if (acceptDayCount)
        if (auto count = DayCount(trimmed))
            return count;
    return ShortDate(trimmed, region);
}

} // namespace shell
