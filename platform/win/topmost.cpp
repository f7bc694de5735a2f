#include "topmost.h"

#include "app_error.h"

namespace vx::win {

void SetTopmost(const std::string& state, HWND window) {
    HWND after = nullptr;
    if (state == "Enabled")
        after = HWND_TOPMOST;
    else if (state == "Disabled")
        after = HWND_NOTOPMOST;
    else
        return;
    if (!SetWindowPos(window, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE))
        throw AppError(kErrWindowPlacement, "The window could not be placed (error " +
                                                std::to_string(GetLastError()) + ").");
}

}  // namespace vx::win
