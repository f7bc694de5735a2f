#include "hook_watchdog_host.h"

#include <wtsapi32.h>

#include <mutex>
#include <utility>

#include "hook_watchdog.h"
#include "keyboard_hook.h"
#include "win_util.h"

namespace vx::win {

struct HookWatchdogHost::Shared {
    std::mutex lock;
    HookWatchdog watchdog;
    std::function<void()> reinstall;
    HINSTANCE instance = nullptr;
    HANDLE ready = nullptr;
    HANDLE thread = nullptr;
    HWND window = nullptr;  // the thread's own, set before `ready`
    bool started = false;
};

namespace {

constexpr wchar_t kWatchWindowClass[] = L"VexaglyphHookWatch";
constexpr UINT kQuitMessage = WM_APP + 1;
constexpr UINT_PTR kJudgeTimer = 1;  // one-shot: a key the hook has not seen is judged
constexpr DWORD kStopWaitMs = 500;

thread_local HookWatchdogHost::Shared* t_shared = nullptr;

void Act(HookWatchdogHost::Shared& s, HWND window, HookWatchdog::Action action) noexcept {
    if (action == HookWatchdog::Action::Judge)
        SetTimer(window, kJudgeTimer, HookWatchdog::kJudgeAfter, nullptr);
    if (action != HookWatchdog::Action::Reinstall) return;
    try {
        std::function<void()> reinstall;
        {
            const std::lock_guard<std::mutex> hold(s.lock);
            reinstall = s.reinstall;
        }
        if (reinstall) reinstall();
    } catch (...) {
    }
}

// Every key the system sees reaches this window as raw input, also while another window has the
// focus; a key the hook did not see means the hook may be gone.
void OnRawInput(HookWatchdogHost::Shared& s, HWND window, HRAWINPUT input) noexcept {
    RAWINPUT data{};
    UINT size = sizeof data;
    if (GetRawInputData(input, RID_INPUT, &data, &size, sizeof(RAWINPUTHEADER)) ==
            static_cast<UINT>(-1) ||
        data.header.dwType != RIM_TYPEKEYBOARD)
        return;
    const RAWKEYBOARD& k = data.data.keyboard;
    if (k.VKey == 0 || k.VKey == 0xFF) return;  // a fake key the system adds to some sequences
    HookWatchdog::Action action;
    {
        const std::lock_guard<std::mutex> hold(s.lock);
        action = s.watchdog.SystemSawKey(k.VKey, (k.Flags & RI_KEY_BREAK) != 0, GetTickCount());
    }
    Act(s, window, action);
}

LRESULT CALLBACK WatchWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    HookWatchdogHost::Shared* s = t_shared;
    if (!s) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_INPUT:
            OnRawInput(*s, hwnd, reinterpret_cast<HRAWINPUT>(lParam));
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        case WM_TIMER:
            if (wParam == kJudgeTimer) {
                KillTimer(hwnd, kJudgeTimer);
                HookWatchdog::Action action;
                {
                    const std::lock_guard<std::mutex> hold(s->lock);
                    action = s->watchdog.Judge(GetTickCount());
                }
                Act(*s, hwnd, action);
            }
            return 0;
        case WM_WTSSESSION_CHANGE:
            // The lock screen and a session taken over elsewhere had the keyboard meanwhile.
            if (wParam == WTS_SESSION_UNLOCK) KeyEventsMayBeHidden(ModifierReset::SessionUnlocked);
            if (wParam == WTS_CONSOLE_CONNECT || wParam == WTS_REMOTE_CONNECT)
                KeyEventsMayBeHidden(ModifierReset::DesktopSwitched);
            if (wParam == WTS_SESSION_UNLOCK) Act(*s, hwnd, HookWatchdog::Action::Reinstall);
            return 0;
        case WM_POWERBROADCAST:
            if (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) {
                KeyEventsMayBeHidden(ModifierReset::Resumed);
                Act(*s, hwnd, HookWatchdog::Action::Reinstall);
            }
            return TRUE;
        case kQuitMessage:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// A hidden top-level window, since only those receive the resume broadcast. Where none can be
// made (Wine without a display), a message-only window does the rest of the work.
HWND CreateWatchWindow(HINSTANCE instance) noexcept {
    if (!RegisterHiddenWindowClass(instance, kWatchWindowClass, WatchWindowProc)) return nullptr;
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kWatchWindowClass, L"", WS_POPUP, 0, 0, 0, 0,
                                  nullptr, nullptr, instance, nullptr);
    if (window) return window;
    return CreateWindowExW(0, kWatchWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           instance, nullptr);
}

DWORD WINAPI WatchMain(void* arg) noexcept {
    const std::unique_ptr<std::shared_ptr<HookWatchdogHost::Shared>> owned(
        static_cast<std::shared_ptr<HookWatchdogHost::Shared>*>(arg));
    HookWatchdogHost::Shared& s = **owned;
    t_shared = &s;
    const HWND window = CreateWatchWindow(s.instance);
    bool session = false;
    if (window) {
        // The keyboard as raw input for this window (a sink: reported whichever window has the
        // focus). Where the system has none, the watchdog has nothing to go by and stays quiet.
        RAWINPUTDEVICE device{};
        device.usUsagePage = 0x01;  // generic desktop
        device.usUsage = 0x06;      // keyboard
        device.dwFlags = RIDEV_INPUTSINK;
        device.hwndTarget = window;
        RegisterRawInputDevices(&device, 1, sizeof device);
        session = WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION) != FALSE;
    }
    s.window = window;
    s.started = window != nullptr;
    SetEvent(s.ready);
    if (!window) return 1;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    RAWINPUTDEVICE device{};
    device.usUsagePage = 0x01;
    device.usUsage = 0x06;
    device.dwFlags = RIDEV_REMOVE;
    RegisterRawInputDevices(&device, 1, sizeof device);
    if (session) WTSUnRegisterSessionNotification(window);
    DestroyWindow(window);
    t_shared = nullptr;
    return 0;
}

}  // namespace

HookWatchdogHost::HookWatchdogHost(std::shared_ptr<Shared> shared) noexcept
    : shared_(std::move(shared)) {}

std::unique_ptr<HookWatchdogHost> HookWatchdogHost::Start(HINSTANCE instance,
                                                          std::function<void()> reinstall) {
    auto shared = std::make_shared<Shared>();
    shared->instance = instance;
    shared->reinstall = std::move(reinstall);
    shared->ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!shared->ready) return nullptr;
    auto* ref = new std::shared_ptr<Shared>(shared);
    shared->thread = CreateThread(nullptr, 0, WatchMain, ref, 0, nullptr);
    if (!shared->thread) {
        delete ref;
        CloseHandle(shared->ready);
        return nullptr;
    }
    WaitForSingleObject(shared->ready, INFINITE);
    if (!shared->started) {
        WaitForSingleObject(shared->thread, kStopWaitMs);
        CloseHandle(shared->thread);
        CloseHandle(shared->ready);
        return nullptr;
    }
    return std::unique_ptr<HookWatchdogHost>(new HookWatchdogHost(std::move(shared)));
}

// The thread is told to end and waited for a moment; it holds its own reference to what it uses.
HookWatchdogHost::~HookWatchdogHost() {
    {
        const std::lock_guard<std::mutex> hold(shared_->lock);
        shared_->reinstall = nullptr;
    }
    PostMessageW(shared_->window, kQuitMessage, 0, 0);
    WaitForSingleObject(shared_->thread, kStopWaitMs);
    CloseHandle(shared_->thread);
    CloseHandle(shared_->ready);
}

void HookWatchdogHost::HookSawKey(std::uint32_t vk, bool up) noexcept {
    const std::lock_guard<std::mutex> hold(shared_->lock);
    try {
        shared_->watchdog.HookSawKey(vk, up, GetTickCount());
    } catch (...) {
    }
}

void HookWatchdogHost::OursSent(std::uint32_t vk, bool up) noexcept {
    const std::lock_guard<std::mutex> hold(shared_->lock);
    try {
        shared_->watchdog.OursSent(vk, up, GetTickCount());
    } catch (...) {
    }
}

bool HookWatchdogHost::Reinstalled(bool ok) noexcept {
    const std::lock_guard<std::mutex> hold(shared_->lock);
    return shared_->watchdog.Reinstalled(ok);
}

}  // namespace vx::win
