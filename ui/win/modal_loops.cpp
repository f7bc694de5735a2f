#include "modal_loops.h"

#include <utility>
#include <vector>

namespace vx::win {
namespace {

thread_local int t_modalDepth = 0;

struct PendingPost {
    HWND window;
    UINT message;
    WPARAM wp;
};
thread_local std::vector<PendingPost> t_pending;

struct DisabledHold {
    HWND window;
    int count;
    bool wasEnabled;
};
thread_local std::vector<DisabledHold> t_holds;

}  // namespace

int ModalLoopDepth() noexcept {
    return t_modalDepth;
}

void EnterModalLoop() noexcept {
    ++t_modalDepth;
}

void LeaveModalLoop() noexcept {
    if (t_modalDepth > 0) --t_modalDepth;
    if (t_modalDepth > 0 || t_pending.empty()) return;
    const std::vector<PendingPost> posts = std::exchange(t_pending, {});
    for (const PendingPost& p : posts)
        if (IsWindow(p.window)) PostMessageW(p.window, p.message, p.wp, 0);
}

void PostWhenNoModalLoop(HWND window, UINT message, WPARAM wp) noexcept {
    if (t_modalDepth > 0) {
        for (const PendingPost& p : t_pending)
            if (p.window == window && p.message == message && p.wp == wp) return;
        try {
            t_pending.push_back({window, message, wp});
            return;
        } catch (...) {
            // No memory to keep it: posted now rather than lost (every nested loop checks its
            // windows again when it returns).
        }
    }
    PostMessageW(window, message, wp, 0);
}

void HoldDisabled(HWND window) noexcept {
    if (!window) return;
    try {
        std::erase_if(t_holds, [](const DisabledHold& h) { return !IsWindow(h.window); });
        for (DisabledHold& h : t_holds)
            if (h.window == window) {
                ++h.count;
                return;
            }
        t_holds.push_back({window, 1, IsWindowEnabled(window) != FALSE});
    } catch (...) {
        return;  // not listed: never enabled by us
    }
    EnableWindow(window, FALSE);
}

void ReleaseDisabled(HWND window) noexcept {
    for (auto it = t_holds.begin(); it != t_holds.end(); ++it)
        if (it->window == window) {
            if (--it->count > 0) return;
            const bool enable = it->wasEnabled;
            t_holds.erase(it);
            if (enable && IsWindow(window)) EnableWindow(window, TRUE);
            return;
        }
}

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& title,
                   UINT type) noexcept {
    EnterModalLoop();
    // Disabled here, the box leaves its owner as it found it; the hold enables it again when
    // nothing else keeps it disabled.
    HoldDisabled(owner);
    const int answer = MessageBoxW(owner, text.c_str(), title.c_str(), type);
    ReleaseDisabled(owner);
    LeaveModalLoop();
    return answer;
}

}  // namespace vx::win
