#include "process_integrity.h"

#include <vector>

namespace vx::win {
namespace {

struct OwnedHandle {
    HANDLE h = nullptr;
    ~OwnedHandle() {
        if (h) CloseHandle(h);
    }
};

}  // namespace

// PROCESS_QUERY_LIMITED_INFORMATION is the one right a process may be given to a process of
// higher integrity (PROCESS_QUERY_INFORMATION, VM_READ and the like are refused there):
// https://learn.microsoft.com/en-us/windows/win32/procthread/process-security-and-access-rights
// The token is asked for TokenIntegrityLevel, whose TOKEN_MANDATORY_LABEL's SID ends in the
// level's RID:
// https://learn.microsoft.com/en-us/previous-versions/dotnet/articles/bb625966(v=msdn.10)
// https://learn.microsoft.com/en-us/windows/win32/api/winnt/ns-winnt-token_mandatory_label
// Nothing more is tried: a lower-integrity program may not send or post messages to such a
// window, inject input into it, hook or inject into its process (User Interface Privilege
// Isolation), and asking to run elevated or with uiAccess only to reach it is not this
// program's place.
std::optional<std::uint32_t> ProcessIntegrityLevel(DWORD pid) noexcept {
    if (pid == 0) return std::nullopt;
    OwnedHandle process{OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)};
    if (!process.h) return std::nullopt;
    OwnedHandle token;
    if (!OpenProcessToken(process.h, TOKEN_QUERY, &token.h)) return std::nullopt;
    DWORD size = 0;
    GetTokenInformation(token.h, TokenIntegrityLevel, nullptr, 0, &size);
    if (size < sizeof(TOKEN_MANDATORY_LABEL) || size > 4096) return std::nullopt;
    std::vector<unsigned char> buffer;
    try {
        buffer.resize(size);
    } catch (...) {
        return std::nullopt;
    }
    if (!GetTokenInformation(token.h, TokenIntegrityLevel, buffer.data(), size, &size))
        return std::nullopt;
    const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data());
    const PSID sid = label->Label.Sid;
    if (!sid || !IsValidSid(sid)) return std::nullopt;
    const UCHAR count = *GetSidSubAuthorityCount(sid);
    if (count == 0) return std::nullopt;
    return static_cast<std::uint32_t>(*GetSidSubAuthority(sid, count - 1u));
}

std::optional<std::uint32_t> WindowIntegrityLevel(HWND window) noexcept {
    DWORD pid = 0;
    if (!window || !GetWindowThreadProcessId(window, &pid)) return std::nullopt;
    return ProcessIntegrityLevel(pid);
}

}  // namespace vx::win
