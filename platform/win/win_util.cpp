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

void ShowErrorBox(HWND owner, int number, const std::string& description) noexcept {
    try {
        const std::wstring text = Widen(ErrorBoxText(number, description));
        if (!EnterBox(text)) return;
        MessageBoxW(owner, text.c_str(), L"ERROR!", MB_OK | MB_ICONERROR);
        LeaveBox(text);
    } catch (...) {
        MessageBoxW(owner, L"Out of memory.", L"ERROR!", MB_OK | MB_ICONERROR);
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
