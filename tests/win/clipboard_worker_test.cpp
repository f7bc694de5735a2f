// Pause's clipboard worker: the clipboard is read on a thread of its own, a late owner is given
// up at the bound (counted from the first request of a wait, however often a held Pause asks
// again), and a timely owner's text comes back in capitals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app_error.h"
#include "clipboard_worker.h"
#include "win_util.h"

namespace vx::win {
namespace {

// Another thread owns the clipboard with delayed rendering and renders its text `renderMs` late.
class SlowClipboardOwner {
  public:
    SlowClipboardOwner(std::wstring text, DWORD renderMs) : text_(std::move(text)), ms_(renderMs) {
        thread_.Reset(CreateThread(nullptr, 0, Run, this, 0, nullptr));
        WaitForSingleObject(ready_.Get(), 10000);
    }
    ~SlowClipboardOwner() {
        if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
        WaitForSingleObject(thread_.Get(), 10000);
    }
    SlowClipboardOwner(const SlowClipboardOwner&) = delete;
    SlowClipboardOwner& operator=(const SlowClipboardOwner&) = delete;
    bool Owns() const noexcept { return owns_; }
    int Renders() const noexcept { return renders_; }

  private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<SlowClipboardOwner*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (msg == WM_RENDERFORMAT && self && wParam == CF_UNICODETEXT) {
            Sleep(self->ms_);
            const std::size_t bytes = (self->text_.size() + 1) * sizeof(wchar_t);
            HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
            memcpy(GlobalLock(mem), self->text_.c_str(), bytes);
            GlobalUnlock(mem);
            SetClipboardData(CF_UNICODETEXT, mem);
            ++self->renders_;
            return 0;
        }
        if (msg == WM_CLOSE) {
            DestroyWindow(hwnd);
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    static DWORD WINAPI Run(void* arg) {
        auto* self = static_cast<SlowClipboardOwner*>(arg);
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        RegisterHiddenWindowClass(instance, L"VexaglyphSlowClipboardOwner", Proc);
        self->window_ = CreateWindowExW(0, L"VexaglyphSlowClipboardOwner", L"", 0, 0, 0, 0, 0,
                                        HWND_MESSAGE, nullptr, instance, nullptr);
        SetWindowLongPtrW(self->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        if (self->window_ && OpenClipboard(self->window_)) {
            EmptyClipboard();
            self->owns_ = SetClipboardData(CF_UNICODETEXT, nullptr) == nullptr &&
                          GetClipboardOwner() == self->window_;
            CloseClipboard();
        }
        SetEvent(self->ready_.Get());
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        return 0;
    }

    std::wstring text_;
    DWORD ms_;
    HWND window_ = nullptr;
    bool owns_ = false;
    int renders_ = 0;
    OwnedHandle ready_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    OwnedHandle thread_;
};

constexpr UINT kAnswerMessage = WM_APP + 7;
constexpr UINT_PTR kBoundTimer = 9;

// A window of this thread for the worker's answers and its timer.
struct AnswerWindow {
    OwnedWindow window;
    AnswerWindow() {
        RegisterHiddenWindowClass(GetModuleHandleW(nullptr), L"VexaglyphAnswerWindow",
                                  DefWindowProcW);
        window.Reset(CreateWindowExW(0, L"VexaglyphAnswerWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                     nullptr, GetModuleHandleW(nullptr), nullptr));
    }
};

// Runs this thread's messages for up to `ms`, collecting the worker's answers, and asks again
// every `askEveryMs` (0: never) as a held Pause does; stops early once `stopAfter` answers
// came.
std::vector<ClipboardAnswer> Collect(ClipboardWorker& worker, DWORD ms, DWORD askEveryMs,
                                     std::uint64_t& ticket, std::size_t stopAfter) {
    std::vector<ClipboardAnswer> answers;
    const DWORD start = GetTickCount();
    DWORD lastAsk = start;
    while (GetTickCount() - start < ms && answers.size() < stopAfter) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            const bool timer = msg.message == WM_TIMER && msg.wParam == kBoundTimer;
            if (msg.message == kAnswerMessage || timer)
                for (ClipboardAnswer& a : worker.Collect(timer)) answers.push_back(std::move(a));
            else
                DispatchMessageW(&msg);
        }
        if (askEveryMs && GetTickCount() - lastAsk >= askEveryMs) {
            worker.Request(++ticket);
            lastAsk = GetTickCount();
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return answers;
}

TEST(ClipboardWorker, ATimelyOwnersTextComesBackInCapitals) {
    SlowClipboardOwner owner(L"abc \u00e9t\u00e9", 50);
    ASSERT_TRUE(owner.Owns()) << "delayed rendering could not be set up";
    AnswerWindow w;
    ClipboardWorker worker(w.window.Get(), kAnswerMessage, kBoundTimer, 1000);
    std::uint64_t ticket = 1;
    worker.Request(ticket);
    const std::vector<ClipboardAnswer> answers = Collect(worker, 20000, 0, ticket, 1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].ok);
    EXPECT_EQ(answers[0].text, L"ABC \u00c9T\u00c9");
}

// A held Pause asks again at every repeat of the key (30 a second): the bound still counts from
// the first request, so the late owner is given up while the key is still held, not never.
TEST(ClipboardWorker, AHeldPauseDoesNotPushTheBoundAway) {
    SlowClipboardOwner owner(L"late", 3000);
    ASSERT_TRUE(owner.Owns()) << "delayed rendering could not be set up";
    AnswerWindow w;
    ClipboardWorker worker(w.window.Get(), kAnswerMessage, kBoundTimer, 300);
    std::uint64_t ticket = 1;
    worker.Request(ticket);
    // Asked again every 50 ms for up to 2.5 s: the first given-up answer must come meanwhile.
    const std::vector<ClipboardAnswer> answers = Collect(worker, 2500, 50, ticket, 1);
    ASSERT_FALSE(answers.empty()) << "the bound was pushed away by every repeat";
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(answers[0].number, kErrClipboard);
}

}  // namespace
}  // namespace vx::win
