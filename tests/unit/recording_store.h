// A settings store for tests that records the order of writes and fails where it is told to.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "app_error.h"
#include "settings_store.h"

namespace vx::test {

class RecordingStore final : public SettingsStore {
  public:
    std::optional<std::string> Read(std::string_view key) override {
        if (unreadable.count(std::string(key)))
            throw AppError(kErrTypeMismatch, "stored as REG_BINARY, not as text");
        return memory.Read(key);
    }
    void Write(std::string_view key, std::string_view text) override {
        // The store's own text does not name the key: the callers must.
        if (failingWrite == key)
            throw AppError(kErrSettingsStore, "access denied (system error 5)");
        order.emplace_back(key);
        memory.Write(key, text);
    }
    const std::string& operator[](const std::string& key) { return memory.values.at(key); }

    MemorySettingsStore memory;
    std::vector<std::string> order;    // keys in the order written
    std::string failingWrite;          // a write of this key throws
    std::set<std::string> unreadable;  // a read of these keys throws
};

}  // namespace vx::test
