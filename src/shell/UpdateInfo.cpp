/*
 * Turns the update server's one-line reply into an UpdInfo, builds the two request addresses,
 * compares versions, completes and fills the dialogue texts, and decides whether the daily check
 * is due. ParseUpdInfo strips the reply, splits the bracketed text with SplitFields and reads an
 * optional checksum with ParseCrcField. FillQuestion inserts values into a text that WithDefaults
 * has completed, using ReplaceAll. The functions keep no state of their own; only UpdateDue reads
 * the settings.
 */
#include "shell/UpdateInfo.h"

#include <charconv>
#include <vector>

#include "platform/Text.h"
#include "shell/ShellSettings.h"
#include "shell/StringTables.h"

namespace mUpdates {

namespace {

// Splits at every '|' and keeps empty fields: "a||b" gives "a", "", "b", and an empty text gives
// one empty field, so the result is never empty.
std::vector<std::string> SplitFields(std::string_view text)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find('|', start);
        fields.emplace_back(text.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos)
            return fields;
        start = bar + 1;
    }
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with)
{
    // The search resumes after the inserted text, so a replacement that itself contains what is
    // not replaced again.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

std::optional<UpdInfo> ParseUpdInfo(std::string_view reply)
{
    std::string line;
    line.reserve(reply.size());
    // Line breaks are removed everywhere, not only at the ends, so a reply spread over several
    // lines is joined before the bracket check.
    for (const char c : reply)
        if (c != '\n' && c != '\r')
            line += c;
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return std::nullopt;
    const std::vector<std::string> fields = SplitFields(std::string_view(line).substr(1, line.size() - 2));
    if (fields.size() < 4)
        return std::nullopt;
    UpdInfo info{fields[0], fields[1], fields[2], fields[3]};
    // With four fields, or more than five, crc stays 0: "[P|f|2.1|d|1A2B]" gives 0x1A2B,
    // "[P|f|2.1|d]" gives 0.
    if (fields.size() == 5)
        info.crc = ParseCrcField(fields[4]);
    return info;
}

std::uint32_t ParseCrcField(std::string_view field)
{
    const std::string digits = text::TrimBlanks(field);
    const char* end = digits.data() + digits.size();
    std::uint32_t value = 0;
    // Eight hex digits at most keep the value within 32 bits; requiring from_chars to consume
    // every digit rejects a "0x" prefix, a sign or any stray character.
    if (digits.empty() || digits.size() > 8 || std::from_chars(digits.data(), end, value, 16).ptr != end)
        return 0;
    return value;
}

bool IsNewer(std::string_view newVersion, std::string_view currentVersion)
{
    // Byte order of the UTF-8 texts is code-point order.
    return newVersion > currentVersion;
}

std::string InfoUrl(std::string_view baseUrl, std::string_view progName)
{
    return std::string(baseUrl) + "/updates.php?send=" + std::string(progName) + ",.inf";
}

std::string DownloadUrl(std::string_view baseUrl, std::string_view file)
{
    return std::string(baseUrl) + "/updates.php?send=" + std::string(file);
}

UpdateTexts WithDefaults(UpdateTexts texts)
{
    if (texts.crcError.empty())
        texts.crcError = "FEHLER: CRC32 Prüfsumme falsch! Update gescheitert!";
    if (texts.done.empty())
        texts.done = "Download abgeschlossen.  Das Programm wird neu gestartet ...";
    if (texts.notProgram.empty())
        texts.notProgram = "Das Update wurde abgelehnt: Der Server hat statt des Programms eine Webseite (oder nichts) "
                           "gesendet. Das tut ein Netz, das zuerst eine Anmeldung verlangt. Es wurde nichts installiert.";
    // Fills an empty text from the built-in English message list, whatever language is loaded; the
    // enumerator is the index into that list.
    const auto builtIn = [](std::string& text, shell::strMsg::Item item) {
        if (text.empty())
            text = shell::BuiltInItems(shell::ListId::strMsg)[item];
    };
    builtIn(texts.onlyOverHttps, shell::strMsg::UpdateOnlyOverHttps);
    builtIn(texts.notDownloaded, shell::strMsg::UpdateNotDownloaded);
    builtIn(texts.notForThisComputer, shell::strMsg::UpdateNotForThisComputer);
    builtIn(texts.notInstalled, shell::strMsg::UpdateNotInstalled);
    if (texts.ask.empty())
        texts.ask = std::string("Eine neue Version von {PN} ist verfügbar.~~") + "    Aktuelle Version:   {CV}~" +
                    "    Neue Version:        {NV}  [{PD}]~~" + "Soll es herruntergeladen und installiert werden?";
    return texts;
}

std::string FillQuestion(std::string_view askText, const UpdInfo& info, std::string_view currentVersion)
{
    std::string text(askText);
    ReplaceAll(text, "{PN}", "\"" + info.PN + "\"");
    ReplaceAll(text, "{CV}", currentVersion);
    ReplaceAll(text, "{NV}", info.NV);
    ReplaceAll(text, "{PD}", info.PD);
    // The line breaks come last, after the values are inserted, so a "~" inside a value also
    // becomes a break.
    ReplaceAll(text, "~", "\r\n");
    return text;
}

std::string DialogTitle(const UpdInfo& info)
{
    return " " + info.PN + " - Update";
}

bool UpdateDue(const shell::ShellSettings& settings, const vb::RegionalFormat& region, vb::OleDate now)
{
    if (!settings.Find(shell::setting::UpdateLast))
        return false;
    const std::optional<vb::OleDate> last = settings.GetUpdateLast(region);
    if (!last)
        return true;
    // A last check dated after now gives a negative difference, so it is not due.
    return vb::DateDiff("d", *last, now) >= 1;
}

} // namespace mUpdates
