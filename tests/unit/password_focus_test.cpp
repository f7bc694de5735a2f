// Password boxes: the key handler leaves them alone, the focused window is judged by its class
// and style, and the cached answer follows the focus changes and the answers to questions.
#include <gtest/gtest.h>

#include <string>

#include "fake_host.h"
#include "key_handler.h"
#include "password_focus.h"

namespace vx {
namespace {

using test::Down;
using test::FakeHost;
using test::ScriptedRandom;

enum class Fate { Passes, Toggles, AutoText, Clipboard };

struct KeyCase {
    const char* name;
    std::uint32_t vk;
    Fate inPasswordBox;  // what the key does while the focus is in a password box (active)
};

// Every kind of key the handler tells apart.
const KeyCase kKeys[] = {
    {"letter", 'H', Fate::Passes},        {"space", vk::kSpace, Fate::Passes},
    {"comma", vk::kComma, Fate::Passes},  {"period", vk::kPeriod, Fate::Passes},
    {"digit", '1', Fate::Passes},         {"backspace", vk::kBack, Fate::Passes},
    {"enter", vk::kReturn, Fate::Passes}, {"F8", vk::kF8, Fate::Toggles},
    {"F12", vk::kF12, Fate::AutoText},    {"Pause", vk::kPause, Fate::Clipboard},
};

const TransformMode kModes[] = {
    TransformMode::Haxor,           TransformMode::SpecialCharacters,
    TransformMode::AlternatingCase, TransformMode::NumericalCode,
    TransformMode::Rot13,           TransformMode::Encrypted,
    TransformMode::LetterSpacing,   TransformMode::SimpleHaxor,
    TransformMode::Personal,        TransformMode::Binary,
    TransformMode::Hexadecimal,
};

struct Outcome {
    bool consumed = false;
    std::string typed;
    int toggles = 0;
};

Outcome Press(const KeyCase& key, TransformMode mode, bool active, bool password) {
    FakeHost host;
    host.passwordFocus = password;
    host.clipboard = "pw";
    host.autoText = "auto";
    HandlerState state;
    ScriptedRandom random;
    state.random = &random;
    TransformSettings settings;
    settings.mode = mode;
    settings.active = active;
    Outcome o;
    o.consumed = HandleKey(Down(key.vk), settings, host, state);
    o.typed = host.AllSent();
    o.toggles = host.toggles;
    EXPECT_TRUE(host.errors.empty());
    return o;
}

TEST(PasswordBox, EveryKeyInEveryModeActiveOrNot) {
    for (const auto& key : kKeys)
        for (TransformMode mode : kModes)
            for (bool active : {true, false}) {
                SCOPED_TRACE(std::string(key.name) + " mode " +
                             std::to_string(static_cast<int>(mode)) +
                             (active ? " active" : " inactive"));
                const Outcome plain = Press(key, mode, active, false);
                const Outcome password = Press(key, mode, active, true);
                if (!active) {
                    // Inactive: the password box changes nothing; only F8 acts.
                    EXPECT_EQ(password.consumed, plain.consumed);
                    EXPECT_EQ(password.typed, plain.typed);
                    EXPECT_EQ(password.toggles, plain.toggles);
                    continue;
                }
                switch (key.inPasswordBox) {
                    case Fate::Passes:
                        EXPECT_FALSE(password.consumed);
                        EXPECT_EQ(password.typed, "");
                        break;
                    case Fate::Toggles:
                        EXPECT_FALSE(password.consumed);
                        EXPECT_EQ(password.toggles, 1);
                        EXPECT_EQ(password.typed, "");
                        break;
                    case Fate::AutoText:
                        EXPECT_FALSE(password.consumed);
                        EXPECT_EQ(password.typed, "auto");
                        break;
                    case Fate::Clipboard:  // even in the code modes, where Pause is a key code
                        EXPECT_TRUE(password.consumed);
                        EXPECT_EQ(password.typed, "PW");
                        break;
                }
            }
}

TEST(PasswordBox, PlainBoxIsTransformedAsBeforeAndTheToggleKeepsItsPlace) {
    FakeHost host;
    HandlerState state;
    TransformSettings settings;  // AlternatingCase
    const auto press = [&](std::uint32_t vk) { HandleKey(Down(vk), settings, host, state); };
    press('A');  // "A": the toggle flips to capitals
    host.passwordFocus = true;
    press('B');  // passes, and does not flip the toggle: it never reached the mode stage
    press(vk::kSpace);
    host.passwordFocus = false;
    press('C');
    EXPECT_EQ(host.AllSent(), "Ac");
    settings.mode = TransformMode::Haxor;
    press('H');
    EXPECT_EQ(host.sent.back(), "]-[");
}

TEST(PasswordBox, TheFocusIsOnlyAskedAboutForKeysThatWouldBeTransformed) {
    FakeHost host;
    HandlerState state;
    TransformSettings settings;
    host.passwordFocus = true;
    HandleKey(Down('A', kFlagUp), settings, host, state);
    HandleKey(Down('A', kFlagInjected), settings, host, state);
    HandleKey(Down(vk::kF8), settings, host, state);
    host.held = {vk::kShift};
    HandleKey(Down('A'), settings, host, state);
    EXPECT_EQ(host.passwordAsks, 0);
    host.held.clear();
    HandleKey(Down('A'), settings, host, state);
    EXPECT_EQ(host.passwordAsks, 1);
}

TEST(FocusedWindow, JudgedByClassStyleOwnerAndTheAccessibilityService) {
    const struct {
        const char* cls;
        const char* real;
        std::uint32_t style;
        bool own;
        bool canAsk;
        FocusVerdict want;
    } cases[] = {
        {"Edit", "Edit", 0x50010020, false, true, FocusVerdict::Password},
        {"EDIT", "EDIT", kEditPasswordStyle, true, false, FocusVerdict::Password},
        {"Edit", "Edit", 0x50010000, false, true, FocusVerdict::Plain},
        {"WindowsForms10.EDIT.app.0.1", "Edit", 0x20, false, true, FocusVerdict::Password},
        {"WindowsForms10.EDIT.app.0.1", "Edit", 0x00, false, true, FocusVerdict::Plain},
        {"Chrome_RenderWidgetHostHWND", "Chrome_RenderWidgetHostHWND", 0x20, false, true,
         FocusVerdict::Ask},  // the password style means something else outside edit controls
        {"Chrome_RenderWidgetHostHWND", "Chrome_RenderWidgetHostHWND", 0, false, false,
         FocusVerdict::Plain},
        {"VexaglyphOpciones", "VexaglyphOpciones", 0, true, true, FocusVerdict::Plain},
        {"Editor", "Editor", 0x20, false, false, FocusVerdict::Plain},
        {"", "", 0, false, true, FocusVerdict::Ask},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JudgeFocusedWindow(c.cls, c.real, c.style, c.own, c.canAsk), c.want)
            << c.cls << " style " << c.style;
}

TEST(PasswordFocusCache, FollowsTheFocusAndTheAnswers) {
    PasswordFocus f;
    EXPECT_FALSE(f.InPasswordBox(0));
    f.Known(true);
    EXPECT_TRUE(f.InPasswordBox(0));
    f.Known(false);
    EXPECT_FALSE(f.InPasswordBox(0));

    // An open question counts as a password box, for a while.
    const std::uint32_t q = f.Ask(1000);
    EXPECT_TRUE(f.InPasswordBox(1000));
    EXPECT_TRUE(f.InPasswordBox(1000 + PasswordFocus::kAskPatienceMs - 1));
    EXPECT_FALSE(f.InPasswordBox(1000 + PasswordFocus::kAskPatienceMs));
    f.Answer(q, true);
    EXPECT_TRUE(f.InPasswordBox(5000));
    EXPECT_FALSE(f.Asking());

    // A late answer about an earlier focus changes nothing.
    const std::uint32_t old = f.Ask(6000);
    f.Known(false);
    f.Answer(old, true);
    EXPECT_FALSE(f.InPasswordBox(6001));
    const std::uint32_t first = f.Ask(7000);
    const std::uint32_t second = f.Ask(7010);
    EXPECT_NE(first, second);
    f.Answer(first, true);
    EXPECT_TRUE(f.Asking());
    f.Answer(second, false);
    EXPECT_FALSE(f.InPasswordBox(7011));
    f.Answer(second, true);  // answered already
    EXPECT_FALSE(f.InPasswordBox(7012));
}

}  // namespace
}  // namespace vx
