#pragma once
// Helpers shared by the test suites.

#include <filesystem>
#include <string>

namespace testsupport {

// A fresh temporary folder, removed with everything in it when the object ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // path() / name as a string
    std::string file(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// tests/fixtures/<name> in the source tree.
std::filesystem::path FixturePath(const std::string& name);

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// Bytes from hex text; blanks, line ends and "|" between bytes are ignored.
std::string FromHex(const std::string& hex);


// Points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR at a fresh
// temporary tree for the object's life, so no test touches the real user's
// files. Make one at namespace scope of a test program, before anything
// reads those folders.
class IsolatedUser {
public:
    IsolatedUser();
    ~IsolatedUser();
    IsolatedUser(const IsolatedUser&) = delete;
    IsolatedUser& operator=(const IsolatedUser&) = delete;
    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
};

} // namespace testsupport
