// The main window frmOpciones: the panel of modes and modifiers, the activation display, the
// tray icon and menu, minimizing/hiding/closing and the hover help.
#pragma once

#include <windows.h>

#include "key_event.h"
#include "settings_store.h"

namespace vx::win {

// The main window's load: applies the language to its texts, restores the stored mode, modifiers
// and activation, installs the keyboard hook, adds the tray icon, and shows the window as the
// stored preferences say (normal, minimized, or hidden with only the tray icon). The caller runs
// the message loop; the program ends (PostQuitMessage) when the main window closes.
// `store` and `personal` must live as long as the window.
HWND ShowMainWindow(HINSTANCE instance, SettingsStore& store, PersonalAlphabet& personal);

}  // namespace vx::win
