// How the main window goes out of sight and away: minimizing (and hiding in the tray), restoring,
// the close requests of every origin with their question, and the end of the session. The window
// is destroyed only once no nested loop (a modal window, a message box, a menu) is on its way
// back through its code; a cancelled close keeps every window that holds the user's edits.
#pragma once

#include <windows.h>

#include <optional>

#include "main_window_rules.h"
#include "settings_store.h"

namespace vx::win {

// What the lifecycle needs of its window.
class LifecycleHost {
  public:
    // The window, or nullptr once it has been destroyed.
    virtual HWND LifecycleWindow() const noexcept = 0;
    // Called before the window minimizes: the system takes the focus away before the window
    // hears that it is no longer active.
    virtual void BeforeMinimize() noexcept = 0;

  protected:
    ~LifecycleHost() = default;
};

// A close request made inside a modal loop, posted to go on later (wParam: the CloseOrigin, or
// kCloseGoesAhead for a close already decided).
inline constexpr UINT kCloseLaterMessage = WM_APP + 5;
inline constexpr WPARAM kCloseGoesAhead = 0x100;

// The message a second start of the program posts to the running copy's main window: the window
// comes forward as the tray's double click brings it (registered once per session by name).
UINT ComeForwardMessage() noexcept;

class WindowLifecycle {
  public:
    WindowLifecycle(LifecycleHost& host, SettingsStore& store) noexcept
        : host_(host), store_(store) {}

    // The window's messages of the lifecycle: the close box and the system menu, WM_CLOSE, the
    // session's end, the posted close, the hiding at minimize and a second start's call. A value
    // when the message has been answered; nullopt when the window handles it on (also after the
    // lifecycle's part).
    std::optional<LRESULT> Handle(UINT msg, WPARAM wp, LPARAM lp);

    // The first show, at the end of the load: normal, or minimized without taking the activation
    // from the user's window (and hidden at once when HideWin says so).
    void ShowAtLoad(bool minimized);
    void Minimize();
    void Restore(bool toForeground);
    // Closes as the close rules say for `origin`: at once, after a question, or minimizing.
    void RequestClose(CloseOrigin origin);

  private:
    void DestroyWhenNoModalLoop();

    LifecycleHost& host_;
    SettingsStore& store_;
};

// The windows a close request closes before it is answered, also when it is then cancelled (the
// preferences, the about window, the splash). The personal alphabet editor and the language
// window keep what is typed in them until the close goes ahead.
void CloseBeforeAsking() noexcept;

}  // namespace vx::win
