#include "single_instance.h"

#include <sddl.h>

#include <vector>

#include "startup_rules.h"

namespace vx::win {

namespace {

std::string UserSidText() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    const OwnedHandle owned(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return {};
    std::string sid = Narrow(text);
    LocalFree(text);
    return sid;
}

}  // namespace

std::string CurrentUserId() {
    if (std::string sid = UserSidText(); !sid.empty()) return sid;
    wchar_t name[257] = {};
    DWORD length = 257;
    if (GetUserNameW(name, &length)) return Narrow(name);
    return "unknown";
}

bool SingleInstance::AnotherIsRunning() {
    const std::wstring name = Widen(startup::InstanceMutexName(CurrentUserId()));
    mutex_.Reset(CreateMutexW(nullptr, FALSE, name.c_str()));
    const DWORD error = GetLastError();
    // A mutex created by the running copy is found (ERROR_ALREADY_EXISTS) or, when that copy runs
    // with other rights in the same session, refused to us (ERROR_ACCESS_DENIED). Any other
    // failure tells nothing; the program then starts as if it were alone.
    if (mutex_) return error == ERROR_ALREADY_EXISTS;
    return error == ERROR_ACCESS_DENIED;
}

}  // namespace vx::win
