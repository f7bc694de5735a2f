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
    // The hot keys are the stored combinations; a key alone matches only with no modifier held
    // (the on/off key alone also with Shift, Ctrl or Win, as F8 always did).
    const HotKeyAction hot = HotKeyOf(e, s, host);
    if (hot == HotKeyAction::OnOff) {
        host.ToggleActivation();
        return;  // the application receives the key as well
    }
    if (hot == HotKeyAction::NextMode || hot == HotKeyAction::PreviousMode) {
        consumed = true;
        host.StepMode(hot == HotKeyAction::NextMode ? 1 : -1);
        return;
    }
    if (!s.active) return;
    if (hot == HotKeyAction::AutoText) {
        SendLiteral(host, host.ReadAutoText());
        return;  // the application receives the key as well
    }
    // The clipboard key keeps its meaning in a password box too (the user asks for the
    // clipboard), in every mode. A combination with modifiers is typed at once; a key alone
    // (Pause) keeps its place among the keys: in Binary and Hexadecimal it types its code.
    const bool clipboard = hot == HotKeyAction::Clipboard;
    if (clipboard &&
        (s.hotKeys[HotKeyRole::Clipboard].modifiers != 0 || host.FocusInPasswordBox())) {
        consumed = true;
        TypeClipboardInCapitals(host);
        return;
    }
    if (e.flags != 0) return;  // releases, injected, Alt-held and extended keys pass
    if (!clipboard && AnyModifierDown(host)) return;
    // A password box gets the keys as they are typed: a changed password locks its owner out.
    if (!clipboard && host.FocusInPasswordBox()) return;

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
    if (clipboard) {
        consumed = true;
        TypeClipboardInCapitals(host);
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
        case vk::kSpace:
            consumed = true;
            host.SendKeySequence(SpaceOutput(s.mode, s.spaceToUnderscore));
            return;
        default:
            return;  // every other key passes
    }
}

}  // namespace

std::uint32_t HeldModifiers(const KeyEvent& e, KeyHost& host) {
    std::uint32_t held = (e.flags & kFlagAltDown) ? kHotAlt : 0;
    if (host.IsModifierDown(vk::kShift)) held |= kHotShift;
    if (host.IsModifierDown(vk::kControl)) held |= kHotCtrl;
    if (host.IsModifierDown(vk::kLWin) || host.IsModifierDown(vk::kRWin)) held |= kHotWin;
    return held;
}

HotKeyAction HotKeyOf(const KeyEvent& e, const TransformSettings& s, KeyHost& host) {
    if ((e.flags & (kFlagUp | kFlagInjected | kFlagLowerIlInjected)) != 0)
        return HotKeyAction::None;
    // A key reported extended is another key than one that is not, unless it is always extended
    // (the arrows, Insert, Delete...).
    if ((e.flags & kFlagExtended) != 0 && !IsExtendedVk(e.vkCode)) return HotKeyAction::None;
    // The modifiers are asked only when a stored key could need them: no key of the four, or the
    // on/off key alone (only Alt counts there), costs no question.
    bool ask = false, any = false;
    for (int i = 0; i < kHotKeyRoles; ++i) {
        const HotKey& k = s.hotKeys.keys[static_cast<std::size_t>(i)];
        if (k.vk != e.vkCode || k.vk == 0) continue;
        any = true;
        if (k.modifiers != 0 || static_cast<HotKeyRole>(i) != HotKeyRole::OnOff) ask = true;
    }
    if (!any) return HotKeyAction::None;
    const std::uint32_t held =
        ask ? HeldModifiers(e, host) : ((e.flags & kFlagAltDown) ? kHotAlt : 0);
    return MatchHotKey(s.hotKeys, e.vkCode, held);
}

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
