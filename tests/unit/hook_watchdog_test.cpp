// When the keyboard hook is put back: scripted timelines of keys as the hook and the system's
// other road (raw input) report them, judgements, wake-ups and reinstalls.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hook_watchdog.h"

namespace vx {
namespace {

using Action = HookWatchdog::Action;

struct Step {
    enum Kind { Hook, System, Judge, Wake, Reinstalled, Failed, Ours } kind;
    std::uint32_t at = 0;
    std::uint32_t vk = 'A';
    bool up = false;
    Action expect = Action::None;  // System, Judge, Wake
    bool reported = false;         // Failed: the failure is to be shown
};

struct Timeline {
    const char* name;
    std::vector<Step> steps;
};

void Play(const Timeline& t) {
    HookWatchdog w;
    for (std::size_t i = 0; i < t.steps.size(); ++i) {
        const Step& s = t.steps[i];
        switch (s.kind) {
            case Step::Hook:
                w.HookSawKey(s.vk, s.up, s.at);
                break;
            case Step::Ours:
                w.OursSent(s.vk, s.up, s.at);
                break;
            case Step::System:
                EXPECT_EQ(w.SystemSawKey(s.vk, s.up, s.at), s.expect) << t.name << ", step " << i;
                break;
            case Step::Judge:
                EXPECT_EQ(w.Judge(s.at), s.expect) << t.name << ", step " << i;
                break;
            case Step::Wake:
                EXPECT_EQ(w.Wake(), s.expect) << t.name << ", step " << i;
                break;
            case Step::Reinstalled:
                EXPECT_FALSE(w.Reinstalled(true)) << t.name;
                break;
            case Step::Failed:
                EXPECT_EQ(w.Reinstalled(false), s.reported) << t.name << ", step " << i;
                break;
        }
    }
}

constexpr auto kNone = Action::None;
constexpr auto kJudge = Action::Judge;
constexpr auto kReinstall = Action::Reinstall;
constexpr std::uint32_t kLShift = 160, kShift = 16;

TEST(HookWatchdog, JudgesOnlyKeysTheHookMissedAndPutsItBack) {
    const std::vector<Timeline> timelines = {
        {"a live hook that sees each key first costs nothing",
         {{Step::Hook, 10},
          {Step::System, 11},
          {Step::Hook, 20, 'A', true},
          {Step::System, 21, 'A', true}}},
        {"several keys in flight on both roads",
         {{Step::Hook, 10, 'A'},
          {Step::Hook, 11, 'B'},
          {Step::Hook, 12, 'A', true},
          {Step::System, 30, 'A'},
          {Step::System, 31, 'B'},
          {Step::System, 32, 'A', true}}},
        {"keys the hook swallowed (never reported) hide no later loss",
         {{Step::Hook, 10, 'A'},
          {Step::Hook, 11, 'B'},
          {Step::Hook, 12, 'C'},
          {Step::System, 500, 'D', false, kJudge},
          {Step::Judge, 750, 'D', false, kReinstall}}},
        {"the system reports first: judged, then found alive",
         {{Step::System, 10, 'A', false, kJudge},
          {Step::Hook, 12, 'A'},
          {Step::Judge, 260, 0, false, kNone}}},
        {"the side of a modifier is named by one road only",
         {{Step::Hook, 10, kLShift}, {Step::System, 11, kShift, false, kNone}}},
        {"a key reported just before the judgement is judged at the next turn",
         {{Step::System, 10, 'A', false, kJudge},
          {Step::Hook, 11, 'A'},
          {Step::System, 250, 'B', false, kNone},
          {Step::Judge, 260, 0, false, kJudge},
          {Step::Hook, 270, 'B'},
          {Step::Judge, 520, 0, false, kNone}}},
        {"one judgement for a run of missed keys, then alive after the reinstall",
         {{Step::System, 10, 'A', false, kJudge},
          {Step::System, 20, 'B', false, kNone},
          {Step::Judge, 260, 0, false, kReinstall},
          {Step::Reinstalled},
          {Step::Hook, 300, 'C'},
          {Step::System, 301, 'C', false, kNone}}},
        {"the same key long ago is not this one",
         {{Step::Hook, 10, 'A'},
          {Step::System, 5000, 'A', false, kJudge},
          {Step::Judge, 5250, 0, false, kReinstall}}},
        {"a failed reinstall is reported once and tried with every key",
         {{Step::System, 10, 'A', false, kJudge},
          {Step::Judge, 260, 0, false, kReinstall},
          {Step::Failed, 260, 0, false, kNone, true},
          {Step::System, 300, 'B', false, kReinstall},
          {Step::Failed, 300, 0, false, kNone, false},
          {Step::System, 400, 'C', false, kReinstall},
          {Step::Reinstalled},
          {Step::Hook, 500, 'D'},
          {Step::System, 501, 'D', false, kNone},
          {Step::System, 600, 'E', false, kJudge},
          {Step::Judge, 850, 0, false, kReinstall},
          {Step::Failed, 850, 0, false, kNone, true}}},
        {"wake-up reinstalls at once", {{Step::Wake, 10, 0, false, kReinstall}}},
        {"a hook behind a slow one sees keys late and is left where it stands",
         {{Step::System, 10, 'A', false, kJudge},
          {Step::System, 20, 'A', true, kNone},
          {Step::System, 200, 'B', false, kNone},
          {Step::Hook, 240, 'Z', true},  // a key from long before, late behind the other hook
          {Step::Judge, 260, 0, false, kJudge},
          {Step::Hook, 400, 'A'},
          {Step::Hook, 450, 'A', true},
          {Step::Judge, 510, 0, false, kJudge},
          {Step::Hook, 600, 'B'},
          {Step::Judge, 760, 0, false, kNone}}},
        {"a key given past ours by a hook the system gave up on is no reason to move ours",
         {{Step::System, 10, 'A', false, kJudge},
          {Step::Hook, 100, 'B'},
          {Step::System, 101, 'B', false, kNone},
          {Step::Judge, 260, 0, false, kJudge},
          {Step::Judge, 510, 0, false, kJudge},
          {Step::System, 2500, 'C', false, kNone},
          {Step::Hook, 2510, 'C'},
          {Step::Judge, 2520, 0, false, kNone}}},
        {"the output's own check and probe keys, swallowed before ours, tell nothing",
         {{Step::System, 10, 0x97, false, kNone},
          {Step::System, 20, 0xE8, true, kNone},
          {Step::Judge, 300, 0, false, kNone}}},
        {"keys the program sent, swallowed before its hook, tell nothing",
         {{Step::Ours, 10, 'X', true},
          {Step::System, 11, 'X', true, kNone},
          {Step::Judge, 300, 0, false, kNone}}},
        {"a hook that has not run since is gone, also after a late one",
         {{Step::Hook, 5, 'Z'},
          {Step::System, 10, 'A', false, kJudge},
          {Step::Judge, 260, 0, false, kReinstall}}},
    };
    for (const Timeline& t : timelines) Play(t);
}

// Bounded memory whatever the hook swallows (a long session of transformed keys).
TEST(HookWatchdog, KeysOnlyOneRoadReportsAreForgotten) {
    HookWatchdog w;
    for (std::uint32_t i = 0; i < 100000; ++i) w.HookSawKey('A' + i % 26, i % 2 == 1, i);
    EXPECT_EQ(w.SystemSawKey('Z', false, 100000 + 5000), Action::Judge);
    EXPECT_EQ(w.Judge(100000 + 5250), Action::Reinstall);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// The tick count wraps every 49.7 days: a key the hook saw just before the wrap and the system
// reported just after it is one key, not two far apart.
TEST(HookWatchdog, OneKeyEitherSideOfTheTickCountsWrapIsOneKey) {
    HookWatchdog w;
    w.HookSawKey('A', false, 0xFFFFFFF0u);
    EXPECT_EQ(w.SystemSawKey('A', false, 0x10u), HookWatchdog::Action::None);
    EXPECT_EQ(w.SystemSawKey('B', false, 0x20u), HookWatchdog::Action::Judge);
    w.HookSawKey('B', false, 0x30u);
    EXPECT_EQ(w.Judge(0x20u + HookWatchdog::kJudgeAfter), HookWatchdog::Action::None);
}

}  // namespace
}  // namespace vx
