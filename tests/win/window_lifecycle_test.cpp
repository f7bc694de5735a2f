// The main window's lifecycle on a plain window of its own: which close requests close, ask or
// minimize, that a cancelled close keeps the windows holding the user's edits, that a close
// decided inside a nested loop waits for the loop's end, the session's end, and hiding at
// minimize. Needs a display (Xvfb); without one the tests are skipped.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "main_window_rules.h"
#include "modal_loops.h"
#include "modal_window.h"
#include "settings_store.h"
#include "string_catalog.h"
#include "win_util.h"
#include "window_lifecycle.h"

namespace vx::win {
namespace {

HWND PlainWindow(const wchar_t* title) {
    return CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                           nullptr, nullptr, nullptr, nullptr);
}

void Pump() {
    for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) {
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Answers every message box of this thread with `button` (from the box's own loop), counting
// the boxes and keeping the text of the last.
class BoxAnswer {
  public:
    explicit BoxAnswer(int button) {
        button_ = button;
        count = 0;
        id_ = SetTimer(nullptr, 0, 30, &BoxAnswer::Tick);
    }
    ~BoxAnswer() { KillTimer(nullptr, id_); }
    BoxAnswer(const BoxAnswer&) = delete;
    BoxAnswer& operator=(const BoxAnswer&) = delete;
    static inline int count = 0;
    static inline std::function<void()> inBox;  // run once from inside the next box's loop

  private:
    static BOOL CALLBACK Answer(HWND w, LPARAM) {
        wchar_t cls[16] = {};
        GetClassNameW(w, cls, 16);
        if (std::wstring(cls) == L"#32770" && IsWindowVisible(w)) {
            if (inBox) std::exchange(inBox, nullptr)();
            ++count;
            PostMessageW(w, WM_COMMAND, button_, 0);
        }
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        EnumThreadWindows(GetCurrentThreadId(), Answer, 0);
    }
    static inline int button_ = IDNO;
    UINT_PTR id_ = 0;
};

class TestHost final : public LifecycleHost {
  public:
    HWND LifecycleWindow() const noexcept override { return IsWindow(window) ? window : nullptr; }
    void BeforeMinimize() noexcept override { ++minimizes; }
    HWND window = nullptr;
    int minimizes = 0;
};

LRESULT CALLBACK CountInactiveCaptions(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                       DWORD_PTR count) {
    if (msg == WM_NCACTIVATE && !wp) ++*reinterpret_cast<int*>(count);
    return DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK ToLifecycle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                             DWORD_PTR lifecycle) {
    if (const auto answered = reinterpret_cast<WindowLifecycle*>(lifecycle)->Handle(msg, wp, lp))
        return *answered;
    return DefSubclassProc(hwnd, msg, wp, lp);
}

class WindowLifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StringCatalog::SetLanguage(kEnglish);
        host_.window = PlainWindow(L"lifecycle");
        if (!host_.window) GTEST_SKIP() << "no window can be created here (no display?)";
        SetWindowSubclass(host_.window, ToLifecycle, 1, reinterpret_cast<DWORD_PTR>(&lifecycle_));
    }
    void TearDown() override {
        for (HWND w : secondary_)
            if (IsWindow(w)) DestroyWindow(w);
        for (int i = 0; i < static_cast<int>(SecondaryWindow::Count); ++i)
            RegisterSecondaryWindow(static_cast<SecondaryWindow>(i), nullptr);
        if (IsWindow(host_.window)) DestroyWindow(host_.window);
        BoxAnswer::inBox = nullptr;
        Pump();
    }
    HWND Secondary(SecondaryWindow which, const wchar_t* title) {
        const HWND w = PlainWindow(title);
        secondary_.push_back(w);
        RegisterSecondaryWindow(which, w);
        return w;
    }
    bool Alive() const { return IsWindow(host_.window) != FALSE; }

    MemorySettingsStore store_;
    TestHost host_;
    WindowLifecycle lifecycle_{host_, store_};
    std::vector<HWND> secondary_;
};

// What each request does without a question, by origin and settings.
TEST_F(WindowLifecycleTest, EachOriginClosesOrMinimizesAsItsSettingsSay) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> settings;
        std::function<void(HWND)> request;
        bool alive, iconic;
    } cases[] = {
        {"close box with NoClose",
         {{"NoClose", "1"}},
         [](HWND w) { SendMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); },
         true,
         true},
        {"close from outside with AskClose",
         {{"AskClose", "1"}},
         [](HWND w) { SendMessageW(w, WM_CLOSE, 0, 0); },
         false,
         false},
        {"close box without AskClose",
         {{"AskClose", "0"}},
         [](HWND w) { SendMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); },
         false,
         false},
        {"the end of the session",
         {},
         [](HWND w) { SendMessageW(w, WM_ENDSESSION, TRUE, 0); },
         false,
         false},
        {"a session end that was cancelled",
         {},
         [](HWND w) { SendMessageW(w, WM_ENDSESSION, FALSE, 0); },
         true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!Alive()) SetUp();
        store_.values.clear();
        for (const auto& [key, value] : c.settings) store_.values[key] = value;
        BoxAnswer no(IDNO);
        c.request(host_.window);
        Pump();
        EXPECT_EQ(BoxAnswer::count, 0) << "nothing asked";
        EXPECT_EQ(Alive(), c.alive);
        if (c.alive) {
            EXPECT_EQ(IsIconic(host_.window) != FALSE, c.iconic);
        }
        if (Alive()) ShowWindow(host_.window, SW_RESTORE);
    }
}

// Tray Close, then No: the preferences, the about window and the splash close (they would be
// out of date), the personal alphabet and language windows stay with what is typed in them.
// Yes closes everything.
TEST_F(WindowLifecycleTest, ACancelledCloseKeepsTheWindowsThatHoldEdits) {
    store_.values = {{"AskClose", "1"}};
    const HWND personal = Secondary(SecondaryWindow::Personal, L"personal");
    const HWND language = Secondary(SecondaryWindow::Language, L"language");
    const HWND preferences = Secondary(SecondaryWindow::Preferences, L"preferences");
    const HWND about = Secondary(SecondaryWindow::About, L"about");
    {
        BoxAnswer no(IDNO);
        lifecycle_.RequestClose(CloseOrigin::Program);
        EXPECT_EQ(BoxAnswer::count, 1);
    }
    EXPECT_TRUE(Alive());
    EXPECT_TRUE(IsWindow(personal));
    EXPECT_TRUE(IsWindow(language));
    EXPECT_FALSE(IsWindow(preferences));
    EXPECT_FALSE(IsWindow(about));

    BoxAnswer yes(IDYES);
    lifecycle_.RequestClose(CloseOrigin::Program);
    Pump();
    EXPECT_EQ(BoxAnswer::count, 1);
    EXPECT_FALSE(Alive());
    EXPECT_FALSE(IsWindow(personal));
    EXPECT_FALSE(IsWindow(language));
}

// A close that goes ahead while a message box's loop runs (tray Close or the end of the
// session, served by the box's loop) destroys the window only once the box has returned: the
// code that showed the box is still on its way back through the window.
TEST_F(WindowLifecycleTest, ACloseDecidedInsideANestedLoopWaitsForItsEnd) {
    const struct {
        const char* what;
        std::function<void(WindowLifecycle&, HWND)> request;
    } cases[] = {
        {"exit command", [](WindowLifecycle& l, HWND) { l.RequestClose(CloseOrigin::Program); }},
        {"session end", [](WindowLifecycle&, HWND w) { SendMessageW(w, WM_ENDSESSION, TRUE, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!Alive()) SetUp();
        bool aliveAfterRequest = false;
        BoxAnswer::inBox = [&] {
            c.request(lifecycle_, host_.window);
            aliveAfterRequest = Alive();
        };
        BoxAnswer ok(IDOK);
        ShowMessageBox(host_.window, L"an error", L"box", MB_OK);
        EXPECT_TRUE(aliveAfterRequest) << "not destroyed under the box";
        EXPECT_TRUE(Alive()) << "not destroyed before the box's caller went on";
        Pump();
        EXPECT_FALSE(Alive()) << "destroyed once no nested loop runs";
        EXPECT_EQ(ModalLoopDepth(), 0);
    }
}

TEST_F(WindowLifecycleTest, TheEndOfTheSessionAsksOnlyWithAskClose) {
    {
        BoxAnswer no(IDNO);
        EXPECT_EQ(SendMessageW(host_.window, WM_QUERYENDSESSION, 0, 0), TRUE);
        EXPECT_EQ(BoxAnswer::count, 0);
    }
    store_.values = {{"AskClose", "1"}};
    BoxAnswer no(IDNO);
    EXPECT_EQ(SendMessageW(host_.window, WM_QUERYENDSESSION, 0, 0), FALSE);
    EXPECT_EQ(BoxAnswer::count, 1);
    EXPECT_TRUE(Alive());
}

// Minimizing keeps the focus first; with HideWin the window leaves the taskbar for the tray. A
// hidden window stays hidden when minimized again; Restore brings it back and closes the about
// window.
TEST_F(WindowLifecycleTest, MinimizingHidesWithHideWinAndRestoreBringsItBack) {
    SendMessageW(host_.window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(host_.window));
    EXPECT_TRUE(IsWindowVisible(host_.window));
    EXPECT_EQ(host_.minimizes, 1);
    ShowWindow(host_.window, SW_RESTORE);

    store_.values = {{"HideWin", "1"}};
    lifecycle_.Minimize();
    EXPECT_FALSE(IsWindowVisible(host_.window));
    EXPECT_EQ(host_.minimizes, 2);
    lifecycle_.Minimize();
    EXPECT_EQ(host_.minimizes, 2) << "a hidden window is minimized already";

    const HWND about = Secondary(SecondaryWindow::About, L"about");
    lifecycle_.Restore(false);
    EXPECT_TRUE(IsWindowVisible(host_.window));
    EXPECT_FALSE(IsIconic(host_.window));
    EXPECT_FALSE(IsWindow(about));
}

// The first show: normal, or minimized without taking the activation from the user's window
// and announced to the shell by an inactive caption (Wine's taskbar adds a button only for a
// window that is activated or has its caption drawn), or hidden at once with HideWin.
TEST_F(WindowLifecycleTest, TheFirstShowIsNormalMinimizedWithoutActivationOrHidden) {
    struct Case {
        bool minimized;
        const char* hideWin;
        bool visible, iconic;
        int inactiveCaptions;
    };
    const OwnedWindow user(PlainWindow(L"the user's window"));
    int inactiveCaptions = 0;
    SetWindowSubclass(host_.window, CountInactiveCaptions, 2,
                      reinterpret_cast<DWORD_PTR>(&inactiveCaptions));
    for (const Case c : {Case{false, "0", true, false, 0}, Case{true, "0", true, true, 1},
                         Case{true, "1", false, true, 0}}) {
        SCOPED_TRACE(testing::Message()
                     << "minimized " << c.minimized << ", HideWin " << c.hideWin);
        // Not yet shown, as after its creation.
        ShowWindow(host_.window, SW_RESTORE);
        ShowWindow(host_.window, SW_HIDE);
        store_.values = {{"HideWin", c.hideWin}};
        SetForegroundWindow(user.Get());
        inactiveCaptions = 0;

        lifecycle_.ShowAtLoad(c.minimized);
        EXPECT_EQ(IsWindowVisible(host_.window) != FALSE, c.visible);
        EXPECT_EQ(IsIconic(host_.window) != FALSE, c.iconic);
        EXPECT_EQ(inactiveCaptions, c.inactiveCaptions);
        if (c.minimized) {
            EXPECT_EQ(GetForegroundWindow(), user.Get()) << "took the activation";
        }
    }
    RemoveWindowSubclass(host_.window, CountInactiveCaptions, 2);
}

// A second start of the program asks the running copy to come forward: from the tray (hidden)
// or the taskbar (minimized) it is restored and made the foreground window.
TEST_F(WindowLifecycleTest, ASecondStartsCallRestoresTheWindowAndBringsItForward) {
    ASSERT_NE(ComeForwardMessage(), 0u);
    const OwnedWindow user(PlainWindow(L"the user's window"));
    for (const char* hideWin : {"0", "1"}) {
        SCOPED_TRACE(hideWin);
        store_.values = {{"HideWin", hideWin}};
        ShowWindow(host_.window, SW_RESTORE);
        lifecycle_.Minimize();
        EXPECT_EQ(IsWindowVisible(host_.window) != FALSE, std::string(hideWin) == "0");
        SetForegroundWindow(user.Get());

        SendMessageW(host_.window, ComeForwardMessage(), 0, 0);
        EXPECT_TRUE(IsWindowVisible(host_.window));
        EXPECT_FALSE(IsIconic(host_.window));
        EXPECT_EQ(GetForegroundWindow(), host_.window);
    }
}

}  // namespace
}  // namespace vx::win
