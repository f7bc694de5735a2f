#include "modal_window.h"

#include <array>

#include "error_box.h"
#include "modal_loops.h"
#include "topmost.h"

namespace vx::win {
namespace {

std::array<HWND, static_cast<std::size_t>(SecondaryWindow::Count)> g_open{};
// The modal windows open now, innermost last: a new one is owned by the innermost.
struct ModalEntry {
    HWND window = nullptr;
    HWND owner = nullptr;
    bool holdsOwner = false;  // RunModal holds the owner disabled and has not let go yet
};
std::array<ModalEntry, 8> g_stack{};
int g_stackSize = 0;

ModalEntry* EntryOf(HWND window) noexcept {
    for (int i = 0; i < g_stackSize; ++i)
        if (g_stack[static_cast<std::size_t>(i)].window == window)
            return &g_stack[static_cast<std::size_t>(i)];
    return nullptr;
}

}  // namespace

HWND InnermostModalWindow(HWND fallback) noexcept {
    for (int i = g_stackSize - 1; i >= 0; --i) {
        const HWND w = g_stack[static_cast<std::size_t>(i)].window;
        if (!IsWindow(w)) continue;
        if (IsWindowEnabled(w)) return w;
        const HWND popup = GetLastActivePopup(w);
        if (popup && popup != w && IsWindowEnabled(popup) && IsWindowVisible(popup)) return popup;
    }
    return fallback;
}

void ForegroundForInput(HWND window) noexcept {
    SetForegroundWindow(InnermostModalWindow(window));
}

namespace {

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

void GiveBackOwner(HWND window) noexcept {
    ModalEntry* entry = EntryOf(window);
    if (!entry || !entry->holdsOwner) return;
    entry->holdsOwner = false;
    ReleaseDisabled(entry->owner);
}

void RunModal(SecondaryWindow which, HWND owner, const std::function<HWND(HWND)>& create) {
    if (const HWND open = OpenSecondaryWindow(which)) {
        // Brought forward disabled, the requested window would hide the one it waits for.
        ShowWindow(open, SW_SHOW);
        const HWND front = InnermostModalWindow(open);
        if (front != open) ShowWindow(front, SW_SHOW);
        SetForegroundWindow(front);
        return;
    }
    // Opened while another modal window is open: that one is the owner, and it is disabled.
    for (int i = g_stackSize - 1; i >= 0; --i)
        if (IsWindow(g_stack[static_cast<std::size_t>(i)].window)) {
            owner = g_stack[static_cast<std::size_t>(i)].window;
            break;
        }
    const HWND window = create(owner);
    if (!window) return;
    RegisterSecondaryWindow(which, window);
    Guarded(window, [&] { SetTopmost("Enabled", window); });

    HoldDisabled(owner);
    bool listed = false;
    if (g_stackSize < static_cast<int>(g_stack.size())) {
        g_stack[static_cast<std::size_t>(g_stackSize++)] = ModalEntry{window, owner, true};
        listed = true;
    }
    EnterModalLoop();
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

    // Only what this call changed is put back: a hold let go already by the window's close
    // (GiveBackOwner) is not let go twice, and an owner something else disabled stays so.
    bool releaseOwner = true;
    for (int i = 0; i < g_stackSize; ++i)
        if (g_stack[static_cast<std::size_t>(i)].window == window) {
            if (listed) releaseOwner = g_stack[static_cast<std::size_t>(i)].holdsOwner;
            for (int j = i; j + 1 < g_stackSize; ++j)
                g_stack[static_cast<std::size_t>(j)] = g_stack[static_cast<std::size_t>(j + 1)];
            --g_stackSize;
            break;
        }
    if (OpenSecondaryWindow(which) == window || !IsWindow(window))
        RegisterSecondaryWindow(which, nullptr);
    // The owner is enabled again before anything else gets the activation.
    if (releaseOwner) ReleaseDisabled(owner);
    if (owner && !quit && IsWindow(owner) && IsWindowEnabled(owner)) SetForegroundWindow(owner);
    if (IsWindow(window)) DestroyWindow(window);  // a WM_QUIT ended the loop
    LeaveModalLoop();
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

}  // namespace vx::win
