// Whether the keyboard focus is in a password box: the cached answer the key handler's host
// gives, and the rule that judges a newly focused window.
#pragma once

#include <cstdint>
#include <string_view>

namespace vx {

// The edit control's password style (ES_PASSWORD).
inline constexpr std::uint32_t kEditPasswordStyle = 0x20;

enum class FocusVerdict { Plain, Password, Ask };

// What the focused window is, judged from what the system tells at once. `className` and
// `realClassName` are the window's class and the system class it derives from; `style` its window
// style; `ownProcess` whether it is one of this program's windows; `canAsk` whether the
// accessibility service can be asked about the focused element.
FocusVerdict JudgeFocusedWindow(std::string_view className, std::string_view realClassName,
                                std::uint32_t style, bool ownProcess, bool canAsk) noexcept;

// The cached answer. Fed on the user-interface thread by the focus watcher, read there by the key
// handler's host; times are in milliseconds of any steady clock.
class PasswordFocus {
  public:
    // How long an open question keeps the focus counted as a password box.
    static constexpr std::uint64_t kAskPatienceMs = 250;

    // A focus change whose answer is known at once.
    void Known(bool password) noexcept;
    // A focus change whose answer has to be asked; returns the question's number.
    std::uint32_t Ask(std::uint64_t nowMs) noexcept;
    // The answer to a question. Answers to questions older than the last focus change are
    // ignored.
    void Answer(std::uint32_t question, bool password) noexcept;
    // The focus moved somewhere that no longer counts (the watcher stopped): plain.
    void Forget() noexcept { Known(false); }

    bool InPasswordBox(std::uint64_t nowMs) const noexcept;
    bool Asking() const noexcept { return asking_; }

  private:
    bool password_ = false;
    bool asking_ = false;
    std::uint32_t question_ = 0;
    std::uint64_t askedAt_ = 0;
};

}  // namespace vx
