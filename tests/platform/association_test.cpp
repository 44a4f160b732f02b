// The ".rez" association written into a temporary XDG data folder.

#include "platform/qt/FileAssociation.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "qt_print_support.h"

#include <filesystem>

namespace {

using platform::AssociateExtension;
using platform::AssociationOutcome;

// The default program path; the fixture lists it in programs, so it counts as present unless a
// test removes it.
const QString kProgram = QStringLiteral("/opt/varomet/varomet");
const QString kTypeName = QStringLiteral("Datenlogger REZ-128");
const QString kMimeType = QStringLiteral("application/x-datenlogger-rez-128");

// Replaces every desktop hook with a lambda over the fixture's own members. Tests can then set
// what the system reports (the type claiming an extension, which programs exist, which sit in
// folders anyone may write) and record what AssociateExtension asks for and launches, without
// touching the real desktop.
class Association : public ::testing::Test {
protected:
    void SetUp() override
    {
        // All written files land under the temporary folder and go away with it.
        desktop.dataHome = QString::fromStdString(dir.path().string());
        // Records each extension asked about and answers with claimedBy, which is empty unless a
        // test sets it, meaning no other type owns the extension.
        desktop.mimeTypeOfExtension = [this](const QString& extension) {
            askedFor << extension;
            return claimedBy;
        };
        // Records "program arg arg" instead of launching anything, and reports success.
        desktop.startDetached = [this](const QString& program, const QStringList& arguments) {
            started << program + u' ' + arguments.join(u' ');
            return true;
        };
        desktop.isProgram = [this](const QString& path) { return programs.contains(path); };
        desktop.inWorldWritableFolder = [this](const QString& path) { return openToAll.contains(path); };
        // Every tool resolves under /usr/bin, so expected command lines are fixed strings.
        desktop.systemTool = [](const QString& name) { return QStringLiteral("/usr/bin/") + name; };
    }

    // Clears started first, so each call's launches can be compared on their own; the last
    // argument is always an empty QString here.
    AssociationOutcome Run(const QString& program = kProgram, const QString& extension = QStringLiteral(".rez"),
                           const QString& typeName = kTypeName)
    {
        started.clear();
        return AssociateExtension(desktop, program, extension, typeName, QString());
    }

    QString Home(const QString& relative) const { return desktop.dataHome + u'/' + relative; }
    QString Read(const QString& relative) const
    {
        QFile file(Home(relative));
        // A missing file reads as an empty string, so contains() checks fail instead of throwing.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    testsupport::TempDir dir;
    platform::DesktopIntegration desktop;
    QString claimedBy;
    QStringList askedFor;
    QStringList started;
    QStringList programs{kProgram};  // the program files that are there
    QStringList openToAll;           // programs in a folder anyone may write into
};

// Paths relative to dataHome, joined with Home().
const QString kEntry = QStringLiteral("applications/varomet.desktop");
const QString kPackage = QStringLiteral("mime/packages/varomet-rez.xml");
const QString kIcon = QStringLiteral("icons/hicolor/scalable/apps/varomet.svg");

TEST_F(Association, FirstRunWritesTypeEntryAndIconAndRefreshesTheCaches)
{
    const AssociationOutcome outcome = Run();
    EXPECT_TRUE(outcome.ran);
    EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join(u'\n').toStdString();
    // Compared as an exact list, so the order icon, MIME package, desktop entry is part of what is
    // checked.
    EXPECT_EQ(outcome.written, QStringList({Home(kIcon), Home(kPackage), Home(kEntry)}));
    // Each cache tool runs on the folder just written, MIME database first.
    EXPECT_EQ(started, QStringList({"/usr/bin/update-mime-database " + Home("mime"),
                                    "/usr/bin/update-desktop-database " + Home("applications")}));

    const QString entry = Read(kEntry);
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    // The program path is quoted, followed by %f, the desktop-entry field code for a single file.
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/varomet/varomet\" %f\n"));
    EXPECT_TRUE(entry.contains("\nIcon=varomet\n"));
    EXPECT_TRUE(entry.contains("\nMimeType=" + kMimeType + ";\n"));

    const QString package = Read(kPackage);
    EXPECT_TRUE(package.contains("<mime-type type=\"" + kMimeType + "\">"));
    EXPECT_TRUE(package.contains("<comment>Datenlogger REZ-128</comment>"));
    EXPECT_TRUE(package.contains("<glob pattern=\"*.rez\"/>"));
    EXPECT_TRUE(package.contains("<icon name=\"varomet\"/>"));
    EXPECT_TRUE(Read(kIcon).contains("<svg"));
}

TEST_F(Association, SecondRunWithTheSameProgramWritesNothing)
{
    Run();
    // An unchanged timestamp shows the entry was left alone, not rewritten with the same bytes.
    const auto before = std::filesystem::last_write_time(dir.path() / kEntry.toStdString());
    const AssociationOutcome again = Run();
    EXPECT_TRUE(again.ran);
    EXPECT_TRUE(again.written.isEmpty());
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(std::filesystem::last_write_time(dir.path() / kEntry.toStdString()), before);
}

TEST_F(Association, AnotherProgramTakesTheEntryOnlyWhenTheNamedOneIsGone)
{
    // The entry now names kProgram; while that program still exists, another path leaves it as it
    // is.
    Run();
    const QString other = QStringLiteral("/home/u/new place/varomet");
    programs << other;
    EXPECT_TRUE(Run(other).written.isEmpty()) << "the installed program keeps its entry";
    EXPECT_TRUE(Read(kEntry).contains("\nExec=\"/opt/varomet/varomet\" %f\n"));

    // Once the named program is gone, the other path takes the entry; only the entry is rewritten
    // and only the desktop database refreshed.
    programs.removeAll(kProgram);
    const AssociationOutcome moved = Run(other);
    EXPECT_EQ(moved.written, QStringList({Home(kEntry)}));
    EXPECT_EQ(started, QStringList({"/usr/bin/update-desktop-database " + Home("applications")}));
    EXPECT_TRUE(Read(kEntry).contains("\nExec=\"/home/u/new place/varomet\" %f\n"));
}

TEST_F(Association, AProgramInAFolderAnyoneMayWriteIsNeverAssociated)
{
    // A program present but marked as lying in a folder anyone may write is refused with exactly
    // one failure, and nothing is written or started.
    const QString build = QStringLiteral("/tmp/build/varomet");
    programs << build;
    openToAll << build;
    const AssociationOutcome outcome = Run(build);
    EXPECT_TRUE(outcome.written.isEmpty());
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_TRUE(outcome.failures[0].contains("anyone may write"));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(QFile::exists(Home(kEntry)));
}

TEST_F(Association, MissingDatabaseToolsAreNotSearchedForElsewhere)
{
    // An empty tool path means the tool was not found; all three files are still written, but
    // nothing is launched from any other place.
    desktop.systemTool = [](const QString&) { return QString(); };
    EXPECT_EQ(Run().written.size(), 3);
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(Association, ExtensionIsTrimmedLowerCasedAndDotted)
{
    Run();
    // After the first Run each spelling normalises to ".rez", so nothing new is written; askedFor
    // shows the normalised form reaches mimeTypeOfExtension.
    for (const char* spelling : {"rez", " .REZ ", "REZ"}) {
        const AssociationOutcome outcome = Run(kProgram, QString::fromLatin1(spelling));
        EXPECT_TRUE(outcome.ran) << spelling;
        EXPECT_TRUE(outcome.written.isEmpty()) << spelling;
    }
    EXPECT_EQ(askedFor.last(), ".rez");
}

TEST_F(Association, EmptyProgramOrExtensionDoesNothing)
{
    // A whitespace-only program or extension gives ran == false and leaves dataHome empty.
    EXPECT_FALSE(Run(QStringLiteral("   ")).ran);
    EXPECT_FALSE(Run(kProgram, QStringLiteral("  ")).ran);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(QDir(desktop.dataHome).isEmpty());
}

TEST_F(Association, AnotherProgramsTypeKeepsTheExtension)
{
    // When another type already claims ".rez", no package is written and the entry lists the
    // claiming type instead of its own.
    claimedBy = QStringLiteral("application/x-other-rez");
    const AssociationOutcome outcome = Run();
    EXPECT_FALSE(outcome.written.contains(Home(kPackage)));
    EXPECT_FALSE(QFile::exists(Home(kPackage)));
    // The program is still offered for those files.
    EXPECT_TRUE(Read(kEntry).contains("\nMimeType=application/x-other-rez;\n"));
    // Only the desktop database is refreshed, since no MIME package was written.
    EXPECT_EQ(started, QStringList({"/usr/bin/update-desktop-database " + Home("applications")}));
}

TEST_F(Association, EmptyTypeNameIsNamedAfterTheExtension)
{
    // A blank type name becomes "file" plus the extension without its dot, and the MIME type is
    // "application/x-" plus that name.
    Run(kProgram, QStringLiteral(".rez"), QStringLiteral("  "));
    EXPECT_TRUE(Read(kPackage).contains("<mime-type type=\"application/x-filerez\">"));
    EXPECT_TRUE(Read(kPackage).contains("<comment>filerez</comment>"));
}

TEST_F(Association, MarkupInTheTypeNameIsEscaped)
{
    // The comment keeps the name with markup escaped; the MIME type, as this case shows,
    // lowercases it and turns each run of other characters into one hyphen: "Logger <A & B>" gives
    // "logger-a-b".
    Run(kProgram, QStringLiteral(".rez"), QStringLiteral("Logger <A & B>"));
    EXPECT_TRUE(Read(kPackage).contains("<comment>Logger &lt;A &amp; B&gt;</comment>"));
    EXPECT_TRUE(Read(kPackage).contains("type=\"application/x-logger-a-b\""));
}

TEST_F(Association, AnUnwritableDataFolderIsReportedNotHidden)
{
    // dataHome lies under a regular file and cannot be created, so each of the three writes is
    // reported as its own failure and no tool runs.
    testsupport::WriteFileBytes(dir.path() / "file", "x");
    desktop.dataHome = QString::fromStdString((dir.path() / "file" / "share").string());
    const AssociationOutcome outcome = Run();
    EXPECT_TRUE(outcome.ran);
    EXPECT_TRUE(outcome.written.isEmpty());
    EXPECT_EQ(outcome.failures.size(), 3);
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(Association, TheWrittenTypeIsAcceptedByTheMimeDatabaseTool)
{
    // Runs the real tool when installed, on the written mime folder; globs2 and icons are files
    // that tool generates from the package.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (tool.isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    Run();
    const testsupport::ChildResult update = testsupport::RunChild(tool.toStdString(), {Home("mime").toStdString()});
    ASSERT_TRUE(update.exited);
    EXPECT_EQ(update.exitCode, 0) << update.err;
    EXPECT_TRUE(Read("mime/globs2").contains(kMimeType + ":*.rez"));
    EXPECT_TRUE(Read("mime/icons").contains(kMimeType + ":varomet"));
}

TEST_F(Association, TheWrittenEntryPassesTheDesktopEntryValidator)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (tool.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    // Quotes, a dollar, a backslash and a percent in one path exercise every escape
    // DesktopExecArgument applies.
    Run(QStringLiteral(R"(/home/u/my "odd" $dir\100%/varomet)"));
    const testsupport::ChildResult validate = testsupport::RunChild(tool.toStdString(), {Home(kEntry).toStdString()});
    ASSERT_TRUE(validate.exited);
    EXPECT_EQ(validate.exitCode, 0) << validate.out;
}

// A program path and the Exec argument it should become.
struct ExecCase {
    const char* path;
    const char* argument;
};

class DesktopExecArgument : public ::testing::TestWithParam<ExecCase> {};

TEST_P(DesktopExecArgument, QuotesAndEscapesAsTheFormatAsks)
{
    EXPECT_EQ(platform::DesktopExecArgument(QString::fromUtf8(GetParam().path)), QString::fromUtf8(GetParam().argument));
}

// The path is wrapped in double quotes; a quote, dollar or backtick gets two backslashes before
// it, a backslash becomes four, "%" becomes "%%", and non-ASCII text is kept: /a"b gives "/a\\"b".
INSTANTIATE_TEST_SUITE_P(Cases, DesktopExecArgument,
                         ::testing::Values(ExecCase{"/opt/varomet/varomet", R"("/opt/varomet/varomet")"},
                                           ExecCase{"/home/u/my apps/varomet", R"("/home/u/my apps/varomet")"},
                                           ExecCase{R"(/a"b)", R"("/a\\"b")"},
                                           ExecCase{"/a$b`c", R"("/a\\$b\\`c")"},
                                           ExecCase{R"(/a\b)", R"("/a\\\\b")"},
                                           ExecCase{"/100%/varomet", R"("/100%%/varomet")"},
                                           ExecCase{"/Ärger/varomet", R"("/Ärger/varomet")"}));

TEST(DesktopEntryProgram, ReadsBackWhatTheEntryWrote)
{
    // Round trip: DesktopEntryProgram undoes DesktopExecArgument for each of these paths.
    for (const char* path : {"/opt/varomet/varomet", R"(/home/u/my "odd" $dir\100%/varomet)", "/Ärger/varomet"}) {
        const QString program = QString::fromUtf8(path);
        const QByteArray entry = "[Desktop Entry]\nExec=" + platform::DesktopExecArgument(program).toUtf8() + " %f\n";
        EXPECT_EQ(platform::DesktopEntryProgram(entry), program) << path;
    }
    // An unquoted Exec value yields its first word, and an entry without Exec yields an empty
    // string.
    EXPECT_EQ(platform::DesktopEntryProgram("[Desktop Entry]\nExec=/usr/bin/other %f\n"), "/usr/bin/other");
    EXPECT_EQ(platform::DesktopEntryProgram("[Desktop Entry]\nName=x\n"), "");
}

TEST(SystemDesktopIntegration, KnowsFoldersAnyoneMayWriteAndFindsToolsOnlyInSystemFolders)
{
    // Uses the real system hooks: a path under /tmp counts as world-writable even when it does not
    // exist, and sh may be found in /usr/bin or /bin depending on the system.
    const platform::DesktopIntegration desktop = platform::SystemDesktopIntegration();
    EXPECT_TRUE(desktop.inWorldWritableFolder(QStringLiteral("/tmp/gone/build/varomet")));
    EXPECT_FALSE(desktop.inWorldWritableFolder(QStringLiteral("/usr/bin/varomet")));
    const QString tool = desktop.systemTool(QStringLiteral("sh"));
    EXPECT_TRUE(tool == "/usr/bin/sh" || tool == "/bin/sh") << tool.toStdString();
    EXPECT_EQ(desktop.systemTool(QStringLiteral("no-such-tool-here")), QString());
}

TEST(ExtShortCut, EmptyArgumentsAreRefusedBeforeAnythingIsWritten)
{
    // Empty program and blank extension both return false.
    EXPECT_FALSE(mExtShortCut::ExtShortCut(QString(), QStringLiteral(".rez"), kTypeName));
    EXPECT_FALSE(mExtShortCut::ExtShortCut(kProgram, QStringLiteral(" "), kTypeName));
}

TEST(SystemDesktopIntegration, FollowsXdgDataHome)
{
    testsupport::TempDir dir;
    // isNull tells an unset variable from a set but empty one, so the original state is put back
    // exactly: unset again, or restored to its saved value.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.path().string()));
    EXPECT_EQ(platform::SystemDesktopIntegration().dataHome, QString::fromStdString(dir.path().string()));
    if (saved.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
}

TEST(WriteManifest, NothingIsWrittenSoThereIsNoRestart)
{
    // Returns false both with and without its argument.
    EXPECT_FALSE(mManifest::WriteManifest());
    EXPECT_FALSE(mManifest::WriteManifest(true));
}

} // namespace
