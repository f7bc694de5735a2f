// The modifier state on its own: the points where it forgets, the reconcile with the system's key
// state and when it must not happen, and the releases owed until the system shows a key up.
#include "modifier_state.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace vx {
namespace {

// The system's key state and our keys on their way, by counted key.
struct FakeSource final : KeyStateSource {
    std::array<bool, 256> down{};
    std::array<bool, 256> ours{};
    bool SystemKeyDown(std::uint32_t vk) override { return down[CountedKey(vk)]; }
    bool OursOnTheWay(std::uint32_t vk) override { return ours[CountedKey(vk)]; }
};

bool Held(const ModifierState& m, std::uint32_t vk) {
    bool held = false;
    return m.Known(vk, held) && held;
}

TEST(ModifierState, EveryResetPointForgetsWhatTheUserAndOtherProgramsHeld) {
    for (ModifierReset why : {ModifierReset::HookReinstalled, ModifierReset::SessionUnlocked,
                              ModifierReset::DesktopSwitched, ModifierReset::Resumed,
                              ModifierReset::ForegroundUnseen}) {
        ModifierState m;
        m.NoteUser(vk::kLShift, false);
        m.NoteUser(vk::kLWin, false);
        m.NoteOthers(162, false);  // another program's left Ctrl
        m.NoteOurs(vk::kMenu, false);
        m.Forget(why);
        bool held = true;
        for (std::uint32_t vk : {vk::kShift, vk::kLWin, vk::kControl})
            EXPECT_FALSE(m.Known(vk, held)) << static_cast<int>(why) << " " << vk;
        EXPECT_FALSE(m.OthersHold(vk::kControl));
        // Our own output's Alt is still ours to release: forgetting never loses a release.
        EXPECT_TRUE(m.OursDown()[vk::kMenu]);
    }
}

// A remembered modifier is let go when the system shows it up, but only where the system's state
// can be the user's: not while keys of ours are on their way for it, not once an injected event
// of it (another program's or ours) has passed since the user's own last one.
TEST(ModifierState, ReconcileLetsGoOnlyWhatTheSystemShowsUpAndNobodyElseTouched) {
    struct Case {
        const char* what;
        std::function<void(ModifierState&, FakeSource&)> script;
        bool heldAfter;
    };
    const Case cases[] = {
        {"the user's Shift, released unseen",
         [](ModifierState& m, FakeSource&) { m.NoteUser(vk::kLShift, false); }, false},
        {"the user's Shift, still down",
         [](ModifierState& m, FakeSource& s) {
             m.NoteUser(vk::kLShift, false);
             s.down[vk::kShift] = true;
         },
         true},
        {"the user's Shift, a release of ours on its way",
         [](ModifierState& m, FakeSource& s) {
             m.NoteUser(vk::kRShift, false);
             s.ours[vk::kShift] = true;
         },
         true},
        {"the user's Shift, another program's release of it since",
         [](ModifierState& m, FakeSource&) {
             m.NoteUser(vk::kLShift, false);
             m.NoteOthers(vk::kLShift, false);
             m.NoteOthers(vk::kLShift, true);
         },
         true},
        {"the user's Shift, a Shift of our output since",
         [](ModifierState& m, FakeSource&) {
             m.NoteUser(vk::kLShift, false);
             m.NoteOurs(vk::kShift, false);
             m.NoteOurs(vk::kShift, true);
         },
         true},
        {"the user's Shift pressed again after another program's",
         [](ModifierState& m, FakeSource&) {
             m.NoteOthers(vk::kLShift, false);
             m.NoteOthers(vk::kLShift, true);
             m.NoteUser(vk::kLShift, false);
         },
         false},
        {"another program's Shift, released unseen",
         [](ModifierState& m, FakeSource&) { m.NoteOthers(vk::kLShift, false); }, false},
        {"the Windows key of Win+L",
         [](ModifierState& m, FakeSource&) { m.NoteUser(vk::kLWin, false); }, false},
    };
    for (const Case& c : cases) {
        ModifierState m;
        FakeSource source;
        c.script(m, source);
        const std::uint32_t vk =
            std::string(c.what).find("Windows") != std::string::npos ? vk::kLWin : vk::kShift;
        m.Reconcile(source);
        EXPECT_EQ(Held(m, vk), c.heldAfter) << c.what;
        EXPECT_EQ(m.Reconciled(), c.heldAfter ? 0u : 1u) << c.what;
    }
}

// A release sent stays owed while the system shows its key down and nobody holds it; it is done
// once the system shows the key up, or once the user or another program holds the key.
TEST(ModifierState, AReleaseStaysOwedUntilTheSystemShowsTheKeyUp) {
    ModifierState m;
    FakeSource source;
    m.NoteOurs(vk::kShift, false);
    m.NoteOurs(vk::kShift, true);
    m.ExpectUp(vk::kShift);
    source.down[vk::kShift] = true;
    source.ours[vk::kShift] = true;  // on its way: not yet judged
    EXPECT_TRUE(m.StillDown(source).empty());
    EXPECT_TRUE(m.ExpectingUp());
    source.ours[vk::kShift] = false;  // back through our hook, swallowed behind it
    for (int again = 0; again < 3; ++again)
        EXPECT_EQ(m.StillDown(source), std::vector<std::uint16_t>{vk::kShift}) << again;
    source.down[vk::kShift] = false;
    EXPECT_TRUE(m.StillDown(source).empty());
    EXPECT_FALSE(m.ExpectingUp());

    for (bool user : {true, false}) {
        ModifierState held;
        held.ExpectUp(vk::kMenu);
        if (user)
            held.NoteUser(164, false);
        else
            held.NoteOthers(164, false);
        FakeSource altDown;
        altDown.down[vk::kMenu] = true;
        EXPECT_TRUE(held.StillDown(altDown).empty()) << user;
        EXPECT_FALSE(held.ExpectingUp()) << user;
    }
}

TEST(ModifierState, OurOwnModifiersAreReleasedOnceEach) {
    ModifierState m;
    m.NoteOurs(vk::kShift, false);
    m.NoteOurs(vk::kMenu, false);
    m.NoteOurs(vk::kMenu, true);
    m.NoteOurs(vk::kControl, false);
    EXPECT_EQ(m.TakeOursDown(), (std::vector<std::uint16_t>{vk::kShift, vk::kControl}));
    EXPECT_TRUE(m.TakeOursDown().empty());
}

}  // namespace
}  // namespace vx
