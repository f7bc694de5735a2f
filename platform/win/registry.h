// Reading registry values: one key opened and closed with its owner, one value read whole however
// it grows meanwhile, and its text or number taken as Windows stores them.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "win_util.h"

namespace vx::win {

// One value as the registry holds it: its type and its bytes, or why it could not be read
// (status ERROR_FILE_NOT_FOUND: no such value).
struct RegistryValue {
    LSTATUS status = ERROR_FILE_NOT_FOUND;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// A key opened below `root`, closed when it goes. Status(): ERROR_SUCCESS when open,
// ERROR_FILE_NOT_FOUND when there is no such key, else why it could not be opened.
class RegistryKey {
  public:
    RegistryKey(HKEY root, const std::wstring& subKey, REGSAM access = KEY_QUERY_VALUE) noexcept;

    explicit operator bool() const noexcept { return static_cast<bool>(key_); }
    LSTATUS Status() const noexcept { return status_; }

    // The value `name` ("" for the key's default value), read again until a value that grows
    // between the size query and the read fits.
    RegistryValue Read(const std::wstring& name) const;

  private:
    OwnedKey key_;
    LSTATUS status_ = ERROR_SUCCESS;
};

// The text of a REG_SZ or REG_EXPAND_SZ value (not expanded) up to its first NUL; a value stored
// without its final NUL keeps its last character. nullopt for a value of another type or one that
// was not read.
std::optional<std::wstring> RegistryText(const RegistryValue& value);
// The number of a REG_DWORD value of four bytes; nullopt otherwise.
std::optional<DWORD> RegistryDword(const RegistryValue& value);

// One text value of root\subKey: nullopt when the key or the value is missing, cannot
// be read, or has another type.
std::optional<std::wstring> ReadRegistryText(HKEY root, const std::wstring& subKey,
                                             const std::wstring& name);

}  // namespace vx::win
