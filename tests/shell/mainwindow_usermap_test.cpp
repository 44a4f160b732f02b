// The user name for logs: the login, or the display name a user map gives.

#include <gtest/gtest.h>

#include "platform/SmallServices.h"
#include "shell/FrameUserMap.h"

using namespace shell;

namespace {

// The map is read as a flat sequence of fields, taken in pairs of login and name. The login is
// compared ignoring case and surrounding blanks. The first matching pair wins. Without a match, or
// when the login is the last field with no name after it, the trimmed login itself is returned.
// The map accepts both Windows-1252 and UTF-8 bytes.
TEST(UserMapTest, TheFirstPairWhoseLoginMatchesGivesTheName)
{
    struct Case {
        const char* what;
        std::string map;
        const char* login;
        const char* expected;
    };
    const Case cases[] = {
        {"other capitals and blanks", "  MMUSTER , Max Muster \r\n", "mmuster", "Max Muster"},
        {"the first of two pairs", "anna,Anna One\r\nanna,Anna Two\r\n", "anna", "Anna One"},
        {"a quoted name with a comma", "bob,\"Bauer, Bob\"\r\n", "bob", "Bauer, Bob"},
        {"pairs across lines", "carl\r\nCarl Schmidt\r\ndora\r\nDora Kim\r\n", "dora", "Dora Kim"},
        {"several pairs on one line", "eve,Eve Adams,fred,Fred Jones", "fred", "Fred Jones"},
        {"no pair for the login", "anna,Anna One\r\n", "zoe", "zoe"},
        {"a last login without its name", "anna,Anna One\r\nzoe\r\n", "zoe", "zoe"},
        {"LF line ends and blank lines", "\nanna,Anna\n\nbob,Bob\n", "bob", "Bob"},
        {"a Windows-1252 name", "juergen,J\xFCrgen M\xFCller\r\n", "juergen", "J\u00fcrgen M\u00fcller"},
        {"a UTF-8 name", "juergen,J\xC3\xBCrgen\n", "juergen", "J\u00fcrgen"},
        {"an empty map", "", " ida ", "ida"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MapUserName(QString::fromUtf8(c.login), c.map), QString::fromUtf8(c.expected));
    }
}

TEST(UserMapTest, FieldsAreReadLikeSequentialInput)
{
    // Commas and line ends both end a field, and blanks around a field are trimmed. Quotes are
    // removed and keep their commas. A comma at the end of a line yields one empty field.
    EXPECT_EQ(UserMapFields("a, \"b, c\" , d\r\n\"e\"\r\nf,\r\n"),
              (QStringList{"a", "b, c", "d", "e", "f", ""}));
}

TEST(UserMapTest, AMissingMapLeavesTheLogin)
{
    // A map file that cannot be read leaves the trimmed login as the name.
    EXPECT_EQ(ChkUser(QStringLiteral("/nonexistent/varomet.usr")), QString::fromStdString(mUserName::UserName()).trimmed());
}

} // namespace
