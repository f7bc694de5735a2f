#include "number_format.h"

#include <limits>
#include <utility>

namespace vx {
namespace {

// numerator / denominator rounded to the nearest whole number, ties to the even neighbour.
std::uint64_t DivideTiesToEven(std::uint64_t numerator, std::uint64_t denominator) noexcept {
    const std::uint64_t q = numerator / denominator;
    const std::uint64_t r = numerator % denominator;
    const std::uint64_t rest = denominator - r;  // r > rest means r > denominator / 2
    if (r > rest || (r == rest && q % 2 == 1)) return q + 1;
    return q;
}

// `scaled` / 10^decimals in plain notation with exactly `decimals` fraction digits.
std::string Plain(std::uint64_t scaled, int decimals) {
    std::uint64_t unit = 1;
    for (int i = 0; i < decimals; ++i) unit *= 10;
    std::string text = std::to_string(scaled / unit);
    if (decimals == 0) return text;
    const std::string fraction = std::to_string(scaled % unit);
    text += '.';
    text.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
    text += fraction;
    return text;
}

}  // namespace

SeparatorFormatter::SeparatorFormatter(std::string decimalSeparator, std::string thousandsSeparator)
    : decimal_(std::move(decimalSeparator)), thousands_(std::move(thousandsSeparator)) {}

std::string SeparatorFormatter::Format(std::string_view plain, const NumberShape& shape) const {
    const auto point = plain.find('.');
    std::string_view whole = plain.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : plain.substr(point + 1);
    std::string out;
    if (whole == "0" && !shape.leadingZero) whole = {};
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (shape.grouped && i > 0 && (whole.size() - i) % 3 == 0) out += thousands_;
        out += whole[i];
    }
    if (shape.fractionDigits > 0) out.append(decimal_).append(fraction);
    return out;
}

// The count divided by the unit is rounded to the unit's decimals, then written without
// trailing zeros: the shortest form of the rounded number.
std::string NumberInKB(std::uint64_t bytes, const NumberFormatter& format) {
    struct Unit {
        std::uint64_t size;
        int decimals;
        const char* name;
    };
    static constexpr std::uint64_t kKB = 1024;
    static constexpr Unit kUnits[] = {
        {1, 0, " bytes"}, {kKB, 1, " KB"}, {kKB * kKB, 2, " MB"}, {kKB * kKB * kKB, 2, " GB"}};
    if (bytes >= kKB * kKB * kKB * kKB) return {};
    const Unit* unit = &kUnits[0];
    for (const Unit& u : kUnits)
        if (bytes >= u.size) unit = &u;

    // bytes < 1024^4 and decimals <= 2, so bytes x 100 stays far below 2^64.
    std::uint64_t scale = 1;
    for (int i = 0; i < unit->decimals; ++i) scale *= 10;
    std::uint64_t scaled = DivideTiesToEven(bytes * scale, unit->size);
    int decimals = unit->decimals;
    while (decimals > 0 && scaled % 10 == 0) {
        scaled /= 10;
        --decimals;
    }
    return format.Format(Plain(scaled, decimals), {decimals, false, true}) + unit->name;
}

std::string FormatGroupedWhole(std::uint64_t value, const NumberFormatter& format) {
    if (value == 0) return {};  // "#" digits are optional: nothing is left of a zero
    return format.Format(std::to_string(value), {0, true, true});
}

// Minutes in hundredths are milliseconds / 600, rounded half up.
std::string FormatMinutes(std::uint64_t milliseconds, const NumberFormatter& format) {
    std::uint64_t hundredths = milliseconds / 600;
    if (milliseconds % 600 >= 300) ++hundredths;
    return format.Format(Plain(hundredths, 2), {2, true, false});
}

std::optional<std::uint64_t> PercentRounded(std::uint64_t part, std::uint64_t whole) noexcept {
    if (whole == 0) return std::nullopt;
    // Beyond 2^64 / 100 bytes both halve until part x 100 fits; the loss is far below 1 %.
    while (part > std::numeric_limits<std::uint64_t>::max() / 100) {
        part >>= 1;
        whole >>= 1;
    }
    if (whole == 0) return std::nullopt;
    return DivideTiesToEven(part * 100, whole);
}

}  // namespace vx
