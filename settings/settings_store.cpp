#include "settings_store.h"

#include <string>

namespace vx {

std::string SettingsStore::ReadSetting(std::string_view key, std::string_view defaultText) {
    if (auto stored = Read(key)) return std::move(*stored);
    return std::string(defaultText);
}

std::string SettingsStore::ReadSetting(std::string_view key, long long defaultNumber) {
    if (auto stored = Read(key)) return std::move(*stored);
    return std::to_string(defaultNumber);
}

std::optional<std::string> MemorySettingsStore::Read(std::string_view key) {
    const auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

void MemorySettingsStore::Write(std::string_view key, std::string_view text) {
    values.insert_or_assign(std::string(key), std::string(text));
    ++writes;
}

}  // namespace vx
