// A simulated plain text box on a US-English keyboard: what a person types, key by key, through
// HandleKey, and what the box then holds. The preview tool and the tests use it as the oracle of
// what the real program types.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "key_handler.h"
#include "take_back.h"

namespace vx {

// One physical key press of the simulated person.
struct TypedKey {
    std::uint32_t vk = 0;
    bool shift = false;  // typed with Shift held (Shift's own press and release surround it)
    std::string text;    // what the key types into the box when it passes ("" for none)
    bool ctrl = false;   // typed with Ctrl held: a plain box takes no character for it
    bool alt = false;    // typed with Alt held: a menu key, no character either
};

// The key a character is on, on a US layout; nullopt for characters that layout lacks.
std::optional<TypedKey> UsKeyFor(char32_t cp);

// Turns a preview text into key presses. Besides plain characters (a newline is Enter, a tab is
// Tab) it understands "\n", "\t", "\\", the named keys "\{BS}", "\{ENTER}", "\{TAB}",
// "\{ESC}", "\{PAUSE}", "\{F8}", "\{F12}", and the chords "\{CTRL+x}" and "\{ALT+x}" with x a
// letter or a digit (the box takes no character for a chord). Throws AppError for a character or
// key name it cannot type.
std::vector<TypedKey> KeysForText(std::string_view text);

// The simulated session: the box, the held Shift, the clipboard and the stored texts.
class TextBoxSession final : public KeyHost {
  public:
    TransformSettings settings;
    PersonalAlphabet personal;
    std::string clipboard;
    std::optional<std::string> autoText;                 // the F12 setting; unset = never saved
    std::function<std::string(std::string_view)> upper;  // defaults to UpperCaseSimple
    std::vector<std::string> errors;

    explicit TextBoxSession(HandlerState& state);

    // Presses one key the way a person does, with Shift, Ctrl or Alt around it when needed.
    void Type(const TypedKey& key);
    void TypeText(std::string_view text);
    const std::string& Box() const noexcept { return box_; }

    // KeyHost
    bool IsModifierDown(std::uint32_t vk) override;
    void SendKeySequence(std::string_view notation) override;
    std::string ReadClipboardText() override { return clipboard; }
    std::string ReadAutoText() override;
    void ToggleActivation() override { settings.active = !settings.active; }
    std::string ToUpper(std::string_view text) override;
    const PersonalAlphabet& Personal() override { return personal; }
    void ReportError(int number, const std::string& description) noexcept override;
    // The caret never leaves the end of the box: the last retyped key's output is before it.
    std::optional<std::uint32_t> TakeBackCode() override;

  private:
    // Returns true when the hook consumed the event.
    bool Event(std::uint32_t vk, std::uint32_t flags, const std::string& passText);
    HandlerState& state_;
    std::string box_;
    bool shiftHeld_ = false;
    bool ctrlHeld_ = false;
    TakeBackChain chain_;
    bool tookBack_ = false;
};

// Simple (one-to-one) Unicode upper-casing of UTF-8 text, as the system's linguistic upper-casing
// does it for the Latin, Greek and Cyrillic blocks.
std::string UpperCaseSimple(std::string_view text);

}  // namespace vx
