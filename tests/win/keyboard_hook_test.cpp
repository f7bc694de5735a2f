// The hook's installation, SetTopmost, and the clipboard and upper-casing the key handler uses.
// None of these needs a display: the windows here are never shown.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "app_error.h"
#include "keyboard_hook.h"
#include "topmost.h"
#include "clipboard.h"
#include "clipboard_fixture.h"
#include "clipboard_worker.h"
#include "key_record.h"
#include "win_util.h"

namespace vx::win {
namespace {

class NullClient : public KeyboardClient {
  public:
    void ActivationToggled(bool) noexcept override {}
    void PostError(int, const std::string&) noexcept override {}
};

std::string ReadClipboardUnicodeText(HWND owner) {
    return Narrow(ReadClipboardUnicode(owner));
}

std::string UpperCaseText(std::string_view text) {
    return Narrow(UpperCaseWide(Widen(text)));
}

TEST(KeyboardHook, InstallsOnceAndRemoves) {
    NullClient client;
    ASSERT_TRUE(InstallKeyboardHook(GetModuleHandleW(nullptr), client));
    EXPECT_TRUE(IsKeyboardHooked());
    EXPECT_NE(KeyboardThreadId(), 0u);
    EXPECT_NE(KeyboardThreadId(), GetCurrentThreadId()) << "the hook runs on the windows' thread";
    EXPECT_FALSE(IsKeyOutputBusy());
    EXPECT_TRUE(InstallKeyboardHook(GetModuleHandleW(nullptr), client));  // still the one hook
    RemoveKeyboardHook();
    EXPECT_FALSE(IsKeyboardHooked());
    EXPECT_FALSE(IsKeyOutputBusy());
    RemoveKeyboardHook();  // nothing left to remove: harmless
    EXPECT_FALSE(IsKeyboardHooked());
}

// Runs this thread's messages (the hook, the output window's timers) for `ms` milliseconds or
// until `done` says so.
template <typename Done>
bool PumpUntil(DWORD ms, Done done) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (done()) return true;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return done();
}

// The observer runs on the keyboard thread.
std::atomic<int> g_seen = 0;
std::atomic<std::uintptr_t> g_lastExtra = 0;
void CountEvents(const KeyEvent& e, bool, LONGLONG) noexcept {
    g_lastExtra = e.extraInfo;
    ++g_seen;
}

// Input the hook can see: a synthetic key (it passes the hook untransformed).
void SendKey(WORD vk) {
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(2, in, sizeof(INPUT)), 2u);
}

// Input the keyboard hook never sees.
void NudgeMouse() {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_MOVE;
    ASSERT_EQ(SendInput(1, &in, sizeof in), 1u);
}

// Windows removes a hook without notice; the watchdog puts it back within a second of the next
// input. Input the keyboard hook cannot see (the mouse) while it is alive changes nothing.
TEST(KeyboardHook, TheWatchdogPutsBackAHookTheSystemTookAway) {
    // Keys go to a window in front, as when a person types (the system reports keys by its other
    // road only while some window has the foreground).
    OwnedWindow front(CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                      100, nullptr, nullptr, nullptr, nullptr));
    SetForegroundWindow(front.Get());
    SetFocus(front.Get());
    NullClient client;
    ASSERT_TRUE(InstallKeyboardHook(GetModuleHandleW(nullptr), client));
    SetKeyHookObserver(CountEvents);
    g_seen = 0;
    SendKey(VK_F24);
    const bool hookSeesSynthetic = PumpUntil(1000, [] { return g_seen > 0; });
    if (!hookSeesSynthetic) {
        SetKeyHookObserver(nullptr);
        RemoveKeyboardHook();
        GTEST_SKIP() << "synthetic keys do not reach the hook here (no display driver?)";
    }

    // Characters (as our output types them) and the mouse: a live hook is left alone.
    INPUT chars[4]{};
    for (int i = 0; i < 4; ++i) {
        chars[i].type = INPUT_KEYBOARD;
        chars[i].ki.wScan = static_cast<WORD>(i < 2 ? L'\u00e9' : L'x');
        chars[i].ki.dwFlags = KEYEVENTF_UNICODE | (i % 2 ? KEYEVENTF_KEYUP : 0);
    }
    SendInput(4, chars, sizeof(INPUT));
    NudgeMouse();
    PumpUntil(800, [] { return false; });
    EXPECT_EQ(KeyboardHookReinstalls(), 0u) << "a live hook was reinstalled";

    TakeKeyboardHookAway();
    g_seen = 0;
    // A person types on, a key every 100 ms: the watchdog puts the hook back within a second of
    // the first key it missed.
    const DWORD start = GetTickCount();
    bool back = false;
    for (int key = 0; key < 30 && !back; ++key) {
        SendKey(VK_F24);
        back = PumpUntil(100, [] { return KeyboardHookReinstalls() == 1; });
    }
    EXPECT_TRUE(back);
    EXPECT_EQ(g_seen.load(), 0) << "the seam did not take the hook away";
    const DWORD reaction = GetTickCount() - start;
    EXPECT_LE(reaction, 1000u);
    std::printf("[ figures  ] hook reinstalled %lu ms after the first key it missed\n",
                static_cast<unsigned long>(reaction));

    g_seen = 0;
    SendKey(VK_F24);
    EXPECT_TRUE(PumpUntil(1000, [] { return g_seen > 0; })) << "the new hook sees nothing";
    PumpUntil(600, [] { return false; });
    EXPECT_EQ(KeyboardHookReinstalls(), 1u) << "reinstalled again with the hook alive";
    SetKeyHookObserver(nullptr);
    RemoveKeyboardHook();
}

// Our records are known by the mark they carry in their extra information when they come back
// through the hook: the system must hand it back as it was sent.
TEST(KeyboardHook, TheMarkOfASentRecordComesBackThroughTheHook) {
    NullClient client;
    ASSERT_TRUE(InstallKeyboardHook(GetModuleHandleW(nullptr), client));
    SetKeyHookObserver(CountEvents);
    g_seen = 0;
    g_lastExtra = 0;
    KeyRecord r;
    r.vk = VK_F24;
    r.extra = kMarkSignature | 0x1234;
    std::vector<INPUT> in = ToInputs(std::span<const KeyRecord>(&r, 1));
    ASSERT_EQ(SendInput(1, in.data(), sizeof(INPUT)), 1u);
    const bool seen = PumpUntil(2000, [] { return g_seen > 0; });
    SetKeyHookObserver(nullptr);
    r.flags = kRecordUp;
    in = ToInputs(std::span<const KeyRecord>(&r, 1));
    SendInput(1, in.data(), sizeof(INPUT));
    RemoveKeyboardHook();
    if (!seen) GTEST_SKIP() << "synthetic keys do not reach the hook here (no display driver?)";
    EXPECT_EQ(g_lastExtra.load(), kMarkSignature | 0x1234);
}

bool IsTopmost(HWND w) {
    return (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

TEST(SetTopmost, EnabledAndDisabledExactlyAndNothingElse) {
    OwnedWindow window(CreateWindowExW(0, L"STATIC", L"topmost", WS_POPUP, 10, 20, 120, 80, nullptr,
                                       nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!window) {
        // Wine creates top-level windows only with a display driver: an X display, or the null
        // driver (HKCU\Software\Wine\Drivers, Graphics = "null").
        GTEST_SKIP() << "no top-level window can be created here (no display driver)";
    }
    RECT before{};
    GetWindowRect(window.Get(), &before);

    struct Step {
        const char* state;
        bool topmostAfter;
    };
    const Step steps[] = {
        {"Enabled", true},   {"enabled", true},   {"ENABLED", true},
        {"", true},          {"Disabled", false}, {"Enabled ", false},
        {"disabled", false}, {"Enabled", true},   {"Disabled", false},
    };
    for (const Step& s : steps) {
        SetTopmost(s.state, window.Get());
        EXPECT_EQ(IsTopmost(window.Get()), s.topmostAfter) << "after \"" << s.state << "\"";
    }
    RECT after{};
    GetWindowRect(window.Get(), &after);
    EXPECT_TRUE(EqualRect(&before, &after)) << "SetTopmost moved or resized the window";
}

TEST(SetTopmost, AFailureIsTheWindowPlacementError) {
    try {
        SetTopmost("Enabled", reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7654321)));
        FAIL() << "no error for a window that does not exist";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), kErrWindowPlacement);
    }
    EXPECT_NO_THROW(SetTopmost("whatever", nullptr));  // other texts never touch the window
}

using test::PutOnClipboard;

void EmptyTheClipboard() {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
}

TEST(Clipboard, ReadsUnicodeTextAndNothingWhenItHoldsNoText) {
    PutOnClipboard(L"h\u00e9llo {x} \u20ac \U0001F600");
    EXPECT_EQ(ReadClipboardUnicodeText(nullptr), "h\xC3\xA9llo {x} \xE2\x82\xAC \xF0\x9F\x98\x80");
    EmptyTheClipboard();
    EXPECT_EQ(ReadClipboardUnicodeText(nullptr), "");
}

TEST(Clipboard, ALockedClipboardIsTheClipboardError) {
    test::ClipboardHeldOpen held;
    ASSERT_TRUE(held.Opened());
    try {
        ReadClipboardUnicodeText(nullptr);
        ADD_FAILURE() << "read a clipboard another thread holds open";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), kErrClipboard);
    }
}

TEST(UpperCaseText, CapitalizesBeyondLatin) {
    EXPECT_EQ(UpperCaseText("abc xyz"), "ABC XYZ");
    EXPECT_EQ(UpperCaseText("\xC3\xA9t\xC3\xA9 \xC3\xB1"), "\xC3\x89T\xC3\x89 \xC3\x91");  // été ñ
    EXPECT_EQ(UpperCaseText("\xCE\xB1\xCE\xB2\xCE\xB3"), "\xCE\x91\xCE\x92\xCE\x93");      // αβγ
    EXPECT_EQ(UpperCaseText("\xD0\xB4\xD0\xB0"), "\xD0\x94\xD0\x90");                      // да
    EXPECT_EQ(UpperCaseText("{1}~+"), "{1}~+");
    EXPECT_EQ(UpperCaseText(""), "");
}

}  // namespace
}  // namespace vx::win
