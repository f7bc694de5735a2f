// HandleKey: the per-keystroke decision. It sees every keyboard event of the desktop and decides,
// in a fixed order of tests, whether to let it pass or to consume it and type a replacement.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "key_event.h"
#include "writing_modes.h"

namespace vx {

// Everything the decision needs from the platform and the rest of the program. The Windows layer
// implements it with the real calls; tests use a recording fake.
class KeyHost {
  public:
    virtual bool IsModifierDown(std::uint32_t vk) = 0;
    // Queues a key-sequence text for typing and returns at once. Throws AppError on failure.
    virtual void SendKeySequence(std::string_view notation) = 0;
    virtual std::string ReadClipboardText() = 0;
    // The stored F12 auto-text, or kDefaultAutoText when none was saved.
    virtual std::string ReadAutoText() = 0;
    virtual void ToggleActivation() = 0;
    // Full Unicode upper-casing.
    virtual std::string ToUpper(std::string_view text) = 0;
    virtual const PersonalAlphabet& Personal() = 0;
    // A failure inside HandleKey; the program shows the common error box for it.
    virtual void ReportError(int number, const std::string& description) noexcept = 0;
    // True while the keyboard focus is in a password box. A cached answer: never asks another
    // program. Hosts that do not watch the focus say no.
    virtual bool FocusInPasswordBox() { return false; }
    // Pause: the clipboard's text in capitals, typed literally after everything queued so far.
    // This reads the clipboard now; a host that types later may read it when its turn comes.
    virtual void SendClipboardUpper();
    // The next-mode hot key: one mode on (+1) or back (-1); the windows follow.
    virtual void StepMode(int step) { static_cast<void>(step); }
    // A plain Backspace in Binary or Hexadecimal: how many characters the code just before the
    // caret has, taken off what the host knows was typed; nothing when no code of ours stands
    // there for sure (a click, a caret move, another window since). Hosts that cannot know say
    // nothing, and the Backspace erases one character.
    virtual std::optional<std::uint32_t> TakeBackCode() { return std::nullopt; }

  protected:
    ~KeyHost() = default;
};

// The handler's own state. The program has one for the whole process (ProcessHandlerState);
// tests make their own and may swap the random source.
struct HandlerState {
    bool caseToggle = false;  // AlternatingCase: true means capitals; never reset
    ClockRandom clock;
    RandomSource* random = &clock;

    HandlerState() = default;
    HandlerState(const HandlerState&) = delete;
    HandlerState& operator=(const HandlerState&) = delete;
};

HandlerState& ProcessHandlerState() noexcept;

// Shift, Ctrl, Alt and Win as held at `event` (kHot* bits): Alt from the event's flag, the
// others from the host.
std::uint32_t HeldModifiers(const KeyEvent& event, KeyHost& host);
// Which of the stored hot keys a press is (None for a release or an injected key).
HotKeyAction HotKeyOf(const KeyEvent& event, const TransformSettings& settings, KeyHost& host);

// True when the event is consumed (the hook swallows it). Never throws: a failure is reported to
// host.ReportError and the consumed mark is returned as it stood when the failure happened.
bool HandleKey(const KeyEvent& event, const TransformSettings& settings, KeyHost& host,
               HandlerState& state) noexcept;

}  // namespace vx
