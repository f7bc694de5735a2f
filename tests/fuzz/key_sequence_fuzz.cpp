// libFuzzer target for the key-sequence notation: the parser never crashes or hangs on any
// text (it either parses or throws AppError), and escaping any text then parsing it types
// exactly that text. Run: scripts/fuzz [seconds]
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app_error.h"
#include "key_sequence.h"
#include "utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    try {
        const auto actions = vx::ParseKeySequence(text);
        (void)vx::ToKeyStrokes(actions);
    } catch (const vx::AppError& e) {
        if (e.number() != vx::kErrBadKeySequence) std::abort();
    }

    const auto typed = vx::ParseKeySequence(vx::EscapeKeySequence(text));
    std::size_t pos = 0;
    for (const vx::KeyAction& a : typed) {
        if (pos >= text.size()) std::abort();
        const char32_t expected = vx::utf8::Next(text, pos);
        if (a.kind != vx::KeyAction::Kind::Character || a.modifiers != 0 || a.character != expected)
            std::abort();
    }
    if (pos != text.size()) std::abort();
    return 0;
}
