// The settings keys, declared once with their defaults and conversion rules, and the typed
// readers built on them. A stored text that does not convert where a number is expected throws
// AppError(kErrTypeMismatch); the store itself is never "fixed" by a reader.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "app_error.h"
#include "key_event.h"
#include "settings_store.h"

namespace vx {

enum class SettingKind { Flag, Number, Text };

struct SettingKey {
    std::string_view name;
    SettingKind kind;
    std::string_view defaultText;  // the default of most readers (see the notes per key)
};

// Every key of section "Settings" except Personal0..Personal25: the seventeen the preferences
// save writes, in its order, then Language (written by the language window) and GuardPasswords
// (written by no window).
const std::array<SettingKey, 19>& SettingKeys() noexcept;

// Converts a stored text to a whole number, or throws AppError(kErrTypeMismatch) naming the key.
long long ToWholeNumber(std::string_view key, std::string_view text);

// Readers. `store` is read once per call; a missing key gives the default.
long long ReadNumberSetting(SettingsStore& store, std::string_view key, long long defaultValue);
// A main-window flag: on only when the stored number equals 1.
bool ReadFlagSetting(SettingsStore& store, std::string_view key, bool defaultOn);
// A check-box value 0, 1 or 2 (any other number is a conversion error).
int ReadCheckBoxSetting(SettingsStore& store, std::string_view key, int defaultValue);
// Favorite: a number 0..255; 1..11 select that mode, any other AlternatingCase.
TransformMode ReadFavoriteMode(SettingsStore& store);
// Language: the saved whole number, -1 when missing.
long long ReadLanguageSetting(SettingsStore& store);
// GuardPasswords: keys typed into a password box pass unchanged; on unless the stored number
// is 0.
bool ReadGuardPasswordsSetting(SettingsStore& store);
// F12: the stored auto-text or kDefaultAutoText.
std::string ReadAutoTextSetting(SettingsStore& store);
// Personal0..Personal25, each defaulting to kPersonalPlaceholder.
PersonalAlphabet ReadPersonalAlphabet(SettingsStore& store);
void WritePersonalAlphabet(SettingsStore& store, const PersonalAlphabet& alphabet);
std::string PersonalKey(int letter);

// The error `error` of the store about `key`, sure to name it: the same number, and the key in
// double quotes in the text (prefixed when the store's own text does not already quote it).
AppError NamingKey(const AppError& error, std::string_view key);
// WriteSetting / ReadSetting whose failures name the key (NamingKey).
void WriteNamedSetting(SettingsStore& store, std::string_view key, std::string_view text);
std::string ReadNamedSetting(SettingsStore& store, std::string_view key,
                             std::string_view defaultText);

// The key table's default of a key (throws for a name the table does not have).
std::string_view DefaultOf(std::string_view key);
// The same for a check-box key: its default check-box value.
int DefaultCheckBox(std::string_view key);

}  // namespace vx
