#include "window_base.h"

#include <commctrl.h>

#include <utility>

#include "app_error.h"
#include "error_box.h"

namespace vx::win {

WindowBase::~WindowBase() {
    if (!hwnd_) return;
    const HWND hwnd = std::exchange(hwnd_, nullptr);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    for (const auto& [control, id] : subclassed_) RemoveWindowSubclass(control, ControlProc, id);
    DestroyWindow(hwnd);
}

HWND WindowBase::Create(const WindowSpec& spec, const std::wstring& caption, HWND owner) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RoutedWindowProc<WindowBase>;
    wc.hInstance = instance_;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = spec.className;
    // The class's icons are at the system's DPI; the window gets its own at its DPI (WM_CREATE).
    iconId_ = spec.iconId;
    if (spec.iconId != 0) {
        wc.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(spec.iconId));
        wc.hIconSm = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(spec.iconId),
                                                   IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                   GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    }
    RegisterClassExW(&wc);  // a second registration in the same process fails harmlessly

    background_.Reset(CreateSolidBrush(ToColor(kBackground)));
    white_.Reset(CreateSolidBrush(RGB(255, 255, 255)));
    WindowBase* const self = this;
    const HWND hwnd =
        CreateWindowExW(spec.exStyle, spec.className, caption.c_str(), spec.style, spec.x, spec.y,
                        spec.width, spec.height, owner, nullptr, instance_, self);
    // A failed WM_CREATE has destroyed the window already (and the window has let go of this
    // object): nothing to undo, one report of the fault, by the caller's guard.
    if (!hwnd) {
        if (std::exception_ptr failure = std::exchange(createFailure_, nullptr))
            std::rethrow_exception(failure);
        throw AppError(kErrWindowPlacement, "A window could not be created.");
    }
    return hwnd;
}

LRESULT WindowBase::OnControlMessage(int /*id*/, HWND control, UINT msg, WPARAM wp, LPARAM lp) {
    return DefSubclassProc(control, msg, wp, lp);
}

LRESULT WindowBase::CaptionColours(HDC dc) const noexcept {
    SetTextColor(dc, ToColor(kBlueText));
    SetBkColor(dc, ToColor(kBackground));
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(background_.Get());
}

LRESULT WindowBase::BaseMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_ERASEBKGND: {
            RECT r;
            GetClientRect(hwnd_, &r);
            FillRect(reinterpret_cast<HDC>(wp), &r, background_.Get());
            return 1;
        }
        case WM_CTLCOLORSTATIC:
            return CaptionColours(reinterpret_cast<HDC>(wp));
        case WM_CTLCOLOREDIT:
            SetBkColor(reinterpret_cast<HDC>(wp), RGB(255, 255, 255));
            return reinterpret_cast<LRESULT>(white_.Get());
        case WM_ACTIVATE:
            if (LOWORD(wp) == WA_INACTIVE)
                RememberFocus();
            else if (HIWORD(wp) == 0)  // activated while minimized: no control shows to take it
                RestoreFocus();
            return 0;
        default:
            return DefWindowProcW(hwnd_, msg, wp, lp);
    }
}

// Also called before a window minimizes: the system takes the focus away before the window hears
// that it is no longer active.
void WindowBase::RememberFocus() noexcept {
    if (const HWND f = GetFocus(); f && hwnd_ && IsChild(hwnd_, f)) focus_ = f;
}

// As in a dialog box: left on the window itself, the focus would make a person start again with
// Tab.
void WindowBase::RestoreFocus() noexcept {
    HWND target = focus_;
    if (!target || !IsWindow(target) || !IsWindowVisible(target) || !IsWindowEnabled(target))
        target = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
    if (target) SetFocus(target);
}

void WindowBase::SubclassControl(HWND control, int id) {
    const auto key = static_cast<UINT_PTR>(id);
    subclassed_.emplace_back(control, key);
    SetWindowSubclass(control, ControlProc, key, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK WindowBase::ControlProc(HWND control, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                         DWORD_PTR self) {
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(control, ControlProc, id);
    LRESULT result = 0;
    bool handled = false;
    Guarded(GetParent(control), [&] {
        result = reinterpret_cast<WindowBase*>(self)->OnControlMessage(static_cast<int>(id),
                                                                       control, msg, wp, lp);
        handled = true;
    });
    return handled ? result : DefSubclassProc(control, msg, wp, lp);
}

// The window's own icons, sized for its monitor; the old ones go once the new ones are set.
void WindowBase::ApplyWindowIcons(UINT dpi) noexcept {
    if (iconId_ == 0) return;
    OwnedIcon big = LoadWindowIcon(instance_, iconId_, false, dpi);
    OwnedIcon small = LoadWindowIcon(instance_, iconId_, true, dpi);
    if (big) SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.Get()));
    if (small) SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.Get()));
    if (big) bigIcon_ = std::move(big);
    if (small) smallIcon_ = std::move(small);
}

void WindowBase::OnNcDestroy() noexcept {
    hwnd_ = nullptr;
    focus_ = nullptr;
    subclassed_.clear();  // each control removed its own subclass at its WM_NCDESTROY
    try {
        OnDestroyed();
    } catch (...) {
    }
}

LRESULT WindowBase::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE:
            try {
                dpi_ = WindowDpi(hwnd_);
                ApplyWindowIcons(dpi_);
                OnCreate();
                ApplyDpi(dpi_);
            } catch (...) {
                createFailure_ = std::current_exception();
                return -1;  // the creation fails; Create reports why
            }
            return 0;
        case WM_DPICHANGED: {
            // The system's rectangle for the new DPI; a window that sizes its client area itself
            // does so in ApplyDpi.
            const RECT& r = *reinterpret_cast<const RECT*>(lp);
            SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            ApplyWindowIcons(HIWORD(wp));
            ApplyDpi(HIWORD(wp));
            return 0;
        }
        default:
            return OnMessage(msg, wp, lp);
    }
}

}  // namespace vx::win
