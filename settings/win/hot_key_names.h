// The hot keys by name, as the keyboard layout names its keys ("Strg+Umschalt+F9" on a German
// layout): what the preferences' boxes, the tray menu and the main window's help show.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "hot_keys.h"

namespace vx::win {

// The layout's name of a key (F1..F24 and Pause by their own names); "" for no key.
std::string KeyNameOf(std::uint32_t vk);
// The combination: modifiers then key, joined with "+"; "" for no key.
std::string HotKeyDisplayName(HotKey key);
// The names of the on/off, stored-text and clipboard keys, for NameHotKeysIn.
std::array<std::string, 3> HotKeyNames(const HotKeys& keys);

}  // namespace vx::win
