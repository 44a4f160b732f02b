/*
 * Checks the Qt folder and resource helpers against throwaway folders. The default data folder is
 * taken from the XDG documents entry. Language ids map to a Qt resource path or to nothing.
 * ResToFile copies a source's exact bytes over a target, truncating it, or returns false without
 * creating the target. Environment changes go through ScopedEnv and files live in TempDir objects,
 * so each test keeps its own home and files.
 */
#include "platform/qt/AppFolders.h"

#include <QFile>
#include <filesystem>
#include <gtest/gtest.h>

#include "scoped_env_support.h"
#include "support/TestSupport.h"

using testsupport::ScopedEnv;

TEST(AppFolders, DefaultDataFolderIsInTheDocumentsFolder)
{
    testsupport::TempDir home;
    // XDG_CONFIG_HOME is pointed at this same folder below, so this user-dirs.dirs supplies the
    // documents folder, and its $HOME resolves to the temporary home. The data folder is that
    // documents folder plus "Daten/".
    testsupport::WriteFileBytes(home.path() / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    ScopedEnv homeVar("HOME", home.path().string());
    ScopedEnv config("XDG_CONFIG_HOME", home.path().string());
    EXPECT_EQ(platform::DefaultDataFolder(), home.file("Dokumente") + "/Daten/");
}

TEST(AppFolders, ResourceNames)
{
    EXPECT_EQ(mResource::ResourcePath("LANGUAGE", 407), QStringLiteral(":/lang/German.lng"));
    EXPECT_TRUE(mResource::ResourcePath("LANGUAGE", 409).isEmpty());
    EXPECT_TRUE(mResource::ResourcePath("PNGOUT.EXE", 1).isEmpty());  // PNG is written in-process
}

TEST(AppFolders, ResToFileWritesTheWholeFileAndTruncates)
{
    testsupport::TempDir dir;
    const std::string source = dir.file("source.lng");
    const std::string target = dir.file("varomet.Deutsch.lng");
    // These eight bytes hold CRLF, a NUL and a non-ASCII byte, so a text-mode or NUL-terminated
    // copy would shorten or change them. The 100-byte target shows that none of the old tail
    // survives.
    testsupport::WriteFileBytes(source, std::string("kurz\r\n\x00\xFC", 8));
    testsupport::WriteFileBytes(target, std::string(100, 'x'));
    EXPECT_TRUE(mResource::ResToFile(QString::fromStdString(source), target));
    EXPECT_EQ(testsupport::ReadFileBytes(target), std::string("kurz\r\n\x00\xFC", 8));
}

TEST(AppFolders, ResToFileFromAQtResource)
{
    // A resource Qt Widgets carries itself.
    const QString resource = QStringLiteral(":/qt-project.org/qmessagebox/images/qtlogo-64.png");
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "this Qt has no such resource";
    const QByteArray bytes = file.readAll();
    testsupport::TempDir dir;
    ASSERT_TRUE(mResource::ResToFile(resource, dir.file("logo.png")));
    EXPECT_EQ(testsupport::ReadFileBytes(dir.file("logo.png")), bytes.toStdString());
}

TEST(AppFolders, ResToFileFailures)
{
    testsupport::TempDir dir;
    testsupport::WriteFileBytes(dir.file("file"), "keep");
    // Id 409 has no resource (see ResourceNames), so this call and the missing Qt path both fail,
    // and the next check confirms no target was created.
    EXPECT_FALSE(mResource::ResToFile("LANGUAGE", 409, dir.file("x.lng")));
    EXPECT_FALSE(mResource::ResToFile(QStringLiteral(":/no/such/resource"), dir.file("x.lng")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.lng")));
    // The target's folder cannot exist under a file.
    EXPECT_FALSE(mResource::ResToFile(QString::fromStdString(dir.file("file")), dir.file("file/x.lng")));
    // A folder given as the source also fails.
    EXPECT_FALSE(mResource::ResToFile(QString::fromStdString(dir.path().string()), dir.file("y.lng")));
}
