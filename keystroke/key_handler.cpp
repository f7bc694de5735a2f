#include "key_handler.h"

#include "app_error.h"
#include "key_sequence.h"

namespace vx {
namespace {

// The user's own texts and the clipboard are typed literally, never read as notation: a clipboard
// holding "%{F4}" must type those five characters, not close the window.
void SendLiteral(KeyHost& host, std::string_view text) {
    if (text.empty()) return;
    host.SendKeySequence(EscapeKeySequence(text));
}

// Pause: the clipboard's text in capitals, typed literally.
// Pause: queued in order; the host reads the clipboard once the callback has returned.
void TypeClipboardInCapitals(KeyHost& host) {
    host.SendClipboardUpper();
}

bool AnyModifierDown(KeyHost& host) {
    for (std::uint32_t key : {vk::kShift, vk::kControl, vk::kLWin, vk::kRWin})
        if (host.IsModifierDown(key)) return true;
    return false;
}

// The steps of the decision. `consumed` is set before any output of a consumed key is sent, so a
// failure while sending leaves the key consumed.
void Decide(const KeyEvent& e, const TransformSettings& s, KeyHost& host, HandlerState& state,
            bool& consumed) {
    if (e.flags != 0) return;  // releases, injected keys, Alt-held and extended keys pass
    if (e.vkCode == vk::kF8) {
        host.ToggleActivation();
        return;  // the application receives F8 as well
    }
    if (!s.active) return;
    if (AnyModifierDown(host)) return;
    if (e.vkCode == vk::kF12) {
        SendLiteral(host, host.ReadAutoText());
        return;  // the application receives F12 as well
    }
    // A password box gets the keys as they are typed: a changed password locks its owner out.
    // Pause keeps its meaning (the user asks for the clipboard), in every mode.
    if (host.FocusInPasswordBox()) {
        if (e.vkCode != vk::kPause) return;
        consumed = true;
        TypeClipboardInCapitals(host);
        return;
    }

    // Mode stage.
    const int letter = LetterIndex(e.vkCode);
    LetterOutputs special{};
    switch (s.mode) {
        case TransformMode::SpecialCharacters:
            state.random->Reseed();
            special = DrawSpecialCharacters(*state.random);
            break;
        case TransformMode::AlternatingCase:
            state.caseToggle = !state.caseToggle;
            break;
        case TransformMode::Binary:
        case TransformMode::Hexadecimal: {
            // Backspace erases a whole code only when one of ours stands just before the caret;
            // anywhere else (after a click, in text typed before) it erases one character.
            if (e.vkCode == vk::kBack) {
                const std::optional<std::uint32_t> n = host.TakeBackCode();
                if (!n) return;
                consumed = true;
                host.SendKeySequence(BackspacesOutput(*n).View());
                return;
            }
            consumed = true;
            const ShortText out = CodeKeyOutput(s.mode, e.vkCode);
            host.SendKeySequence(out.View());
            return;
        }
        default:
            break;
    }

    // Key dispatch.
    if (letter >= 0) {
        consumed = true;
        switch (s.mode) {
            case TransformMode::SpecialCharacters:
                host.SendKeySequence(special[static_cast<std::size_t>(letter)]);
                break;
            case TransformMode::AlternatingCase: {
                const ShortText out =
                    AlternatingLetter(letter, state.caseToggle, s.repeatVowels, s.vowelCount);
                host.SendKeySequence(out.View());
                break;
            }
            case TransformMode::Personal:
                SendLiteral(host, host.Personal()[static_cast<std::size_t>(letter)]);
                break;
            default:
                host.SendKeySequence(FixedLetterOutput(s.mode, letter, s.rot13Capitals));
        }
        return;
    }
    switch (e.vkCode) {
        case vk::kPeriod:
            consumed = true;
            if (s.customPoint)
                SendLiteral(host, s.pointText);
            else
                host.SendKeySequence(".");
            return;
        case vk::kComma:
            consumed = true;
            if (s.customComma)
                SendLiteral(host, s.commaText);
            else
                host.SendKeySequence(",");
            return;
        case vk::kPause:
            consumed = true;
            host.SendClipboardUpper();
            return;
        case vk::kSpace:
            consumed = true;
            host.SendKeySequence(SpaceOutput(s.mode, s.spaceToUnderscore));
            return;
        default:
            return;  // every other key passes
    }
}

}  // namespace

void KeyHost::SendClipboardUpper() {
    SendLiteral(*this, ToUpper(ReadClipboardText()));
}

HandlerState& ProcessHandlerState() noexcept {
    static HandlerState state;
    return state;
}

bool HandleKey(const KeyEvent& event, const TransformSettings& settings, KeyHost& host,
               HandlerState& state) noexcept {
    bool consumed = false;
    try {
        Decide(event, settings, host, state, consumed);
    } catch (...) {
        const ErrorReport r =
            CurrentErrorReport(kErrUnexpected, "Unexpected failure while handling a key.");
        host.ReportError(r.number, r.description);
    }
    return consumed;
}

}  // namespace vx
