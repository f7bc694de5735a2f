#include "program_path.h"

#include <windows.h>

#include "win_util.h"

namespace vx::win {

std::string ExecutablePath() {
    // GetModuleFileNameW truncates silently when the buffer is short (and reports it with
    // ERROR_INSUFFICIENT_BUFFER); grow until the whole path fits. Long paths reach 32,767.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return Narrow(path);
        }
        if (path.size() >= 0x10000) return {};
        path.resize(path.size() * 2);
    }
}

std::string ExecutableFolder() {
    std::string path = ExecutablePath();
    const auto slash = path.find_last_of("\\/");
    path.resize(slash == std::string::npos ? 0 : slash);
    return path;
}

}  // namespace vx::win
