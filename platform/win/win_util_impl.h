#pragma once
// Template definitions of win_util.h.
#include "app_error.h"

namespace vx::win {

template <typename F>
bool Guarded(HWND owner, F&& body) noexcept {
    try {
        body();
        return true;
    } catch (...) {
        const ErrorReport r = CurrentErrorReport(kErrUnexpected, "Unexpected failure.");
        ShowErrorBox(owner, r.number, r.description);
    }
    return false;
}

}  // namespace vx::win
