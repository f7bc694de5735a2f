#include <gtest/gtest.h>

#include "fake_host.h"
#include "key_handler.h"
#include "key_sequence.h"

namespace vx {
namespace {

using test::Down;
using test::FakeHost;
using test::ScriptedRandom;

class HandleKeyTest : public ::testing::Test {
  protected:
    bool Press(std::uint32_t vk, std::uint32_t flags = 0) {
        return HandleKey(Down(vk, flags), settings, host, state);
    }
    TransformSettings settings;
    FakeHost host;
    HandlerState state;
};

TEST_F(HandleKeyTest, AnySetFlagPassesTheEventUntouchedEvenInBinary) {
    settings.mode = TransformMode::Binary;
    for (std::uint32_t flags : {kFlagUp, kFlagInjected, kFlagAltDown, kFlagExtended,
                                kFlagLowerIlInjected, kFlagInjected | kFlagUp}) {
        EXPECT_FALSE(Press('A', flags)) << flags;
        EXPECT_FALSE(Press(vk::kF8, flags)) << flags;
    }
    EXPECT_TRUE(host.sent.empty());
    EXPECT_EQ(host.toggles, 0);  // Alt+F8 does not toggle
    EXPECT_TRUE(host.modifierAsks.empty());
}

TEST_F(HandleKeyTest, F8TogglesAndPassesWhateverTheStateAndModifiers) {
    settings.active = false;
    EXPECT_FALSE(Press(vk::kF8));
    host.held = {vk::kControl};
    EXPECT_FALSE(Press(vk::kF8));
    EXPECT_EQ(host.toggles, 2);
    EXPECT_TRUE(host.modifierAsks.empty());  // F8 comes before the modifier test
}

TEST_F(HandleKeyTest, InactivePassesEverythingButF8) {
    settings.active = false;
    for (std::uint32_t key : {std::uint32_t{'A'}, vk::kSpace, vk::kComma, vk::kPause, vk::kF12})
        EXPECT_FALSE(Press(key));
    EXPECT_TRUE(host.sent.empty());
}

TEST_F(HandleKeyTest, ModifiersAreAskedInOrderAndTheFirstHeldOnePasses) {
    EXPECT_TRUE(Press('A'));
    EXPECT_EQ(host.modifierAsks, (std::vector<std::uint32_t>{16, 17, 91, 92}));
    for (std::uint32_t mod : {vk::kShift, vk::kControl, vk::kLWin, vk::kRWin}) {
        host.held = {mod};
        host.sent.clear();
        EXPECT_FALSE(Press('A')) << mod;
        EXPECT_FALSE(Press(vk::kF12)) << mod;  // F12 with a modifier types nothing
        EXPECT_TRUE(host.sent.empty()) << mod;
    }
}

TEST_F(HandleKeyTest, ShiftKeysOwnPressGoesThroughTheStepsLikeAnyKey) {
    settings.mode = TransformMode::Hexadecimal;
    EXPECT_TRUE(Press(vk::kLShift));
    EXPECT_EQ(host.sent.back(), "A0 ");
    settings.mode = TransformMode::Haxor;
    EXPECT_FALSE(Press(vk::kLShift));
}

TEST_F(HandleKeyTest, F12TypesTheStoredTextLiterallyAndPasses) {
    EXPECT_FALSE(Press(vk::kF12));
    EXPECT_EQ(host.sent, (std::vector<std::string>{kDefaultAutoText}));
    host.autoText = "50% off {now} ~ ^C";
    host.sent.clear();
    EXPECT_FALSE(Press(vk::kF12));
    ASSERT_EQ(host.sent.size(), 1u);
    std::string typed;
    for (const KeyAction& a : ParseKeySequence(host.sent[0])) {
        ASSERT_EQ(a.kind, KeyAction::Kind::Character);
        ASSERT_EQ(a.modifiers, 0);
        typed += static_cast<char>(a.character);
    }
    EXPECT_EQ(typed, host.autoText);
}

TEST_F(HandleKeyTest, F12WithEmptyTextTypesNothing) {
    host.autoText = "";
    EXPECT_FALSE(Press(vk::kF12));
    EXPECT_TRUE(host.sent.empty());
}

TEST_F(HandleKeyTest, HaxorLettersAndOtherKeys) {
    settings.mode = TransformMode::Haxor;
    EXPECT_TRUE(Press('H'));
    EXPECT_TRUE(Press('I'));
    EXPECT_EQ(host.AllSent(), "]-[!");
    for (std::uint32_t passing : {std::uint32_t{'1'}, vk::kReturn, vk::kBack, vk::kTab, vk::kEscape,
                                  std::uint32_t{vk::kF1}, std::uint32_t{186}, std::uint32_t{96}})
        EXPECT_FALSE(Press(passing)) << passing;
}

TEST_F(HandleKeyTest, CommaAndPointUseTheirTextsOrThePlainSign) {
    EXPECT_TRUE(Press(vk::kComma));
    EXPECT_TRUE(Press(vk::kPeriod));
    EXPECT_EQ(host.sent, (std::vector<std::string>{",.,", "#:!;"}));
    settings.customComma = settings.customPoint = false;
    host.sent.clear();
    EXPECT_TRUE(Press(vk::kComma));
    EXPECT_TRUE(Press(vk::kPeriod));
    EXPECT_EQ(host.sent, (std::vector<std::string>{",", "."}));
    settings.customComma = true;
    settings.commaText = "";
    host.sent.clear();
    EXPECT_TRUE(Press(vk::kComma));  // an empty replacement consumes and types nothing
    EXPECT_TRUE(host.sent.empty());
}

TEST_F(HandleKeyTest, PauseTypesTheClipboardInCapitalsLiterally) {
    host.clipboard = "ärger %{F4} ^a{DEL} őŵ";
    EXPECT_TRUE(Press(vk::kPause));
    ASSERT_EQ(host.sent.size(), 1u);
    std::string typed;
    for (const KeyAction& a : ParseKeySequence(host.sent[0])) {
        ASSERT_EQ(a.kind, KeyAction::Kind::Character);
        ASSERT_EQ(a.modifiers, 0);
        utf8::Append(typed, a.character);
    }
    EXPECT_EQ(typed, "ÄRGER %{F4} ^A{DEL} ŐŴ");
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(HandleKeyTest, PauseWithAnUnmatchedBraceIsTypedAsItStands) {
    host.clipboard = "a{b";
    EXPECT_TRUE(Press(vk::kPause));
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(ParseKeySequence(host.sent.at(0)).size(), 3u);
}

TEST_F(HandleKeyTest, PauseWithEmptyClipboardIsConsumedAndTypesNothing) {
    EXPECT_TRUE(Press(vk::kPause));
    EXPECT_TRUE(host.sent.empty());
}

// A host that types later takes Pause's place in its queue and reads the clipboard itself when
// the turn comes: the handler must not read it (the owner may render late).
TEST_F(HandleKeyTest, PauseLeavesTheClipboardReadToAHostThatTypesLater) {
    struct DeferringHost : test::FakeHost {
        int queued = 0;
        std::string ReadClipboardText() override {
            ADD_FAILURE() << "the handler read the clipboard";
            return {};
        }
        void SendClipboardUpper() override { ++queued; }
    } deferring;
    EXPECT_TRUE(HandleKey(Down(vk::kPause), settings, deferring, state));
    EXPECT_EQ(deferring.queued, 1);
    EXPECT_TRUE(deferring.sent.empty());
}

TEST_F(HandleKeyTest, FailureAfterTheDecisionToConsumeKeepsTheKeyConsumed) {
    host.failSendAfter = 0;
    EXPECT_TRUE(Press('A'));
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].first, kErrKeyboardOutput);
}

TEST_F(HandleKeyTest, FailureBeforeTheDecisionLetsTheKeyPass) {
    struct ThrowingClipboardHost : test::FakeHost {
        std::string ReadClipboardText() override { throw AppError(kErrClipboard, "busy"); }
    } throwing;
    // Pause decides to consume before reading: stays consumed.
    EXPECT_TRUE(HandleKey(Down(vk::kPause), settings, throwing, state));
    struct ThrowingAutoTextHost : test::FakeHost {
        std::string ReadAutoText() override { throw AppError(kErrTypeMismatch, "bad"); }
    } f12;
    EXPECT_FALSE(HandleKey(Down(vk::kF12), settings, f12, state));
    EXPECT_EQ(f12.errors.at(0).first, kErrTypeMismatch);
}

TEST_F(HandleKeyTest, SpaceOutputPerMode) {
    struct Case {
        TransformMode mode;
        bool underscore;
        const char* out;
    };
    for (const Case& c :
         {Case{TransformMode::Encrypted, true, "´"}, Case{TransformMode::LetterSpacing, true, " "},
          Case{TransformMode::Personal, true, " _ "}, Case{TransformMode::Haxor, true, "_"},
          Case{TransformMode::Haxor, false, " "}, Case{TransformMode::Rot13, true, "_"},
          Case{TransformMode::AlternatingCase, false, " "}}) {
        settings.mode = c.mode;
        settings.spaceToUnderscore = c.underscore;
        host.sent.clear();
        EXPECT_TRUE(Press(vk::kSpace));
        EXPECT_EQ(host.AllSent(), c.out) << static_cast<int>(c.mode);
    }
}

TEST_F(HandleKeyTest, CaseToggleFlipsOnEveryEventReachingTheModeStage) {
    // a, space, b -> "A", " ", "B"; a digit and a Backspace flip it although they pass.
    EXPECT_TRUE(Press('A'));
    EXPECT_TRUE(Press(vk::kSpace));
    EXPECT_TRUE(Press('B'));
    EXPECT_FALSE(Press('1'));
    EXPECT_TRUE(Press('C'));
    EXPECT_FALSE(Press(vk::kBack));
    EXPECT_TRUE(Press('D'));
    EXPECT_EQ(host.AllSent(), "A BCD");  // without the digit and Backspace: "A BcD"
    // Not flipped by events that stop earlier: releases, injected keys, F8, F12, modifiers.
    Press('E', kFlagUp);
    Press(vk::kF8);
    Press(vk::kF12);
    host.held = {vk::kShift};
    Press('E');
    host.held.clear();
    host.sent.clear();
    EXPECT_TRUE(Press('E'));
    EXPECT_EQ(host.AllSent(), "e");
}

TEST_F(HandleKeyTest, CaseToggleSurvivesModeChangesAndF8) {
    EXPECT_TRUE(Press('A'));  // toggle true
    settings.mode = TransformMode::Haxor;
    Press('A');
    Press(vk::kF8);
    settings.mode = TransformMode::AlternatingCase;
    host.sent.clear();
    EXPECT_TRUE(Press('A'));
    EXPECT_EQ(host.AllSent(), "a");
}

TEST_F(HandleKeyTest, VowelRepetitionRightAfterStart) {
    settings.repeatVowels = true;
    settings.vowelCount = "4";
    Press('A');
    Press('B');
    EXPECT_EQ(host.sent, (std::vector<std::string>{"AaAa", "b"}));
}

TEST_F(HandleKeyTest, VowelCountIsOnlyReadInAlternatingCase) {
    settings.repeatVowels = true;
    settings.mode = TransformMode::Haxor;
    Press('A');
    EXPECT_EQ(host.AllSent(), "4");
}

TEST_F(HandleKeyTest, SpecialCharactersReseedsAndDrawsOnEveryEventReachingTheStage) {
    ScriptedRandom random;
    state.random = &random;
    settings.mode = TransformMode::SpecialCharacters;
    // 12 draws per event; the first is A's (size 12): 0.5 -> k = 7 -> "à".
    random.values.assign(24, 0.0);
    random.values[0] = 0.5;
    EXPECT_TRUE(Press('A'));
    EXPECT_EQ(host.AllSent(), "à");
    EXPECT_FALSE(Press('1'));  // a passing key still reseeds and draws
    EXPECT_EQ(random.reseeds, 2);
    EXPECT_EQ(random.next, 24u);
    EXPECT_TRUE(Press('B'));
    EXPECT_EQ(host.sent.back(), "ß");
}

TEST_F(HandleKeyTest, BinaryAndHexadecimalConsumeEveryKey) {
    struct Case {
        TransformMode mode;
        std::uint32_t key;
        const char* out;
    };
    for (const Case& c : {Case{TransformMode::Binary, 'A', "01000001 "},
                          Case{TransformMode::Binary, '1', "00110001 "},
                          Case{TransformMode::Binary, vk::kSpace, "00100000 "},
                          Case{TransformMode::Binary, vk::kComma, "10111100 "},
                          Case{TransformMode::Binary, vk::kTab, "00001001 "},
                          Case{TransformMode::Binary, vk::kPause, "00010011 "},
                          Case{TransformMode::Binary, vk::kReturn, "~"},
                          Case{TransformMode::Hexadecimal, 'A', "41 "},
                          Case{TransformMode::Hexadecimal, vk::kTab, "9 "},
                          Case{TransformMode::Hexadecimal, vk::kComma, "BC "},
                          Case{TransformMode::Hexadecimal, vk::kReturn, "~"}}) {
        settings.mode = c.mode;
        host.sent.clear();
        EXPECT_TRUE(Press(c.key));
        EXPECT_EQ(host.AllSent(), c.out) << c.key;
    }
}

// Backspace erases a whole code only when the host knows one of ours stands just before the
// caret (its length, taken off); anywhere else it reaches the box as typed: one character.
TEST_F(HandleKeyTest, CodeModeBackspaceErasesAWholeCodeOnlyWhenOneStandsBeforeTheCaret) {
    struct Case {
        TransformMode mode;
        std::optional<std::uint32_t> before;
        bool consumed;
        const char* out;
    };
    for (const Case& c : {Case{TransformMode::Binary, 9u, true, "{BS 9}"},
                          Case{TransformMode::Hexadecimal, 3u, true, "{BS 3}"},
                          Case{TransformMode::Hexadecimal, 2u, true, "{BS 2}"},
                          Case{TransformMode::Binary, std::nullopt, false, ""},
                          Case{TransformMode::Hexadecimal, std::nullopt, false, ""}}) {
        settings.mode = c.mode;
        host.sent.clear();
        host.codeBeforeCaret = c.before;
        EXPECT_EQ(Press(vk::kBack), c.consumed) << static_cast<int>(c.mode);
        EXPECT_EQ(host.AllSent(), c.out);
        if (c.consumed) {
            EXPECT_EQ(ParseKeySequence(host.AllSent()).size(), *c.before);
        }
    }
}

TEST_F(HandleKeyTest, PersonalTypesTheEntryLiterallyAndEmptyEntriesVanish) {
    settings.mode = TransformMode::Personal;
    host.personal[0] = "alpha+";
    host.personal[1] = "";
    EXPECT_TRUE(Press('A'));
    EXPECT_TRUE(Press('B'));
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0], "alpha{+}");
}

}  // namespace
}  // namespace vx
