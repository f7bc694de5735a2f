#include "foreground_watcher.h"

#include <vector>

#include "keyboard_hook.h"

namespace vx::win {
namespace {

// Where the calls go: a WinEvent procedure and a timer procedure have no context of their own.
// Touched on the windows' thread only (Start, Stop, SetNeeded and the calls all run there).
struct Watch {
    HWINEVENTHOOK foreground = nullptr, restored = nullptr, desktop = nullptr;
    HWND window = nullptr;
    UINT message = 0;
    HWND front = nullptr;        // the window in front as last told
    bool systemReports = false;  // an EVENT_SYSTEM_FOREGROUND has come
    bool polling = false;
};
Watch g_watch;

constexpr UINT_PTR kPollTimer = 0x5647;  // on the watched window, beside its own timers
constexpr UINT kPollMs = 200;

void Tell() noexcept {
    g_watch.front = GetForegroundWindow();
    PostMessageW(g_watch.window, g_watch.message, 0, 0);
}

void StopPolling() noexcept {
    if (g_watch.polling) KillTimer(g_watch.window, kPollTimer);
    g_watch.polling = false;
}

// Only a post here: the decision is made when the window takes the message, under its guard, and
// it asks for the window in front then (a queued call may be stale).
void CALLBACK OnWinEvent(HWINEVENTHOOK hook, DWORD event, HWND, LONG, LONG, DWORD, DWORD) noexcept {
    if (!g_watch.window) return;
    if (hook == g_watch.foreground && event == EVENT_SYSTEM_FOREGROUND) {
        g_watch.systemReports = true;
        StopPolling();
        Tell();
    } else if (hook == g_watch.desktop && event == EVENT_SYSTEM_DESKTOPSWITCH) {
        // The secure desktop (Ctrl+Alt+Del, a UAC prompt) had the keyboard, or has it now: the
        // keyboard's hook saw none of those keys.
        KeyEventsMayBeHidden(ModifierReset::DesktopSwitched);
    } else if (hook == g_watch.restored && event == EVENT_SYSTEM_MINIMIZEEND) {
        // A window restored from the taskbar comes to the front without the foreground event
        // on some systems.
        Tell();
    }
}

void CALLBACK OnPoll(HWND, UINT, UINT_PTR, DWORD) noexcept {
    if (g_watch.window && GetForegroundWindow() != g_watch.front) Tell();
}

}  // namespace

bool ForegroundWatcher::Start(HWND window, UINT message) {
    Stop();
    if (g_watch.window) return false;  // another watcher has the hooks
    constexpr DWORD kFlags = WINEVENT_OUTOFCONTEXT;
    foreground_.Reset(SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                      OnWinEvent, 0, 0, kFlags));
    if (!foreground_) return false;
    restored_.Reset(SetWinEventHook(EVENT_SYSTEM_MINIMIZEEND, EVENT_SYSTEM_MINIMIZEEND, nullptr,
                                    OnWinEvent, 0, 0, kFlags));
    desktop_.Reset(SetWinEventHook(EVENT_SYSTEM_DESKTOPSWITCH, EVENT_SYSTEM_DESKTOPSWITCH, nullptr,
                                   OnWinEvent, 0, 0, kFlags));
    g_watch = Watch{};
    g_watch.foreground = foreground_.Get();
    g_watch.restored = restored_.Get();
    g_watch.desktop = desktop_.Get();
    g_watch.window = window;
    g_watch.message = message;
    g_watch.front = GetForegroundWindow();
    return true;
}

void ForegroundWatcher::Stop() noexcept {
    if (!foreground_) return;
    StopPolling();
    foreground_.Reset();
    restored_.Reset();
    desktop_.Reset();
    g_watch = Watch{};
}

void ForegroundWatcher::SetNeeded(bool needed) noexcept {
    if (!foreground_) return;
    if (!needed || g_watch.systemReports) {
        StopPolling();
        return;
    }
    if (!g_watch.polling)
        g_watch.polling = SetTimer(g_watch.window, kPollTimer, kPollMs, OnPoll) != 0;
}

std::string ProgramOfWindow(HWND window) {
    DWORD pid = 0;
    if (!window || !GetWindowThreadProcessId(window, &pid) || pid == 0) return {};
    // The limited query is granted for most processes, those of other users and higher rights
    // included; it reads the system's record of the process and involves the program in nothing.
    const OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return {};
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        DWORD size = static_cast<DWORD>(path.size());
        if (QueryFullProcessImageNameW(process.Get(), 0, path.data(), &size))
            return Narrow(std::wstring_view(path.data(), size));
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

}  // namespace vx::win
