#include "keyboard_pipeline.h"

#include <array>
#include <utility>

#include "app_error.h"
#include "clipboard.h"
#include "key_sequence.h"
#include "password_guard.h"
#include "win_util.h"

namespace vx::win {
namespace {

// The physical keys behind a modifier the handler asks about: the hook reports left and right
// keys by their own codes.
std::array<std::uint32_t, 3> PhysicalKeys(std::uint32_t vk) noexcept {
    switch (vk) {
        case VK_SHIFT:
            return {VK_SHIFT, VK_LSHIFT, VK_RSHIFT};
        case VK_CONTROL:
            return {VK_CONTROL, VK_LCONTROL, VK_RCONTROL};
        case VK_MENU:
            return {VK_MENU, VK_LMENU, VK_RMENU};
        default:
            return {vk, vk, vk};
    }
}

}  // namespace

std::string ReadClipboardUnicodeText(HWND owner) {
    return Narrow(ReadClipboardUnicode(owner));
}

std::string UpperCaseText(std::string_view text) {
    if (text.empty()) return {};
    const std::wstring wide = Widen(text);
    const DWORD flags = LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING;
    const int n = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, wide.data(),
                                static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr, 0);
    if (n <= 0) throw AppError(kErrUnexpected, "The text could not be converted to capitals.");
    std::wstring upper(static_cast<std::size_t>(n), L'\0');
    LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, wide.data(), static_cast<int>(wide.size()),
                  upper.data(), n, nullptr, nullptr, 0);
    return Narrow(upper);
}

KeyPipeline::KeyPipeline(KeyHookClient& client, InputSender send, DrainRequest wake,
                         KeyStateReader keyState, HWND clipboardOwner)
    : client_(client),
      output_(std::move(send), std::move(wake)),
      keyState_(std::move(keyState)),
      clipboardOwner_(clipboardOwner) {}

bool KeyPipeline::OnKeyEvent(const KeyEvent& event) noexcept {
    // Synthetic keys (our own output among them, delivered inside SendInput under Wine) go on at
    // once: the handler would pass them at its first test anyway.
    if (event.flags & kFlagInjected) return false;

    // A callback can be entered again while it waits inside a call that lets the system deliver
    // sent messages (the clipboard's delayed rendering does). The inner key came later, so it
    // is swallowed now and decided after the outer one, its output and replay behind the outer's.
    if (inCallback_) {
        try {
            late_.push_back(event);
            return true;
        } catch (...) {
            return false;
        }
    }
    inCallback_ = true;
    const bool consumed = Process(event, false);
    for (std::size_t i = 0; i < late_.size(); ++i) {
        const KeyEvent later = late_[i];  // Process may add to late_
        Process(later, true);
    }
    late_.clear();
    inCallback_ = false;
    return consumed;
}

// The key handler's decision for one real key. A key the handler lets pass while output is
// waiting is held back and typed again in its turn, ahead of any output that the key itself
// caused (F12). `swallowed`: the system already discarded the key, so a pass is always replayed.
bool KeyPipeline::Process(const KeyEvent& event, bool swallowed) noexcept {
    bool consumed = false;
    bool replay = swallowed;
    std::size_t mark = SIZE_MAX;
    NotePress(event);
    try {
        replay = swallowed || output_.Busy();
        mark = output_.Mark();
        KeyEvent seen = event;
        if (replay && AltHeldBack())
            seen.flags |= kFlagAltDown;  // Alt pressed earlier is held back, not yet down
        const TransformSettings settings = client_.ReadLiveSettings();
        consumed = HandleKey(seen, settings, *this, ProcessHandlerState());
        if (!consumed && replay) {
            output_.EnqueueReplay(event, mark);
            consumed = true;
        }
        return consumed;
    } catch (...) {
        const ErrorReport r =
            CurrentErrorReport(kErrUnexpected, "Unexpected failure in the keyboard hook.");
        Report(r.number, r.description);
    }
    // The failure rule: the key passes. A swallowed key can only pass by being typed again.
    if (swallowed && !consumed) {
        try {
            output_.EnqueueReplay(event, mark);
        } catch (...) {
        }
        return true;
    }
    return consumed;
}

// A held key comes again and again as key-downs without a release (the system's auto-repeat):
// all of them are one press. A release, or another key going down, ends the press.
void KeyPipeline::NotePress(const KeyEvent& event) noexcept {
    if (event.flags & kFlagUp) {
        if (event.vkCode == heldVk_) heldVk_ = 0;
        return;
    }
    if (event.vkCode == heldVk_) return;  // a repeat
    heldVk_ = event.vkCode;
    pressReported_ = false;
    ++press_;
}

// A failure of the key being handled. Each repeat of a held key would fail the same way and stack
// one error box per repeat (30 a second); the press shows its box once.
void KeyPipeline::Report(int number, const std::string& description) noexcept {
    if (pressReported_) return;
    pressReported_ = true;
    client_.PostError(number, description);
}

void KeyPipeline::DrainOutput() noexcept {
    try {
        output_.Drain();
    } catch (...) {
        const ErrorReport r =
            CurrentErrorReport(kErrKeyboardOutput, "The keystrokes could not be typed.");
        client_.PostError(r.number, r.description);
    }
}

// A held-back key counts as the user left it, since its replay has not reached the system yet.
bool KeyPipeline::IsKeyDown(std::uint32_t vk) const {
    const auto keys = PhysicalKeys(vk);
    bool anyHeldBack = false;
    for (std::uint32_t key : keys) {
        const int held = output_.HeldBackState(key);
        if (held == 1) return true;
        if (held == 0) anyHeldBack = true;
    }
    if (!anyHeldBack) return keyState_(static_cast<int>(vk));
    for (std::uint32_t key : keys)
        if (key != vk && output_.HeldBackState(key) < 0 && keyState_(static_cast<int>(key)))
            return true;
    return false;
}

bool KeyPipeline::AltHeldBack() const noexcept {
    for (std::uint32_t key : PhysicalKeys(VK_MENU))
        if (output_.HeldBackState(key) == 1) return true;
    return false;
}

bool KeyPipeline::IsModifierDown(std::uint32_t vk) {
    return IsKeyDown(vk);
}

void KeyPipeline::SendKeySequence(std::string_view notation) {
    output_.Enqueue(BuildInputs(ToKeyStrokes(ParseKeySequence(notation))));
}

std::string KeyPipeline::ReadClipboardText() {
    return ReadClipboardUnicodeText(clipboardOwner_);
}
// Pause takes its place in the queue at once; the clipboard is read when its turn comes, by the
// output window after the callback has returned. Reading it inside the callback would make every
// key on the desktop wait for a clipboard owner that renders late, and the system removes a hook
// that keeps it waiting.
void KeyPipeline::SendClipboardUpper() {
    const std::uint64_t press = press_;
    output_.EnqueueDeferred([this, press] { return MakeClipboardOutput(press); });
}

// A held Pause queues one read per repeat; when the clipboard stays locked they all fail, and the
// press shows one box for them. A failed read types nothing; what follows still goes out.
std::vector<INPUT> KeyPipeline::MakeClipboardOutput(std::uint64_t press) {
    try {
        const std::string upper = UpperCaseText(ReadClipboardUnicodeText(clipboardOwner_));
        if (upper.empty()) return {};
        return BuildInputs(ToKeyStrokes(ParseKeySequence(EscapeKeySequence(upper))));
    } catch (...) {
        const ErrorReport r =
            CurrentErrorReport(kErrUnexpected, "Unexpected failure while reading the clipboard.");
        if (press != clipboardFailedPress_) client_.PostError(r.number, r.description);
        clipboardFailedPress_ = press;
        return {};
    }
}

std::string KeyPipeline::ReadAutoText() {
    return client_.ReadAutoText();
}
void KeyPipeline::ToggleActivation() {
    client_.ToggleActivation();
}
std::string KeyPipeline::ToUpper(std::string_view text) {
    return UpperCaseText(text);
}
const PersonalAlphabet& KeyPipeline::Personal() {
    return client_.Personal();
}

void KeyPipeline::ReportError(int number, const std::string& description) noexcept {
    Report(number, description);
}

bool KeyPipeline::FocusInPasswordBox() {
    return IsFocusInPasswordBox();
}

}  // namespace vx::win
