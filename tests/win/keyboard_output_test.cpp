// The keystroke output of the Win32 layer: the SendInput records built from the key-sequence
// notation, and the queue that types them after the hook has returned without letting a later key
// overtake earlier output. SendInput itself is replaced by a recorder that can also play the
// system's part: delivering the injected keys back to the hook inside the call (as Wine does) or
// afterwards (as Windows does), and real keys typed in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "app_error.h"
#include "key_sequence.h"
#include "keyboard_output.h"
#include "clipboard_worker.h"
#include "keyboard_pipeline.h"
#include "clipboard_fixture.h"
#include "win_util.h"

namespace vx::win {
namespace {

std::vector<INPUT> InputsFor(const std::string& notation) {
    return BuildInputs(ToKeyStrokes(ParseKeySequence(notation)));
}

// A readable record: "u+0061" for a Unicode press, "v13"/"^13" for a key press/release, with "x"
// after the code when the extended flag is set. Unicode releases are left out of the text.
std::string Describe(const INPUT& in) {
    char buf[32];
    const KEYBDINPUT& k = in.ki;
    const bool up = (k.dwFlags & KEYEVENTF_KEYUP) != 0;
    if (k.dwFlags & KEYEVENTF_UNICODE) {
        snprintf(buf, sizeof buf, "%su+%04X", up ? "^" : "", static_cast<unsigned>(k.wScan));
    } else {
        snprintf(buf, sizeof buf, "%s%u%s", up ? "^" : "v", static_cast<unsigned>(k.wVk),
                 (k.dwFlags & KEYEVENTF_EXTENDEDKEY) ? "x" : "");
    }
    return buf;
}

std::string DescribeAll(const std::vector<INPUT>& inputs) {
    std::string out;
    for (const INPUT& in : inputs) {
        if (!out.empty()) out += ' ';
        out += Describe(in);
    }
    return out;
}

TEST(BuildInputs, TurnsEachKindOfStrokeIntoItsRecord) {
    struct Case {
        const char* notation;
        const char* expected;
    };
    const Case cases[] = {
        {"a", "u+0061 ^u+0061"},
        {"]-[", "u+005D ^u+005D u+002D ^u+002D u+005B ^u+005B"},
        {"\xE2\x82\xAC", "u+20AC ^u+20AC"},                     // euro sign, BMP
        {"\xF0\x9F\x98\x80", "u+D83D ^u+D83D u+DE00 ^u+DE00"},  // U+1F600: surrogate pair
        {"{BS}", "v8 ^8"},
        {"{BS 3}", "v8 ^8 v8 ^8 v8 ^8"},
        {"~", "v13 ^13"},
        {"h e", "u+0068 ^u+0068 v32 ^32 u+0065 ^u+0065"},  // the space bar, not a character
        {"{ENTER}", "v13 ^13"},
        {"{F4}", "v115 ^115"},
        {"{LEFT}{DEL}{HOME}", "v37x ^37x v46x ^46x v36x ^36x"},
        {"{+}{~}", "u+002B ^u+002B u+007E ^u+007E"},
        {"^c", "v17 v67 ^67 ^17"},  // Ctrl+C: the C key, not a character
        {"%(fx)", "v18 v70 ^70 ^18 v18 v88 ^88 ^18"},
        {"^A", "v17 v16 v65 ^65 ^16 ^17"},  // the layout's Shift for a capital
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeAll(InputsFor(c.notation)), c.expected) << "notation " << c.notation;
}

TEST(BuildInputs, RecordsAreKeyboardInputsWithScanCodesForNamedKeys) {
    for (const INPUT& in : InputsFor("x{BS}~{LEFT}")) {
        EXPECT_EQ(in.type, static_cast<DWORD>(INPUT_KEYBOARD));
        EXPECT_EQ(in.ki.time, 0u);
        if (!(in.ki.dwFlags & KEYEVENTF_UNICODE)) {
            EXPECT_EQ(in.ki.wScan, MapVirtualKeyW(in.ki.wVk, MAPVK_VK_TO_VSC));
        }
    }
}

TEST(BuildInputs, MalformedNotationThrowsTheKeySequenceError) {
    for (const char* bad : {"{", "a}", "(x", "{NOSUCHKEY}", "+"}) {
        try {
            InputsFor(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), kErrBadKeySequence) << bad;
        }
    }
}

TEST(ReplayInput, TypesTheSameKeyPressOrReleaseAgain) {
    const INPUT down = ReplayInput({65, 30, 0, 1234, 7});
    EXPECT_EQ(Describe(down), "v65");
    EXPECT_EQ(down.ki.wScan, 30);
    EXPECT_EQ(down.ki.dwExtraInfo, 7u);
    EXPECT_EQ(Describe(ReplayInput({65, 30, kFlagUp, 0, 0})), "^65");
    EXPECT_EQ(Describe(ReplayInput({37, 75, kFlagExtended, 0, 0})), "v37x");
    EXPECT_EQ(Describe(ReplayInput({37, 75, kFlagExtended | kFlagUp, 0, 0})), "^37x");
}

// ---- The queue and the hook's decisions, with a scripted system --------------------------------

class FakeClient : public KeyHookClient {
  public:
    TransformSettings settings;
    std::string autoText = "auto";
    bool autoTextFails = false;  // the F12 value is stored in a form that does not read
    PersonalAlphabet personal{};
    int toggles = 0;
    std::vector<int> errors;
    // Runs inside ReadAutoText, as the system's deliveries do while a callback waits.
    std::function<void()> whileReadingAutoText;

    TransformSettings ReadLiveSettings() override { return settings; }
    void ToggleActivation() override {
        ++toggles;
        settings.active = !settings.active;
    }
    std::string ReadAutoText() override {
        if (whileReadingAutoText) std::exchange(whileReadingAutoText, nullptr)();
        if (autoTextFails) throw AppError(kErrTypeMismatch, "F12 is stored as REG_BINARY");
        return autoText;
    }
    const PersonalAlphabet& Personal() override { return personal; }
    void PostError(int number, const std::string&) noexcept override { errors.push_back(number); }
};

constexpr UINT kClipboardMessage = WM_APP + 7;
constexpr UINT_PTR kClipboardTimer = 7;
constexpr std::uint32_t kHookTimeout = 2000;

// Plays the system around a KeyPipeline: a message queue holding the output window's wake-ups,
// SendInput, the key state, the clock, and what the focused application receives. Pause's
// clipboard reads go to a real ClipboardWorker whose answers come through a window of the test.
class FakeSystem {
  public:
    enum class Delivery { InsideSendInput, AfterSendInput };

    explicit FakeSystem(Delivery delivery) : delivery_(delivery) {
        client.settings.mode = TransformMode::Haxor;
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        RegisterHiddenWindowClass(instance, L"VexaglyphFakeOutputWindow", WindowProc);
        window_.Reset(CreateWindowExW(0, L"VexaglyphFakeOutputWindow", L"", 0, 0, 0, 0, 0,
                                      HWND_MESSAGE, nullptr, instance, nullptr));
        SetWindowLongPtrW(window_.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        worker = std::make_unique<ClipboardWorker>(window_.Get(), kClipboardMessage,
                                                   kClipboardTimer, clipboardTimeoutMs);
        pipeline = std::make_unique<KeyPipeline>(
            client, [this](std::span<INPUT> in) { return Send(in); }, [this](bool) { ++posted; },
            [this](int vk) { return IsDown(vk); },
            [this](std::uint64_t ticket) { worker->Request(ticket); }, [this] { return now; },
            kHookTimeout);
    }
    ~FakeSystem() {
        pipeline.reset();
        worker.reset();
    }

    // A real key typed by the user: through the hook, then (unless swallowed) to the application.
    void Type(std::uint32_t vk, bool up = false) { TypeEvent({vk, 0, up ? kFlagUp : 0u, now, 0}); }
    void TypeEvent(const KeyEvent& e) {
        if (!pipeline->OnKeyEvent(e)) Receive(e);
    }
    void Press(std::uint32_t vk) {
        Type(vk);
        Type(vk, true);
    }

    // The message loop until nothing is posted and no clipboard read is under way; the system
    // delivers what it still holds.
    void RunMessages() {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < 30000) {
            bool did = false;
            if (posted > 0) {
                --posted;
                pipeline->DrainOutput();
                if (afterSend) afterSend();
                DeliverLater();
                did = true;
            }
            MSG msg;
            while (PeekMessageW(&msg, window_.Get(), 0, 0, PM_REMOVE)) {
                DispatchMessageW(&msg);
                did = true;
            }
            if (did) continue;
            if (worker->Idle() && !pipeline->Output().Busy()) break;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        DeliverLater();
    }

    FakeClient client;
    UINT clipboardTimeoutMs = ClipboardWorker::kDefaultTimeoutMs;
    std::unique_ptr<ClipboardWorker> worker;
    std::unique_ptr<KeyPipeline> pipeline;
    std::uint32_t now = 0;  // the tick count; the events' `time` is on the same clock
    int posted = 0;
    std::array<bool, 256> keyDown{};
    std::vector<std::size_t> chunkSizes;
    std::string received;         // what the application got, as Describe() texts
    UINT refuseAfter = UINT_MAX;  // chunks from this one on are refused...
    UINT acceptOnly = 0;          // ...after accepting this many of their records
    // Real keys the user types while a SendInput call is under way (Wine delivers them inside).
    std::vector<std::pair<std::size_t, KeyEvent>> typedDuringSend;  // (chunk number, key)
    // Runs after each injected record has been applied and seen by the hook: a real key typed
    // then is decided between two records of one chunk.
    std::function<void(const INPUT&)> whileApplying;
    // Runs when SendInput has returned, before its records are applied (Windows).
    std::function<void()> afterSend;

  private:
    // As GetAsyncKeyState: Shift, Ctrl and Alt are down when either side is.
    bool IsDown(int vk) const {
        const auto at = [this](int k) { return keyDown[static_cast<std::size_t>(k & 0xFF)]; };
        switch (vk) {
            case VK_SHIFT:
                return at(VK_SHIFT) || at(VK_LSHIFT) || at(VK_RSHIFT);
            case VK_CONTROL:
                return at(VK_CONTROL) || at(VK_LCONTROL) || at(VK_RCONTROL);
            case VK_MENU:
                return at(VK_MENU) || at(VK_LMENU) || at(VK_RMENU);
            default:
                return at(vk);
        }
    }

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<FakeSystem*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && (msg == kClipboardMessage || (msg == WM_TIMER && wp == kClipboardTimer))) {
            for (const ClipboardAnswer& a : self->worker->Collect(msg == WM_TIMER))
                self->pipeline->ClipboardAnswered(a);
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }

    UINT Send(std::span<INPUT> inputs) {
        const std::size_t chunk = chunkSizes.size();
        chunkSizes.push_back(inputs.size());
        UINT accepted = static_cast<UINT>(inputs.size());
        if (chunk >= refuseAfter) accepted = std::min<UINT>(acceptOnly, accepted);
        for (UINT i = 0; i < accepted; ++i) later_.push_back(inputs[i]);
        if (delivery_ == Delivery::InsideSendInput) {
            DeliverLater();
            for (auto [when, key] : typedDuringSend)
                if (when == chunk) {
                    key.time = now;
                    TypeEvent(key);
                }
        }
        return accepted;
    }

    // Injected keys come back through the hook flagged as injected, one by one; the hook must
    // let them pass.
    void DeliverLater() {
        while (!later_.empty()) {
            const INPUT in = later_.front();
            later_.erase(later_.begin());
            const bool up = (in.ki.dwFlags & KEYEVENTF_KEYUP) != 0;
            const std::uint32_t vk = (in.ki.dwFlags & KEYEVENTF_UNICODE) ? 231u : in.ki.wVk;
            const KeyEvent e{vk, in.ki.wScan, kFlagInjected | (up ? kFlagUp : 0u), now, 0};
            if (!(in.ki.dwFlags & KEYEVENTF_UNICODE)) keyDown[vk & 0xFF] = !up;
            EXPECT_FALSE(pipeline->OnKeyEvent(e)) << "an injected key was swallowed";
            AppendReceived(Describe(in));
            if (whileApplying) whileApplying(in);
        }
    }
    void Receive(const KeyEvent& e) {
        keyDown[e.vkCode & 0xFF] = !(e.flags & kFlagUp);
        INPUT in = ReplayInput(e);
        AppendReceived(Describe(in));
    }
    void AppendReceived(const std::string& what) {
        if (what.rfind("^u+", 0) == 0) return;  // a character's release adds nothing to read
        if (!received.empty()) received += ' ';
        received += what;
    }

    Delivery delivery_;
    std::vector<INPUT> later_;
    OwnedWindow window_;
};

class KeyPipelineOrder : public ::testing::TestWithParam<FakeSystem::Delivery> {};

INSTANTIATE_TEST_SUITE_P(BothDeliveries, KeyPipelineOrder,
                         ::testing::Values(FakeSystem::Delivery::InsideSendInput,
                                           FakeSystem::Delivery::AfterSendInput));

TEST_P(KeyPipelineOrder, IdleKeysPassAtOnceAndOutputWaitsForTheMessageLoop) {
    FakeSystem sys(GetParam());
    sys.Press('1');  // passes: nothing queued, nothing sent
    EXPECT_EQ(sys.received, "v49 ^49");
    EXPECT_EQ(sys.posted, 0);
    sys.Type('A');  // Haxor "4": swallowed, queued, not sent inside the callback
    EXPECT_TRUE(sys.chunkSizes.empty());
    EXPECT_EQ(sys.posted, 1);
    EXPECT_TRUE(sys.pipeline->Output().Busy());
    sys.RunMessages();
    EXPECT_EQ(sys.received, "v49 ^49 u+0034");
    EXPECT_FALSE(sys.pipeline->Output().Busy());
}

TEST_P(KeyPipelineOrder, KeysTypedWhileOutputWaitsComeOutInTheirTurn) {
    FakeSystem sys(GetParam());
    sys.Type('H');        // "]-[" queued
    sys.Type('H', true);  // its release would pass: held back behind the output
    sys.Press('1');       // a passing key: held back as well
    sys.Press(VK_BACK);
    sys.Type('I');  // "!" queued after them
    sys.Type('I', true);
    EXPECT_EQ(sys.received, "");
    sys.RunMessages();
    EXPECT_EQ(sys.received, "u+005D u+002D u+005B ^72 v49 ^49 v8 ^8 u+0021 ^73");
}

TEST_P(KeyPipelineOrder, LongOutputGoesInChunksAndKeysTypedMeanwhileFollowIt) {
    FakeSystem sys(GetParam());
    // Keys typed while the first and the fifth chunk are being sent.
    sys.typedDuringSend = {{0, {'2', 0, 0, 0, 0}}, {4, {'A', 0, 0, 0, 0}}};
    for (int i = 0; i < 1000; ++i) sys.pipeline->OnKeyEvent({'Q', 0, 0, 0, 0});  // "9" each
    sys.RunMessages();
    std::size_t total = 0;
    for (std::size_t n : sys.chunkSizes) {
        EXPECT_LE(n, KeyOutputQueue::kChunk);
        total += n;
    }
    if (GetParam() == FakeSystem::Delivery::InsideSendInput) {
        // '2' and 'A' were typed during the sending: both land after all 1000 outputs.
        EXPECT_EQ(total, 2000u + 1u + 2u);
        std::string expected;
        for (int i = 0; i < 1000; ++i) expected += "u+0039 ";
        expected += "v50 u+0034";
        EXPECT_EQ(sys.received, expected);
    } else {
        EXPECT_EQ(total, 2000u);
        std::string expected;
        for (int i = 0; i < 1000; ++i) expected += i ? " u+0039" : "u+0039";
        EXPECT_EQ(sys.received, expected);
    }
    EXPECT_GE(sys.chunkSizes.size(), 2000u / KeyOutputQueue::kChunk);
}

TEST_P(KeyPipelineOrder, F12WhileBusyReachesTheApplicationBeforeItsAutoText) {
    FakeSystem sys(GetParam());
    sys.client.autoText = "xy";
    sys.Type('A');     // "4" queued
    sys.Type(VK_F12);  // passes, so held back; its text goes after it
    sys.RunMessages();
    EXPECT_EQ(sys.received, "u+0034 v123 u+0078 u+0079");
}

TEST_P(KeyPipelineOrder, AKeyDeliveredInsideACallbackIsDecidedAfterIt) {
    FakeSystem sys(GetParam());
    sys.client.autoText = "xy";
    // While F12's callback reads the auto-text, the system delivers the next keys: A and 1.
    sys.client.whileReadingAutoText = [&] {
        sys.Type('A');
        sys.Type('A', true);
        sys.Press('1');
    };
    sys.Type(VK_F12);  // nothing waiting: F12 reaches the application at once
    sys.RunMessages();
    EXPECT_EQ(sys.received, "v123 u+0078 u+0079 u+0034 ^65 v49 ^49");
}

TEST_P(KeyPipelineOrder, ShiftHeldBackStillCountsAsHeld) {
    FakeSystem sys(GetParam());
    sys.Type('A');        // "4" queued
    sys.Type(VK_LSHIFT);  // held back: the system does not see it down yet
    sys.Type('B');        // Shift+B must pass (then wait its turn), not become "8"
    sys.Type('B', true);
    sys.Type(VK_LSHIFT, true);
    sys.RunMessages();
    EXPECT_EQ(sys.received, "u+0034 v160 v66 ^66 ^160");
    sys.Press('C');  // Shift is up again: transformed (its release waits for "<")
    sys.RunMessages();
    EXPECT_EQ(sys.received, "u+0034 v160 v66 ^66 ^160 u+003C ^67");
}

TEST_P(KeyPipelineOrder, AltHeldBackKeepsTheNextKeyUntransformed) {
    FakeSystem sys(GetParam());
    sys.Type('A');
    sys.Type(VK_LMENU);
    sys.Type('F');  // Alt+F: a menu key, never transformed
    sys.Type('F', true);
    sys.Type(VK_LMENU, true);
    sys.RunMessages();
    EXPECT_EQ(sys.received, "u+0034 v164 v70 ^70 ^164");
}

TEST_P(KeyPipelineOrder, RefusedOutputIsReportedAndNothingStaysStuck) {
    FakeSystem sys(GetParam());
    sys.refuseAfter = 0;
    sys.Type('A');
    sys.Press('1');
    sys.RunMessages();
    EXPECT_EQ(sys.client.errors, std::vector<int>{kErrKeyboardOutput});
    EXPECT_FALSE(sys.pipeline->Output().Busy());
    sys.refuseAfter = UINT_MAX;
    sys.Press('2');  // idle again: passes at once
    EXPECT_EQ(sys.received, "v50 ^50");
}

// Holding a key makes the system repeat its key-down; a failing F12 must not post an error box
// per repeat. A new press (after a release, or of another key) reports again.
TEST_P(KeyPipelineOrder, AFailingKeyPostsOneErrorPerPressHoweverLongItIsHeld) {
    FakeSystem sys(GetParam());
    sys.client.autoTextFails = true;
    for (int repeat = 0; repeat < 30; ++repeat) sys.Type(VK_F12);
    EXPECT_EQ(sys.client.errors, std::vector<int>{kErrTypeMismatch});
    sys.Type(VK_F12, true);
    sys.Press(VK_F12);
    EXPECT_EQ(sys.client.errors.size(), 2u) << "released and pressed again";
    sys.Type(VK_F12);
    sys.Press('A');  // another key ends the repeat
    sys.Type(VK_F12);
    sys.Type(VK_F12);
    EXPECT_EQ(sys.client.errors.size(), 4u);
    sys.RunMessages();
    // Every F12 passed to the application, the A was typed as leet in its turn.
    EXPECT_NE(sys.received.find("u+0034"), std::string::npos) << sys.received;
    EXPECT_FALSE(sys.pipeline->Output().Busy());
}

using test::PutOnClipboard;

TEST_P(KeyPipelineOrder, PauseTypesTheClipboardInCapitalsLiterallyThenTheKeysAfterIt) {
    FakeSystem sys(GetParam());
    PutOnClipboard(L"\u00e9{x}~");
    sys.Press(VK_PAUSE);
    sys.Press('1');
    sys.RunMessages();
    // The release of Pause and the 1 key wait behind the clipboard's text.
    EXPECT_EQ(sys.received, "u+00C9 u+007B u+0058 u+007D u+007E ^19 v49 ^49");
    EXPECT_TRUE(sys.client.errors.empty());
}

// A clipboard owner in another thread that renders its text only when asked, and slowly, as a
// busy spreadsheet or a remote session does.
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

double MsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now{}, freq{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&freq);
    return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 /
           static_cast<double>(freq.QuadPart);
}

// The callback never reads the clipboard: Pause and the keys after it return at once though the
// owner takes 300 ms to render; the text comes out first, then the keys typed after Pause.
TEST_P(KeyPipelineOrder, PauseNeverWaitsForASlowClipboardOwnerInsideTheCallback) {
    FakeSystem sys(GetParam());
    SlowClipboardOwner owner(L"ab", 300);
    ASSERT_TRUE(owner.Owns()) << "delayed rendering could not be set up";
    double slowest = 0;
    const auto timed = [&](std::uint32_t vk, bool up) {
        LARGE_INTEGER start{};
        QueryPerformanceCounter(&start);
        sys.Type(vk, up);
        slowest = std::max(slowest, MsSince(start));
    };
    for (std::uint32_t vk : {std::uint32_t{VK_PAUSE}, std::uint32_t{'1'}, std::uint32_t{'A'}}) {
        timed(vk, false);
        timed(vk, true);
    }
    EXPECT_LT(slowest, 50.0) << "a callback waited";
    std::printf("[ figures  ] slowest of 6 callbacks with a 300 ms clipboard owner: %.3f ms\n",
                slowest);
    sys.RunMessages();
    EXPECT_EQ(owner.Renders(), 1);
    EXPECT_EQ(sys.received, "u+0041 u+0042 ^19 v49 ^49 u+0034 ^65");
    EXPECT_TRUE(sys.client.errors.empty());
}

// An owner that does not render within the bound: Pause is reported (1003) and types nothing,
// and the keys typed after it go out in order at the bound, not when the owner wakes up. A
// second Pause while the owner still renders fails at once instead of waiting again.
TEST_P(KeyPipelineOrder, ALateClipboardOwnerHoldsTheKeysAfterPauseOnlyUntilTheBound) {
    FakeSystem sys(GetParam());
    SlowClipboardOwner owner(L"late", 4000);
    ASSERT_TRUE(owner.Owns()) << "delayed rendering could not be set up";
    LARGE_INTEGER start{};
    QueryPerformanceCounter(&start);
    sys.Press(VK_PAUSE);
    sys.Press('A');
    sys.Press(VK_PAUSE);
    sys.Press('1');
    sys.RunMessages();
    const double took = MsSince(start);
    EXPECT_EQ(sys.received, "^19 u+0034 ^65 ^19 v49 ^49");
    EXPECT_EQ(sys.client.errors, (std::vector<int>{kErrClipboard, kErrClipboard}));
    EXPECT_LT(took, 3500.0) << "the keys waited for the owner";
    std::printf("[ figures  ] keys after Pause with a 4 s clipboard owner went out after %.0f ms\n",
                took);
}

// A clipboard that stays locked: error 1003 once for the press (a held Pause repeats), nothing
// typed for it, and the keys after it still come out.
TEST_P(KeyPipelineOrder, ALockedClipboardReportsOncePerPressAndTheKeysAfterItStillGoOut) {
    FakeSystem sys(GetParam());
    {
        test::ClipboardHeldOpen held;
        ASSERT_TRUE(held.Opened());
        for (int repeat = 0; repeat < 5; ++repeat) sys.Type(VK_PAUSE);
        sys.Type(VK_PAUSE, true);
        sys.Press('A');
        sys.Press(VK_PAUSE);
        sys.RunMessages();
    }
    EXPECT_EQ(sys.client.errors, (std::vector<int>{kErrClipboard, kErrClipboard}));
    EXPECT_EQ(sys.received, "^19 u+0034 ^65 ^19");
    EXPECT_FALSE(sys.pipeline->Output().Busy());
}

TEST_P(KeyPipelineOrder, F8TogglesAndPassesAndInactiveKeysPass) {
    FakeSystem sys(GetParam());
    sys.client.settings.active = false;
    sys.Press('A');
    sys.Press(VK_F8);
    EXPECT_EQ(sys.client.toggles, 1);
    EXPECT_EQ(sys.received, "v65 ^65 v119 ^119");
    EXPECT_EQ(sys.posted, 0);
}

// A real key decided while a chunk of held-back keys is on its way must read the modifiers as
// the user left them, whether the system has applied the replayed Shift yet or not: between two
// records of the chunk (Wine runs the hook there), or after SendInput has returned and before its
// records are applied (Windows).
struct ModifierCase {
    const char* name;
    bool shiftStillHeld;  // the user's Shift release is not among the held-back keys
    bool afterSendReturns;
    const char* expected;
};

TEST_P(KeyPipelineOrder, AKeyDecidedWhileHeldBackModifiersAreOnTheirWayReadsTheUsersState) {
    const ModifierCase cases[] = {
        // Shift+W typed while "4" waited; B typed while the chunk is applied, after the replayed
        // Shift press: Shift is already up for the user, B is leet "8".
        {"released, between records", false, false, "u+0034 ^65 v160 v87 ^87 ^160 u+0038"},
        {"released, after SendInput", false, true, "u+0034 ^65 v160 v87 ^87 ^160 u+0038"},
        // The user still holds Shift: Shift+B passes, in its turn.
        {"held, between records", true, false, "u+0034 ^65 v160 v87 ^87 v66"},
        {"held, after SendInput", true, true, "u+0034 ^65 v160 v87 ^87 v66"},
    };
    for (const ModifierCase& c : cases) {
        FakeSystem sys(GetParam());
        sys.Press('A');  // "4" queued, its release held back
        sys.Type(VK_LSHIFT);
        sys.Press('W');
        if (!c.shiftStillHeld) sys.Type(VK_LSHIFT, true);
        bool typed = false;
        const auto typeB = [&] {
            if (typed) return;
            typed = true;
            sys.Type('B');
        };
        // Wine applies the records inside SendInput, one by one; Windows after it has returned,
        // never with another key between two records of one call.
        const bool inside = GetParam() == FakeSystem::Delivery::InsideSendInput;
        if (c.afterSendReturns == inside) continue;
        if (c.afterSendReturns) {
            sys.afterSend = typeB;
        } else {
            sys.whileApplying = [&](const INPUT& in) {
                if (in.ki.wVk == VK_LSHIFT && !(in.ki.dwFlags & KEYEVENTF_KEYUP)) typeB();
            };
        }
        sys.RunMessages();
        EXPECT_TRUE(typed) << c.name;
        EXPECT_EQ(sys.received, c.expected) << c.name;
        EXPECT_EQ(sys.pipeline->Output().PendingState(VK_SHIFT), -1) << c.name << ": still pending";
    }
}

// Our own output may press Shift around a key ("+a"): while those records are on their way, the
// key state the queue answers is the one the output leaves (Shift up), whatever the system's
// state reads meanwhile; once they are back, the queue has nothing to say.
TEST(KeyOutputQueue, OurOwnModifiersOnTheirWayCountAsTheOutputLeavesThem) {
    std::vector<KeyEvent> applied;
    KeyOutputQueue* q = nullptr;
    std::vector<int> seenInside;
    KeyOutputQueue queue(
        [&](std::span<INPUT> in) {
            for (const INPUT& r : in) {  // Wine: each record comes back inside the call
                const bool unicode = (r.ki.dwFlags & KEYEVENTF_UNICODE) != 0;
                const KeyEvent e{unicode ? 231u : r.ki.wVk, r.ki.wScan,
                                 kFlagInjected | ((r.ki.dwFlags & KEYEVENTF_KEYUP) ? kFlagUp : 0u),
                                 0, 0};
                seenInside.push_back(q->PendingState(VK_SHIFT));
                q->NoteInjected(e, 0);
            }
            return static_cast<UINT>(in.size());
        },
        [](bool) {});
    q = &queue;
    queue.SetClock([] { return 0u; });
    EXPECT_EQ(queue.PendingState(VK_SHIFT), -1);
    queue.Enqueue(InputsFor("+a"));
    EXPECT_EQ(queue.PendingState(VK_SHIFT), 0);
    EXPECT_EQ(queue.PendingState(VK_LSHIFT), 0) << "either side is the same key";
    queue.Drain();
    ASSERT_EQ(seenInside.size(), 4u);
    for (int state : seenInside) EXPECT_EQ(state, 0) << "our Shift read as the user's";
    EXPECT_EQ(queue.PendingState(VK_SHIFT), -1);
    EXPECT_FALSE(queue.Busy());
}

// Records sent and not yet back keep the queue busy (Windows applies them after SendInput has
// returned): a real key decided meanwhile waits its turn. One that never comes back (another
// hook swallowed it) stops counting after a while.
TEST(KeyOutputQueue, RecordsOnTheirWayKeepItBusyUntilTheyComeBackOrAreGivenUp) {
    std::uint32_t now = 1000;
    KeyOutputQueue queue([](std::span<INPUT> in) { return static_cast<UINT>(in.size()); },
                         [](bool) {});
    queue.SetClock([&] { return now; });
    queue.Enqueue(InputsFor("+a"));
    queue.Drain();
    EXPECT_TRUE(queue.Busy());
    EXPECT_EQ(queue.PendingState(VK_SHIFT), 0);
    queue.NoteInjected({VK_LSHIFT, 0, kFlagInjected, 0, 0}, now);
    queue.NoteInjected({'A', 0, kFlagInjected, 0, 0}, now);
    queue.NoteInjected({'A', 0, kFlagInjected | kFlagUp, 0, 0}, now);
    EXPECT_TRUE(queue.Busy());
    queue.NoteInjected({VK_LSHIFT, 0, kFlagInjected | kFlagUp, 0, 0}, now);
    EXPECT_FALSE(queue.Busy());

    // Wine hands a character's release back flagged as a press: it still comes back.
    queue.Enqueue(InputsFor("\u00e9"));
    queue.Drain();
    queue.NoteInjected({vk::kPacket, 0, kFlagInjected, 0, 0}, now);
    queue.NoteInjected({vk::kPacket, 0, kFlagInjected, 0, 0}, now);
    EXPECT_FALSE(queue.Busy());

    queue.Enqueue(InputsFor("b"));
    queue.Drain();
    EXPECT_TRUE(queue.Busy());
    now += KeyOutputQueue::kReturnLimitMs + 1;
    queue.NoteInjected({'Z', 0, kFlagInjected, 0, 0}, now);  // another program's key
    EXPECT_FALSE(queue.Busy());
}

// A callback reached later than the system waits: the key is in the application already, so
// nothing is typed for it; one just inside the limit is handled as usual.
TEST_P(KeyPipelineOrder, AKeyWhoseCallbackCameTooLateIsNeverTypedASecondTime) {
    FakeSystem sys(GetParam());
    sys.now = 50000;
    sys.TypeEvent({'B', 0, 0, 50000 - kHookTimeout - 1000, 0});  // a 3 s stall
    sys.TypeEvent({'B', 0, kFlagUp, 50000 - kHookTimeout - 990, 0});
    sys.TypeEvent({'E', 0, 0, 50000 - kHookTimeout + 100, 0});  // 1.9 s: still ours
    sys.TypeEvent({'E', 0, kFlagUp, 50000 - kHookTimeout + 110, 0});
    sys.RunMessages();
    EXPECT_EQ(sys.received, "v66 ^66 u+0033 ^69");
    EXPECT_EQ(sys.pipeline->LateKeys(), 2u);
    EXPECT_EQ(sys.client.toggles, 0);
    sys.TypeEvent({VK_F8, 0, 0, 50000 - kHookTimeout - 500, 0});  // F8 late: still switches
    EXPECT_EQ(sys.client.toggles, 1);
}

// Under Wine a key's time stamp is when the display server saw it; an application busy with our
// output reads its keys late, so old stamps arrive while this thread runs all along. The system
// never waited long for those callbacks: they are handled as usual.
TEST_P(KeyPipelineOrder, OldTimeStampsWhileTheThreadRunsAreNotLate) {
    FakeSystem sys(GetParam());
    for (sys.now = 40000; sys.now <= 50000; sys.now += 400) sys.Press('1');  // busy all along
    sys.now = 50000;
    sys.TypeEvent({'B', 0, 0, 50000 - kHookTimeout - 1000, 0});
    sys.RunMessages();
    EXPECT_EQ(sys.pipeline->LateKeys(), 0u);
    EXPECT_NE(sys.received.find("u+0038"), std::string::npos) << sys.received;
}

// A queue whose sender records every chunk and whose wake-ups are counted.
struct RecordingQueue {
    std::vector<std::vector<INPUT>> sent;
    int wakes = 0;
    KeyOutputQueue queue{[this](std::span<INPUT> in) {
                             sent.emplace_back(in.begin(), in.end());
                             return static_cast<UINT>(in.size());
                         },
                         [this](bool) { ++wakes; }};
    // The output window's loop: a Drain for every wake-up asked for.
    void DrainAll() {
        for (int drains = 0; wakes > drains;) {
            ++drains;
            queue.Drain();
        }
    }
};

// Outputs whose keys are wrapped in our own modifiers: no chunk ends between a modifier's press
// and its release, so no real key is decided with our modifier down between two chunks.
TEST(KeyOutputQueue, ChunksEndOnlyWhereNoModifierOfOursIsDown) {
    RecordingQueue r;
    auto& [sent, wakes, queue] = r;
    std::string group = "+(";
    for (int i = 0; i < 100; ++i) group += static_cast<char>('a' + i % 26);
    group += ")";
    const auto first = InputsFor("0123456789abcdefghijklmn");  // a plain cut at 64 records...
    const auto second = InputsFor(group + "%(xy)" + group);    // ...would fall inside a group
    queue.Enqueue(first);
    queue.Enqueue(second);
    r.DrainAll();
    ASSERT_GE(sent.size(), 2u);
    std::array<bool, 256> down{};
    std::size_t total = 0;
    for (const auto& chunk : sent) {
        for (const INPUT& in : chunk)
            if (!(in.ki.dwFlags & KEYEVENTF_UNICODE))
                down[in.ki.wVk & 0xFF] = !(in.ki.dwFlags & KEYEVENTF_KEYUP);
        EXPECT_FALSE(down[VK_SHIFT] || down[VK_MENU]) << "a chunk ended with our modifier down";
        total += chunk.size();
    }
    EXPECT_EQ(total, first.size() + second.size());
    EXPECT_EQ(queue.Pending(), 0u);  // all sent (on their way back: nobody delivers here)
}

// The system refuses part of a chunk: every modifier we left down is released, ours and a
// held-back one whose release the user had typed; one the user still holds is left alone.
TEST_P(KeyPipelineOrder, ARefusalReleasesTheModifiersWeLeftDown) {
    FakeSystem sys(GetParam());
    sys.Press('A');             // "4" (2 records) and A's release (1)
    sys.Type(VK_LSHIFT);        // held back: 1 record
    sys.Type(VK_LCONTROL);      // held back: 1 record
    sys.Type(VK_LSHIFT, true);  // the user lets go of Shift: its release is refused
    sys.refuseAfter = 0;
    sys.acceptOnly = 5;  // "4", ^A, LShift down, LCtrl down
    sys.RunMessages();
    EXPECT_EQ(sys.client.errors, std::vector<int>{kErrKeyboardOutput});
    EXPECT_FALSE(sys.keyDown[VK_LSHIFT]) << "Shift left down: " << sys.received;
    EXPECT_TRUE(sys.keyDown[VK_LCONTROL]) << "the user still holds Ctrl";
    EXPECT_FALSE(sys.pipeline->Output().Busy());
}

// Pause of a very long clipboard: its records are made a piece at a time (memory stays small),
// and F8 stops the rest of it; what the keys typed before F8 caused, and the keys themselves,
// still reach the application.
TEST_P(KeyPipelineOrder, AMillionCharacterPauseIsMadeAsItGoesAndF8StopsIt) {
    FakeSystem sys(GetParam());
    PutOnClipboard(std::wstring(1000000, L'q'));
    sys.Press(VK_PAUSE);
    // The message loop by hand: the clipboard's answer, then a few chunks.
    std::size_t mostPending = 0;
    const DWORD start = GetTickCount();
    while (sys.chunkSizes.size() < 20 && GetTickCount() - start < 20000) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (sys.posted > 0) {
            --sys.posted;
            sys.pipeline->DrainOutput();
        }
        mostPending = std::max(mostPending, sys.pipeline->Output().Pending());
    }
    ASSERT_GE(sys.chunkSizes.size(), 20u) << "the text did not start";
    EXPECT_LE(mostPending, 4 * KeyOutputQueue::kChunk) << "records made far ahead of typing";
    sys.Press('A');    // typed before F8: its "4" still comes out
    sys.Press('1');    // held back behind the text
    sys.Press(VK_F8);  // off: the rest of the text is dropped; A's output, 1 and F8 go out
    EXPECT_EQ(sys.client.toggles, 1);
    const std::size_t chunksAtF8 = sys.chunkSizes.size();
    sys.RunMessages();
    EXPECT_LE(sys.chunkSizes.size(), chunksAtF8 + 2) << "typing went on after F8";
    EXPECT_NE(sys.received.find("u+0034 ^65 v49 ^49 v119 ^119"), std::string::npos)
        << sys.received.substr(0, 80) << " ... " << sys.received.find("u+0034") << " ... "
        << sys.received.substr(sys.received.size() -
                               std::min<std::size_t>(sys.received.size(), 120));
    EXPECT_FALSE(sys.pipeline->Output().Busy());
    EXPECT_TRUE(sys.client.errors.empty());
}

TEST(KeyOutputQueue, AsksForOneDrainAtATimeAndSendsInChunksInOrder) {
    RecordingQueue r;
    auto& [sent, wakes, queue] = r;
    std::vector<INPUT> inputs;
    for (WORD i = 0; i < 150; ++i) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wScan = i;
        in.ki.dwFlags = KEYEVENTF_UNICODE;
        inputs.push_back(in);
    }
    queue.Enqueue(inputs);
    queue.Enqueue(std::vector<INPUT>(inputs.begin(), inputs.begin() + 10));
    EXPECT_EQ(wakes, 1);  // one wake-up for both
    r.DrainAll();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].size(), 64u);
    EXPECT_EQ(sent[1].size(), 64u);
    EXPECT_EQ(sent[2].size(), 32u);
    WORD expect = 0;
    for (const auto& chunk : sent)
        for (const INPUT& in : chunk) {
            EXPECT_EQ(in.ki.wScan, expect % 150);
            ++expect;
        }
    EXPECT_EQ(queue.Pending(), 0u);  // all sent (on their way back: nobody delivers here)
}

}  // namespace
}  // namespace vx::win
