#pragma once
// Template definitions of win_util.h.
#include "app_error.h"

namespace vx::win {

template <typename F>
bool Guarded(HWND owner, F&& body) noexcept {
    try {
        body();
        return true;
    } catch (const AppError& e) {
        ShowErrorBox(owner, e.number(), e.what());
    } catch (const std::exception& e) {
        ShowErrorBox(owner, kErrUnexpected, e.what());
    } catch (...) {
        ShowErrorBox(owner, kErrUnexpected, "Unexpected failure.");
    }
    return false;
}

}  // namespace vx::win
