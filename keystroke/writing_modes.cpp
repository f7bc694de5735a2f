#include "writing_modes.h"

#include <chrono>
#include <cmath>

namespace vx {
namespace {

using Table = std::array<std::string_view, 26>;

constexpr Table kHaxor = {"4",  "8",  "<",   "[>",    "3",     "]=", "6", "]-[", "!",
                          "_/", "|<", "|_",  "|\\/|", "|\\|",  "0",  "P", "9",   "|*",
                          "5",  "7",  "|_|", "\\/",   "|/\\|", "><", "Y", "2"};

constexpr Table kSimpleHaxor = {"4", "8", "c", "d", "3", "f", "6", "h", "1", "j", "k", "|", "m",
                                "n", "0", "p", "9", "r", "5", "7", "u", "v", "w", "x", "y", "2"};

constexpr Table kNumericalCode = {"1", "B", "C", "D", "2", "F", "G", "H", "3", "J", "K", "6", "7",
                                  "8", "4", "P", "Q", "9", "S", "T", "5", "V", "W", "X", "Y", "Z"};

constexpr Table kRot13Lower = {"n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
                               "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"};

constexpr Table kRot13Upper = {"N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
                               "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M"};

constexpr Table kLetterSpacing = {"a ", "b ", "c ", "d ", "e ", "f ", "g ", "h ", "i ",
                                  "j ", "k ", "l ", "m ", "n ", "o ", "p ", "q ", "r ",
                                  "s ", "t ", "u ", "v ", "w ", "x ", "y ", "z "};

// Chosen once and never changed: text typed in this mode can be read back by inverting it.
constexpr std::array<char32_t, 26> kEncryptedChars = {
    U'Ø', U'Ç', U'Ñ', U'Þ', U'Ë', U'Ð', U'Æ', U'Ä', U'Í', U'Ò', U'Û', U'È', U'Å',
    U'Ú', U'Ã', U'Ý', U'Ê', U'Ì', U'ß', U'Ô', U'Â', U'Ö', U'É', U'Ü', U'Î', U'Á'};
// The same characters as UTF-8 (U+00C0..U+00DF are all two bytes: C3 80..C3 9F).
constexpr Table kEncrypted = {"Ø", "Ç", "Ñ", "Þ", "Ë", "Ð", "Æ", "Ä", "Í", "Ò", "Û", "È", "Å",
                              "Ú", "Ã", "Ý", "Ê", "Ì", "ß", "Ô", "Â", "Ö", "É", "Ü", "Î", "Á"};

constexpr Table kLower = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                          "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};

// SpecialCharacters: fixed outputs of the letters without a draw (empty for letters with one).
constexpr Table kSpecialFixed = {"", "ß", "", "Ð", "", "ƒ", "g", "h", "",  "j", "k", "", "m",
                                 "", "",  "", "q", "", "",  "†", "",  "v", "w", "×", "", "z"};

const std::array<SpecialVariants, 26>& SpecialTable() noexcept {
    static const std::array<SpecialVariants, 26> table = [] {
        std::array<SpecialVariants, 26> t{};
        const auto set = [&](char letter, int size, std::initializer_list<std::string_view> v) {
            SpecialVariants& s = t[static_cast<std::size_t>(letter - 'A')];
            s.drawSize = size;
            s.count = 0;
            for (std::string_view x : v) s.variants[static_cast<std::size_t>(s.count++)] = x;
        };
        set('A', 12, {"À", "å", "Â", "â", "Ä", "á", "à", "Å", "Ã", "ã", "ä", "Á"});
        set('C', 4, {"¢", "©", "Ç", "ç"});
        set('E', 9, {"È", "è", "É", "é", "Ê", "ê", "Ë", "ë", "€"});
        set('I', 9, {"¡", "Ì", "ì", "Í", "í", "Î", "î", "Ï", "ï"});
        set('L', 3, {"|", "£", "¦"});
        set('N', 2, {"ñ", "Ñ"});
        set('O', 13, {"Ò", "ò", "Ô", "õ", "Ö", "Ø", "ð", "Ó", "ó", "Õ", "ô", "ø", "ö"});
        set('P', 2, {"Þ", "þ"});
        set('R', 2, {"®", "¶"});
        set('S', 4, {"š", "Š", "§", "$"});
        set('U', 9, {"µ", "Ù", "ù", "Ú", "ú", "Û", "û", "Ü", "ü"});
        set('Y', 9, {"¥", "Ý", "ý", "ÿ", "Ÿ"});  // a nine-way draw: 6..9 keep the plain "y"
        return t;
    }();
    return table;
}

// The letters with a draw, in the order the draws are made.
constexpr std::array<int, 12> kDrawOrder = {0, 2, 4, 8, 11, 13, 14, 15, 17, 18, 20, 24};

}  // namespace

void ClockRandom::Reseed() noexcept {
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    state_ = static_cast<std::uint64_t>(now) * 0x9E3779B97F4A7C15ull + 0xD1B54A32D192ED03ull;
}

double ClockRandom::Next() noexcept {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;  // 53 random bits: [0, 1)
}

void ShortText::Append(std::string_view s) noexcept {
    const std::size_t n = std::min(s.size(), buf_.size() - len_);
    for (std::size_t i = 0; i < n; ++i) buf_[len_ + i] = s[i];
    len_ += n;
}

std::string_view FixedLetterOutput(TransformMode mode, int letter, bool rot13Capitals) noexcept {
    const auto i = static_cast<std::size_t>(letter);
    switch (mode) {
        case TransformMode::Haxor:
            return kHaxor[i];
        case TransformMode::NumericalCode:
            return kNumericalCode[i];
        case TransformMode::Rot13:
            return rot13Capitals ? kRot13Upper[i] : kRot13Lower[i];
        case TransformMode::Encrypted:
            return kEncrypted[i];
        case TransformMode::LetterSpacing:
            return kLetterSpacing[i];
        case TransformMode::SimpleHaxor:
            return kSimpleHaxor[i];
        default:
            return kLower[i];
    }
}

const std::array<char32_t, 26>& EncryptedTable() noexcept {
    return kEncryptedChars;
}

const SpecialVariants& SpecialVariantsOf(int letter) noexcept {
    return SpecialTable()[static_cast<std::size_t>(letter)];
}

LetterOutputs DrawSpecialCharacters(RandomSource& random) noexcept {
    LetterOutputs out = kSpecialFixed;
    for (int letter : kDrawOrder) {
        const SpecialVariants& v = SpecialVariantsOf(letter);
        const double u = random.Next();
        const int k = static_cast<int>(std::floor(u * v.drawSize)) + 1;  // 1..drawSize
        out[static_cast<std::size_t>(letter)] = (k >= 1 && k <= v.count)
                                                    ? v.variants[static_cast<std::size_t>(k - 1)]
                                                    : kLower[static_cast<std::size_t>(letter)];
    }
    return out;
}

double LeadingNumber(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    double sign = 1;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++] == '-' ? -1 : 1;
    double value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
            value += (text[i] - '0') * scale;
    }
    return sign * value;
}

ShortText AlternatingLetter(int letter, bool caseToggle, bool repeatVowels,
                            std::string_view vowelCount) noexcept {
    ShortText out;
    const char lower = static_cast<char>('a' + letter);
    const char upper = static_cast<char>('A' + letter);
    out.Append(caseToggle ? upper : lower);
    const bool vowel = lower == 'a' || lower == 'e' || lower == 'i' || lower == 'o' || lower == 'u';
    if (repeatVowels && vowel) {
        const double n = LeadingNumber(vowelCount);
        const int extra = (n == 2) ? 1 : (n == 3) ? 2 : (n == 4) ? 3 : 0;
        for (int k = 0; k < extra; ++k) out.Append(k % 2 == 0 ? lower : upper);
    }
    return out;
}

ShortText CodeKeyOutput(TransformMode mode, std::uint32_t vkCode) noexcept {
    ShortText out;
    const bool binary = mode == TransformMode::Binary;
    if (vkCode == vk::kReturn) {
        out.Append('~');
    } else if (binary) {
        const std::uint32_t code = vkCode & 0xFF;
        for (int bit = 7; bit >= 0; --bit) out.Append(((code >> bit) & 1) ? '1' : '0');
        out.Append(' ');
    } else {
        static constexpr char kHex[] = "0123456789ABCDEF";
        bool started = false;
        for (int shift = 28; shift >= 0; shift -= 4) {
            const std::uint32_t digit = (vkCode >> shift) & 0xF;
            if (digit == 0 && !started && shift != 0) continue;
            started = true;
            out.Append(kHex[digit]);
        }
        out.Append(' ');
    }
    return out;
}

ShortText BackspacesOutput(std::uint32_t count) noexcept {
    ShortText out;
    out.Append("{BS ");
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + count % 10);
        count /= 10;
    } while (count != 0);
    while (n > 0) out.Append(digits[--n]);
    out.Append('}');
    return out;
}

std::string_view SpaceOutput(TransformMode mode, bool spaceToUnderscore) noexcept {
    switch (mode) {
        case TransformMode::Encrypted:
            return "´";
        case TransformMode::LetterSpacing:
            return " ";
        case TransformMode::Personal:
            return " _ ";
        default:
            return spaceToUnderscore ? "_" : " ";
    }
}

}  // namespace vx
