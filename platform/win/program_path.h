// Where the running program is.
#pragma once

#include <string>

namespace vx::win {

// The running executable's full path (UTF-8), however long; empty when the system cannot say.
std::string ExecutablePath();

// The folder of the running executable, without a final separator; empty when unknown.
std::string ExecutableFolder();

}  // namespace vx::win
