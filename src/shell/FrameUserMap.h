#pragma once
// The user name the logger control writes into its logs: the login name,
// or the display name a user map gives for it. The map is a text file an
// administrator writes: fields separated by commas or line ends, read in
// pairs (login name, display name), a field optionally in double quotes
// (then it may hold commas). The first pair whose login matches (blanks
// trimmed, case ignored) wins.

#include <QString>
#include <QStringList>
#include <string_view>

namespace shell {

// The display name for login from the map's bytes (UTF-8 or Windows-1252);
// login itself (trimmed) when no pair matches. A last login without its
// display name is ignored.
QString MapUserName(const QString& login, std::string_view mapBytes);

// The fields of the map in order, quotes removed, unquoted fields trimmed.
QStringList UserMapFields(std::string_view mapBytes);

// CurrentUser: the login name of the process's user mapped through the file at usrFile (a missing or
// empty file maps nothing).
QString ChkUser(const QString& usrFile);

} // namespace shell
