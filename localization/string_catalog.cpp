#include "string_catalog.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "app_error.h"
#include "catalog_check.h"
#include "message_data.h"
#include "settings_keys.h"

namespace vx {
namespace {

// System language identifiers per row. German and Dutch systems start in their own language.
constexpr std::uint16_t kAfrikaans[] = {1078};
constexpr std::uint16_t kAlbanian[] = {1052};
constexpr std::uint16_t kGerman[] = {1031, 2055, 3079, 4103, 5127};
constexpr std::uint16_t kCatalan[] = {1027};
constexpr std::uint16_t kDanish[] = {1030};
constexpr std::uint16_t kSpanish[] = {1034,  2058,  3082,  4106,  5130,  6154,  7178,
                                      8202,  9226,  10250, 11274, 12298, 13322, 14346,
                                      15370, 16394, 17418, 18442, 19466, 20490};
constexpr std::uint16_t kEstonian[] = {1061};
constexpr std::uint16_t kFinnish[] = {1035};
constexpr std::uint16_t kFrench[] = {1036, 2060, 3084, 4108, 5132};
constexpr std::uint16_t kDutch[] = {1043, 2067};
constexpr std::uint16_t kHungarian[] = {1038};
constexpr std::uint16_t kIndonesian[] = {1057};
constexpr std::uint16_t kIrish[] = {2108};
constexpr std::uint16_t kItalian[] = {1040, 2064};
constexpr std::uint16_t kMalay[] = {1086, 2110};
constexpr std::uint16_t kNorwegian[] = {1044, 2068};
constexpr std::uint16_t kPortuguese[] = {1046, 2070};
constexpr std::uint16_t kSwahili[] = {1089};
constexpr std::uint16_t kSwedish[] = {1053, 2077};
constexpr std::span<const std::uint16_t> kNone{};

// English (16) has no list of its own: it takes every identifier no other row lists.
const std::array<LanguageRow, kLanguageCount> kLanguages{{
    {0, "Afrikaans", "Africano", "af", kAfrikaans},
    {1, "Shqip", "Albanés", "sq", kAlbanian},
    {2, "Deutsch", "Alemán", "de", kGerman},
    {3, "Català", "Catalán", "ca", kCatalan},
    {4, "Kreyòl ayisyen", "Criollo Haitiano", "ht", kNone},
    {5, "Dansk", "Danés", "da", kDanish},
    {6, "Español", "Español", "es", kSpanish},
    {7, "Eesti", "Estonio", "et", kEstonian},
    {8, "Euskara", "Euskera", "eu", kNone},
    {9, "Suomi", "Finlandés", "fi", kFinnish},
    {10, "Français", "Francés", "fr", kFrench},
    {11, "Cymraeg", "Galés", "cy", kNone},
    {12, "Galego", "Gallego", "gl", kNone},
    {13, "Nederlands", "Holandés", "nl", kDutch},
    {14, "Magyar", "Húngaro", "hu", kHungarian},
    {15, "Bahasa Indonesia", "Indonesio", "id", kIndonesian},
    {16, "English", "Inglés", "en", kNone},
    {17, "Gaeilge", "Irlandés", "gd", kIrish},
    {18, "Íslenska", "Islandés", "is", kNone},
    {19, "Italiano", "Italiano", "it", kItalian},
    {20, "Bahasa Melayu", "Malayo", "ms", kMalay},
    {21, "Norsk", "Noruego", "no", kNorwegian},
    {22, "Português", "Portugués", "pt", kPortuguese},
    {23, "Kiswahili", "Suajili", "sw", kSwahili},
    {24, "Svenska", "Sueco", "sv", kSwedish},
    {25, "Tagalog", "Tagalo", "tl", kNone},
}};

constexpr int kTagalog = 25;
constexpr int kPersonalHelp = 148;  // absent in Tagalog; the English text stands in

// The whole table, sorted by identifier, built once from the generated message files.
using Entry = std::pair<int, std::string_view>;

std::vector<Entry> BuildTable() {
    std::vector<Entry> table;
    for (const auto& file : detail::MessageFiles()) {
        const auto row =
            std::find_if(kLanguages.begin(), kLanguages.end(),
                         [&](const LanguageRow& r) { return r.pageCode == file.pageCode; });
        if (row == kLanguages.end()) continue;  // reported by the check, never looked up
        for (const auto& m : catalog::ParseMessageFile(file.text).messages)
            table.emplace_back(row->index * 1000 + m.number, m.text);
    }
    std::stable_sort(table.begin(), table.end(),
                     [](const Entry& a, const Entry& b) { return a.first < b.first; });
    return table;
}

const std::vector<Entry>& Table() {
    static const std::vector<Entry> table = BuildTable();
    return table;
}

int g_languageBase = 0;
std::string_view g_languageCode;

std::string Lookup(int index, int number) {
    if (index >= 0 && index < kLanguageCount && number >= 0 && number < catalog::kMessageCount) {
        if (auto text = StringCatalog::Find(index * 1000 + number)) return std::string(*text);
        if (index == kTagalog && number == kPersonalHelp)
            if (auto text = StringCatalog::Find(kEnglish * 1000 + number))
                return std::string(*text);
    }
    throw AppError(kErrMissingMessage, "The message table has no message " +
                                           std::to_string(number) + " for language " +
                                           std::to_string(index));
}

}  // namespace

const std::array<LanguageRow, kLanguageCount>& LanguageTable() noexcept {
    return kLanguages;
}

namespace StringCatalog {

std::optional<std::string_view> Find(int identifier) noexcept {
    const auto& table = Table();
    const auto it = std::lower_bound(table.begin(), table.end(), identifier,
                                     [](const Entry& e, int id) { return e.first < id; });
    if (it == table.end() || it->first != identifier) return std::nullopt;
    return it->second;
}

const std::vector<std::pair<int, std::string_view>>& Entries() {
    return Table();
}

std::string LoadMessage(int number) {
    // A base that is not a whole thousand has no texts at all.
    if (g_languageBase % 1000 != 0)
        throw AppError(kErrMissingMessage, "No language is set for the message table");
    return Lookup(g_languageBase / 1000, number);
}

std::string LoadMessageOf(int index, int number) {
    return Lookup(index, number);
}

void SetLanguage(int index) {
    g_languageBase = static_cast<int>(
        std::clamp<long long>(1000LL * index, INT_MIN / 1000 * 1000, INT_MAX / 1000 * 1000));
    g_languageCode = (index >= 0 && index < kLanguageCount) ? kLanguages[index].pageCode : "en";
}

int LanguageBase() noexcept {
    return g_languageBase;
}
std::string_view LanguageCode() noexcept {
    return g_languageCode;
}
int CurrentLanguage() noexcept {
    return g_languageBase / 1000;
}

int LanguageFromSystem(std::uint16_t languageId) noexcept {
    for (const auto& row : kLanguages)
        if (std::find(row.systemIds.begin(), row.systemIds.end(), languageId) !=
            row.systemIds.end())
            return row.index;
    return kEnglish;
}

void ChooseStartupLanguage(SettingsStore& store, std::uint16_t systemLanguageId) {
    int chosen = LanguageFromSystem(systemLanguageId);
    try {
        const long long saved = ReadLanguageSetting(store);
        if (saved >= 0 && saved < kLanguageCount) chosen = static_cast<int>(saved);
    } catch (const AppError& e) {
        // A hand-edited value that is not a number starts as if no language was chosen; a store
        // that cannot be read is reported by the caller, with the system language already set.
        if (e.number() != kErrTypeMismatch) {
            SetLanguage(chosen);
            throw;
        }
    }
    SetLanguage(chosen);
}

}  // namespace StringCatalog
}  // namespace vx
