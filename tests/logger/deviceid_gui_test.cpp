// The device-ID list as the side bar uses it: asking for the ID of a new
// logger, taking the ID and offsets of a known one, renaming from the box
// and new offsets (both written by the session), and a list that cannot be
// written. (A question the session's stop leaves unanswered is tested on
// the session itself.)

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

#include "logger/DeviceIdControl.h"
#include "logger/LoggerControl.h"
#include "logger/core/LoggerDevices.h"
#include "logger/fake_host_support.h"
#include "platform/qt/Ui.h"
#include "support/TestSupport.h"

using namespace logger;

namespace {

struct SideBar : ::testing::Test {
    testsupport::TempDir dir;
    platform::ScriptedUi ui;
    loggertest::FakeHost host;
    QWidget strip;
    platform::SystemClock clock;
    platform::ThreadSleeper sleeper;
    LoggerSession session{clock, sleeper, {}, vb::RegionalFormat::English()};
    LoggerControl control{host, &strip, session};
    QLineEdit* box = control.frameInfo->tDeviceID;
    DeviceIdEntry entry;

    SideBar()
    {
        platform::SetUi(&ui);
        host.files.DatFile = QString::fromStdString(dir.file("varomet.dat"));
        host.files.IdFile = QString::fromStdString(dir.file("varomet.id"));
        // The side bar shows a connected logger.
        LoggerState state;
        state.kind = LoggerKind::Rez500;
        state.found = state.connected = state.present = true;
        state.serial = "R5000123";
        control.StateChanged(state);
    }
    // The look-up when the logger connects, with the side bar's question
    // (the person answers it).
    void Check()
    {
        std::string listError;
        DeviceIdList list(host.files.DatFile.toStdString(), host.files.IdFile.toStdString());
        entry = ChkDeviceID(
            "R5000123", &list,
            [&](const std::string& serial) -> std::optional<std::string> {
                return control.DeviceIds().AskForId(serial);
            },
            &listError);
        if (!listError.empty())
            control.FileNotWritten(logger::UnwrittenFile::DeviceIdList, listError);
        box->setText(QString::fromStdString(entry.deviceId));
    }
    // The session writes on its own thread: waits (a few seconds at most)
    // until the list shows what the test expects.
    bool Eventually(const std::function<bool()>& written)
    {
        for (int i = 0; i < 5000 && !written(); ++i) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return written();
    }
    std::string StoredId() { return List().HasList() ? List().Find("R5000123")->DeviceIdText() : ""; }
    ~SideBar() override { platform::SetUi(nullptr); }

    DeviceIdList List() { return {dir.file("varomet.dat"), dir.file("varomet.id")}; }
    void Store(const char* serial, const char* id, std::int16_t temp = 0, std::int16_t humi = 0)
    {
        DeviceIDRecord record = DeviceIDRecord::Make(serial, id);
        record.TempOffset = temp;
        record.HumiOffset = humi;
        ASSERT_TRUE(List().Append(record));
    }
    ino_t Inode()
    {
        struct stat info {};
        ::stat(dir.file("varomet.dat").c_str(), &info);
        return info.st_ino;
    }
    void Key(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
    }
    void Focus(QEvent::Type type)
    {
        QFocusEvent focus(type);
        QApplication::sendEvent(box, &focus);
        QApplication::processEvents();
    }
};

TEST_F(SideBar, ANewLoggerIsAskedForItsIdAndRemembered)
{
    ui.AnswerText("  Cellar  ");
    Check();
    ASSERT_EQ(ui.Questions().size(), 1U);
    EXPECT_EQ(box->text(), QString("Cellar"));
    const auto records = List().Records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].Serial, "R5000123        ");
    EXPECT_EQ(records[0].DeviceIdText(), "Cellar");

    // Known now: no question, the same ID.
    box->clear();
    Check();
    EXPECT_EQ(ui.Questions().size(), 1U);
    EXPECT_EQ(box->text(), QString("Cellar"));
}

TEST_F(SideBar, CancelOrABlankAnswerMakesTheSerialTheId)
{
    for (const char* answer : {"", "   "}) {
        std::filesystem::remove(dir.file("varomet.dat"));
        ui.AnswerText(answer);
        Check();
        EXPECT_EQ(box->text(), QString("R5000123"));
        EXPECT_EQ(List().Find("R5000123")->DeviceIdText(), "R5000123");
    }
}

TEST_F(SideBar, AKnownLoggerBringsItsIdAndOffsetsTheLastRecordWinning)
{
    Store("r5000123", "Old name", 5, 6);
    Store("OTHER", "Other", 1, 1);
    Store("R5000123 ", "Cellar", -20, 15);
    Check();
    EXPECT_TRUE(ui.Questions().empty());
    EXPECT_EQ(box->text(), QString("Cellar"));
    EXPECT_EQ(entry.tempOffset, -20);
    EXPECT_EQ(entry.humiOffset, 15);
}

TEST_F(SideBar, ARecordWithAnEmptyIdIsKnownAndLeavesTheBoxEmpty)
{
    Store("R5000123", "", 7, 8);
    Check();
    EXPECT_TRUE(ui.Questions().empty());
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(entry.tempOffset, 7);
}

TEST_F(SideBar, EnterRenamesEveryRecordOnceAndAnEmptiedBoxKeepsTheStoredId)
{
    Store("R5000123", "Cellar");
    Store("R5000123", "Cellar too");
    Check();
    Focus(QEvent::FocusIn);
    box->setText("Attic");
    Key(Qt::Key_Return);
    ASSERT_TRUE(Eventually([&] { return StoredId() == "Attic"; }));
    for (const DeviceIDRecord& record : List().Records())
        EXPECT_EQ(record.DeviceIdText(), "Attic");
    const ino_t written = Inode();
    Focus(QEvent::FocusOut);

    Focus(QEvent::FocusIn);
    box->setText("  ");
    Focus(QEvent::FocusOut);
    session.Stop();  // writes what was posted
    EXPECT_EQ(Inode(), written) << "leaving the box after Enter renames nothing more";
    EXPECT_EQ(StoredId(), "Attic");
}

TEST_F(SideBar, NewOffsetsReachTheListOnlyForAConnectedLogger)
{
    Store("R5000123", "Cellar");
    LoggerState gone;
    control.StateChanged(gone);
    control.DeviceIds().UpdateOffset(12, 0);
    LoggerState connected;
    connected.kind = LoggerKind::Rez500;
    connected.found = connected.connected = connected.present = true;
    connected.serial = "R5000123";
    control.StateChanged(connected);
    control.DeviceIds().UpdateOffset(-7, 3);
    session.Stop();
    const DeviceIDRecord record = *List().Find("R5000123");
    EXPECT_EQ(record.TempOffset, -7);
    EXPECT_EQ(record.HumiOffset, 3);
}

TEST_F(SideBar, TheOldTextListIsConvertedAtTheFirstLookUp)
{
    testsupport::WriteFileBytes(dir.file("varomet.id"), "\"R5000123\",\"From the old list\"\r\n");
    Check();
    EXPECT_TRUE(ui.Questions().empty());
    EXPECT_EQ(box->text(), QString("From the old list"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("varomet.id")));

    // A leftover old list beside the list is deleted unread.
    testsupport::WriteFileBytes(dir.file("varomet.id"), "\"R5000123\",\"Stale\"\r\n");
    Check();
    EXPECT_EQ(box->text(), QString("From the old list"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("varomet.id")));
}

// No list yet, in a folder that is gone (a path under a file would be a list
// that cannot be read, and no one would be asked).
TEST_F(SideBar, AListThatCannotBeWrittenStillShowsTheIdAndSaysSo)
{
    host.files.DatFile = QString::fromStdString((dir.path() / "gone" / "varomet.dat").string());
    ui.AnswerText("Cellar");
    Check();
    EXPECT_EQ(box->text(), QString("Cellar"));
    EXPECT_TRUE(host.status.startsWith("The device-ID list could not be written")) << host.status.toStdString();
}

// The person hears what became of a list cut short: how many entries it
// keeps and where the list as it was is kept, or why it could not be kept.
TEST_F(SideBar, ADamagedListIsToldWithWhatWasKeptAndWhere)
{
    const std::string file = dir.file("varomet.dat");
    const std::string whole = EncodeDeviceIDRecord(DeviceIDRecord::Make("R5000123", "Cellar"));
    testsupport::WriteFileBytes(file, whole + whole.substr(0, 50));
    const std::optional<ListDamage> damage = List().RepairDamage();
    ASSERT_TRUE(damage);
    ui.AnswerMsg(platform::MsgResult::Ok);
    ui.AnswerMsg(platform::MsgResult::Ok);
    control.ListDamaged(file, *damage);
    control.ListDamaged(file, ListDamage{2, 0, {}, "Cannot write \"" + file + ".corrupt\": No space left on device"});
    ASSERT_EQ(ui.Questions().size(), 2u);
    const QString kept = ui.Questions()[0].text;
    EXPECT_TRUE(kept.contains(QString::fromStdString("\"" + file + "\" was cut short inside its last entry. 2 entries are kept")))
        << kept.toStdString();
    EXPECT_TRUE(kept.contains(QString::fromStdString("kept as \"" + file + ".corrupt\"."))) << kept.toStdString();
    EXPECT_EQ(ui.Questions()[0].style & platform::MsgStyle::Exclamation, platform::MsgStyle::Exclamation);
    const QString unkept = ui.Questions()[1].text;
    EXPECT_TRUE(unkept.contains(QStringLiteral("It could not be completed, so it is left as it is"))) << unkept.toStdString();
    EXPECT_TRUE(unkept.contains(QStringLiteral("No space left on device"))) << unkept.toStdString();
}

} // namespace
