/*
 * Tests small platform services by passing table rows through one function each and comparing the
 * results with expected text or flags: a version string built from three numbers, a sort that
 * keeps empty places, a four-sign spinner, a control-character check, the Scroll Lock lamp, host
 * and user names, operating-system facts and the locale tag. The operating-system and locale
 * functions have a part that takes its inputs as arguments, checked row by row, and a part that
 * reads the running system, a root folder or environment variables set with ScopedEnv.
 */
#include "platform/OsInfo.h"
#include "platform/SmallServices.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include "scoped_env_support.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(SmallServices, ProgVer)
{
    struct Case { int major, minor, revision; const char* text; };
    // The rows pin each band of revisions: 0 and 27 give the bare version with the minor number in
    // two digits, 1 to 26 add a letter, so 3 gives c, 1000 gives Alpha and 1002 Alpha 2, 100 and
    // 2000 give Beta, and the rest of the number follows the word, so 105 is Beta 5 and 2999 Beta
    // 999; 200 is bare, and 255 and 9999 share one fixed suffix.
    const Case cases[] = {
        {2, 20, 0, "2.20"},           {2, 5, 3, "2.05c"},          {2, 20, 1, "2.20a"},
        {2, 20, 26, "2.20z"},         {2, 20, 27, "2.20"},         {2, 20, 1000, "2.20 Alpha"},
        {2, 20, 1002, "2.20 Alpha 2"}, {2, 20, 100, "2.20 Beta"},   {2, 20, 105, "2.20 Beta 5"},
        {2, 20, 2000, "2.20 Beta"},   {2, 20, 2999, "2.20 Beta 999"}, {2, 20, 255, "2.20\xC3\x9F"},
        {2, 20, 9999, "2.20\xC3\x9F"}, {2, 20, 200, "2.20"},       {3, 0, 0, "3.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mProgVer::ProgVer(c.major, c.minor, c.revision), c.text) << c.revision;
    EXPECT_EQ(mProgVer::ProgVer(), "2.20");
}

// Empty strings stay where they are and the others are sorted by byte into the remaining places,
// so capitals come before small letters and mnu10 before mnu2, as '1' is below '2'. In the fourth
// row places 1, 2 and 4 hold mnu2, mnu10 and lbl and receive lbl, mnu10, mnu2.
TEST(SmallServices, ArraySortKeepsEmptyPlaces)
{
    struct Case { Lines in, out; };
    const Case cases[] = {
        {{"b", "", "a", "c"}, {"a", "", "b", "c"}},
        {{"b", "a"}, {"a", "b"}},  // two elements are sorted too
        {{"b", "B", "a", "A"}, {"A", "B", "a", "b"}},
        {{"", "mnu2=Zwei", "mnu10=Zehn", "", "lbl=x"}, {"", "lbl=x", "mnu10=Zehn", "", "mnu2=Zwei"}},
        {{"\xC3\x84rger", "Zahl", "apfel"}, {"Zahl", "apfel", "\xC3\x84rger"}},  // by code point
        {{"", "", ""}, {"", "", ""}},
        {{}, {}},
    };
    for (auto c : cases) {
        mArraySort::ArraySort(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

// Swirl keeps its position between calls, so an earlier call in the same process may have moved
// it; only the step from each sign to the next is checked, wrapping from "-" back to "\\".
TEST(SmallServices, SwirlTurnsThroughTheFourSigns)
{
    // The order after "-" (the counter's start): "\\", "|", "/", "-", ...
    const Lines order = {"\\", "|", "/", "-"};
    const auto indexOf = [&](const std::string& sign) {
        return std::find(order.begin(), order.end(), sign) - order.begin();
    };
    auto previous = indexOf(mSwirl::Swirl());
    ASSERT_LT(previous, 4);
    for (int i = 0; i < 6; ++i) {
        const auto next = indexOf(mSwirl::Swirl());
        EXPECT_EQ(next, (previous + 1) % 4);
        previous = next;
    }
}

TEST(SmallServices, ChkControlChr)
{
    const std::string controls = mChkControlChr::ControlChrs();
    ASSERT_EQ(controls.size(), 32u);
    for (int c = 0; c < 32; ++c)
        EXPECT_EQ(controls[static_cast<std::size_t>(c)], static_cast<char>(c));

    struct Case { std::string text; bool hit; };
    // Only bytes below 32 count, among them a NUL that the three-argument constructor keeps inside
    // the string; DEL, the high bytes of multi-byte UTF-8 text, a space and an empty string do
    // not.
    const Case cases[] = {
        {"A1B2C3", false}, {"", false}, {"a\tb", true}, {std::string("ab\0", 3), true},
        {"x\x1F", true}, {"x\x7F", false}, {"M\xC3\xBCller", false}, {" ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mChkControlChr::ChkControlChr(c.text), c.hit) << testing::PrintToString(c.text);
}

// ScrollLockOnUnder looks in class/leds beneath the given root; only a lamp named as Scroll Lock
// counts, and one such lamp with a nonzero brightness on any keyboard is enough.
TEST(SmallServices, ScrollLockFromTheKeyboardLamps)
{
    testsupport::TempDir sys;
    const auto lamp = [&](const std::string& name, const std::string& brightness) {
        const fs::path folder = sys.path() / "class" / "leds" / name;
        fs::create_directories(folder);
        testsupport::WriteFileBytes(folder / "brightness", brightness);
    };
    const std::string root = sys.path().string();
    EXPECT_FALSE(mKeyLEDs::ScrollLockOnUnder(root));  // no leds folder at all

    lamp("input3::capslock", "1\n");
    lamp("input3::scrolllock", "0\n");
    lamp("phy0-led", "1\n");
    EXPECT_FALSE(mKeyLEDs::ScrollLockOnUnder(root));

    lamp("input7::scrolllock", "1\n");  // a second keyboard
    EXPECT_TRUE(mKeyLEDs::ScrollLockOnUnder(root));

    // With REZ_SYSFS_ROOT set to the same tree, the ScrollLockOn that takes no argument finds the
    // lit lamp there too.
    testsupport::ScopedEnv moved("REZ_SYSFS_ROOT", root);
    EXPECT_TRUE(mKeyLEDs::ScrollLockOn());
}

TEST(SmallServices, UserAndComputerNames)
{
    struct utsname uts {};
    ASSERT_EQ(::uname(&uts), 0);
    EXPECT_EQ(mPcName::PcName(), uts.nodename);
    // UserName is checked only when the system has an account entry for the running user.
    if (!platform::CurrentAccount())
        GTEST_SKIP() << "no password entry for this user";
    EXPECT_FALSE(mUserName::UserName().empty());
}

TEST(OsInfo, FactsFromOsRelease)
{
    // OsFactsFrom prefers PRETTY_NAME over NAME, strips double or single quotes, resolves
    // backslash escapes, ignores comments and CR, matches keys whole so PRETTY_NAME_X counts for
    // nothing, and gives Linux when no name is found; version is VERSION_ID or empty.
    struct Case { const char* what; std::string osRelease; const char* name; const char* version; };
    const Case cases[] = {
        {"pretty name", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n",
         "Debian GNU/Linux 12 (bookworm)", "12"},
        {"name only, single quotes", "# comment\nNAME='Arch Linux'\nBUILD_ID=rolling\n", "Arch Linux", ""},
        {"escapes and bare values", "PRETTY_NAME=\"My \\\"OS\\\" \\$1\"\nVERSION_ID=22.04\n", "My \"OS\" $1", "22.04"},
        {"CR LF line ends", "PRETTY_NAME=\"Fedora Linux 40\"\r\nVERSION_ID=40\r\n", "Fedora Linux 40", "40"},
        {"nothing", "", "Linux", ""},
        {"prefix of another key", "PRETTY_NAME_X=\"no\"\nNAME=Yes\n", "Yes", ""},
    };
    for (const auto& c : cases) {
        // The second and third arguments are the kernel release and the machine; the release comes
        // back unchanged as the build.
        const auto facts = mWinVersion::OsFactsFrom(c.osRelease, "6.1.0-18-amd64", "x86_64");
        EXPECT_EQ(facts.name, c.name) << c.what;
        EXPECT_EQ(facts.version, c.version) << c.what;
        EXPECT_EQ(facts.build, "6.1.0-18-amd64") << c.what;
    }
}

TEST(OsInfo, BitsOfMachine)
{
    struct Case { const char* machine; int bits; };
    const Case cases[] = {
        {"x86_64", 64}, {"aarch64", 64}, {"ppc64le", 64}, {"riscv64", 64}, {"s390x", 64},
        {"i686", 32},   {"i386", 32},    {"armv7l", 32},  {"armv6l", 32},  {"", 0}, {"mystery", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mWinVersion::BitsOfMachine(c.machine), c.bits) << c.machine;
}

TEST(OsInfo, DisplayTexts)
{
    using Opt = mWinVersion::TextOptions;
    mWinVersion::OsFacts debian{"Debian GNU/Linux 12 (bookworm)", "12", "6.1.0-18-amd64", "", 64};
    const std::string name = debian.name;
    // The About box's choice: name, build after ".", service pack, bits.
    EXPECT_EQ(mWinVersion::WinVersion(debian, Opt{.showName = true, .showBuild = true, .showServicePack = true, .showBits = true}),
              name + "  (12.6.1.0-18-amd64)  [64 Bit]");
    // The support mail's choice: name and bits.
    EXPECT_EQ(mWinVersion::WinVersionShort(debian, Opt{.showName = true, .showBits = true}), name + "  [64 Bit]");

    struct Case { const char* what; Opt options; const char* longText; const char* shortText; };
    // Brackets and parentheses around the details appear only when the name is shown; the short
    // form always puts the version word in parentheses, and with every option off both forms give
    // the bare version.
    const Case cases[] = {
        {"all off: the version", Opt{}, "12", "12"},
        {"build as word", Opt{.showName = true, .showBuild = true, .buildAsWord = true},
         "  (12 Build 6.1.0-18-amd64)", "  (12 Build 6.1.0-18-amd64)"},
        {"version word", Opt{.showName = true, .showVersion = true}, "  (Version 12)", "  (Version 12)"},
        {"version without name", Opt{.showVersion = true}, "Version 12", "  (Version 12)"},
        {"bits alone", Opt{.showBits = true}, "64 Bit", "64 Bit"},
        {"empty service pack adds nothing", Opt{.showServicePack = true}, "12", "12"},
    };
    for (const auto& c : cases) {
        const std::string prefix = c.options.showName ? name : "";
        EXPECT_EQ(mWinVersion::WinVersion(debian, c.options), prefix + c.longText) << c.what;
        EXPECT_EQ(mWinVersion::WinVersionShort(debian, c.options), prefix + c.shortText) << c.what;
    }

    // A service pack of only spaces adds nothing and 0 bits drops the bits part; a real service
    // pack follows the version inside the parentheses.
    mWinVersion::OsFacts odd{"Odd OS", "1", "5.0", "   ", 0};
    EXPECT_EQ(mWinVersion::WinVersion(odd, Opt{.showName = true, .showServicePack = true, .showBits = true}), "Odd OS  (1)");
    odd.servicePack = "SP1";
    EXPECT_EQ(mWinVersion::WinVersion(odd, Opt{.showName = true, .showServicePack = true}), "Odd OS  (1 SP1)");
}

TEST(OsInfo, CurrentFactsReadTheOsReleaseUnderARoot)
{
    struct utsname uts {};
    ASSERT_EQ(::uname(&uts), 0);
    // CurrentOsFacts reads the os-release text under the given root folder but takes the build
    // from the running kernel and the bits from WinBits; a root without that text gives the name
    // Linux.
    const auto facts = mWinVersion::CurrentOsFacts(testsupport::FixturePath("platform/os-root").string());
    EXPECT_EQ(facts.name, "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(facts.version, "12");
    EXPECT_EQ(facts.build, uts.release);
    EXPECT_EQ(facts.bits, mWinVersion::WinBits());

    testsupport::TempDir empty;
    EXPECT_EQ(mWinVersion::CurrentOsFacts(empty.path().string()).name, "Linux");
}

TEST(LngCode, LocaleFromTheEnvironment)
{
    // LngCodeFrom takes the first nonempty of LC_ALL, LC_MESSAGES and LANG, drops the codeset and
    // modifier and turns the underscore into a hyphen; C, C.UTF-8 and POSIX give an empty tag.
    // GermanLocaleCode gives a code only for the five German tags in the table, not for de-BE or a
    // bare de.
    struct Case { const char* lcAll; const char* lcMessages; const char* lang; const char* tag; const char* code; };
    const Case cases[] = {
        {"", "", "de_DE.UTF-8", "de-DE", "0407"},
        {"", "", "de_CH.UTF-8", "de-CH", "0807"},
        {"", "", "de_AT.ISO-8859-15@euro", "de-AT", "0C07"},
        {"de_LU.UTF-8", "", "", "de-LU", "1007"},
        {"", "de_LI.UTF-8", "en_US.UTF-8", "de-LI", "1407"},
        {"C", "", "de_DE.UTF-8", "", ""},  // LC_ALL decides, even when it is C
        {"", "", "C.UTF-8", "", ""},
        {"", "", "POSIX", "", ""},
        {"", "", "en_GB.UTF-8", "en-GB", ""},
        {"", "", "de_BE.UTF-8", "de-BE", ""},
        {"", "", "de", "de", ""},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        const std::string tag = mLngCode::LngCodeFrom(c.lcAll, c.lcMessages, c.lang);
        EXPECT_EQ(tag, c.tag) << c.lcAll << "|" << c.lcMessages << "|" << c.lang;
        EXPECT_EQ(mLngCode::GermanLocaleCode(tag), c.code) << tag;
    }

    testsupport::ScopedEnv lcAll("LC_ALL", std::nullopt);
    testsupport::ScopedEnv lcMessages("LC_MESSAGES", "");
    testsupport::ScopedEnv lang("LANG", "de_CH.UTF-8");
    EXPECT_EQ(mLngCode::LngCode(), "de-CH");
    EXPECT_TRUE(mLngCode::LocaleIsGerman());
    // A nonempty LC_MESSAGES now outranks LANG, and its English tag is not German.
    testsupport::ScopedEnv english("LC_MESSAGES", "en_US.UTF-8");
    EXPECT_FALSE(mLngCode::LocaleIsGerman());
}
