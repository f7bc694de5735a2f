#include "app_error.h"

#include "utf8.h"

namespace vx {

std::string QuoteStoredValue(std::string_view value) {
    // Count characters, not bytes, and cut only between two of them; an invalid byte counts as
    // one character, so the cut never splits a valid sequence.
    std::size_t pos = 0;
    std::size_t characters = 0;
    while (pos < value.size() && characters < kQuotedValueLimit) {
        utf8::Next(value, pos);
        ++characters;
    }
    std::string quoted = "\"";
    quoted.append(value.substr(0, pos));
    if (pos < value.size()) quoted += "\u2026";
    quoted += '"';
    return quoted;
}

}  // namespace vx
