// The main window frmOpciones: the panel of modes and modifiers, the activation display, the
// tray icon and menu, minimizing/hiding/closing and the hover help.
#pragma once

#include <windows.h>

#include "key_event.h"
#include "main_window_rules.h"
#include "settings_store.h"

namespace vx::win {

// The main window's load: applies the language to its texts, restores the stored mode, modifiers
// and activation, installs the keyboard hook, adds the tray icon, and shows the window as the
// stored preferences say (normal, minimized, or hidden with only the tray icon). The caller runs
// the message loop; the program ends (PostQuitMessage) when the main window closes.
// `store` and `personal` must live as long as the window.
HWND ShowMainWindow(HINSTANCE instance, SettingsStore& store, PersonalAlphabet& personal);

// Lets the main window object go (destroying its window first if it is still there). The program
// calls it once its message loop has ended.
void DiscardMainWindow() noexcept;

// For the message loop: Tab, Shift+Tab and the arrow keys move between the main window's
// controls. Returns true when the message was handled (do not translate or dispatch it then).
bool HandleMainWindowDialogKeys(MSG& msg);

// For a second start of the program: asks the main window of the copy that runs already to come
// forward (restored, shown when hidden, in front), passing it the right to the foreground. False
// when no such window was found (that copy may still be starting).
bool BringRunningCopyForward() noexcept;

// The program's main window, or nullptr before it exists and after it closed.
HWND MainWindowHandle() noexcept;

// The panel as it stands (for the preferences save). Requires the main window.
PanelSnapshot ReadMainWindowPanel();

// Re-labels the main window in the current language (the language window calls it).
void ApplyMainWindowTexts();

// The child-window id of a control and the command id of a tray menu item.
constexpr int MainWindowControlId(ControlId id) noexcept {
    return 100 + static_cast<int>(id);
}
constexpr int MainWindowMenuCommand(MenuId id) noexcept {
    return 1000 + static_cast<int>(id);
}

}  // namespace vx::win
