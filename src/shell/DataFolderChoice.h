#pragma once
// What the data folder dialog decides, without its widgets: where it opens
// for a data-folder text, what it writes back, the folders it lists and the
// new folders it makes.

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The data-folder text split at its last "/": the folder up to and
// including it, and whatever follows it (PathTail), which the dialog puts
// back after the chosen folder. A text without "/" opens on "/" and has no
// tail (it names no folder at all).
struct DataFolderStart {
    std::string folder;
    std::string PathTail;
};
DataFolderStart SplitDataFolderText(std::string_view text);

// The text the dialog writes back: the chosen folder with a trailing "/",
// then the tail.
std::string ComposeDataFolder(std::string_view chosen, std::string_view PathTail);

// The folder the dialog opens on: folder (without "." and ".." steps) when
// it is a full path of an existing folder;
// otherwise fallback, created with every missing level; when that cannot be
// made either, the user's home folder ("/" without one). Always ends in "/".
std::string FolderToOpen(const std::string& folder, const std::string& fallback, const std::string& home);

// The names of the sub-folders of folder, sorted; names that start with "."
// are left out unless withHidden. Nothing on an error (an unreadable folder
// simply shows no sub-folders).
std::vector<std::string> ListSubFolders(const std::string& folder, bool withHidden = false);

// A new sub-folder (several levels when the name holds "/"). A name that is
// blank after trimming makes nothing: created and error are both empty.
struct NewFolderResult {
    std::string created;  // the new folder's path without a trailing "/"
    std::string error;    // why it could not be made
};
NewFolderResult MakeSubFolder(const std::string& parent, std::string_view name);

} // namespace shell
