// frmLanguage's rules that need no window: its caption, the accept, and the places of its 26
// options with the arrow keys among them.
#pragma once

#include <cstdint>
#include <string>

namespace vx {

class SettingsStore;

// The caption while option `index` is checked: message 137 in that language.
std::string LanguageWindowCaption(int index);

// Accept: makes `index` the current language, then writes Language = the index in decimal.
// A failing write throws AppError naming the key (the language is current by then).
void AcceptLanguage(SettingsStore& store, int index);

// The options stand in two columns of 13: 0..12 on the left, 13..25 on the right.
struct LanguageSlot {
    int column;
    int row;
};
LanguageSlot LanguageOptionSlot(int index) noexcept;

// The option an arrow key moves to. Up (38) and Down (40) walk the 26 options in their order,
// round: Down goes from the bottom of the left column (12) to the top of the right one (13),
// and from the last (25) to the first (0); Up the reverse. Left (37) and Right (39) move to the
// same row of the other column. Any other key, or an index outside 0..25, leaves it unchanged.
int LanguageIndexAfterKey(int index, std::uint32_t vk) noexcept;

}  // namespace vx
