#include "win_util.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace vx::win {

std::wstring Widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

namespace {

// The texts of the error boxes on screen now. A message box runs a message loop of its own, so
// while one is up the same handler can run again (a timer, a posted error, another key) and fail
// the same way; stacking a box per run would bury the program under copies. Boxes can come from
// any thread, hence the lock; it is never held while a box is up.
std::mutex g_boxesMutex;
std::vector<std::wstring> g_boxesOnScreen;

// Registers `text` as on screen; false when a box with the same text is up already.
bool EnterBox(const std::wstring& text) {
    const std::lock_guard lock(g_boxesMutex);
    if (std::find(g_boxesOnScreen.begin(), g_boxesOnScreen.end(), text) != g_boxesOnScreen.end())
        return false;
    g_boxesOnScreen.push_back(text);
    return true;
}

void LeaveBox(const std::wstring& text) noexcept {
    const std::lock_guard lock(g_boxesMutex);
    const auto it = std::find(g_boxesOnScreen.begin(), g_boxesOnScreen.end(), text);
    if (it != g_boxesOnScreen.end()) g_boxesOnScreen.erase(it);
}

}  // namespace

namespace {

thread_local int t_modalDepth = 0;
struct PendingPost {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wp = 0;
};
thread_local PendingPost t_pending;
struct DisabledHold {
    HWND window;
    int count;
    bool wasEnabled;
};
thread_local std::vector<DisabledHold> t_holds;

}  // namespace

int ModalLoopDepth() noexcept {
    return t_modalDepth;
}

void EnterModalLoop() noexcept {
    ++t_modalDepth;
}

void LeaveModalLoop() noexcept {
    if (t_modalDepth > 0) --t_modalDepth;
    if (t_modalDepth == 0 && t_pending.window) {
        const PendingPost p = std::exchange(t_pending, PendingPost{});
        if (IsWindow(p.window)) PostMessageW(p.window, p.message, p.wp, 0);
    }
}

void PostWhenNoModalLoop(HWND window, UINT message, WPARAM wp) noexcept {
    if (t_modalDepth == 0)
        PostMessageW(window, message, wp, 0);
    else
        t_pending = PendingPost{window, message, wp};
}

void HoldDisabled(HWND window) noexcept {
    if (!window) return;
    try {
        std::erase_if(t_holds, [](const DisabledHold& h) { return !IsWindow(h.window); });
        for (DisabledHold& h : t_holds)
            if (h.window == window) {
                ++h.count;
                return;
            }
        t_holds.push_back({window, 1, IsWindowEnabled(window) != FALSE});
    } catch (...) {
        return;  // not listed: never enabled by us
    }
    EnableWindow(window, FALSE);
}

void ReleaseDisabled(HWND window) noexcept {
    for (auto it = t_holds.begin(); it != t_holds.end(); ++it)
        if (it->window == window) {
            if (--it->count > 0) return;
            const bool enable = it->wasEnabled;
            t_holds.erase(it);
            if (enable && IsWindow(window)) EnableWindow(window, TRUE);
            return;
        }
}

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& title,
                   UINT type) noexcept {
    EnterModalLoop();
    // Disabled here, the box leaves its owner as it found it; the hold enables it again when
    // nothing else keeps it disabled.
    HoldDisabled(owner);
    const int answer = MessageBoxW(owner, text.c_str(), title.c_str(), type);
    ReleaseDisabled(owner);
    LeaveModalLoop();
    return answer;
}

void ShowErrorBox(HWND owner, int number, const std::string& description) noexcept {
    try {
        const std::wstring text = Widen(ErrorBoxText(number, description));
        if (!EnterBox(text)) return;
        ShowMessageBox(owner, text, L"ERROR!", MB_OK | MB_ICONERROR);
        LeaveBox(text);
    } catch (...) {
        EnterModalLoop();
        MessageBoxW(owner, L"Out of memory.", L"ERROR!", MB_OK | MB_ICONERROR);
        LeaveModalLoop();
    }
}

bool RegisterHiddenWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc) noexcept {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace vx::win
