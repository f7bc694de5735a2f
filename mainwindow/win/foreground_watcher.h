// The window in front and its program: a WinEvent hook tells the windows' thread of every change
// of the foreground window, and the program behind a window is found without waiting for it.
#pragma once

#include <windows.h>

#include <string>

#include "win_util.h"

namespace vx::win {

// While it lives (after Start), every change of the foreground window posts `message` to
// `window`. The hook is out of context: the system queues its calls to the thread that called
// Start, which runs them from its message loop; nothing runs inside other programs. One watcher
// at a time in the program.
class ForegroundWatcher {
  public:
    ForegroundWatcher() = default;
    ForegroundWatcher(const ForegroundWatcher&) = delete;
    ForegroundWatcher& operator=(const ForegroundWatcher&) = delete;
    ~ForegroundWatcher() { Stop(); }

    // False when the system refuses the hook (nothing is told then).
    bool Start(HWND window, UINT message);
    void Stop() noexcept;
    bool Watching() const noexcept { return static_cast<bool>(hook_); }

  private:
    using OwnedWinEventHook = Owned<HWINEVENTHOOK, &UnhookWinEvent>;
    OwnedWinEventHook hook_;
};

// The full path of the executable whose process owns `window`, in UTF-8; "" when it cannot be
// known (no window, a process that has ended, one that refuses even the limited query). Asks
// the system only: never waits for that program.
std::string ProgramOfWindow(HWND window);

}  // namespace vx::win
