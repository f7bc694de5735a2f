#include "hot_keys.h"

namespace vx {
namespace {

constexpr std::uint32_t kAllModifiers = kHotShift | kHotCtrl | kHotAlt | kHotWin;

// The keys that type something when pressed alone or with Shift: letters, digits (also on the
// number pad), the number pad's operators, the punctuation keys, space, Enter, Tab and Backspace.
bool TypesText(std::uint32_t vk) noexcept {
    return (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || (vk >= 0x60 && vk <= 0x6F) ||
           (vk >= 0xBA && vk <= 0xC0) || (vk >= 0xDB && vk <= 0xDF) || vk == 0xE2 || vk == 0x20 ||
           vk == 0x0D || vk == 0x09 || vk == 0x08;
}

// Combinations the system keeps for itself: a program never gets them, or takes them from the
// user's ways to reach Windows. Secure attention (Ctrl+Alt+Del, also with Shift), locking
// (Win+L), the Task Manager (Ctrl+Shift+Esc), task switching (Alt+Tab, Alt+Esc, Ctrl+Esc).
struct SystemCombination {
    std::uint32_t vk;
    std::uint32_t modifiers;
};
constexpr SystemCombination kSystem[] = {
    {0x2E, kHotCtrl | kHotAlt},
    {0x2E, kHotCtrl | kHotAlt | kHotShift},
    {'L', kHotWin},
    {0x1B, kHotCtrl | kHotShift},
    {0x09, kHotAlt},
    {0x09, kHotAlt | kHotShift},
    {0x1B, kHotAlt},
    {0x1B, kHotCtrl},
};

bool Same(HotKey a, HotKey b) noexcept {
    return a.vk != 0 && a == b;
}

// The previous-mode form of a next-mode key: Shift added (none when it has Shift already).
HotKey WithShift(HotKey key) noexcept {
    if (key.vk == 0 || (key.modifiers & kHotShift) != 0) return {};
    return {key.vk, key.modifiers | kHotShift};
}

}  // namespace

long long HotKeyCode(HotKey key) noexcept {
    if (key.vk == 0) return 0;
    return static_cast<long long>(key.vk) + 256LL * (key.modifiers & kAllModifiers);
}

bool IsHotKeyCode(long long code) noexcept {
    return code == 0 || (code > 0 && code < 4096 && code % 256 != 0 &&
                         !IsModifierKey(static_cast<std::uint32_t>(code % 256)));
}

HotKey HotKeyFromCode(long long code) noexcept {
    if (code == 0 || !IsHotKeyCode(code)) return {};
    return {static_cast<std::uint32_t>(code % 256), static_cast<std::uint32_t>(code / 256)};
}

bool IsModifierKey(std::uint32_t vk) noexcept {
    switch (vk) {
        case 0x10:
        case 0x11:
        case 0x12:  // Shift, Ctrl, Alt
        case 0x5B:
        case 0x5C:  // the Windows keys
        case 0xA0:
        case 0xA1:
        case 0xA2:
        case 0xA3:
        case 0xA4:
        case 0xA5:
            return true;
        default:
            return false;
    }
}

HotKeyAction MatchHotKey(const HotKeys& keys, std::uint32_t vk, std::uint32_t held) noexcept {
    held &= kAllModifiers;
    const HotKey pressed{vk, held};
    const HotKey onOff = keys[HotKeyRole::OnOff];
    if (Same(onOff, pressed) ||
        (onOff.vk == vk && onOff.modifiers == 0 && (held & kHotAlt) == 0 && vk != 0))
        return HotKeyAction::OnOff;
    if (Same(keys[HotKeyRole::AutoText], pressed)) return HotKeyAction::AutoText;
    if (Same(keys[HotKeyRole::Clipboard], pressed)) return HotKeyAction::Clipboard;
    if (Same(keys[HotKeyRole::NextMode], pressed)) return HotKeyAction::NextMode;
    if (Same(WithShift(keys[HotKeyRole::NextMode]), pressed)) return HotKeyAction::PreviousMode;
    return HotKeyAction::None;
}

HotKeyRefusal CheckHotKey(const HotKeys& keys, HotKeyRole role, HotKey wanted) noexcept {
    if (wanted.vk == 0) return HotKeyRefusal::None;
    for (const SystemCombination& s : kSystem)
        if (s.vk == wanted.vk && s.modifiers == wanted.modifiers) return HotKeyRefusal::System;
    if (TypesText(wanted.vk) && (wanted.modifiers & (kHotCtrl | kHotAlt | kHotWin)) == 0)
        return HotKeyRefusal::OrdinaryTyping;
    // The next-mode key takes its Shift form too (the previous mode).
    const bool next = role == HotKeyRole::NextMode;
    for (int i = 0; i < kHotKeyRoles; ++i) {
        if (static_cast<HotKeyRole>(i) == role) continue;
        const HotKey other = keys.keys[static_cast<std::size_t>(i)];
        const bool otherNext = static_cast<HotKeyRole>(i) == HotKeyRole::NextMode;
        if (Same(other, wanted) || (next && Same(other, WithShift(wanted))) ||
            (otherNext && Same(WithShift(other), wanted)))
            return HotKeyRefusal::Taken;
        // The on/off key alone switches with Shift, Ctrl or Win held too.
        if (static_cast<HotKeyRole>(i) == HotKeyRole::OnOff && other.vk == wanted.vk &&
            other.modifiers == 0 && (wanted.modifiers & kHotAlt) == 0)
            return HotKeyRefusal::Taken;
        if (role == HotKeyRole::OnOff && wanted.modifiers == 0 && other.vk == wanted.vk &&
            (other.modifiers & kHotAlt) == 0)
            return HotKeyRefusal::Taken;
    }
    return HotKeyRefusal::None;
}

bool IsExtendedVk(std::uint32_t vk) noexcept {
    // Page Up..Down arrow, Insert, Delete, the Windows and menu keys, number pad divide, Num Lock,
    // the right Ctrl and Alt.
    return (vk >= 0x21 && vk <= 0x28) || vk == 0x2D || vk == 0x2E || (vk >= 0x5B && vk <= 0x5D) ||
           vk == 0x6F || vk == 0x90 || vk == 0xA3 || vk == 0xA5;
}

std::string_view FallbackKeyName(std::uint32_t vk) noexcept {
    static constexpr std::string_view kF[] = {
        "F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",  "F9",  "F10", "F11", "F12",
        "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
    if (vk >= 0x70 && vk <= 0x87) return kF[vk - 0x70];
    if (vk == 0x13) return "Pause";
    return {};
}

std::string HotKeyName(HotKey key, std::string_view keyName, const ModifierNames& names) {
    std::string out;
    if (key.modifiers & kHotCtrl) out += names.ctrl + "+";
    if (key.modifiers & kHotAlt) out += names.alt + "+";
    if (key.modifiers & kHotShift) out += names.shift + "+";
    if (key.modifiers & kHotWin) out += names.win + "+";
    out += keyName;
    return out;
}

std::string NameHotKeysIn(std::string_view text, const std::array<std::string, 3>& names) {
    // Whole words only: "F1" in "F12" is no F12, and "Pause" inside another word is none.
    static constexpr std::string_view kWords[] = {"F8", "F12", "Pause"};
    const auto isWordChar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        if (i == 0 || !isWordChar(text[i - 1])) {
            for (std::size_t w = 0; w < 3; ++w) {
                const std::string_view word = kWords[w];
                const std::size_t end = i + word.size();
                if (text.substr(i, word.size()) == word &&
                    (end == text.size() || !isWordChar(text[end]))) {
                    out += names[w];
                    i = end;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

}  // namespace vx
