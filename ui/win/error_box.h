// The common error box, and the one guard of every event handler that shows it.
#pragma once

#include <windows.h>

#include <string>

#include "app_error.h"

namespace vx::win {

// The common error box: critical icon, title "ERROR!", text "number - description". Returns when
// the box is answered; at once, showing nothing, when a box with the same number and text is on
// screen already. Counted as a nested loop, as every message box (ShowMessageBox).
void ShowErrorBox(HWND owner, int number, const std::string& description) noexcept;

// Runs `body` and turns any exception into the common error box: the one guard of an event
// handler. Returns false when it caught something.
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
