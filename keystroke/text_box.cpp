#include "text_box.h"

#include <array>

#include "app_error.h"
#include "key_sequence.h"
#include "key_record.h"
#include "utf8.h"

namespace vx {
namespace {

// US-English punctuation keys: unshifted character, shifted character, virtual-key code.
struct UsPunct {
    char plain;
    char shifted;
    std::uint32_t vk;
};
constexpr std::array<UsPunct, 11> kUsPunct = {{{';', ':', 186},
                                               {'=', '+', 187},
                                               {',', '<', 188},
                                               {'-', '_', 189},
                                               {'.', '>', 190},
                                               {'/', '?', 191},
                                               {'`', '~', 192},
                                               {'[', '{', 219},
                                               {'\\', '|', 220},
                                               {']', '}', 221},
                                               {'\'', '"', 222}}};
constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";  // Shift + 0..9

struct NamedKey {
    std::string_view name;
    std::uint32_t vk;
    std::string_view text;
};
constexpr std::array<NamedKey, 7> kNamedKeys = {{{"BS", vk::kBack, ""},
                                                 {"ENTER", vk::kReturn, "\n"},
                                                 {"TAB", vk::kTab, "\t"},
                                                 {"ESC", vk::kEscape, ""},
                                                 {"PAUSE", vk::kPause, ""},
                                                 {"F8", vk::kF8, ""},
                                                 {"F12", vk::kF12, ""}}};

// The left Ctrl and Alt keys, as the hook reports their own presses.
constexpr std::uint32_t kLControl = 162;
constexpr std::uint32_t kLMenu = 164;

// "CTRL+x" or "ALT+x" (x a letter or a digit): the chord's key; nullopt for any other name.
std::optional<TypedKey> ChordFor(std::string_view name) {
    TypedKey key;
    std::string_view rest;
    if (name.substr(0, 5) == "CTRL+") {
        key.ctrl = true;
        rest = name.substr(5);
    } else if (name.substr(0, 4) == "ALT+") {
        key.alt = true;
        rest = name.substr(4);
    } else {
        return std::nullopt;
    }
    if (rest.size() != 1) return std::nullopt;
    char c = rest[0];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool letter = c >= 'a' && c <= 'z';
    if (!letter && !(c >= '0' && c <= '9')) return std::nullopt;
    key.vk = letter ? static_cast<std::uint32_t>(c - 'a' + 65) : static_cast<std::uint32_t>(c);
    return key;
}

char32_t SimpleUpper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c == 0x131) return U'I';
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c & 1) ? c - 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3C9) return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

}  // namespace

std::string UpperCaseSimple(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
        utf8::Append(out, SimpleUpper(utf8::Next(text, pos)));
    return out;
}

std::optional<TypedKey> UsKeyFor(char32_t cp) {
    const std::string text(1, static_cast<char>(cp));
    if (cp >= U'a' && cp <= U'z')
        return TypedKey{static_cast<std::uint32_t>(cp - U'a' + 65), false, text};
    if (cp >= U'A' && cp <= U'Z') return TypedKey{static_cast<std::uint32_t>(cp), true, text};
    if (cp >= U'0' && cp <= U'9') return TypedKey{static_cast<std::uint32_t>(cp), false, text};
    if (cp == U' ') return TypedKey{vk::kSpace, false, text};
    if (cp == U'\n') return TypedKey{vk::kReturn, false, "\n"};
    if (cp == U'\t') return TypedKey{vk::kTab, false, "\t"};
    if (cp >= 0x80) return std::nullopt;
    if (const auto d = kShiftedDigits.find(static_cast<char>(cp)); d != std::string_view::npos)
        return TypedKey{static_cast<std::uint32_t>('0' + d), true, text};
    for (const UsPunct& p : kUsPunct) {
        if (cp == static_cast<unsigned char>(p.plain)) return TypedKey{p.vk, false, text};
        if (cp == static_cast<unsigned char>(p.shifted)) return TypedKey{p.vk, true, text};
    }
    return std::nullopt;
}

std::vector<TypedKey> KeysForText(std::string_view text) {
    std::vector<TypedKey> keys;
    for (std::size_t pos = 0; pos < text.size();) {
        if (text[pos] == '\\' && pos + 1 < text.size()) {
            const char next = text[pos + 1];
            if (next == 'n' || next == 't' || next == '\\') {
                keys.push_back(*UsKeyFor(next == 'n' ? U'\n' : next == 't' ? U'\t' : U'\\'));
                pos += 2;
                continue;
            }
            if (next == '{') {
                const std::size_t close = text.find('}', pos + 2);
                if (close == std::string_view::npos)
                    throw AppError(kErrBadKeySequence, "unclosed key name after \"\\{\"");
                const std::string_view name = text.substr(pos + 2, close - pos - 2);
                const NamedKey* found = nullptr;
                for (const NamedKey& k : kNamedKeys)
                    if (k.name == name) found = &k;
                if (found) {
                    keys.push_back(TypedKey{found->vk, false, std::string(found->text)});
                } else if (const auto chord = ChordFor(name)) {
                    keys.push_back(*chord);
                } else {
                    throw AppError(kErrBadKeySequence,
                                   "unknown key name " + QuoteStoredValue(name));
                }
                pos = close + 1;
                continue;
            }
        }
        const char32_t cp = utf8::Next(text, pos);
        const auto key = UsKeyFor(cp);
        if (!key) {
            std::string shown;
            utf8::Append(shown, cp);
            throw AppError(kErrBadKeySequence, "\"" + shown + "\" is not on a US-English keyboard");
        }
        keys.push_back(*key);
    }
    return keys;
}

TextBoxSession::TextBoxSession(HandlerState& state)
    : personal{}, upper(UpperCaseSimple), state_(state) {}

void TextBoxSession::Type(const TypedKey& key) {
    // A modifier's own press reaches the hook before it counts as held. Only a press that gets
    // through makes it held: a key the hook swallows never reaches the key state, so in the
    // code modes (which consume Shift's and Ctrl's presses) the letter arrives without them.
    // Alt's press and every key typed while Alt is held carry the Alt-down flag.
    const bool shifted = key.shift && !Event(vk::kLShift, 0, "");
    const bool ctrl = key.ctrl && !Event(kLControl, 0, "");
    const bool alt = key.alt && !Event(kLMenu, kFlagAltDown, "");
    shiftHeld_ = shifted;
    ctrlHeld_ = ctrl;
    const std::uint32_t altFlag = alt ? kFlagAltDown : 0;
    Event(key.vk, altFlag, key.text);
    Event(key.vk, kFlagUp | altFlag, "");
    shiftHeld_ = ctrlHeld_ = false;
    if (key.alt) Event(kLMenu, kFlagUp, "");
    if (key.ctrl) Event(kLControl, kFlagUp, "");
    if (key.shift) Event(vk::kLShift, kFlagUp, "");
}

void TextBoxSession::TypeText(std::string_view text) {
    for (const TypedKey& key : KeysForText(text)) Type(key);
}

bool TextBoxSession::Event(std::uint32_t vk, std::uint32_t flags, const std::string& passText) {
    KeyEvent e;
    e.vkCode = vk;
    e.flags = flags;
    const bool codeMode = settings.active && (settings.mode == TransformMode::Binary ||
                                              settings.mode == TransformMode::Hexadecimal);
    const bool chained = (flags & kFlagUp) == 0 && (codeMode || !IsModifierVk(vk));
    if (chained) chain_.BeginKey();
    tookBack_ = false;
    const bool consumed = HandleKey(e, settings, *this, state_);
    if (chained && !tookBack_) chain_.EndKey(consumed, {});
    if (consumed) return true;
    if (flags & kFlagUp) return false;
    if (vk == vk::kBack)
        utf8::PopBack(box_);
    else
        box_ += passText;
    return false;
}

bool TextBoxSession::IsModifierDown(std::uint32_t vk) {
    return (shiftHeld_ && (vk == vk::kShift || vk == vk::kLShift)) ||
           (ctrlHeld_ && (vk == vk::kControl || vk == kLControl));
}

void TextBoxSession::SendKeySequence(std::string_view notation) {
    chain_.NoteOutput(notation);
    for (const KeyAction& a : ParseKeySequence(notation)) {
        // The injected key comes back through the hook marked as injected, and must pass.
        KeyEvent e;
        e.vkCode = a.kind == KeyAction::Kind::VirtualKey ? a.vk : vk::kPacket;
        e.flags = kFlagInjected;
        if (HandleKey(e, settings, *this, state_))
            throw AppError(kErrUnexpected, "an injected key was consumed");
        if (a.kind == KeyAction::Kind::Character) {
            if (a.character == U'\r') continue;
            utf8::Append(box_, a.character);
        } else if (a.vk == vk::kBack) {
            utf8::PopBack(box_);
        } else if (a.vk == vk::kReturn) {
            box_ += '\n';
        } else if (a.vk == vk::kTab) {
            box_ += '\t';
        }
    }
}

std::optional<std::uint32_t> TextBoxSession::TakeBackCode() {
    std::optional<std::uint32_t> n = chain_.TakeBack({});
    tookBack_ = n.has_value();
    return n;
}

std::string TextBoxSession::ReadAutoText() {
    return autoText.value_or(kDefaultAutoText);
}

std::string TextBoxSession::ToUpper(std::string_view text) {
    return upper(text);
}

void TextBoxSession::ReportError(int number, const std::string& description) noexcept {
    try {
        errors.push_back(ErrorBoxText(number, description));
    } catch (...) {
    }
}

}  // namespace vx
