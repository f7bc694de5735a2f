// The about window does not exist yet: its opener does nothing.
#include "secondary_windows.h"

namespace vx::win {

void OpenAboutWindow(const SecondaryWindowContext&) {}

}  // namespace vx::win
