// The one place where the main window opens its secondary windows. Until those windows exist
// the openers do nothing.
#include "secondary_windows.h"

namespace vx::win {

void OpenPreferencesWindow(const SecondaryWindowContext&) {}
void OpenLanguageWindow(const SecondaryWindowContext&) {}
void OpenPersonalWindow(const SecondaryWindowContext&) {}
void OpenAboutWindow(const SecondaryWindowContext&) {}

}  // namespace vx::win
