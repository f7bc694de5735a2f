// Reading and checking the message files: the parser the catalog is built with, and the rules
// every language's table must keep (used by `vexaglyph-catalog --check` and the unit tests).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "message_data.h"

namespace vx::catalog {

// The numbers a message may have; those given are 0..166 and 200..213 (MessageExpected).
inline constexpr int kMessageCount = 300;

struct MessageLine {
    int number;
    std::string_view text;
};

struct ParsedFile {
    std::vector<MessageLine> messages;  // in file order, malformed lines left out
    std::vector<std::string> problems;  // "line N: what is wrong"
};

// Splits a message file into "NUMBER<TAB>text" lines. A line that does not have that form, a
// number outside 0..299 and a number given twice (the later line) become problems.
ParsedFile ParseMessageFile(std::string_view text);

// Whether the table must hold message `number` of language `index`.
bool MessageExpected(int index, int number) noexcept;

// A text as the NumericalCode writing mode types it: the way message 5 spells message 141. The
// mode replaces the 26 letter keys whatever the case, so a letter of either case becomes its
// digit or capital. A letter with accents is typed with its base letter's key, the one its
// canonical decomposition gives, and is spelt as that letter ("ó" as "4", "ç" as "C"). A letter
// without one (ð, þ, æ, ø, ß, ł, œ) has a key of its own that the mode leaves alone, so it stays
// as written, as do digits, blanks and signs. Accented letters are known up to U+017F (every
// letter of the program's languages); any later character stays as written.
std::string SpellInNumericalCode(std::string_view text);

// Every rule of the table checked over the given files; one line per broken rule, prefixed by the
// file's page code and the message number ("de 137: ..."). Empty when the table is sound.
std::vector<std::string> CheckMessageFiles(const std::vector<detail::MessageFile>& files);

// The same over the table built into the program.
std::vector<std::string> CheckCatalog();

}  // namespace vx::catalog
