#include "password_focus.h"

namespace vx {
namespace {

bool IsEditClass(std::string_view name) noexcept {
    constexpr std::string_view kEdit = "edit";
    if (name.size() != kEdit.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kEdit[i]) return false;
    }
    return true;
}

}  // namespace

// A standard edit control (or one derived from it, as most toolkits' text boxes are) answers at
// once from its style. Our own windows hold no password box. Everything else (browsers, modern
// apps draw their boxes themselves) can only be told by the accessibility service; without it,
// the focus counts as plain.
FocusVerdict JudgeFocusedWindow(std::string_view className, std::string_view realClassName,
                                std::uint32_t style, bool ownProcess, bool canAsk) noexcept {
    if (IsEditClass(className) || IsEditClass(realClassName))
        return (style & kEditPasswordStyle) != 0 ? FocusVerdict::Password : FocusVerdict::Plain;
    if (ownProcess || !canAsk) return FocusVerdict::Plain;
    return FocusVerdict::Ask;
}

void PasswordFocus::Known(bool password) noexcept {
    password_ = password;
    asking_ = false;
    ++question_;  // an answer still on its way belongs to the old focus
}

std::uint32_t PasswordFocus::Ask(std::uint64_t nowMs) noexcept {
    password_ = false;
    asking_ = true;
    askedAt_ = nowMs;
    return ++question_;
}

void PasswordFocus::Answer(std::uint32_t question, bool password) noexcept {
    if (!asking_ || question != question_) return;
    password_ = password;
    asking_ = false;
}

// While the question about a new focus is open, keys pass: a password typed right after a click
// must not be changed, while a plain box loses at most the first moment's transformation. A
// question that stays open (a hung program) stops counting after kAskPatienceMs.
bool PasswordFocus::InPasswordBox(std::uint64_t nowMs) const noexcept {
    if (asking_) return nowMs - askedAt_ < kAskPatienceMs;
    return password_;
}

}  // namespace vx
