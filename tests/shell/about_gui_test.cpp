// The About box and its links: the support mail carries the program, driver
// and system facts percent-encoded, the translator's contact becomes a mail
// or web link, no other kind of link is opened, a link the desktop cannot
// open is offered for copying, and the driver facts never hold the window
// up.

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QThread>
#include <atomic>
#include <future>
#include <gtest/gtest.h>

#include "comm/DRV.h"
#include "german_table_support.h"
#include "shell/AboutTexts.h"
#include "shell/Language.h"
#include "shell/LanguageFile.h"
#include "shell/StringTables.h"
#include "mainwindow/frmAbout.h"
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
              "DRV%3A%20%20libftdi1%20~%20M%C3%BCller%20%26%20S%C3%B6hne%20~%20V1.5%0A"
              "SYS%3A%20%20Debian%20GNU%2FLinux%2012%20%28bookworm%29%20%20%5B64%20Bit%5D%0A");
}

// The driver line of the box and of the mail leave out what is not known:
// no empty field between separators, no empty brackets.
TEST(SupportMailTest, DriverLinesShowOnlyWhatIsKnown)
{
    const vb::OleDate date = vb::DateSerial(2023, 4, 5);
    struct Case {
        const char* what;
        std::optional<DriverFacts> driver;
        const char* line;  // in the box
        const char* mail;  // the mail's DRV line
    };
    const Case cases[] = {
        {"all known", DriverFacts{true, "libftdi1", "ZA REZ 128", "1.5", date},
         "libftdi1  \u00b7  ZA REZ 128  \u00b7  V 1.5  4/5/2023", "libftdi1 ~ ZA REZ 128 ~ V1.5  (4/5/2023)"},
        {"no device", DriverFacts{true, "libftdi1", "", "1.5", 0}, "libftdi1  \u00b7  V 1.5", "libftdi1 ~ V1.5"},
        {"no version", DriverFacts{true, "libftdi1", "ZA REZ 128", "", 0}, "libftdi1  \u00b7  ZA REZ 128",
         "libftdi1 ~ ZA REZ 128"},
        {"no driver", DriverFacts{}, "", "none"},
        {"not read yet", std::nullopt, nullptr, "not read yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.line) {
            EXPECT_EQ(DriverLine(*c.driver, vb::RegionalFormat::English()), c.line);
        }
        const std::string link =
            SupportMailLink("a@b.example", {"S", "2.20", "Linux", c.driver}, vb::RegionalFormat::English());
        const std::string expected = "%0ADRV%3A%20%20" + PercentEncode(c.mail) + "%0ASYS";
        EXPECT_NE(link.find(expected), std::string::npos) << link;
    }
}

TEST(SupportMailTest, ALinkThatCannotBeOpenedIsShownWithItsAddress)
{
    EXPECT_EQ(LinkAddress("mailto:support@example.org?subject=REZ-128&body=x"), "support@example.org");
    EXPECT_EQ(LinkAddress("MAILTO:a%40b@example.org"), "a@b@example.org");
    EXPECT_EQ(LinkAddress("https://example.org/a?b"), "https://example.org/a?b");
    const StringLists english;
    EXPECT_EQ(LinkNotOpenedText(english, "mailto:support@example.org?body=x"),
              "The link could not be opened: no mail program is set up.  \r\n  \r\nsupport@example.org  \r\n  \r\n"
              "Copy the address to the clipboard?  ");
    EXPECT_NE(LinkNotOpenedText(english, "https://example.org/").find("no web browser"), std::string::npos);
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

// A USB bus that does not answer until the test lets it: the library
// initialises, and a REZ 128 shows once released.
class HeldFtdi final : public DRV::FtdiDriverSource {
public:
    DRV::FtdiLibraryFacts Library() override
    {
        askedOnWindowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        asked = true;
        released.wait();
        return {true, "libftdi1", "1.5"};
    }
    std::vector<DRV::FtdiUsbDevice> Devices() override { return {{0x0403, 0xE0EC, "A1", "ZA REZ 128", true}}; }
    void Release()
    {
        if (!releasedOnce.exchange(true))
            release.set_value();
    }

    std::atomic<bool> asked{false}, askedOnWindowThread{false};

private:
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> releasedOnce{false};
};

// Lets events run until the box has its driver facts (30 s at most, which
// only ends a hang).
bool WaitForDriver(frmAbout& box)
{
    QElapsedTimer waited;
    waited.start();
    while (!box.DriverKnown() && waited.elapsed() < 30'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return box.DriverKnown();
}

std::map<QString, QString> LabelsOf(QDialog& box)
{
    std::map<QString, QString> labels;
    for (QLabel* label : box.findChildren<QLabel*>())
        labels[label->objectName()] = label->isVisibleTo(&box) ? label->text() : QStringLiteral("<hidden>");
    return labels;
}

void ClickLink(QDialog& box, const char* name)
{
    QLabel* link = box.findChild<QLabel*>(QLatin1String(name));
    ASSERT_NE(link, nullptr) << name;
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), link->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(link, &release);
}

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

    // Opens the About box from the Help menu; the runner waits for the
    // driver facts, notes the labels and does what act says (by default:
    // clicks the link label named click, or OK when none).
    void Open(const std::function<void(frmAbout&)>& act)
    {
        frametest::DialogScript script([&](QDialog& dialog) {
            auto& box = dynamic_cast<frmAbout&>(dialog);
            title = box.windowTitle();
            act(box);
        });
        frame->mnHelp_Click(100);
        EXPECT_EQ(script.shown, 1);
    }
    void OpenAndClick(const char* click)
    {
        Open([&](frmAbout& box) {
            ASSERT_TRUE(WaitForDriver(box));
            labels = LabelsOf(box);
            if (!click) {
                frametest::Click(box, "cbOk");
                return;
            }
            ClickLink(box, click);
            EXPECT_EQ(box.result(), QDialog::Accepted) << "the box goes once the link is opened";
        });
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
                                               "DRV%3A%20%20none%0ASYS%3A%20%20")))
        << mail.toStdString();
    EXPECT_EQ(mail.count(QLatin1Char(' ')), 0);
}

// The driver facts need the USB bus, which a slow or hung device can hold
// up: the box opens at once and fills them in when they arrive.
TEST_F(AboutBoxTest, OpensWithoutWaitingForTheUsbBusAndFillsTheDriverInLater)
{
    const auto bus = std::make_shared<HeldFtdi>();
    DRV::SetDriverSource(bus);
    Open([&](frmAbout& box) {
        EXPECT_FALSE(box.DriverKnown());
        EXPECT_EQ(LabelsOf(box)["lbDriver"], QStringLiteral("\u2026"));
        bus->Release();
        ASSERT_TRUE(WaitForDriver(box));
        EXPECT_TRUE(bus->asked);
        EXPECT_FALSE(bus->askedOnWindowThread);
        EXPECT_EQ(LabelsOf(box)["lbDriver"], QStringLiteral("libftdi1  \u00b7  ZA REZ 128  \u00b7  V 1.5"));
        ClickLink(box, "lbMail");
    });
    bus->Release();
    ASSERT_EQ(OpenedLinks().size(), 1u);
    EXPECT_TRUE(OpenedLinks()[0].contains(QStringLiteral("DRV%3A%20%20libftdi1%20~%20ZA%20REZ%20128%20~%20V1.5%0A")))
        << OpenedLinks()[0].toStdString();

    // A box closed before the facts arrive is simply gone; the next one
    // gets them.
    const auto slow = std::make_shared<HeldFtdi>();
    DRV::SetDriverSource(slow);
    Open([](frmAbout& box) { frametest::Click(box, "cbOk"); });
    slow->Release();
    OpenAndClick(nullptr);
    EXPECT_EQ(labels["lbDriver"], QStringLiteral("libftdi1  \u00b7  ZA REZ 128  \u00b7  V 1.5"));
}

// No mail program or web browser: the box stays, says so with the address
// and copies it when asked to, in the interface's language.
TEST_F(AboutBoxTest, ALinkTheDesktopCannotOpenOffersToCopyItsAddress)
{
    frame.ui.desktopOpensLinks = false;
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    struct Case { const char* link; const char* language; int answer; const char* start; bool copied; };
    const Case cases[] = {
        {"lbHomepage", "English", platform::MsgResult::Yes, "The link could not be opened: no web browser", true},
        {"lbMail", "Deutsch", platform::MsgResult::No, "Der Link konnte nicht ge\u00f6ffnet werden: Es ist kein E-Mail",
         false},
    };
    const LangTable german(LanguageFileLines(shelltest::GermanTableBytes()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        Strings().Reset();
        if (std::string_view(c.language) == "Deutsch")
            Language::LangSetLists(Strings(), german);
        frame.ui.AnswerMsg(c.answer);
        QString address;
        Open([&](frmAbout& box) {
            ASSERT_TRUE(WaitForDriver(box));
            address = box.findChild<QLabel*>(QLatin1String(c.link))->text();
            ClickLink(box, c.link);
            EXPECT_NE(box.result(), QDialog::Accepted) << "the box stays";
        });
        const auto& message = frame.ui.Questions().back();
        ASSERT_EQ(message.kind, platform::ScriptedUi::Kind::MsgBox);
        EXPECT_TRUE(message.text.startsWith(QString::fromUtf8(c.start))) << message.text.toStdString();
        EXPECT_TRUE(message.text.contains(QStringLiteral("\r\n") + address + QStringLiteral("  \r\n")))
            << message.text.toStdString();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copied ? address : QStringLiteral("before"));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    EXPECT_EQ(frame.ui.Unanswered(), 0);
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
