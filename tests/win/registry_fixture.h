// Registry tests work below HKEY_CURRENT_USER under a key of their own, gone before each test and
// after it, and store raw values there as they are given.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>

#include "win_util.h"

namespace vx::win::test {

// HKEY_CURRENT_USER\path, removed with everything below it when made and when gone.
class ScratchRegistryKey {
  public:
    explicit ScratchRegistryKey(std::wstring path) : path_(std::move(path)) { Remove(); }
    ~ScratchRegistryKey() { Remove(); }
    ScratchRegistryKey(const ScratchRegistryKey&) = delete;
    ScratchRegistryKey& operator=(const ScratchRegistryKey&) = delete;
    const std::wstring& Path() const noexcept { return path_; }

  private:
    void Remove() const noexcept { RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str()); }
    std::wstring path_;
};

// Stores a value of any type below HKEY_CURRENT_USER\path, its bytes as given (no NUL added).
inline void PutRawValue(const std::wstring& path, const wchar_t* name, DWORD type, const void* data,
                        std::size_t size) {
    HKEY raw = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    const OwnedKey key(raw);
    ASSERT_EQ(RegSetValueExW(key.Get(), name, 0, type, static_cast<const BYTE*>(data),
                             static_cast<DWORD>(size)),
              ERROR_SUCCESS);
}

}  // namespace vx::win::test
