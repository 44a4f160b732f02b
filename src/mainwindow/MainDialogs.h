#pragma once
// The main window's dialogs behind its hooks: the data folder, the CSV
// options, the offsets and the About box.

namespace shell {

class frmMain;

// Gives every dialog hook of the window that is still unset its dialog.
void InstallDialogHooks(frmMain& window);

// The Chart menu's offset item. With a chart active the dialog edits the
// offsets of that chart's file and OK writes them into the file; the
// connected logger's offsets follow only when the file is that logger's.
// With no chart it edits the connected logger's offsets; with neither
// there is nothing to edit.
void EditOffsets(frmMain& window);

} // namespace shell
