#pragma once
// Runs the main window's own dialogs (data folder, offsets, About box)
// modally. Tests install a runner that works the dialog's real widgets and
// returns its result, so that no test waits in a dialog's event loop.

#include <functional>

class QDialog;

namespace shell {

using ModalRunner = std::function<int(QDialog& dialog)>;

// The dialog's result (QDialog::Accepted or Rejected).
int RunModal(QDialog& dialog);
// Installs a runner; an empty one goes back to QDialog::exec. A runner that
// returns without closing the dialog counts as a close by the close box.
void SetModalRunner(ModalRunner runner);

} // namespace shell
