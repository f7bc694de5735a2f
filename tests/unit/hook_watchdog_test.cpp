// When the keyboard hook is put back: scripted timelines of input, hook events, probes and checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hook_watchdog.h"

namespace vx {
namespace {

using Action = HookWatchdog::Action;

// One step of a timeline. Check and Wake compare their answer with `expect`.
struct Step {
    enum Kind { Input, Seen, Check, Wake, Probe, Reinstall, Fail } kind;
    std::uint32_t at;
    Action expect = Action::None;
};

struct Timeline {
    const char* name;
    std::uint32_t start;
    std::vector<Step> steps;
    int reports = 0;  // failures to be shown
};

void Play(const Timeline& t) {
    HookWatchdog w(t.start);
    std::uint32_t lastInput = t.start;
    int reports = 0;
    for (std::size_t i = 0; i < t.steps.size(); ++i) {
        const Step& s = t.steps[i];
        switch (s.kind) {
            case Step::Input:  // input the hook does not see (the mouse, or a lost hook)
                lastInput = s.at;
                break;
            case Step::Seen:  // a key: the system and the hook see it
                lastInput = s.at;
                w.HookSawEvent(s.at);
                break;
            case Step::Check:
                EXPECT_EQ(w.Check(lastInput, s.at), s.expect) << t.name << ", step " << i;
                break;
            case Step::Wake:
                EXPECT_EQ(w.Wake(), s.expect) << t.name << ", step " << i;
                break;
            case Step::Probe:  // sent; a live hook sees it as input
                w.ProbeSent(s.at);
                lastInput = s.at;
                break;
            case Step::Reinstall:
                reports += w.Reinstalled(true, s.at) ? 1 : 0;
                break;
            case Step::Fail:
                reports += w.Reinstalled(false, s.at) ? 1 : 0;
                break;
        }
    }
    EXPECT_EQ(reports, t.reports) << t.name;
}

TEST(HookWatchdog, DecidesFromInputTheHookDidNotSee) {
    using S = Step;
    const std::uint32_t wrap = 0xFFFFFF00u;  // the tick count wraps during the timeline
    const Timeline timelines[] = {
        {"idle: nothing to do", 1000, {{S::Check, 1250}, {S::Check, 1500}, {S::Check, 60000}}},
        {"keys the hook saw",
         1000,
         {{S::Seen, 1100}, {S::Check, 1250}, {S::Seen, 1300}, {S::Seen, 1400}, {S::Check, 1500}}},
        {"mouse input: a probe, the hook sees it, then quiet again",
         1000,
         {{S::Input, 1100},
          {S::Check, 1250, Action::Probe},
          {S::Probe, 1250},
          {S::Seen, 1251},
          {S::Check, 1500},
          {S::Check, 1750}}},
        {"a lost hook: the probe never arrives, reinstall at the next check",
         1000,
         {{S::Input, 1100},
          {S::Check, 1250, Action::Probe},
          {S::Probe, 1250},
          {S::Input, 1300},
          {S::Check, 1500, Action::Reinstall},
          {S::Reinstall, 1510},
          {S::Check, 1750},
          {S::Seen, 1800},
          {S::Check, 2000}}},
        {"a probe is given its time before it counts as lost",
         1000,
         {{S::Input, 1100},
          {S::Check, 1250, Action::Probe},
          {S::Probe, 1250},
          {S::Check, 1300},
          {S::Check, 1349},
          {S::Check, 1350, Action::Reinstall}}},
        {"unlock or resume: probe at once; no second probe while one is out",
         1000,
         {{S::Wake, 5000, Action::Probe},
          {S::Probe, 5000},
          {S::Wake, 5010, Action::None},
          {S::Check, 5250, Action::Reinstall}}},
        {"a failing reinstall is reported once and retried on every check",
         1000,
         {{S::Input, 1100},
          {S::Check, 1250, Action::Probe},
          {S::Probe, 1250},
          {S::Check, 1500, Action::Reinstall},
          {S::Fail, 1500},
          {S::Check, 1750, Action::Reinstall},
          {S::Fail, 1750},
          {S::Wake, 1800, Action::Reinstall},
          {S::Fail, 1800},
          {S::Check, 2000, Action::Reinstall},
          {S::Reinstall, 2000},
          {S::Check, 2250},
          {S::Input, 2300},
          {S::Check, 2500, Action::Probe},
          {S::Probe, 2500},
          {S::Check, 2750, Action::Reinstall},
          {S::Fail, 2750}},
         2},
        {"across the tick count's wrap",
         wrap,
         {{S::Seen, wrap + 100},
          {S::Check, wrap + 250},
          {S::Input, wrap + 400},  // 0x90 after the wrap
          {S::Check, wrap + 500, Action::Probe},
          {S::Probe, wrap + 500},
          {S::Check, wrap + 750, Action::Reinstall}}},
    };
    for (const Timeline& t : timelines) Play(t);
}

}  // namespace
}  // namespace vx
