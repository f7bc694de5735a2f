// frmPreferencias' rules: the F12 filter, the load, the one save with its Run registration, and
// the tables of texts and hover help.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "main_window_rules.h"
#include "preferences_rules.h"
#include "program_list.h"
#include "program_list_check.h"
#include "string_catalog.h"
#include "utf8.h"
#include "recording_store.h"
#include "settings_keys.h"
#include "string_catalog.h"

namespace vx {
namespace {

using test::RecordingStore;

// ---- Typed-text filter ------------------------------------------------------------------------

TEST(AutoTextFilter, RefusesTheNotationsSpecialsControlsAndNonAscii) {
    const struct {
        char32_t c;
        bool accepted;
    } cases[] = {
        {U'%', false}, {U'(', false}, {U')', false}, {U'+', false}, {U'=', false},
        {U'^', false}, {U'{', false}, {U'}', false}, {U'~', false}, {U'\u00e9', false},
        {9, false},    {13, false},   {22, false},   {0, false},    {127, false},
        {8, true},     {U' ', true},  {U'!', true},  {U'"', true},  {U'$', true},
        {U'&', true},  {U'\'', true}, {U'*', true},  {U',', true},  {U'<', true},
        {U'>', true},  {U'@', true},  {U'A', true},  {U']', true},  {U'\\', true},
        {U'_', true},  {U'`', true},  {U'z', true},  {U'|', true},  {U'0', true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAutoTextChar(c.c), c.accepted) << static_cast<unsigned>(c.c);
    int accepted = 0;
    for (char32_t c = 0; c < 0x3000; ++c) accepted += IsAutoTextChar(c) ? 1 : 0;
    EXPECT_EQ(accepted, 1 + 95 - 9) << "backspace and printable ASCII but nine";
}

TEST(AutoTextFilter, APasteKeepsTheAcceptedCharactersUpToTheRoomLeft) {
    EXPECT_EQ(FilterAutoTextPaste(U"a+b\bc\td\u00e9e{}", 100), U"abcde");
    EXPECT_EQ(FilterAutoTextPaste(U"(hello world)", 5), U"hello");
    EXPECT_EQ(FilterAutoTextPaste(U"xyz", 0), U"");
    const std::u32string long_(300, U'w');
    EXPECT_EQ(FilterAutoTextPaste(long_, kAutoTextLimit).size(), 200u);
    EXPECT_EQ(FilterAutoTextPaste(long_, kPersonalTextLimit).size(), 25u);
}

// The programs box takes file names and paths: everything printable but what no file name holds.
TEST(ProgramListFilter, TakesFileNamesAndPathsButNotTheSignsNoFileNameHolds) {
    const struct {
        char32_t c;
        bool accepted;
    } cases[] = {
        {U'*', false}, {U'?', false},     {U'"', false},     {U'<', false}, {U'>', false},
        {U'|', false}, {9, false},        {10, false},       {13, false},   {0, false},
        {127, false},  {0x85, false},     {8, true},         {U' ', true},  {U';', true},
        {U',', true},  {U'.', true},      {U'\\', true},     {U'/', true},  {U':', true},
        {U'%', true},  {U'(', true},      {U'+', true},      {U'{', true},  {U'~', true},
        {U'_', true},  {U'\u00e9', true}, {U'\u4e2d', true}, {U'A', true},  {U'9', true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsProgramListChar(c.c), c.accepted) << static_cast<unsigned>(c.c);
}

TEST(ProgramListFilter, APastedListOneNameALineBecomesOneLine) {
    const struct {
        std::u32string_view pasted;
        std::size_t room;
        std::u32string_view kept;
    } cases[] = {
        {U"game.exe\r\ncmd.exe\r\n", 100, U"game.exe; cmd.exe"},
        {U"\n\ngame.exe\n\n\ncmd.exe", 100, U"game.exe; cmd.exe"},
        {U"C:\\Games\\my game.exe\tx.exe", 100, U"C:\\Games\\my game.exe x.exe"},
        {U"a*b?c\"d<e>f|g.exe", 100, U"abcdefg.exe"},
        {U"\u00e9t\u00e9.exe\b", 100, U"\u00e9t\u00e9.exe"},
        {U"game.exe\ncmd.exe", 10, U"game.exe; "},
        {U"game.exe", 0, U""},
    };
    for (const auto& c : cases) EXPECT_EQ(FilterProgramListPaste(c.pasted, c.room), c.kept);
    // 500 names pasted one a line (about 13,000 characters) are all kept.
    std::u32string names;
    for (int i = 0; i < 500; ++i)
        names += U"program" + std::u32string(6, U'a' + i % 26) + U".exe\n";
    const std::u32string kept = FilterProgramListPaste(names, kProgramListLimit);
    std::string narrow;
    for (char32_t c : kept) utf8::Append(narrow, c);
    EXPECT_EQ(ParseProgramList(narrow).size(), 500u);
    const std::u32string long_(40000, U'w');
    EXPECT_EQ(FilterProgramListPaste(long_, kProgramListLimit).size(), kProgramListLimit);
}

// ---- Load -------------------------------------------------------------------------------------

TEST(PreferencesLoad, DefaultsThenStoredValuesWithAnyNonZeroChecked) {
    MemorySettingsStore store;
    TolerantReader fresh(store);
    PreferencesValues v = ReadPreferences(fresh);
    EXPECT_TRUE(fresh.Faults().empty());
    const auto boxes = [](const PreferencesValues& p) {
        return std::vector<int>{p.startWin, p.startMinimized, p.noClose,     p.askClose,
                                p.hideWin,  p.typeAsKeys,     p.oneBackspace};
    };
    EXPECT_EQ(boxes(v), (std::vector<int>{0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(v.f12, kDefaultAutoText);
    EXPECT_EQ(v.noRetypePrograms, "");

    store.values = {{"StartWin", "1"},   {"StartMinimized", "2"}, {"NoClose", "-1"},
                    {"AskClose", "0"},   {"HideWin", " 1 "},      {"F12", ""},
                    {"TypeAsKeys", "0"}, {"OneBackspace", "7"},   {"NoRetypePrograms", "a.exe"}};
    TolerantReader stored(store);
    v = ReadPreferences(stored);
    EXPECT_TRUE(stored.Faults().empty());
    EXPECT_EQ(boxes(v), (std::vector<int>{1, 1, 1, 0, 1, 0, 1}));
    EXPECT_EQ(v.f12, "") << "an existing empty text is kept";
    EXPECT_EQ(v.noRetypePrograms, "a.exe");
    EXPECT_EQ(store.writes, 0);
}

// A bad value shows its default and is named; it never hides the good values beside it.
TEST(PreferencesLoad, ABadValueShowsItsDefaultIsNamedOnceAndTheOthersShowAsStored) {
    struct Row {
        const char* key;
        const char* stored;  // nullptr: the store cannot read it at all
    };
    const Row rows[] = {
        {"StartWin", "yes"},        {"StartMinimized", "zz"}, {"NoClose", ""},
        {"AskClose", "1.5"},        {"HideWin", "0x1"},       {"TypeAsKeys", "abc"},
        {"OneBackspace", "7x"},     {"F12", nullptr},         {"NoRetypePrograms", nullptr},
        {"HotKeyOnOff", "65"},      {"HotKeyText", nullptr},  {"HotKeyNextMode", "x"},
        {"HotKeyClipboard", "122"},  // F11, the text's key
        {"Notify", "2x"},
    };
    for (const Row& r : rows) {
        RecordingStore store;
        store.memory.values = {
            {"StartWin", "1"},         {"StartMinimized", "1"}, {"NoClose", "1"},
            {"AskClose", "0"},         {"HideWin", "1"},        {"F12", "see you"},
            {"TypeAsKeys", "1"},       {"OneBackspace", "1"},   {"NoRetypePrograms", "game.exe"},
            {"HotKeyOnOff", "120"},    {"HotKeyText", "122"},   {"HotKeyClipboard", "1093"},
            {"HotKeyNextMode", "589"}, {"Notify", "1"}};
        if (r.stored)
            store.memory.values[r.key] = r.stored;
        else
            store.unreadable = {r.key};
        TolerantReader stored(store);
        const PreferencesValues v = ReadPreferences(stored);
        ASSERT_EQ(stored.Faults().size(), 1u) << r.key;
        EXPECT_EQ(stored.Faults()[0].number(), kErrTypeMismatch);
        EXPECT_NE(std::string(stored.Faults()[0].what()).find(std::string("\"") + r.key + "\""),
                  std::string::npos)
            << stored.Faults()[0].what();
        for (const SettingKey& k : SettingKeys()) {
            if (!k.control) continue;
            const bool bad = k.name == r.key;
            if (k.form.state) {
                EXPECT_EQ(v.*k.form.state, bad ? DefaultCheckBox(k.name) : k.name != "AskClose")
                    << r.key << " shown in " << k.name;
            } else {
                EXPECT_EQ(v.*k.form.text, bad ? std::string(k.defaultText)
                                              : store.memory.values.at(std::string(k.name)))
                    << r.key << " shown in " << k.name;
            }
        }
    }
}

TEST(TolerantReader, NamesEveryBadValueOnceInOneError) {
    MemorySettingsStore store;
    store.values = {{"TypeAsKeys", "abc"}, {"OneBackspace", "7x"}, {"AskClose", "0"}};
    TolerantReader stored(store);
    EXPECT_NO_THROW(stored.ThrowFaults()) << "nothing to name yet";
    EXPECT_EQ(stored.Number("TypeAsKeys"), 0);
    EXPECT_EQ(stored.Number("TypeAsKeys"), 0);
    EXPECT_EQ(stored.Number("OneBackspace"), 0);
    EXPECT_EQ(stored.Number("AskClose"), 0);
    ASSERT_EQ(stored.Faults().size(), 2u) << "a key read twice is named once";
    try {
        stored.ThrowFaults();
        ADD_FAILURE();
    } catch (const AppError& e) {
        const std::string text = e.what();
        EXPECT_EQ(e.number(), kErrTypeMismatch);
        EXPECT_NE(text.find("\"TypeAsKeys\" holds \"abc\""), std::string::npos) << text;
        EXPECT_NE(text.find("\n13 - Type mismatch: setting \"OneBackspace\" holds \"7x\""),
                  std::string::npos)
            << text;
    }
}

// ---- Save -------------------------------------------------------------------------------------

class FakeRun final : public RunRegistration {
  public:
    RunRegistrationResult Apply(bool wanted, const std::string& data) override {
        calls.push_back((wanted ? "register " : "unregister ") + data);
        if (fail || failAfter == 0) return {value.has_value(), "The Run key refused the value."};
        if (failAfter > 0) --failAfter;
        value = wanted ? std::optional<std::string>(data) : std::nullopt;
        return {wanted, ""};
    }
    std::vector<std::string> calls;
    bool fail = false;
    int failAfter = -1;                // fails from the call after this many successful ones
    std::optional<std::string> value;  // the Run value as it stands
};

const std::vector<std::string> kSaveOrder = {
    "StartWin",    "Patch",      "Favorite",        "Comma",          "TextComma",
    "Point",       "TextPoint",  "Espace",          "Vowels",         "CantVowels",
    "Caps",        "On",         "StartMinimized",  "NoClose",        "AskClose",
    "HideWin",     "F12",        "TypeAsKeys",      "OneBackspace",   "NoRetypePrograms",
    "HotKeyOnOff", "HotKeyText", "HotKeyClipboard", "HotKeyNextMode", "Notify"};

TEST(PreferencesSave, WritesEveryKeyInOrderButLanguage) {
    RecordingStore store;
    store.memory.values["Language"] = "7";
    PanelSnapshot panel;
    panel.selected = 5;
    panel.comma = 0;
    panel.commaText = "+{";  // texts as they stand, unchecked
    panel.vowelCount = "x";
    panel.caps = 1;
    panel.on = 2;
    PreferencesValues prefs;
    prefs.startWin = 1;
    prefs.startMinimized = 1;
    prefs.askClose = 0;
    prefs.f12 = "hi";
    prefs.typeAsKeys = 0;
    prefs.oneBackspace = 1;
    prefs.noRetypePrograms = "game.exe; C:\\x\\cmd.exe";
    FakeRun run;
    EXPECT_EQ(SavePreferences(store, panel, prefs, run, "C:\\Program Files\\V\\Vexaglyph.exe",
                              "C:\\Program Files\\V"),
              "");
    EXPECT_EQ(store.order, kSaveOrder);
    EXPECT_EQ(run.calls,
              (std::vector<std::string>{"register \"C:\\Program Files\\V\\Vexaglyph.exe\""}));
    const std::vector<std::string> values = {"1",    "C:\\Program Files\\V",
                                             "5",    "0",
                                             "+{",   "1",
                                             "#:!;", "0",
                                             "0",    "x",
                                             "1",    "2",
                                             "1",    "0",
                                             "0",    "0",
                                             "hi",   "0",
                                             "1",    "game.exe; C:\\x\\cmd.exe",
                                             "119",  "123",
                                             "19",   "0",
                                             "0"};
    for (std::size_t i = 0; i < kSaveOrder.size(); ++i)
        EXPECT_EQ(store[kSaveOrder[i]], values[i]) << kSaveOrder[i];
    EXPECT_EQ(store["Language"], "7");
}

TEST(PreferencesSave, NoModeSelectedSavesThreeAndUncheckedStartWinUnregisters) {
    RecordingStore store;
    store.memory.values["Patch"] = "C:\\Old";
    PanelSnapshot panel;
    panel.selected = 0;
    FakeRun run;
    EXPECT_EQ(
        SavePreferences(store, panel, PreferencesValues{}, run, "C:\\V\\Vexaglyph.exe", "C:\\V"),
        "");
    EXPECT_EQ(run.calls, (std::vector<std::string>{"unregister \"C:\\V\\Vexaglyph.exe\""}));
    EXPECT_EQ(store["Favorite"], "3");
    EXPECT_EQ(store["StartWin"], "0");
    EXPECT_EQ(store["Patch"], "");
}

TEST(PreferencesSave, AFailedRegistrationIsRecordedAsOffAndReportedAfterTheSave) {
    RecordingStore store;
    PreferencesValues prefs;
    prefs.startWin = 1;
    FakeRun run;
    run.fail = true;
    EXPECT_EQ(SavePreferences(store, PanelSnapshot{}, prefs, run, "C:\\V\\Vexaglyph.exe", "C:\\V"),
              "The Run key refused the value.");
    EXPECT_EQ(store.order, kSaveOrder) << "the save goes on";
    EXPECT_EQ(store["StartWin"], "0");
    EXPECT_EQ(store["Patch"], "");
}

TEST(PreferencesSave, AFailingWriteNamesItsKeyAndKeepsTheEarlierOnes) {
    RecordingStore store;
    store.failingWrite = "CantVowels";
    FakeRun run;
    try {
        SavePreferences(store, PanelSnapshot{}, PreferencesValues{}, run, "C:\\V\\V.exe", "C:\\V");
        ADD_FAILURE() << "saved";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), kErrSettingsStore);
        EXPECT_NE(std::string(e.what()).find("\"CantVowels\""), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("access denied"), std::string::npos) << e.what();
    }
    EXPECT_EQ(store.order, std::vector<std::string>(kSaveOrder.begin(), kSaveOrder.begin() + 9));
    EXPECT_FALSE(store.memory.Read("Caps"));
}

// The controls of the window's form, kept by control.
class FakeForm final : public PreferencesForm {
  public:
    bool Checked(PrefControl c) const override { return checked.at(c); }
    void SetChecked(PrefControl c, bool on) override { checked[c] = on; }
    std::string Text(PrefControl c) const override { return texts.at(c); }
    void SetText(PrefControl c, const std::string& text) override { texts[c] = text; }
    std::map<PrefControl, bool> checked;
    std::map<PrefControl, std::string> texts;
};

// The main window as its load leaves it: each setter fills the panel's field.
class PanelLoad final : public MainWindowLoadSink {
  public:
    PanelSnapshot panel;
    void ApplyTexts() override {}
    void SetMinimized() override {}
    void SelectMode(int n) override { panel.selected = n; }
    void SetComma(int s) override { panel.comma = s; }
    void SetCommaText(const std::string& t) override { panel.commaText = t; }
    void SetPoint(int s) override { panel.point = s; }
    void SetPointText(const std::string& t) override { panel.pointText = t; }
    void SetEspace(int s) override { panel.espace = s; }
    void SetVowels(int s) override { panel.vowels = s; }
    void SetVowelCount(const std::string& t, long long) override { panel.vowelCount = t; }
    void SetCaps(int s) override { panel.caps = s; }
    void SetOn(int s) override { panel.on = s; }
    void ApplyActivationCaptions() override {}
    void InstallHook(bool) override {}
    void AddTrayIcon() override {}
    void RefreshRunRegistration() override {}
};

TEST(PreferencesForm, EveryInputControlShowsExactlyOneKeyAndNothingElseShowsAny) {
    const std::map<PrefControl, std::string_view> expected = {
        {PrefControl::chkWin, "StartWin"},
        {PrefControl::chkMini, "StartMinimized"},
        {PrefControl::chkCie, "NoClose"},
        {PrefControl::chkAdver, "AskClose"},
        {PrefControl::chkOcultar, "HideWin"},
        {PrefControl::txtF12, "F12"},
        {PrefControl::chkKeys, "TypeAsKeys"},
        {PrefControl::chkBackspace, "OneBackspace"},
        {PrefControl::txtPrograms, "NoRetypePrograms"},
        {PrefControl::hotOnOff, "HotKeyOnOff"},
        {PrefControl::hotText, "HotKeyText"},
        {PrefControl::hotClipboard, "HotKeyClipboard"},
        {PrefControl::hotNext, "HotKeyNextMode"},
        {PrefControl::chkNotify, "Notify"},
    };
    for (int i = 0; i < static_cast<int>(PrefControl::Count); ++i) {
        const auto control = static_cast<PrefControl>(i);
        std::vector<std::string_view> keys;
        for (const SettingKey& k : SettingKeys())
            if (k.control == control) keys.push_back(k.name);
        const auto it = expected.find(control);
        if (it == expected.end()) {
            EXPECT_TRUE(keys.empty()) << i;
        } else {
            EXPECT_EQ(keys, std::vector<std::string_view>{it->second}) << i;
        }
    }
    // A check box holds a state, the F12 box a text; no field is bound twice.
    std::vector<int PreferencesValues::*> states;
    std::vector<std::string PreferencesValues::*> texts;
    for (const SettingKey& k : SettingKeys()) {
        if (k.form.state) {
            EXPECT_EQ(std::count(states.begin(), states.end(), k.form.state), 0) << k.name;
            states.push_back(k.form.state);
        }
        if (k.form.text) {
            EXPECT_EQ(std::count(texts.begin(), texts.end(), k.form.text), 0) << k.name;
            texts.push_back(k.form.text);
        }
        if (k.control) {
            EXPECT_EQ(
                k.form.text != nullptr,
                *k.control == PrefControl::txtF12 || *k.control == PrefControl::txtPrograms ||
                    *k.control == PrefControl::hotOnOff || *k.control == PrefControl::hotText ||
                    *k.control == PrefControl::hotClipboard || *k.control == PrefControl::hotNext);
        }
    }
    EXPECT_EQ(states.size() + texts.size(), expected.size());
}

TEST(PreferencesSave, WritesEveryKeyTheTableSavesInItsOrder) {
    std::vector<std::string> saved;
    for (const SettingKey& k : SettingKeys())
        if (k.source != SettingSource::NotSaved) saved.emplace_back(k.name);
    RecordingStore store;
    FakeRun run;
    SavePreferences(store, PanelSnapshot{}, PreferencesValues{}, run, "C:\\V\\V.exe", "C:\\V");
    EXPECT_EQ(store.order, saved);
    EXPECT_EQ(store.order, kSaveOrder);
}

// A value of every key the save writes, each unlike its default.
const std::map<std::string, std::string, std::less<>> kUnlikeDefaults = {
    {"StartWin", "1"},
    {"Patch", "C:\\V"},
    {"Favorite", "9"},
    {"Comma", "0"},
    {"TextComma", "!?"},
    {"Point", "2"},
    {"TextPoint", "@"},
    {"Espace", "1"},
    {"Vowels", "2"},
    {"CantVowels", "4"},
    {"Caps", "1"},
    {"On", "0"},
    {"StartMinimized", "1"},
    {"NoClose", "1"},
    {"AskClose", "0"},
    {"HideWin", "1"},
    {"F12", "see you"},
    {"TypeAsKeys", "1"},
    {"OneBackspace", "1"},
    {"NoRetypePrograms", "game.exe; cmd.exe"},
    {"HotKeyOnOff", "120"},
    {"HotKeyText", "122"},
    {"HotKeyClipboard", "1093"},
    {"HotKeyNextMode", "589"},
    {"Notify", "1"},
};

// Values unlike every default, loaded by the main window and shown by the preferences window,
// come back unchanged from the save.
TEST(PreferencesSave, LoadedValuesComeBackUnchangedFromTheSave) {
    const auto& stored = kUnlikeDefaults;
    ASSERT_EQ(stored.size(), kSaveOrder.size());
    for (const SettingKey& k : SettingKeys())
        if (stored.count(k.name)) {
            EXPECT_NE(stored.find(k.name)->second, k.defaultText) << k.name;
        }

    MemorySettingsStore before;
    before.values = stored;
    PanelLoad window;
    RunMainWindowLoad(before, window, "C:\\V");
    FakeForm form;
    TolerantReader shown(before);
    ShowPreferences(ReadPreferences(shown), form);
    EXPECT_TRUE(shown.Faults().empty());

    RecordingStore after;
    FakeRun run;
    EXPECT_EQ(
        SavePreferences(after, window.panel, PreferencesOf(form), run, "C:\\V\\V.exe", "C:\\V"),
        "");
    EXPECT_EQ(after.memory.values, stored);
}

// The stored values of the round trip above with one of them bad (a number that is none, a text
// the store cannot read): after the main window's and the preferences' loads and a Save, every
// other value is unchanged, and the bad one holds the default its control showed.
TEST(PreferencesSave, OneBadValueInAnyKeyChangesOnlyThatKeyWhenSaved) {
    const auto& good = kUnlikeDefaults;
    for (const auto& [badKey, goodValue] : good) {
        if (badKey == "Patch") continue;  // a text the Run registration rewrites on every save
        const SettingKey& row = SettingKeyOf(badKey);
        RecordingStore before;
        before.memory.values = good;
        if (row.kind == SettingKind::Text)
            before.unreadable = {badKey};
        else
            before.memory.values[badKey] = "zz";

        PanelLoad window;
        try {
            RunMainWindowLoad(before, window, "C:\\V");
            if (row.source == SettingSource::Panel || row.source == SettingSource::Mode ||
                badKey == "StartWin" || badKey == "StartMinimized")
                ADD_FAILURE() << badKey << " read by the main window's load and not named";
        } catch (const AppError& e) {
            EXPECT_NE(std::string(e.what()).find("\"" + badKey + "\""), std::string::npos)
                << e.what();
        }
        FakeForm form;
        TolerantReader stored(before);
        ShowPreferences(ReadPreferences(stored), form);

        RecordingStore after;
        FakeRun run;
        if (badKey != "StartWin") run.value = "\"C:\\V\\V.exe\"";
        SavePreferences(after, window.panel, PreferencesOf(form), run, "C:\\V\\V.exe", "C:\\V");
        auto expected = good;
        expected[badKey] = std::string(row.defaultText);
        if (badKey == "StartWin") expected["Patch"] = "";  // shown unchecked: unregistered
        EXPECT_EQ(after.memory.values, expected) << badKey;
    }
}

TEST(RunValueData, QuotesTheWholePath) {
    EXPECT_EQ(RunValueData("C:\\Program Files\\Vexaglyph\\Vexaglyph.exe"),
              "\"C:\\Program Files\\Vexaglyph\\Vexaglyph.exe\"");
    EXPECT_EQ(RunValueData("D:\\x.exe"), "\"D:\\x.exe\"");
}

// ---- Language texts and hover help ------------------------------------------------------------

TEST(PreferencesTexts, CaptionsFirstThenTooltipsThenTheHotKeys) {
    using C = PrefControl;
    using P = PrefProperty;
    const PrefTextStep expected[] = {
        {C::Window, P::Caption, 50},
        {C::chkWin, P::Caption, 51},
        {C::chkMini, P::Caption, 52},
        {C::chkCie, P::Caption, 53},
        {C::chkAdver, P::Caption, 54},
        {C::chkOcultar, P::Caption, 55},
        {C::txtTitle, P::Caption, 56},
        {C::lblAyuda, P::Caption, 57},
        {C::chkKeys, P::Caption, 156},
        {C::chkBackspace, P::Caption, 157},
        {C::txtProgramsTitle, P::Caption, 158},
        {C::chkWin, P::Tooltip, 58},
        {C::chkMini, P::Tooltip, 59},
        {C::chkCie, P::Tooltip, 60},
        {C::chkAdver, P::Tooltip, 61},
        {C::chkOcultar, P::Tooltip, 62},
        {C::txtTitle, P::Tooltip, 63},
        {C::txtF12, P::Tooltip, 64},
        {C::lblGuardar, P::Tooltip, 65},
        {C::lblLang, P::Tooltip, 66},
        {C::lblCerrar, P::Tooltip, 67},
        {C::chkKeys, P::Tooltip, 159},
        {C::chkBackspace, P::Tooltip, 160},
        {C::txtProgramsTitle, P::Tooltip, 161},
        {C::txtPrograms, P::Tooltip, 161},
        {C::lblHotOnOff, P::Caption, 200},
        {C::lblHotText, P::Caption, 201},
        {C::lblHotClipboard, P::Caption, 202},
        {C::lblHotNext, P::Caption, 203},
        {C::chkNotify, P::Caption, 209},
        {C::cmdDefaults, P::Caption, 211},
        {C::hotOnOff, P::Tooltip, 208},
        {C::hotText, P::Tooltip, 208},
        {C::hotClipboard, P::Tooltip, 208},
        {C::hotNext, P::Tooltip, 208},
        {C::chkNotify, P::Tooltip, 210},
        {C::cmdDefaults, P::Tooltip, 212},
    };
    const auto& steps = PreferencesTextSteps();
    ASSERT_EQ(steps.size(), std::size(expected));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].control, expected[i].control) << i;
        EXPECT_EQ(steps[i].property, expected[i].property) << i;
        EXPECT_EQ(steps[i].message, expected[i].message) << i;
    }
    // Each control has at most one text per property; every text exists in every language.
    std::set<std::pair<PrefControl, PrefProperty>> seen;
    for (const auto& s : steps) EXPECT_TRUE(seen.insert({s.control, s.property}).second);
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        for (const auto& s : steps)
            EXPECT_FALSE(StringCatalog::LoadMessageOf(lang, s.message).empty());
        for (const auto& h : PreferencesHoverTable())
            EXPECT_FALSE(StringCatalog::LoadMessageOf(lang, h.message).empty());
    }
}

TEST(PreferencesHover, NineControlsHaveTheirOwnHelpEverythingElseTheGeneralHint) {
    const struct {
        std::optional<PrefControl> under;
        int message;
    } cases[] = {
        {PrefControl::chkWin, 68},
        {PrefControl::chkMini, 69},
        {PrefControl::chkCie, 70},
        {PrefControl::chkAdver, 71},
        {PrefControl::txtF12, 72},
        {PrefControl::chkKeys, 162},
        {PrefControl::chkBackspace, 163},
        {PrefControl::txtProgramsTitle, 164},
        {PrefControl::txtPrograms, 164},
        {PrefControl::chkOcultar, 73},
        {PrefControl::lblGuardar, 73},
        {PrefControl::txtTitle, 73},
        {std::nullopt, 73},
    };
    for (const auto& c : cases) EXPECT_EQ(PreferencesHoverMessage(c.under), c.message);
    // The keyboard focus explains its control too, unless the pointer rests on another
    // control with an explanation of its own.
    using P = PrefControl;
    const struct {
        std::optional<P> under, focused;
        int message;
    } both[] = {
        {std::nullopt, P::chkKeys, 162},       {std::nullopt, P::txtPrograms, 164},
        {P::chkOcultar, P::chkBackspace, 163}, {P::lblGuardar, P::txtF12, 72},
        {P::chkWin, P::chkKeys, 68},           {std::nullopt, P::lblCerrar, 73},
        {std::nullopt, std::nullopt, 73},
    };
    for (const auto& c : both) EXPECT_EQ(PreferencesHelpMessage(c.under, c.focused), c.message);
    EXPECT_EQ(StringCatalog::LoadMessageOf(kEnglish, kPreferencesGeneralHint),
              "While saving, it will include data from the main screen.");
}

// ---- Start with Windows and the settings in step --------------------------------------------

// Whatever fails, StartWin, Patch and the Run value describe the same truth, or the error says
// which one does not.
TEST(StartWithWindows, AMovedProgramRecordsItsFolderOnlyOnceTheRunValueFollowed) {
    const std::string oldExe = "\"C:\\Old\\Vexaglyph.exe\"";
    struct Row {
        const char* what;
        bool fail;
        bool oldValueStays;  // the failed refresh left the old value behind
        const char* startWin;
        const char* patch;
        bool reported;
    };
    const Row rows[] = {
        {"refreshed", false, true, "1", "D:\\New", false},
        {"refused, old value stays: tried again at the next start", true, true, "1", "C:\\Old",
         true},
        {"refused, no value left: the settings say so", true, false, "0", "", true},
    };
    for (const Row& r : rows) {
        RecordingStore store;
        store.memory.values = {{"StartWin", "1"}, {"Patch", "C:\\Old"}};
        FakeRun run;
        if (r.oldValueStays) run.value = oldExe;
        run.fail = r.fail;
        const std::string failure =
            FollowMovedProgram(store, run, "D:\\New\\Vexaglyph.exe", "D:\\New");
        EXPECT_EQ(!failure.empty(), r.reported) << r.what;
        EXPECT_EQ(store["StartWin"], r.startWin) << r.what;
        EXPECT_EQ(store["Patch"], r.patch) << r.what;
        EXPECT_EQ(run.value.has_value(), std::string(r.startWin) == "1") << r.what;
    }
}

TEST(StartWithWindows, ASaveWhoseStartWinCannotBeWrittenPutsTheRegistrationBack) {
    PreferencesValues prefs;
    prefs.startWin = 1;
    {
        // Registered, then StartWin is refused: the registration is taken back.
        RecordingStore store;
        store.memory.values["StartWin"] = "0";
        store.failingWrite = "StartWin";
        FakeRun run;
        try {
            SavePreferences(store, PanelSnapshot{}, prefs, run, "C:\\V\\Vexaglyph.exe", "C:\\V");
            ADD_FAILURE() << "the refused write is reported";
        } catch (const AppError& e) {
            EXPECT_NE(std::string(e.what()).find("StartWin"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("left as it was"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(run.value.has_value()) << "the Run value agrees with StartWin 0";
        EXPECT_EQ(store["StartWin"], "0");
    }
    {
        // The taking back fails too: the error says which one is wrong.
        RecordingStore store;
        store.memory.values["StartWin"] = "0";
        store.failingWrite = "StartWin";
        FakeRun run;
        run.failAfter = 1;
        try {
            SavePreferences(store, PanelSnapshot{}, prefs, run, "C:\\V\\Vexaglyph.exe", "C:\\V");
            ADD_FAILURE() << "the refused write is reported";
        } catch (const AppError& e) {
            EXPECT_NE(std::string(e.what()).find("now starts with Windows, but the settings"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_TRUE(run.value.has_value());
    }
}

// The entries that can match no program are named while the list is typed: a name without
// ".exe", two names joined by a blank; paths and case are fine.
TEST(ProgramList, EntriesThatMatchNoProgramAreNamed) {
    struct Case {
        const char* text;
        std::vector<std::string> bad;
    };
    const Case cases[] = {
        {"game.exe; cmd.exe", {}},
        {"C:\\Tools\\My Game.EXE, conhost.exe;", {}},
        {"notepad; cmd.exe", {"notepad"}},
        {"notepad.exe wordpad.exe, .exe, game.ex", {"notepad.exe wordpad.exe", ".exe", "game.ex"}},
        {"  ; ,", {}},
        {"programaaaaaa.exe; notep", {"notep"}},  // a half name cut off at the box's end
    };
    for (const Case& c : cases) EXPECT_EQ(UnmatchableProgramEntries(c.text), c.bad) << c.text;
    const int before = StringCatalog::CurrentLanguage();
    StringCatalog::SetLanguage(kEnglish);
    EXPECT_EQ(UnmatchableProgramsWarning("cmd.exe"), "");
    EXPECT_EQ(UnmatchableProgramsWarning("notepad, a b"),
              "Matches no program (names end in .exe; separate them with ; or ,): notepad, a b");
    StringCatalog::SetLanguage(before);
}

// A console window belongs to its host: under Wine (and by some Windows versions' report) the
// classic console is conhost.exe, Windows Terminal's window WindowsTerminal.exe; listing a host
// covers every console window. The shell itself matches where the system reports it.
TEST(ProgramList, ConsoleWindowsMatchByTheirHost) {
    struct Case {
        const char* list;
        const char* program;
        bool never;
    };
    const Case cases[] = {
        {"cmd.exe", "C:\\windows\\system32\\cmd.exe", true},
        {"cmd.exe", "C:\\windows\\system32\\conhost.exe", false},
        {"cmd.exe; conhost.exe", "C:\\windows\\system32\\conhost.exe", true},
        {"conhost.exe", "C:\\Program Files\\WindowsApps\\WindowsTerminal.exe", true},
        {"WindowsTerminal.exe", "C:\\windows\\system32\\CONHOST.EXE", true},
        {"WindowsTerminal.exe", "C:\\x\\OpenConsole.exe", true},
        {"conhost.exe", "C:\\Games\\game.exe", false},
        {"game.exe", "C:\\windows\\system32\\conhost.exe", false},
        {"", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgramNeverRetyped(ParseProgramList(c.list), c.program), c.never)
            << c.list << " / " << c.program;
}

// The pick-list offers each program with a window open now once, by its file name, sorted,
// without this program and those listed already; the one chosen goes at the list's end.
TEST(ProgramList, ThePickListOffersTheProgramsOpenNow) {
    const std::vector<std::string> open = {"C:\\windows\\notepad.exe",
                                           "C:\\Games\\Game.exe",
                                           "c:\\WINDOWS\\NOTEPAD.EXE",
                                           "C:\\Tools\\Vexaglyph.exe",
                                           "C:\\windows\\system32\\cmd.exe",
                                           "",
                                           "D:\\apps\\Zeta.exe",
                                           "C:\\windows\\system32\\conhost.exe"};
    EXPECT_EQ(PickablePrograms(open, "cmd.exe", "C:\\Tools\\vexaglyph.exe"),
              (std::vector<std::string>{"conhost.exe", "Game.exe", "notepad.exe", "Zeta.exe"}));
    EXPECT_TRUE(PickablePrograms({}, "", "x.exe").empty());
    const struct {
        const char* list;
        const char* out;
    } adds[] = {{"", "game.exe"},
                {"  ", "game.exe"},
                {"cmd.exe", "cmd.exe; game.exe"},
                {"cmd.exe; ", "cmd.exe; game.exe"},
                {"cmd.exe,", "cmd.exe, game.exe"}};
    for (const auto& a : adds) EXPECT_EQ(WithProgramAdded(a.list, "game.exe"), a.out) << a.list;
}

}  // namespace
}  // namespace vx
