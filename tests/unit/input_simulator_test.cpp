// The keyboard pipeline against a model of the system's input rules (Windows' and Wine's), seed
// by seed: every real key exactly once, judged with the modifiers really held, in order with the
// output it caused, and no modifier of ours left down once all is quiet. VX_SIM_SEEDS sets the
// number of seeds per system (scripts/soak runs millions).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app_error.h"
#include "input_simulator.h"

namespace vx::sim {
namespace {

constexpr char32_t kOtherChar = U'\u00A7';  // what the other program types as characters

int SeedCount(int fallback) {
    if (const char* n = std::getenv("VX_SIM_SEEDS")) return std::max(1, std::atoi(n));
    return fallback;
}

std::u32string Folded(std::u32string s, bool dropOthers) {
    std::u32string out;
    for (char32_t c : s) {
        if (dropOthers && (c == kOtherChar || c == U'Q' || c == U'D' || c == U'K' || c == U'2' ||
                           c == U'@' || c == U'q' || c == U'd' || c == U'k'))
            continue;
        out += (c >= U'A' && c <= U'Z') ? c + 32 : c;
    }
    return out;
}

std::string Show(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

InputEvent Key(std::uint32_t vk, bool up, std::uintptr_t extra = 0) {
    InputEvent e;
    e.vk = vk;
    e.scan = static_cast<std::uint16_t>(vk);
    e.up = up;
    e.extra = extra;
    return e;
}

InputEvent Char(char32_t c, bool up) {
    InputEvent e;
    e.unicode = true;
    e.scan = static_cast<std::uint16_t>(c);
    e.up = up;
    return e;
}

// A person typing: letters, digits and spaces, now and then a Shift or Alt chord, gaps of tens of
// milliseconds and now and then a pause of seconds. Returns when the last key is up.
struct Typist {
    std::mt19937 rng;
    std::uint32_t t = 50;
    bool pauses = true;
    bool chords = true;
    bool rollover = false;     // the next key goes down before the last one is up
    bool altGrChords = false;  // now and then AltGr with 8 or 9 ([ and ] on the AltGr layout)
    std::string letters = "ABCEFGHIJ";  // never Q, D, K: the other program's letters

    explicit Typist(unsigned seed) : rng(seed) {}
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    void Tap(Simulator& sim, std::uint32_t vk) {
        sim.UserKey(t, vk, false);
        if (rollover) {
            sim.UserKey(t + 40 + static_cast<std::uint32_t>(Pick(60)), vk, true);
            t += 5 + Pick(30);
            return;
        }
        t += 10 + Pick(50);
        sim.UserKey(t, vk, true);
    }
    void TypeOne(Simulator& sim) {
        const int kind = Pick(100);
        std::uint32_t vk =
            static_cast<std::uint32_t>(letters[Pick(static_cast<int>(letters.size()))]);
        if (kind < 8) vk = '0' + static_cast<std::uint32_t>(Pick(2));
        if (kind >= 8 && kind < 14) vk = 32;
        if (altGrChords && kind >= 84 && kind < 90) {
            sim.UserAltGr(t, false);
            t += 5 + Pick(40);
            sim.UserKey(t, '8' + static_cast<std::uint32_t>(Pick(2)), false);
            t += 10 + Pick(50);
            sim.UserKey(t, '8', true);
            sim.UserKey(t, '9', true);
            t += 5 + Pick(40);
            sim.UserAltGr(t, true);
            t += 15 + Pick(150);
            return;
        }
        const std::uint32_t mod = !chords ? 0 : kind >= 90 ? kLShift : kind >= 84 ? kLAlt : 0;
        if (mod) {
            sim.UserKey(t, mod, false);
            t += 5 + Pick(40);
        }
        Tap(sim, vk);
        if (mod) {
            t += 5 + Pick(40);
            sim.UserKey(t, mod, true);
        }
        const int gap = Pick(100);
        if (rollover) return;  // the next key is already on its way down
        t += (pauses && gap < 4) ? 4000 + Pick(11000) : 15 + Pick(150);
    }
};

// Where a run where every decision can be judged went wrong ("" when it did not): the text
// (another program's characters taken out, case set aside for keys typed again under another
// program's Shift) and the characters typed with Alt held are what the key handler should have
// typed, key by key; nothing is left down; no key given away is typed again.
std::string JudgedWrong(const Simulator& sim) {
    std::u32string text, sys;
    for (const Simulator::Expected& x : sim.Judged()) (x.alt ? sys : text) += x.text;
    const std::u32string got = Folded(sim.Target().text, true);
    const std::u32string want = Folded(text, true);
    if (got != want) {
        std::size_t at = 0;
        while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
        return "the target's text parts from the expected at " + std::to_string(at) +
               "\n  got:  " + Show(got.substr(at, 40)) + "\n  want: " + Show(want.substr(at, 40));
    }
    if (Folded(sim.Target().sysChars, true) != Folded(sys, true))
        return "Alt chords reached the target otherwise than typed: " +
               Show(sim.Target().sysChars) + " against " + Show(sys);
    for (std::uint32_t vk : {kShift, kCtrl, kAlt})
        if (sim.SystemDown(vk)) return "key " + std::to_string(vk) + " left down";
    if (sim.LateKeyTyped()) return "a key given away was typed again";
    return {};
}

void ExpectJudgedRight(const Simulator& sim, const std::string& where) {
    const std::string wrong = JudgedWrong(sim);
    EXPECT_TRUE(wrong.empty()) << where << ": " << wrong;
}

class Simulated : public ::testing::TestWithParam<System> {};

INSTANTIATE_TEST_SUITE_P(Systems, Simulated,
                         ::testing::Values(System::Windows, System::WindowsQueued, System::Wine),
                         [](const ::testing::TestParamInfo<System>& p) {
                             return p.param == System::Windows         ? "Windows"
                                    : p.param == System::WindowsQueued ? "WindowsQueued"
                                                                       : "Wine";
                         });

// The everyday run: pauses of seconds, Shift and Alt chords, the tick count anywhere (past 2^31,
// about to wrap), and in every other seed another program injecting characters and Shift chords
// (an on-screen keyboard, a text expander) while the user types.
TEST_P(Simulated, EveryKeyIsJudgedRightAsPeopleType) {
    const int seeds = SeedCount(600);
    for (int seed = 0; seed < seeds; ++seed) {
        std::mt19937 pick(static_cast<unsigned>(seed) * 7919u + 1);
        const std::uint32_t starts[] = {1000u, 0x90000000u, 0xFFFFF000u,
                                        static_cast<std::uint32_t>(pick())};
        const std::uint32_t start = starts[seed % 4];
        const TransformMode mode = seed % 2 ? TransformMode::Rot13 : TransformMode::Haxor;
        Simulator sim(GetParam(), start, mode);
        Typist typist(static_cast<unsigned>(seed));
        const int keys = 30 + typist.Pick(40);
        for (int i = 0; i < keys; ++i) typist.TypeOne(sim);
        if (seed % 2) {
            for (std::uint32_t at = 30; at < typist.t; at += 100) {
                if (typist.Pick(2))
                    sim.OtherSends(at, {Char(kOtherChar, false), Char(kOtherChar, true)});
                else
                    sim.OtherSends(at, {Key(kLShift, false), Key('Q', false), Key('Q', true),
                                        Key(kLShift, true)});
            }
        }
        sim.Run();
        ExpectJudgedRight(sim, "seed " + std::to_string(seed));
        EXPECT_TRUE(sim.errors.empty()) << "seed " << seed << ": " << sim.errors.front().second;
        if (HasFailure()) return;
    }
}

// The faults found by people, each as the script that showed it.
TEST_P(Simulated, KnownFaultsStayMended) {
    struct Case {
        const char* fault;
        std::uint32_t start;
        std::function<void(Simulator&, Typist&)> script;
    };
    const Case cases[] = {
        {"the first letter after a pause of seconds came out raw", 5000,
         [](Simulator& sim, Typist& t) {
             t.chords = false;
             for (int word = 0; word < 5; ++word) {
                 for (int i = 0; i < 3; ++i) t.Tap(sim, static_cast<std::uint32_t>("BEF"[i]));
                 t.t += 5000 + 2500 * static_cast<std::uint32_t>(word);
             }
         }},
        {"the first key after start with the tick count past 2^31 passed raw", 0x90000000u,
         [](Simulator& sim, Typist& t) { t.Tap(sim, 'A'); }},
        {"Alt+letter was retyped under Wine (no Alt flag)", 100,
         [](Simulator& sim, Typist& t) {
             for (std::uint32_t vk : {'F', 'E', 'H'}) {
                 sim.UserKey(t.t, kLAlt, false);
                 t.t += 30;
                 t.Tap(sim, vk);
                 sim.UserKey(t.t + 10, kLAlt, true);
                 t.t += 200;
                 t.Tap(sim, 'A');
             }
         }},
        {"another program's Shift chords beside the user's keys", 100,
         [](Simulator& sim, Typist& t) {
             t.pauses = false;
             for (int i = 0; i < 200; ++i) t.TypeOne(sim);
             for (std::uint32_t at = 10; at < t.t; at += 100)
                 sim.OtherSends(at, {Key('2', false), Key('2', true), Key(kLShift, false),
                                     Key('K', false), Key('K', true), Key(kLShift, true)});
         }},
        {"a key held down repeats (the system's auto-repeat) beside other keys", 100,
         [](Simulator& sim, Typist& t) {
             t.pauses = t.chords = false;
             for (int i = 0; i < 5; ++i) {
                 t.TypeOne(sim);
                 const std::uint32_t vk = "HEB"[i % 3];
                 sim.UserKey(t.t, vk, false);
                 for (int r = 0; r < 8; ++r) sim.UserKey(t.t + 500 + 33 * r, vk, false);
                 t.t += 800;
                 sim.UserKey(t.t, vk, true);
                 t.t += 40;
             }
         }},
        {"another program's marked records beside ours", 100,
         [](Simulator& sim, Typist& t) {
             t.pauses = false;
             for (int i = 0; i < 100; ++i) t.TypeOne(sim);
             for (std::uint32_t at = 7; at < t.t; at += 37)
                 sim.OtherSends(at, {Key(kLShift, false, 0x12345678), Key('D', false, 0x12345678),
                                     Key('D', true, 0x12345678), Key(kLShift, true, 0x12345678)});
         }},
    };
    for (const Case& c : cases) {
        Simulator sim(GetParam(), c.start, TransformMode::Rot13);
        Typist typist(1);
        c.script(sim, typist);
        sim.Run();
        ExpectJudgedRight(sim, c.fault);
    }
}

// Characters typed as the layout's keys: on the US layout and on one with AltGr characters and
// dead keys, with Caps Lock on and off, the target gets exactly the text of characters; no dead
// key is ever pressed, nothing is left down, and most records are keys.
TEST_P(Simulated, CharactersTypedAsKeysArriveAsTheSameText) {
    for (int seed = 0; seed < SeedCount(200); ++seed) {
        const bool altGr = seed % 2 == 1;
        const bool caps = seed % 4 >= 2;
        Simulator sim(GetParam(), 1000, seed % 3 ? TransformMode::Haxor : TransformMode::Rot13);
        sim.TypeAsKeys(altGr, caps);
        Typist typist(static_cast<unsigned>(seed));
        typist.pauses = false;
        typist.chords = false;
        for (int i = 0; i < 40; ++i) typist.TypeOne(sim);
        sim.Run();
        const std::string where = "seed " + std::to_string(seed) + (altGr ? " AltGr" : " US") +
                                  (caps ? " Caps Lock" : "");
        std::u32string want;
        for (const Simulator::Expected& x : sim.Judged()) want += x.text;
        EXPECT_EQ(Show(sim.Target().text), Show(want)) << where;
        EXPECT_EQ(sim.DeadKeysTyped(), 0) << where;
        for (std::uint32_t vk : {kShift, kCtrl, kAlt})
            EXPECT_FALSE(sim.SystemDown(vk)) << where << ": key " << vk << " left down";
        EXPECT_GT(sim.keyRecords, sim.unicodeRecords) << where;
        if (HasFailure()) return;
    }
}

// Work of the keyboard thread's own that holds it past the system's wait: the system gives the
// keys of that time to the target as typed, one wait after another; exactly those are judged
// late (none more: the rest are transformed), none is typed again when its callback comes at
// last, and every key after the stall is transformed. The tick count is about to wrap.
TEST_P(Simulated, AStalledThreadGivesAwayOnlyWhatTheSystemGaveAwayAndTypesNoKeyTwice) {
    int givenAway = 0;
    for (int seed = 0; seed < SeedCount(300); ++seed) {
        Simulator sim(GetParam(), 0xFFFFF000u, TransformMode::Rot13);
        // Every third seed, the system removes the hook that timed out (the keys pass unseen
        // until it is back).
        const bool removed = seed % 3 == 2 && GetParam() != System::Wine;
        if (removed) sim.RemoveHookAfterTimeout(1000);
        Typist typist(static_cast<unsigned>(seed));
        typist.pauses = typist.chords = false;
        typist.letters = "ABCDE";
        for (int i = 0; i < 10; ++i) typist.TypeOne(sim);
        sim.Stall(typist.t, sim.HookTimeout() + 500 + static_cast<std::uint32_t>(seed % 700));
        for (int i = 0; i < 30; ++i) typist.TypeOne(sim);
        sim.Run();
        const std::string where = "seed " + std::to_string(seed);
        ExpectJudgedRight(sim, where);
        if (!removed) {
            EXPECT_EQ(sim.Pipeline().LateKeys(), static_cast<std::uint64_t>(sim.GivenAwayKeys()))
                << where << ": judged late against given away";
        }
        givenAway += sim.GivenAwayKeys();
        if (HasFailure()) return;
    }
    EXPECT_GT(givenAway, 0) << "no stall gave a key away: the case tries nothing";
}

// ---- AltGr ------------------------------------------------------------------------------------

// One run of AltGr output: characters as keys on a layout with AltGr, a second hook in the chain
// (so that on Windows too real keys fall between our records), Haxor with a typist who rolls over
// keys or the personal mode at an ordinary pace, AltGr chords of the user's own among the keys,
// and the left Ctrl Windows adds around an injected right Alt with our mark or none.
std::string AltGrRun(System system, int seed, bool marked) {
    const bool haxor = seed % 2 == 0;
    Simulator sim(system, 1000, haxor ? TransformMode::Haxor : TransformMode::Personal);
    sim.TypeAsKeys(true, false);
    sim.AddedCtrlMarked(marked);
    PersonalAlphabet personal;
    for (std::string& letter : personal) letter = "[x]";
    personal['K' - 'A'] = "|<";
    sim.SetPersonal(personal);
    sim.HookBeside(0, 1u << 30, [](const InputEvent&) { return false; });
    Typist typist(static_cast<unsigned>(seed));
    typist.pauses = typist.chords = false;
    typist.rollover = haxor;
    typist.altGrChords = seed % 4 >= 2;  // before the user's own Alt is seen, and after
    typist.letters = "HKABHKE";
    for (int i = 0; i < 40; ++i) typist.TypeOne(sim);
    sim.Run();
    return JudgedWrong(sim);
}

// Alt that is ours never counts as the user's: a key decided while our AltGr output holds Alt
// down (Windows then flags the key with Alt) is retyped as any other; and the user's own AltGr
// typed again while output is busy leaves nobody's Ctrl held, whichever way the system's added
// Ctrl comes back.
TEST_P(Simulated, AltThatIsOursNeverCountsAsTheUsers) {
    for (bool marked : {true, false})
        for (int seed = 0; seed < SeedCount(100); ++seed) {
            const std::string wrong = AltGrRun(GetParam(), seed, marked);
            EXPECT_TRUE(wrong.empty())
                << "seed " << seed << (marked ? ", marked Ctrl: " : ", unmarked Ctrl: ") << wrong;
            if (HasFailure()) return;
        }
}

// Win+L and Ctrl+Alt+Del pressed while a long output is under way: the system acts on them (it
// ignores them injected, so held back and typed again they would do nothing).
TEST_P(Simulated, KeysOnlyTheSystemActsOnReachItAsTyped) {
    for (bool lock : {true, false}) {
        Simulator sim(GetParam(), 1000, TransformMode::Personal);
        PersonalAlphabet personal;
        for (std::string& letter : personal) letter = std::string(300, 'x');
        sim.SetPersonal(personal);
        sim.HookBeside(0, 1u << 30, [](const InputEvent&) { return false; });  // sends take time
        Typist typist(1);
        typist.Tap(sim, 'A');
        const std::vector<std::uint32_t> mods =
            lock ? std::vector<std::uint32_t>{kLWin} : std::vector<std::uint32_t>{kLCtrl, kLAlt};
        const std::uint32_t key = lock ? 'L' : kDelete;
        std::uint32_t t = typist.t + 20;
        for (std::uint32_t m : mods) sim.UserKey(t++, m, false);
        sim.UserKey(t++, key, false);
        sim.UserKey(t++, key, true);
        for (auto it = mods.rbegin(); it != mods.rend(); ++it) sim.UserKey(t++, *it, true);
        sim.Run();
        EXPECT_EQ(sim.SystemActions(), 1) << (lock ? "Win+L" : "Ctrl+Alt+Del");
        for (std::uint32_t vk : {kShift, kCtrl, kAlt, kLWin})
            EXPECT_FALSE(sim.SystemDown(vk)) << vk;
    }
}

// ---- Key events the hook never sees ------------------------------------------------------------

// The five ways a press reaches the hook without its release (or another program's press without
// its release): the script up to the moment the hook sees keys again. Each returns nothing; the
// user types twenty keys afterwards.
struct UnseenCase {
    const char* name;
    std::function<void(Simulator&, Typist&, bool notice)> script;
};

std::optional<ModifierReset> If(bool notice, ModifierReset why) {
    return notice ? std::optional<ModifierReset>(why) : std::nullopt;
}

const std::vector<UnseenCase>& UnseenCases() {
    static const std::vector<UnseenCase> cases = {
        {"Win+L, then unlocked",
         [](Simulator& sim, Typist& t, bool notice) {
             sim.UserKey(t.t, kLWin, false);
             sim.UserKey(t.t + 40, 'L', false);
             t.t += 50;  // the lock screen takes the keyboard: the releases and the password
             sim.Unseen(t.t, t.t + 6000, false, If(notice, ModifierReset::SessionUnlocked));
             sim.UserKey(t.t + 30, 'L', true);
             sim.UserKey(t.t + 60, kLWin, true);
             t.t += 2000;
             for (int i = 0; i < 6; ++i) t.Tap(sim, 'E');
             t.t += 6000;
         }},
        {"Ctrl+Alt+Del, then Lock",
         [](Simulator& sim, Typist& t, bool notice) {
             sim.UserKey(t.t, kLCtrl, false);
             sim.UserKey(t.t + 30, kLAlt, false);
             sim.UserKey(t.t + 60, kDelete, false);
             t.t += 70;
             sim.Unseen(t.t, t.t + 3000, false, If(notice, ModifierReset::DesktopSwitched));
             sim.Unseen(t.t + 3000, t.t + 9000, false, If(notice, ModifierReset::SessionUnlocked));
             sim.UserKey(t.t + 30, kDelete, true);
             sim.UserKey(t.t + 60, kLAlt, true);
             sim.UserKey(t.t + 90, kLCtrl, true);
             t.t += 5000;
             for (int i = 0; i < 6; ++i) t.Tap(sim, 'F');
             t.t += 5000;
         }},
        {"Ctrl+Shift+Esc: the elevated Task Manager takes the focus",
         [](Simulator& sim, Typist& t, bool notice) {
             sim.UserKey(t.t, kLCtrl, false);
             sim.UserKey(t.t + 30, kLShift, false);
             sim.UserKey(t.t + 60, kEscape, false);
             t.t += 70;
             sim.Unseen(t.t, t.t + 4000, false, If(notice, ModifierReset::ForegroundUnseen));
             sim.UserKey(t.t + 30, kEscape, true);
             sim.UserKey(t.t + 60, kLShift, true);
             sim.UserKey(t.t + 90, kLCtrl, true);
             t.t += 1000;
             for (int i = 0; i < 4; ++i) t.Tap(sim, 'G');
             t.t += 4000;
         }},
        {"a hook gap in which Shift is released",
         [](Simulator& sim, Typist& t, bool notice) {
             sim.UserKey(t.t, kLShift, false);
             t.t += 40;
             t.Tap(sim, 'B');
             t.t += 20;
             sim.Unseen(t.t, t.t + 1500, true, If(notice, ModifierReset::HookReinstalled));
             sim.UserKey(t.t + 200, kLShift, true);
             t.t += 1600;
         }},
        {"an on-screen keyboard's Shift released in a hook gap",
         [](Simulator& sim, Typist& t, bool notice) {
             sim.OtherSends(t.t, {Key(kLShift, false)});
             t.t += 100;
             sim.Unseen(t.t, t.t + 1500, true, If(notice, ModifierReset::HookReinstalled));
             sim.OtherSends(t.t + 300, {Key(kLShift, true)});
             t.t += 1600;
         }},
    };
    return cases;
}

// The user's keys from `first` on that should have been retyped and reached the target as typed.
int RawFrom(const Simulator& sim, int first) {
    int raw = 0;
    for (int key : sim.Target().rawUserKeys) {
        if (key < first) continue;
        for (const Simulator::Expected& x : sim.Judged())
            if (x.userKey == key && !x.passes) ++raw;
    }
    return raw;
}

// One unseen-event case and twenty keys after it; the number of the first of those keys.
int RunUnseenCase(Simulator& sim, const UnseenCase& c, bool notice, unsigned seed) {
    Typist typist(seed);
    typist.pauses = typist.chords = false;
    for (int i = 0; i < 5; ++i) typist.TypeOne(sim);
    c.script(sim, typist, notice);
    sim.Run();  // everything so far, to count the keys the scenario itself typed
    int first = 0;
    for (const Simulator::Expected& x : sim.Judged()) first = std::max(first, x.userKey + 1);
    return first;
}

// A press seen without its release is not a key held: after each of the five, with the system's
// notice passed on and without it (a notice lost, a point nobody announces), every key is
// retyped from the first, and nothing is left down.
TEST_P(Simulated, AfterKeyEventsTheHookNeverSawEveryKeyIsRetypedFromTheFirst) {
    for (const UnseenCase& c : UnseenCases())
        for (bool notice : {true, false})
            for (unsigned seed = 0; seed < 20; ++seed) {
                const std::string where = std::string(c.name) +
                                          (notice ? ", with notice" : ", no notice") + ", seed " +
                                          std::to_string(seed);
                Simulator sim(GetParam(), 1000,
                              seed % 2 ? TransformMode::Rot13 : TransformMode::Haxor);
                const int first = RunUnseenCase(sim, c, notice, seed);
                Typist after(seed + 100);
                after.pauses = after.chords = false;
                after.t = 200000;
                for (int i = 0; i < 20; ++i) after.TypeOne(sim);
                sim.Run();
                EXPECT_EQ(RawFrom(sim, first), 0) << where;
                ExpectJudgedRight(sim, where);
                if (HasFailure()) return;
            }
}

// Another program's hook that drops every injected key: our output never arrives. The keys must
// not be taken from the user: after the first few, they pass as typed, the user is told once,
// and when that hook has gone the keys are transformed again.
TEST_P(Simulated, AHookThatSwallowsInjectedKeysNeverTakesTheKeyboard) {
    Simulator sim(GetParam(), 1000, TransformMode::Rot13);
    sim.HookBeside(1000, 20000, [](const InputEvent& e) { return e.injected; });
    Typist typist(3);
    typist.pauses = typist.chords = false;
    typist.letters = "ABCEF";
    typist.t = 1100;
    for (int i = 0; i < 60; ++i) typist.TypeOne(sim);
    typist.t = std::max<std::uint32_t>(typist.t, 21000);
    for (int i = 0; i < 20; ++i) typist.TypeOne(sim);  // user keys 60 and on
    sim.Run();
    const std::u32string& text = sim.Target().text;
    // Every key while it swallowed came through as typed, but for the first few: where our
    // records come back inside the send (Windows as documented, Wine), only the first is lost.
    EXPECT_GE(sim.Target().rawUserKeys.size(), 50u) << Show(text);
    int lost = 0;
    for (const Simulator::Expected& x : sim.Judged()) {
        const auto& raw = sim.Target().rawUserKeys;
        if (x.userKey < 60 && !x.passes &&
            std::find(raw.begin(), raw.end(), x.userKey) == raw.end())
            ++lost;
    }
    EXPECT_LE(lost, GetParam() == System::WindowsQueued ? 12 : 1);
    int told = 0;
    for (const auto& [number, d] : sim.errors) told += number == kErrKeystrokesSwallowed;
    EXPECT_EQ(told, 1);
    // Afterwards: transformed again, every key but the first (whose probe finds the way free).
    std::u32string after;
    for (const Simulator::Expected& x : sim.Judged())
        if (x.userKey >= 60) after += x.text;
    ASSERT_GE(text.size(), after.size());
    EXPECT_EQ(Show(text.substr(text.size() - after.size() + 1)), Show(after.substr(1)));
}

// Hooks beside ours, wherever they stand: one that swallows every injected key, quick or taking
// tens of milliseconds over each, before ours, after ours, or after ours from the moment a
// reinstall of ours moves it to the head of the chain; and slow ones that swallow nothing. Typed
// at 5 to 15 keys a second, seed by seed: the keys lost when the swallowing starts (at most 3),
// the user told once, no key left down, and a second after the hook has gone, every key retyped
// again. A hook that swallows nothing costs no key, no wrong key and no error.
TEST_P(Simulated, NeighbourHooksNeverCostTheUsersKeys) {
    enum class Stands { Before, After, MovedBehind };
    struct Case {
        const char* name;
        Stands stands;
        std::uint32_t ms;  // the neighbour's time per event
        bool swallows;
    };
    const Case cases[] = {
        {"swallowing, before ours", Stands::Before, 0, true},
        {"swallowing, after ours", Stands::After, 0, true},
        {"swallowing and slow, after ours", Stands::After, 40, true},
        {"swallowing and slow, before ours", Stands::Before, 40, true},
        {"swallowing, ours reinstalled ahead of it", Stands::MovedBehind, 0, true},
        {"swallowing and slow, ours reinstalled ahead", Stands::MovedBehind, 30, true},
        {"slow, after ours", Stands::After, 30, false},
        {"slow, before ours", Stands::Before, 30, false},
    };
    const int seeds = SeedCount(20);
    for (const Case& c : cases)
        for (int seed = 0; seed < seeds; ++seed) {
            const std::string where = std::string(c.name) + ", seed " + std::to_string(seed);
            Simulator sim(GetParam(), 1000, TransformMode::Rot13);
            const std::uint32_t from = 2000 + static_cast<std::uint32_t>(seed) * 37 % 500;
            const std::uint32_t to = 12000;
            const bool swallows = c.swallows;
            const ForeignHook hook = [swallows](const InputEvent& e) {
                return swallows && e.injected;
            };
            if (c.stands == Stands::Before)
                sim.HookBeside(from, to, hook, c.ms);
            else
                sim.HookAfter(from, to, hook, c.ms);
            if (c.stands == Stands::MovedBehind) sim.OursToHead(from);
            Typist typist(static_cast<unsigned>(seed) + 77);
            typist.pauses = typist.chords = false;
            typist.letters = "ABCEF";
            typist.t = 1100;
            while (typist.t < 14000) typist.TypeOne(sim);
            sim.Run();
            // Each key types one character, retyped or as typed.
            std::size_t want = 0;
            for (const Simulator::Expected& x : sim.Judged()) want += x.text.size();
            const std::size_t got = sim.Target().text.size();
            ASSERT_LE(got, want) << where << ": a key typed twice";
            int told = 0;
            for (const auto& [number, d] : sim.errors) told += number == kErrKeystrokesSwallowed;
            for (std::uint32_t vk : {kShift, kCtrl, kAlt})
                EXPECT_FALSE(sim.SystemDown(vk)) << where << ": key " << vk << " left down";
            std::set<int> retyped;
            for (const Simulator::Expected& x : sim.Judged())
                if (!x.passes) retyped.insert(x.userKey);
            if (!c.swallows) {
                EXPECT_EQ(told, 0) << where;
                ExpectJudgedRight(sim, where);
                for (int k : sim.Target().rawUserKeys)
                    EXPECT_EQ(retyped.count(k), 0u) << where << ": key " << k << " not retyped";
                continue;
            }
            EXPECT_LE(want - got, 3u) << where << ": keys lost: " << Show(sim.Target().text);
            EXPECT_EQ(told, 1) << where;
            // A second after the hook went, every key is retyped.
            std::size_t late = 0;
            for (int k : sim.Target().rawUserKeys)
                late += retyped.count(k) != 0 && sim.KeyTypedAt(k) >= to + 1000;
            EXPECT_EQ(late, 0u) << where << ": keys passed as typed after the hook had gone";
            if (HasFailure()) return;
        }
}

// With characters typed as keys, a hook behind ours swallows every injected release: our hook
// sees our Shift's release come back, yet the system never gets it. The release stays owed
// until the system shows Shift up: once that hook is gone nothing is left down and every key is
// right again, without the user pressing Shift.
TEST_P(Simulated, AReleaseSwallowedBehindOurHookIsOwedUntilTheSystemShowsTheKeyUp) {
    Simulator sim(GetParam(), 1000, TransformMode::Haxor);
    sim.TypeAsKeys(false, false);
    sim.HookBehind(1000, 5000, [](const InputEvent& e) { return e.injected && e.up; });
    Typist typist(4);
    typist.pauses = typist.chords = false;
    typist.letters = "HKHK";  // ]-[ and |<: Shift in every output
    typist.t = 1100;
    for (int i = 0; i < 15; ++i) typist.TypeOne(sim);
    typist.t = std::max<std::uint32_t>(typist.t, 5000) + 600;
    const int first = 15;
    for (int i = 0; i < 20; ++i) typist.TypeOne(sim);
    sim.Run();
    std::u32string after;
    for (const Simulator::Expected& x : sim.Judged())
        if (x.userKey >= first) after += x.text;
    const std::u32string& text = sim.Target().text;
    ASSERT_GE(text.size(), after.size());
    EXPECT_EQ(Show(text.substr(text.size() - after.size())), Show(after));
    for (std::uint32_t vk : {kShift, kCtrl, kAlt}) EXPECT_FALSE(sim.SystemDown(vk)) << vk;
}

// A hook that drops only some injected keys (every 7th): their output is damaged, which cannot
// be helped, but the keyboard is never taken for swallowed and nothing stays down.
TEST_P(Simulated, AHookDroppingSomeRecordsIsNotTakenForOneDroppingAll) {
    Simulator sim(GetParam(), 1000, TransformMode::Haxor);
    int n = 0;
    sim.HookBeside(0, 1u << 30, [&n](const InputEvent& e) { return e.injected && ++n % 7 == 0; });
    Typist typist(5);
    typist.pauses = false;
    for (int i = 0; i < 150; ++i) typist.TypeOne(sim);
    sim.Run();
    for (const auto& [number, d] : sim.errors) EXPECT_NE(number, kErrKeystrokesSwallowed) << d;
    EXPECT_FALSE(sim.Pipeline().Output().Swallowed());
}

// The system refuses our records for a while (an administrator's window in front): one error,
// the keys meanwhile pass as typed, and once input is accepted again nothing of ours or of the
// user's is left down.
TEST_P(Simulated, ARefusalLeavesNoModifierDownOnceInputIsAcceptedAgain) {
    Simulator sim(GetParam(), 1000, TransformMode::Rot13);
    sim.Refuse(2000, 5000);
    Typist typist(9);
    typist.pauses = false;
    for (int i = 0; i < 40; ++i) typist.TypeOne(sim);
    typist.t = std::max<std::uint32_t>(typist.t, 1950);
    sim.UserKey(typist.t, kLShift, false);
    for (int i = 0; i < 5; ++i) typist.Tap(sim, 'A');
    sim.UserKey(typist.t + 100, kLShift, true);
    typist.t = std::max<std::uint32_t>(typist.t + 200, 6000);
    for (int i = 0; i < 10; ++i) typist.TypeOne(sim);
    sim.Run();
    int refused = 0;
    for (const auto& [number, d] : sim.errors) refused += number == kErrKeyboardOutput;
    EXPECT_EQ(refused, 1);
    for (std::uint32_t vk : {kShift, kCtrl, kAlt}) EXPECT_FALSE(sim.SystemDown(vk)) << vk;
    EXPECT_FALSE(sim.Pipeline().Output().Refusing());
}

// ---- Figures ----------------------------------------------------------------------------------

const char* Name(System system) {
    return system == System::Windows         ? "Windows"
           : system == System::WindowsQueued ? "WindowsQueued"
                                             : "Wine";
}

// The figures of the keyboard path on each model of the system, printed (not judged: the cases
// above judge). scripts/measure-keyboard-model runs this.
TEST(KeyboardFigures, DISABLED_Print) {
    for (System system : {System::Windows, System::WindowsQueued, System::Wine}) {
        std::printf("== %s\n", Name(system));
        // The five unseen-event cases: keys raw after each, 20 seeds of 20 keys.
        for (const UnseenCase& c : UnseenCases())
            for (bool notice : {true, false}) {
                int raw = 0, firstRaw = 0, keys = 0;
                for (unsigned seed = 0; seed < 20; ++seed) {
                    Simulator sim(system, 1000, TransformMode::Haxor);
                    const int first = RunUnseenCase(sim, c, notice, seed);
                    Typist after(seed + 100);
                    after.pauses = after.chords = false;
                    after.t = 200000;
                    for (int i = 0; i < 20; ++i) after.TypeOne(sim);
                    sim.Run();
                    raw += RawFrom(sim, first);
                    firstRaw += RawFrom(sim, first) - RawFrom(sim, first + 1);
                    keys += 20;
                }
                std::printf("  %-58s %-9s raw %d of %d keys (first keys %d)\n", c.name,
                            notice ? "notice" : "no notice", raw, keys, firstRaw);
            }
        // AltGr output beside a typist: runs wrong of 200 per kind.
        for (bool marked : {true, false}) {
            int wrong[2] = {0, 0};
            for (int seed = 0; seed < 400; ++seed)
                wrong[seed % 2] += AltGrRun(system, seed, marked).empty() ? 0 : 1;
            std::printf(
                "  AltGr, %s added Ctrl: Haxor with rollover %d of 200 wrong, personal "
                "%d of 200 wrong\n",
                marked ? "marked" : "unmarked", wrong[0], wrong[1]);
        }
        // A hook that swallows every injected key: keys lost before the program noticed.
        {
            int lost = 0, runs = 0;
            for (unsigned seed = 0; seed < 50; ++seed, ++runs) {
                Simulator sim(system, 1000, TransformMode::Rot13);
                sim.HookBeside(1000, 1u << 30, [](const InputEvent& e) { return e.injected; });
                Typist typist(seed);
                typist.pauses = typist.chords = false;
                typist.letters = "ABCEF";
                typist.t = 1000 + static_cast<std::uint32_t>(typist.Pick(500));
                for (int i = 0; i < 40; ++i) typist.TypeOne(sim);
                sim.Run();
                for (const Simulator::Expected& x : sim.Judged()) {
                    if (x.passes) continue;
                    const auto& raw = sim.Target().rawUserKeys;
                    if (std::find(raw.begin(), raw.end(), x.userKey) == raw.end()) ++lost;
                }
            }
            std::printf("  swallowing hook: %d keys lost in %d runs of 40 keys (%.1f a run)\n",
                        lost, runs, static_cast<double>(lost) / runs);
        }
        // A stall: events judged late against those the system gave away; keys typed twice.
        {
            std::uint64_t late = 0, lateEvents = 0;
            int givenAway = 0, givenAwayEvents = 0, twice = 0, wrong = 0;
            for (int seed = 0; seed < 300; ++seed) {
                Simulator sim(system, 0xFFFFF000u, TransformMode::Rot13);
                Typist typist(static_cast<unsigned>(seed));
                typist.pauses = typist.chords = false;
                typist.letters = "ABCDE";
                for (int i = 0; i < 10; ++i) typist.TypeOne(sim);
                sim.Stall(typist.t,
                          sim.HookTimeout() + 500 + static_cast<std::uint32_t>(seed % 700));
                for (int i = 0; i < 30; ++i) typist.TypeOne(sim);
                sim.Run();
                late += sim.Pipeline().LateKeys();
                lateEvents += sim.Pipeline().LateEvents();
                givenAway += sim.GivenAwayKeys();
                givenAwayEvents += sim.GivenAwayEvents();
                twice += sim.LateKeyTyped() ? 1 : 0;
                wrong += JudgedWrong(sim).empty() ? 0 : 1;
            }
            std::printf(
                "  stall, 300 seeds: real key events judged late %llu, given away %d "
                "(all events: %llu judged, %d given away); runs with a key typed twice "
                "%d, runs wrong %d\n",
                static_cast<unsigned long long>(late), givenAway,
                static_cast<unsigned long long>(lateEvents), givenAwayEvents, twice, wrong);
        }
    }
}

}  // namespace
}  // namespace vx::sim
