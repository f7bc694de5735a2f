// The nested message loops of the windows' thread: how many run now (the modal windows', every
// message box's, the tray menu's), the messages that wait until none runs, and the owners held
// disabled under them.
#pragma once

#include <windows.h>

#include <string>

namespace vx::win {

// The nested message loops running on this thread now: the modal windows' loops, every message
// box shown through ShowMessageBox and the tray menu's (0 at the program's own loop). Code that
// destroys a window others may still be using waits until it is 0 (PostWhenNoModalLoop).
int ModalLoopDepth() noexcept;
// A nested loop starts and ends (RunModal, ShowMessageBox and the tray menu call them).
void EnterModalLoop() noexcept;
void LeaveModalLoop() noexcept;
// Posts the message at once when no nested loop runs on this thread, otherwise as soon as the
// last of them has ended. Every request waiting is posted then, in the order they came; asking
// again for the same window, message and wParam while one waits adds nothing. A window gone by
// then gets nothing.
void PostWhenNoModalLoop(HWND window, UINT message, WPARAM wp) noexcept;

// Keeps a window disabled while anything of the program holds it (a modal window or a message box
// over it). The window is enabled again when the last hold goes, and only when it was enabled
// when the first came: each opener puts back exactly what it changed.
void HoldDisabled(HWND window) noexcept;
void ReleaseDisabled(HWND window) noexcept;

// MessageBoxW counted as a nested loop, holding its owner disabled (HoldDisabled). Every box of the
// program goes through it. Whatever the box's loop has dispatched may have destroyed windows: check
// them again after it returns.
int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& title,
                   UINT type) noexcept;

}  // namespace vx::win
