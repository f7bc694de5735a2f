// The integrity level of a process, for telling when the window in front is out of the keyboard
// hook's reach (OutOfHooksReach decides).
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

namespace vx::win {

// The mandatory label's RID of process `pid` (SECURITY_MANDATORY_MEDIUM_RID...), or nullopt when
// it cannot be read. Asks only what a process of normal rights may ask of any other.
std::optional<std::uint32_t> ProcessIntegrityLevel(DWORD pid) noexcept;
// The same for the process of `window`.
std::optional<std::uint32_t> WindowIntegrityLevel(HWND window) noexcept;

}  // namespace vx::win
