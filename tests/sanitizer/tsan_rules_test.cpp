// The ThreadSanitizer suppressions, read line by line: each rule names one
// of Qt's or GLib's libraries, and only as the top frame of a report
// (race_top:) or as the caller of a C library function (called_from_lib:).
// A rule for the program's own code (race:LoggerSession), for any frame
// (race:libQt6Core.so) or for everything (race_top:*) fails here, in every
// build, before a sanitizer run could pass because of it. The canary
// (tsan_canary.cpp) shows that under these rules a race in the program's
// own code is still reported.

#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

std::string Trimmed(const std::string& line)
{
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// The lines of a suppressions file that are not a rule this project
// allows ("<line number>: <line>"); blank lines and comments are fine.
std::vector<std::string> ForeignRules(const std::string& text)
{
    static const std::regex allowed(
        R"((race_top|called_from_lib):(libQt6[A-Za-z0-9]+|lib(glib|gobject|gio|gthread)-2\.0)\.so)");
    std::vector<std::string> foreign;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        const std::string rule = Trimmed(line);
        if (!rule.empty() && rule.front() != '#' && !std::regex_match(rule, allowed))
            foreign.push_back(std::to_string(number) + ": " + rule);
    }
    return foreign;
}

TEST(TsanRules, TheSuppressionsNameOnlyQtAndGLibAsTheTopFrame)
{
    const std::string text = testsupport::ReadFileBytes(testsupport::FixturePath("../tsan.supp"));
    ASSERT_FALSE(text.empty()) << "tests/tsan.supp cannot be read";
    EXPECT_EQ(ForeignRules(text), std::vector<std::string>());
}

TEST(TsanRules, ARuleForTheProgramOrForAnyFrameIsForeign)
{
    struct Case {
        const char* line;
        bool allowed;
    };
    const Case cases[] = {
        {"race_top:libQt6Core.so", true},
        {"  race_top:libQt6Widgets.so\r", true},
        {"called_from_lib:libglib-2.0.so", true},
        {"# race:LoggerSession", true},
        {"", true},
        {"race:LoggerSession", false},
        {"race:shell::", false},
        {"race_top:LoggerSession", false},
        {"race:libQt6Core.so", false},
        {"race_top:*", false},
        {"race_top:libQt6Core.so*", false},
        {"race_top:libQt6Core.so # the event queue", false},
        {"called_from_lib:libvaromet.so", false},
        {"thread:libQt6Core.so", false},
        {"mutex:libQt6Core.so", false},
        {"deadlock:libQt6Core.so", false},
        {"signal:libQt6Core.so", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ForeignRules(c.line).empty(), c.allowed) << '"' << c.line << '"';
}

} // namespace
