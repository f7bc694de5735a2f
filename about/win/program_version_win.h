// The program's version as its own version resource (VERSIONINFO) states it.
#pragma once

#include "about_links.h"

namespace vx::win {

// Major, minor and revision of the executable's file version. Throws AppError(kErrUnexpected)
// when the executable has no readable version resource.
VersionNumbers ProgramVersion();

}  // namespace vx::win
