#pragma once
// The string tables' items (UTF-8) as the dialogs show them.

#include "platform/qt/QtText.h"

namespace shell {

using platform::Q;

} // namespace shell
