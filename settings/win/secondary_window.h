// What a secondary window (preferences, language, personal alphabet, about) gets of the main
// window that opens it: the window never reaches for the main window itself, nor for another
// secondary window (the preferences window opens the language window through openLanguage). Each
// opener returns when its window has closed; a second request while it is open brings it to the
// front. It lives with the settings, which it hands over; the window kit below knows nothing of it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "key_event.h"
#include "settings_keys.h"
#include "settings_store.h"

namespace vx::win {

struct SecondaryWindowContext {
    HINSTANCE instance;
    HWND owner;  // the main window
    SettingsStore& store;
    PersonalAlphabet& personal;
    std::function<PanelSnapshot()> readPanel = {};  // the panel as it stands (the save stores it)
    std::function<void()> relabelOwner = {};        // after a new language: every open window
    std::function<void()> openLanguage = {};        // the language window, over the asking one
    // The executables of the windows open now (the program list's pick-list).
    std::function<std::vector<std::string>()> openPrograms = {};
};

}  // namespace vx::win
