// The hot keys of the user's choosing: their stored form, which key press is which, the
// combinations refused, their names, and the key handler and the preferences deciding on them.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "hot_keys.h"
#include "key_handler.h"
#include "preferences_rules.h"
#include "settings_keys.h"
#include "settings_store.h"

#include <map>

namespace vx {
namespace {

using test::Down;
using test::FakeHost;

constexpr std::uint32_t kF9 = 120, kF11 = 122, kRight = 0x27, kDel = 0x2E, kEsc = 0x1B;

TEST(HotKeys, StoredFormRoundTripsAndRefusesWhatIsNoKey) {
    for (HotKey k : {HotKey{119, 0}, HotKey{'M', kHotCtrl}, HotKey{kRight, kHotAlt | kHotShift},
                     HotKey{kF9, kHotWin | kHotCtrl | kHotAlt | kHotShift}}) {
        EXPECT_TRUE(IsHotKeyCode(HotKeyCode(k)));
        EXPECT_EQ(HotKeyFromCode(HotKeyCode(k)), k);
    }
    EXPECT_EQ(HotKeyCode(HotKey{'M', kHotCtrl}), 589);
    EXPECT_EQ(HotKeyFromCode(0), HotKey{});
    for (long long bad : {-1LL, 4096LL, 512LL, 0x10LL, 512LL + 0xA2, 100000LL})
        EXPECT_FALSE(IsHotKeyCode(bad)) << bad;
}

TEST(HotKeys, APressMatchesItsKeyWithExactlyItsModifiers) {
    HotKeys keys;
    keys[HotKeyRole::AutoText] = {'T', kHotCtrl | kHotAlt};
    keys[HotKeyRole::NextMode] = {'M', kHotCtrl};
    struct Case {
        std::uint32_t vk, held;
        HotKeyAction want;
    } cases[] = {
        {119, 0, HotKeyAction::OnOff},
        {119, kHotShift, HotKeyAction::OnOff},  // the key alone switches under Shift, Ctrl, Win
        {119, kHotCtrl | kHotWin, HotKeyAction::OnOff},
        {119, kHotAlt, HotKeyAction::None},  // but not under Alt
        {123, 0, HotKeyAction::None},        // F12 no longer types the text
        {'T', kHotCtrl | kHotAlt, HotKeyAction::AutoText},
        {'T', kHotCtrl, HotKeyAction::None},
        {'T', kHotCtrl | kHotAlt | kHotShift, HotKeyAction::None},
        {19, 0, HotKeyAction::Clipboard},
        {19, kHotCtrl, HotKeyAction::None},
        {'M', kHotCtrl, HotKeyAction::NextMode},
        {'M', kHotCtrl | kHotShift, HotKeyAction::PreviousMode},
        {'M', 0, HotKeyAction::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchHotKey(keys, c.vk, c.held), c.want) << c.vk << " " << c.held;
}

TEST(HotKeys, TypingKeysTakenKeysAndTheSystemsOwnAreRefused) {
    HotKeys keys;
    keys[HotKeyRole::NextMode] = {'M', kHotCtrl};
    using R = HotKeyRefusal;
    struct Case {
        HotKeyRole role;
        HotKey key;
        R want;
    } cases[] = {
        {HotKeyRole::OnOff, {'A', 0}, R::OrdinaryTyping},
        {HotKeyRole::OnOff, {'A', kHotShift}, R::OrdinaryTyping},  // a capital letter
        {HotKeyRole::OnOff, {'5', 0}, R::OrdinaryTyping},
        {HotKeyRole::OnOff, {0x20, 0}, R::OrdinaryTyping},
        {HotKeyRole::OnOff, {0x0D, 0}, R::OrdinaryTyping},
        {HotKeyRole::OnOff, {0xBC, 0}, R::OrdinaryTyping},  // the comma
        {HotKeyRole::OnOff, {'A', kHotCtrl}, R::None},
        {HotKeyRole::OnOff, {0x20, kHotWin}, R::None},
        {HotKeyRole::OnOff, {kF9, 0}, R::None},
        {HotKeyRole::OnOff, {kRight, kHotCtrl}, R::None},
        {HotKeyRole::OnOff, {123, 0}, R::Taken},            // F12 is the text's
        {HotKeyRole::AutoText, {119, kHotCtrl}, R::Taken},  // F8 alone switches under Ctrl too
        {HotKeyRole::AutoText, {119, kHotAlt}, R::None},
        {HotKeyRole::Clipboard, {'M', kHotCtrl | kHotShift}, R::Taken},  // previous mode
        {HotKeyRole::NextMode, {19, 0}, R::Taken},
        {HotKeyRole::NextMode, {'M', kHotCtrl}, R::None},  // its own key again
        {HotKeyRole::OnOff, {kDel, kHotCtrl | kHotAlt}, R::System},
        {HotKeyRole::OnOff, {'L', kHotWin}, R::System},
        {HotKeyRole::OnOff, {kEsc, kHotCtrl | kHotShift}, R::System},
        {HotKeyRole::OnOff, {0x09, kHotAlt}, R::System},
        {HotKeyRole::OnOff, {}, R::None},  // no key
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckHotKey(keys, c.role, c.key), c.want)
            << static_cast<int>(c.role) << " " << c.key.vk << " " << c.key.modifiers;
    // With Shift the next-mode key goes back: its Shift form must be free too.
    HotKeys shifted;
    shifted[HotKeyRole::OnOff] = {'M', kHotCtrl | kHotShift};
    EXPECT_EQ(CheckHotKey(shifted, HotKeyRole::NextMode, {'M', kHotCtrl}), R::Taken);
}

TEST(HotKeys, NamesAndTheTextsThatNameThem) {
    EXPECT_EQ(HotKeyName({'M', kHotCtrl | kHotShift}, "M", ModifierNames{}), "Ctrl+Shift+M");
    EXPECT_EQ(HotKeyName({kF9, kHotWin | kHotAlt}, "F9", {"Strg", "Alt", "Umschalt", "Win"}),
              "Alt+Win+F9");
    EXPECT_EQ(FallbackKeyName(119), "F8");
    EXPECT_EQ(FallbackKeyName(19), "Pause");
    EXPECT_EQ(FallbackKeyName('A'), "");
    const std::array<std::string, 3> names{"Ctrl+F9", "F11", "Pause"};
    EXPECT_EQ(NameHotKeysIn("From any window, press F8 to turn this application.", names),
              "From any window, press Ctrl+F9 to turn this application.");
    EXPECT_EQ(NameHotKeysIn("F12, F1, F8x, (F8)", names), "F11, F1, F8x, (Ctrl+F9)");
}

class HotKeyHandlerTest : public ::testing::Test {
  protected:
    bool Press(std::uint32_t vk, std::uint32_t flags = 0) {
        return HandleKey(Down(vk, flags), settings, host, state);
    }
    TransformSettings settings;
    FakeHost host;
    HandlerState state;
};

TEST_F(HotKeyHandlerTest, ChangedKeysActAndTheOldOnesPassAsTyped) {
    settings.mode = TransformMode::Rot13;
    settings.hotKeys[HotKeyRole::OnOff] = {kF9, 0};
    settings.hotKeys[HotKeyRole::AutoText] = {'T', kHotCtrl | kHotAlt};
    settings.hotKeys[HotKeyRole::Clipboard] = {'V', kHotCtrl | kHotShift};
    host.autoText = "hi";
    host.clipboard = "abc";
    EXPECT_FALSE(Press(119));  // F8
    EXPECT_FALSE(Press(123));  // F12
    EXPECT_FALSE(Press(19));   // Pause
    EXPECT_TRUE(host.sent.empty());
    EXPECT_EQ(host.toggles, 0);
    EXPECT_FALSE(Press(kF9));
    EXPECT_EQ(host.toggles, 1);
    host.held = {vk::kControl};
    EXPECT_FALSE(Press('T', kFlagAltDown));  // passes on, as F12 did
    EXPECT_EQ(host.AllSent(), "hi");
    host.sent.clear();
    host.held = {vk::kControl, vk::kShift};
    EXPECT_TRUE(Press('V'));  // consumed, as Pause is
    EXPECT_EQ(host.AllSent(), "ABC");
    // In a password box the clipboard key keeps its meaning.
    host.sent.clear();
    host.passwordFocus = true;
    EXPECT_TRUE(Press('V'));
    EXPECT_EQ(host.AllSent(), "ABC");
}

TEST_F(HotKeyHandlerTest, NextModeKeyStepsBothWaysEvenWhenInactiveAndIsConsumed) {
    settings.hotKeys[HotKeyRole::NextMode] = {kRight, kHotCtrl | kHotAlt};
    settings.active = false;
    host.held = {vk::kControl};
    EXPECT_TRUE(Press(kRight, kFlagExtended | kFlagAltDown));
    host.held = {vk::kControl, vk::kShift};
    EXPECT_TRUE(Press(kRight, kFlagExtended | kFlagAltDown));
    EXPECT_EQ(host.modeSteps, (std::vector<int>{1, -1}));
    EXPECT_FALSE(Press(kRight, kFlagExtended | kFlagAltDown | kFlagUp));  // a release is none
    EXPECT_FALSE(Press(kRight, kFlagExtended | kFlagAltDown | kFlagInjected));
    EXPECT_EQ(host.modeSteps.size(), 2u);
    EXPECT_TRUE(host.sent.empty());
}

TEST(HotKeySettings, StoredKeysAreReadAndBadOnesNamed) {
    MemorySettingsStore store;
    EXPECT_EQ(ReadHotKeys(store), HotKeys{});
    store.values["HotKeyOnOff"] = "120";
    store.values["HotKeyNextMode"] = "589";
    HotKeys want;
    want[HotKeyRole::OnOff] = {kF9, 0};
    want[HotKeyRole::NextMode] = {'M', kHotCtrl};
    EXPECT_EQ(ReadHotKeys(store), want);
    for (const char* bad : {"x", "512", "65", "123"}) {  // no number, no key, a letter, F12 twice
        store.values["HotKeyOnOff"] = bad;
        try {
            ReadHotKeys(store);
            ADD_FAILURE() << bad;
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), kErrTypeMismatch) << bad;
            EXPECT_NE(std::string(e.what()).find("\"HotKeyOnOff\""), std::string::npos) << bad;
        }
    }
    // The keyboard keeps what it had for the hot keys; the other preferences are still read.
    store.values["TypeAsKeys"] = "1";
    KeyboardPreferences before;
    before.hotKeys = want;
    const KeyboardPreferences read = ReadKeyboardPreferences(store, before);
    EXPECT_EQ(read.hotKeys, want);
    EXPECT_TRUE(read.typeAsKeys);
}

TEST(HotKeySettings, ABoxTakesAKeyOrSaysWhyNot) {
    PreferencesValues shown;
    EXPECT_EQ(EnterHotKey(shown, HotKeyRole::OnOff, {kF9, kHotCtrl}).key, (HotKey{kF9, kHotCtrl}));
    EXPECT_EQ(EnterHotKey(shown, HotKeyRole::OnOff, {kF9, kHotCtrl}).refusal, 0);
    const HotKeyEntry typing = EnterHotKey(shown, HotKeyRole::OnOff, {'Q', 0});
    EXPECT_EQ(typing.refusal, 205);
    EXPECT_EQ(typing.key, (HotKey{119, 0}));  // the box keeps what it held
    EXPECT_EQ(EnterHotKey(shown, HotKeyRole::OnOff, {19, 0}).refusal, 206);
    EXPECT_EQ(EnterHotKey(shown, HotKeyRole::OnOff, {'L', kHotWin}).refusal, 207);
    EXPECT_EQ(EnterHotKey(shown, HotKeyRole::OnOff, {0x08, 0}).key, HotKey{});  // Backspace
    shown.hotText = "120";                                                      // F9 in the form
    EXPECT_EQ(EnterHotKey(shown, HotKeyRole::OnOff, {kF9, 0}).refusal, 206);
    EXPECT_EQ(HotKeysOf(shown)[HotKeyRole::AutoText], (HotKey{kF9, 0}));
}

// A form that records what it shows.
class RecordingForm final : public PreferencesForm {
  public:
    std::map<PrefControl, bool> checks;
    std::map<PrefControl, std::string> texts;
    bool Checked(PrefControl c) const override { return checks.at(c); }
    void SetChecked(PrefControl c, bool on) override { checks[c] = on; }
    std::string Text(PrefControl c) const override { return texts.at(c); }
    void SetText(PrefControl c, const std::string& t) override { texts[c] = t; }
};

TEST(RestoreDefaults, EveryControlShowsItsKeysDefault) {
    RecordingForm form;
    PreferencesValues changed;
    changed.startWin = 1;
    changed.askClose = 0;
    changed.f12 = "x";
    changed.hotOnOff = "589";
    changed.notify = 1;
    ShowPreferences(changed, form);
    ShowDefaultPreferences(form);
    for (const SettingKey& k : SettingKeys()) {
        if (!k.control) continue;
        SCOPED_TRACE(std::string(k.name));
        if (k.form.state) {
            EXPECT_EQ(form.checks.at(*k.control), k.defaultText != "0");
        }
        if (k.form.text) {
            EXPECT_EQ(form.texts.at(*k.control), k.defaultText);
        }
    }
    // The value struct starts where the table does.
    const PreferencesValues fresh = PreferencesOf(form);
    const PreferencesValues defaults;
    EXPECT_EQ(fresh.hotOnOff, defaults.hotOnOff);
    EXPECT_EQ(fresh.hotNext, defaults.hotNext);
    EXPECT_EQ(fresh.askClose, defaults.askClose);
    EXPECT_EQ(fresh.notify, defaults.notify);
    EXPECT_EQ(fresh.f12, std::string(kDefaultAutoText));
}

}  // namespace
}  // namespace vx
