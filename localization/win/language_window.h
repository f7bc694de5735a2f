// frmLanguage: the choice of the interface language.
#pragma once

#include "form_window.h"
#include "secondary_window.h"

namespace vx::win {

// After a choice the context's relabelOwner re-labels the open windows.
void OpenLanguageWindow(const SecondaryWindowContext& context);

// The control table (the layout tests measure its texts).
const FormLook& LanguageLook() noexcept;

}  // namespace vx::win
