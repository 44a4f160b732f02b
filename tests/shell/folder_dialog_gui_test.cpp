// The data folder dialog: where it opens for a data-folder text, what OK
// writes back, new folders (and one that cannot be made), and the side
// bar's button around it.

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "logger/LoggerControl.h"
#include "logger/LoggerPanels.h"
#include "shell/DataFolderChoice.h"
#include "shell/StringTables.h"
#include "shell/dialog_runner_support.h"
#include "shell/frame_test_support.h"
#include "mainwindow/FrmDir.h"

using namespace shell;

namespace {

namespace fs = std::filesystem;

// Built during static initialisation, before any test below runs, and kept until the test program
// ends.
const frametest::IsolatedUser kUser;

class FolderDialogTest : public ::testing::Test {
protected:
    FolderDialogTest()
    {
        // The dialog's questions go to this scripted ui; the destructor unsets it, so no later
        // test reaches this object.
        platform::SetUi(&ui);
        for (const char* folder : {"Messungen/Labor", "Daten", "Daten/2024"})
            fs::create_directories(dir.path() / folder);
        // plain.txt is used later as a place below which no folder can be made.
        std::ofstream(dir.file("plain.txt")) << "not a folder";
    }
    ~FolderDialogTest() override { platform::SetUi(nullptr); }

    QString Path(const std::string& relative) const { return QString::fromStdString(dir.file(relative)); }
    // The second argument is the fallback folder for a text whose folder does not exist; it lies
    // in the temporary folder, so its creation can be checked.
    std::unique_ptr<FrmDir> Open(const QString& text)
    {
        return std::make_unique<FrmDir>(text, dir.file("fallback/Daten/"), texts, nullptr);
    }

    testsupport::TempDir dir;
    StringLists texts;
    platform::ScriptedUi ui;
};

TEST_F(FolderDialogTest, OpensOnTheTextsFolderAndGivesBackTheChoiceWithTheTail)
{
    struct Case {
        std::string text;         // below the temporary folder
        std::string opensOn;      // the highlighted folder
        const char* choose;       // another folder to pick, or nothing
        std::string result;
    } cases[] = {
        {"Messungen/", "Messungen/", nullptr, "Messungen/"},
        {"Messungen/Labor", "Messungen/", nullptr, "Messungen/Labor"},
        {"Messungen/Labor", "Messungen/", "Daten/2024", "Daten/2024/Labor"},
        {"Fehlt/Labor", "fallback/Daten/", nullptr, "fallback/Daten/Labor"},
        {"Daten/../Messungen/x", "Messungen/", nullptr, "Messungen/x"},
    };
    // The last part of a text without a trailing slash is a tail, even when a folder of that name
    // exists: "Messungen/Labor" opens on Messungen/, and choosing Daten/2024 gives
    // Daten/2024/Labor; Fehlt is missing, so the fallback gets the tail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto dialog = Open(Path(c.text));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral(" Select folder ..."));
        EXPECT_EQ(dialog->CurrentFolder(), Path(c.opensOn));
        if (c.choose)
            dialog->ShowFolder(dir.file(c.choose));
        dialog->findChild<QPushButton*>(QStringLiteral("cOk"))->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(dialog->Chosen(), Path(c.result));
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "fallback/Daten")) << "the fallback is made when it is missing";

    // A relative text names no folder: it would depend on where the program
    // was started.
    EXPECT_EQ(Open(QStringLiteral("Daten/Labor"))->CurrentFolder(), Path("fallback/Daten/"));
}

TEST_F(FolderDialogTest, TheTreeListsTheStartingPointsAndTheFoldersBelow)
{
    auto dialog = Open(Path("Daten/2024/"));
    // Drive1 lists the starting points, with home first and the root among them.
    auto* drives = dialog->findChild<QComboBox*>(QStringLiteral("Drive1"));
    EXPECT_EQ(drives->itemText(0), QDir::homePath()) << "the home folder comes first";
    EXPECT_NE(drives->findText(QStringLiteral("/")), -1);
    auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("Dir1"));
    const QTreeWidgetItem* current = tree->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(0), QStringLiteral("2024"));
    EXPECT_EQ(current->parent()->text(0), QStringLiteral("Daten"));

    ASSERT_EQ(drives->currentText(), QStringLiteral("/")) << "the temporary folder lies under the root only";
    drives->setCurrentIndex(0);
    EXPECT_EQ(dialog->CurrentFolder(), QDir::homePath() + "/") << "another starting point opens at its top";
    EXPECT_EQ(SplitDataFolderText("Labor").folder, "/") << "a text without any folder opens on the root";
}

TEST_F(FolderDialogTest, NewFoldersAreMadeBelowTheOpenOneOrTheDialogSaysWhyNot)
{
    auto dialog = Open(Path("Daten/"));
    // The answer is trimmed: "  Keller  " makes Daten/Keller, and the dialog moves into it.
    ui.AnswerText(QStringLiteral("  Keller  "));
    dialog->cNew_Click();
    EXPECT_TRUE(fs::is_directory(dir.path() / "Daten/Keller"));
    EXPECT_EQ(dialog->CurrentFolder(), Path("Daten/Keller/"));
    ASSERT_EQ(ui.Questions().size(), 1u);
    EXPECT_EQ(ui.Questions()[0].text, QStringLiteral("Enter name of new folder:"));
    EXPECT_EQ(ui.Questions()[0].defaultText, QStringLiteral("New folder"));

    // A blank answer makes nothing and keeps the dialog on Keller.
    ui.AnswerText(QStringLiteral("   "));  // blank, as after Cancel
    dialog->cNew_Click();
    EXPECT_EQ(dialog->CurrentFolder(), Path("Daten/Keller/"));
    EXPECT_EQ(ui.Questions().size(), 2u) << "a blank name asks nothing more";

    // A folder below a plain file cannot be made: said, and the dialog
    // stays where it was.
    dialog->ShowFolder(dir.path().string());
    // Making plain.txt/sub needs plain.txt to be a folder, so the making fails.
    ui.AnswerText(QStringLiteral("plain.txt/sub"));
    dialog->cNew_Click();
    // Four questions: the prompts for Keller and for the blank name, this prompt, then the message
    // box.
    ASSERT_EQ(ui.Questions().size(), 4u);
    EXPECT_EQ(ui.Questions()[3].kind, platform::ScriptedUi::Kind::MsgBox);
    EXPECT_NE(ui.Questions()[3].text.indexOf(QStringLiteral("plain.txt/sub")), -1);
    // The dialog stays on the temporary folder, and plain.txt is left a plain file.
    EXPECT_EQ(dialog->CurrentFolder(), Path(""));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "plain.txt"));
}

TEST(DataFolderButtonTest, TheButtonRunsTheDialogAndAbortKeepsTheFolder)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    fs::create_directories(frame.dir.path() / "Neu");
    QLineEdit* field = frame->Logger().frameDir->tDir;
    // Typed by the person: the data folder follows the field.
    field->selectAll();
    field->insert(QString::fromStdString(frame.dir.file("Alt/Labor")));
    fs::create_directories(frame.dir.path() / "Alt");

    // ok picks the button, so one script serves both clicks; the dialog is moved to Neu either
    // way.
    bool ok = false;
    frametest::DialogScript script([&](QDialog& dialog) {
        static_cast<FrmDir&>(dialog).ShowFolder(frame.dir.file("Neu"));
        frametest::Click(dialog, ok ? "cOk" : "cAbort");
    });
    frame->Logger().frameDir->cbDir->click();
    // After the Abort the field ends in a slash, so it has no tail left, and the OK below gives
    // Neu/ alone rather than Neu/Labor.
    EXPECT_EQ(field->text(), QString::fromStdString(frame.dir.file("Alt/Labor/"))) << "Abort: only the slash";
    ok = true;
    frame->Logger().frameDir->cbDir->click();
    EXPECT_EQ(field->text(), QString::fromStdString(frame.dir.file("Neu/")));
    // OK writes the choice to both the field and the stored options.
    EXPECT_EQ(frame->Options().tDir, frame.dir.file("Neu/"));
    // One dialog for each of the two clicks.
    EXPECT_EQ(script.shown, 2);
}

// The field's double-click opens the folder in the file manager; without
// one the person is told so and may copy the path.
TEST(DataFolderButtonTest, ADoubleClickWithoutAFileManagerOffersToCopyThePath)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    logger::DirField* field = frame->Logger().frameDir->tDir;
    const QString folder = frame->DataFolder();
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        frame.ui.desktopOpensLinks = opens;
        // Set beforehand, so a later copy is seen as a change.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        const std::size_t asked = frame.ui.Questions().size();
        // The Yes answer is queued only for the round where the message box will come.
        if (!opens)
            frame.ui.AnswerMsg(platform::MsgResult::Yes);
        emit field->doubleClicked();
        // Questions grow by 1 for the URL handed to the desktop, or by 2 when the message box
        // follows.
        ASSERT_EQ(frame.ui.Questions().size(), asked + (opens ? 1u : 2u)) << "the folder is handed to the desktop";
        EXPECT_EQ(frame.ui.Questions()[asked].kind, platform::ScriptedUi::Kind::OpenUrl);
        if (opens)
            continue;
        const auto& box = frame.ui.Questions().back();
        EXPECT_EQ(box.kind, platform::ScriptedUi::Kind::MsgBox);
        EXPECT_TRUE(box.text.contains(folder)) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("no file manager"))) << box.text.toStdString();
        // Yes copied the data folder to the clipboard.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), folder);
    }
    // Every queued answer was used.
    EXPECT_EQ(frame.ui.Unanswered(), 0);
}

} // namespace
