// The About box and its links: the support mail carries the program, driver
// and system facts percent-encoded, the translator's contact becomes a mail
// or web link, and no other kind of link is opened.

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "comm/DRV.h"
#include "shell/AboutTexts.h"
#include "shell/StringTables.h"
#include "shell/dialog_runner_support.h"
#include "shell/frame_test_support.h"

using namespace shell;

namespace {

const frametest::IsolatedUser kUser;

TEST(SupportMailTest, SubjectAndBodyArePercentEncoded)
{
    DriverFacts driver{true, "libftdi1", "M\u00fcller & S\u00f6hne", "1.5", 0};
    const SupportMailFacts facts{"REZ-128 Varomet", "2.20", "Debian GNU/Linux 12 (bookworm)  [64 Bit]", driver};
    EXPECT_EQ(SupportMailLink("support@example.org", facts, vb::RegionalFormat::English()),
              "mailto:support@example.org?subject=REZ-128&body="
              "PRG%3A%20%20QM%20REZ-128%20Varomet%20%20v2.20%0A"
              "DRV%3A%20%20libftdi1%20~%20M%C3%BCller%20%26%20S%C3%B6hne%20~%20V1.5%20%20%28%29%0A"
              "SYS%3A%20%20Debian%20GNU%2FLinux%2012%20%28bookworm%29%20%20%5B64%20Bit%5D%0A");

    // Without a driver its line keeps the fixed parts around empty fields.
    const SupportMailFacts none{"REZ-128 Varomet", "2.20", "Linux", DriverFacts{}};
    const std::string link = SupportMailLink("support@example.org", none, vb::RegionalFormat::English());
    EXPECT_NE(link.find("%0ADRV%3A%20%20%20~%20%20~%20V%20%20%28%29%0ASYS"), std::string::npos) << link;
    EXPECT_EQ(DriverLine(DriverFacts{}, vb::RegionalFormat::English()), "");
}

TEST(SupportMailTest, ContactsBecomeMailOrWebLinks)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"   ", ""},
        {" translator@example.org ", "mailto:translator@example.org"},
        {"www.example.org/lang", "http://www.example.org/lang"},
        {"https://example.org/lang", "https://example.org/lang"},
        {"file:///etc/passwd", "file:///etc/passwd"},  // refused when opened
    };
    for (const auto& [contact, link] : cases)
        EXPECT_EQ(ContactLink(contact), link) << contact;
    EXPECT_EQ(ThanksText("Thanks to #1__see #2", "A. Person", "https://example.org/"),
              "Thanks to A. Person\nsee https://example.org/");
}

// No FTDI library and no device: the About box's driver facts are empty.
class NoFtdi final : public DRV::FtdiDriverSource {
public:
    DRV::FtdiLibraryFacts Library() override { return {}; }
    std::vector<DRV::FtdiUsbDevice> Devices() override { return {}; }
};

class AboutBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DRV::SetDriverSource(std::make_shared<NoFtdi>());
        ASSERT_EQ(frame.Load(), std::nullopt);
    }
    void TearDown() override
    {
        DRV::SetDriverSource(nullptr);
        Strings().Reset();
    }

    // Opens the About box from the Help menu; the runner notes the labels
    // and clicks the link label named click (none: OK).
    void OpenAndClick(const char* click)
    {
        frametest::DialogScript script([&](QDialog& box) {
            title = box.windowTitle();
            for (QLabel* label : box.findChildren<QLabel*>())
                labels[label->objectName()] = label->isVisibleTo(&box) ? label->text() : QStringLiteral("<hidden>");
            if (!click) {
                frametest::Click(box, "cbOk");
                return;
            }
            QLabel* link = box.findChild<QLabel*>(QLatin1String(click));
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), link->mapToGlobal(QPointF(1, 1)),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(link, &release);
            EXPECT_FALSE(box.isVisible());
        });
        frame->mnHelp_Click(100);
        EXPECT_EQ(script.shown, 1);
    }
    std::vector<QString> OpenedLinks() const
    {
        std::vector<QString> links;
        for (const auto& question : frame.ui.Questions())
            if (question.kind == platform::ScriptedUi::Kind::OpenUrl)
                links.push_back(question.text);
        return links;
    }

    frametest::Frame frame;
    QString title;
    std::map<QString, QString> labels;
};

TEST_F(AboutBoxTest, ShowsTheFactsAndSendsThemInTheSupportMail)
{
    OpenAndClick("lbMail");
    EXPECT_EQ(title, QStringLiteral(" About ..."));
    EXPECT_EQ(labels["lbProg"], QStringLiteral("QM REZ-128/500 Varomet"));
    EXPECT_TRUE(labels["lbVersion"].startsWith(QStringLiteral("Version 2.20   \u2022   "))) << labels["lbVersion"].toStdString();
    EXPECT_EQ(labels["lbSysDrv"], QStringLiteral("System & Driver:"));
    EXPECT_EQ(labels["lbDriver"], QString()) << "no driver, no driver line";
    EXPECT_EQ(labels["lbLanguage"], QStringLiteral("English"));
    EXPECT_EQ(labels["lbContact"], QStringLiteral("<hidden>")) << "the built-in texts have no contact";
    ASSERT_EQ(OpenedLinks().size(), 1u);
    const QString mail = OpenedLinks()[0];
    EXPECT_TRUE(mail.startsWith(QStringLiteral("mailto:") + labels["lbMail"] +
                                QStringLiteral("?subject=REZ-128&body=PRG%3A%20%20QM%20REZ-128%20Varomet%20%20v2.20%0A"
                                               "DRV%3A%20%20%20~%20%20~%20V%20%20%28%29%0ASYS%3A%20%20")))
        << mail.toStdString();
    EXPECT_EQ(mail.count(QLatin1Char(' ')), 0);
}

TEST_F(AboutBoxTest, OnlyWebAndMailContactsAreOpened)
{
    const std::pair<const char*, const char*> cases[] = {
        {"translator@example.org", "mailto:translator@example.org"},
        {"www.example.org", "http://www.example.org"},
        {"file:///etc/passwd", nullptr},
    };
    for (const auto& [contact, opened] : cases) {
        SCOPED_TRACE(contact);
        Strings().SetItem(ListId::InfoLanguage, InfoLanguage::TranslatorContact, contact);
        const std::size_t before = OpenedLinks().size();
        const int beeps = frame.ui.Beeps();
        OpenAndClick("lbContact");
        EXPECT_EQ(labels["lbContact"], QString::fromUtf8(contact));
        if (opened) {
            ASSERT_EQ(OpenedLinks().size(), before + 1);
            EXPECT_EQ(OpenedLinks().back(), QString::fromUtf8(opened));
        } else {
            EXPECT_EQ(OpenedLinks().size(), before);
            EXPECT_EQ(frame.ui.Beeps(), beeps + 1);
        }
    }
}

} // namespace
