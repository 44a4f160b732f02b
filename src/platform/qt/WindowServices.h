#pragma once
// Small services that change how the program's windows behave: the main
// window's minimum size, a close refusal while a chart loads or draws, a
// redraw lock, a repaint of the multiple-document background, the program's
// widget style, and a foreground test.

class QWidget;

namespace mMinMax {

// The window cannot be made smaller than minWidth x minHeight pixels (its
// content; the window manager's frame comes on top). No maximum is set: the
// limit the main window keeps for it lies far beyond any screen. The limit is
// a property of the window that the window manager enforces, so nothing needs
// to be read again on each resize.
void HookMinMax(QWidget& window, int minWidth, int minHeight);
// Lifts the minimum again.
void UnhookMinMax(QWidget& window);

} // namespace mMinMax

namespace mDisableCloseBtn {

// enable false: the user can no longer close the window; on a chart's
// sub-window the close button and the window menu go away and its Close entry
// (Ctrl+F4) is disabled, and a close asked for by the window system (a
// top-level's close button) is refused. enable true restores all of it. The
// program itself can still close the window at any time.
// True when the state changed; a second call with the same value changes
// nothing and gives false.
bool DisableCloseBtn(QWidget& window, bool enable);

} // namespace mDisableCloseBtn

namespace mLockWindowUpdate {

// The window stops repainting until UnlockWnd. One window at a time, as the
// desktop's own lock: while another window is locked this one is not, and
// false comes back.
bool LockWnd(QWidget& window);
// Repainting of the locked window resumes (and it is repainted).
void UnlockWnd();

} // namespace mLockWindowUpdate

namespace mMDIpicture {

// Repaints the multiple-document area of a frame (the area itself, or the
// first one inside the given window) with its background.
void MDIpicture(QWidget& form);

} // namespace mMDIpicture

namespace mCommonControls {

// "Modern window styles": on = the Fusion style, off = Qt's Windows style,
// for every window of the program. The style is a property of the whole
// application here, so includeForms changes nothing; switching to the style
// already in use does nothing.
void SetVisualStyles(bool enable, bool includeForms);

} // namespace mCommonControls

namespace mFormFG {

// True when form is the window that has the user's focus (the active
// top-level window).
bool IsForeground(const QWidget& form);

} // namespace mFormFG
