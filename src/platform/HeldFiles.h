#pragma once
// Files and folders that the program makes for a while (named temporaries of
// a whole-file write, the private folder of an import) are held by the
// process that made them: it keeps an exclusive flock on them for as long as
// it needs them. The kernel lets go of the lock when the process ends, however
// it ends, so what a killed process left can be told from what a live one
// (this or another instance) still uses, whatever its age.
//
// The maker takes its hold right after creating the name; a sweep that came
// in between removes the name while it holds it, and the maker, finding its
// name gone, makes a new one. A file system without locks holds nothing and
// sweeps nothing.

#include <string>
#include <string_view>

namespace platform {

// Takes the hold on fd, just opened on the file or folder path that the
// caller created. False when a sweep removed path before the hold was taken:
// the caller closes fd and makes a new one.
bool TakeHold(int fd, const std::string& path);

enum class HeldKind { File, Folder };

// Removes the entries of folder whose names `ours` accepts, of the given
// kind, that no process holds (a folder with all its content). Each is
// removed while the sweep itself holds it.
void RemoveUnheld(const std::string& folder, HeldKind kind, bool (*ours)(std::string_view name));

// A fresh folder "<parent>/<prefix>XXXXXX/" (mode 0700), held by this process
// until ReleaseHeldFolder; empty when none could be made.
std::string MakeHeldFolder(const std::string& parent, std::string_view prefix);
// Lets go of a folder that MakeHeldFolder made (after removing it).
void ReleaseHeldFolder(const std::string& folder);

} // namespace platform
