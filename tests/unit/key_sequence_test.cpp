/*
 * Tests the key-sequence notation parser, its escaper and its conversion to key strokes.
 * ParseKeySequence turns text into KeyAction values, or throws an AppError for bad text.
 * EscapeKeySequence braces special characters so that parsing gives back plain characters.
 * ToKeyStrokes expands actions into ordered press and release strokes, and IsExtendedKey
 * classifies virtual-key codes.
 */
#include <gtest/gtest.h>

#include <random>

#include "app_error.h"
#include "key_sequence.h"
#include "utf8.h"

namespace vx {
namespace {

using K = KeyAction::Kind;

// Builds an expected plain-character action, with no virtual key and no modifiers unless given.
KeyAction Ch(char32_t c, std::uint8_t mods = 0) {
    return {K::Character, c, 0, mods};
}
// Builds an expected virtual-key action, with no character and no modifiers unless given.
KeyAction Vk(std::uint8_t v, std::uint8_t mods = 0) {
    return {K::VirtualKey, 0, v, mods};
}

// A modifier covers only the next action or parenthesised group, so "+(ab)c" shifts a and b but
// not c. Nested groups add their modifiers, so x gets Ctrl|Shift while y keeps only Ctrl. Brace
// names ignore case, a number after a name repeats it, and a bare ~ parses like {ENTER}.
TEST(KeySequence, ParsesTheNotation) {
    struct Case {
        const char* text;
        std::vector<KeyAction> actions;
    };
    const Case cases[] = {
        {"]-[", {Ch(']'), Ch('-'), Ch('[')}},
        {"{BS}{bs}~", {Vk(8), Vk(8), Vk(13)}},
        {"{+}{^}{%}{~}{(}{)}{{}{}}",
         {Ch('+'), Ch('^'), Ch('%'), Ch('~'), Ch('('), Ch(')'), Ch('{'), Ch('}')}},
        {"+a^b%c", {Ch('a', kModShift), Ch('b', kModCtrl), Ch('c', kModAlt)}},
        {"+(ab)c", {Ch('a', kModShift), Ch('b', kModShift), Ch('c')}},
        {"^(+(x)y)", {Ch('x', kModCtrl | kModShift), Ch('y', kModCtrl)}},
        {"%{F4}", {Vk(115, kModAlt)}},
        {"{BS 3}", {Vk(8), Vk(8), Vk(8)}},
        {"{x 2}", {Ch('x'), Ch('x')}},
        {"{é}€😀", {Ch(U'é'), Ch(U'€'), Ch(U'😀')}},
        {"{ }", {Ch(' ')}},
        {"", {}},
        {"{TAB}{ENTER}{F12}{DEL}{left}", {Vk(9), Vk(13), Vk(123), Vk(46), Vk(37)}},
    };
    // The source text is streamed into each failure message, so a broken case names itself.
    for (const Case& c : cases) EXPECT_EQ(ParseKeySequence(c.text), c.actions) << c.text;
}

TEST(KeySequence, RejectsMalformedTextWithAClearError) {
    // Covers unbalanced braces or parentheses, unknown or empty names, modifiers with nothing to
    // apply to, and repeat counts that are not numbers or are too large.
    for (const char* bad : {"{", "a{BS", "}", "a}b", "(", "+(a", ")", "a)", "{NOPE}", "{}", "+",
                            "a^", "+)", "{BS x}", "{BS 99999}", "{F25}", "{BS -1}"}) {
        try {
            ParseKeySequence(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const AppError& e) {
            // Every rejection must carry the same error number and a readable message.
            EXPECT_EQ(e.number(), kErrBadKeySequence) << bad;
            EXPECT_NE(std::string(e.what()).find("Invalid key sequence"), std::string::npos);
        }
    }
}

// The message stays under 200 bytes and quotes the long name cut short with an ellipsis just
// before the closing quote.
TEST(KeySequence, AnErrorQuotesAHugeKeyNameShortened) {
    // An auto-text or a personal letter is a stored value; a hand-edited one can be huge.
    for (const std::string& bad :
         {"{" + std::string(10000, 'x') + "}", "{BS " + std::string(10000, '9') + "x}"}) {
        try {
            ParseKeySequence(bad);
            ADD_FAILURE() << "accepted";
        } catch (const AppError& e) {
            EXPECT_LT(std::string(e.what()).size(), 200u);
            EXPECT_NE(std::string(e.what()).find("\u2026\""), std::string::npos) << e.what();
        }
    }
}

// Code points of a UTF-8 text, as the parser reads plain characters.
std::vector<KeyAction> Literal(std::string_view s) {
    std::vector<KeyAction> out;
    // utf8::Next moves pos past one code point, so each multi-byte character yields a single
    // action.
    for (std::size_t pos = 0; pos < s.size();) out.push_back(Ch(utf8::Next(s, pos)));
    return out;
}

// Literal keeps "\r\n" and "\t" as plain characters; turning them into Enter or Tab strokes
// happens later, in ToKeyStrokes.
TEST(KeySequence, EscapeRoundTripsAnyText) {
    for (const char* s : {"", "%{F4}", "^a{DEL}", "a{b", "}}{{", "~~~", "(+)", "[x]", "őŵ€",
                          "line\r\nnext\ttab", "{}}", "{{}"})
        EXPECT_EQ(ParseKeySequence(EscapeKeySequence(s)), Literal(s)) << s;

    // The fixed seed makes any failing random string repeat on every run.
    std::mt19937 gen(12345);
    const std::string alphabet = "+^%~(){}[] aZ9\t\n\xC3\xA9\xE2\x82\xAC";
    for (int round = 0; round < 2000; ++round) {
        std::string s;
        const int n = static_cast<int>(gen() % 20);
        for (int i = 0; i < n; ++i) s += alphabet[gen() % alphabet.size()];
        // ASSERT stops at the first failing round, so one bad string is reported instead of many.
        ASSERT_EQ(ParseKeySequence(EscapeKeySequence(s)), Literal(s)) << s;
    }
}

// Only special characters get braces; brackets, pipe and less-than pass through unchanged.
TEST(KeySequence, EscapeLeavesOrdinaryTextAlone) {
    EXPECT_EQ(EscapeKeySequence("https://vexaglyph.example/"), "https://vexaglyph.example/");
    EXPECT_EQ(EscapeKeySequence("[x] |<"), "[x] |<");
    EXPECT_EQ(EscapeKeySequence("50%"), "50{%}");
}

// A modifier's key is pressed before the keys it covers and released after them. A modified
// character is sent as CharKey, while a plain one is sent as Unicode.
TEST(KeySequence, StrokesPressAndReleaseInOrder) {
    using S = KeyStroke::Kind;
    const auto strokes = ToKeyStrokes(ParseKeySequence("a{BS}+b"));
    const std::vector<KeyStroke> expected = {{S::Unicode, 'a', false},   {S::Unicode, 'a', true},
                                             {S::VirtualKey, 8, false},  {S::VirtualKey, 8, true},
                                             {S::VirtualKey, 16, false}, {S::CharKey, 'b', false},
                                             {S::CharKey, 'b', true},    {S::VirtualKey, 16, true}};
    EXPECT_EQ(strokes, expected);
}

TEST(KeySequence, StrokesUseSurrogatePairsAndOneEnterPerLineBreak) {
    using S = KeyStroke::Kind;
    // A code point above U+FFFF is sent as two UTF-16 units, each pressed and released in turn.
    EXPECT_EQ(ToKeyStrokes(ParseKeySequence("😀")),
              (std::vector<KeyStroke>{{S::Unicode, 0xD83D, false},
                                      {S::Unicode, 0xD83D, true},
                                      {S::Unicode, 0xDE00, false},
                                      {S::Unicode, 0xDE00, true}}));
    // "\r\n", "\n" and "\r" each give one Enter press, so three in all, and the tab gives one
    // virtual key 9.
    const auto lines = ToKeyStrokes(ParseKeySequence("a\r\nb\nc\rd\t"));
    int enters = 0, tabs = 0;
    for (const KeyStroke& s : lines) {
        enters += s.kind == S::VirtualKey && s.unit == 13 && !s.up;
        tabs += s.kind == S::VirtualKey && s.unit == 9 && !s.up;
    }
    EXPECT_EQ(enters, 3);
    EXPECT_EQ(tabs, 1);
}

// A space is the space bar, with or without Shift: buttons, check boxes and lists act on that key.
TEST(KeySequence, SpacePressesTheSpaceBar) {
    using S = KeyStroke::Kind;
    // A space is virtual key 32 even without a modifier.
    EXPECT_EQ(ToKeyStrokes(ParseKeySequence("a b")),
              (std::vector<KeyStroke>{{S::Unicode, 'a', false},
                                      {S::Unicode, 'a', true},
                                      {S::VirtualKey, 32, false},
                                      {S::VirtualKey, 32, true},
                                      {S::Unicode, 'b', false},
                                      {S::Unicode, 'b', true}}));
    EXPECT_EQ(ToKeyStrokes(ParseKeySequence("+ ")),
              (std::vector<KeyStroke>{{S::VirtualKey, 16, false},
                                      {S::VirtualKey, 32, false},
                                      {S::VirtualKey, 32, true},
                                      {S::VirtualKey, 16, true}}));
}

// Delete and Left count as extended keys, while Backspace and Enter do not.
TEST(KeySequence, ExtendedKeys) {
    EXPECT_TRUE(IsExtendedKey(46));
    EXPECT_TRUE(IsExtendedKey(37));
    EXPECT_FALSE(IsExtendedKey(8));
    EXPECT_FALSE(IsExtendedKey(13));
}

}  // namespace
}  // namespace vx
