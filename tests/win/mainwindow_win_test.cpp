// frmOpciones under Wine: the real window, driven through its controls' messages. Needs a
// display (Xvfb); without one the window cannot be created and the tests are skipped.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "access_keys.h"
#include "keyboard_hook.h"
#include "main_window.h"
#include "main_window_layout.h"
#include "main_window_rules.h"
#include "settings_store.h"
#include "string_catalog.h"
#include "win_util.h"

namespace vx::win {
namespace {

// Runs the window's messages until `done` holds or two seconds have passed.
bool PumpUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        Sleep(10);
    } while (std::chrono::steady_clock::now() < until);
    return done();
}

std::wstring WindowText(HWND h) {
    wchar_t buffer[512] = {};
    GetWindowTextW(h, buffer, 512);
    return buffer;
}

// A caption as shown, its access key's mark taken off; the mark must be there.
std::wstring Caption(HWND h) {
    const std::wstring marked = WindowText(h);
    EXPECT_NE(AccessKeyOf(Narrow(marked)), 0) << Narrow(marked) << " has no access key";
    return Widen(WithoutAccessKey(Narrow(marked)));
}

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StringCatalog::SetLanguage(kEnglish);
        // Under Wine a window needs an X display.
        OwnedWindow probe(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                          nullptr, nullptr));
        if (!probe) GTEST_SKIP() << "no window can be created here (no display?)";
    }

    // Creates the window with the settings in `store_`.
    void Open() {
        if (window_) return;  // the shared window
        window_ = ShowMainWindow(GetModuleHandleW(nullptr), store_, personal_);
        ASSERT_TRUE(IsWindow(window_));
    }

    void TearDown() override {
        if (IsWindow(window_)) DestroyWindow(window_);
        PumpUntil([&] { return !IsWindow(window_); });
        StringCatalog::SetLanguage(kEnglish);
    }

    HWND Ctl(ControlId id) const { return GetDlgItem(window_, MainWindowControlId(id)); }
    bool Checked(ControlId id) const {
        return SendMessageW(Ctl(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    void Click(ControlId id) { SendMessageW(Ctl(id), BM_CLICK, 0, 0); }
    void Menu(MenuId id) { SendMessageW(window_, WM_COMMAND, MainWindowMenuCommand(id), 0); }
    std::wstring Message(int n) { return Widen(StringCatalog::LoadMessage(n)); }

    MemorySettingsStore store_;
    PersonalAlphabet personal_{};
    HWND window_ = nullptr;
};

// One window, opened once, for the tests that start from no stored settings: under Wine without
// a desktop, every closing waits two seconds on the notification area.
class SharedWindowTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped()) return;
        if (!IsWindow(shared_))
            shared_ = ShowMainWindow(GetModuleHandleW(nullptr), sharedStore_, sharedPersonal_);
        window_ = shared_;
    }
    void TearDown() override {
        StringCatalog::SetLanguage(kEnglish);
        ApplyMainWindowTexts();
    }
    static void TearDownTestSuite() {
        if (IsWindow(shared_)) DestroyWindow(shared_);
        PumpUntil([] { return !IsWindow(shared_); });
        shared_ = nullptr;
    }
    static inline MemorySettingsStore sharedStore_;
    static inline PersonalAlphabet sharedPersonal_{};
    static inline HWND shared_ = nullptr;
};

TEST_F(SharedWindowTest, FirstStartShowsTheDesignStateCentredWithTheHookInstalled) {
    Open();
    EXPECT_EQ(WindowText(window_), L"Vexaglyph");
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_FALSE(IsIconic(window_));
    EXPECT_TRUE(IsKeyboardHooked());
    const PanelSnapshot p = ReadMainWindowPanel();
    EXPECT_EQ(p.selected, 3);
    EXPECT_EQ(p.on, 1);
    EXPECT_EQ(p.comma, 1);
    EXPECT_EQ(p.commaText, ",.,");
    EXPECT_EQ(p.point, 1);
    EXPECT_EQ(p.pointText, "#:!;");
    EXPECT_EQ(p.vowelCount, "2");
    EXPECT_FALSE(IsWindowEnabled(Ctl(ControlId::cmdPerso)));
    EXPECT_FALSE(IsWindowVisible(Ctl(ControlId::chkMayuROT)));
    EXPECT_TRUE(IsWindowVisible(Ctl(ControlId::chkVocales)));
    // Glyph buttons carry their tooltip as their name for screen readers.
    EXPECT_EQ(WindowText(Ctl(ControlId::lblCerrar)), Message(22));
    EXPECT_EQ(WindowText(Ctl(ControlId::chkOn)), Message(24));
    EXPECT_EQ(Caption(Ctl(ControlId::opt3)), Message(4));
    // Centred on the screen (within rounding).
    RECT r;
    GetWindowRect(window_, &r);
    EXPECT_NEAR(r.left + r.right, GetSystemMetrics(SM_CXSCREEN), 2);
    EXPECT_NEAR(r.top + r.bottom, GetSystemMetrics(SM_CYSCREEN), 2);
}

TEST_F(SharedWindowTest, ChoosingAModeSetsTheOtherControlsAndTheLiveSettings) {
    Open();
    Click(ControlId::chkVocales);
    Click(ControlId::chkEspacio);
    ASSERT_TRUE(Checked(ControlId::chkVocales));
    for (int mode = 1; mode <= 11; ++mode) {
        SCOPED_TRACE(mode);
        Click(OptionForMode(mode));
        const ModeControlStates s = SelectModeStates(mode);
        EXPECT_EQ(ReadMainWindowPanel().selected, mode);
        EXPECT_EQ(IsWindowEnabled(Ctl(ControlId::cmdPerso)) != FALSE, s.persoEnabled);
        EXPECT_EQ(IsWindowVisible(Ctl(ControlId::txtNum)) != FALSE, s.vowelsShown);
        EXPECT_EQ(IsWindowVisible(Ctl(ControlId::chkMayuROT)) != FALSE, s.mayuRotShown);
        EXPECT_EQ(IsWindowEnabled(Ctl(ControlId::chkEspacio)) != FALSE, s.espacioEnabled);
        EXPECT_TRUE(Checked(ControlId::chkEspacio)) << "kept whatever the mode";
    }
    Click(ControlId::opt3);
    EXPECT_FALSE(Checked(ControlId::chkVocales)) << "unchecked by the other modes";
}

TEST_F(SharedWindowTest, TheMethodMenuSelectsTheSameOption) {
    Open();
    Menu(MenuId::mnuRot);
    EXPECT_TRUE(Checked(ControlId::opt5));
    EXPECT_FALSE(Checked(ControlId::opt3));
    EXPECT_TRUE(IsWindowVisible(Ctl(ControlId::chkMayuROT)));
    Menu(MenuId::mnuPers);
    EXPECT_TRUE(IsWindowEnabled(Ctl(ControlId::cmdPerso)));
}

TEST_F(MainWindowTest, StoredChoicesAreRestoredAtLoad) {
    store_.values = {{"Favorite", "5"}, {"Comma", "0"},      {"TextComma", "%%"},
                     {"Caps", "1"},     {"CantVowels", "3"}, {"On", "0"}};
    Open();
    const PanelSnapshot p = ReadMainWindowPanel();
    EXPECT_EQ(p.selected, 5);
    EXPECT_EQ(p.comma, 0);
    EXPECT_EQ(p.commaText, "%%") << "a stored text is taken as it is";
    EXPECT_EQ(p.vowelCount, "3");
    EXPECT_EQ(p.on, 0);
    const TransformSettings live = ToTransformSettings(p);
    EXPECT_TRUE(live.rot13Capitals);
    EXPECT_FALSE(live.active);
    EXPECT_EQ(WindowText(Ctl(ControlId::chkOn)), Message(25));
}

TEST_F(SharedWindowTest, PunctuationBoxesTakeTypedPunctuationOnly) {
    Open();
    const HWND box = Ctl(ControlId::txtComa);
    SetWindowTextW(box, L"");
    for (wchar_t c : std::wstring(L"a!5 +?(.~,#;")) SendMessageW(box, WM_CHAR, c, 0);
    EXPECT_EQ(WindowText(box), L"!?.,")
        << "letters, digits, blanks and specials refused; 4 at most";
    SendMessageW(box, WM_CHAR, 8, 0);
    EXPECT_EQ(WindowText(box), L"!?.") << "Backspace deletes";
}

TEST_F(SharedWindowTest, VowelCountFollowsTheArrowKeysWithinTwoToFour) {
    Open();
    const HWND count = Ctl(ControlId::txtNum);
    const auto keyUp = [&](WPARAM vk) { SendMessageW(count, WM_KEYUP, vk, 0xC0000001); };
    keyUp(VK_DOWN);
    EXPECT_EQ(WindowText(count), L"2");
    keyUp(VK_UP);
    keyUp(VK_UP);
    EXPECT_EQ(WindowText(count), L"4");
    keyUp(VK_UP);
    EXPECT_EQ(WindowText(count), L"4");
    SendMessageW(count, WM_CHAR, L'9', 0);
    EXPECT_EQ(WindowText(count), L"4") << "takes no typed text";
    // The spinner's lower arrow lowers the count.
    SendMessageW(window_, WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(Ctl(ControlId::VSNum)));
    EXPECT_EQ(WindowText(count), L"3");
    EXPECT_EQ(ReadMainWindowPanel().vowelCount, "3");
}

TEST_F(SharedWindowTest, TogglingUpdatesEveryDisplay) {
    Open();
    const auto iconBefore = SendMessageW(window_, WM_GETICON, ICON_SMALL, 0);
    Click(ControlId::chkOn);
    EXPECT_EQ(ReadMainWindowPanel().on, 0);
    EXPECT_EQ(WindowText(Ctl(ControlId::chkOn)), Message(25));
    // The icons are resources of the program; a test program without them shows none.
    if (iconBefore != 0) {
        EXPECT_NE(SendMessageW(window_, WM_GETICON, ICON_SMALL, 0), iconBefore);
    }
    Menu(MenuId::mnuActi);  // the toggle flips at once, the displays follow from the queue
    EXPECT_EQ(ReadMainWindowPanel().on, 1);
    EXPECT_TRUE(PumpUntil([&] { return WindowText(Ctl(ControlId::chkOn)) == Message(24); }));
    EXPECT_EQ(SendMessageW(window_, WM_GETICON, ICON_SMALL, 0), iconBefore);
}

TEST_F(SharedWindowTest, AnotherLanguageRelabelsTheWindowAtOnce) {
    Open();
    StringCatalog::SetLanguage(6);  // Spanish
    ApplyMainWindowTexts();
    EXPECT_EQ(Caption(Ctl(ControlId::opt3)), Message(4));
    EXPECT_EQ(Caption(Ctl(ControlId::chkComa)), Message(8));
    EXPECT_EQ(WindowText(Ctl(ControlId::lblAyuda)), Message(23));
    EXPECT_EQ(WindowText(Ctl(ControlId::lblOk)), Message(19));
    EXPECT_NE(Message(4), Widen(StringCatalog::LoadMessageOf(kEnglish, 4)));
}

TEST_F(SharedWindowTest, HoverHelpFollowsThePointer) {
    Open();
    SetForegroundWindow(window_);
    const auto pointAt = [&](ControlId id) {
        RECT r;
        GetWindowRect(Ctl(id), &r);
        SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    const HWND help = Ctl(ControlId::lblAyuda);
    pointAt(ControlId::opt5);
    EXPECT_TRUE(PumpUntil([&] { return WindowText(help) == Message(35); }));
    Click(ControlId::opt6);  // chkEspacio disabled: the pointer finds the window behind it
    pointAt(ControlId::chkEspacio);
    EXPECT_TRUE(PumpUntil([&] { return WindowText(help) == Message(23); }));
    pointAt(ControlId::txtComa);
    EXPECT_TRUE(PumpUntil([&] { return WindowText(help) == Message(43); }));
}

TEST_F(MainWindowTest, CloseBoxMinimizesWhenNoCloseIsOn) {
    store_.values = {{"NoClose", "1"}};
    Open();
    SendMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_TRUE(IsIconic(window_));
    EXPECT_TRUE(IsWindowVisible(window_)) << "HideWin is off";
}

TEST_F(MainWindowTest, MinimizedWithHideWinLeavesOnlyTheTrayIcon) {
    store_.values = {{"HideWin", "1"}};
    Open();
    Click(ControlId::lblOk);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(window_); }));
    Menu(MenuId::mnuResta);
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_FALSE(IsIconic(window_));
}

TEST_F(MainWindowTest, StartMinimizedWithHideWinShowsNoWindow) {
    store_.values = {{"StartMinimized", "1"}, {"HideWin", "1"}};
    Open();
    EXPECT_FALSE(IsWindowVisible(window_));
    EXPECT_TRUE(IsKeyboardHooked());
}

TEST_F(MainWindowTest, ACloseFromOutsideNeverAsksAndUnloads) {
    store_.values = {{"AskClose", "1"}};
    Open();
    SendMessageW(window_, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_FALSE(IsKeyboardHooked());
    EXPECT_EQ(MainWindowHandle(), nullptr);
}

// Answers the first confirmation box that appears with `button` and reports the question it
// asked ("" when none appeared).
class ConfirmationAnswer {
  public:
    ConfirmationAnswer(std::wstring title, int button)
        : thread_([this, title = std::move(title), button] {
              for (int i = 0; i < 300; ++i) {
                  if (const HWND box = FindWindowW(L"#32770", title.c_str())) {
                      EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&question_));
                      PostMessageW(box, WM_COMMAND, button, 0);
                      return;
                  }
                  Sleep(10);
              }
          }) {}
    std::wstring Question() {
        if (thread_.joinable()) thread_.join();
        return question_;
    }
    ~ConfirmationAnswer() {
        if (thread_.joinable()) thread_.join();
    }

  private:
    static BOOL CALLBACK CollectText(HWND child, LPARAM out) {
        wchar_t cls[32] = {};
        GetClassNameW(child, cls, 32);
        if (std::wstring(cls) == L"Static")
            *reinterpret_cast<std::wstring*>(out) += WindowText(child);
        return TRUE;
    }
    std::wstring question_;
    std::thread thread_;
};

TEST_F(MainWindowTest, CloseBoxAsksAndNoKeepsTheProgram) {
    Open();
    ConfirmationAnswer no(Message(kConfirmTitleMessage), IDNO);
    SendMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(no.Question(), Message(28));
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_TRUE(IsKeyboardHooked());
}

TEST_F(MainWindowTest, WithAskCloseTheExitCommandsAndTheEndOfTheSessionAskToQuit) {
    store_.values = {{"AskClose", "1"}};
    Open();
    {
        ConfirmationAnswer no(Message(kConfirmTitleMessage), IDNO);
        EXPECT_EQ(SendMessageW(window_, WM_QUERYENDSESSION, 0, 0), FALSE);
        EXPECT_EQ(no.Question(), Message(30));
    }
    {
        ConfirmationAnswer no(Message(kConfirmTitleMessage), IDNO);
        Menu(MenuId::mnuSalir);
        EXPECT_EQ(no.Question(), Message(30));
        EXPECT_TRUE(IsWindow(window_));
    }
    ConfirmationAnswer yes(Message(kConfirmTitleMessage), IDYES);
    Click(ControlId::lblCerrar);
    EXPECT_EQ(yes.Question(), Message(30));
    EXPECT_FALSE(IsWindow(window_));
}

TEST_F(MainWindowTest, TheEndOfTheSessionClosesWithoutAskingByDefault) {
    Open();
    EXPECT_EQ(SendMessageW(window_, WM_QUERYENDSESSION, 0, 0), TRUE);
    SendMessageW(window_, WM_ENDSESSION, TRUE, 0);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_FALSE(IsKeyboardHooked());
}

TEST_F(MainWindowTest, TheExitButtonClosesWithoutAskingByDefault) {
    Open();
    Click(ControlId::lblCerrar);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_FALSE(IsKeyboardHooked());
}

}  // namespace
}  // namespace vx::win
