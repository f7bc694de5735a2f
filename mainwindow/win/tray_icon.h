// The main window's presence in the notification area: its icon (state, tip, error notices) and
// the pop-up menu the icon opens.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <array>
#include <string>

#include "main_window_rules.h"
#include "window_kit.h"

namespace vx::win {

class TrayIcon {
  public:
    // The shell's notifications for the icon come to `window` as `callbackMessage`.
    explicit TrayIcon(UINT callbackMessage) noexcept : callback_(callbackMessage) {}
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;
    ~TrayIcon() { Remove(); }

    // Changed in place, so the icon keeps its place in the notification area and there is never
    // more than one; added when it is not there (the first time, or after the shell lost it).
    // Failures are not reported: the program runs on.
    void Show(HWND window, HICON icon, const std::wstring& tip);
    void Remove() noexcept;
    bool Shown() const noexcept { return shown_; }
    // Explorer restarted: the icon is gone with it; the next Show adds it anew.
    void ForgetShown() noexcept { shown_ = false; }
    // An error notice from the icon: title and text as the error box has them, no focus taken.
    void Notify(const std::wstring& title, const std::wstring& text) const noexcept;
    // A word from the icon (no error): the state or the mode changed.
    void Inform(const std::wstring& title, const std::wstring& text) const noexcept;
    // While the icon's menu is open its tip stays away: the pointer rests on the icon, and the
    // tip would cover the menu's last item.
    void HoldTip(bool held) noexcept;

  private:
    UINT callback_;
    NOTIFYICONDATAW data_{};  // as last added: removal needs the values of the last addition
    std::wstring tip_;        // the tip the icon shows when not held
    bool shown_ = false;
    bool tipHeld_ = false;
};

// mnuMenu: the icon's menu, built from the menu table. Its commands come as WM_COMMAND with
// MainWindowMenuCommand(id).
class TrayMenu {
  public:
    void Create();
    void SetCaption(MenuId id, const std::wstring& text);
    // The method submenu ticks the mode that is selected.
    void CheckMode(int mode);
    // Opens the menu at the pointer, owned by `window`, and returns when it has closed. The
    // menu's loop serves every window: `window` may be gone when it returns.
    void Track(HWND window) const;

  private:
    OwnedMenu menuBar_;  // never shown as a bar: its first item is the pop-up
    HMENU popup_ = nullptr, methods_ = nullptr;
    struct Place {
        HMENU parent = nullptr;
        UINT position = 0;
    };
    std::array<Place, 21> places_{};
};

}  // namespace vx::win
