// What the hook callback does with one key event: the key handler's decision on top of the
// platform (modifier state, clipboard, upper-casing), with the output typed later through a
// KeyOutputQueue so that the callback returns at once and nothing overtakes earlier output.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "clipboard_worker.h"
#include "key_handler.h"
#include "keyboard_hook.h"
#include "keyboard_output.h"

namespace vx::win {

// True while the key is held down. GetAsyncKeyState in the program.
using KeyStateReader = std::function<bool(int vk)>;

// Starts reading the clipboard for Pause; the answer comes back through
// KeyPipeline::ClipboardAnswered on the hook's thread. A ClipboardWorker in the program.
using ClipboardRequest = std::function<void(std::uint64_t ticket)>;

// The tick count (GetTickCount in the program), on the clock of the events' `time`.
using TickClock = std::function<std::uint32_t()>;

class KeyPipeline final : private KeyHost {
  public:
    // `lateAfterMs`: the system's hook timeout; a key whose callback comes later than that after
    // the key was typed has been given to the application already.
    KeyPipeline(KeyHookClient& client, InputSender send, DrainRequest wake, KeyStateReader keyState,
                ClipboardRequest readClipboard, TickClock now, std::uint32_t lateAfterMs);

    // One event from the hook; true when the hook swallows it. Never throws: a failure is posted
    // to the client and the event passes. One key press posts at most one failure: the system's
    // auto-repeat of a held key (key-downs with no release between) stays quiet after the first.
    bool OnKeyEvent(const KeyEvent& event) noexcept;

    // Types the next chunk of output; a failure is posted to the client.
    void DrainOutput() noexcept;
    // The clipboard's text for a Pause, or why there is none.
    void ClipboardAnswered(const ClipboardAnswer& answer) noexcept;
    // Switched off: a long text still to be typed (Pause) is not typed any more.
    void StopOutput() noexcept;
    // The hook was put in anew: keys sent before never come back through it.
    void HookReinstalled() noexcept { output_.ForgetSent(); }

    const KeyOutputQueue& Output() const noexcept { return output_; }
    // Keys whose callback came after the system had given them to the application.
    std::uint64_t LateKeys() const noexcept { return lateKeys_; }

  private:
    bool IsModifierDown(std::uint32_t vk) override;
    void SendKeySequence(std::string_view notation) override;
    std::string ReadClipboardText() override;
    std::string ReadAutoText() override;
    void ToggleActivation() override;
    std::string ToUpper(std::string_view text) override;
    const PersonalAlphabet& Personal() override;
    void ReportError(int number, const std::string& description) noexcept override;
    bool FocusInPasswordBox() override;
    void SendClipboardUpper() override;

    bool Process(const KeyEvent& event, bool swallowed) noexcept;
    void NotePress(const KeyEvent& event) noexcept;
    void Report(int number, const std::string& description) noexcept;
    void PostOutputFailure() noexcept;
    bool IsKeyDown(std::uint32_t vk) const;
    bool IsLate(const KeyEvent& event) noexcept;

    KeyHookClient& client_;
    KeyOutputQueue output_;
    KeyStateReader keyState_;
    ClipboardRequest readClipboard_;
    TickClock now_;
    std::uint32_t lateAfterMs_;
    std::uint64_t lateKeys_ = 0;
    std::uint32_t lastActivity_ = 0;  // when this thread last ran the pipeline
    std::uint32_t gapStart_ = 0;      // the last time it did nothing for longer than the limit
    std::uint32_t gapEnd_ = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> clipboardPresses_;  // (ticket, press)
    bool inCallback_ = false;
    std::vector<KeyEvent> late_;  // keys that arrived while a callback was under way
    std::uint32_t heldVk_ = 0;    // the key last pressed while it is held, 0 after its release
    bool pressReported_ = false;  // a failure of the current press was posted
    std::uint64_t press_ = 0;     // counts presses (a held key's repeats are one press)
    std::uint64_t clipboardFailedPress_ = UINT64_MAX;  // the press whose Pause last failed
};

// The clipboard's CF_UNICODETEXT as UTF-8; empty when it holds no text. Throws
// AppError(kErrClipboard) when the clipboard stays locked by another program.
std::string ReadClipboardUnicodeText(HWND owner);

// Full Unicode upper-casing with the user's linguistic casing rules.
std::string UpperCaseText(std::string_view text);

}  // namespace vx::win
