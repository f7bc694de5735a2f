// Small UTF-8 helpers for the portable core (text is UTF-8 std::string throughout).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vx::utf8 {

// Decodes the code point starting at text[pos] and advances pos. An invalid byte decodes as
// U+FFFD and advances by one, so decoding never stops early or loops.
char32_t Next(std::string_view text, std::size_t& pos) noexcept;

void Append(std::string& out, char32_t cp);

std::size_t CountCodePoints(std::string_view text) noexcept;

// Removes the last code point of text (a Backspace in a plain text box).
void PopBack(std::string& text) noexcept;

}  // namespace vx::utf8
