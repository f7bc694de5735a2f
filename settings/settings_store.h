// The per-user settings store: named text values in section "Settings" of the application
// "Vexaglyph\Talvoren". Every value is text; each reader gives its own default.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;

    // The stored text, or nullopt when the key does not exist. Throws AppError(kErrSettingsStore)
    // when the store cannot be read at all.
    virtual std::optional<std::string> Read(std::string_view key) = 0;
    // One immediate write of one value. Throws AppError(kErrSettingsStore) on failure.
    virtual void Write(std::string_view key, std::string_view text) = 0;

    // The stored text when the key exists ("" for an existing empty value), else the default.
    std::string ReadSetting(std::string_view key, std::string_view defaultText);
    std::string ReadSetting(std::string_view key, long long defaultNumber);
    void WriteSetting(std::string_view key, std::string_view text) { Write(key, text); }
};

// An in-memory store for tests and tools.
class MemorySettingsStore final : public SettingsStore {
  public:
    std::optional<std::string> Read(std::string_view key) override;
    void Write(std::string_view key, std::string_view text) override;
    std::map<std::string, std::string, std::less<>> values;
    int writes = 0;
};

}  // namespace vx
