/*
 * Small helpers that each read one piece of system state or format one value: the effective user's
 * password entry (also the source of the login name), the host name, the Scroll Lock lamp in
 * sysfs, a turning busy sign, control-character tests, an in-place sort of non-empty lines and the
 * version text. Only the busy sign keeps state between calls, a counter shared by all threads.
 */
#include "platform/SmallServices.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

#include "platform/FileIO.h"
#include "platform/Text.h"

namespace platform {

std::optional<UserAccount> CurrentAccount()
{
    // sysconf gives -1 when it knows no size, so 1024 bytes is then the first try.
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(hint > 0 ? static_cast<std::size_t>(hint) : 1024, '\0');
    for (;;) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int rc = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the buffer was too small for the entry's strings. It doubles (1024, 2048,
        // ...) until a try succeeds or it reaches 1 MiB; after that, ERANGE falls through to the
        // failure below.
        if (rc == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (rc != 0 || found == nullptr)
            return std::nullopt;
        // The entry's strings point into buffer, so they are copied into the result before buffer
        // goes away.
        return UserAccount{entry.pw_name ? entry.pw_name : "", entry.pw_dir ? entry.pw_dir : ""};
    }
}

} // namespace platform

namespace mSwirl {

std::string Swirl()
{
    // The pre-increment makes the first call use index 1. The unsigned counter wraps at a power of
    // two, which is a multiple of 4, so the cycle goes on unbroken.
    static std::atomic<unsigned> counter{0};
    static constexpr const char* signs[] = {"-", "\\", "|", "/"};
    return signs[++counter % 4];
}

} // namespace mSwirl

namespace mUserName {

std::string UserName()
{
    const auto account = platform::CurrentAccount();
    return account ? account->login : std::string();
}

} // namespace mUserName

namespace mPcName {

std::string PcName()
{
    char name[HOST_NAME_MAX + 1] = {};
    // The buffer starts zeroed and one byte is held back from gethostname, so the text is
    // terminated even when the name is cut to fit.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

} // namespace mPcName

namespace mKeyLEDs {

namespace {
bool LampLit(const std::filesystem::path& led)
{
    const auto content = platform::ReadWholeFile((led / "brightness").string());
    if (!content)
        return false;
    const std::string value = text::TrimBlanks(*content);
    int brightness = 0;
    // from_chars reads the leading digits and stops at the newline that ends the file. Text that
    // is no number leaves brightness at 0, so the lamp counts as off.
    std::from_chars(value.data(), value.data() + value.size(), brightness);
    return brightness > 0;
}
} // namespace

bool ScrollLockOnUnder(const std::string& sysfsRoot)
{
    std::error_code error;
    std::filesystem::directory_iterator leds(std::filesystem::path(sysfsRoot) / "class" / "leds", error);
    if (error)
        return false;
    // Each name ending in "::scrolllock" is checked; one lit lamp is enough.
    for (const auto& entry : leds) {
        if (entry.path().filename().string().ends_with("::scrolllock") && LampLit(entry.path()))
            return true;
    }
    return false;
}

bool ScrollLockOn()
{
    // An empty REZ_SYSFS_ROOT counts as unset.
    const char* moved = std::getenv("REZ_SYSFS_ROOT");
    return ScrollLockOnUnder(moved && *moved ? moved : "/sys");
}

} // namespace mKeyLEDs

namespace mChkControlChr {

std::string ControlChrs()
{
    std::string codes(32, '\0');
    for (int c = 0; c < 32; ++c)
        codes[static_cast<std::size_t>(c)] = static_cast<char>(c);
    return codes;
}

bool ChkControlChr(std::string_view text)
{
    // The cast keeps bytes of 0x80 and above, as in UTF-8, from reading as negative and passing as
    // control characters.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 32; });
}

} // namespace mChkControlChr

namespace mArraySort {

// Only the non-empty lines move: they are sorted and put back into the
// places that held non-empty lines, so empty ones stay where they were.
void ArraySort(std::vector<std::string>& lines)
{
    std::vector<std::size_t> places;
    std::vector<std::string> values;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].empty()) {
            places.push_back(i);
            values.push_back(std::move(lines[i]));
        }
    }
    // std::string compares as unsigned bytes: UTF-8 in code-point order.
    std::sort(values.begin(), values.end());
    // For ["b", "", "a"], places is {0, 2} and the sorted values are {"a", "b"}, so the result is
    // ["a", "", "b"].
    for (std::size_t k = 0; k < places.size(); ++k)
        lines[places[k]] = std::move(values[k]);
}

} // namespace mArraySort

namespace mProgVer {

namespace {
std::string Numbered(std::string word, int number)
{
    return number > 0 ? word + " " + std::to_string(number) : word;
}

std::string Suffix(int revision)
{
    // The ranges do not overlap, so the order of the tests does not matter. 1003 gives " Alpha 3"
    // and 1000 gives just " Alpha".
    if (revision >= 1 && revision <= 26)
        return std::string(1, static_cast<char>('a' + revision - 1));
    if (revision >= 1000 && revision <= 1999)
        return Numbered(" Alpha", revision - 1000);
    if (revision >= 100 && revision <= 199)
        return Numbered(" Beta", revision - 100);
    if (revision >= 2000 && revision <= 2999)
        return Numbered(" Beta", revision - 2000);
    if (revision == 255 || revision == 9999)
        return "\xC3\x9F";  // "ß"
    return {};
}
} // namespace

std::string ProgVer(int major, int minor, int revision)
{
    // Only 0..9 get a leading zero, so 5 gives "05" and 20 stays "20"; a negative minor is written
    // as it is.
    const std::string minorText = (minor >= 0 && minor < 10 ? "0" : "") + std::to_string(minor);
    return std::to_string(major) + "." + minorText + Suffix(revision);
}

std::string ProgVer()
{
    return ProgVer(Major, Minor, Revision);
}

} // namespace mProgVer
