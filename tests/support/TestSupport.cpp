/*
 * Provides file, folder and environment helpers for tests: a temporary folder removed with its
 * contents, fixture paths, whole-file byte reads and writes, hex decoding, and a private set of
 * user folders set in the environment for an object's life.
 */
#include "TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir()
{
    std::string templ = (std::filesystem::temp_directory_path() / "rez-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so templ then holds the real name.
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name) const
{
    return (path_ / name).string();
}

std::filesystem::path FixturePath(const std::string& name)
{
    const char* source = std::getenv("REZ_SOURCE_DIR");
    // REZ_SOURCE_DIR in the environment takes precedence over the compiled fallback.
    const std::filesystem::path root = source ? source : REZ_SOURCE_DIR_FALLBACK;
    return root / "tests" / "fixtures" / name;
}

std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A file that cannot be opened gives an empty string.
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string FromHex(const std::string& hex)
{
    std::string out;
    int high = -1;
    // Any character other than a hex digit is skipped, so "0a|1B" gives 0x0A 0x1B; a last odd
    // digit is dropped.
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

namespace {
const char* const kUserVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"};
} // namespace

IsolatedUser::IsolatedUser()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "rez-frame-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    root_ = pattern;
    // The folders match kUserVariables index by index: HOME to the root, then config, data and
    // runtime.
    const std::string folders[] = {root_, root_ / "config", root_ / "data", root_ / "runtime"};
    for (std::size_t i = 0; i < std::size(kUserVariables); ++i) {
        std::filesystem::create_directories(folders[i]);
        // owner_all gives mode 0700.
        std::filesystem::permissions(folders[i], std::filesystem::perms::owner_all);
        ::setenv(kUserVariables[i], folders[i].c_str(), 1);
    }
}

IsolatedUser::~IsolatedUser()
{
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

} // namespace testsupport
