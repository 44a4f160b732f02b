// The device-ID list as the REZ 128 side bar meets it when it is there but
// cannot be read (a folder or a FIFO in its place, a read that fails, a link
// into a share that is not mounted or to itself, another user's file) or is
// damaged beyond repair: every operation that
// writes the list leaves it as it was, no logger is asked for its ID as a
// new one, and the person is told once while the program runs.

#include <QLineEdit>
#include <QPushButton>
#include <cerrno>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "logger/DeviceIdControl.h"
#include "logger/LoggerPanels.h"
#include "logger/core/DeviceIdList.h"
#include "logger/rez128_rig_support.h"
#include "platform/FileIO.h"
#include "support/FileFaults.h"

using namespace loggertest;

namespace {

namespace fs = std::filesystem;

using platform::ScriptedUi;

// The connected logger's record ("Lab 7", offsets 12 and -3) after another
// logger's.
std::string KnownList()
{
    logger::DeviceIDRecord own = logger::DeviceIDRecord::Make("SIM12801", "Lab 7");
    own.TempOffset = 12;
    own.HumiOffset = -3;
    return logger::EncodeDeviceIDRecord(logger::DeviceIDRecord::Make("OTHER1", "Office")) +
           logger::EncodeDeviceIDRecord(own);
}

std::vector<ScriptedUi::Question> Asked(const Rez128Rig& rig, ScriptedUi::Kind kind)
{
    std::vector<ScriptedUi::Question> asked;
    for (const ScriptedUi::Question& question : rig.ui.Questions())
        if (question.kind == kind)
            asked.push_back(question);
    return asked;
}

std::set<std::string> FilesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string Unreadable(const std::string& list, const std::string& reason)
{
    return "The device-ID list \"" + list + "\" cannot be read (" + reason + ")";
}

// What the person is told when the list is first found unreadable (one box,
// naming the list and why), and that no logger was asked for its ID.
void ExpectToldOnce(const Rez128Rig& rig, const std::string& reason)
{
    const std::vector<ScriptedUi::Question> boxes = Asked(rig, ScriptedUi::Kind::MsgBox);
    ASSERT_EQ(boxes.size(), 1U) << "told once";
    EXPECT_TRUE(boxes[0].text.startsWith(QString::fromStdString(Unreadable(rig.DatFile(), reason) + ".")))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(Asked(rig, ScriptedUi::Kind::InputBox).empty()) << "no logger is asked for its ID";
    EXPECT_EQ(rig.ui.Unanswered(), 0);
}

// The operations that write the list, on the connected logger.
enum class Operation { NewLoggerQuestion, Start, Stop, Download, OffsetChange, IdChange };

void Perform(Rez128Rig& rig, Operation operation)
{
    switch (operation) {
    case Operation::NewLoggerQuestion:
        break;  // the connection asked it, or did not
    case Operation::Start:
        rig.StartAndRecordHalfAnHour();
        break;
    case Operation::Stop:
        rig.StartAndRecordHalfAnHour();
        rig.host.status.clear();
        rig.panel().cbStop->click();
        rig.WaitIdle();
        break;
    case Operation::Download:
        rig.panel().cbDownload->click();
        rig.WaitIdle();
        break;
    case Operation::OffsetChange:
        rig.control->DeviceIds().UpdateOffset(5, -3);
        rig.Pass();  // behind the change, which the session makes on its thread
        break;
    case Operation::IdChange:
        rig.control->frameInfo->tDeviceID->setText("Cellar");
        rig.control->DeviceIds().NewKennung();
        rig.Pass();
        break;
    }
}

// A list that cannot be read is left exactly as it is through every
// operation that would write it: the connected logger, which it knows, is not
// asked for its ID and shows its serial and no ID; the person is told once,
// naming the list and why; each change says that it was not made.
TEST(Rez128DeviceIdList, AListThatCannotBeReadIsLeftAsItIsByEveryOperation)
{
    enum class Kind { Folder, Fifo, FailingRead, BrokenLink, LinkLoop };
    struct Fault {
        const char* what;
        Kind kind;
        const char* reason;
    } const faults[] = {
        {"a folder in its place", Kind::Folder, "it is a folder"},
        {"a FIFO in its place", Kind::Fifo, "it is no regular file"},
        {"a read that fails", Kind::FailingRead, "the disk could not be read or written"},
        {"a link into a share that is not mounted", Kind::BrokenLink, "it is a link to nothing that is there"},
        {"a link to itself", Kind::LinkLoop, "it is a link that leads back to itself"},
    };
    const std::pair<const char*, Operation> operations[] = {
        {"new-logger question", Operation::NewLoggerQuestion},
        {"start", Operation::Start},
        {"stop", Operation::Stop},
        {"download", Operation::Download},
        {"offset change", Operation::OffsetChange},
        {"ID change", Operation::IdChange},
    };
    for (const Fault& fault : faults) {
        for (const auto& [name, operation] : operations) {
            SCOPED_TRACE(std::string(fault.what) + ", " + name);
            Rez128Rig rig;
            const std::string list = rig.DatFile();
            const fs::path share = rig.dir.path() / "share";
            std::optional<testsupport::FailingReads> failing;
            switch (fault.kind) {
            case Kind::Folder:
                fs::create_directory(list);
                testsupport::WriteFileBytes(list + "/inside", KnownList());
                break;
            case Kind::Fifo: ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0); break;
            case Kind::FailingRead:
                testsupport::WriteFileBytes(list, KnownList());
                failing.emplace(list, EIO);
                break;
            case Kind::BrokenLink: fs::create_symlink(share / "varomet.dat", list); break;
            case Kind::LinkLoop: fs::create_symlink("varomet.dat", list); break;
            }
            rig.Load({});
            rig.ui.AnswerMsg(platform::MsgResult::Ok);
            rig.Pass();
            EXPECT_EQ(rig.control->frameInfo->tSerial->text(), QStringLiteral("SIM12801"));
            EXPECT_EQ(rig.control->frameInfo->tDeviceID->text(), QString());
            EXPECT_EQ(rig.Logger().tempOffset, 0);

            Perform(rig, operation);
            ExpectToldOnce(rig, fault.reason);
            if (operation != Operation::NewLoggerQuestion) {
                EXPECT_EQ(rig.host.status.toStdString(), Unreadable(list, fault.reason) + ", so it was not changed.");
            }
            EXPECT_TRUE(rig.session->Idle());
            EXPECT_EQ(rig.host.holds.Count(), 0);
            rig.session->Stop();  // every change posted is made
            failing.reset();

            switch (fault.kind) {
            case Kind::Folder:
                EXPECT_EQ(FilesIn(list), std::set<std::string>{"inside"});
                EXPECT_EQ(testsupport::ReadFileBytes(list + "/inside"), KnownList());
                break;
            case Kind::Fifo: EXPECT_TRUE(fs::is_fifo(list)); break;
            case Kind::FailingRead: EXPECT_EQ(testsupport::ReadFileBytes(list), KnownList()); break;
            case Kind::BrokenLink:
                EXPECT_EQ(fs::read_symlink(list), share / "varomet.dat");
                EXPECT_FALSE(fs::exists(share)) << "nothing made where the share belongs";
                break;
            case Kind::LinkLoop: EXPECT_EQ(fs::read_symlink(list), "varomet.dat"); break;
            }
            EXPECT_EQ(FilesIn(rig.dir.path() / "prog"), std::set<std::string>{"varomet.dat"}) << "no copy";
        }
    }
}

// Once the list can be read again, the next pass shows what it holds for the
// connected logger, and the operations write it again: no restart needed.
TEST(Rez128DeviceIdList, AListThatCanBeReadAgainIsUsedWithoutARestart)
{
    Rez128Rig rig;
    const std::string list = rig.DatFile();
    fs::create_directory(list);
    rig.Load({});
    rig.ui.AnswerMsg(platform::MsgResult::Ok);
    rig.Pass();
    rig.Pass();
    EXPECT_EQ(rig.Logger().deviceId, "");

    fs::remove(list);
    testsupport::WriteFileBytes(list, KnownList());
    rig.Pass();
    EXPECT_EQ(rig.Logger().deviceId, "Lab 7");
    EXPECT_EQ(rig.control->frameInfo->tDeviceID->text(), QStringLiteral("Lab 7"));
    EXPECT_EQ(rig.Logger().tempOffset, 12);
    EXPECT_EQ(rig.Logger().humiOffset, -3);
    rig.StartAndRecordHalfAnHour();
    ExpectToldOnce(rig, "it is a folder");
    const std::string written = testsupport::ReadFileBytes(list);
    ASSERT_EQ(written.size(), 256U);
    EXPECT_EQ(written.substr(0, 128), KnownList().substr(0, 128));
    EXPECT_NE(logger::DecodeDeviceIDRecord(written.substr(128)).LastStart, 0) << "the start is recorded";
}

// Another user's list (mode 0600) in a folder this user may write: a known
// REZ 128 is connected and every question answered, yet the list stays
// byte for byte and the other user's file, and the person hears which list
// could not be read and why.
TEST(Rez128DeviceIdList, AnotherUsersListStaysTheirs)
{
    Rez128Rig rig;
    const std::string list = rig.DatFile();
    testsupport::WriteFileBytes(list, KnownList());
    ::chmod(list.c_str(), 0600);
    struct stat before {};
    ASSERT_EQ(::stat(list.c_str(), &before), 0);
    // Without root the test's own user stands for the other user: it may not
    // read a file of mode 0000 either.
    if (::geteuid() != 0)
        ::chmod(list.c_str(), 0);
    for (const fs::path& folder : {rig.dir.path(), rig.dir.path() / "prog", rig.dir.path() / "sys"})
        fs::permissions(folder, fs::perms::all);
    {
        testsupport::AsAnotherUser user;
        rig.Load({});
        rig.ui.AnswerMsg(platform::MsgResult::Ok);
        rig.ui.AnswerText("Someone else's answer");
        rig.Pass();
        rig.StartAndRecordHalfAnHour();
        rig.session->Stop();
    }
    const std::vector<ScriptedUi::Question> boxes = Asked(rig, ScriptedUi::Kind::MsgBox);
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_TRUE(boxes[0].text.startsWith(QString::fromStdString(Unreadable(list, "permission denied") + ".")))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(Asked(rig, ScriptedUi::Kind::InputBox).empty());
    EXPECT_EQ(rig.host.status.toStdString(), Unreadable(list, "permission denied") + ", so it was not changed.");
    ::chmod(list.c_str(), 0600);
    struct stat after {};
    ASSERT_EQ(::stat(list.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(testsupport::ReadFileBytes(list), KnownList());
}

// Whole-file writes into the list's place fail (a replace refused), for the
// object's life; other writes go through.
class ListNotReplaced {
public:
    explicit ListNotReplaced(const std::string& list)
    {
        list_ = list;
        platform::UseFileWriteCalls(&kCalls);
    }
    ~ListNotReplaced() { platform::UseFileWriteCalls(nullptr); }
    ListNotReplaced(const ListNotReplaced&) = delete;
    ListNotReplaced& operator=(const ListNotReplaced&) = delete;

private:
    static int Rename(const char* from, const char* to)
    {
        if (list_ == to) {
            errno = EIO;
            return -1;
        }
        return platform::SystemFileWriteCalls().rename(from, to);
    }
    static constexpr platform::FileWriteCalls kCalls{::write, ::fsync, ::linkat, Rename};
    static inline std::string list_;
};

// A list cut short that cannot be completed is left as it is and told once
// while the program runs, however often it is used again.
TEST(Rez128DeviceIdList, AListThatCannotBeRepairedIsToldOnce)
{
    Rez128Rig rig;
    const std::string list = rig.DatFile();
    const std::string cut = KnownList().substr(0, 200);
    testsupport::WriteFileBytes(list, cut);
    ListNotReplaced notReplaced(list);
    rig.Load({});
    rig.ui.AnswerMsg(platform::MsgResult::Ok);
    rig.Pass();
    EXPECT_EQ(rig.Logger().deviceId, "Lab 7") << "the cut record is read as it is";
    // Both use the list again, and find it still cut.
    rig.control->DeviceIds().UpdateOffset(5, -3);
    rig.Pass();
    rig.control->DeviceIds().UpdateOffset(6, -3);
    rig.Pass();
    rig.session->Stop();

    const std::vector<ScriptedUi::Question> boxes = Asked(rig, ScriptedUi::Kind::MsgBox);
    ASSERT_EQ(boxes.size(), 1U) << "told once";
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("It could not be completed"))) << boxes[0].text.toStdString();
    EXPECT_TRUE(rig.host.status.startsWith("The device-ID list could not be written")) << rig.host.status.toStdString();
    EXPECT_EQ(testsupport::ReadFileBytes(list), cut);
    EXPECT_EQ(FilesIn(rig.dir.path() / "prog"), std::set<std::string>{"varomet.dat"}) << "no copy left";
}

} // namespace
