// Keeping a window above the others.
#pragma once

#include <windows.h>

#include <string>

namespace vx::win {

// SetTopmost("Enabled"|"Disabled", window); any other text does nothing (case-sensitive).
// Throws AppError(kErrWindowPlacement) when the system refuses.
void SetTopmost(const std::string& state, HWND window);

}  // namespace vx::win
