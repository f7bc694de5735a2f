#include "catalog_check.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>

#include "string_catalog.h"
#include "utf8.h"
#include "writing_modes.h"

namespace vx::catalog {
namespace {

constexpr int kMaxLength = 161;  // in UTF-16 units, as the string table stores it

struct FixedText {
    std::string_view pageCode;
    int number;
    std::string_view text;
};
// Texts other windows rely on word for word.
constexpr FixedText kFixedTexts[] = {
    {"es", 137, "Idioma"},  {"es", 50, "Preferencias"},  {"fr", 137, "Langue"},
    {"de", 137, "Sprache"}, {"ht", 0, "Kreyòl Ayisyen"},
};

constexpr int kNumericalCaption = 5;  // the mode's caption, written in its own code
constexpr int kNumericalName = 141;   // the mode's name in plain words

// The base letter of each precomposed letter U+00C0..U+017F, as canonical decomposition gives
// it (upper case for both cases); '.' where the letter has none (Æ, Ð, Ø, Þ, ß, Đ, Ł, Œ, ...)
// and for × and ÷.
constexpr std::string_view kBaseLetters =
    "AAAAAA.CEEEEIIII.NOOOOO..UUUUY.."   // U+00C0..U+00DF
    "AAAAAA.CEEEEIIII.NOOOOO..UUUUY.Y"   // U+00E0..U+00FF
    "AAAAAACCCCCCCCDD..EEEEEEEEEEGGGG"   // U+0100..U+011F
    "GGGGHH..IIIIIIIII...JJKK.LLLLLL."   // U+0120..U+013F
    "...NNNNNN...OOOOOO..RRRRRRSSSSSS"   // U+0140..U+015F
    "SSTTTT..UUUUUUUUUUUUWWYYYZZZZZZ.";  // U+0160..U+017F
static_assert(kBaseLetters.size() == 0x180 - 0xC0);

// Names and notations that stay as they are in every language when the English text has them.
constexpr std::string_view kKeptWords[] = {"Vexaglyph", "Talvoren", "F8", "F12", "ROT13"};

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The memory box's labels (80-83) and the report's (93-128).
bool IsLabel(int n) {
    return (n >= 80 && n <= 83) || (n >= 93 && n <= 128);
}
bool EndsWithBareColon(int n) {
    return n == 104 || n == 106;
}

std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < text.size();) units += utf8::Next(text, pos) > 0xFFFF ? 2 : 1;
    return units;
}

std::size_t LeadingBlanks(std::string_view t) {
    const auto p = t.find_first_not_of(' ');
    return p == std::string_view::npos ? t.size() : p;
}
std::size_t TrailingBlanks(std::string_view t) {
    const auto p = t.find_last_not_of(' ');
    return p == std::string_view::npos ? t.size() : t.size() - 1 - p;
}

// Problems with the characters of one text: invalid UTF-8, control characters, length.
void CheckCharacters(std::string_view text, std::vector<std::string>& out) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t cp = utf8::Next(text, pos);
        if (cp == 0xFFFD && text.substr(start, pos - start) != "\xEF\xBF\xBD") {
            out.push_back("invalid UTF-8 at byte " + std::to_string(start));
            return;
        }
        if (cp == '\r' || cp == '\n' || cp == 0x2028 || cp == 0x2029 || cp == 0x85) {
            out.push_back("holds a line break");
            return;
        }
        if (cp < 0x20 || cp == 0x7F || cp == 0xFEFF) {
            out.push_back("holds the control character U+" + std::to_string(cp));
            return;
        }
    }
    if (text.empty()) out.push_back("is empty");
    if (const auto n = Utf16Length(text); n > kMaxLength)
        out.push_back("is " + std::to_string(n) + " characters long, more than " +
                      std::to_string(kMaxLength));
}

// The column of a label's colon in a fixed-pitch font, or nullopt when the label does not end
// with its colon (and one blank, except 104 and 106).
std::optional<std::size_t> ColonColumn(int n, std::string_view text, std::string& problem) {
    const std::string_view ending = EndsWithBareColon(n) ? ":" : ": ";
    if (text.size() < ending.size() + 1 || !text.ends_with(ending) ||
        (!EndsWithBareColon(n) && text.ends_with("  "))) {
        problem = EndsWithBareColon(n) ? "label does not end with \":\""
                                       : "label does not end with \": \" (colon and one blank)";
        return std::nullopt;
    }
    if (text.front() == ' ') {
        problem = "label begins with a blank";
        return std::nullopt;
    }
    return utf8::CountCodePoints(text.substr(0, text.size() - ending.size()));
}

struct Language {
    std::string_view code;
    int index = -1;
    std::map<int, std::string_view> messages;
};

void CheckLabels(const Language& lang, bool (*inGroup)(int), std::string_view groupName,
                 std::vector<std::string>& out) {
    std::optional<std::size_t> reference;
    int referenceNumber = 0;
    for (const auto& [n, text] : lang.messages) {
        if (!inGroup(n)) continue;
        std::string problem;
        const auto column = ColonColumn(n, text, problem);
        const std::string where = std::string(lang.code) + " " + std::to_string(n) + ": ";
        if (!column) {
            out.push_back(where + problem);
        } else if (!reference) {
            reference = column;
            referenceNumber = n;
        } else if (*column != *reference) {
            out.push_back(where + "colon in column " + std::to_string(*column + 1) + ", " +
                          std::to_string(*reference + 1) + " in message " +
                          std::to_string(referenceNumber) + " (" + std::string(groupName) +
                          " line up)");
        }
    }
}

// Message 5 is message 141 as the NumericalCode mode types it (English keeps a fixed caption).
void CheckNumericalCaption(const Language& lang, std::vector<std::string>& out) {
    const auto caption = lang.messages.find(kNumericalCaption);
    const auto name = lang.messages.find(kNumericalName);
    if (caption == lang.messages.end() || name == lang.messages.end()) return;
    const std::string expected = SpellInNumericalCode(name->second);
    if (caption->second != expected)
        out.push_back(std::string(lang.code) + " " + std::to_string(kNumericalCaption) +
                      ": should read \"" + expected + "\", message " +
                      std::to_string(kNumericalName) + " in the numerical code");
}

}  // namespace

std::string SpellInNumericalCode(std::string_view text) {
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t cp = utf8::Next(text, pos);
        char base = 0;
        if (cp >= 'a' && cp <= 'z')
            base = static_cast<char>(cp - 'a' + 'A');
        else if (cp >= 'A' && cp <= 'Z')
            base = static_cast<char>(cp);
        else if (cp >= 0xC0 && cp < 0x180 && kBaseLetters[cp - 0xC0] != '.')
            base = kBaseLetters[cp - 0xC0];
        if (base)
            out += FixedLetterOutput(TransformMode::NumericalCode, base - 'A', false);
        else
            out.append(text.substr(start, pos - start));
    }
    return out;
}

bool MessageExpected(int index, int number) noexcept {
    if (number < 0 || number >= kMessageCount || index < 0 || index >= kLanguageCount) return false;
    if (number == 132 || number == 133) return false;  // never shown, never given
    if (number > 166 && number < 200) return false;    // not given yet
    if (number > 213) return false;
    if (index == 0 && number == 0) return false;     // Afrikaans has no own name
    if (index == 25 && number == 148) return false;  // Tagalog has no personal-mode help
    return true;
}

std::vector<std::string> CheckMessageFiles(const std::vector<detail::MessageFile>& files) {
    std::vector<std::string> out;
    std::array<std::optional<Language>, kLanguageCount> languages;
    const auto& table = LanguageTable();

    for (const auto& file : files) {
        const auto row = std::find_if(table.begin(), table.end(), [&](const LanguageRow& r) {
            return r.pageCode == file.pageCode;
        });
        if (row == table.end()) {
            out.push_back(std::string(file.pageCode) + ": no language has this page code");
            continue;
        }
        auto& lang = languages[row->index];
        if (lang) {
            out.push_back(std::string(file.pageCode) + ": given twice");
            continue;
        }
        lang.emplace();
        lang->code = row->pageCode;
        lang->index = row->index;
        auto parsed = ParseMessageFile(file.text);
        for (const auto& p : parsed.problems) out.push_back(std::string(file.pageCode) + " " + p);
        for (const auto& m : parsed.messages) lang->messages.emplace(m.number, m.text);
    }

    const Language* english = languages[kEnglish] ? &*languages[kEnglish] : nullptr;
    // Where English says the same thing twice (case aside), so does every language: one term for
    // one thing.
    std::vector<std::pair<int, int>> sameInEnglish;
    if (english) {
        std::map<std::string, int> first;
        for (const auto& [n, text] : english->messages) {
            const auto [it, added] = first.emplace(AsciiLower(text), n);
            if (!added) sameInEnglish.emplace_back(it->second, n);
        }
    }
    for (int i = 0; i < kLanguageCount; ++i) {
        if (!languages[i]) {
            out.push_back(std::string(table[i].pageCode) + ": no message file");
            continue;
        }
        const Language& lang = *languages[i];
        for (int n = 0; n < kMessageCount; ++n) {
            const auto it = lang.messages.find(n);
            const std::string where = std::string(lang.code) + " " + std::to_string(n) + ": ";
            const bool present = it != lang.messages.end();
            if (present != MessageExpected(i, n)) {
                out.push_back(where + (present ? "must be absent" : "missing"));
                continue;
            }
            if (!present) continue;
            const std::string_view text = it->second;

            std::vector<std::string> found;
            CheckCharacters(text, found);
            for (const auto& f : found) out.push_back(where + f);

            const auto en = english ? english->messages.find(n) : decltype(it){};
            if (english && en != english->messages.end()) {
                const std::string_view enText = en->second;
                if (!IsLabel(n) && (LeadingBlanks(text) != LeadingBlanks(enText) ||
                                    TrailingBlanks(text) != TrailingBlanks(enText)))
                    out.push_back(where + "leading/trailing blanks differ from English (" +
                                  std::to_string(LeadingBlanks(enText)) + " before, " +
                                  std::to_string(TrailingBlanks(enText)) + " after)");
                for (const auto word : kKeptWords)
                    if (enText.find(word) != std::string_view::npos &&
                        text.find(word) == std::string_view::npos)
                        out.push_back(where + "lost \"" + std::string(word) + "\"");
            }
            if (n == 0 && table[i].ownName != text && lang.code != "ht")
                out.push_back(where + "own name should read \"" + std::string(table[i].ownName) +
                              "\"");
        }
        for (const auto& fixed : kFixedTexts) {
            if (fixed.pageCode != lang.code) continue;
            const auto it = lang.messages.find(fixed.number);
            if (it != lang.messages.end() && it->second != fixed.text)
                out.push_back(std::string(lang.code) + " " + std::to_string(fixed.number) +
                              ": must read \"" + std::string(fixed.text) + "\"");
        }
        for (const auto& [n, m] : sameInEnglish) {
            const auto a = lang.messages.find(n), b = lang.messages.find(m);
            if (a != lang.messages.end() && b != lang.messages.end() &&
                AsciiLower(a->second) != AsciiLower(b->second))
                out.push_back(std::string(lang.code) + " " + std::to_string(m) +
                              ": differs from message " + std::to_string(n) +
                              ", which English words the same");
        }
        // The memory box stands above the report and is copied with it: one column for both.
        CheckLabels(lang, IsLabel, "80-83 and 93-128", out);
        if (i != kEnglish) CheckNumericalCaption(lang, out);
    }
    return out;
}

std::vector<std::string> CheckCatalog() {
    return CheckMessageFiles(detail::MessageFiles());
}

}  // namespace vx::catalog
