// Small Win32 helpers shared by every window: text conversion at the API boundary and owning
// handle wrappers.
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

}  // namespace vx::win
