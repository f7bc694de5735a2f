// The output tables of the eleven writing modes. Every output is a text in the key-sequence
// notation; the tables hold only plain characters, "{BS}" and "~".
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "key_event.h"

namespace vx {

// Uniform numbers in [0, 1), reseeded from the clock for every SpecialCharacters event.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual void Reseed() noexcept = 0;
    virtual double Next() noexcept = 0;
};

// The program's generator: splitmix64 seeded from the high-resolution clock. Cheap to reseed,
// which matters because it is reseeded on every event.
class ClockRandom final : public RandomSource {
  public:
    void Reseed() noexcept override;
    double Next() noexcept override;

  private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

// A short composed output kept on the stack (the hot path allocates nothing).
class ShortText {
  public:
    void Append(std::string_view s) noexcept;
    void Append(char c) noexcept { Append(std::string_view(&c, 1)); }
    std::string_view View() const noexcept { return {buf_.data(), len_}; }

  private:
    std::array<char, 48> buf_{};
    std::size_t len_ = 0;
};

// Letter index 0..25 from a virtual-key code 65..90, or -1.
constexpr int LetterIndex(std::uint32_t vkCode) noexcept {
    return (vkCode >= 65 && vkCode <= 90) ? static_cast<int>(vkCode - 65) : -1;
}

// Fixed letter outputs of Haxor, NumericalCode, Rot13, Encrypted, LetterSpacing and SimpleHaxor.
std::string_view FixedLetterOutput(TransformMode mode, int letter, bool rot13Capitals) noexcept;

// The Encrypted substitution: 26 distinct characters of U+00C0..U+00DF.
const std::array<char32_t, 26>& EncryptedTable() noexcept;

// SpecialCharacters: twelve draws in the fixed order A C E I L N O P R S U Y, then the outputs of
// all 26 letters.
using LetterOutputs = std::array<std::string_view, 26>;
LetterOutputs DrawSpecialCharacters(RandomSource& random) noexcept;

// The variants of a letter with a draw, and its draw size (0 for letters with a fixed output).
struct SpecialVariants {
    int drawSize = 0;
    std::array<std::string_view, 13> variants{};
    int count = 0;
};
const SpecialVariants& SpecialVariantsOf(int letter) noexcept;

// AlternatingCase: the letter in capitals when caseToggle is true, then the vowel suffix.
ShortText AlternatingLetter(int letter, bool caseToggle, bool repeatVowels,
                            std::string_view vowelCount) noexcept;

// The numeric value of a text, read like a person would read a number box: leading blanks, an
// optional sign, digits and an optional fraction; 0 when the text starts with none.
double LeadingNumber(std::string_view text) noexcept;

// Binary and Hexadecimal: the whole-key output (Enter, or the key's code and a blank). Backspace
// is decided by the handler (BackspacesOutput when a code stands before the caret).
ShortText CodeKeyOutput(TransformMode mode, std::uint32_t vkCode) noexcept;

// `count` Backspaces, as notation.
ShortText BackspacesOutput(std::uint32_t count) noexcept;

// The space bar's output in modes 1..9.
std::string_view SpaceOutput(TransformMode mode, bool spaceToUnderscore) noexcept;

}  // namespace vx
