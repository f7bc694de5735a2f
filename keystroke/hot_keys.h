// The program's hot keys: on/off, the stored text, the clipboard and the next writing mode, each a
// key alone or with Ctrl, Alt, Shift or Win, chosen by the user. How they are stored, which one a
// key press is, which combinations cannot be one, and their names.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// Modifier bits of a hot key (and of the modifiers held at a key press).
inline constexpr std::uint32_t kHotShift = 1, kHotCtrl = 2, kHotAlt = 4, kHotWin = 8;

struct HotKey {
    std::uint32_t vk = 0;  // 0: no key
    std::uint32_t modifiers = 0;
    bool operator==(const HotKey&) const = default;
};

// The four roles, in the order of the preferences' boxes and of HotKeys::keys.
enum class HotKeyRole { OnOff, AutoText, Clipboard, NextMode };
inline constexpr int kHotKeyRoles = 4;

struct HotKeys {
    // F8 switches, F12 types the stored text, Pause the clipboard; no key moves between modes.
    std::array<HotKey, kHotKeyRoles> keys{{{119, 0}, {123, 0}, {19, 0}, {0, 0}}};
    const HotKey& operator[](HotKeyRole r) const { return keys[static_cast<std::size_t>(r)]; }
    HotKey& operator[](HotKeyRole r) { return keys[static_cast<std::size_t>(r)]; }
    bool operator==(const HotKeys&) const = default;
};

// The stored form: the virtual-key code plus 256 times the modifier bits (0: no key). A number
// that is no key (negative, above 4095, or a modifier bit without a key) gives nullopt-like
// {0, 0} through IsHotKeyCode's check.
long long HotKeyCode(HotKey key) noexcept;
bool IsHotKeyCode(long long code) noexcept;
HotKey HotKeyFromCode(long long code) noexcept;

enum class HotKeyAction { None, OnOff, AutoText, Clipboard, NextMode, PreviousMode };

// Which hot key a press of `vk` with the modifiers `held` is. Modifiers must match exactly, but
// the on/off key alone still switches while Shift, Ctrl or Win is held (as F8 always did), and
// the next-mode key with Shift added goes to the previous mode.
HotKeyAction MatchHotKey(const HotKeys& keys, std::uint32_t vk, std::uint32_t held) noexcept;

// Shift, Ctrl, Alt and Win themselves (either side), which are no key of a combination.
bool IsModifierKey(std::uint32_t vk) noexcept;

enum class HotKeyRefusal {
    None,
    OrdinaryTyping,  // a key that types (letter, digit, space, Enter...) without Ctrl, Alt or Win
    Taken,           // already given to another of the program's keys
    System,          // the system's own (Ctrl+Alt+Del, Win+L, Ctrl+Shift+Esc, Alt+Tab...)
};
// Whether `wanted` may become the key of `role`, the others being as in `keys`. No key is
// always allowed.
HotKeyRefusal CheckHotKey(const HotKeys& keys, HotKeyRole role, HotKey wanted) noexcept;

// Keys that Windows reports with the extended flag (the key name's scan code needs it).
bool IsExtendedVk(std::uint32_t vk) noexcept;
// A name for keys the layout may not name (F1..F24, Pause); empty for the others.
std::string_view FallbackKeyName(std::uint32_t vk) noexcept;

// "Ctrl+Alt+Shift+Win+" in that order with the given names, then `keyName`.
struct ModifierNames {
    std::string ctrl = "Ctrl", alt = "Alt", shift = "Shift", win = "Win";
};
std::string HotKeyName(HotKey key, std::string_view keyName, const ModifierNames& names);

// A text naming F8, F12 or Pause (the help line, the tooltips) with those words replaced by the
// stored keys' names; other text is left as it is.
std::string NameHotKeysIn(std::string_view text, const std::array<std::string, 3>& names);

}  // namespace vx
