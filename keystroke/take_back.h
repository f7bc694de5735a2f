// One Backspace takes back a whole retyped key: what each of the last retyped keys typed, as
// long as nothing since could have moved the caret or changed the text around it. When in doubt
// the chain is broken, and a Backspace erases one character as it always does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

namespace vx {

// Where the keys go and what the mouse did: a chain holds only while both stay the same.
struct TakeBackContext {
    std::uintptr_t focus = 0;  // the focused window
    std::uint64_t clicks = 0;  // mouse buttons pressed so far

    friend bool operator==(const TakeBackContext&, const TakeBackContext&) = default;
};

class TakeBackChain {
  public:
    static constexpr std::size_t kDepth = 64;

    // A key's decision begins; its output is noted as it is sent.
    void BeginKey() noexcept;
    void NoteOutput(std::string_view notation) noexcept;
    // Output that cannot be counted (Pause's clipboard): the key cannot be taken back.
    void NoteUncountable() noexcept { countable_ = false; }
    // The key's decision is made: `retyped` when the handler typed its output in its place.
    // Anything else (a key that passed as typed, F12's text) ends the chain.
    void EndKey(bool retyped, const TakeBackContext& context) noexcept;
    // A Backspace right after retyped keys: how many characters the last of them typed (it is
    // taken off the chain), or nothing when there is no chain here.
    std::optional<std::uint32_t> TakeBack(const TakeBackContext& context) noexcept;
    void Break() noexcept { counts_.clear(); }
    std::size_t Size() const noexcept { return counts_.size(); }

  private:
    std::deque<std::uint32_t> counts_;
    TakeBackContext context_;
    std::uint32_t count_ = 0;
    bool countable_ = false;
};

}  // namespace vx
