// A stand-in for the main window, linked only while the real one is not part of the build: a
// plain window with the program's title whose closing ends the program.
#include <windows.h>

#include "main_window.h"
#include "string_catalog.h"
#include "win_util.h"

namespace vx::win {

namespace {

HWND g_main = nullptr;

LRESULT CALLBACK StubProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        g_main = nullptr;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

HWND ShowMainWindow(HINSTANCE instance, SettingsStore&, PersonalAlphabet&) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = StubProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(RGB(0, 188, 223));
    wc.lpszClassName = L"VexaglyphMainStub";
    RegisterClassExW(&wc);
    const std::wstring title = Widen(StringCatalog::LoadMessage(3));
    g_main =
        CreateWindowExW(0, wc.lpszClassName, title.c_str(),
                        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                        CW_USEDEFAULT, 457, 625, nullptr, nullptr, instance, nullptr);
    if (g_main) ShowWindow(g_main, SW_SHOWNORMAL);
    return g_main;
}

bool HandleMainWindowDialogKeys(MSG&) {
    return false;
}
HWND MainWindowHandle() noexcept {
    return g_main;
}
void RegisterSecondaryWindow(SecondaryWindow, HWND) noexcept {}

}  // namespace vx::win
