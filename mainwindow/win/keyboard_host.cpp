#include "keyboard_host.h"

#include "app_error.h"
#include "error_box.h"
#include "win_util.h"

namespace vx::win {

void KeyboardHost::Install(KeyboardClient& client, bool guardPasswords) {
    InstallKeyboardHook(instance_, client);
    if (guardPasswords && !passwordGuard_) passwordGuard_ = PasswordGuard::Start(instance_);
}

void KeyboardHost::Remove() noexcept {
    RemoveKeyboardHook();
    passwordGuard_.reset();
}

void KeyboardHost::PostError(HWND window, UINT message, int number,
                             const std::string& description) noexcept {
    try {
        const std::lock_guard<std::mutex> hold(errorsLock_);
        postedErrors_.emplace_back(number, description);
    } catch (...) {
        return;
    }
    PostMessageW(window, message, 0, 0);
}

void KeyboardHost::ShowPostedErrors(HWND window, const TrayIcon& tray) {
    std::deque<std::pair<int, std::string>> errors;
    {
        const std::lock_guard<std::mutex> hold(errorsLock_);
        errors.swap(postedErrors_);
    }
    for (const auto& [number, text] : errors) {
        const HWND front = GetForegroundWindow();
        DWORD pid = 0;
        if (front) GetWindowThreadProcessId(front, &pid);
        switch (faults_.Choose(number, text, pid == GetCurrentProcessId(), tray.Shown(),
                               GetTickCount())) {
            case FaultDisplay::Notification:
                tray.Notify(Widen(kErrorBoxTitle), Widen(ErrorBoxText(number, text)));
                break;
            case FaultDisplay::Box:
                ShowErrorBox(window, number, text);
                if (!IsWindow(window)) return;
                break;
            case FaultDisplay::Nothing:
                break;
        }
    }
}

}  // namespace vx::win
