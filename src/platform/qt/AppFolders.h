#pragma once
// The folders and built-in files that need Qt: the default data folder and
// the files the program carries inside itself as Qt resources.

#include <QString>
#include <string>
#include <string_view>

namespace platform {

// Where downloads are saved until the user picks a folder: the user's
// documents folder + "/Daten/" (on Linux nobody looks for measurements in a
// program's folder). Not created here.
std::string DefaultDataFolder();

} // namespace platform

namespace mResource {

// The Qt resource path of a built-in file named by type and number; empty
// when there is none. ("LANGUAGE", 407) is the German language table,
// ":/lang/German.lng" (the resource file must give it that alias).
QString ResourcePath(std::string_view type, int number);

// Writes the bytes of the resource (or of any file Qt can read) as the
// whole new content of target, atomically: an older, longer file leaves no
// tail. False after any error, and error (when given) says what and why.
bool ResToFile(const QString& resourcePath, const std::string& target, std::string* error = nullptr);
bool ResToFile(std::string_view type, int number, const std::string& target, std::string* error = nullptr);

} // namespace mResource
