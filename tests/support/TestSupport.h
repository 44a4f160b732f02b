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

} // namespace testsupport
