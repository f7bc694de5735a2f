// The password-box guard: the focus moving between a password box and a plain box is picked up
// from the focus events, before the next key would be handled, and the time it takes is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "password_guard.h"
#include "win_util.h"

namespace vx::win {
namespace {

LONGLONG Ticks() {
    LARGE_INTEGER t{};
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

double Microseconds(LONGLONG ticks) {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return static_cast<double>(ticks) * 1e6 / static_cast<double>(f.QuadPart);
}

// Pumps this thread's messages until the guard's answer is `want`; the time it took, or -1.
LONGLONG PumpUntil(bool want, LONGLONG since, DWORD timeoutMs = 2000) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (IsFocusInPasswordBox() == want) return Ticks() - since;
        if (GetTickCount64() > end) return -1;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            if (IsFocusInPasswordBox() == want) return Ticks() - since;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
}

LONGLONG g_lastObserved = -1;
void Observe(bool, LONGLONG ticks) noexcept {
    g_lastObserved = ticks;
}

class PasswordGuardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        window_.Reset(CreateWindowExW(0, L"STATIC", L"guard", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10,
                                      10, 300, 120, nullptr, nullptr, instance, nullptr));
        if (!window_) GTEST_SKIP() << "no top-level window can be created here (no display)";
        plain_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 280, 24,
                                 window_.Get(), nullptr, instance, nullptr);
        password_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_PASSWORD, 0, 30,
                                    280, 24, window_.Get(), nullptr, instance, nullptr);
        button_ = CreateWindowExW(0, L"BUTTON", L"b", WS_CHILD | WS_VISIBLE, 0, 60, 80, 24,
                                  window_.Get(), nullptr, instance, nullptr);
        SetForegroundWindow(window_.Get());
        SetFocus(plain_);
        PumpUntil(true, 0, 100);  // let the window settle
    }
    void TearDown() override { SetPasswordGuardObserver(nullptr); }

    OwnedWindow window_;
    HWND plain_ = nullptr, password_ = nullptr, button_ = nullptr;
};

TEST_F(PasswordGuardTest, FollowsTheFocusBetweenPasswordAndPlainBoxes) {
    EXPECT_FALSE(IsFocusInPasswordBox()) << "no guard runs";
    SetFocus(password_);
    {
        auto guard = PasswordGuard::Start(GetModuleHandleW(nullptr), false);
        ASSERT_TRUE(guard);
        EXPECT_FALSE(PasswordGuard::Start(GetModuleHandleW(nullptr), false)) << "one at a time";
        EXPECT_TRUE(IsFocusInPasswordBox()) << "the focus at start counts";
        SetPasswordGuardObserver(Observe);
        std::vector<double> toPassword, toPlain, inCallback;
        for (int i = 0; i < 50; ++i) {
            SetFocus(plain_);
            LONGLONG t = PumpUntil(false, Ticks());
            ASSERT_GE(t, 0) << "the plain box was not picked up";
            toPlain.push_back(Microseconds(t));
            g_lastObserved = -1;
            const LONGLONG start = Ticks();
            SetFocus(password_);
            t = PumpUntil(true, start);
            ASSERT_GE(t, 0) << "the password box was not picked up";
            toPassword.push_back(Microseconds(t));
            ASSERT_GE(g_lastObserved, 0);
            inCallback.push_back(Microseconds(g_lastObserved));
        }
        // A window of our own that is no edit control is plain (no question to anyone).
        SetFocus(button_);
        EXPECT_GE(PumpUntil(false, Ticks()), 0);
        for (auto* v : {&toPassword, &toPlain, &inCallback}) std::sort(v->begin(), v->end());
        std::printf(
            "[ measure  ] focus change to answer, password box: median %.0f us, max %.0f "
            "us; plain box: median %.0f us, max %.0f us; the check itself: median %.1f "
            "us\n",
            toPassword[toPassword.size() / 2], toPassword.back(), toPlain[toPlain.size() / 2],
            toPlain.back(), inCallback[inCallback.size() / 2]);
    }
    EXPECT_FALSE(IsFocusInPasswordBox()) << "the guard is gone";
}

TEST_F(PasswordGuardTest, WithUiAutomationEditControlsAreStillJudgedAtOnce) {
    // Under Wine UI Automation may be missing or partial: the edit controls do not depend on it,
    // and another window's answer (whatever it is) comes back.
    auto guard = PasswordGuard::Start(GetModuleHandleW(nullptr), true);
    ASSERT_TRUE(guard);
    SetFocus(password_);
    EXPECT_GE(PumpUntil(true, Ticks()), 0);
    SetFocus(plain_);
    EXPECT_GE(PumpUntil(false, Ticks()), 0);
    SetFocus(password_);
    EXPECT_GE(PumpUntil(true, Ticks()), 0);
}

}  // namespace
}  // namespace vx::win
