#include <gtest/gtest.h>

#include <set>

#include "fake_host.h"
#include "text_box.h"
#include "utf8.h"
#include "writing_modes.h"

namespace vx {
namespace {

// Types a..z into a fresh simulated box in the given mode and returns the box.
std::string TypeAlphabet(TransformMode mode, bool rot13Caps = false) {
    HandlerState state;
    TextBoxSession box(state);
    box.settings.mode = mode;
    box.settings.rot13Capitals = rot13Caps;
    box.TypeText("abcdefghijklmnopqrstuvwxyz");
    return box.Box();
}

TEST(WritingModes, TheTwentySixLettersOfEachFixedMode) {
    struct Case {
        TransformMode mode;
        bool caps;
        const char* alphabet;
    };
    const Case cases[] = {
        {TransformMode::Haxor, false,
         "4"
         "8"
         "<"
         "[>"
         "3"
         "]="
         "6"
         "]-["
         "!"
         "_/"
         "|<"
         "|_"
         "|\\/|"
         "|\\|"
         "0"
         "P"
         "9"
         "|*"
         "5"
         "7"
         "|_|"
         "\\/"
         "|/\\|"
         "><"
         "Y"
         "2"},
        {TransformMode::SimpleHaxor, false, "48cd3f6h1jk|mn0p9r57uvwxy2"},
        {TransformMode::NumericalCode, false, "1BCD2FGH3JK6784PQ9ST5VWXYZ"},
        {TransformMode::Rot13, false, "nopqrstuvwxyzabcdefghijklm"},
        {TransformMode::Rot13, true, "NOPQRSTUVWXYZABCDEFGHIJKLM"},
        {TransformMode::LetterSpacing, false,
         "a b c d e f g h i j k l m n o p q r s t u v w x y z "},
        {TransformMode::AlternatingCase, false, "AbCdEfGhIjKlMnOpQrStUvWxYz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypeAlphabet(c.mode, c.caps), c.alphabet) << static_cast<int>(c.mode);
}

TEST(WritingModes, EncryptedIsAFixedInvertibleSubstitutionFromTheLatin1Capitals) {
    const std::string typed = TypeAlphabet(TransformMode::Encrypted);
    std::set<char32_t> seen;
    std::size_t pos = 0;
    for (int letter = 0; letter < 26; ++letter) {
        const char32_t c = utf8::Next(typed, pos);
        EXPECT_GE(c, 0xC0u);
        EXPECT_LE(c, 0xDFu);
        EXPECT_EQ(c, EncryptedTable()[static_cast<std::size_t>(letter)]);
        seen.insert(c);
    }
    EXPECT_EQ(pos, typed.size());
    EXPECT_EQ(seen.size(), 26u);
    EXPECT_EQ(TypeAlphabet(TransformMode::Encrypted), typed);  // the same every time
}

TEST(WritingModes, PersonalTypesEachEntryWhateverItsLength) {
    HandlerState state;
    TextBoxSession box(state);
    box.settings.mode = TransformMode::Personal;
    for (int i = 0; i < 26; ++i)
        box.personal[static_cast<std::size_t>(i)] =
            std::string(static_cast<std::size_t>(i % 3), static_cast<char>('A' + i));
    box.TypeText("abcd e");
    EXPECT_EQ(box.Box(), "BCC _ E");  // A and D are empty
}

TEST(WritingModes, VowelSuffixByCount) {
    struct Case {
        const char* count;
        bool toggle;
        const char* out;
    };
    for (const Case& c : {Case{"2", true, "Aa"}, Case{"3", true, "AaA"}, Case{"3", false, "aaA"},
                          Case{"4", true, "AaAa"}, Case{"4", false, "aaAa"}, Case{"5", true, "A"},
                          Case{"1", true, "A"}, Case{"", true, "A"}, Case{"x", true, "A"},
                          Case{" 3", true, "AaA"}, Case{"2.5", true, "A"}, Case{"-2", true, "A"}}) {
        EXPECT_EQ(AlternatingLetter(0, c.toggle, true, c.count).View(), c.out) << c.count;
    }
    EXPECT_EQ(AlternatingLetter(24, true, true, "4").View(), "Y");  // Y is no vowel
    EXPECT_EQ(AlternatingLetter(4, true, false, "4").View(), "E");  // repetition off
}

// Draw sizes and order: twelve draws A C E I L N O P R S U Y.
TEST(WritingModes, SpecialCharactersDrawsInOrderWithTheGivenSizes) {
    test::ScriptedRandom r;
    r.values.assign(12, 0.999999);  // the last variant of every draw
    const LetterOutputs out = DrawSpecialCharacters(r);
    EXPECT_EQ(r.next, 12u);
    EXPECT_EQ(out[0], "Á");   // A: 12th
    EXPECT_EQ(out[2], "ç");   // C: 4th
    EXPECT_EQ(out[4], "€");   // E: 9th
    EXPECT_EQ(out[11], "¦");  // L: 3rd
    EXPECT_EQ(out[14], "ö");  // O: 13th
    EXPECT_EQ(out[24], "y");  // Y: draw 9 of 9 keeps the plain letter
    EXPECT_EQ(out[1], "ß");
    EXPECT_EQ(out[7], "h");
    EXPECT_EQ(out[23], "×");

    // u selects k = floor(u * m) + 1; Y's draws 1..5 are variants, 6..9 the plain y.
    for (int k = 1; k <= 9; ++k) {
        test::ScriptedRandom y;
        y.values.assign(12, 0.0);
        y.values[11] = (k - 1 + 0.5) / 9.0;
        const std::string_view expected[] = {"¥", "Ý", "ý", "ÿ", "Ÿ", "y", "y", "y", "y"};
        EXPECT_EQ(DrawSpecialCharacters(y)[24], expected[k - 1]) << k;
    }
    // The order: the third draw is E's.
    test::ScriptedRandom e;
    e.values.assign(12, 0.0);
    e.values[2] = 0.5;  // floor(4.5) + 1 = 5 -> "Ê"
    EXPECT_EQ(DrawSpecialCharacters(e)[4], "Ê");
}

TEST(WritingModes, SpecialCharactersNeverTypesThePlainLetterWhereAllDrawsAreVariants) {
    ClockRandom random;
    int plainY = 0;
    for (int i = 0; i < 9000; ++i) {
        random.Reseed();
        const LetterOutputs out = DrawSpecialCharacters(random);
        EXPECT_NE(out[0], "a");
        EXPECT_NE(out[14], "o");
        plainY += out[24] == "y";
    }
    EXPECT_GT(plainY, 3000);  // about four in nine
    EXPECT_LT(plainY, 5000);
}

TEST(WritingModes, ClockRandomStaysInTheUnitInterval) {
    ClockRandom r;
    for (int i = 0; i < 10000; ++i) {
        const double u = r.Next();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

TEST(WritingModes, LeadingNumberReadsLikeANumberBox) {
    EXPECT_EQ(LeadingNumber("3"), 3);
    EXPECT_EQ(LeadingNumber("4abc"), 4);
    EXPECT_EQ(LeadingNumber("  2"), 2);
    EXPECT_EQ(LeadingNumber(""), 0);
    EXPECT_EQ(LeadingNumber("abc"), 0);
    EXPECT_EQ(LeadingNumber("2.0"), 2);
    EXPECT_EQ(LeadingNumber("-3"), -3);
}

TEST(WritingModes, ModeFromNumberFallsBackToAlternatingCase) {
    EXPECT_EQ(ModeFromNumber(1), TransformMode::Haxor);
    EXPECT_EQ(ModeFromNumber(11), TransformMode::Hexadecimal);
    for (long long n : {0LL, 12LL, -1LL, 255LL})
        EXPECT_EQ(ModeFromNumber(n), TransformMode::AlternatingCase);
}

TEST(WritingModes, ExamplesOfCodeModes) {
    HandlerState state;
    TextBoxSession bin(state);
    bin.settings.mode = TransformMode::Binary;
    bin.TypeText("abc\\{BS}");
    EXPECT_EQ(bin.Box(), "01000001 01000010 ");
    TextBoxSession hex(state);
    hex.settings.mode = TransformMode::Hexadecimal;
    hex.TypeText("ab\t\\{BS}");
    EXPECT_EQ(hex.Box(), "41 42 ");  // Tab's "9 " has two characters: both, and only they, go
}

}  // namespace
}  // namespace vx
