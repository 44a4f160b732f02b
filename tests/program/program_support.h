#pragma once
// What the tests of the composed program share: letting its events run
// until something has happened.

#include <functional>

namespace programtest {

// Lets the program's events run until `done` (false after a minute).
bool RunUntil(const std::function<bool()>& done);

} // namespace programtest
