// One copy of the program per logged-on user.
#pragma once

#include <windows.h>

#include <string>

#include "win_util.h"

namespace vx::win {

// The identity of the user running this process: the SID in its text form, or the user name when
// the SID cannot be read.
std::string CurrentUserId();

// Holds the per-user mutex for as long as it lives.
class SingleInstance {
  public:
    // Creates (or opens) the user's mutex. True when another copy already holds it.
    bool AnotherIsRunning();

  private:
    OwnedHandle mutex_;
};

}  // namespace vx::win
