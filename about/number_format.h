// Numbers of the about window's texts: the user's separators come from a NumberFormatter (on
// Windows the user's locale; anywhere else given separators), the rounding and the shape from
// here, so that every rule is exercised natively.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// How a number is laid out.
struct NumberShape {
    int fractionDigits = 0;   // digits after the decimal separator
    bool grouped = false;     // thousands grouping of the integer part
    bool leadingZero = true;  // a 0 before the separator when the integer part is zero
};

// Writes an already rounded number with the user's decimal separator and grouping.
class NumberFormatter {
  public:
    virtual ~NumberFormatter() = default;
    // `plain` is a non-negative number in plain notation: decimal digits, then, when
    // shape.fractionDigits > 0, a full stop and exactly that many digits ("1234.57").
    virtual std::string Format(std::string_view plain, const NumberShape& shape) const = 0;
};

// A NumberFormatter with fixed separators and groups of three digits.
class SeparatorFormatter final : public NumberFormatter {
  public:
    SeparatorFormatter(std::string decimalSeparator, std::string thousandsSeparator);
    std::string Format(std::string_view plain, const NumberShape& shape) const override;

  private:
    std::string decimal_;
    std::string thousands_;
};

// A byte count in bytes, KB, MB or GB (1024-based), rounded to 0, 1, 2 and 2 decimals with ties
// to even, in the shortest decimal form: "1023 bytes", "1.5 KB", "8 GB". 1024^4 and above: "".
std::string NumberInKB(std::uint64_t bytes, const NumberFormatter& format);

// The picture "###,###,###,###,###": a whole number with grouping; zero gives "".
std::string FormatGroupedWhole(std::uint64_t value, const NumberFormatter& format);

// The picture "###,###.00" of milliseconds / 60000 (minutes): grouping, two decimals rounded
// half up, no leading zero (15000 ms give ".25").
std::string FormatMinutes(std::uint64_t milliseconds, const NumberFormatter& format);

// part / whole x 100 rounded to a whole number with ties to even; nullopt when whole is 0.
std::optional<std::uint64_t> PercentRounded(std::uint64_t part, std::uint64_t whole) noexcept;

}  // namespace vx
