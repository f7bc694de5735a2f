// Small Win32 helpers shared by every window: text conversion at the API boundary, owning
// handle wrappers and the common error box.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

namespace vx::win {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// An owning handle: closes with `Close` when it goes out of scope. Move-only.
template <typename H, auto Close, H Null = H{}>
class Owned {
  public:
    Owned() = default;
    explicit Owned(H h) noexcept : h_(h) {}
    Owned(Owned&& o) noexcept : h_(std::exchange(o.h_, Null)) {}
    Owned& operator=(Owned&& o) noexcept {
        if (this != &o) Reset(std::exchange(o.h_, Null));
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { Reset(); }

    void Reset(H h = Null) noexcept {
        if (h_ != Null) Close(h_);
        h_ = h;
    }
    H Get() const noexcept { return h_; }
    H Release() noexcept { return std::exchange(h_, Null); }
    explicit operator bool() const noexcept { return h_ != Null; }

  private:
    H h_ = Null;
};

using OwnedHook = Owned<HHOOK, &UnhookWindowsHookEx>;
using OwnedKey = Owned<HKEY, &RegCloseKey>;
using OwnedMenu = Owned<HMENU, &DestroyMenu>;
using OwnedIcon = Owned<HICON, &DestroyIcon>;
using OwnedCursor = Owned<HCURSOR, &DestroyCursor>;
using OwnedHandle = Owned<HANDLE, &CloseHandle>;
using OwnedWindow = Owned<HWND, &DestroyWindow>;
// GDI objects: named deleters, so that the wrapper types are the same in every file.
template <typename T>
inline void DeleteGdiObject(T o) {
    DeleteObject(o);
}
using OwnedFont = Owned<HFONT, &DeleteGdiObject<HFONT>>;
using OwnedBrush = Owned<HBRUSH, &DeleteGdiObject<HBRUSH>>;
using OwnedBitmap = Owned<HBITMAP, &DeleteGdiObject<HBITMAP>>;

// A window DC released on scope exit.
class WindowDC {
  public:
    explicit WindowDC(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
    ~WindowDC() {
        if (dc_) ReleaseDC(hwnd_, dc_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC Get() const noexcept { return dc_; }

  private:
    HWND hwnd_;
    HDC dc_;
};

// Registers the class of a window nobody sees (only its procedure matters). True when the class is
// there afterwards, registered now or before.
bool RegisterHiddenWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc) noexcept;

// The nested message loops running on this thread now: the modal windows' loops and every
// message box shown through ShowMessageBox (0 at the program's own loop). Code that destroys a
// window others may still be using waits until it is 0 (PostWhenNoModalLoop).
int ModalLoopDepth() noexcept;
// A nested loop starts and ends (RunModal and ShowMessageBox call them).
void EnterModalLoop() noexcept;
void LeaveModalLoop() noexcept;
// Posts the message at once when no nested loop runs on this thread, otherwise as soon as the
// last of them has ended (one pending message: a later request replaces it).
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

// The common error box: critical icon, title "ERROR!", text "number - description". Returns when
// the box is answered; at once, showing nothing, when a box with the same number and text is on
// screen already.
void ShowErrorBox(HWND owner, int number, const std::string& description) noexcept;

// Runs `body` and turns any exception into the common error box: the one guard of an event
// handler. Returns false when it caught something.
template <typename F>
bool Guarded(HWND owner, F&& body) noexcept;

}  // namespace vx::win

#include "win_util_impl.h"
