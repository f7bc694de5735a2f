// frmPersonal: the editor of the personal alphabet.
#pragma once

#include "form_window.h"
#include "secondary_window.h"

namespace vx::win {

void OpenPersonalWindow(const SecondaryWindowContext& context);

// The control table (the layout tests measure its texts).
const FormLook& PersonalLook() noexcept;

}  // namespace vx::win
