// The common error box with real message boxes: while a box is up its message loop runs timers
// and posted messages, and a handler that fails again must not stack a copy of the same box.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "error_box.h"
#include "win_util.h"

namespace vx::win {
namespace {

BOOL CALLBACK CollectErrorBox(HWND w, LPARAM out) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    wchar_t cls[16] = {}, title[16] = {};
    GetClassNameW(w, cls, 16);
    InternalGetWindowText(w, title, 16);  // sends nothing to the box's thread
    if (pid == GetCurrentProcessId() && IsWindowVisible(w) && std::wstring(cls) == L"#32770" &&
        std::wstring(title) == L"ERROR!")
        reinterpret_cast<std::vector<HWND>*>(out)->push_back(w);
    return TRUE;
}

std::vector<HWND> ErrorBoxesOfThisProcess() {
    std::vector<HWND> boxes;
    EnumWindows(CollectErrorBox, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

// Watches the error boxes from another thread: how many there were at once and in all. Answers
// them (OK) whenever `answerNow` holds.
class BoxWatcher {
  public:
    explicit BoxWatcher(std::function<bool()> answerNow)
        : thread_([this, answerNow = std::move(answerNow)] {
              while (!stop_) {
                  const std::vector<HWND> boxes = ErrorBoxesOfThisProcess();
                  maxAtOnce_ = std::max(maxAtOnce_.load(), static_cast<int>(boxes.size()));
                  {
                      const std::lock_guard lock(mutex_);
                      seen_.insert(boxes.begin(), boxes.end());
                  }
                  if (!boxes.empty() && answerNow())
                      for (HWND box : boxes) PostMessageW(box, WM_COMMAND, IDOK, 0);
                  Sleep(5);
              }
          }) {}
    ~BoxWatcher() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int MaxAtOnce() const { return maxAtOnce_; }
    std::size_t Seen() {
        const std::lock_guard lock(mutex_);
        return seen_.size();
    }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<int> maxAtOnce_{0};
    std::mutex mutex_;
    std::set<HWND> seen_;
    std::thread thread_;
};

// A timer that fires inside the first box's message loop and shows `again` a few times, as a
// handler that keeps failing would.
struct Rerun {
    static inline int number = 0;
    static inline std::string text;
    static inline std::atomic<int> attempts{0};
    static constexpr int kAttempts = 3;

    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
        if (++attempts >= kAttempts) KillTimer(nullptr, id);
        ShowErrorBox(nullptr, number, text);
    }
};

TEST(ErrorBox, TheSameFaultIsNotStackedWhileItsBoxIsUp) {
    struct Case {
        int number;
        const char* text;
        int boxes;  // how many boxes were up at once
    } const cases[] = {
        {13, "Type mismatch: setting \"F12\"", 1},  // the same fault again
        {13, "Type mismatch: setting \"On\"", 2},   // same number, other text
        {1004, "Type mismatch: setting \"F12\"", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" ") + std::to_string(c.number));
        Rerun::number = c.number;
        Rerun::text = c.text;
        Rerun::attempts = 0;
        BoxWatcher watcher([] { return Rerun::attempts >= Rerun::kAttempts; });
        const UINT_PTR timer = SetTimer(nullptr, 0, 30, Rerun::Tick);
        ASSERT_NE(timer, 0u);
        ShowErrorBox(nullptr, 13, "Type mismatch: setting \"F12\"");
        watcher.Stop();
        EXPECT_EQ(Rerun::attempts, Rerun::kAttempts);
        EXPECT_EQ(watcher.MaxAtOnce(), c.boxes);
        EXPECT_EQ(watcher.Seen(), static_cast<std::size_t>(c.boxes));
        EXPECT_TRUE(ErrorBoxesOfThisProcess().empty());
    }
}

TEST(ErrorBox, ABoxAnsweredCanComeAgainForTheNextFailure) {
    BoxWatcher watcher([] { return true; });
    ShowErrorBox(nullptr, 1002, "The keystrokes could not be typed.");
    ShowErrorBox(nullptr, 1002, "The keystrokes could not be typed.");
    watcher.Stop();
    EXPECT_EQ(watcher.Seen(), 2u);
    EXPECT_EQ(watcher.MaxAtOnce(), 1);
}

}  // namespace
}  // namespace vx::win
