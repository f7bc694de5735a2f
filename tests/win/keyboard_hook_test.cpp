// The hook's installation, SetTopmost, and the clipboard and upper-casing the key handler uses.
// None of these needs a display: the windows here are never shown.
#include <gtest/gtest.h>

#include <string>

#include "app_error.h"
#include "keyboard_hook.h"
#include "keyboard_pipeline.h"
#include "clipboard_fixture.h"
#include "win_util.h"

namespace vx::win {
namespace {

class NullClient : public KeyHookClient {
  public:
    TransformSettings ReadLiveSettings() override { return {}; }
    void ToggleActivation() override {}
    std::string ReadAutoText() override { return {}; }
    const PersonalAlphabet& Personal() override { return personal_; }
    void PostError(int, const std::string&) noexcept override {}

  private:
    PersonalAlphabet personal_{};
};

TEST(KeyboardHook, InstallsOnceAndRemoves) {
    NullClient client;
    ASSERT_TRUE(InstallKeyboardHook(GetModuleHandleW(nullptr), client));
    EXPECT_TRUE(IsKeyboardHooked());
    EXPECT_FALSE(IsKeyOutputBusy());
    EXPECT_TRUE(InstallKeyboardHook(GetModuleHandleW(nullptr), client));  // still the one hook
    RemoveKeyboardHook();
    EXPECT_FALSE(IsKeyboardHooked());
    EXPECT_FALSE(IsKeyOutputBusy());
    RemoveKeyboardHook();  // nothing left to remove: harmless
    EXPECT_FALSE(IsKeyboardHooked());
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

// Holds the clipboard open until told to let go. A window of its own makes this thread the
// clipboard's owner, not merely this process.
DWORD WINAPI HoldClipboard(void* arg) {
    auto* events = static_cast<HANDLE*>(arg);
    OwnedWindow owner(
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
    const bool open = OpenClipboard(owner.Get()) != FALSE;
    SetEvent(events[0]);
    WaitForSingleObject(events[1], 10000);
    if (open) CloseClipboard();
    return 0;
}

TEST(Clipboard, ALockedClipboardIsTheClipboardError) {
    OwnedHandle opened(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OwnedHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE events[2] = {opened.Get(), release.Get()};
    OwnedHandle thread(CreateThread(nullptr, 0, HoldClipboard, events, 0, nullptr));
    ASSERT_EQ(WaitForSingleObject(opened.Get(), 10000), WAIT_OBJECT_0);
    try {
        ReadClipboardUnicodeText(nullptr);
        ADD_FAILURE() << "read a clipboard another thread holds open";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), kErrClipboard);
    }
    SetEvent(release.Get());
    WaitForSingleObject(thread.Get(), 10000);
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
