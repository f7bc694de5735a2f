// The window in front and its program: the windows' thread hears of every change of the
// foreground window, and the program behind a window is found without waiting for it.
#pragma once

#include <windows.h>

#include <string>

#include "win_util.h"

namespace vx::win {

// While it lives (after Start), every change of the foreground window posts `message` to
// `window`. The system reports the changes through WinEvent hooks, out of context: it queues its
// calls to the thread that called Start, which runs them from its message loop; nothing runs
// inside other programs. One watcher at a time in the program.
class ForegroundWatcher {
  public:
    ForegroundWatcher() = default;
    ForegroundWatcher(const ForegroundWatcher&) = delete;
    ForegroundWatcher& operator=(const ForegroundWatcher&) = delete;
    ~ForegroundWatcher() { Stop(); }

    // False when the system refuses the hooks (nothing is told then).
    bool Start(HWND window, UINT message);
    void Stop() noexcept;
    bool Watching() const noexcept { return static_cast<bool>(foreground_); }

    // Whether the changes are needed at all. While they are and the system has never reported a
    // change of the foreground window (Wine does not), the window in front is asked for a few
    // times a second instead; the first report of the system ends that for good. Not needed, the
    // watch costs nothing.
    void SetNeeded(bool needed) noexcept;

  private:
    using OwnedWinEventHook = Owned<HWINEVENTHOOK, &UnhookWinEvent>;
    OwnedWinEventHook foreground_, restored_, desktop_;
};

// The full path of the executable whose process owns `window`, in UTF-8; "" when it cannot be
// known (no window, a process that has ended, one that refuses even the limited query). Asks
// the system only: never waits for that program.
std::string ProgramOfWindow(HWND window);

}  // namespace vx::win
