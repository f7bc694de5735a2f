#include "keyboard_hook.h"

#include <memory>

#include "app_error.h"
#include "keyboard_pipeline.h"
#include "win_util.h"

namespace vx::win {
namespace {

constexpr wchar_t kOutputWindowClass[] = L"VexaglyphKeyOutput";
constexpr UINT kDrainMessage = WM_APP + 1;
constexpr UINT_PTR kDrainTimer = 1;

// Everything the installed hook owns. The hook goes first when this is destroyed (members are
// destroyed in reverse order), so no callback ever sees a half-dismantled state.
struct HookState {
    OwnedWindow outputWindow;  // message-only: receives kDrainMessage
    std::unique_ptr<KeyPipeline> pipeline;
    OwnedHook hook;
};

std::unique_ptr<HookState> g_state;
KeyHookObserver g_observer = nullptr;

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) noexcept {
    HookState* state = g_state.get();
    if (code == HC_ACTION && state && state->pipeline) {
        LARGE_INTEGER start{};
        if (g_observer) QueryPerformanceCounter(&start);
        const auto* raw = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        const KeyEvent event{raw->vkCode, raw->scanCode, raw->flags, raw->time,
                             static_cast<std::uintptr_t>(raw->dwExtraInfo)};
        const bool consumed = state->pipeline->OnKeyEvent(event);
        if (g_observer) {
            LARGE_INTEGER end{};
            QueryPerformanceCounter(&end);
            g_observer(event, consumed, end.QuadPart - start.QuadPart);
        }
        if (consumed) return 1;
    }
    return CallNextHookEx(state ? state->hook.Get() : nullptr, code, wParam, lParam);
}

// Typing happens here, a chunk per message, after the hook callback has returned.
LRESULT CALLBACK OutputWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    if (msg == kDrainMessage || (msg == WM_TIMER && wParam == kDrainTimer)) {
        if (msg == WM_TIMER) KillTimer(hwnd, kDrainTimer);
        if (g_state && g_state->pipeline) g_state->pipeline->DrainOutput();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Asks for the next chunk. New output starts at once with a posted message. A posted message
// comes before this thread's own input, painting and timers, so between chunks, while any of
// those wait, the next chunk goes on a timer instead: the program's windows stay alive during a
// long output (they may even be its target). GetQueueStatus resets
// the queue's "new message" bits; the program's loops use GetMessage, which does not read them.
void RequestDrain(HWND window, bool afterChunk) {
    if (afterChunk && HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT | QS_TIMER)) != 0 &&
        SetTimer(window, kDrainTimer, USER_TIMER_MINIMUM, nullptr))
        return;
    if (!PostMessageW(window, kDrainMessage, 0, 0))
        throw AppError(kErrKeyboardOutput, "The keystroke output could not be scheduled.");
}

HWND CreateOutputWindow(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = OutputWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kOutputWindowClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
    return CreateWindowExW(0, kOutputWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           instance, nullptr);
}

UINT SendToSystem(std::span<INPUT> inputs) {
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

bool AsyncKeyDown(int vk) {
    return GetAsyncKeyState(vk) < 0;
}

}  // namespace

bool InstallKeyboardHook(HINSTANCE instance, KeyHookClient& client) {
    if (g_state) return true;  // installed once
    auto state = std::make_unique<HookState>();
    state->outputWindow.Reset(CreateOutputWindow(instance));
    if (!state->outputWindow) return false;
    const HWND window = state->outputWindow.Get();
    state->pipeline = std::make_unique<KeyPipeline>(
        client, SendToSystem, [window](bool afterChunk) { RequestDrain(window, afterChunk); },
        AsyncKeyDown, window);
    g_state = std::move(state);
    // The callback may run as soon as the hook exists, so the state is in place first.
    g_state->hook.Reset(SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardHookProc, instance, 0));
    if (!g_state->hook) {
        g_state.reset();  // no message and no retry: the program runs on untransformed
        return false;
    }
    return true;
}

bool IsKeyboardHooked() noexcept {
    return g_state != nullptr;
}

void RemoveKeyboardHook() noexcept {
    g_state.reset();
}

void SetKeyHookObserver(KeyHookObserver observer) noexcept {
    g_observer = observer;
}

bool IsKeyOutputBusy() noexcept {
    return g_state && g_state->pipeline->Output().Busy();
}

void SetTopmost(const std::string& state, HWND window) {
    HWND after = nullptr;
    if (state == "Enabled")
        after = HWND_TOPMOST;
    else if (state == "Disabled")
        after = HWND_NOTOPMOST;
    else
        return;
    if (!SetWindowPos(window, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE))
        throw AppError(kErrWindowPlacement, "The window could not be placed (error " +
                                                std::to_string(GetLastError()) + ").");
}

}  // namespace vx::win
