// The window procedure of WindowBase (window_base.h), on which every window of the program is
// built; kept apart so that a test window can use it too. The object given to CreateWindowExW
// is kept with the window from WM_NCCREATE on, and every message goes to its HandleMessage inside
// the one guard of that event (a failure shows the common error box and the message then goes to
// DefWindowProcW; a failed WM_CREATE makes the creation fail). At WM_NCDESTROY the window lets go
// of the object and calls its OnNcDestroy; the object is never deleted by its window.
//
// A class T using it declares `friend LRESULT CALLBACK win::RoutedWindowProc<T>(HWND, UINT, WPARAM,
// LPARAM);` and has `HWND hwnd_`, `LRESULT HandleMessage(UINT, WPARAM, LPARAM)` and
// `void OnNcDestroy()`.
#pragma once

#include <windows.h>

#include "error_box.h"

namespace vx::win {

template <class T>
LRESULT CALLBACK RoutedWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->OnNcDestroy();
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    LRESULT result = 0;
    bool handled = false;
    Guarded(hwnd, [&] {
        result = self->HandleMessage(msg, wp, lp);
        handled = true;
    });
    if (msg == WM_CREATE && !handled) return -1;  // the window is unusable without its controls
    return handled ? result : DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace vx::win
