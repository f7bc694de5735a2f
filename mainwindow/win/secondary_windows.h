// The openers of the windows the main window shows modally. Each returns when its window has
// closed; a second request while it is open brings it to the front.
#pragma once

#include <windows.h>

#include "form_window.h"
#include <functional>

#include "key_event.h"
#include "main_window_rules.h"
#include "settings_store.h"

namespace vx::win {

// What a secondary window gets of the main window: it never reaches for the main window itself.
struct SecondaryWindowContext {
    HINSTANCE instance;
    HWND owner;  // the main window
    SettingsStore& store;
    PersonalAlphabet& personal;
    std::function<PanelSnapshot()> readPanel = {};  // the panel as it stands (the save stores it)
    std::function<void()> relabelOwner = {};        // after a new language
};

void OpenPreferencesWindow(const SecondaryWindowContext& context);  // frmPreferencias
void OpenLanguageWindow(const SecondaryWindowContext& context);     // frmLanguage
void OpenPersonalWindow(const SecondaryWindowContext& context);     // frmPersonal
void OpenAboutWindow(const SecondaryWindowContext& context);        // frmAbout

// Re-labels an open preferences window in the current language (nothing when none is open).
void ApplyPreferencesTexts();

// The control tables of the table-built windows (the layout tests measure their texts).
const FormLook& PreferencesLook() noexcept;
const FormLook& LanguageLook() noexcept;
const FormLook& PersonalLook() noexcept;

}  // namespace vx::win
