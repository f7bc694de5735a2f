// The settings key table, the readers' defaults and the conversion of stored texts.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "error_of.h"
#include "recording_store.h"
#include "app_error.h"
#include "settings_keys.h"
#include "settings_store.h"

namespace vx {
namespace {

using test::ErrorOf;

TEST(SettingsStore, ReadSettingGivesTheStoredTextOrTheDefaultAndNeverWrites) {
    MemorySettingsStore store;
    EXPECT_EQ(store.ReadSetting("TextComma", ",.,"), ",.,");
    EXPECT_EQ(store.ReadSetting("Language", -1), "-1");
    EXPECT_EQ(store.ReadSetting("Favorite", 3), "3");
    store.WriteSetting("Patch", "");
    store.WriteSetting("Favorite", "7");
    EXPECT_EQ(store.ReadSetting("Patch", "C:\\Program"), "") << "an existing empty value";
    EXPECT_EQ(store.ReadSetting("Favorite", 3), "7");
    EXPECT_EQ(store.writes, 2);
    store.WriteSetting("Favorite", "8");
    EXPECT_EQ(store.ReadSetting("Favorite", 3), "8");
    EXPECT_EQ(store.writes, 3);
    EXPECT_EQ(store.values.size(), 2u);
}

TEST(SettingsKeys, TableHoldsEveryKeyOnceInTheSaveOrderWithItsDefault) {
    std::set<std::string_view> names;
    for (const auto& k : SettingKeys()) EXPECT_TRUE(names.insert(k.name).second) << k.name;
    // Preferences save order, then the language window's key and the one no window writes.
    const std::string_view order[] = {"StartWin",
                                      "Patch",
                                      "Favorite",
                                      "Comma",
                                      "TextComma",
                                      "Point",
                                      "TextPoint",
                                      "Espace",
                                      "Vowels",
                                      "CantVowels",
                                      "Caps",
                                      "On",
                                      "StartMinimized",
                                      "NoClose",
                                      "AskClose",
                                      "HideWin",
                                      "F12",
                                      "TypeAsKeys",
                                      "OneBackspace",
                                      "NoRetypePrograms",
                                      "HotKeyOnOff",
                                      "HotKeyText",
                                      "HotKeyClipboard",
                                      "HotKeyNextMode",
                                      "Notify",
                                      "Language",
                                      "GuardPasswords"};
    ASSERT_EQ(SettingKeys().size(), std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(SettingKeys()[i].name, order[i]);
    for (const auto& k : SettingKeys())
        if (k.kind == SettingKind::Flag) {
            EXPECT_TRUE(k.defaultText == "0" || k.defaultText == "1") << k.name;
        }
}

// The rows agree with themselves: a default that converts within its range, a field to save
// from exactly where the save takes one, the registration's keys before all others.
TEST(SettingsKeys, EveryRowConvertsItsDefaultAndBindsWhatItsSourceNeeds) {
    bool otherSeen = false;
    for (const SettingKey& k : SettingKeys()) {
        SCOPED_TRACE(std::string(k.name));
        MemorySettingsStore empty;
        if (k.kind == SettingKind::Text) {
            EXPECT_EQ(ReadSettingText(empty, k.name), k.defaultText);
            EXPECT_EQ(ErrorOf([&] { ReadSettingNumber(empty, k.name); }), kErrUnexpected);
        } else {
            const long long n = ReadSettingNumber(empty, k.name);
            EXPECT_EQ(n, ToWholeNumber(k.name, k.defaultText));
            if (k.kind != SettingKind::Flag) {
                EXPECT_TRUE(k.min <= n && n <= k.max);
            }
        }
        if (k.kind == SettingKind::CheckBox) {
            EXPECT_TRUE(k.min == 0 && k.max == 2);
        }
        EXPECT_EQ(k.panel.Bound(), k.source == SettingSource::Panel);
        if (k.source == SettingSource::Preferences) {
            EXPECT_TRUE(k.form.Bound());
        }
        EXPECT_EQ(k.form.Bound(), k.control.has_value()) << "a field needs its control";
        EXPECT_FALSE(k.panel.state && k.panel.text);
        EXPECT_FALSE(k.form.state && k.form.text);
        // A state field holds a number: it must not be bound to a text key, nor a text field to a
        // number.
        if (k.panel.text || k.form.text) {
            EXPECT_EQ(k.kind, SettingKind::Text);
        }
        if (k.panel.state || k.form.state) {
            EXPECT_NE(k.kind, SettingKind::Text);
        }
        if (k.source == SettingSource::Registration) {
            EXPECT_FALSE(otherSeen) << "the save writes the registration's keys first";
        } else {
            otherSeen = true;
        }
    }
    EXPECT_EQ(SettingKeyOf("Caps").name, "Caps");
    EXPECT_EQ(ErrorOf([] { SettingKeyOf("Capz"); }), kErrUnexpected);
}

// Every value stored where a number is expected is judged by its row: what does not convert, or
// lies outside the row's range, is an error that names the key; so is a store that cannot read it.
TEST(SettingsKeys, ABadStoredValueIsAnErrorNamingItsKey) {
    for (const SettingKey& k : SettingKeys()) {
        SCOPED_TRACE(std::string(k.name));
        const std::string quoted = "\"" + std::string(k.name) + "\"";
        std::vector<std::string> bad;
        if (k.kind != SettingKind::Text) bad = {"x", "", "1.5"};
        if (k.kind == SettingKind::CheckBox || k.kind == SettingKind::Number) {
            using Limits = std::numeric_limits<long long>;
            if (k.max < Limits::max()) bad.push_back(std::to_string(k.max + 1));
            if (k.min > Limits::min()) bad.push_back(std::to_string(k.min - 1));
        }
        for (const std::string& text : bad) {
            MemorySettingsStore store;
            store.values[std::string(k.name)] = text;
            try {
                ReadSettingNumber(store, k.name);
                ADD_FAILURE() << "converted \"" << text << "\"";
            } catch (const AppError& e) {
                EXPECT_EQ(e.number(), kErrTypeMismatch) << text;
                EXPECT_NE(std::string(e.what()).find(quoted), std::string::npos) << e.what();
            }
        }
        test::RecordingStore unreadable;
        unreadable.unreadable = {std::string(k.name)};
        try {
            if (k.kind == SettingKind::Text)
                ReadSettingText(unreadable, k.name);
            else
                ReadSettingNumber(unreadable, k.name);
            ADD_FAILURE() << "read";
        } catch (const AppError& e) {
            EXPECT_NE(std::string(e.what()).find(quoted), std::string::npos) << e.what();
        }
    }
    MemorySettingsStore store;
    store.values = {{"Caps", "3"}, {"Favorite", "-1"}};
    const struct {
        const char* key;
        const char* expected;
    } ranges[] = {{"Caps", "not a check-box value 0, 1 or 2"},
                  {"Favorite", "not a number from 0 to 255"}};
    for (const auto& r : ranges) {
        try {
            ReadSettingNumber(store, r.key);
            ADD_FAILURE() << r.key;
        } catch (const AppError& e) {
            EXPECT_NE(std::string(e.what()).find(r.expected), std::string::npos) << e.what();
        }
    }
}

TEST(SettingsKeys, FirstRunWorksFromTheDefaultsAndWritesNothing) {
    MemorySettingsStore store;
    EXPECT_EQ(ReadFavoriteMode(store), TransformMode::AlternatingCase);
    const struct {
        const char* key;
        int checkBox;
    } boxes[] = {{"On", 1},      {"Comma", 1},   {"Point", 1},          {"Espace", 0},
                 {"Vowels", 0},  {"Caps", 0},    {"StartMinimized", 0}, {"StartWin", 0},
                 {"NoClose", 0}, {"HideWin", 0}, {"TypeAsKeys", 0},     {"OneBackspace", 0}};
    for (const auto& b : boxes) {
        EXPECT_EQ(DefaultCheckBox(b.key), b.checkBox) << b.key;
        EXPECT_EQ(ReadCheckBoxSetting(store, b.key, DefaultCheckBox(b.key)), b.checkBox) << b.key;
    }
    EXPECT_EQ(store.ReadSetting("TextComma", DefaultOf("TextComma")), ",.,");
    EXPECT_EQ(store.ReadSetting("TextPoint", DefaultOf("TextPoint")), "#:!;");
    EXPECT_EQ(store.ReadSetting("CantVowels", DefaultOf("CantVowels")), "2");
    // AskClose: 1 for the preferences and the close box, 0 for every other close.
    EXPECT_EQ(ReadCheckBoxSetting(store, "AskClose", 1), 1);
    EXPECT_TRUE(ReadFlagSetting(store, "AskClose", true));
    EXPECT_FALSE(ReadFlagSetting(store, "AskClose", false));

    EXPECT_EQ(ReadAutoTextSetting(store), kDefaultAutoText);
    // Keys typed as keys, Backspace as itself, every program retyped.
    EXPECT_EQ(ReadKeyboardPreferences(store, {}), KeyboardPreferences{});
    EXPECT_EQ(DefaultOf("NoRetypePrograms"), "");
    EXPECT_EQ(ReadLanguageSetting(store), -1);
    EXPECT_TRUE(ReadGuardPasswordsSetting(store));
    for (const auto& letter : ReadPersonalAlphabet(store)) EXPECT_EQ(letter, kPersonalPlaceholder);
    EXPECT_EQ(store.writes, 0);
    EXPECT_TRUE(store.values.empty());
}

TEST(SettingsKeys, PersonalPlaceholderIsTwentyCharactersOfBracketsDigitsAndBlank) {
    const std::string p = kPersonalPlaceholder;
    ASSERT_EQ(p.size(), 20u);
    EXPECT_EQ(p.substr(0, 2), "[[");
    EXPECT_EQ(p.substr(17), "]] ");
    EXPECT_EQ(p.substr(2, 15).find_first_not_of("0123456789"), std::string::npos);
}

TEST(SettingsKeys, PersonalAlphabetRoundTripsUnderPersonal0ToPersonal25) {
    MemorySettingsStore store;
    PersonalAlphabet alphabet;
    for (int i = 0; i < 26; ++i) alphabet[i] = std::string(1, static_cast<char>('a' + i)) + "ő";
    WritePersonalAlphabet(store, alphabet);
    EXPECT_EQ(store.writes, 26);
    EXPECT_EQ(store.values.at("Personal0"), "aő");
    EXPECT_EQ(store.values.at("Personal25"), "ző");
    EXPECT_EQ(PersonalKey(9), "Personal9");
    EXPECT_EQ(ReadPersonalAlphabet(store), alphabet);
    store.values.erase("Personal3");
    EXPECT_EQ(ReadPersonalAlphabet(store)[3], kPersonalPlaceholder);
}

TEST(SettingsKeys, WholeNumberConversion) {
    const struct {
        const char* text;
        std::optional<long long> value;  // nullopt: a conversion error
    } cases[] = {
        {"0", 0},
        {"12", 12},
        {"-1", -1},
        {" 7 ", 7},
        {"+3", 3},
        {"007", 7},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"abc", std::nullopt},
        {"1.5", std::nullopt},
        {"1x", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"++1", std::nullopt},
        {"1 2", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        if (c.value) {
            EXPECT_EQ(ToWholeNumber("Favorite", c.text), *c.value);
        } else {
            try {
                ToWholeNumber("CantVowels", c.text);
                ADD_FAILURE() << "converted";
            } catch (const AppError& e) {
                EXPECT_EQ(e.number(), kErrTypeMismatch);
                EXPECT_NE(std::string(e.what()).find("CantVowels"), std::string::npos);
            }
        }
    }
}

TEST(QuoteStoredValue, QuotesUpToSixtyCharactersThenAnEllipsisOnACharacterBoundary) {
    const std::string a59(59, 'a'), a60(60, 'a');
    const std::string ellipsis = "\u2026";
    const struct {
        std::string value, quoted;
    } cases[] = {
        {"", "\"\""},
        {"abc", "\"abc\""},
        {a60, "\"" + a60 + "\""},
        {a60 + "b", "\"" + a60 + ellipsis + "\""},
        // The 60th character is two bytes wide and the 61st four: neither is split.
        {a59 + "\u00e9\U0001F600", "\"" + a59 + "\u00e9" + ellipsis + "\""},
        {a59 + "\U0001F600", "\"" + a59 + "\U0001F600\""},
        // Invalid bytes count one character each.
        {std::string(70, '\xff'), "\"" + std::string(60, '\xff') + ellipsis + "\""},
        {std::string(10000, 'z'), "\"" + std::string(60, 'z') + ellipsis + "\""},
    };
    for (const auto& c : cases) EXPECT_EQ(QuoteStoredValue(c.value), c.quoted) << c.value.size();
}

TEST(SettingsKeys, AnErrorQuotesAHugeStoredValueShortened) {
    const std::string huge(10000, '7');
    MemorySettingsStore store;
    store.values["Favorite"] = huge + "x";
    try {
        ReadFavoriteMode(store);
        ADD_FAILURE() << "converted";
    } catch (const AppError& e) {
        const std::string text = e.what();
        EXPECT_LT(text.size(), 300u);
        EXPECT_NE(text.find("\"Favorite\""), std::string::npos);
        EXPECT_NE(text.find("\"" + std::string(60, '7') + "\u2026\""), std::string::npos) << text;
    }
}

TEST(SettingsKeys, FavoriteSelectsModesOneToElevenAndOtherwiseAlternatingCase) {
    const struct {
        const char* stored;                 // nullptr: missing
        std::optional<TransformMode> mode;  // nullopt: a conversion error
    } cases[] = {
        {nullptr, TransformMode::AlternatingCase},
        {"1", TransformMode::Haxor},
        {"9", TransformMode::Personal},
        {"11", TransformMode::Hexadecimal},
        {"0", TransformMode::AlternatingCase},
        {"12", TransformMode::AlternatingCase},
        {"255", TransformMode::AlternatingCase},
        {"256", std::nullopt},
        {"-1", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        MemorySettingsStore store;
        if (c.stored) store.values["Favorite"] = c.stored;
        if (c.mode) {
            EXPECT_EQ(ReadFavoriteMode(store), *c.mode);
        } else {
            EXPECT_EQ(ErrorOf([&] { ReadFavoriteMode(store); }), kErrTypeMismatch);
        }
    }
}

TEST(SettingsKeys, FlagsAreOnOnlyAtOneCheckBoxesTakeZeroToTwoGuardIsOffOnlyAtZero) {
    const struct {
        const char* stored;
        std::optional<bool> flag;     // main-window flag; nullopt: conversion error
        std::optional<int> checkBox;  // check-box value; nullopt: conversion error
        std::optional<bool> guard;    // GuardPasswords: off only at 0
    } cases[] = {
        {"1", true, 1, true},
        {"0", false, 0, false},
        {"2", false, 2, true},
        {" 1", true, 1, true},
        {"-1", false, std::nullopt, true},
        {"3", false, std::nullopt, true},
        {"x", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"1.0", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.stored + "\"");
        MemorySettingsStore store;
        store.values["StartMinimized"] = c.stored;
        store.values["Caps"] = c.stored;
        store.values["GuardPasswords"] = c.stored;
        if (c.guard) {
            EXPECT_EQ(ReadGuardPasswordsSetting(store), *c.guard);
        } else {
            EXPECT_EQ(ErrorOf([&] { ReadGuardPasswordsSetting(store); }), kErrTypeMismatch);
        }
        if (c.flag) {
            EXPECT_EQ(ReadFlagSetting(store, "StartMinimized", false), *c.flag);
        } else {
            EXPECT_EQ(ErrorOf([&] { ReadFlagSetting(store, "StartMinimized", false); }),
                      kErrTypeMismatch);
        }
        if (c.checkBox) {
            EXPECT_EQ(ReadCheckBoxSetting(store, "Caps", 0), *c.checkBox);
        } else {
            EXPECT_EQ(ErrorOf([&] { ReadCheckBoxSetting(store, "Caps", 0); }), kErrTypeMismatch);
        }
        EXPECT_EQ(store.values.at("Caps"), c.stored) << "never repaired by a read";
    }
}

TEST(SettingsKeys, TextsAreTakenAsTheyAre) {
    MemorySettingsStore store;
    store.values["TextComma"] = "";
    store.values["TextPoint"] = " ő ŵ ";
    store.values["CantVowels"] = "abc";  // a text setting: no conversion here
    store.values["F12"] = "";
    EXPECT_EQ(store.ReadSetting("TextComma", DefaultOf("TextComma")), "");
    EXPECT_EQ(store.ReadSetting("TextPoint", DefaultOf("TextPoint")), " ő ŵ ");
    EXPECT_EQ(store.ReadSetting("CantVowels", DefaultOf("CantVowels")), "abc");
    EXPECT_EQ(ReadAutoTextSetting(store), "");
}

// Every key the program stores is named in the README's Settings section, so that a person can
// find and edit it.
TEST(SettingKeys, TheReadmeNamesEveryStoredKey) {
#ifndef VX_README
    GTEST_SKIP() << "the README is checked by the native build";
#else
    std::ifstream file(VX_README);
    ASSERT_TRUE(file) << VX_README;
    std::stringstream text;
    text << file.rdbuf();
    const std::string readme = text.str();
    const std::size_t start = readme.find("\n## Settings\n");
    ASSERT_NE(start, std::string::npos) << "no Settings section";
    const std::string section = readme.substr(start, readme.find("\n## ", start + 1) - start);
    std::vector<std::string> names;
    for (const SettingKey& k : SettingKeys()) names.emplace_back(k.name);
    names.push_back(PersonalKey(0));
    names.push_back(PersonalKey(25));
    for (const std::string& name : names)
        EXPECT_NE(section.find("`" + name + "`"), std::string::npos) << name;
#endif
}

// The keyboard's preferences follow the preferences window: a flag is on unless it is 0; what
// cannot be used keeps the value the keyboard had, each value on its own.
TEST(KeyboardPreferences, FlagsAreOnUnlessZeroAndABadValueKeepsWhatTheKeyboardHad) {
    KeyboardPreferences had;
    had.autoText = "before";
    had.typeAsKeys = false;
    had.oneBackspace = true;
    had.noRetypePrograms = "old.exe";
    const struct {
        const char* stored;
        std::optional<bool> on;  // nullopt: kept as it was
    } cases[] = {
        {"1", true},    {"0", false},        {"2", true},        {"-1", true},
        {" 0 ", false}, {"x", std::nullopt}, {"", std::nullopt}, {"1.0", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.stored + "\"");
        MemorySettingsStore store;
        store.values = {{"TypeAsKeys", c.stored},
                        {"OneBackspace", c.stored},
                        {"F12", "new"},
                        {"NoRetypePrograms", "game.exe; cmd.exe"}};
        const KeyboardPreferences read = ReadKeyboardPreferences(store, had);
        EXPECT_EQ(read.typeAsKeys, c.on.value_or(had.typeAsKeys));
        EXPECT_EQ(read.oneBackspace, c.on.value_or(had.oneBackspace));
        EXPECT_EQ(read.autoText, "new") << "the good values are read all the same";
        EXPECT_EQ(read.noRetypePrograms, "game.exe; cmd.exe");
        EXPECT_EQ(store.writes, 0);
    }
    // A store that cannot read one value: that value stays, the others are read.
    for (const char* key : {"F12", "TypeAsKeys", "OneBackspace", "NoRetypePrograms"}) {
        SCOPED_TRACE(key);
        test::RecordingStore store;
        store.memory.values = {{"TypeAsKeys", "1"},
                               {"OneBackspace", "0"},
                               {"F12", "new"},
                               {"NoRetypePrograms", "a.exe"}};
        store.unreadable = {key};
        const KeyboardPreferences read = ReadKeyboardPreferences(store, had);
        EXPECT_EQ(read.autoText, std::string(key) == "F12" ? "before" : "new");
        EXPECT_EQ(read.typeAsKeys, std::string(key) == "TypeAsKeys" ? false : true);
        EXPECT_EQ(read.oneBackspace, std::string(key) == "OneBackspace" ? true : false);
        EXPECT_EQ(read.noRetypePrograms,
                  std::string(key) == "NoRetypePrograms" ? "old.exe" : "a.exe");
        // F12 that cannot be read is kept as its fault, for F12 to tell; read again, it is gone.
        EXPECT_EQ(read.autoTextFault != 0, std::string(key) == "F12");
        EXPECT_EQ(read.autoTextFaultText.empty(), std::string(key) != "F12");
        store.unreadable = {};
        const KeyboardPreferences again = ReadKeyboardPreferences(store, read);
        EXPECT_EQ(again.autoTextFault, 0);
        EXPECT_EQ(again.autoTextFaultText, "");
    }
    // An empty list stored is a list with nothing in it, not a missing one.
    MemorySettingsStore cleared;
    cleared.values["NoRetypePrograms"] = "";
    EXPECT_EQ(ReadKeyboardPreferences(cleared, had).noRetypePrograms, "");
}

}  // namespace
}  // namespace vx
