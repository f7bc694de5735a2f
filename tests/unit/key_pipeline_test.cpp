// The keyboard thread's decision for each key, with its output typed later through the queue,
// over a scripted system that hands our records back to the hook inside the send (Wine) or after
// it (Windows).
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app_error.h"
#include "fake_key_platform.h"
#include "key_pipeline.h"

namespace vx {
namespace {

using test::Delivery;
using test::FakeKeyboardClient;
using test::FakeKeyPlatform;

constexpr std::uint32_t kHookTimeout = 2000;

class PipelineRig {
  public:
    explicit PipelineRig(Delivery delivery, TransformMode mode = TransformMode::Haxor)
        : platform(delivery), pipeline(platform, client, board, kHookTimeout) {
        KeyboardSnapshot snapshot;
        snapshot.settings.mode = mode;
        snapshot.autoText = "xy";
        board.Publish(std::move(snapshot));
        platform.hook = [this](const KeyEvent& e) { return pipeline.OnKeyEvent(e); };
    }

    // A key typed by the user, stamped now: through the hook, then (unless swallowed) to the
    // application. True when the hook swallowed it.
    bool TypeEvent(const KeyEvent& e) {
        const bool swallowed = pipeline.OnKeyEvent(e);
        if (!swallowed) platform.Receive(e);
        return swallowed;
    }
    bool Type(std::uint32_t vk, bool up = false) {
        KeyEvent e;
        e.vkCode = vk;
        e.scanCode = platform.layout.ScanCodeOf(static_cast<std::uint16_t>(vk));
        e.flags = up ? kFlagUp : 0u;
        e.time = platform.now;
        return TypeEvent(e);
    }
    void Press(std::uint32_t vk) {
        Type(vk);
        Type(vk, true);
    }
    // The keyboard thread's message loop until nothing is left to do.
    void Run() {
        EXPECT_TRUE(platform.Run([this] { pipeline.DrainOutput(); })) << "output never settled";
    }
    const OutputQueue& Output() const { return pipeline.Output(); }

    FakeKeyPlatform platform;
    FakeKeyboardClient client;
    SettingsBoard board;
    KeyPipeline pipeline;
};

class KeyPipelineTest : public ::testing::TestWithParam<Delivery> {
  protected:
    bool Inside() const { return GetParam() == Delivery::InsideSend; }
};

INSTANTIATE_TEST_SUITE_P(BothDeliveries, KeyPipelineTest,
                         ::testing::Values(Delivery::InsideSend, Delivery::AfterSend),
                         [](const auto& p) { return test::DeliveryName(p.param); });

std::string Repeat(const std::string& item, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += (i ? " " : "") + item;
    return out;
}

// ---- Order ------------------------------------------------------------------------------------

// The comma and full-stop keys without texts of their own type their own sign as the key itself
// (a console drops characters sent as such), whatever the output preferences; with texts of
// their own, the texts as characters. Idle or behind output, the sign keeps its place.
TEST_P(KeyPipelineTest, CommaAndFullStopWithoutTextsOfTheirOwnAreTypedAsTheKeyItself) {
    PipelineRig rig(GetParam());
    KeyboardSnapshot s = *rig.board.Read();
    s.settings.customComma = s.settings.customPoint = false;
    rig.board.Publish(s);
    EXPECT_TRUE(rig.Type(vk::kComma));
    rig.Run();
    EXPECT_FALSE(rig.Type(vk::kComma, true));
    EXPECT_TRUE(rig.Type('A'));          // "4" on its way
    EXPECT_TRUE(rig.Type(vk::kPeriod));  // behind it
    rig.Run();
    rig.Type('A', true);
    rig.Type(vk::kPeriod, true);
    rig.Run();
    EXPECT_EQ(rig.platform.received, "v188 ^188 u+0034 v190 ^65 ^190");
    EXPECT_EQ(rig.Output().Pending(), 0u);
    s.settings.customComma = true;
    s.settings.commaText = ";";
    rig.board.Publish(s);
    rig.platform.received.clear();
    rig.Press(vk::kComma);
    rig.Run();
    EXPECT_EQ(rig.platform.received, "u+003B ^188");
}

TEST_P(KeyPipelineTest, IdleKeysPassAtOnceAndOutputWaitsForTheMessageLoop) {
    PipelineRig rig(GetParam());
    rig.Press('1');  // passes: nothing queued, nothing sent
    EXPECT_EQ(rig.platform.received, "v49 ^49");
    EXPECT_EQ(rig.platform.wakes, 0);
    EXPECT_TRUE(rig.Type('A'));  // Haxor "4": swallowed, queued, not sent inside the callback
    EXPECT_TRUE(rig.platform.chunks.empty());
    EXPECT_EQ(rig.platform.wakes, 1);
    EXPECT_TRUE(rig.Output().Busy());
    rig.Run();
    EXPECT_EQ(rig.platform.received, "v49 ^49 u+0034");
    EXPECT_FALSE(rig.Output().Busy());
    EXPECT_FALSE(rig.Type('A', true));  // idle again: the release passes at once
    EXPECT_EQ(rig.platform.received, "v49 ^49 u+0034 ^65");
}

TEST_P(KeyPipelineTest, KeysTypedWhileOutputWaitsComeOutInTheirTurn) {
    PipelineRig rig(GetParam());
    rig.Type('H');        // "]-[" queued
    rig.Type('H', true);  // its release would pass: held back behind the output
    rig.Press('1');       // a passing key: held back as well
    rig.Press(vk::kBack);
    rig.Type('I');  // "!" queued after them
    rig.Type('I', true);
    EXPECT_EQ(rig.platform.received, "");
    rig.Run();
    EXPECT_EQ(rig.platform.received, "u+005D u+002D u+005B ^72 v49 ^49 v8 ^8 u+0021 ^73");
}

// Keys typed while chunks are being sent (inside the send under Wine, between the send and the
// records' return under Windows) come out after all the output typed before them.
TEST_P(KeyPipelineTest, LongOutputGoesInChunksAndKeysTypedMeanwhileFollowIt) {
    PipelineRig rig(GetParam());
    const auto typeDuring = [&](std::size_t chunk) {
        if (chunk == 0) rig.Type('2');
        if (chunk == 4) rig.Type('A');
    };
    rig.platform.insideSend = typeDuring;
    rig.platform.afterSend = [&] { typeDuring(rig.platform.chunks.size() - 1); };
    for (int i = 0; i < 1000; ++i) rig.Type('Q');  // "9" each
    rig.Run();
    std::size_t total = 0;
    for (const auto& chunk : rig.platform.chunks) {
        EXPECT_LE(chunk.size(), OutputQueue::kChunk);
        total += chunk.size();
    }
    EXPECT_EQ(total, 2000u + 1u + 2u);
    EXPECT_EQ(rig.platform.received, Repeat("u+0039", 1000) + " v50 u+0034");
    EXPECT_FALSE(rig.Output().Busy());
}

TEST_P(KeyPipelineTest, F12WhileBusyReachesTheApplicationBeforeItsAutoText) {
    PipelineRig rig(GetParam());
    rig.Type('A');                    // "4" queued
    EXPECT_TRUE(rig.Type(vk::kF12));  // passes, so held back; its text goes after it
    rig.Run();
    EXPECT_EQ(rig.platform.received, "u+0034 v123 u+0078 u+0079");
}

// The callback is entered again while it waits inside a call (the key state): the inner keys came
// later, so they are decided after the outer one, their output behind its.
TEST_P(KeyPipelineTest, AKeyDeliveredInsideACallbackIsDecidedAfterIt) {
    PipelineRig rig(GetParam());
    rig.platform.onKeyStateAsked = [&] {
        std::exchange(rig.platform.onKeyStateAsked, nullptr);
        EXPECT_TRUE(rig.Type('A'));
        EXPECT_TRUE(rig.Type('A', true));
        rig.Press('1');
    };
    EXPECT_FALSE(rig.Type(vk::kF12));  // nothing waiting: F12 reaches the application at once
    rig.Run();
    EXPECT_EQ(rig.platform.received, "v123 u+0078 u+0079 u+0034 ^65 v49 ^49");
}

// A modifier the user pressed while output waits is held back (the system does not see it down
// yet), but the keys decided meanwhile read it as the user left it.
TEST_P(KeyPipelineTest, AModifierHeldBackStillCountsAsHeld) {
    struct Case {
        std::uint32_t modifier;
        std::uint32_t key;
        const char* expected;
    };
    const Case cases[] = {
        {vk::kLShift, 'B', "u+0034 v160 v66 ^66 ^160"},  // Shift+B passes, not "8"
        {164, 'F', "u+0034 v164 v70 ^70 ^164"},          // Alt+F: a menu key, never "]="
        {162, 'C', "u+0034 v162 v67 ^67 ^162"},          // Ctrl+C
    };
    for (const Case& c : cases) {
        PipelineRig rig(GetParam());
        rig.Type('A');
        rig.Type(c.modifier);
        EXPECT_TRUE(rig.Type(c.key)) << c.expected;
        rig.Type(c.key, true);
        rig.Type(c.modifier, true);
        rig.Run();
        EXPECT_EQ(rig.platform.received, c.expected);
        rig.Press('C');  // the modifier is up again: transformed (its release waits for "<")
        rig.Run();
        EXPECT_EQ(rig.platform.received, std::string(c.expected) + " u+003C ^67");
    }
}

// Win+L acts only as the keyboard typed it (the system ignores it injected): pressed while output
// waits, it passes at once, ahead of it, and is never typed again.
TEST_P(KeyPipelineTest, KeysOnlyTheSystemActsOnPassAtOnceWhileOutputWaits) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> modifiers;
        std::uint32_t key;
        const char* expected;
    };
    const Case cases[] = {
        {"Win+L", {vk::kLWin}, 'L', "v91 v76 ^76 ^91 u+0034"},
        {"right Win+L", {vk::kRWin}, 'L', "v92 v76 ^76 ^92 u+0034"},
    };
    for (const Case& c : cases) {
        PipelineRig rig(GetParam());
        rig.Type('A');  // "4" waits
        for (std::uint32_t m : c.modifiers) rig.Type(m);
        EXPECT_FALSE(rig.Type(c.key)) << c.name << ": held back";
        EXPECT_FALSE(rig.Type(c.key, true)) << c.name;
        for (auto it = c.modifiers.rbegin(); it != c.modifiers.rend(); ++it) rig.Type(*it, true);
        rig.Run();
        EXPECT_EQ(rig.platform.received, c.expected) << c.name;
    }
}

// The user's AltGr held back behind output: the keyboard's left Ctrl (scan 0x21D) is typed again
// only where the system does not add one of its own before an injected right Alt; where it does
// (Windows), typing it again would send a second Ctrl of ours.
TEST_P(KeyPipelineTest, AHeldBackAltGrIsTypedAgainWithOneCtrl) {
    for (bool systemAdds : {true, false}) {
        PipelineRig rig(GetParam());
        rig.platform.addsAltGrCtrl = systemAdds;
        rig.Type('A');  // "4" waits
        const KeyEvent ctrl{162, 0x21D, 0, rig.platform.now, 0};
        const KeyEvent alt{165, 0x38, kFlagExtended, rig.platform.now, 0};
        EXPECT_TRUE(rig.TypeEvent(ctrl));
        EXPECT_TRUE(rig.TypeEvent(alt));
        EXPECT_TRUE(rig.TypeEvent({162, 0x21D, kFlagUp, rig.platform.now, 0}));
        EXPECT_TRUE(rig.TypeEvent({165, 0x38, kFlagExtended | kFlagUp, rig.platform.now, 0}));
        rig.Run();
        EXPECT_EQ(rig.platform.received,
                  systemAdds ? "u+0034 v165x ^165x" : "u+0034 v162 v165x ^162 ^165x")
            << systemAdds;
    }
}

// A real key decided while a chunk of held-back keys is on its way reads the modifiers as the
// user left them, whether the system has applied the replayed Shift yet or not: between two
// records of the chunk (Wine runs the hook there), or after the send has returned and before
// its records are applied (Windows).
TEST_P(KeyPipelineTest, AKeyDecidedWhileHeldBackModifiersAreOnTheirWayReadsTheUsersState) {
    struct Case {
        const char* name;
        bool shiftStillHeld;
        const char* expected;
    };
    const Case cases[] = {
        // Shift+W typed while "4" waited; B typed while the chunk is on its way: Shift is
        // already up for the user, B is leet "8".
        {"released", false, "u+0034 ^65 v160 v87 ^87 ^160 u+0038"},
        // The user still holds Shift: Shift+B passes, in its turn.
        {"held", true, "u+0034 ^65 v160 v87 ^87 v66"},
    };
    for (const Case& c : cases) {
        PipelineRig rig(GetParam());
        rig.Press('A');  // "4" queued, its release held back
        rig.Type(vk::kLShift);
        rig.Press('W');
        if (!c.shiftStillHeld) rig.Type(vk::kLShift, true);
        bool typed = false;
        const auto typeB = [&] {
            if (typed) return;
            typed = true;
            rig.Type('B');
        };
        if (Inside()) {
            rig.platform.afterApplied = [&](const KeyRecord& r) {
                if (r.vk == vk::kLShift && !r.Up()) typeB();
            };
        } else {
            rig.platform.afterSend = typeB;
        }
        rig.Run();
        EXPECT_TRUE(typed) << c.name;
        EXPECT_EQ(rig.platform.received, c.expected) << c.name;
        EXPECT_EQ(rig.Output().PendingState(vk::kShift), -1) << c.name << ": still pending";
    }
}

// ---- Alt ----------------------------------------------------------------------------------------

// A letter the system sends as a system key has Alt held: it passes as typed in every mode, idle
// or behind output, whether the system flags Alt (Windows) or not (Wine).
TEST_P(KeyPipelineTest, ALetterSentAsASystemKeyPassesUntransformedInEveryMode) {
    for (int m = 1; m <= kModeCount; ++m) {
        for (std::uint32_t flags : {0u, kFlagAltDown}) {
            for (bool busy : {false, true}) {
                PipelineRig rig(GetParam(), static_cast<TransformMode>(m));
                if (busy) {
                    ASSERT_TRUE(rig.Type(vk::kSpace)) << m;  // output in every mode
                }
                KeyEvent f;
                f.vkCode = 'F';
                f.scanCode = 0x21;
                f.flags = flags;
                f.time = rig.platform.now;
                f.systemKey = true;
                EXPECT_EQ(rig.TypeEvent(f), busy) << "mode " << m << " flags " << flags;
                f.flags |= kFlagUp;
                rig.TypeEvent(f);
                rig.Run();
                const std::string& got = rig.platform.received;
                ASSERT_GE(got.size(), 7u) << "mode " << m;
                EXPECT_EQ(got.substr(got.size() - 7), "v70 ^70")
                    << "mode " << m << " flags " << flags << (busy ? " busy" : " idle");
            }
        }
    }
}

// F10 and Alt itself come as system keys without Alt meaning anything for them: in a mode that
// retypes every key they are retyped like any key, and the letter after Alt's release is
// transformed again.
TEST_P(KeyPipelineTest, F10AndAltThemselvesAsSystemKeysDoNotCountAsAltHeld) {
    struct Case {
        std::uint32_t key;
        const char* typed;
    };
    const Case cases[] = {{vk::kF10, "u+0037 u+0039 v32 ^32"}, {164, "u+0041 u+0034 v32 ^32"}};
    for (const Case& c : cases) {
        PipelineRig rig(GetParam(), TransformMode::Hexadecimal);
        KeyEvent e;
        e.vkCode = c.key;
        e.time = rig.platform.now;
        e.systemKey = true;
        EXPECT_TRUE(rig.TypeEvent(e)) << c.key;
        e.flags = kFlagUp;
        rig.TypeEvent(e);
        rig.Run();
        EXPECT_EQ(rig.platform.received.substr(0, std::string(c.typed).size()), c.typed) << c.key;
        rig.Type('A');
        rig.Run();
        const std::string& got = rig.platform.received;
        const std::string typedA = "u+0034 u+0031 v32 ^32";  // "41 "
        ASSERT_GE(got.size(), typedA.size());
        EXPECT_EQ(got.substr(got.size() - typedA.size()), typedA) << c.key;
    }
}

// ---- Marks and lost records ---------------------------------------------------------------------

// Another program injects keys among ours: the pipeline passes them, never takes them for ours,
// and the keys the user types meanwhile wait for our output exactly as without them.
TEST_P(KeyPipelineTest, AnotherProgramsInjectedKeysNeitherEndNorDisturbOurOutput) {
    for (std::uintptr_t extra : {std::uintptr_t{0}, std::uintptr_t{0x4B4D0001}}) {
        PipelineRig rig(GetParam());
        rig.platform.beforeDelivered = [&](const KeyRecord&) {
            rig.platform.InjectForeign({vk::kLShift, 0x2A, 0, 0, extra});
            rig.platform.InjectForeign({'Z', 0x2C, 0, 0, extra});
            rig.platform.InjectForeign({'Z', 0x2C, kFlagUp, 0, extra});
            rig.platform.InjectForeign({vk::kLShift, 0x2A, kFlagUp, 0, extra});
            EXPECT_TRUE(rig.Output().Busy()) << "a foreign key ended our output";
        };
        rig.Type('H');
        rig.Press('1');
        rig.Run();
        rig.platform.beforeDelivered = nullptr;
        EXPECT_EQ(rig.Output().LostRecords(), 0u) << extra;
        EXPECT_FALSE(rig.Output().Busy()) << extra;
        std::string ours;
        for (std::size_t i = 0; i < rig.platform.received.size();) {
            const std::size_t end =
                std::min(rig.platform.received.find(' ', i), rig.platform.received.size());
            const std::string item = rig.platform.received.substr(i, end - i);
            if (item != "v160" && item != "^160" && item != "v90" && item != "^90")
                ours += (ours.empty() ? "" : " ") + item;
            i = end + 1;
        }
        EXPECT_EQ(ours, "u+005D u+002D u+005B v49 ^49") << extra;
        rig.Press('B');  // idle again: transformed at once
        rig.Run();
        EXPECT_EQ(rig.platform.received.substr(rig.platform.received.size() - 10), "u+0038 ^66");
    }
}

// Another program's hook swallows every injected key: after four of ours lost in a row real keys
// pass as typed (typing anything would lose them too), the user is told once, and a probe is
// sent; when the probe comes back (our own hook swallows it), keys are transformed again.
TEST_P(KeyPipelineTest, SwallowedKeysPassAsTypedUntilAProbeComesBack) {
    PipelineRig rig(GetParam());
    rig.platform.now = 50000;
    rig.platform.dropInjected = [](const KeyRecord&) { return true; };
    rig.Press('A');  // "4" and A's release: lost
    rig.Run();
    rig.Press('B');  // "8" (and B's release when it waits): lost
    rig.Run();
    // Under Windows the lost records are known only after the return limit.
    rig.platform.now += OutputQueue::kReturnLimitMs + 1;
    const std::size_t sentBefore = rig.platform.chunks.size();
    EXPECT_FALSE(rig.Type('C')) << "a key held back for a swallowing hook";
    EXPECT_TRUE(rig.Output().Swallowed());
    EXPECT_FALSE(rig.Type('C', true));
    EXPECT_FALSE(rig.Type('D'));
    EXPECT_FALSE(rig.Type('D', true));
    // Where records come back inside the send, a whole send lost tells it at once: B passed.
    const std::string b = GetParam() == Delivery::InsideSend ? "v66 ^66 " : "";
    EXPECT_EQ(rig.platform.received, b + "v67 ^67 v68 ^68");
    EXPECT_EQ(rig.client.errors, std::vector<int>{kErrKeystrokesSwallowed});
    rig.Run();
    ASSERT_EQ(rig.platform.chunks.size(), sentBefore + 1) << "one probe, nothing else";
    ASSERT_EQ(rig.platform.chunks.back().size(), 1u);
    EXPECT_TRUE(rig.platform.chunks.back()[0].Up());
    EXPECT_TRUE(rig.Output().Swallowed()) << "the probe was swallowed too";

    // The other program lets keys through again.
    rig.platform.dropInjected = nullptr;
    rig.platform.now += OutputQueue::kReturnLimitMs + 1;
    EXPECT_FALSE(rig.Type('E'));
    EXPECT_FALSE(rig.Type('E', true));
    rig.Run();
    EXPECT_FALSE(rig.Output().Swallowed());
    ASSERT_EQ(rig.platform.swallowedByHook.size(), 1u) << "the probe reached the application";
    EXPECT_TRUE(IsOurMark(rig.platform.swallowedByHook[0].extraInfo));
    EXPECT_EQ(rig.platform.received, b + "v67 ^67 v68 ^68 v69 ^69");
    rig.Press('F');
    rig.Run();
    EXPECT_EQ(rig.platform.received, b + "v67 ^67 v68 ^68 v69 ^69 u+005D u+003D ^70");
    EXPECT_EQ(rig.client.errors, std::vector<int>{kErrKeystrokesSwallowed});
}

// A hook that drops only now and then (every seventh record) loses those records, but never
// looks like one that swallows everything: every key is still transformed or held back.
TEST_P(KeyPipelineTest, AHookDroppingEverySeventhRecordNeverTurnsSwallowingOn) {
    PipelineRig rig(GetParam());
    int n = 0;
    bool everSwallowed = false;
    rig.platform.dropInjected = [&](const KeyRecord&) { return ++n % 7 == 0; };
    rig.platform.afterApplied = [&](const KeyRecord&) {
        everSwallowed = everSwallowed || rig.Output().Swallowed();
    };
    for (int i = 0; i < 300; ++i) {
        const std::uint32_t key = 'A' + static_cast<std::uint32_t>(i % 26);
        EXPECT_TRUE(rig.Type(key)) << i;
        rig.Type(key, true);
        if (i % 3 == 2) rig.Run();
        rig.platform.now += 40;
        everSwallowed = everSwallowed || rig.Output().Swallowed();
    }
    rig.Run();
    EXPECT_FALSE(everSwallowed);
    EXPECT_GT(rig.Output().LostRecords(), 100u);
    EXPECT_TRUE(rig.client.errors.empty());
}

// ---- Refusals ----------------------------------------------------------------------------------

// The system refuses part of a chunk: one error; the user's modifier whose press went through
// and whose release was refused is released at the retry the system accepts; one the user still
// holds is left alone. Real keys pass as typed while the system refuses.
TEST_P(KeyPipelineTest, ARefusalIsReportedOnceAndNothingStaysDown) {
    PipelineRig rig(GetParam());
    bool systemBack = false;
    rig.platform.accept = [&](std::size_t chunk, std::size_t size) -> std::size_t {
        if (chunk == 0) return 5;  // "4", ^A, LShift down, LCtrl down
        return systemBack ? size : 0;
    };
    rig.Press('A');               // "4" (2 records) and A's release (1)
    rig.Type(vk::kLShift);        // held back: 1 record
    rig.Type(162);                // held back: 1 record
    rig.Type(vk::kLShift, true);  // the user lets go of Shift: its release is refused
    rig.Type('B');                // Ctrl+B passes in its turn: refused
    rig.Run();
    EXPECT_EQ(rig.client.errors, std::vector<int>{kErrKeyboardOutput});
    EXPECT_TRUE(rig.Output().Refusing());
    EXPECT_FALSE(rig.Output().Busy());
    EXPECT_TRUE(rig.platform.keyDown[vk::kLShift]);

    // While the system refuses, keys pass as typed, at once.
    const std::string before = rig.platform.received;
    EXPECT_FALSE(rig.Type('B', true));
    rig.Press('1');
    EXPECT_FALSE(rig.Type('C'));
    EXPECT_FALSE(rig.Type('C', true));
    EXPECT_EQ(rig.platform.received, before + " ^66 v49 ^49 v67 ^67");
    EXPECT_EQ(rig.platform.wakes, 0) << "something was queued while refusing";
    ASSERT_TRUE(rig.platform.FireRetry());
    rig.Run();
    EXPECT_EQ(rig.client.errors.size(), 1u);

    systemBack = true;
    ASSERT_TRUE(rig.platform.FireRetry());
    rig.Run();
    EXPECT_FALSE(rig.Output().Refusing());
    EXPECT_FALSE(rig.platform.keyDown[vk::kLShift]) << "Shift left down: " << rig.platform.received;
    EXPECT_TRUE(rig.platform.keyDown[162]) << "the user still holds Ctrl";
    rig.Type(162, true);
    rig.Press('C');
    rig.Run();
    for (unsigned k = 0; k < 256; ++k) EXPECT_FALSE(rig.platform.keyDown[k]) << "key " << k;
    EXPECT_EQ(rig.platform.received.substr(rig.platform.received.size() - 10), "u+003C ^67")
        << rig.platform.received;
    EXPECT_EQ(rig.client.errors.size(), 1u);
}

// ---- Lateness --------------------------------------------------------------------------------

// The system waits for each callback; a thread that was merely idle (for seconds, with the tick
// count anywhere, a wrap included) never makes a key late, nor do old time stamps alone.
TEST_P(KeyPipelineTest, AKeyIsNeverLateBecauseTheThreadWasIdle) {
    for (std::uint32_t start : {0u, 0x7FFFFF00u, 0x90000000u, 0xFFFFF000u}) {
        PipelineRig rig(GetParam());
        rig.platform.now = start;
        rig.Press('A');
        rig.Run();
        rig.platform.now += 10000;
        rig.Press('B');
        rig.Run();
        rig.pipeline.WorkBegins();
        rig.platform.now += 100;
        rig.pipeline.WorkEnds();
        rig.platform.now += 10000;
        rig.TypeEvent({'E', 0x12, 0, rig.platform.now - 5000, 0});  // a stamp that lags
        rig.TypeEvent({'E', 0x12, kFlagUp, rig.platform.now - 4990, 0});
        rig.Run();
        // A stall long ago is over.
        rig.pipeline.WorkBegins();
        rig.platform.now += 3 * kHookTimeout;
        rig.pipeline.WorkEnds();
        rig.platform.now += 10000;
        rig.Press('I');
        rig.Run();
        EXPECT_EQ(rig.pipeline.LateKeys(), 0u) << std::hex << start;
        EXPECT_EQ(rig.platform.received, "u+0034 ^65 u+0038 ^66 u+0033 ^69 u+0021 ^73")
            << std::hex << start;
    }
}

// A piece of the thread's own work holds it longer than the system waits: the keys typed during
// it that waited too long are in the application already, raw, and are never typed again; a key
// that waited less, or was typed after the work, is handled as usual. F8 still switches. The
// system waits for one key at a time: each waits from when the one before it was given up.
TEST_P(KeyPipelineTest, WorkLongerThanTheTimeoutMakesOnlyTheKeysTypedDuringItLate) {
    for (std::uint32_t t0 : {1000u, 0x90000000u, 0xFFFFFC00u}) {
        PipelineRig rig(GetParam());
        rig.platform.now = t0;
        rig.pipeline.WorkBegins();
        rig.platform.now = t0 + 6 * kHookTimeout + 500;
        rig.pipeline.WorkEnds();
        EXPECT_FALSE(rig.TypeEvent({'B', 0x30, 0, t0 + 100, 0}));        // given up at t0 + 2.1 s
        EXPECT_FALSE(rig.TypeEvent({'B', 0x30, kFlagUp, t0 + 150, 0}));  // at t0 + 4.1 s
        // Late F8 presses still switch (off, and on again for the keys below).
        EXPECT_FALSE(rig.TypeEvent({vk::kF8, 0x42, 0, t0 + 200, 0}));
        EXPECT_FALSE(rig.TypeEvent({vk::kF8, 0x42, kFlagUp, t0 + 210, 0}));
        EXPECT_EQ(rig.client.toggles, std::vector<bool>{false});
        EXPECT_FALSE(rig.TypeEvent({vk::kF8, 0x42, 0, t0 + 220, 0}));
        EXPECT_FALSE(rig.TypeEvent({vk::kF8, 0x42, kFlagUp, t0 + 250, 0}));  // at t0 + 12.1 s
        EXPECT_EQ(rig.client.toggles, (std::vector<bool>{false, true}));
        EXPECT_EQ(rig.pipeline.LateKeys(), 6u);
        rig.TypeEvent({'E', 0x12, 0, t0 + 2500, 0});  // its wait began at t0 + 12.1 s: ours
        rig.TypeEvent({'E', 0x12, kFlagUp, t0 + 2550, 0});
        rig.platform.now += 10;
        rig.Press('C');  // typed after the work
        rig.Run();
        EXPECT_EQ(rig.pipeline.LateKeys(), 6u) << std::hex << t0;
        EXPECT_EQ(rig.platform.received, "v66 ^66 v119 ^119 v119 ^119 u+0033 ^69 u+003C ^67")
            << std::hex << t0;
    }
    // A stall of 1.5 waits: the first key typed in it was given away, the second waited its
    // turn behind it and was taken in time.
    PipelineRig rig(GetParam());
    rig.platform.now = 5000;
    rig.pipeline.WorkBegins();
    rig.platform.now = 5000 + kHookTimeout * 3 / 2;
    rig.pipeline.WorkEnds();
    EXPECT_FALSE(rig.TypeEvent({'B', 0x30, 0, 5100, 0}));
    rig.TypeEvent({'E', 0x12, 0, 5150, 0});
    rig.Run();
    EXPECT_EQ(rig.pipeline.LateKeys(), 1u);
    EXPECT_EQ(rig.platform.received, "v66 u+0033");
}

// Under Wine the hook runs inside the send, during a piece of the thread's own work: a key decided
// there is never late, however long the send has taken.
TEST(KeyPipelineWine, AKeyDecidedInsideOurOwnWorkIsNeverLate) {
    PipelineRig rig(Delivery::InsideSend);
    rig.platform.now = 0x90000000u;
    const std::uint32_t typedAt = rig.platform.now;
    rig.platform.insideSend = [&](std::size_t) {
        rig.platform.insideSend = nullptr;
        rig.platform.now += 3 * kHookTimeout;  // a send that holds the thread 6 s
        rig.TypeEvent({'B', 0x30, 0, typedAt, 0});
        rig.TypeEvent({'B', 0x30, kFlagUp, typedAt + 10, 0});
    };
    rig.Type('A');
    EXPECT_TRUE(rig.platform.Run([&] {
        rig.pipeline.WorkBegins();
        rig.pipeline.DrainOutput();
        rig.pipeline.WorkEnds();
    }));
    EXPECT_EQ(rig.pipeline.LateKeys(), 0u);
    EXPECT_EQ(rig.platform.received, "u+0034 u+0038 ^66");
}

// A callback that itself took longer than the system waits: the key went on as typed, so nothing
// is typed for it, idle or behind output; the output before it still goes out.
TEST_P(KeyPipelineTest, ACallbackThatOverranTheTimeoutTypesNothingForItsKey) {
    for (bool busy : {false, true}) {
        PipelineRig rig(GetParam());
        if (busy) rig.Type('E');  // "3" waits
        rig.platform.onKeyStateAsked = [&] {
            rig.platform.onKeyStateAsked = nullptr;
            rig.platform.now += kHookTimeout + 1;
        };
        EXPECT_FALSE(rig.Type('A')) << busy;
        EXPECT_EQ(rig.pipeline.LateKeys(), 1u);
        rig.Run();
        EXPECT_EQ(rig.platform.received, busy ? "v65 u+0033" : "v65") << "typed twice";
    }
}

// ---- Pause and the clipboard ---------------------------------------------------------------

TEST_P(KeyPipelineTest, PausesOutputWaitsForTheClipboardsAnswerAndTheKeysAfterItForIt) {
    PipelineRig rig(GetParam());
    EXPECT_TRUE(rig.Type(vk::kPause));
    rig.Type(vk::kPause, true);
    rig.Press('1');
    rig.Run();
    EXPECT_EQ(rig.platform.received, "") << "something overtook the clipboard's text";
    EXPECT_TRUE(rig.Output().Busy());
    ASSERT_EQ(rig.platform.clipboardRequests.size(), 1u);
    rig.pipeline.ClipboardAnswered(
        {rig.platform.clipboardRequests[0], true, "\xC3\x89{X}~", 0, ""});
    rig.Run();
    EXPECT_EQ(rig.platform.received, "u+00C9 u+007B u+0058 u+007D u+007E ^19 v49 ^49");
    EXPECT_TRUE(rig.client.errors.empty());
    EXPECT_FALSE(rig.Output().Busy());
}

// A clipboard that stays locked: a held Pause asks at every repeat, and the press shows one error
// for all of them; nothing is typed for it, and the keys after it still go out.
TEST_P(KeyPipelineTest, AFailedClipboardReadIsReportedOncePerPress) {
    PipelineRig rig(GetParam());
    for (int repeat = 0; repeat < 5; ++repeat) rig.Type(vk::kPause);
    rig.Type(vk::kPause, true);
    rig.Press('A');
    rig.Press(vk::kPause);
    ASSERT_EQ(rig.platform.clipboardRequests.size(), 6u);
    for (std::uint64_t ticket : rig.platform.clipboardRequests) {
        rig.pipeline.ClipboardAnswered({ticket, false, "", kErrClipboard, "locked"});
        rig.pipeline.ClipboardAnswered({ticket, false, "", kErrClipboard, "again"});  // stale
    }
    rig.Run();
    EXPECT_EQ(rig.client.errors, (std::vector<int>{kErrClipboard, kErrClipboard}));
    EXPECT_EQ(rig.platform.received, "^19 u+0034 ^65 ^19");
    EXPECT_FALSE(rig.Output().Busy());
}

// F8 switches off while Pause waits for the clipboard: the Pause is dropped, and its read says
// nothing when it then fails (nor types anything when it succeeds).
TEST_P(KeyPipelineTest, APauseDroppedBySwitchingOffReportsNothingOfItsRead) {
    for (bool readFails : {true, false}) {
        PipelineRig rig(GetParam());
        rig.Press(vk::kPause);
        rig.Press(vk::kF8);
        EXPECT_EQ(rig.client.toggles, std::vector<bool>{false});
        EXPECT_FALSE(rig.board.Active());
        ASSERT_EQ(rig.platform.clipboardRequests.size(), 1u);
        rig.pipeline.ClipboardAnswered({rig.platform.clipboardRequests[0], !readFails,
                                        readFails ? "" : "TEXT", readFails ? kErrClipboard : 0,
                                        ""});
        rig.Run();
        EXPECT_TRUE(rig.client.errors.empty()) << readFails;
        EXPECT_EQ(rig.platform.received, "^19 v119 ^119") << readFails;
        EXPECT_FALSE(rig.Output().Busy());
    }
}

// A failure inside a key's callback (here the clipboard request cannot be made) is posted once per
// press, however long the key is held; a new press reports again.
TEST_P(KeyPipelineTest, AFailingKeyPostsOneErrorPerPressHoweverLongItIsHeld) {
    PipelineRig rig(GetParam());
    rig.platform.clipboardRequestFails = true;
    for (int repeat = 0; repeat < 30; ++repeat) rig.Type(vk::kPause);
    EXPECT_EQ(rig.client.errors, std::vector<int>{kErrUnexpected});
    rig.Type(vk::kPause, true);
    rig.Press(vk::kPause);
    EXPECT_EQ(rig.client.errors.size(), 2u) << "released and pressed again";
    rig.Type(vk::kPause);
    rig.Press('A');  // another key ends the repeat
    rig.Type(vk::kPause);
    rig.Type(vk::kPause);
    EXPECT_EQ(rig.client.errors.size(), 4u);
    rig.Run();
    EXPECT_EQ(rig.platform.received, "^19 ^19 u+0034 ^65");
    EXPECT_FALSE(rig.Output().Busy());
}

// ---- F8 and the focus -----------------------------------------------------------------------

TEST_P(KeyPipelineTest, F8FlipsTheBoardAndTellsTheWindowsAndInactiveKeysPass) {
    PipelineRig rig(GetParam());
    rig.board.SetActive(false);
    rig.Press('A');
    EXPECT_FALSE(rig.Type(vk::kF8));
    EXPECT_TRUE(rig.board.Active());
    EXPECT_EQ(rig.client.toggles, std::vector<bool>{true});
    rig.Type(vk::kF8, true);
    EXPECT_EQ(rig.platform.received, "v65 ^65 v119 ^119");
    EXPECT_EQ(rig.platform.wakes, 0);
    rig.Press('A');
    rig.Run();
    EXPECT_EQ(rig.platform.received, "v65 ^65 v119 ^119 u+0034 ^65");
    rig.Press(vk::kF8);
    EXPECT_FALSE(rig.board.Active());
    EXPECT_EQ(rig.client.toggles, (std::vector<bool>{true, false}));
}

// Switching off while a long clipboard text is typed: the rest of it is not typed; what the keys
// typed before F8 caused, and the keys themselves, still go out. Its records are made a piece at
// a time as it goes.
TEST_P(KeyPipelineTest, SwitchingOffStopsALongPauseText) {
    PipelineRig rig(GetParam());
    rig.Press(vk::kPause);
    ASSERT_EQ(rig.platform.clipboardRequests.size(), 1u);
    rig.pipeline.ClipboardAnswered(
        {rig.platform.clipboardRequests[0], true, std::string(1000000, 'Q'), 0, ""});
    std::size_t mostPending = 0;
    while (rig.platform.chunks.size() < 20) {
        ASSERT_EQ(rig.platform.wakes, 1);
        --rig.platform.wakes;
        rig.pipeline.DrainOutput();
        rig.platform.DeliverPending();
        mostPending = std::max(mostPending, rig.Output().Pending());
    }
    EXPECT_LE(mostPending, 4 * OutputQueue::kChunk) << "records made far ahead of typing";
    rig.Press('A');  // typed before F8: its "4" still comes out
    rig.Press('1');  // held back behind the text
    rig.Press(vk::kF8);
    EXPECT_EQ(rig.client.toggles, std::vector<bool>{false});
    rig.Run();
    EXPECT_LE(rig.platform.chunks.size(), 22u) << "typing went on after F8";
    const std::string& got = rig.platform.received;
    const std::string tail = "u+0051 ^19 u+0034 ^65 v49 ^49 v119 ^119";
    ASSERT_GE(got.size(), tail.size());
    EXPECT_EQ(got.substr(got.size() - tail.size()), tail);
    EXPECT_FALSE(rig.Output().Busy());
    EXPECT_TRUE(rig.client.errors.empty());
}

// With the focus in one of our own windows the user types what they mean there: keys pass as
// typed at once, even while output waits; F8 still switches.
TEST_P(KeyPipelineTest, KeysInOurOwnWindowPassAtOnceEvenWhileOutputWaits) {
    PipelineRig rig(GetParam());
    rig.Type('A');  // "4" waits
    rig.platform.ownWindowFocus = true;
    EXPECT_FALSE(rig.Type('A', true));
    EXPECT_FALSE(rig.Type('B'));
    EXPECT_FALSE(rig.Type('B', true));
    EXPECT_FALSE(rig.Type(vk::kF8));
    EXPECT_EQ(rig.client.toggles, std::vector<bool>{false});
    EXPECT_FALSE(rig.Type(vk::kF8, true));
    EXPECT_EQ(rig.platform.received, "^65 v66 ^66 v119 ^119");
    rig.Run();
    EXPECT_EQ(rig.platform.received, "^65 v66 ^66 v119 ^119 u+0034");
    EXPECT_TRUE(rig.client.errors.empty());
    rig.platform.ownWindowFocus = false;
    rig.Press(vk::kF8);
    rig.Press('B');
    rig.Run();
    EXPECT_EQ(rig.platform.received, "^65 v66 ^66 v119 ^119 u+0034 v119 ^119 u+0038 ^66");
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Keys retyped in one window and then in another: Backspaces in the second take back only what
// was typed there; the next one is an ordinary Backspace.
TEST_P(KeyPipelineTest, TheTakeBackChainStartsAfreshInAnotherWindow) {
    PipelineRig rig(GetParam(), TransformMode::Haxor);
    KeyboardSnapshot s = *rig.board.Read();
    s.backspaceTakesBack = true;
    rig.board.Publish(std::move(s));
    rig.Press('M');  // |\/| in the first window
    rig.Run();
    rig.platform.where.focus = 2;
    rig.Press('A');  // 4 in the second
    rig.Run();
    EXPECT_TRUE(rig.Type(vk::kBack));
    rig.Type(vk::kBack, true);
    rig.Run();
    EXPECT_FALSE(rig.Type(vk::kBack)) << "took back the first window's key in the second";
    rig.Type(vk::kBack, true);
    rig.Run();
}

// One Backspace takes back a whole retyped key, key by key, when the user wants it; anything that
// may have moved the caret or changed the text since breaks the chain, and the Backspace is then
// an ordinary one (it reaches the application as typed).
TEST_P(KeyPipelineTest, OneBackspaceTakesBackAWholeRetypedKeyUntilSomethingBreaksTheChain) {
    struct Case {
        const char* breaker;
        std::function<void(PipelineRig&)> act;  // between the letters and the Backspace
    };
    const Case cases[] = {
        {"nothing", [](PipelineRig&) {}},
        {"a click", [](PipelineRig& r) { ++r.platform.where.clicks; }},
        {"another window", [](PipelineRig& r) { r.platform.where.focus = 2; }},
        {"an arrow key", [](PipelineRig& r) { r.Press(39); }},
        {"F8 off and on",
         [](PipelineRig& r) {
             r.Press(vk::kF8);
             r.Press(vk::kF8);
         }},
        {"F12's text", [](PipelineRig& r) { r.Press(vk::kF12); }},
        {"Shift+A typed as is",
         [](PipelineRig& r) {
             r.Type(vk::kLShift);
             r.Press('A');
             r.Type(vk::kLShift, true);
         }},
        {"Ctrl+V",
         [](PipelineRig& r) {
             r.Type(162);
             r.Press('V');
             r.Type(162, true);
         }},
        {"Enter", [](PipelineRig& r) { r.Press(vk::kReturn); }},
        // The mouse hook may be gone (clicks unseen): after a stall, after the hook was put back.
        {"a stall",
         [](PipelineRig& r) {
             r.pipeline.WorkBegins();
             r.platform.now += kHookTimeout + 1;
             r.pipeline.WorkEnds();
             r.platform.now += 3 * kHookTimeout;
         }},
        {"the hook put back", [](PipelineRig& r) { r.pipeline.HookReinstalled(); }},
        {"the session unlocked",
         [](PipelineRig& r) { r.pipeline.KeyEventsHidden(ModifierReset::SessionUnlocked); }},
    };
    for (const Case& c : cases) {
        PipelineRig rig(GetParam(), TransformMode::Haxor);
        KeyboardSnapshot s = *rig.board.Read();
        s.backspaceTakesBack = true;
        rig.board.Publish(std::move(s));
        rig.Press('M');  // |\/| : four characters
        rig.Press('A');  // 4
        rig.Run();
        c.act(rig);
        rig.Run();
        const std::string before = rig.platform.received;
        const bool taken = rig.Type(vk::kBack);
        rig.Type(vk::kBack, true);
        rig.Run();
        const std::string added = rig.platform.received.substr(before.size());
        if (std::string(c.breaker) == "nothing") {
            EXPECT_TRUE(taken);
            EXPECT_EQ(CountOf(added, "v8 "), 1u) << "the last key typed one character";
            // Again: the key before it, all four of its characters.
            const std::string mid = rig.platform.received;
            EXPECT_TRUE(rig.Type(vk::kBack));
            rig.Type(vk::kBack, true);
            rig.Run();
            EXPECT_EQ(CountOf(rig.platform.received.substr(mid.size()), "v8 "), 4u);
            // Nothing more to take back: an ordinary Backspace.
            EXPECT_FALSE(rig.Type(vk::kBack)) << "took back more than was retyped";
        } else {
            EXPECT_FALSE(taken) << c.breaker << " left the chain whole";
            EXPECT_EQ(CountOf(added, "v8 "), 1u) << c.breaker;
        }
    }
}

// In Binary and Hexadecimal a Backspace erases a whole code only while one of ours stands just
// before the caret, whether or not One Backspace is on; after a click, another window, F8, F12's
// text or Enter it erases one character (reaches the application as typed), so that a click into
// the middle of the text never merges two codes into a third.
TEST_P(KeyPipelineTest, CodeModesEraseAWholeCodeOnlyRightAfterOneOfOurCodes) {
    struct Breaker {
        const char* name;
        std::function<void(PipelineRig&)> act;  // between the codes and the Backspace
    };
    const Breaker breakers[] = {
        {"nothing", [](PipelineRig&) {}},
        {"a click", [](PipelineRig& r) { ++r.platform.where.clicks; }},
        {"another window", [](PipelineRig& r) { r.platform.where.focus = 2; }},
        {"F8 off and on",
         [](PipelineRig& r) {
             r.Press(vk::kF8);
             r.Press(vk::kF8);
         }},
        {"F12's text", [](PipelineRig& r) { r.Press(vk::kF12); }},
        {"Enter", [](PipelineRig& r) { r.Press(vk::kReturn); }},
        {"Shift (its own code)", [](PipelineRig& r) { r.Press(vk::kLShift); }},
        {"Tab (a two-character code in hexadecimal)", [](PipelineRig& r) { r.Press(vk::kTab); }},
    };
    for (const TransformMode mode : {TransformMode::Binary, TransformMode::Hexadecimal}) {
        for (const bool preference : {false, true}) {
            for (const Breaker& b : breakers) {
                SCOPED_TRACE(std::string(b.name) + (preference ? ", One Backspace on" : ", off") +
                             (mode == TransformMode::Binary ? ", binary" : ", hexadecimal"));
                PipelineRig rig(GetParam(), mode);
                KeyboardSnapshot s = *rig.board.Read();
                s.backspaceTakesBack = preference;
                rig.board.Publish(std::move(s));
                rig.Press('O');
                rig.Press('R');
                rig.Run();
                b.act(rig);
                rig.Run();
                const std::string name = b.name;
                const bool tab = name.starts_with("Tab");
                const bool chainHolds = name == "nothing" || name.starts_with("Shift") || tab;
                const std::size_t code =
                    mode == TransformMode::Binary ? 9u : (tab ? 2u : 3u);  // "9 " for Tab
                const std::string before = rig.platform.received;
                EXPECT_EQ(rig.Type(vk::kBack), chainHolds);
                rig.Type(vk::kBack, true);
                rig.Run();
                EXPECT_EQ(CountOf(rig.platform.received.substr(before.size()), "v8 "),
                          chainHolds ? code : 1u);
                if (!chainHolds) continue;
                // Back code by code to the first, then nothing of ours is left: one character.
                const std::size_t more = name == "nothing" ? 1 : 2;
                for (std::size_t i = 0; i < more; ++i) {
                    const std::string mid = rig.platform.received;
                    EXPECT_TRUE(rig.Type(vk::kBack)) << i;
                    rig.Type(vk::kBack, true);
                    rig.Run();
                    EXPECT_EQ(CountOf(rig.platform.received.substr(mid.size()), "v8 "),
                              mode == TransformMode::Binary ? 9u : 3u);
                }
                EXPECT_FALSE(rig.Type(vk::kBack)) << "erased a code that was not typed";
            }
        }
    }
}

TEST_P(KeyPipelineTest, WithoutThePreferenceABackspaceIsAnOrdinaryOne) {
    PipelineRig rig(GetParam(), TransformMode::Haxor);
    rig.Press('M');
    rig.Run();
    EXPECT_FALSE(rig.Type(vk::kBack));
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// A stored F12 text that could not be read: F12 tells why (once however long it is held) and types
// nothing but itself; the keys after it are transformed as ever.
TEST_P(KeyPipelineTest, AnUnreadableF12TextIsToldAndTypesNothing) {
    PipelineRig rig(GetParam(), TransformMode::Haxor);
    KeyboardSnapshot s = *rig.board.Read();
    s.autoTextFault = kErrTypeMismatch;
    s.autoTextFaultText = "AutoText is not text";
    rig.board.Publish(std::move(s));
    for (int repeat = 0; repeat < 3; ++repeat) EXPECT_FALSE(rig.Type(vk::kF12));
    rig.Type(vk::kF12, true);
    rig.Press('A');
    rig.Run();
    EXPECT_EQ(rig.client.errors, std::vector<int>{kErrTypeMismatch});
    EXPECT_EQ(rig.platform.received, "v123 v123 v123 ^123 u+0034 ^65");
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// A modifier's own press is decided with the state before it, as the system does: in a code mode
// Shift's press is retyped as its code (and so never reaches the system: the letter after it is
// no chord and is retyped too); in alternating capitals it counts for the toggle.
TEST_P(KeyPipelineTest, AModifiersOwnPressIsDecidedWithTheStateBeforeIt) {
    {
        PipelineRig rig(GetParam(), TransformMode::Binary);
        EXPECT_TRUE(rig.Type(vk::kLShift));
        EXPECT_TRUE(rig.Type('A')) << "Shift retyped as its code, then 'a' is no chord";
        rig.Run();
        // "10100000 " then "01000001 ", one character record each.
        EXPECT_EQ(CountOf(rig.platform.received, "u+0031"), 2u + 2u);
    }
    {
        PipelineRig rig(GetParam(), TransformMode::AlternatingCase);
        rig.Press('A');         // toggled: capitals
        rig.Type(vk::kLShift);  // toggled again: small
        rig.Press('H');         // Shift held: passes
        rig.Type(vk::kLShift, true);
        rig.Press('E');  // toggled: as A was
        rig.Run();
        // The toggle is the process's: A and E come out in the same case, whichever it is.
        const std::string& got = rig.platform.received;
        const bool capitalA = got.find("u+0041") != std::string::npos;
        const bool capitalE = got.find("u+0045") != std::string::npos;
        EXPECT_EQ(capitalA, capitalE) << got;
    }
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Output waits while the keyboard focus is in one of the program's own windows or menus (the
// tray menu opened during a long Pause): nothing of it goes into them, the keys typed there work
// them, and the output goes on once the focus is back elsewhere.
TEST_P(KeyPipelineTest, OutputWaitsWhileTheFocusIsInOurOwnWindow) {
    PipelineRig rig(GetParam(), TransformMode::Haxor);
    rig.platform.holdInOwnWindow = true;
    rig.Press('M');
    rig.platform.ownWindowFocus = true;  // the tray menu opens before the output went out
    rig.Run();
    EXPECT_EQ(rig.platform.received, "") << "output typed into our own menu";
    EXPECT_FALSE(rig.Type(vk::kEscape)) << "the menu's own key waited";
    rig.Type(vk::kEscape, true);
    EXPECT_EQ(rig.platform.received, "v27 ^27");
    ASSERT_TRUE(rig.platform.FireRetry());
    rig.Run();
    EXPECT_EQ(rig.platform.received, "v27 ^27") << "still in our own window";
    rig.platform.ownWindowFocus = false;  // back in the application
    ASSERT_TRUE(rig.platform.FireRetry());
    rig.Run();
    EXPECT_EQ(rig.platform.received, "v27 ^27 u+007C u+005C u+002F u+007C ^77");
}

}  // namespace
}  // namespace vx
