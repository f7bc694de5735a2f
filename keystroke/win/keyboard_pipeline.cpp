#include "keyboard_pipeline.h"

#include <array>
#include <utility>

#include "app_error.h"
#include "clipboard.h"
#include "key_sequence.h"
#include "password_guard.h"
#include "win_util.h"

namespace vx::win {

std::string ReadClipboardUnicodeText(HWND owner) {
    return Narrow(ReadClipboardUnicode(owner));
}

std::string UpperCaseText(std::string_view text) {
    return Narrow(UpperCaseWide(Widen(text)));
}

KeyPipeline::KeyPipeline(KeyHookClient& client, InputSender send, DrainRequest wake,
                         KeyStateReader keyState, ClipboardRequest readClipboard, TickClock now,
                         std::uint32_t lateAfterMs)
    : client_(client),
      output_(std::move(send), std::move(wake)),
      keyState_(std::move(keyState)),
      readClipboard_(std::move(readClipboard)),
      now_(std::move(now)),
      lateAfterMs_(lateAfterMs) {
    output_.SetClock(now_);
}

bool KeyPipeline::OnKeyEvent(const KeyEvent& event) noexcept {
    // Synthetic keys (our own output among them, delivered inside SendInput under Wine) go on at
    // once: the handler would pass them at its first test anyway. Ours coming back stop counting
    // as on their way.
    if (event.flags & kFlagInjected) {
        lastActivity_ = now_();
        output_.NoteInjected(event, lastActivity_);
        return false;
    }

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
    lastActivity_ = now_();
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
        // Called later than the system waits for: the key is in the application already, raw.
        // Typing anything for it would type it twice. F8 still switches.
        if (!swallowed && IsLate(event)) {
            ++lateKeys_;
            if (event.vkCode == vk::kF8 && event.flags == 0) ToggleActivation();
            return false;
        }
        replay = swallowed || output_.Busy();
        mark = output_.Mark();
        // Alt as the user left it: the system's flag may count an Alt of ours on its way, or miss
        // one of the user's held back.
        KeyEvent seen = event;
        if (const int alt = output_.PendingState(VK_MENU); alt >= 0)
            seen.flags = alt ? (seen.flags | kFlagAltDown) : (seen.flags & ~kFlagAltDown);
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

// Whether the system gave up waiting for this callback. The system waits at most `lateAfterMs_`
// for each callback; it can only have waited longer while this thread did nothing at all (a
// stall): a key typed before such a gap ended waited from when it was typed, or from when the
// thread stopped, whichever came later. A key's own time stamp alone would mislead: under Wine it
// is the time the display server saw the key, and a busy application reads its keys late.
bool KeyPipeline::IsLate(const KeyEvent& event) noexcept {
    const std::uint32_t now = now_();
    const auto later = [](std::uint32_t a, std::uint32_t b) {
        return static_cast<std::int32_t>(a - b) > 0;
    };
    if (now - lastActivity_ > lateAfterMs_) {  // the thread was idle or stalled until now
        gapStart_ = lastActivity_;
        gapEnd_ = now;
    }
    if (later(event.time, gapEnd_)) return false;  // typed since: the thread was running
    const std::uint32_t waitingSince = later(event.time, gapStart_) ? event.time : gapStart_;
    return now - waitingSince > lateAfterMs_;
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

// The failure of the output (called inside a catch): posted to the client, whatever it was.
void KeyPipeline::PostOutputFailure() noexcept {
    const ErrorReport r =
        CurrentErrorReport(kErrKeyboardOutput, "The keystrokes could not be typed.");
    client_.PostError(r.number, r.description);
}

void KeyPipeline::DrainOutput() noexcept {
    lastActivity_ = now_();
    try {
        output_.Drain();
    } catch (...) {
        PostOutputFailure();
    }
}

// A key of ours on its way (a held-back key typed again, or a modifier of our output) counts as
// it leaves the key, since the system's state may or may not include it yet.
bool KeyPipeline::IsKeyDown(std::uint32_t vk) const {
    const int pending = output_.PendingState(vk);
    if (pending >= 0) return pending == 1;
    return keyState_(static_cast<int>(vk));
}

bool KeyPipeline::IsModifierDown(std::uint32_t vk) {
    return IsKeyDown(vk);
}

void KeyPipeline::SendKeySequence(std::string_view notation) {
    output_.Enqueue(BuildInputs(ToKeyStrokes(ParseKeySequence(notation))));
}

std::string KeyPipeline::ReadClipboardText() {
    return ReadClipboardUnicodeText(nullptr);
}

// Pause takes its place in the queue at once; the clipboard is read on a worker thread and its
// text typed when its turn comes. Reading it here would make every key on the desktop wait for a
// clipboard owner that renders late, and the system removes a hook that keeps it waiting.
void KeyPipeline::SendClipboardUpper() {
    const std::uint64_t ticket = output_.EnqueueAwaited();
    try {
        clipboardPresses_.emplace_back(ticket, press_);
        readClipboard_(ticket);
    } catch (...) {
        output_.Abandon(ticket);
        throw;
    }
}

// A held Pause asks once per repeat; when the clipboard stays locked they all fail, and the press
// shows one error for them. A failed read types nothing; what follows still goes out.
void KeyPipeline::ClipboardAnswered(const ClipboardAnswer& answer) noexcept {
    std::uint64_t press = UINT64_MAX;
    for (auto it = clipboardPresses_.begin(); it != clipboardPresses_.end(); ++it)
        if (it->first == answer.ticket) {
            press = it->second;
            clipboardPresses_.erase(it);
            break;
        }
    try {
        if (answer.ok) {
            output_.Fulfil(answer.ticket, answer.text);
            return;
        }
        output_.Abandon(answer.ticket);
    } catch (...) {
        PostOutputFailure();
        return;
    }
    if (press != clipboardFailedPress_) client_.PostError(answer.number, answer.description);
    clipboardFailedPress_ = press;
}

void KeyPipeline::StopOutput() noexcept {
    try {
        output_.StopOutput();
    } catch (...) {
        PostOutputFailure();
    }
}

std::string KeyPipeline::ReadAutoText() {
    return client_.ReadAutoText();
}
// Switching off also stops a long text still being typed (Pause): nothing more of it is typed.
void KeyPipeline::ToggleActivation() {
    client_.ToggleActivation();
    if (!client_.ReadLiveSettings().active) StopOutput();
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
