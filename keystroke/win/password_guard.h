// Watches the desktop's keyboard focus and keeps the answer to "is the focus in a password box"
// ready for the keyboard hook, which only reads it.
#pragma once

#include <windows.h>

#include <memory>

namespace vx::win {

class PasswordGuard {
  public:
    // Starts watching on the calling (user-interface) thread, which must pump messages. Returns
    // nullptr when the system refuses; the program then runs on without the guard. With
    // `askAutomation` false only standard edit controls are recognised. At most one guard runs.
    static std::unique_ptr<PasswordGuard> Start(HINSTANCE instance, bool askAutomation = true);
    ~PasswordGuard();
    PasswordGuard(const PasswordGuard&) = delete;
    PasswordGuard& operator=(const PasswordGuard&) = delete;

    struct State;

  private:
    explicit PasswordGuard(std::unique_ptr<State> state) noexcept;
    std::unique_ptr<State> state_;
};

// The running guard's cached answer; false when no guard runs.
bool IsFocusInPasswordBox() noexcept;

// Measuring aid: called on the user-interface thread whenever the answer about a new focus is
// in, with the answer and the QueryPerformanceCounter ticks from the focus event's arrival to it.
// nullptr (the default) turns it off.
using PasswordGuardObserver = void (*)(bool password, LONGLONG ticks) noexcept;
void SetPasswordGuardObserver(PasswordGuardObserver observer) noexcept;

}  // namespace vx::win
