#include "registry.h"

#include <cstring>

namespace vx::win {

RegistryKey::RegistryKey(HKEY root, const std::wstring& subKey, REGSAM access) noexcept {
    HKEY opened = nullptr;
    status_ = RegOpenKeyExW(root, subKey.c_str(), 0, access, &opened);
    if (status_ == ERROR_SUCCESS) key_.Reset(opened);
}

RegistryValue RegistryKey::Read(const std::wstring& name) const {
    RegistryValue value;
    if (!key_) {
        value.status = status_;
        return value;
    }
    value.data.resize(256);
    for (;;) {
        DWORD size = static_cast<DWORD>(value.data.size());
        value.status = RegQueryValueExW(key_.Get(), name.c_str(), nullptr, &value.type,
                                        value.data.data(), &size);
        if (value.status == ERROR_MORE_DATA) {
            // It grew since the last query: room for the new size and a NUL the value may lack.
            value.data.resize(static_cast<std::size_t>(size) + sizeof(wchar_t));
            continue;
        }
        value.data.resize(value.status == ERROR_SUCCESS ? size : 0);
        return value;
    }
}

std::optional<std::wstring> RegistryText(const RegistryValue& value) {
    if (value.status != ERROR_SUCCESS || (value.type != REG_SZ && value.type != REG_EXPAND_SZ))
        return std::nullopt;
    // An odd last byte is no whole character and is dropped.
    std::wstring text(value.data.size() / sizeof(wchar_t), L'\0');
    if (!text.empty()) std::memcpy(text.data(), value.data.data(), text.size() * sizeof(wchar_t));
    if (const auto nul = text.find(L'\0'); nul != std::wstring::npos) text.resize(nul);
    return text;
}

std::optional<DWORD> RegistryDword(const RegistryValue& value) {
    if (value.status != ERROR_SUCCESS || value.type != REG_DWORD ||
        value.data.size() != sizeof(DWORD))
        return std::nullopt;
    DWORD n = 0;
    std::memcpy(&n, value.data.data(), sizeof n);
    return n;
}

std::optional<std::wstring> ReadRegistryText(HKEY root, const std::wstring& subKey,
                                             const std::wstring& name) {
    return RegistryText(RegistryKey(root, subKey).Read(name));
}

}  // namespace vx::win
