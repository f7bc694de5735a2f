// frmPreferencias: the program's preferences, saved together with the main window's panel.
#pragma once

#include "form_window.h"
#include "secondary_window.h"

namespace vx::win {

void OpenPreferencesWindow(const SecondaryWindowContext& context);

// Re-labels an open preferences window in the current language (nothing when none is open).
void ApplyPreferencesTexts();

// The control table (the layout tests measure its texts).
const FormLook& PreferencesLook() noexcept;

}  // namespace vx::win
