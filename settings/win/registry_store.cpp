#include "registry_store.h"

#include <cstring>

#include "app_error.h"
#include "registry.h"
#include "win_util.h"

namespace vx::win {
namespace {

std::string TypeName(DWORD type) {
    switch (type) {
        case REG_NONE:
            return "REG_NONE";
        case REG_BINARY:
            return "REG_BINARY";
        case REG_MULTI_SZ:
            return "REG_MULTI_SZ";
        case REG_LINK:
            return "REG_LINK";
        case REG_DWORD_BIG_ENDIAN:
            return "REG_DWORD_BIG_ENDIAN";
        default:
            return "registry type " + std::to_string(type);
    }
}

AppError StoreError(const char* what, std::string_view key, LSTATUS status) {
    return AppError(kErrSettingsStore, std::string("Settings store: cannot ") + what + " " +
                                           QuoteStoredValue(key) + " (system error " +
                                           std::to_string(status) + ")");
}

}  // namespace

RegistrySettingsStore::RegistrySettingsStore(std::wstring keyPath) : keyPath_(std::move(keyPath)) {}

std::optional<std::string> RegistrySettingsStore::Read(std::string_view key) {
    const RegistryKey settings(HKEY_CURRENT_USER, keyPath_);
    if (settings.Status() == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (!settings) throw StoreError("open the settings to read", key, settings.Status());

    const RegistryValue value = settings.Read(Widen(key));
    if (value.status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (value.status != ERROR_SUCCESS) throw StoreError("read", key, value.status);

    if (const auto text = RegistryText(value)) return Narrow(*text);
    if (const auto number = RegistryDword(value)) return std::to_string(*number);
    if (value.type == REG_QWORD && value.data.size() == sizeof(unsigned long long)) {
        unsigned long long n = 0;
        std::memcpy(&n, value.data.data(), sizeof n);
        return std::to_string(n);
    }
    throw AppError(kErrTypeMismatch, "Type mismatch: setting " + QuoteStoredValue(key) +
                                         " is stored as " + TypeName(value.type) + ", not as text");
}

void RegistrySettingsStore::Write(std::string_view key, std::string_view text) {
    HKEY raw = nullptr;
    LSTATUS status =
        RegCreateKeyExW(HKEY_CURRENT_USER, keyPath_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &raw, nullptr);
    if (status != ERROR_SUCCESS) throw StoreError("open the settings to write", key, status);
    const OwnedKey hkey(raw);

    const std::wstring name = Widen(key);
    const std::wstring value = Widen(text);
    const auto bytes = (value.size() + 1) * sizeof(wchar_t);  // with the terminating NUL
    if (bytes > 0xFFFFFFFFu)
        throw StoreError("write (text too long)", key, ERROR_INVALID_PARAMETER);
    status =
        RegSetValueExW(hkey.Get(), name.c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>(bytes));
    if (status != ERROR_SUCCESS) throw StoreError("write", key, status);
}

}  // namespace vx::win
