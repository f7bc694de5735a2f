#include "take_back.h"

#include <vector>

#include "key_event.h"
#include "key_sequence.h"

namespace vx {

void TakeBackChain::BeginKey() noexcept {
    count_ = 0;
    countable_ = true;
}

// Only plain characters of the Basic Multilingual Plane and the space bar are counted: each is
// one character to every editor. A named key (Enter makes two characters in some boxes, one in
// others), a modifier or a character beyond the plane leaves the key uncountable.
void TakeBackChain::NoteOutput(std::string_view notation) noexcept {
    if (!countable_) return;
    try {
        for (const KeyAction& a : ParseKeySequence(notation)) {
            const bool plain =
                a.modifiers == 0 && ((a.kind == KeyAction::Kind::Character && a.character >= 0x20 &&
                                      a.character < 0x10000 && a.character != 0x7F) ||
                                     (a.kind == KeyAction::Kind::VirtualKey && a.vk == vk::kSpace));
            if (!plain) {
                countable_ = false;
                return;
            }
            ++count_;
        }
    } catch (...) {
        countable_ = false;
    }
}

void TakeBackChain::EndKey(bool retyped, const TakeBackContext& context) noexcept {
    if (!retyped || !countable_ || count_ == 0 || (!counts_.empty() && !(context == context_))) {
        counts_.clear();
        if (!retyped || !countable_ || count_ == 0) return;
    }
    try {
        counts_.push_back(count_);
    } catch (...) {
        counts_.clear();
        return;
    }
    if (counts_.size() > kDepth) counts_.pop_front();
    context_ = context;
}

std::optional<std::uint32_t> TakeBackChain::TakeBack(const TakeBackContext& context) noexcept {
    if (counts_.empty() || !(context == context_)) {
        counts_.clear();
        return std::nullopt;
    }
    const std::uint32_t n = counts_.back();
    counts_.pop_back();
    return n;
}

}  // namespace vx
