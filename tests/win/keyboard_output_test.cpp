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
    void ToggleActivation() override { ++toggles; }
    std::string ReadAutoText() override {
        if (whileReadingAutoText) std::exchange(whileReadingAutoText, nullptr)();
        if (autoTextFails) throw AppError(kErrTypeMismatch, "F12 is stored as REG_BINARY");
        return autoText;
    }
    const PersonalAlphabet& Personal() override { return personal; }
    void PostError(int number, const std::string&) noexcept override { errors.push_back(number); }
};

// Plays the system around a KeyPipeline: a message queue holding the output window's wake-ups,
// SendInput, the key state, and what the focused application receives.
class FakeSystem {
  public:
    enum class Delivery { InsideSendInput, AfterSendInput };

    explicit FakeSystem(Delivery delivery) : delivery_(delivery) {
        client.settings.mode = TransformMode::Haxor;
        pipeline = std::make_unique<KeyPipeline>(
            client, [this](std::span<INPUT> in) { return Send(in); }, [this](bool) { ++posted; },
            [this](int vk) { return keyDown[static_cast<std::size_t>(vk & 0xFF)]; });
    }

    // A real key typed by the user: through the hook, then (unless swallowed) to the application.
    void Type(std::uint32_t vk, bool up = false) {
        const KeyEvent e{vk, 0, up ? kFlagUp : 0u, 0, 0};
        if (!pipeline->OnKeyEvent(e)) Receive(e);
    }
    void Press(std::uint32_t vk) {
        Type(vk);
        Type(vk, true);
    }

    // The message loop until nothing is posted any more; the system delivers what it still holds.
    void RunMessages() {
        for (int guard = 0; posted > 0 && guard < 100000; ++guard) {
            --posted;
            pipeline->DrainOutput();
            DeliverLater();
        }
        DeliverLater();
    }

    FakeClient client;
    std::unique_ptr<KeyPipeline> pipeline;
    int posted = 0;
    std::array<bool, 256> keyDown{};
    std::vector<std::size_t> chunkSizes;
    std::string received;  // what the application got, as Describe() texts
    UINT refuseAfter = UINT_MAX;
    // Real keys the user types while a SendInput call is under way (Wine delivers them inside).
    std::vector<std::pair<std::size_t, KeyEvent>> typedDuringSend;  // (chunk number, key)

  private:
    UINT Send(std::span<INPUT> inputs) {
        const std::size_t chunk = chunkSizes.size();
        chunkSizes.push_back(inputs.size());
        if (chunk >= refuseAfter) return 0;
        for (const INPUT& in : inputs) later_.push_back(in);
        if (delivery_ == Delivery::InsideSendInput) {
            DeliverLater();
            for (const auto& [when, key] : typedDuringSend)
                if (when == chunk && !pipeline->OnKeyEvent(key)) Receive(key);
        }
        return static_cast<UINT>(inputs.size());
    }

    // Injected keys come back through the hook flagged as injected; the hook must let them pass.
    void DeliverLater() {
        std::vector<INPUT> now;
        now.swap(later_);
        for (const INPUT& in : now) {
            const bool up = (in.ki.dwFlags & KEYEVENTF_KEYUP) != 0;
            const std::uint32_t vk = (in.ki.dwFlags & KEYEVENTF_UNICODE) ? 231u : in.ki.wVk;
            const KeyEvent e{vk, in.ki.wScan, kFlagInjected | (up ? kFlagUp : 0u), 0, 0};
            EXPECT_FALSE(pipeline->OnKeyEvent(e)) << "an injected key was swallowed";
            if (!(in.ki.dwFlags & KEYEVENTF_UNICODE)) keyDown[vk & 0xFF] = !up;
            AppendReceived(Describe(in));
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
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VexaglyphSlowClipboardOwner";
        RegisterClassExW(&wc);
        self->window_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                        nullptr, wc.hInstance, nullptr);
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
// owner takes 2 s to render; the text comes out first when the output window gets its turn.
TEST_P(KeyPipelineOrder, PauseNeverWaitsForASlowClipboardOwnerInsideTheCallback) {
    FakeSystem sys(GetParam());
    SlowClipboardOwner owner(L"ab", 2000);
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
    EXPECT_EQ(owner.Renders(), 0) << "the clipboard was read inside a callback";
    EXPECT_LT(slowest, 50.0) << "a callback waited";
    std::printf("[ figures  ] slowest of 6 callbacks with a 2 s clipboard owner: %.3f ms\n",
                slowest);
    LARGE_INTEGER start{};
    QueryPerformanceCounter(&start);
    sys.RunMessages();
    const double drained = MsSince(start);
    EXPECT_EQ(owner.Renders(), 1);
    EXPECT_GE(drained, 1900.0) << "the owner did not make the read wait";
    EXPECT_EQ(sys.received, "u+0041 u+0042 ^19 v49 ^49 u+0034 ^65");
    EXPECT_TRUE(sys.client.errors.empty());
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

TEST(KeyOutputQueue, AsksForOneDrainAtATimeAndSendsInChunksInOrder) {
    std::vector<std::vector<INPUT>> sent;
    int wakes = 0;
    KeyOutputQueue queue(
        [&](std::span<INPUT> in) {
            sent.emplace_back(in.begin(), in.end());
            return static_cast<UINT>(in.size());
        },
        [&](bool) { ++wakes; });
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
    int drains = 0;
    while (wakes > drains) {
        ++drains;
        queue.Drain();
    }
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
    EXPECT_FALSE(queue.Busy());
}

}  // namespace
}  // namespace vx::win
