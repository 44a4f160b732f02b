#pragma once
// Small services of one or two functions each: the busy sign, the user and
// computer names, the Scroll Lock state, the control-character test, the
// sort of text lines and the program's version text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct UserAccount {
    std::string login;
    std::string home;
};
// The password-database entry of the effective user; nullopt when there is
// none (a container without an entry for the uid).
std::optional<UserAccount> CurrentAccount();

} // namespace platform

namespace mSwirl {

// The next busy sign of a turning bar: "\", "|", "/", "-", "\", ... (the
// first call of a run gives "\").
std::string Swirl();

} // namespace mSwirl

namespace mUserName {

// The login name of the effective user (full length); empty on failure.
std::string UserName();

} // namespace mUserName

namespace mPcName {

// The computer's host name (full length, not cut to 15 characters); empty
// on failure.
std::string PcName();

} // namespace mPcName

namespace mKeyLEDs {

// True when the Scroll Lock lamp of any keyboard is lit: the brightness of
// <sysfs>/class/leds/*::scrolllock is above 0. sysfs is /sys, or the folder
// named by REZ_SYSFS_ROOT. Only the toggled state is seen, not a key held
// down, and only keyboards the kernel drives (not those of a remote
// desktop).
bool ScrollLockOn();
bool ScrollLockOnUnder(const std::string& sysfsRoot);

} // namespace mKeyLEDs

namespace mChkControlChr {

// The 32 characters with codes 0 to 31, in ascending order.
std::string ControlChrs();
// True when the text holds at least one character with a code from 0 to 31.
bool ChkControlChr(std::string_view text);

} // namespace mChkControlChr

namespace mArraySort {

// Sorts the non-empty elements ascending by character codes (binary, case
// sensitive: "B" before "a"); empty elements keep their places.
void ArraySort(std::vector<std::string>& lines);

} // namespace mArraySort

namespace mProgVer {

// This program's version: 2.20, revision 0.
inline constexpr int Major = 2, Minor = 20, Revision = 0;

// "2.20": major, ".", the minor number with two digits, and a suffix by the
// revision: 1..26 a letter ("c" for 3), 1000..1999 " Alpha" (+ " n" for
// 1000 + n), 100..199 and 2000..2999 " Beta" (+ " n"), 255 and 9999 "ß",
// none otherwise.
std::string ProgVer();
std::string ProgVer(int major, int minor, int revision);

} // namespace mProgVer
