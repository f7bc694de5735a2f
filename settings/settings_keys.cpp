#include "settings_keys.h"

#include <charconv>

#include "app_error.h"

namespace vx {
namespace {

constexpr std::array<SettingKey, 19> kKeys{{
    {"StartWin", SettingKind::Flag, "0"},
    {"Patch", SettingKind::Text, ""},  // the reader at main-window load uses the program's folder
    {"Favorite", SettingKind::Number, "3"},
    {"Comma", SettingKind::Flag, "1"},
    {"TextComma", SettingKind::Text, ",.,"},
    {"Point", SettingKind::Flag, "1"},
    {"TextPoint", SettingKind::Text, "#:!;"},
    {"Espace", SettingKind::Flag, "0"},
    {"Vowels", SettingKind::Flag, "0"},
    {"CantVowels", SettingKind::Text, "2"},
    {"Caps", SettingKind::Flag, "0"},
    {"On", SettingKind::Flag, "1"},
    {"StartMinimized", SettingKind::Flag, "0"},
    {"NoClose", SettingKind::Flag, "0"},
    {"AskClose", SettingKind::Flag, "1"},  // 1 for the preferences and the close box, else 0
    {"HideWin", SettingKind::Flag, "0"},
    {"F12", SettingKind::Text, kDefaultAutoText},
    {"Language", SettingKind::Number, "-1"},     // written by the language window only
    {"GuardPasswords", SettingKind::Flag, "1"},  // written by no window: the user's own edit
}};

const SettingKey& Key(std::string_view name) {
    for (const auto& k : kKeys)
        if (k.name == name) return k;
    throw AppError(kErrUnexpected, "Unknown setting \"" + std::string(name) + "\"");
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

AppError Mismatch(std::string_view key, std::string_view text, std::string_view expected) {
    return AppError(kErrTypeMismatch, "Type mismatch: setting \"" + std::string(key) + "\" holds " +
                                          QuoteStoredValue(text) + ", not " +
                                          std::string(expected));
}

}  // namespace

const std::array<SettingKey, 19>& SettingKeys() noexcept {
    return kKeys;
}

long long ToWholeNumber(std::string_view key, std::string_view text) {
    // Blanks around the number are tolerated and one sign is allowed; nothing else.
    std::string_view s = text;
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
    long long value = 0;
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    if (s.empty() || ec != std::errc() || ptr != end) throw Mismatch(key, text, "a whole number");
    return value;
}

long long ReadNumberSetting(SettingsStore& store, std::string_view key, long long defaultValue) {
    const auto stored = store.Read(key);
    return stored ? ToWholeNumber(key, *stored) : defaultValue;
}

bool ReadFlagSetting(SettingsStore& store, std::string_view key, bool defaultOn) {
    return ReadNumberSetting(store, key, defaultOn ? 1 : 0) == 1;
}

int ReadCheckBoxSetting(SettingsStore& store, std::string_view key, int defaultValue) {
    const auto stored = store.Read(key);
    if (!stored) return defaultValue;
    const long long n = ToWholeNumber(key, *stored);
    if (n < 0 || n > 2) throw Mismatch(key, *stored, "a check-box value 0, 1 or 2");
    return static_cast<int>(n);
}

TransformMode ReadFavoriteMode(SettingsStore& store) {
    const auto stored = store.Read("Favorite");
    if (!stored) return TransformMode::AlternatingCase;
    const long long n = ToWholeNumber("Favorite", *stored);
    if (n < 0 || n > 255) throw Mismatch("Favorite", *stored, "a number from 0 to 255");
    return ModeFromNumber(n);
}

long long ReadLanguageSetting(SettingsStore& store) {
    return ReadNumberSetting(store, "Language", -1);
}

std::string ReadAutoTextSetting(SettingsStore& store) {
    return store.ReadSetting("F12", Key("F12").defaultText);
}

// Leaving password boxes alone is a safety: only a stored 0 turns it off.
bool ReadGuardPasswordsSetting(SettingsStore& store) {
    return ReadNumberSetting(store, "GuardPasswords", 1) != 0;
}

std::string PersonalKey(int letter) {
    return "Personal" + std::to_string(letter);
}

PersonalAlphabet ReadPersonalAlphabet(SettingsStore& store) {
    PersonalAlphabet alphabet;
    for (int i = 0; i < static_cast<int>(alphabet.size()); ++i)
        alphabet[i] = store.ReadSetting(PersonalKey(i), kPersonalPlaceholder);
    return alphabet;
}

void WritePersonalAlphabet(SettingsStore& store, const PersonalAlphabet& alphabet) {
    for (int i = 0; i < static_cast<int>(alphabet.size()); ++i)
        store.WriteSetting(PersonalKey(i), alphabet[i]);
}

AppError NamingKey(const AppError& error, std::string_view key) {
    const std::string quoted = QuoteStoredValue(key);
    const std::string text = error.what();
    if (text.find(quoted) != std::string::npos) return error;
    return AppError(error.number(), "Setting " + quoted + ": " + text);
}

void WriteNamedSetting(SettingsStore& store, std::string_view key, std::string_view text) {
    try {
        store.WriteSetting(key, text);
    } catch (const AppError& e) {
        throw NamingKey(e, key);
    }
}

std::string ReadNamedSetting(SettingsStore& store, std::string_view key,
                             std::string_view defaultText) {
    try {
        return store.ReadSetting(key, defaultText);
    } catch (const AppError& e) {
        throw NamingKey(e, key);
    }
}

std::string_view DefaultOf(std::string_view key) {
    return Key(key).defaultText;
}

int DefaultCheckBox(std::string_view key) {
    return static_cast<int>(ToWholeNumber(key, Key(key).defaultText));
}

}  // namespace vx
