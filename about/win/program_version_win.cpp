/*
 * Reads the running executable's fixed file version from its own version resource and returns
 * major, minor and revision. Any failed step raises AppError rather than returning part of a
 * version: no path, no resource, or a root block shorter than VS_FIXEDFILEINFO.
 */
#include "program_version_win.h"

#include <windows.h>

#include <string>
#include <vector>

#include "app_error.h"
#include "program_path.h"
#include "win_util.h"

namespace vx::win {

// Read back from the running executable, so that the title shows what the file itself says.
VersionNumbers ProgramVersion() {
    const std::wstring path = Widen(ExecutablePath());
    if (path.empty()) throw AppError(kErrUnexpected, "The program's file name could not be read.");
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::vector<unsigned char> block(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, block.data()) ||
        !VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) ||
        length < sizeof(VS_FIXEDFILEINFO))
        throw AppError(kErrUnexpected, "The program's version could not be read.");
    // The high word of dwFileVersionMS is the major and the low word the minor. The high word of
    // dwFileVersionLS is the revision; its low word, the fourth part, is dropped.
    return {HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
            HIWORD(info->dwFileVersionLS)};
}

}  // namespace vx::win
