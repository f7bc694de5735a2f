// The openers of the windows the main window shows modally. Each returns when its window has
// closed; a second request while it is open brings it to the front.
#pragma once

#include <windows.h>

#include "form_window.h"
#include "key_event.h"
#include "settings_store.h"

namespace vx::win {

struct SecondaryWindowContext {
    HINSTANCE instance;
    HWND owner;  // the main window
    SettingsStore& store;
    PersonalAlphabet& personal;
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
