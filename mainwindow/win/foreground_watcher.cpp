#include "foreground_watcher.h"

#include <vector>

namespace vx::win {
namespace {

// Where the hook's calls go: a WinEvent procedure has no context of its own. Touched on the
// windows' thread only (Start, Stop and the calls all run there).
HWINEVENTHOOK g_hook = nullptr;
HWND g_window = nullptr;
UINT g_message = 0;

void CALLBACK OnWinEvent(HWINEVENTHOOK hook, DWORD event, HWND, LONG, LONG, DWORD, DWORD) noexcept {
    // Only a post here: the decision is made when the window takes the message, under its
    // guard, and it asks for the window in front then (a queued call may be stale).
    if (hook == g_hook && event == EVENT_SYSTEM_FOREGROUND && g_window)
        PostMessageW(g_window, g_message, 0, 0);
}

}  // namespace

bool ForegroundWatcher::Start(HWND window, UINT message) {
    Stop();
    if (g_hook) return false;  // another watcher has the hook
    g_window = window;
    g_message = message;
    hook_.Reset(SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                OnWinEvent, 0, 0, WINEVENT_OUTOFCONTEXT));
    g_hook = hook_.Get();
    if (!g_hook) g_window = nullptr;
    return g_hook != nullptr;
}

void ForegroundWatcher::Stop() noexcept {
    if (!hook_) return;
    hook_.Reset();
    g_hook = nullptr;
    g_window = nullptr;
}

std::string ProgramOfWindow(HWND window) {
    DWORD pid = 0;
    if (!window || !GetWindowThreadProcessId(window, &pid) || pid == 0) return {};
    // The limited query is granted for most processes, those of other users and higher rights
    // included; it reads the process's own record and involves the program in nothing.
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
