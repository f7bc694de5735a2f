// The modal-window helper every secondary window runs in, and the register of the windows that
// are open, so that a second request brings the open one to the front and a close of the main
// window closes them first.
#pragma once

#include <windows.h>

#include <functional>

namespace vx::win {

enum class SecondaryWindow { Language, Personal, Preferences, About, Splash, Count };

// The open window of that kind, or nullptr.
HWND OpenSecondaryWindow(SecondaryWindow which) noexcept;
void RegisterSecondaryWindow(SecondaryWindow which, HWND window) noexcept;
// Closes it (WM_CLOSE: as its close box would) when it is open.
void CloseSecondaryWindow(SecondaryWindow which) noexcept;
void CloseAllSecondaryWindows() noexcept;

// The window that takes input among the open modal windows: the innermost one that is enabled,
// or the message box over it; `fallback` when no modal window is open. A box asked from outside
// (the tray) belongs to it, so that the activation goes back there when the box is answered.
HWND InnermostModalWindow(HWND fallback) noexcept;

// Makes the window that takes input the foreground window: the innermost modal window (or the box
// over it) while one is open, else `window`. A window that a modal window holds disabled is never
// made the foreground window itself: it could take no input, and Wine would then draw it above
// the modal window (a topmost window that stays above it in the window order).
void ForegroundForInput(HWND window) noexcept;

// A modal window is about to close: RunModal lets go of its hold on the owner now (so that the
// owner, not another program, gets the activation). The owner is enabled only when nothing else
// holds it (a message box over it keeps it disabled) and it was enabled before.
void GiveBackOwner(HWND window) noexcept;

// Shows a window modally over `owner` and returns when it has gone.
// - When a window of that kind is open already, the innermost modal window open (the one that
//   takes input; the requested one or a window opened from it) is brought to the front instead.
// - `create(owner)` makes the window (hidden); it is registered, put into the always-on-top band
//   (a failure there is reported and the window still opens), its owner is disabled while it is
//   open (when it was enabled: only what RunModal changed is put back), and it gets the keyboard.
// - The window's object belongs to the caller and must outlive this call: the window is gone when
//   it returns.
// - The loop serves every window of the thread (the keyboard hook's output and the posted
//   displays keep running); keys go through IsDialogMessage for the modal window. A WM_QUIT
//   ends the loop and is posted again for the loop outside.
// - `owner` may be nullptr (no window to disable). A window opened from another modal window
//   disables that one.
void RunModal(SecondaryWindow which, HWND owner, const std::function<HWND(HWND owner)>& create);

// Before IsDialogMessage sees a key pressed in the modal window, the window is sent this message
// (wParam = the virtual key, lParam = the control that has the focus); it returns TRUE when it
// used the key (Esc, Enter, arrows), and the key goes no further.
inline constexpr UINT kModalKeyMessage = WM_APP + 40;

}  // namespace vx::win
