#include "keyboard_hook.h"

#include <wtsapi32.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>

#include "app_error.h"
#include "hook_watchdog.h"
#include "keyboard_pipeline.h"
#include "registry.h"
#include "win_util.h"

namespace vx::win {
namespace {

constexpr wchar_t kOutputWindowClass[] = L"VexaglyphKeyOutput";
constexpr UINT kDrainMessage = WM_APP + 1;
constexpr UINT kClipboardMessage = WM_APP + 2;
constexpr UINT_PTR kDrainTimer = 1;
constexpr UINT_PTR kJudgeTimer = 2;      // one-shot: a key the hook has not seen is judged
constexpr UINT_PTR kClipboardTimer = 3;  // while a clipboard read is under way
constexpr UINT_PTR kQuietTimer = 4;      // one-shot: the hook has seen nothing for a while
// How long the hook must see nothing before the system's other road is opened again.
constexpr UINT kQuietAfterMs = 600;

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
    std::unique_ptr<ClipboardWorker> clipboard;
    std::unique_ptr<KeyPipeline> pipeline;
    HookWatchdog watchdog;
    bool rawInput = false;  // the system reports keys to the output window as raw input
    unsigned reinstalls = 0;
    OwnedHook hook;
};

std::unique_ptr<HookState> g_state;
void HookIsBusy(HookState& state) noexcept;
KeyHookObserver g_observer = nullptr;

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) noexcept {
    HookState* state = g_state.get();
    if (code == HC_ACTION && state && state->pipeline) {
        LARGE_INTEGER start{};
        if (g_observer) QueryPerformanceCounter(&start);
        const auto* raw = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        state->watchdog.HookSawKey(raw->vkCode, (raw->flags & LLKHF_UP) != 0, GetTickCount());
        HookIsBusy(*state);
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

// The new hook goes in before the old handle is let go: should the old hook still be alive, no
// key slips through between the two.
void ReinstallHook(HookState& state) noexcept {
    const HHOOK fresh = SetHook(state.instance);
    const DWORD error = fresh ? 0 : GetLastError();
    if (fresh) {
        state.hook.Reset(fresh);
        ++state.reinstalls;
        state.pipeline->HookReinstalled();
    }
    if (state.watchdog.Reinstalled(fresh != nullptr))
        state.client->PostError(kErrKeyboardHook,
                                "The keyboard hook could not be installed again (error " +
                                    std::to_string(error) + ").");
}

void Act(HookState& state, HookWatchdog::Action action) noexcept {
    if (action == HookWatchdog::Action::Judge)
        SetTimer(state.outputWindow.Get(), kJudgeTimer, HookWatchdog::kJudgeAfter, nullptr);
    if (action == HookWatchdog::Action::Reinstall) ReinstallHook(state);
}

// Every key the system sees reaches the output window as raw input, also while another window
// has the focus; a key the hook did not see means the hook may be gone.
void OnRawInput(HookState& state, HRAWINPUT input) noexcept {
    RAWINPUTHEADER header{};
    UINT size = sizeof header;
    if (GetRawInputData(input, RID_HEADER, &header, &size, sizeof(RAWINPUTHEADER)) ==
            static_cast<UINT>(-1) ||
        header.dwType != RIM_TYPEKEYBOARD)
        return;
    RAWINPUT data{};
    size = sizeof data;
    if (GetRawInputData(input, RID_INPUT, &data, &size, sizeof(RAWINPUTHEADER)) ==
        static_cast<UINT>(-1))
        return;
    const RAWKEYBOARD& k = data.data.keyboard;
    if (k.VKey == 0 || k.VKey == 0xFF) return;  // a fake key the system adds to some sequences
    Act(state, state.watchdog.SystemSawKey(k.VKey, (k.Flags & RI_KEY_BREAK) != 0, GetTickCount()));
}

void UnregisterRawKeyboard() noexcept;
bool RegisterRawKeyboard(HWND window) noexcept;

// While the hook sees keys it is plainly alive: the other road is closed (under Wine a flood of
// raw input beside a busy hook holds up every key), and opened again once the hook has seen
// nothing for kQuietAfterMs. A hook gone while someone types is noticed that long after its last
// key; one gone while nobody types, at the first key. The quiet timer is one-shot: nothing runs
// while nobody types.
void HookIsBusy(HookState& state) noexcept {
    if (state.rawInput) {
        UnregisterRawKeyboard();
        state.rawInput = false;
    }
    SetTimer(state.outputWindow.Get(), kQuietTimer, kQuietAfterMs, nullptr);
}

// The keyboard as raw input for the output window (a sink: reported whichever window has the
// focus). Where the system has none, the watchdog has nothing to go by and stays quiet.
bool RegisterRawKeyboard(HWND window) noexcept {
    RAWINPUTDEVICE device{};
    device.usUsagePage = 0x01;  // generic desktop
    device.usUsage = 0x06;      // keyboard
    device.dwFlags = RIDEV_INPUTSINK;
    device.hwndTarget = window;
    return RegisterRawInputDevices(&device, 1, sizeof device) != FALSE;
}

void UnregisterRawKeyboard() noexcept {
    RAWINPUTDEVICE device{};
    device.usUsagePage = 0x01;
    device.usUsage = 0x06;
    device.dwFlags = RIDEV_REMOVE;
    RegisterRawInputDevices(&device, 1, sizeof device);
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
    if (msg == kClipboardMessage || (msg == WM_TIMER && wParam == kClipboardTimer)) {
        if (state && state->clipboard)
            for (const ClipboardAnswer& a : state->clipboard->Collect(msg == WM_TIMER))
                state->pipeline->ClipboardAnswered(a);
        return 0;
    }
    if (msg == WM_INPUT) {
        if (state) OnRawInput(*state, reinterpret_cast<HRAWINPUT>(lParam));
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    if (msg == WM_TIMER && wParam == kQuietTimer) {
        KillTimer(hwnd, kQuietTimer);
        if (state && !state->rawInput) state->rawInput = RegisterRawKeyboard(hwnd);
        return 0;
    }
    if (msg == WM_TIMER && wParam == kJudgeTimer) {
        KillTimer(hwnd, kJudgeTimer);
        if (state) Act(*state, state->watchdog.Judge(GetTickCount()));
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

std::uint32_t TickNow() {
    return GetTickCount();
}

// How long the system waits for a hook callback before it lets the key pass without it. Wine
// waits 2 s whatever the registry says. Windows takes LowLevelHooksTimeout (milliseconds; 300
// when it is not set, at most 1000 since Windows 10 1709).
std::uint32_t SystemHookTimeout() noexcept {
    if (const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        ntdll && GetProcAddress(ntdll, "wine_get_version"))
        return 2000;
    std::uint32_t timeout = 300;
    try {
        const RegistryValue value =
            RegistryKey(HKEY_CURRENT_USER, L"Control Panel\\Desktop").Read(L"LowLevelHooksTimeout");
        if (const auto number = RegistryDword(value); number && *number > 0)
            timeout = *number;
        else if (const auto text = RegistryText(value); text && _wtoi(text->c_str()) > 0)
            timeout = static_cast<std::uint32_t>(_wtoi(text->c_str()));
    } catch (const std::exception&) {
        // No memory for the value: the system's default.
    }
    return std::min<std::uint32_t>(timeout, 1000);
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
    try {
        state->clipboard =
            std::make_unique<ClipboardWorker>(window, kClipboardMessage, kClipboardTimer);
    } catch (const std::exception&) {
        return false;
    }
    ClipboardWorker* clipboard = state->clipboard.get();
    state->pipeline = std::make_unique<KeyPipeline>(
        client, SendToSystem, [window](bool afterChunk) { RequestDrain(window, afterChunk); },
        AsyncKeyDown, [clipboard](std::uint64_t ticket) { clipboard->Request(ticket); }, TickNow,
        SystemHookTimeout());
    g_state = std::move(state);
    // The callback may run as soon as the hook exists, so the state is in place first.
    g_state->hook.Reset(SetHook(instance));
    if (!g_state->hook) {
        g_state.reset();  // no message and no retry: the program runs on untransformed
        return false;
    }
    g_state->session.Register(window);
    g_state->rawInput = RegisterRawKeyboard(window);
    return true;
}

bool IsKeyboardHooked() noexcept {
    return g_state != nullptr;
}

void RemoveKeyboardHook() noexcept {
    if (g_state && g_state->rawInput) UnregisterRawKeyboard();
    g_state.reset();
}

void StopKeyOutput() noexcept {
    if (g_state) g_state->pipeline->StopOutput();
}

std::uint64_t LateKeyCount() noexcept {
    return g_state ? g_state->pipeline->LateKeys() : 0;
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

}  // namespace vx::win
