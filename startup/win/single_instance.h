// One copy of the program per logged-on user.
#pragma once

#include <windows.h>

#include <string>

#include "win_util.h"

namespace vx::win {

// The identity of the user running this process: the SID in its text form, or the user name when
// the SID cannot be read.
std::string CurrentUserId();

// Holds the per-user mutex for as long as it lives (the first copy owns it, so that a later start
// can wait for it to end).
class SingleInstance {
  public:
    SingleInstance() = default;
    SingleInstance(SingleInstance&& other) noexcept;
    SingleInstance& operator=(SingleInstance&& other) noexcept;
    ~SingleInstance();

    // Creates (or opens) the user's mutex. True when another copy already holds it.
    bool AnotherIsRunning();
    // After AnotherIsRunning: waits for the running copy while it is ending (or may be about to
    // say so). True once it has gone: this copy then holds the name and runs.
    bool WaitForRunningCopy();
    // This copy is ending: a start from now on waits for it instead of being turned away.
    void Ending() noexcept;

    // While one lives, a start turned away that finds it says nothing (one box for many).
    class Telling {
      public:
        // True when this start is the one to say "already running".
        bool Tells();

      private:
        OwnedHandle token_;
    };

  private:
    void Release() noexcept;
    OwnedHandle mutex_;
    OwnedHandle ending_;
    bool owned_ = false;
};

}  // namespace vx::win
