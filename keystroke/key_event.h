// One keyboard event as the low-level hook delivers it, and the writing-mode state the key
// handler reads at every keystroke.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "hot_keys.h"

namespace vx {

// A copy of the platform's KBDLLHOOKSTRUCT. The handler reads vkCode and flags only.
struct KeyEvent {
    std::uint32_t vkCode = 0;
    std::uint32_t scanCode = 0;
    std::uint32_t flags = 0;
    std::uint32_t time = 0;
    std::uintptr_t extraInfo = 0;
    // The system sends the key as a system key (WM_SYSKEYDOWN/UP): Alt is held without Ctrl, or
    // the key is F10 or Alt itself. Windows also sets kFlagAltDown for a held Alt; Wine does not.
    bool systemKey = false;
};

// KBDLLHOOKSTRUCT flag bits.
inline constexpr std::uint32_t kFlagExtended = 0x01;
inline constexpr std::uint32_t kFlagLowerIlInjected = 0x02;
inline constexpr std::uint32_t kFlagInjected = 0x10;
inline constexpr std::uint32_t kFlagAltDown = 0x20;
inline constexpr std::uint32_t kFlagUp = 0x80;

// Virtual-key codes the core knows by name (Windows numbering).
namespace vk {
inline constexpr std::uint32_t kBack = 8, kTab = 9, kReturn = 13, kShift = 16, kControl = 17,
                               kMenu = 18, kPause = 19, kEscape = 27, kSpace = 32, kDelete = 46,
                               kLWin = 91, kRWin = 92, kF1 = 112, kF8 = 119, kF10 = 121, kF12 = 123,
                               kLShift = 160, kRShift = 161, kComma = 188, kPeriod = 190,
                               kPacket = 231;
}  // namespace vk

// The eleven writing modes, numbered like the main window's options and the stored Favorite.
enum class TransformMode : int {
    Haxor = 1,
    SpecialCharacters = 2,
    AlternatingCase = 3,
    NumericalCode = 4,
    Rot13 = 5,
    Encrypted = 6,
    LetterSpacing = 7,
    SimpleHaxor = 8,
    Personal = 9,
    Binary = 10,
    Hexadecimal = 11,
};

inline constexpr int kModeCount = 11;

// Mode from a stored or chosen number: 1..11 select that mode, anything else AlternatingCase.
constexpr TransformMode ModeFromNumber(long long n) noexcept {
    return (n >= 1 && n <= kModeCount) ? static_cast<TransformMode>(n)
                                       : TransformMode::AlternatingCase;
}

// The live mode and modifiers. In the program these are the main window's controls, read afresh
// for every event; the defaults are those of a first run.
struct TransformSettings {
    bool active = true;
    TransformMode mode = TransformMode::AlternatingCase;
    bool customComma = true;
    std::string commaText = ",.,";
    bool customPoint = true;
    std::string pointText = "#:!;";
    bool spaceToUnderscore = false;
    bool repeatVowels = false;
    std::string vowelCount = "2";  // the text of the count box, read as a number
    bool rot13Capitals = false;
    // The keys that switch, type the stored text or the clipboard, and move between modes.
    HotKeys hotKeys;
};

// Replacement texts of the Personal mode, entry 0 for A up to entry 25 for Z.
using PersonalAlphabet = std::array<std::string, 26>;

// The text of a personal letter never saved: "[[", fifteen digits, "]]" and a blank (20 chars).
inline constexpr const char* kPersonalPlaceholder = "[[271828182845904]] ";

// The auto-text F12 types until the user stores another one.
inline constexpr const char* kDefaultAutoText = "https://vexaglyph.example/";

}  // namespace vx
