// frmAbout: the program's name and version, the system report, the links and the music.
#pragma once

#include "secondary_window.h"

namespace vx::win {

void OpenAboutWindow(const SecondaryWindowContext& context);

}  // namespace vx::win
