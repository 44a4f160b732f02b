/*
 * Works out the data folder dialog's start folder, its written-back text, its listed sub-folders
 * and its newly made folders. It uses only std::filesystem with error codes, so a failure shows as
 * an empty or fallback result, never as an exception.
 */
#include "shell/DataFolderChoice.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/Text.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

// A folder as the dialog shows it: with its "/", the root for nothing.
std::string FolderText(std::string folder)
{
    // An empty folder shows as "/", and any other folder gets a trailing "/" from text::WithSlash.
    return folder.empty() ? std::string("/") : text::WithSlash(std::move(folder));
}

bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool MakeFolder(const std::string& path)
{
    std::error_code ec;
    // The error code is not looked at: a folder that already exists counts as made, because only
    // IsFolder decides.
    fs::create_directories(path, ec);
    return IsFolder(path);
}

} // namespace

DataFolderStart SplitDataFolderText(std::string_view text)
{
    const std::size_t slash = text.rfind('/');
    if (slash == std::string_view::npos)
        return {"/", {}};
    // For example, "/home/u/data/x" splits into "/home/u/data/" and "x".
    return {std::string(text.substr(0, slash + 1)), std::string(text.substr(slash + 1))};
}

std::string ComposeDataFolder(std::string_view chosen, std::string_view PathTail)
{
    return FolderText(std::string(chosen)) + std::string(PathTail);
}

std::string FolderToOpen(const std::string& folder, const std::string& fallback, const std::string& home)
{
    // Only a full path names a folder: a relative one would depend on where
    // the program was started.
    const std::string trimmed = text::RTrimBlanks(folder);
    // Trailing blanks go first, then "." and ".." steps, so "/a/b/../c " becomes "/a/c".
    const std::string normal = fs::path(trimmed).lexically_normal().string();
    if (trimmed.starts_with('/') && IsFolder(normal))
        return FolderText(normal);
    // The fallback is used exactly as given, neither trimmed nor checked for a leading "/".
    if (MakeFolder(fallback))
        return FolderText(fallback);
    return IsFolder(home) ? FolderText(home) : std::string("/");
}

std::vector<std::string> ListSubFolders(const std::string& folder, bool withHidden)
{
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // Any iteration error ends the listing with the names gathered so far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        // An entry whose type cannot be read counts as no folder and is skipped.
        if (!it->is_directory(typeError))
            continue;
        std::string name = it->path().filename().string();
        if (withHidden || name.front() != '.')
            names.push_back(std::move(name));
    }
    // std::sort orders by bytes, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

NewFolderResult MakeSubFolder(const std::string& parent, std::string_view name)
{
    const std::string trimmed = text::TrimBlanks(name);
    if (trimmed.empty())
        return {};
    // relative_path() drops a leading "/" so the new folder always hangs under parent: parent
    // "/data" and name " /new/sub/ " give "/data/new/sub/".
    const fs::path path = (fs::path(FolderText(parent)) / fs::path(trimmed).relative_path()).lexically_normal();
    std::string created = path.string();
    // Trailing slashes are stripped, but a lone "/" is left as it is.
    while (created.size() > 1 && created.back() == '/')
        created.pop_back();
    std::error_code ec;
    fs::create_directories(created, ec);
    if (IsFolder(created))
        return {created, {}};
    // When create_directories reported no error yet the path is no folder, the error reads "not a
    // folder".
    return {{}, "\"" + created + "\": " + (ec ? ec.message() : std::string("not a folder"))};
}

} // namespace shell
