#include "language_rules.h"

#include "settings_keys.h"
#include "string_catalog.h"

namespace vx {

namespace {
constexpr int kOptionsPerColumn = 13;
}

std::string LanguageWindowCaption(int index) {
    return StringCatalog::LoadMessageOf(index, 137);
}

void AcceptLanguage(SettingsStore& store, int index) {
    StringCatalog::SetLanguage(index);
    WriteNamedSetting(store, "Language", std::to_string(index));
}

LanguageSlot LanguageOptionSlot(int index) noexcept {
    return {index / kOptionsPerColumn, index % kOptionsPerColumn};
}

int LanguageIndexAfterKey(int index, std::uint32_t vk) noexcept {
    constexpr std::uint32_t kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
    if (index < 0 || index >= kLanguageCount) return index;
    switch (vk) {
        case kDown:
            return (index + 1) % kLanguageCount;
        case kUp:
            return (index + kLanguageCount - 1) % kLanguageCount;
        case kLeft:
        case kRight:
            // Only two columns: either key crosses to the other one.
            return (index + kOptionsPerColumn) % kLanguageCount;
        default:
            return index;
    }
}

}  // namespace vx
