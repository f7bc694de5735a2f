#include "error_box.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "modal_loops.h"
#include "win_util.h"

namespace vx::win {
namespace {

// The texts of the error boxes on screen now. A message box runs a message loop of its own, so
// while one is up the same handler can run again (a timer, a posted error, another key) and fail
// the same way; stacking a box per run would bury the program under copies. Boxes can come from
// any thread, hence the lock; it is never held while a box is up.
std::mutex g_boxesMutex;
std::vector<std::wstring> g_boxesOnScreen;

// Registers `text` as on screen; false when a box with the same text is up already.
bool EnterBox(const std::wstring& text) {
    const std::lock_guard lock(g_boxesMutex);
    if (std::find(g_boxesOnScreen.begin(), g_boxesOnScreen.end(), text) != g_boxesOnScreen.end())
        return false;
    g_boxesOnScreen.push_back(text);
    return true;
}

void LeaveBox(const std::wstring& text) noexcept {
    const std::lock_guard lock(g_boxesMutex);
    const auto it = std::find(g_boxesOnScreen.begin(), g_boxesOnScreen.end(), text);
    if (it != g_boxesOnScreen.end()) g_boxesOnScreen.erase(it);
}

}  // namespace

void ShowErrorBox(HWND owner, int number, const std::string& description) noexcept {
    try {
        const std::wstring text = Widen(ErrorBoxText(number, description));
        if (!EnterBox(text)) return;
        ShowMessageBox(owner, text, L"ERROR!", MB_OK | MB_ICONERROR);
        LeaveBox(text);
    } catch (...) {
        EnterModalLoop();
        MessageBoxW(owner, L"Out of memory.", L"ERROR!", MB_OK | MB_ICONERROR);
        LeaveModalLoop();
    }
}

}  // namespace vx::win
