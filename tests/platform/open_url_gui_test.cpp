/*
 * Tests that mOpenURL::OpenURL percent-escapes blanks, plus signs and bars in web and mail links
 * and hands the result to the desktop through the Ui seam, and that any other link is refused with
 * nothing handed over. A ScriptedUi installed for each case records each request as a question, so
 * the test can read what would have been opened.
 */
#include "platform/qt/OpenUrl.h"

#include <gtest/gtest.h>

#include "platform/qt/Ui.h"

namespace {

// Installs a ScriptedUi for one test.
class ScriptedUiScope {
public:
    // The member ui is built before the constructor body runs, so the pointer is valid when it is
    // installed. The destructor clears it again, so nothing later holds a pointer to a destroyed
    // object.
    ScriptedUiScope() { platform::SetUi(&ui); }
    ~ScriptedUiScope() { platform::SetUi(nullptr); }
    platform::ScriptedUi ui;
};

} // namespace

TEST(OpenURL, HandsTheEscapedLinkToTheDesktop)
{
    struct Case { const char* link; int style; const char* handed; };
    const Case cases[] = {
        {"https://example.org/a b+c|d", 1, "https://example.org/a%20b%2Bc%7Cd"},
        {"http://example.org/?q=1+1", 0, "http://example.org/?q=1%2B1"},
        {"MAILTO:support@example.org?subject=REZ 500", 1, "MAILTO:support@example.org?subject=REZ%20500"},
        {"mailto:a@b.c?body=x|y", 3, "mailto:a@b.c?body=x%7Cy"},
    };
    for (const auto& c : cases) {
        ScriptedUiScope scope;
        // Exactly one OpenUrl request must be recorded, holding the escaped text; the scheme keeps
        // its letter case (MAILTO stays upper case), and the style argument does not change the
        // text.
        EXPECT_TRUE(mOpenURL::OpenURL(QString::fromUtf8(c.link), c.style)) << c.link;
        ASSERT_EQ(scope.ui.Questions().size(), 1u) << c.link;
        EXPECT_EQ(scope.ui.Questions()[0].kind, platform::ScriptedUi::Kind::OpenUrl);
        EXPECT_EQ(scope.ui.Questions()[0].text.toStdString(), c.handed);
    }
}

TEST(OpenURL, RefusesLinksThatAreNotWebOrMail)
{
    // A file link, a bare path, a javascript link, an empty text and a link with a leading blank
    // must all be refused by both OpenURL and OpenURLrundll, and no question may reach the Ui.
    for (const char* link : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "", " https://x.org"}) {
        ScriptedUiScope scope;
        EXPECT_FALSE(mOpenURL::OpenURL(QString::fromUtf8(link), 1)) << link;
        EXPECT_FALSE(mOpenURL::OpenURLrundll(QString::fromUtf8(link), 1)) << link;
        EXPECT_TRUE(scope.ui.Questions().empty()) << link;
    }
}
