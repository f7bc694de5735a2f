#include "keyboard_hook.h"

#include <wtsapi32.h>

#include <memory>

#include "app_error.h"
#include "hook_watchdog.h"
#include "keyboard_pipeline.h"
#include "win_util.h"

namespace vx::win {
namespace {

constexpr wchar_t kOutputWindowClass[] = L"VexaglyphKeyOutput";
constexpr UINT kDrainMessage = WM_APP + 1;
constexpr UINT_PTR kDrainTimer = 1;
constexpr UINT_PTR kWatchTimer = 2;
constexpr UINT_PTR kProbeTimer = 3;  // one-shot: judges a probe without waiting for the next tick

// The watchdog's probe: the release of a key no layout assigns, marked as ours. Only this hook
// swallows it; should the hook be gone, a window receives a key-up it ignores.
constexpr WORD kProbeKey = 0xE8;
constexpr ULONG_PTR kProbeMark = 0x56584850;

// Session notifications (unlock) for the output window, for as long as the hook lives.
class SessionNotifications {
  public:
    SessionNotifications() = default;
    SessionNotifications(const SessionNotifications&) = delete;
    SessionNotifications& operator=(const SessionNotifications&) = delete;
    ~SessionNotifications() {
        if (window_) WTSUnRegisterSessionNotification(window_);
    }
    void Register(HWND window) noexcept {
        if (WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION)) window_ = window;
    }

  private:
    HWND window_ = nullptr;
};

// Everything the installed hook owns. The hook goes first when this is destroyed (members are
// destroyed in reverse order), so no callback ever sees a half-dismantled state.
struct HookState {
    HINSTANCE instance = nullptr;
    KeyHookClient* client = nullptr;
    OwnedWindow outputWindow;  // receives kDrainMessage and the watchdog's timer and wake-ups
    SessionNotifications session;
    std::unique_ptr<KeyPipeline> pipeline;
    HookWatchdog watchdog{GetTickCount()};
    unsigned reinstalls = 0;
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
        state->watchdog.HookSawEvent(GetTickCount());
        if ((raw->flags & LLKHF_INJECTED) && raw->dwExtraInfo == kProbeMark) return 1;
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

HHOOK SetHook(HINSTANCE instance) noexcept {
    return SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardHookProc, instance, 0);
}

// The new hook goes in before the old handle is let go: should the old hook still be alive (the
// probe may have been lost on its way), no key slips through between the two.
void ReinstallHook(HookState& state) noexcept {
    const HHOOK fresh = SetHook(state.instance);
    const DWORD error = fresh ? 0 : GetLastError();
    if (fresh) {
        state.hook.Reset(fresh);
        ++state.reinstalls;
    }
    if (state.watchdog.Reinstalled(fresh != nullptr, GetTickCount()))
        state.client->PostError(kErrKeyboardHook,
                                "The keyboard hook could not be installed again (error " +
                                    std::to_string(error) + ").");
}

void SendProbe(HookState& state) noexcept {
    INPUT probe{};
    probe.type = INPUT_KEYBOARD;
    probe.ki.wVk = kProbeKey;
    probe.ki.dwFlags = KEYEVENTF_KEYUP;
    probe.ki.dwExtraInfo = kProbeMark;
    // Marked as sent first: where the system delivers it inside SendInput (Wine) the hook has
    // seen it before the call returns.
    state.watchdog.ProbeSent(GetTickCount());
    SendInput(1, &probe, sizeof probe);
    SetTimer(state.outputWindow.Get(), kProbeTimer, HookWatchdog::kProbeWait + 20, nullptr);
}

void Act(HookState& state, HookWatchdog::Action action) noexcept {
    if (action == HookWatchdog::Action::Probe) SendProbe(state);
    if (action == HookWatchdog::Action::Reinstall) ReinstallHook(state);
}

// The watchdog's periodic check: two numbers compared while nothing happens.
void CheckHook(HookState& state) noexcept {
    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    if (!GetLastInputInfo(&info)) return;
    Act(state, state.watchdog.Check(info.dwTime, GetTickCount()));
}

// Typing happens here, a chunk per message, after the hook callback has returned. The watchdog
// lives here too.
LRESULT CALLBACK OutputWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    HookState* state = g_state.get();
    if (msg == kDrainMessage || (msg == WM_TIMER && wParam == kDrainTimer)) {
        if (msg == WM_TIMER) KillTimer(hwnd, kDrainTimer);
        if (state && state->pipeline) state->pipeline->DrainOutput();
        return 0;
    }
    if (msg == WM_TIMER && (wParam == kWatchTimer || wParam == kProbeTimer)) {
        if (wParam == kProbeTimer) KillTimer(hwnd, kProbeTimer);
        if (state) CheckHook(*state);
        return 0;
    }
    if (msg == WM_WTSSESSION_CHANGE && wParam == WTS_SESSION_UNLOCK) {
        if (state) Act(*state, state->watchdog.Wake());
        return 0;
    }
    if (msg == WM_POWERBROADCAST &&
        (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND)) {
        if (state) Act(*state, state->watchdog.Wake());
        return TRUE;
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
    if (!RegisterHiddenWindowClass(instance, kOutputWindowClass, OutputWindowProc)) return nullptr;
    // A hidden top-level window, since only those receive the resume broadcast. Where none can
    // be made (Wine without a display), a message-only window does the rest of the work.
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kOutputWindowClass, L"", WS_POPUP, 0, 0, 0, 0,
                                  nullptr, nullptr, instance, nullptr);
    if (window) return window;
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
    state->instance = instance;
    state->client = &client;
    state->outputWindow.Reset(CreateOutputWindow(instance));
    if (!state->outputWindow) return false;
    const HWND window = state->outputWindow.Get();
    state->pipeline = std::make_unique<KeyPipeline>(
        client, SendToSystem, [window](bool afterChunk) { RequestDrain(window, afterChunk); },
        AsyncKeyDown, window);
    g_state = std::move(state);
    // The callback may run as soon as the hook exists, so the state is in place first.
    g_state->hook.Reset(SetHook(instance));
    if (!g_state->hook) {
        g_state.reset();  // no message and no retry: the program runs on untransformed
        return false;
    }
    g_state->watchdog = HookWatchdog(GetTickCount());
    g_state->session.Register(window);
    SetTimer(window, kWatchTimer, HookWatchdog::kCheckPeriod, nullptr);
    return true;
}

bool IsKeyboardHooked() noexcept {
    return g_state != nullptr;
}

void RemoveKeyboardHook() noexcept {
    g_state.reset();
}

void TakeKeyboardHookAway() noexcept {
    if (g_state && g_state->hook) UnhookWindowsHookEx(g_state->hook.Get());
}

unsigned KeyboardHookReinstalls() noexcept {
    return g_state ? g_state->reinstalls : 0;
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
