#include "run_registration.h"

#include <windows.h>

#include "registry.h"
#include "win_util.h"

namespace vx::win {
namespace {

using OwnedLocal = Owned<wchar_t*, [](wchar_t* p) { LocalFree(p); }>;

}  // namespace

long WriteRunValue(const std::string& data) {
    HKEY raw = nullptr;
    LSTATUS status =
        RegCreateKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &raw, nullptr);
    if (status != ERROR_SUCCESS) return status;
    const OwnedKey key(raw);

    const std::wstring text = Widen(data);
    const auto bytes = (text.size() + 1) * sizeof(wchar_t);  // with the terminating NUL
    if (bytes > 0xFFFFFFFFu) return ERROR_INVALID_PARAMETER;
    return RegSetValueExW(key.Get(), kRunValueName, 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(bytes));
}

long DeleteRunValue() {
    HKEY raw = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, KEY_SET_VALUE, &raw);
    if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;  // nothing registered
    if (status != ERROR_SUCCESS) return status;
    const OwnedKey key(raw);
    status = RegDeleteValueW(key.Get(), kRunValueName);
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

std::optional<std::string> ReadRunValue() {
    const auto text = ReadRegistryText(HKEY_CURRENT_USER, kRunKeyPath, kRunValueName);
    if (!text) return std::nullopt;
    return Narrow(*text);
}

std::string SystemErrorText(long code) {
    wchar_t* raw = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&raw), 0, nullptr);
    const OwnedLocal buffer(raw);
    if (n == 0 || !buffer) return {};
    std::wstring text(raw, n);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return Narrow(text);
}

}  // namespace vx::win
