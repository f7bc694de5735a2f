// The settings store in the Windows registry: HKEY_CURRENT_USER\<root>, by default
// Software\Vexaglyph\Talvoren\Settings (application "Vexaglyph\Talvoren", section "Settings"),
// one REG_SZ value per key, text stored as UTF-16.
//
// Every Read or Write opens the key, does one registry call on it and closes it again; a Write is
// one immediate RegSetValueExW. Keys and values are never deleted or enumerated.
//
// What a read gives, by what is stored:
// - no Settings key, or no value of that name: nullopt (the reader's default applies);
// - REG_SZ: its text up to the first NUL (an existing empty value gives ""), any length;
// - REG_EXPAND_SZ: its text as stored, without expanding %VARIABLES%;
// - REG_DWORD, REG_QWORD: the number as decimal text ("1"), so a hand-made number still reads;
// - any other type (REG_BINARY, REG_MULTI_SZ, REG_NONE, ...): AppError(kErrTypeMismatch) naming
//   the key and the type; the value is left as it is;
// - the key cannot be opened or read for another reason: AppError(kErrSettingsStore).
// A Write always stores REG_SZ, replacing a value of another type; failure is
// AppError(kErrSettingsStore).
#pragma once

#include <string>

#include "settings_store.h"

namespace vx::win {

inline constexpr const wchar_t* kSettingsKeyPath = L"Software\\Vexaglyph\\Talvoren\\Settings";

class RegistrySettingsStore final : public SettingsStore {
  public:
    // `keyPath` below HKEY_CURRENT_USER; tests pass a path of their own.
    explicit RegistrySettingsStore(std::wstring keyPath = kSettingsKeyPath);

    std::optional<std::string> Read(std::string_view key) override;
    void Write(std::string_view key, std::string_view text) override;

    const std::wstring& KeyPath() const noexcept { return keyPath_; }

  private:
    std::wstring keyPath_;
};

}  // namespace vx::win
