// The modal-window helper under Wine: the owner is disabled while a window is open, the loop
// serves the thread's other windows, a WM_QUIT ends it and is passed on, a second request brings
// the open window to the front, and closing everything from inside nested loops unwinds cleanly.
// A small table-built form shows the typed-text filter and the paste filter.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app_error.h"
#include "form_window.h"
#include "main_window.h"
#include "modal_loops.h"
#include "modal_window.h"
#include "about_window.h"
#include "language_window.h"
#include "personal_window.h"
#include "preferences_window.h"
#include "splash.h"
#include "string_catalog.h"
#include "tray_icon.h"
#include "win_util.h"

namespace vx::win {
namespace {

// Actions run one after the other from inside the modal loop, on a thread timer.
std::vector<std::function<void()>> g_steps;
std::size_t g_next = 0;

void CALLBACK RunNextStep(HWND, UINT, UINT_PTR id, DWORD) {
    if (g_next >= g_steps.size()) {
        KillTimer(nullptr, id);
        return;
    }
    g_steps[g_next++]();
}

void Script(std::vector<std::function<void()>> steps) {
    g_steps = std::move(steps);
    g_next = 0;
    SetTimer(nullptr, 0, 30, RunNextStep);
}

HWND PlainWindow(HWND owner, const wchar_t* title) {
    return CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", title, WS_POPUP | WS_CAPTION, 0, 0, 100,
                           100, owner, nullptr, nullptr, nullptr);
}

LRESULT CALLBACK NotePing(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR flag) {
    if (m == WM_APP + 7) *reinterpret_cast<bool*>(flag) = true;
    return DefSubclassProc(h, m, w, l);
}

// The test's own messages as they reach the windows subclassed with NoteArrival, in order.
struct Arrival {
    HWND window;
    UINT message;
    WPARAM wp;
    bool operator==(const Arrival&) const = default;
};
constexpr UINT kFirstNoted = WM_APP + 20, kLastNoted = WM_APP + 29;

void PrintTo(const Arrival& a, std::ostream* os) {
    *os << "{window " << a.window << ", WM_APP+" << a.message - WM_APP << ", wParam " << a.wp
        << "}";
}

LRESULT CALLBACK NoteArrival(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR list) {
    if (m >= kFirstNoted && m <= kLastNoted)
        reinterpret_cast<std::vector<Arrival>*>(list)->push_back({h, m, w});
    return DefSubclassProc(h, m, w, l);
}

LRESULT CALLBACK DestroyOnClose(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
    if (m == WM_CLOSE) {
        DestroyWindow(h);
        return 0;
    }
    return DefSubclassProc(h, m, w, l);
}

class ModalWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        owner_.Reset(PlainWindow(nullptr, L"owner"));
        if (!owner_) GTEST_SKIP() << "no window can be created here (no display?)";
        ShowWindow(owner_.Get(), SW_SHOWNA);
    }
    void TearDown() override {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    OwnedWindow owner_;
};

TEST_F(ModalWindowTest, OwnerIsDisabledWhileOpenAndOtherWindowsKeepGettingMessages) {
    HWND modal = nullptr;
    bool ownerEnabledInside = true, posted = false;
    const UINT kPing = WM_APP + 7;
    // The owner's messages arrive through the modal loop (the keyboard hook's output and the
    // main window's posted displays depend on it).
    OwnedWindow other(PlainWindow(nullptr, L"other"));
    SetWindowSubclass(other.Get(), NotePing, 1, reinterpret_cast<DWORD_PTR>(&posted));
    Script({[&] {
                ownerEnabledInside = IsWindowEnabled(owner_.Get()) != FALSE;
                PostMessageW(other.Get(), kPing, 0, 0);
            },
            [&] { DestroyWindow(modal); }});
    RunModal(SecondaryWindow::Personal, owner_.Get(), [&](HWND owner) {
        modal = PlainWindow(owner, L"modal");
        return modal;
    });
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(posted) << "a message posted to another window while the modal one was open";
    EXPECT_TRUE(IsWindowEnabled(owner_.Get()));
    EXPECT_EQ(OpenSecondaryWindow(SecondaryWindow::Personal), nullptr);
    EXPECT_EQ(ModalLoopDepth(), 0);
}

TEST_F(ModalWindowTest, AQuitEndsTheLoopAndIsPassedOnToTheOuterLoop) {
    HWND modal = nullptr;
    Script({[] { PostQuitMessage(7); }});
    RunModal(SecondaryWindow::Language, owner_.Get(), [&](HWND owner) {
        modal = PlainWindow(owner, L"modal");
        return modal;
    });
    EXPECT_FALSE(IsWindow(modal)) << "the window goes with the loop";
    EXPECT_TRUE(IsWindowEnabled(owner_.Get()));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(ModalWindowTest, ASecondRequestBringsTheOpenWindowInsteadOfAnother) {
    HWND modal = nullptr;
    int created = 0;
    const auto create = [&](HWND owner) {
        ++created;
        modal = PlainWindow(owner, L"modal");
        return modal;
    };
    Script({[&] { RunModal(SecondaryWindow::Preferences, owner_.Get(), create); },
            [&] { DestroyWindow(modal); }});
    RunModal(SecondaryWindow::Preferences, owner_.Get(), create);
    EXPECT_EQ(created, 1);
}

TEST_F(ModalWindowTest, NestedWindowsAreOwnedByTheInnermostAndCloseInnermostFirst) {
    HWND outer = nullptr, inner = nullptr, innerOwner = nullptr;
    bool outerDisabled = false;
    int depthInside = 0;
    // The inner window is opened from inside the outer's loop, as the language window is from
    // the preferences window; then everything is closed at once, as a close of the main window
    // does.
    Script({[&] {
        Script({[&] {
            outerDisabled = !IsWindowEnabled(outer);
            depthInside = ModalLoopDepth();
            CloseAllSecondaryWindows();
        }});
        RunModal(SecondaryWindow::Language, owner_.Get(), [&](HWND owner) {
            innerOwner = owner;
            inner = CreateWindowExW(WS_EX_TOOLWINDOW, L"#32770", L"inner", WS_POPUP | WS_CAPTION, 0,
                                    0, 100, 100, owner, nullptr, nullptr, nullptr);
            return inner;
        });
    }});
    RunModal(SecondaryWindow::Preferences, owner_.Get(), [&](HWND owner) {
        // A dialog-class window: WM_CLOSE from CloseAllSecondaryWindows must destroy it.
        outer = CreateWindowExW(WS_EX_TOOLWINDOW, L"#32770", L"outer", WS_POPUP | WS_CAPTION, 0, 0,
                                100, 100, owner, nullptr, nullptr, nullptr);
        SetWindowSubclass(outer, DestroyOnClose, 1, 0);
        return outer;
    });
    EXPECT_EQ(innerOwner, outer);
    EXPECT_TRUE(outerDisabled);
    EXPECT_EQ(depthInside, 2);
    EXPECT_FALSE(IsWindow(outer));
    EXPECT_FALSE(IsWindow(inner));
    EXPECT_EQ(ModalLoopDepth(), 0);
    EXPECT_TRUE(IsWindowEnabled(owner_.Get()));
}

// ---- A table-built form ----------------------------------------------------------------------

constexpr FontDef kFont{"Arial", 900, false, false};
constexpr FormControl kControls[] = {
    {0,
     "txtBox",
     FormKind::TextBox,
     {120, 120, 2000, 300},
     "",
     kFont,
     SymbolFont::None,
     0,
     5,
     true},
    {1,
     "lblGo",
     FormKind::GlyphButton,
     {120, 600, 600, 600},
     "a",
     kFont,
     SymbolFont::Webdings,
     0,
     0,
     false},
};
constexpr FormLook kLook{L"VexaglyphTestForm", 3000, 1500, kControls, {}, {}};

class NoDigitsForm final : public FormWindow {
  public:
    NoDigitsForm(int& clicks) : FormWindow(GetModuleHandleW(nullptr), kLook), clicks_(clicks) {}
    HWND Box() const { return Ctl(0); }

  private:
    bool AcceptsChar(int, char32_t c) override { return c < U'0' || c > U'9'; }
    std::u32string FilterPaste(int, std::u32string_view text, std::size_t room) override {
        std::u32string kept;
        for (char32_t c : text)
            if (kept.size() < room && AcceptsChar(0, c)) kept += c;
        return kept;
    }
    void OnClick(int id) override {
        if (id == 1) ++clicks_;
    }
    int& clicks_;
};

void SetClipboardText(const wchar_t* text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const std::size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(memory), text, bytes);
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

TEST_F(ModalWindowTest, AFormFiltersTypedAndPastedTextAndStopsAtItsLimit) {
    int clicks = 0;
    NoDigitsForm form(clicks);
    const HWND window = form.Open(owner_.Get(), "form");
    ASSERT_TRUE(IsWindow(window));
    const HWND box = form.Box();
    for (wchar_t c : std::wstring(L"a1b2")) SendMessageW(box, WM_CHAR, c, 0);
    EXPECT_EQ(WindowText(box), "ab");
    SetClipboardText(L"9c8d7efgh");
    SendMessageW(box, WM_PASTE, 0, 0);
    EXPECT_EQ(WindowText(box), "abcde") << "digits dropped, then cut at the 5-character limit";
    // A glyph button: its tooltip is its name, and Enter on it (from the modal loop) presses it.
    SendMessageW(window, kModalKeyMessage, VK_RETURN,
                 reinterpret_cast<LPARAM>(GetDlgItem(window, 101)));
    EXPECT_EQ(clicks, 1);
    // Esc closes the window.
    SendMessageW(window, kModalKeyMessage, VK_ESCAPE, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(form.IsOpen()) << "the window let go of its form";
}

// ---- Lifetimes, owners and nested loops -------------------------------------------------------

// Answers every message box of this thread that shows up, counting them, while it exists.
class BoxAnswerer {
  public:
    BoxAnswerer() { id_ = SetTimer(nullptr, 0, 40, &BoxAnswerer::Tick); }
    ~BoxAnswerer() { KillTimer(nullptr, id_); }
    static inline int answered = 0;

  private:
    static BOOL CALLBACK Answer(HWND w, LPARAM) {
        wchar_t cls[16] = {};
        GetClassNameW(w, cls, 16);
        if (std::wstring(cls) == L"#32770" && IsWindowVisible(w)) {
            ++answered;
            PostMessageW(w, WM_COMMAND, IDOK, 0);
        }
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        EnumThreadWindows(GetCurrentThreadId(), Answer, 0);
    }
    UINT_PTR id_ = 0;
};

// A form that counts its constructions and destructions.
class CountedForm final : public FormWindow {
  public:
    CountedForm() : FormWindow(GetModuleHandleW(nullptr), kLook) { ++made; }
    ~CountedForm() override { ++destroyed; }
    static inline int made = 0, destroyed = 0;
};

// A CBT hook that refuses every child control: the form's WM_CREATE fails half-way.
LRESULT CALLBACK RefuseChildControls(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTW* cs = reinterpret_cast<CBT_CREATEWNDW*>(lp)->lpcs;
        if (cs->style & WS_CHILD) return 1;
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

TEST_F(ModalWindowTest, AFormWhoseWindowCannotBeCreatedFailsOnceAndIsDeletedOnce) {
    CountedForm::made = CountedForm::destroyed = 0;
    BoxAnswerer::answered = 0;
    BoxAnswerer answerer;
    OwnedHook hook(SetWindowsHookExW(WH_CBT, RefuseChildControls, nullptr, GetCurrentThreadId()));
    ASSERT_TRUE(hook);
    std::string error;
    try {
        CountedForm form;
        RunModal(SecondaryWindow::Personal, owner_.Get(),
                 [&](HWND owner) { return form.Open(owner, "form"); });
    } catch (const AppError& e) {
        error = e.what();
    }
    hook.Reset();
    EXPECT_NE(error.find("txtBox"), std::string::npos)
        << "the error names the control that could not be created: " << error;
    EXPECT_EQ(CountedForm::made, 1);
    EXPECT_EQ(CountedForm::destroyed, 1) << "the form is deleted exactly once";
    EXPECT_EQ(BoxAnswerer::answered, 0) << "the caller's guard reports it, once";
    EXPECT_EQ(FindWindowW(L"VexaglyphTestForm", nullptr), nullptr);
    EXPECT_EQ(OpenSecondaryWindow(SecondaryWindow::Personal), nullptr);
    EXPECT_EQ(ModalLoopDepth(), 0);
    EXPECT_TRUE(IsWindowEnabled(owner_.Get()));
    // The program goes on: the same form opens once the hook is gone.
    CountedForm again;
    EXPECT_TRUE(IsWindow(again.Open(owner_.Get(), "form")));
}

TEST_F(ModalWindowTest, AMessageBoxCountsAsANestedLoopAndAPostWaitsForItsEnd) {
    int depthInBox = -1;
    bool arrivedDuringBox = false, arrived = false, boxOpen = false;
    OwnedWindow other(PlainWindow(nullptr, L"other"));
    SetWindowSubclass(other.Get(), NotePing, 1, reinterpret_cast<DWORD_PTR>(&arrived));
    Script({[&] {
                depthInBox = ModalLoopDepth();
                PostWhenNoModalLoop(other.Get(), WM_APP + 7, 0);
            },
            [&] { arrivedDuringBox = arrived; },
            [&] {
                boxOpen = false;
                if (const HWND box = FindWindowW(L"#32770", L"depth")) {
                    boxOpen = true;
                    PostMessageW(box, WM_COMMAND, IDOK, 0);
                }
            }});
    ShowMessageBox(owner_.Get(), L"text", L"depth", MB_OK);
    EXPECT_TRUE(boxOpen);
    EXPECT_EQ(depthInBox, 1);
    EXPECT_FALSE(arrivedDuringBox) << "the post waits until no nested loop runs";
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_TRUE(arrived);
    EXPECT_EQ(ModalLoopDepth(), 0);
}

TEST_F(ModalWindowTest, EveryPostWaitingForTheNestedLoopsArrivesOnceInTheOrderAsked) {
    // Posts asked inside a box and inside a second box over it: none arrives while a box is up,
    // each arrives once the last has gone, in the order asked; the same request asked twice
    // arrives once, and the same message with another wParam is a request of its own.
    const UINT kOne = kFirstNoted, kTwo = kFirstNoted + 1, kThree = kFirstNoted + 2;
    std::vector<Arrival> arrivals;
    OwnedWindow a(PlainWindow(nullptr, L"a")), b(PlainWindow(nullptr, L"b"));
    for (HWND w : {a.Get(), b.Get()})
        SetWindowSubclass(w, NoteArrival, 1, reinterpret_cast<DWORD_PTR>(&arrivals));
    int depthInner = -1, depthBackInOuter = -1;
    bool innerClosed = false, outerClosed = false;
    std::size_t arrivedInInner = 99, arrivedBackInOuter = 99;
    const auto answer = [](const wchar_t* title, bool& closed) {
        closed = false;
        if (const HWND box = FindWindowW(L"#32770", title)) {
            closed = true;
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    };
    Script({[&] {
                PostWhenNoModalLoop(a.Get(), kOne, 1);
                PostWhenNoModalLoop(b.Get(), kTwo, 0);
                ShowMessageBox(owner_.Get(), L"inner", L"inner box", MB_OK);
            },
            [&] {
                depthInner = ModalLoopDepth();
                PostWhenNoModalLoop(a.Get(), kOne, 1);
                PostWhenNoModalLoop(a.Get(), kOne, 2);
                PostWhenNoModalLoop(b.Get(), kThree, 0);
            },
            [&] {
                arrivedInInner = arrivals.size();
                answer(L"inner box", innerClosed);
            },
            [&] {
                depthBackInOuter = ModalLoopDepth();
                arrivedBackInOuter = arrivals.size();
                answer(L"outer box", outerClosed);
            }});
    ShowMessageBox(owner_.Get(), L"outer", L"outer box", MB_OK);
    g_steps.clear();  // a step left over would run in a later test
    ASSERT_TRUE(innerClosed && outerClosed) << "a box was not found";
    EXPECT_EQ(depthInner, 2);
    EXPECT_EQ(depthBackInOuter, 1);
    EXPECT_EQ(arrivedInInner, 0u);
    EXPECT_EQ(arrivedBackInOuter, 0u) << "a post waits for the last nested loop, not the inner";
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    const std::vector<Arrival> expected = {
        {a.Get(), kOne, 1}, {b.Get(), kTwo, 0}, {a.Get(), kOne, 2}, {b.Get(), kThree, 0}};
    EXPECT_EQ(arrivals, expected);
    EXPECT_EQ(ModalLoopDepth(), 0);
}

TEST_F(ModalWindowTest, TheTrayMenuCountsAsANestedLoop) {
    // A close decided while the tray menu is open (the Task Manager's, the session's end) waits
    // for the menu's loop as for any other.
    TrayMenu menu;
    menu.Create();
    std::vector<Arrival> arrivals;
    OwnedWindow other(PlainWindow(nullptr, L"other"));
    SetWindowSubclass(other.Get(), NoteArrival, 1, reinterpret_cast<DWORD_PTR>(&arrivals));
    int depthInMenu = -1;
    std::size_t arrivedInMenu = 99;
    Script({[&] {
                depthInMenu = ModalLoopDepth();
                PostWhenNoModalLoop(other.Get(), kFirstNoted, 0);
            },
            [&] {
                arrivedInMenu = arrivals.size();
                EndMenu();
            }});
    menu.Track(owner_.Get());
    g_steps.clear();
    EXPECT_EQ(depthInMenu, 1) << "the menu's loop is counted (-1: the menu never ran its loop)";
    EXPECT_EQ(arrivedInMenu, 0u) << "the post waits for the menu to close";
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(arrivals, (std::vector<Arrival>{{other.Get(), kFirstNoted, 0}}));
    EXPECT_EQ(ModalLoopDepth(), 0);
}

TEST_F(ModalWindowTest, ClosingAFormLeavesAnOwnerDisabledUnderAMessageBox) {
    // An error box comes up over the owner while a form is open; the form is then closed (Esc).
    // The owner must stay disabled under the box, and be enabled once the box is answered.
    int clicks = 0;
    NoDigitsForm form(clicks);
    bool enabledUnderBox = true, formClosed = false;
    Script({[&] { ShowMessageBox(owner_.Get(), L"an error", L"owner box", MB_OK); },
            [&] {
                SendMessageW(form.Handle(), kModalKeyMessage, VK_ESCAPE, 0);
                formClosed = !form.IsOpen();
            },
            [&] {
                enabledUnderBox = IsWindowEnabled(owner_.Get()) != FALSE;
                if (const HWND box = FindWindowW(L"#32770", L"owner box"))
                    PostMessageW(box, WM_COMMAND, IDOK, 0);
            }});
    RunModal(SecondaryWindow::Personal, owner_.Get(),
             [&](HWND owner) { return form.Open(owner, "form"); });
    EXPECT_TRUE(formClosed);
    EXPECT_FALSE(enabledUnderBox) << "an owner under a message box stays disabled";
    EXPECT_TRUE(IsWindowEnabled(owner_.Get())) << "and is enabled when the box has gone";
    EXPECT_EQ(ModalLoopDepth(), 0);
}

TEST_F(ModalWindowTest, AnOwnerDisabledBeforeTheFormOpenedStaysDisabled) {
    EnableWindow(owner_.Get(), FALSE);
    int clicks = 0;
    NoDigitsForm form(clicks);
    Script({[&] { SendMessageW(form.Handle(), kModalKeyMessage, VK_ESCAPE, 0); }});
    RunModal(SecondaryWindow::Personal, owner_.Get(),
             [&](HWND owner) { return form.Open(owner, "form"); });
    EXPECT_FALSE(IsWindowEnabled(owner_.Get())) << "only what the opener changed is put back";
    EnableWindow(owner_.Get(), TRUE);
}

TEST_F(ModalWindowTest, ASecondRequestForADisabledWindowBringsTheInnermostOne) {
    // Preferences, then Language from it; then Preferences is asked for again (the tray menu):
    // the language window, the one that takes input, comes to the front.
    HWND outer = nullptr, inner = nullptr, front = nullptr;
    bool innerVisible = false;
    const auto plain = [](HWND& out, const wchar_t* title) {
        return [&out, title](HWND owner) {
            out = PlainWindow(owner, title);
            return out;
        };
    };
    Script({[&] {
        Script({[&] { SetForegroundWindow(owner_.Get()); },
                [&] { RunModal(SecondaryWindow::Preferences, owner_.Get(), plain(outer, L"o")); },
                [&] {
                    front = GetForegroundWindow();
                    innerVisible = IsWindowVisible(inner) != FALSE;
                    DestroyWindow(outer);
                }});
        RunModal(SecondaryWindow::Language, owner_.Get(), plain(inner, L"i"));
    }});
    RunModal(SecondaryWindow::Preferences, owner_.Get(), plain(outer, L"o"));
    EXPECT_EQ(front, inner) << "the disabled preferences window is not the one brought forward";
    EXPECT_TRUE(innerVisible);
    EXPECT_FALSE(IsWindow(inner));
    EXPECT_EQ(ModalLoopDepth(), 0);
}

// The tray menu and a restore give the foreground to the window that takes input: the modal
// window open over the owner, never the owner it holds disabled (Wine would draw that one over
// the modal window); with none open, the window itself.
TEST_F(ModalWindowTest, TheForegroundGoesToTheOpenModalWindowNotToTheOwnerItDisables) {
    const OwnedWindow other(PlainWindow(nullptr, L"other"));
    ShowWindow(other.Get(), SW_SHOW);
    HWND modal = nullptr, front = nullptr;
    Script({[&] { SetForegroundWindow(other.Get()); },
            [&] {
                ForegroundForInput(owner_.Get());
                front = GetForegroundWindow();
                DestroyWindow(modal);
            }});
    RunModal(SecondaryWindow::Language, owner_.Get(), [&](HWND owner) {
        modal = PlainWindow(owner, L"modal");
        return modal;
    });
    EXPECT_EQ(front, modal) << "the disabled owner was made the foreground window";
    SetForegroundWindow(other.Get());
    ForegroundForInput(owner_.Get());
    EXPECT_EQ(GetForegroundWindow(), owner_.Get());
}

// ---- The program's forms ----------------------------------------------------------------------

TEST_F(ModalWindowTest, TheGlyphButtonsOfTheLanguageAndPersonalWindowsHaveNames) {
    // A screen reader reads a button's window text: the glyphs get theirs from the message table.
    MemorySettingsStore store;
    PersonalAlphabet personal{};
    const SecondaryWindowContext context{GetModuleHandleW(nullptr), owner_.Get(), store, personal};
    struct Row {
        void (*open)(const SecondaryWindowContext&);
        const wchar_t* className;
        int ok, close;  // the glyph buttons' ids in the form's table
    };
    const Row rows[] = {{OpenLanguageWindow, L"VexaglyphLanguage", 26, 27},
                        {OpenPersonalWindow, L"VexaglyphPersonal", 52, 53}};
    for (const Row& r : rows) {
        std::string ok, close;
        Script({[&] {
            const HWND w = FindWindowW(r.className, nullptr);
            ok = WindowText(GetDlgItem(w, 100 + r.ok));
            close = WindowText(GetDlgItem(w, 100 + r.close));
            PostMessageW(w, WM_CLOSE, 0, 0);
        }});
        r.open(context);
        EXPECT_EQ(ok, StringCatalog::LoadMessage(84));
        EXPECT_EQ(close, StringCatalog::LoadMessage(143));
        EXPECT_FALSE(ok.empty());
    }
}

// A tool window has no taskbar button on Windows; Wine's taskbar shows one for every visible
// window without an owner. The splash's owner is never shown and goes with it.
TEST_F(ModalWindowTest, TheSplashIsOwnedByAWindowThatIsNeverShown) {
    MemorySettingsStore store;
    PersonalAlphabet personal{};
    Splash splash(GetModuleHandleW(nullptr), store, personal);
    splash.Create();
    ASSERT_EQ(splash.Load(), Splash::LoadResult::Show);
    splash.Show();
    const HWND window = splash.Handle();
    const HWND owner = GetWindow(window, GW_OWNER);
    ASSERT_NE(owner, nullptr);
    EXPECT_FALSE(IsWindowVisible(owner));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    PostMessageW(window, WM_CHAR, L'a', 0);
    EXPECT_TRUE(splash.RunUntilClosed());
    EXPECT_FALSE(IsWindow(owner)) << "the owner outlived the splash";
}

TEST_F(ModalWindowTest, TheSplashClosesWithoutStartingTheMainWindowItself) {
    // The main window starts from wWinMain once the splash is gone, not inside its destruction.
    MemorySettingsStore store;
    PersonalAlphabet personal{};
    Splash splash(GetModuleHandleW(nullptr), store, personal);
    splash.Create();
    ASSERT_EQ(splash.Load(), Splash::LoadResult::Show);
    splash.Show();
    const HWND window = OpenSecondaryWindow(SecondaryWindow::Splash);
    ASSERT_TRUE(IsWindow(window));
    PostMessageW(window, WM_CHAR, L'a', 0);  // a character key closes it
    EXPECT_TRUE(splash.RunUntilClosed());
    EXPECT_FALSE(splash.IsOpen());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(MainWindowHandle(), nullptr);
    EXPECT_EQ(OpenSecondaryWindow(SecondaryWindow::Splash), nullptr);
}

}  // namespace
}  // namespace vx::win
