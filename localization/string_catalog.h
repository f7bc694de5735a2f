// The message table of 26 interface languages and the current language.
// Identifier = 1000 x language index + message number (0..155).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx {

class SettingsStore;

struct LanguageRow {
    int index;
    std::string_view ownName;                  // the language window's option caption
    std::string_view tooltip;                  // the language's name in Spanish
    std::string_view pageCode;                 // used to build the address of the product page
    std::span<const std::uint16_t> systemIds;  // system language ids that select it
};

inline constexpr int kLanguageCount = 26;
inline constexpr int kEnglish = 16;

const std::array<LanguageRow, kLanguageCount>& LanguageTable() noexcept;

namespace StringCatalog {

// The text of identifier LanguageBase() + number. A missing identifier throws
// AppError(kErrMissingMessage), except Tagalog 148 which gives the English text.
std::string LoadMessage(int number);
// The text of message `number` in language `index`, whatever language is current.
std::string LoadMessageOf(int index, int number);
// Any identifier, or nullopt when the table has no such entry.
std::optional<std::string_view> Find(int identifier) noexcept;
// Every entry (identifier, text), ascending by identifier.
const std::vector<std::pair<int, std::string_view>>& Entries();

void SetLanguage(int index);
int LanguageBase() noexcept;
std::string_view LanguageCode() noexcept;
int CurrentLanguage() noexcept;  // LanguageBase() / 1000

int LanguageFromSystem(std::uint16_t languageId) noexcept;
// Saved Language when it is 0..25; otherwise (missing, -1, not a number, out of range) the
// system language. Never leaves LanguageBase at a language without texts.
void ChooseStartupLanguage(SettingsStore& store, std::uint16_t systemLanguageId);

}  // namespace StringCatalog
}  // namespace vx
