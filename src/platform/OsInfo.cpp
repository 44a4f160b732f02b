/*
 * Builds display texts about the running system and turns the locale environment into a language
 * tag. CurrentOsFacts reads os-release below a root folder and calls uname, and OsFactsFrom turns
 * those raw texts into OsFacts. WinVersion and WinVersionShort then format those facts under
 * TextOptions through VersionPart and Finish. No state is kept between calls. LngCodeFrom picks
 * the first locale variable that is set and shapes it into a tag, which GermanLocaleCode maps to a
 * Windows code for LocaleIsGerman.
 */
#include "platform/OsInfo.h"

#include <array>
#include <cstdlib>
#include <sys/utsname.h>
#include <utility>

#include "platform/FileIO.h"
#include "platform/Text.h"

namespace mWinVersion {

namespace {

// A value of an os-release line: shell-like, with double quotes (in which
// "\" escapes the next character), single quotes (literal), or bare text
// (in which "\" escapes too).
std::string ShellValue(std::string_view raw)
{
    std::string value;
    char quote = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // A quote opens only when none is open, so a ' inside "..." stays literal. Only the same
        // quote character closes it again.
        if (quote == 0 && (c == '"' || c == '\'')) {
            quote = c;
        } else if (c == quote) {
            quote = 0;
        } else if (c == '\\' && quote != '\'' && i + 1 < raw.size()) {
            value += raw[++i];
        } else {
            value += c;
        }
    }
    return value;
}

std::string OsReleaseValue(std::string_view osReleaseText, std::string_view key)
{
    for (const std::string& line : text::SplitLines(osReleaseText)) {
        const std::string trimmed = text::TrimBlanks(line);
        // The '=' test keeps the key "VERSION" from matching a "VERSION_ID=" line. The first
        // matching line wins, and no match gives an empty value.
        if (trimmed.size() > key.size() && trimmed.starts_with(key) && trimmed[key.size()] == '=')
            return ShellValue(std::string_view(trimmed).substr(key.size() + 1));
    }
    return {};
}

std::string BuildPart(const OsFacts& facts, const TextOptions& options)
{
    // For the build "6.1.0-18-amd64" this gives ".6.1.0-18-amd64", or " Build 6.1.0-18-amd64" with
    // buildAsWord.
    return (options.buildAsWord ? " Build " : ".") + facts.build;
}

std::string VersionPart(const OsFacts& facts, const TextOptions& options, bool withServicePack)
{
    std::string part = options.showVersion ? "Version " + facts.version : facts.version;
    if (options.showBuild)
        part += BuildPart(facts, options);
    // The service pack is trimmed, so a value of blanks alone counts as absent.
    const std::string servicePack = text::TrimBlanks(facts.servicePack);
    if (withServicePack && options.showServicePack && !servicePack.empty())
        part += " " + servicePack;
    return part;
}

// Appends "  [64 Bit]", or "64 Bit" without brackets to an empty text; a
// text still empty becomes the version number.
std::string Finish(std::string text, const OsFacts& facts, const TextOptions& options)
{
    if (options.showBits && facts.bits != 0) {
        const std::string bits = std::to_string(facts.bits) + " Bit";
        // With the name "Debian GNU/Linux 12" this gives "Debian GNU/Linux 12  [64 Bit]". An empty
        // text becomes just "64 Bit".
        text += text.empty() ? bits : "  [" + bits + "]";
    }
    // The fallback is itself empty when os-release had no VERSION_ID.
    return text.empty() ? facts.version : text;
}

} // namespace

OsFacts OsFactsFrom(std::string_view osReleaseText, std::string_view kernelRelease,
                    std::string_view machine)
{
    OsFacts facts;
    facts.name = OsReleaseValue(osReleaseText, "PRETTY_NAME");
    if (facts.name.empty())
        facts.name = OsReleaseValue(osReleaseText, "NAME");
    if (facts.name.empty())
        facts.name = "Linux";
    facts.version = OsReleaseValue(osReleaseText, "VERSION_ID");
    facts.build = std::string(kernelRelease);
    facts.bits = BitsOfMachine(machine);
    return facts;
}

OsFacts CurrentOsFacts(const std::string& root)
{
    std::string osRelease;
    // Only the first readable file is used. When neither can be read, the text stays empty and the
    // name falls back to "Linux".
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        if (auto content = platform::ReadWholeFile(root + file)) {
            osRelease = text::DecodeTextFile(*content);
            break;
        }
    }
    struct utsname uts {};
    // If uname fails, the build is empty and bits is 0.
    if (::uname(&uts) != 0)
        return OsFactsFrom(osRelease, "", "");
    return OsFactsFrom(osRelease, uts.release, uts.machine);
}

int BitsOfMachine(std::string_view machine)
{
    static constexpr std::array<std::string_view, 4> other64 = {"s390x", "alpha", "sparcv9", "e2k"};
    static constexpr std::array<std::string_view, 10> known32 = {
        "i386", "i486", "i586", "i686", "mips", "mipsel", "ppc", "s390", "sparc", "m68k"};
    // This runs before the "arm" prefix test, so "arm64" counts as 64 and not 32.
    if (machine.find("64") != std::string_view::npos)
        return 64;  // x86_64, aarch64, ppc64le, riscv64, loongarch64, ia64, ...
    for (const auto name : other64) {
        if (machine == name)
            return 64;
    }
    if (machine.starts_with("arm") || machine.starts_with("riscv32"))
        return 32;
    for (const auto name : known32) {
        if (machine == name)
            return 32;
    }
    // Finish leaves out the bits part for 0.
    return 0;
}

int WinBits()
{
    struct utsname uts {};
    return ::uname(&uts) == 0 ? BitsOfMachine(uts.machine) : 0;
}

std::string WinVersion(const OsFacts& facts, const TextOptions& options)
{
    std::string text = options.showName ? facts.name : std::string();
    if (options.showVersion || options.showBuild || options.showServicePack) {
        const std::string part = VersionPart(facts, options, true);
        // Example: with name, version and build shown and buildAsWord set, this gives "Debian
        // GNU/Linux 12  (Version 12 Build 6.1.0-18-amd64)".
        text += options.showName ? "  (" + part + ")" : part;
    }
    return Finish(std::move(text), facts, options);
}

std::string WinVersion(const TextOptions& options)
{
    return WinVersion(CurrentOsFacts(), options);
}

std::string WinVersionShort(const OsFacts& facts, const TextOptions& options)
{
    std::string text = options.showName ? facts.name : std::string();
    if (options.showVersion || options.showBuild)
        text += "  (" + VersionPart(facts, options, false) + ")";
    return Finish(std::move(text), facts, options);
}

std::string WinVersionShort(const TextOptions& options)
{
    return WinVersionShort(CurrentOsFacts(), options);
}

} // namespace mWinVersion

namespace mLngCode {

std::string LngCodeFrom(std::string_view lcAll, std::string_view lcMessages, std::string_view lang)
{
    // LC_ALL overrides LC_MESSAGES, which overrides LANG. Only an empty value falls through to the
    // next one.
    std::string_view locale = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
    // language[_territory][.codeset][@modifier]
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return {};
    const auto underscore = locale.find('_');
    // The language is lowered and the territory raised, so "DE_de" also gives "de-DE".
    std::string tag = text::ToLower(locale.substr(0, underscore));
    if (underscore != std::string_view::npos)
        tag += "-" + text::ToUpper(locale.substr(underscore + 1));
    return tag;
}

std::string LngCode()
{
    const auto env = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string_view(value ? value : "");
    };
    return LngCodeFrom(env("LC_ALL"), env("LC_MESSAGES"), env("LANG"));
}

std::string GermanLocaleCode(std::string_view tag)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> codes = {{
        {"de-DE", "0407"}, {"de-CH", "0807"}, {"de-AT", "0C07"}, {"de-LU", "1007"}, {"de-LI", "1407"},
    }};
    for (const auto& [name, code] : codes) {
        // The match ignores case, so "DE-de" finds "0407" too.
        if (text::EqualsNoCase(tag, name))
            return std::string(code);
    }
    return {};
}

bool LocaleIsGerman()
{
    // A bare "de" without a territory has no code here, so it gives false.
    return !GermanLocaleCode(LngCode()).empty();
}

} // namespace mLngCode
