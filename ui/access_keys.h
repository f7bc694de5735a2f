// Access keys (Alt+letter) for a window's labelled controls, chosen from the captions of the
// language shown: every caption gets a letter or digit of its own, unique within its window, so
// that they need no translator's care and stay unique in every language.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The plain captions (UTF-8, in the window's tab order) marked as Windows marks an access key: an
// '&' before the chosen character, every '&' of the text itself doubled. Only the letters A to Z
// and the digits are chosen (the keys every keyboard layout has); a caption prefers the first
// letter of a word, and earlier captions choose first unless a later one would be left without
// a key. A caption keeps none only when the letters cannot give every caption one.
std::vector<std::string> WithAccessKeys(const std::vector<std::string>& captions);

// A marked caption's access key in lower case, or 0 when it has none.
char AccessKeyOf(std::string_view marked) noexcept;

// The caption without its marks ("&&" back to "&").
std::string WithoutAccessKey(std::string_view marked);

}  // namespace vx
