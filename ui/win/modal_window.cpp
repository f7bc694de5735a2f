#include "modal_window.h"

#include <array>

#include "topmost.h"
#include "win_util.h"

namespace vx::win {
namespace {

std::array<HWND, static_cast<std::size_t>(SecondaryWindow::Count)> g_open{};
int g_depth = 0;
// The modal windows open now, innermost last: a new one is owned by the innermost.
std::array<HWND, 8> g_stack{};
int g_stackSize = 0;

bool KeyForModal(HWND modal, const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    if (msg.hwnd != modal && !IsChild(modal, msg.hwnd)) return false;
    return SendMessageW(modal, kModalKeyMessage, msg.wParam, reinterpret_cast<LPARAM>(msg.hwnd)) !=
           FALSE;
}

}  // namespace

HWND OpenSecondaryWindow(SecondaryWindow which) noexcept {
    if (which == SecondaryWindow::Count) return nullptr;
    const HWND w = g_open[static_cast<std::size_t>(which)];
    return IsWindow(w) ? w : nullptr;
}

void RegisterSecondaryWindow(SecondaryWindow which, HWND window) noexcept {
    if (which != SecondaryWindow::Count) g_open[static_cast<std::size_t>(which)] = window;
}

void CloseSecondaryWindow(SecondaryWindow which) noexcept {
    if (const HWND w = OpenSecondaryWindow(which)) SendMessageW(w, WM_CLOSE, 0, 0);
}

void CloseAllSecondaryWindows() noexcept {
    // Innermost first: a window opened from another closes before its opener.
    for (SecondaryWindow w :
         {SecondaryWindow::Language, SecondaryWindow::Personal, SecondaryWindow::About,
          SecondaryWindow::Preferences, SecondaryWindow::Splash})
        CloseSecondaryWindow(w);
}

int ModalDepth() noexcept {
    return g_depth;
}

void RunModal(SecondaryWindow which, HWND owner, const std::function<HWND(HWND)>& create) {
    if (const HWND open = OpenSecondaryWindow(which)) {
        ShowWindow(open, SW_SHOW);
        SetForegroundWindow(open);
        return;
    }
    // Opened while another modal window is open: that one is the owner, and it is disabled.
    for (int i = g_stackSize - 1; i >= 0; --i)
        if (IsWindow(g_stack[static_cast<std::size_t>(i)])) {
            owner = g_stack[static_cast<std::size_t>(i)];
            break;
        }
    const HWND window = create(owner);
    if (!window) return;
    RegisterSecondaryWindow(which, window);
    Guarded(window, [&] { SetTopmost("Enabled", window); });

    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    if (g_stackSize < static_cast<int>(g_stack.size()))
        g_stack[static_cast<std::size_t>(g_stackSize++)] = window;
    ++g_depth;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);

    bool quit = false;
    WPARAM quitCode = 0;
    MSG msg{};
    while (IsWindow(window)) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        if (got == -1) break;
        if (KeyForModal(window, msg)) continue;
        if (IsDialogMessageW(window, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }

    --g_depth;
    for (int i = 0; i < g_stackSize; ++i)
        if (g_stack[static_cast<std::size_t>(i)] == window) {
            for (int j = i; j + 1 < g_stackSize; ++j)
                g_stack[static_cast<std::size_t>(j)] = g_stack[static_cast<std::size_t>(j + 1)];
            --g_stackSize;
            break;
        }
    if (OpenSecondaryWindow(which) == window || !IsWindow(window))
        RegisterSecondaryWindow(which, nullptr);
    // The owner is enabled again before anything else gets the activation.
    if (ownerWasEnabled && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
        if (!quit) SetForegroundWindow(owner);
    }
    if (IsWindow(window)) DestroyWindow(window);  // a WM_QUIT ended the loop
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

}  // namespace vx::win
