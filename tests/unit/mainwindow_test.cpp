// The main window's rules: mode selection, activation display, close decisions, hover help,
// language texts, tray menu, typed-text filters, vowel count, centring and the load sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app_error.h"
#include "main_window_layout.h"
#include "main_window_rules.h"
#include "settings_store.h"
#include "string_catalog.h"

namespace vx {
namespace {

// ---- Mode selection -------------------------------------------------------------------------

TEST(SelectMode, GivesTheControlStatesOfEachMode) {
    struct Row {
        int mode;
        bool perso, vowelsShown, mayuRot, espacio;
    };
    const Row rows[] = {
        {1, false, false, false, true},  {2, false, false, false, true},
        {3, false, true, false, true},   {4, false, false, false, true},
        {5, false, false, true, true},   {6, false, false, false, false},
        {7, false, false, false, false}, {8, false, false, false, true},
        {9, true, false, false, true},   {10, false, false, false, true},
        {11, false, false, false, true},
    };
    for (const Row& r : rows) {
        const ModeControlStates s = SelectModeStates(r.mode);
        SCOPED_TRACE(r.mode);
        EXPECT_EQ(s.mode, r.mode);
        EXPECT_EQ(s.persoEnabled, r.perso);
        EXPECT_EQ(s.vowelsShown, r.vowelsShown);
        EXPECT_EQ(s.vowelsCleared, !r.vowelsShown) << "hidden vowel repetition is unchecked";
        EXPECT_EQ(s.mayuRotShown, r.mayuRot);
        EXPECT_EQ(s.espacioEnabled, r.espacio);
    }
}

TEST(SelectMode, AnyOtherNumberSelectsAlternatingCapitals) {
    for (int n : {0, 12, -1, 255}) EXPECT_EQ(SelectModeStates(n).mode, 3) << n;
}

// ---- The live panel -------------------------------------------------------------------------

TEST(LivePanel, CapitalsCountOnlyWhileTheirBoxIsShown) {
    PanelSnapshot p;
    p.selected = 5;
    p.caps = 1;
    p.capsShown = true;
    EXPECT_TRUE(ToTransformSettings(p).rot13Capitals);
    p.capsShown = false;
    EXPECT_FALSE(ToTransformSettings(p).rot13Capitals) << "hidden, the check has no effect";
}

TEST(LivePanel, GrayedCountsAsCheckedAndNoSelectionMeansModeThree) {
    PanelSnapshot p;
    p.on = 2;
    p.selected = 0;
    p.comma = 2;
    p.commaText = "!!";
    p.vowelCount = "7";
    const TransformSettings s = ToTransformSettings(p);
    EXPECT_TRUE(s.active);
    EXPECT_TRUE(s.customComma);
    EXPECT_EQ(s.commaText, "!!");
    EXPECT_EQ(s.vowelCount, "7") << "the count box's text as it stands";
    EXPECT_EQ(s.mode, TransformMode::AlternatingCase);
    EXPECT_EQ(SavedModeNumber(p), 3);
    p.selected = 11;
    EXPECT_EQ(SavedModeNumber(p), 11);
    p.on = 0;
    EXPECT_FALSE(ToTransformSettings(p).active);
}

// ---- Activation display ---------------------------------------------------------------------

TEST(Activation, DisplaysFollowTheToggle) {
    for (int on : {1, 2}) {
        const ActivationDisplay a = ActivationDisplayFor(on);
        EXPECT_EQ(a.glyph, "C");
        EXPECT_EQ(a.toggleTooltip, 24);
        EXPECT_EQ(a.menuCaption, 26);
        EXPECT_EQ(a.trayTip, 48);
    }
    const ActivationDisplay off = ActivationDisplayFor(0);
    EXPECT_EQ(off.glyph, "I");
    EXPECT_EQ(off.toggleTooltip, 25);
    EXPECT_EQ(off.menuCaption, 27);
    EXPECT_EQ(off.trayTip, 49);
    EXPECT_NE(off.icon, ActivationDisplayFor(1).icon);
    EXPECT_NE(off.glyphPicture, ActivationDisplayFor(1).glyphPicture);
    EXPECT_EQ(ToggledState(0), 1);
    EXPECT_EQ(ToggledState(1), 0);
}

TEST(Activation, TrayTipSaysPausedOnlyWhileActiveInAListedProgram) {
    EXPECT_EQ(TrayTipFor(1, true), 165);
    EXPECT_EQ(TrayTipFor(1, false), 48);
    EXPECT_EQ(TrayTipFor(0, true), 49);  // switched off says so, wherever the focus is
    EXPECT_EQ(TrayTipFor(0, false), 49);
    // A window of higher integrity in front: the hook sees no keys there, the tip says why.
    EXPECT_EQ(TrayTipFor(1, false, true), 213);
    EXPECT_EQ(TrayTipFor(1, true, true), 213);
    EXPECT_EQ(TrayTipFor(0, true, true), 49);
}

TEST(OutOfHooksReach, OnlyAKnownHigherLevelIsOutOfReach) {
    constexpr std::uint32_t low = 0x1000, medium = 0x2000, mediumPlus = 0x2100, high = 0x3000,
                            system = 0x4000;
    struct Case {
        std::optional<std::uint32_t> own, front;
        bool out;
    } cases[] = {
        {medium, high, true},
        {medium, system, true},
        {medium, mediumPlus, true},
        {low, medium, true},
        {medium, medium, false},
        {high, high, false},
        {high, medium, false},
        {high, system, true},
        {medium, std::nullopt, false},
        {std::nullopt, high, false},
        {std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutOfHooksReach(c.own, c.front), c.out)
            << c.own.value_or(0) << " " << c.front.value_or(0);
    EXPECT_EQ(ToggledState(2), 0) << "grayed counts as checked";
}

// ---- Close requests -------------------------------------------------------------------------

TEST(CloseRequest, IsAnsweredByItsOriginAndThePreferences) {
    struct Row {
        const char* noClose;  // nullptr: not stored
        const char* askClose;
        CloseOrigin origin;
        CloseAction action;
        int question;
    };
    using O = CloseOrigin;
    using A = CloseAction;
    const Row rows[] = {
        // No settings at all: the close box asks, nothing else does.
        {nullptr, nullptr, O::TitleBar, A::Ask, 28},
        {nullptr, nullptr, O::Program, A::Close, 0},
        {nullptr, nullptr, O::SessionEnd, A::Close, 0},
        {nullptr, nullptr, O::TaskManager, A::Close, 0},
        // Asking switched on: every origin but the Task Manager asks; only the close box says
        // "close", the others "quit".
        {nullptr, "1", O::TitleBar, A::Ask, 28},
        {nullptr, "1", O::Program, A::Ask, 30},
        {nullptr, "1", O::SessionEnd, A::Ask, 30},
        {nullptr, "1", O::TaskManager, A::Close, 0},
        {nullptr, "0", O::TitleBar, A::Close, 0},
        {nullptr, "2", O::TitleBar, A::Close, 0},
        // Minimize instead of close: the close box only.
        {"1", "1", O::TitleBar, A::Minimize, 0},
        {"1", nullptr, O::Program, A::Close, 0},
        {"1", "1", O::Program, A::Ask, 30},
        {"1", nullptr, O::TaskManager, A::Close, 0},
        {"0", nullptr, O::TitleBar, A::Ask, 28},
    };
    for (const Row& r : rows) {
        MemorySettingsStore store;
        if (r.noClose) store.values["NoClose"] = r.noClose;
        if (r.askClose) store.values["AskClose"] = r.askClose;
        const CloseDecision d = DecideClose(r.origin, store);
        SCOPED_TRACE(std::string("NoClose=") + (r.noClose ? r.noClose : "-") +
                     " AskClose=" + (r.askClose ? r.askClose : "-") + " origin " +
                     std::to_string(static_cast<int>(r.origin)));
        EXPECT_EQ(d.action, r.action);
        if (r.action == A::Ask) {
            EXPECT_EQ(d.question, r.question);
        }
        EXPECT_EQ(store.writes, 0);
    }
}

TEST(CloseRequest, AnUnusableStoredValueIsAnError) {
    MemorySettingsStore store;
    store.values["NoClose"] = "yes";
    EXPECT_THROW(DecideClose(CloseOrigin::TitleBar, store), AppError);
    EXPECT_NO_THROW(DecideClose(CloseOrigin::TaskManager, store)) << "reads nothing";
}

TEST(HideWin, HidesOnlyAMinimizedWindowAndIsReadAtEveryResize) {
    MemorySettingsStore store;
    EXPECT_FALSE(ShouldHideWhenMinimized(true, store)) << "default 0";
    store.values["HideWin"] = "1";
    EXPECT_TRUE(ShouldHideWhenMinimized(true, store));
    EXPECT_FALSE(ShouldHideWhenMinimized(false, store));
    store.values["HideWin"] = "x";
    EXPECT_THROW(ShouldHideWhenMinimized(false, store), AppError);
}

// ---- Tray notifications -----------------------------------------------------------------------

TEST(Tray, DoubleClickRestoresUnlessThePreferencesAreOpenAndRightButtonOpensTheMenu) {
    EXPECT_EQ(TrayActionFor(0x203, false), TrayAction::Restore);
    EXPECT_EQ(TrayActionFor(0x203, true), TrayAction::None);
    EXPECT_EQ(TrayActionFor(0x204, false), TrayAction::ShowMenu);
    EXPECT_EQ(TrayActionFor(0x204, true), TrayAction::ShowMenu);
    for (std::uint32_t other : {0x200u, 0x201u, 0x202u, 0x205u, 0x206u, 0x207u})
        EXPECT_EQ(TrayActionFor(other, false), TrayAction::None) << other;
}

TEST(TrayMenu, ItemsInOrderWithTheMethodsAndTheirModes) {
    std::vector<std::string> top, methods;
    std::set<int> modes;
    for (const MenuItemDef& item : TrayMenuTable()) {
        (item.inMethodSubmenu ? methods : top).emplace_back(item.name);
        if (item.inMethodSubmenu) {
            modes.insert(item.mode);
            EXPECT_EQ(MethodItemForMode(item.mode), item.id);
        }
    }
    EXPECT_EQ(top,
              (std::vector<std::string>{"mnuResta", "mnuActi", "mnuMetod", "mnuIdioma", "mnuPrefe",
                                        "mnuAcerca", "mnuMini", "mnuRaya", "mnuSalir"}));
    EXPECT_EQ(methods, (std::vector<std::string>{"mnuBina", "mnuHexa", "mnuHax", "mnuHaxSim",
                                                 "mnuAsc", "mnuMayu", "mnuClave", "mnuRot",
                                                 "mnuEncrip", "mnuPers", "mnuEspa"}));
    EXPECT_EQ(modes.size(), 11u);
    EXPECT_EQ(*modes.begin(), 1);
    EXPECT_EQ(*modes.rbegin(), 11);
    // The captions that read the same in every language.
    for (const MenuItemDef& item : TrayMenuTable()) {
        const bool fixed = item.id == MenuId::mnuHax || item.id == MenuId::mnuHaxSim ||
                           item.id == MenuId::mnuAsc || item.id == MenuId::mnuRot;
        EXPECT_EQ(!item.fixedCaption.empty(), fixed) << item.name;
    }
}

// ---- Hover help -------------------------------------------------------------------------------

TEST(HoverHelp, ListedControlsShowTheirMessageAndEverythingElseTheF8Hint) {
    EXPECT_EQ(HoverHelpMessage(ControlId::opt5), 35);
    EXPECT_EQ(HoverHelpMessage(ControlId::chkMayuROT), 42);
    EXPECT_EQ(HoverHelpMessage(ControlId::opt8), 147);
    EXPECT_EQ(HoverHelpMessage(ControlId::opt11), 155);
    EXPECT_EQ(HoverHelpMessage(ControlId::txtNum), 45);
    EXPECT_EQ(HoverHelpMessage(ControlId::chkOn), 46);
    for (ControlId none : {ControlId::cmdPerso, ControlId::VSNum, ControlId::lblOk,
                           ControlId::lblCerrar, ControlId::lblAyuda})
        EXPECT_EQ(HoverHelpMessage(none), 23) << Control(none).name;
    EXPECT_EQ(HoverHelpMessage(std::nullopt), 23);
    std::set<ControlId> seen;
    for (const HoverHelpRow& row : HoverHelpTable()) EXPECT_TRUE(seen.insert(row.control).second);
}

// ---- Language texts -----------------------------------------------------------------------------

TEST(MainWindowTexts, The46StepsInOrder) {
    const std::vector<int> expected{24,  26, 3,   4,  5,  6,   7,   149, 150, 151, 8,   9,
                                    10,  11, 12,  13, 14, 15,  16,  17,  144, 145, 152, 153,
                                    146, 18, 18,  19, 20, 21,  22,  23,  138, 139, 140, 141,
                                    6,   7,  137, 50, 21, 142, 143, 149, 150, 151};
    std::vector<int> actual;
    for (const TextStep& s : MainWindowTextSteps()) actual.push_back(StepMessage(s, 1));
    EXPECT_EQ(actual, expected);
    const auto& steps = MainWindowTextSteps();
    EXPECT_EQ(StepMessage(steps[0], 0), 25);
    EXPECT_EQ(StepMessage(steps[1], 0), 27);
    EXPECT_EQ(StepMessage(steps[1], 2), 26) << "grayed counts as checked";
    EXPECT_EQ(steps[0].target.control, ControlId::chkOn);
    EXPECT_EQ(steps[1].target.menu, MenuId::mnuActi);
    EXPECT_EQ(steps[2].target.kind, TextTarget::Kind::Window);
    EXPECT_EQ(steps[31].target.control, ControlId::lblAyuda);
    EXPECT_EQ(steps[38].target.menu, MenuId::mnuIdioma);
    EXPECT_EQ(steps[38].suffix, "...");
    EXPECT_EQ(steps[39].target.menu, MenuId::mnuPrefe);
    EXPECT_EQ(steps[39].suffix, "...");
    int suffixed = 0;
    for (const TextStep& s : steps) suffixed += !s.suffix.empty();
    EXPECT_EQ(suffixed, 2);
}

TEST(MainWindowTexts, EveryMessageTheWindowShowsExistsInEveryLanguage) {
    std::set<int> numbers{kConfirmTitleMessage, 28, 30, kGeneralHintMessage, 48, 49};
    for (const TextStep& s : MainWindowTextSteps()) {
        numbers.insert(s.message);
        if (s.inactiveMessage) numbers.insert(s.inactiveMessage);
    }
    for (const HoverHelpRow& row : HoverHelpTable()) numbers.insert(row.message);
    for (const ControlDef& c : MainWindowControls())
        if (c.tooltipMessage) numbers.insert(c.tooltipMessage);
    for (int language = 0; language < kLanguageCount; ++language)
        for (int n : numbers) {
            std::string text;
            EXPECT_NO_THROW(text = StringCatalog::LoadMessageOf(language, n))
                << "language " << language << " message " << n;
            EXPECT_FALSE(text.empty()) << "language " << language << " message " << n;
        }
}

TEST(MainWindowTexts, MenuCaptionsWithThreeFullStops) {
    const int spanish = 6;
    EXPECT_EQ(StringCatalog::LoadMessageOf(spanish, 137) + "...", "Idioma...");
    EXPECT_EQ(StringCatalog::LoadMessageOf(spanish, 50) + "...", "Preferencias...");
    EXPECT_EQ(StringCatalog::LoadMessageOf(kEnglish, 137) + "...", "Language...");
    EXPECT_EQ(StringCatalog::LoadMessageOf(kEnglish, 50) + "...", "Preferences...");
}

// ---- Typed-text filters and the vowel count -------------------------------------------------

TEST(PunctuationBoxes, AcceptThePunctuationSetAndBackspaceOnly) {
    const std::set<int> accepted{8,  33, 34, 35, 36, 38, 39, 42, 44, 45, 46, 47,
                                 58, 59, 60, 62, 63, 64, 91, 92, 93, 95, 96, 124};
    for (int c = 0; c < 0x3000; ++c)
        EXPECT_EQ(IsPunctuationBoxChar(static_cast<char32_t>(c)), accepted.count(c) == 1) << c;
    // The key-sequence notation's specials never get in.
    for (char c : std::string("+^%~(){}")) EXPECT_FALSE(IsPunctuationBoxChar(c)) << c;
}

TEST(PunctuationBoxes, APasteKeepsTheSetUpToTheRoomLeft) {
    EXPECT_EQ(FilterPunctuationPaste(U"a!b?c", 4), U"!?");
    EXPECT_EQ(FilterPunctuationPaste(U"!!!!!!", 4), U"!!!!");
    EXPECT_EQ(FilterPunctuationPaste(U"!?.", 1), U"!");
    EXPECT_EQ(FilterPunctuationPaste(U"!?", 0), U"");
    EXPECT_EQ(FilterPunctuationPaste(U"\b+{}é ", 4), U"");
}

TEST(VowelCount, ArrowsStayWithinTwoToFour) {
    EXPECT_EQ(VowelCountAfterKey(2, 38), 3);
    EXPECT_EQ(VowelCountAfterKey(3, 38), 4);
    EXPECT_EQ(VowelCountAfterKey(4, 38), std::nullopt);
    EXPECT_EQ(VowelCountAfterKey(4, 40), 3);
    EXPECT_EQ(VowelCountAfterKey(2, 40), std::nullopt);
    EXPECT_EQ(VowelCountAfterKey(3, 37), std::nullopt);
    EXPECT_EQ(VowelCountAfterKey(3, 39), std::nullopt);
}

TEST(VowelCount, TheSpinnersUpperEndIsTheLargestCount) {
    EXPECT_EQ(SpinnerPositionForCount(4), 0);
    EXPECT_EQ(SpinnerPositionForCount(2), 2);
    for (int count = 2; count <= 4; ++count)
        EXPECT_EQ(CountForSpinnerPosition(SpinnerPositionForCount(count)), count);
    EXPECT_EQ(SpinnerPositionForCount(9), 0) << "a hand-edited count keeps the spinner in range";
    EXPECT_EQ(SpinnerPositionForCount(-3), 2);
    EXPECT_EQ(CountForSpinnerPosition(-1), 4);
    EXPECT_EQ(CountForSpinnerPosition(7), 2);
}

// ---- Placement and layout -------------------------------------------------------------------

TEST(Placement, CentringRoundsThenHalvesTowardZero) {
    EXPECT_EQ(CentredTwips(1024 * 15, kWindowWidthTwips), 4252);  // 8505 / 2
    EXPECT_EQ(CentredTwips(768 * 15, kWindowHeightTwips), 1072);  // 2145 / 2
    EXPECT_EQ(CentredTwips(6000, kWindowWidthTwips), -427) << "a screen smaller than the window";
    EXPECT_EQ(CentredTwips(1000.4, 0), 500);
    EXPECT_EQ(CentredTwips(1000.6, 0), 500);  // 1001 / 2
}

// Windows open centred on their monitor and inside its work area: one that would reach under
// the taskbar is moved in, and one taller or wider than the area starts at its top left (at
// 144 dpi on 1024x768 the main window is taller than the screen less the taskbar: centred on
// the whole screen its caption stood at y = -7).
TEST(Placement, WindowsOpenInsideTheWorkArea) {
    struct Case {
        const char* what;
        PixelBounds monitor, work;
        int width, height;
        PixelRect want;
    };
    const PixelBounds screen{0, 0, 1024, 768}, aboveBar{0, 0, 1024, 740};
    const Case cases[] = {
        {"fits: centred on the screen", screen, aboveBar, 460, 600, {282, 84, 460, 600}},
        {"would reach under the taskbar", screen, aboveBar, 460, 740, {282, 0, 460, 740}},
        {"taller than the area", screen, aboveBar, 690, 775, {167, 0, 690, 775}},
        {"a taskbar at the top", screen, {0, 120, 1024, 768}, 460, 600, {282, 120, 460, 600}},
        {"a second monitor left of the first",
         {-1280, 0, 0, 1024},
         {-1280, 0, 0, 984},
         400,
         300,
         {-840, 362, 400, 300}},
        {"wider and taller than the area",
         screen,
         {100, 50, 700, 500},
         800,
         900,
         {100, 50, 800, 900}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlacementInWorkArea(c.monitor, c.work, c.width, c.height, 96), c.want) << c.what;
}

TEST(Layout, OptionsStandInOneColumnInTheirOrderAndEveryControlFits) {
    const std::vector<ControlId> order{ControlId::opt10, ControlId::opt11, ControlId::opt1,
                                       ControlId::opt8,  ControlId::opt2,  ControlId::opt3,
                                       ControlId::opt4,  ControlId::opt5,  ControlId::opt6,
                                       ControlId::opt9,  ControlId::opt7};
    for (std::size_t i = 1; i < order.size(); ++i) {
        EXPECT_EQ(Control(order[i]).rect.x, Control(order[0]).rect.x);
        EXPECT_GE(Control(order[i]).rect.y,
                  Control(order[i - 1]).rect.y + Control(order[i - 1]).rect.height)
            << Control(order[i]).name;
    }
    for (int n = 1; n <= 11; ++n) EXPECT_EQ(Control(OptionForMode(n)).mode, n);
    const ControlDef& perso = Control(ControlId::cmdPerso);
    const ControlDef& opt9 = Control(ControlId::opt9);
    EXPECT_GE(perso.rect.x, opt9.rect.x + opt9.rect.width) << "cmdPerso right of opt9";
    EXPECT_LT(std::abs(perso.rect.y - opt9.rect.y), opt9.rect.height);
    EXPECT_FALSE(perso.enabled) << "disabled before load";
    const ControlDef& mayu = Control(ControlId::chkMayuROT);
    const ControlDef& vocales = Control(ControlId::chkVocales);
    EXPECT_EQ(mayu.rect.x, vocales.rect.x);
    EXPECT_EQ(mayu.rect.y, vocales.rect.y);
    EXPECT_FALSE(mayu.visible);
    // Inside the client area of a 457 x 625 pixel window (caption and borders taken off).
    std::set<std::string_view> names;
    for (const ControlDef& c : MainWindowControls()) {
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        EXPECT_LE(c.rect.x + c.rect.width, kWindowWidthTwips - 6 * 15) << c.name;
        EXPECT_LE(c.rect.y + c.rect.height, kWindowHeightTwips - 32 * 15) << c.name;
        if (c.symbol != SymbolFont::None) {
            EXPECT_NE(c.glyphPicture, 0) << c.name;
        }
    }
    EXPECT_LE(kFraInfo.y + kFraInfo.height, kWindowHeightTwips - 32 * 15);
}

// ---- Load
// -----------------------------------------------------------------------------------------

class RecordingLoad final : public MainWindowLoadSink {
  public:
    std::vector<std::string> calls;
    void ApplyTexts() override { calls.push_back("texts"); }
    void SetMinimized() override { calls.push_back("minimized"); }
    void SelectMode(int n) override { calls.push_back("mode " + std::to_string(n)); }
    void SetComma(int s) override { calls.push_back("comma " + std::to_string(s)); }
    void SetCommaText(const std::string& t) override { calls.push_back("commaText " + t); }
    void SetPoint(int s) override { calls.push_back("point " + std::to_string(s)); }
    void SetPointText(const std::string& t) override { calls.push_back("pointText " + t); }
    void SetEspace(int s) override { calls.push_back("espace " + std::to_string(s)); }
    void SetVowels(int s) override { calls.push_back("vowels " + std::to_string(s)); }
    void SetVowelCount(const std::string& t, long long n) override {
        calls.push_back("count " + t + "/" + std::to_string(n));
    }
    void SetCaps(int s) override { calls.push_back("caps " + std::to_string(s)); }
    void SetOn(int s) override { calls.push_back("on " + std::to_string(s)); }
    void ApplyActivationCaptions() override { calls.push_back("captions"); }
    void InstallHook(bool guardPasswords) override {
        calls.push_back(guardPasswords ? "hook" : "hook unguarded");
    }
    void AddTrayIcon() override { calls.push_back("tray"); }
    void RefreshRunRegistration() override { calls.push_back("refresh run"); }
};

TEST(Load, FirstStartWithNoSettings) {
    MemorySettingsStore store;
    RecordingLoad window;
    RunMainWindowLoad(store, window, "C:\\Programs\\Vexaglyph");
    EXPECT_EQ(window.calls,
              (std::vector<std::string>{"texts", "mode 3", "comma 1", "commaText ,.,", "point 1",
                                        "pointText #:!;", "espace 0", "vowels 0", "count 2/2",
                                        "caps 0", "on 1", "captions", "hook", "tray"}));
    EXPECT_EQ(store.writes, 0);
}

TEST(Load, StoredValuesGoIntoTheirControlsAsStored) {
    MemorySettingsStore store;
    store.values = {
        {"StartMinimized", "1"}, {"Favorite", "9"},   {"Comma", "0"}, {"TextComma", "+++++"},
        {"Vowels", "2"},         {"CantVowels", "7"}, {"On", "0"},    {"Favorite", "9"},
        {"GuardPasswords", "0"}};
    RecordingLoad window;
    RunMainWindowLoad(store, window, "C:\\P");
    EXPECT_EQ(window.calls[0], "texts");
    EXPECT_EQ(window.calls[1], "minimized") << "right after the texts";
    EXPECT_EQ(window.calls[2], "mode 9");
    EXPECT_EQ(window.calls[3], "comma 0");
    EXPECT_EQ(window.calls[4], "commaText +++++") << "neither filtered nor cut";
    EXPECT_EQ(window.calls[8], "vowels 2");
    EXPECT_EQ(window.calls[9], "count 7/7");
    EXPECT_EQ(window.calls[11], "on 0");
    EXPECT_EQ(window.calls[13], "hook unguarded");
}

TEST(Load, ABadValueShowsItsDefaultTheLoadGoesOnAndOneErrorNamesEveryBadValue) {
    struct Row {
        const char* key;
        const char* value;
        const char* call;  // what the control got instead
    };
    const Row rows[] = {
        {"Favorite", "256", "mode 3"},      {"Favorite", "three", "mode 3"},
        {"Comma", "3", "comma 1"},          {"On", "-1", "on 1"},
        {"StartWin", "x", "hook"},          {"GuardPasswords", "yes", "hook"},
        {"StartMinimized", "zz", "mode 3"},
    };
    for (const Row& r : rows) {
        MemorySettingsStore store;
        store.values = {{"Point", "0"}, {"TextPoint", "@"}, {r.key, r.value}};
        RecordingLoad window;
        try {
            RunMainWindowLoad(store, window, "C:\\P");
            ADD_FAILURE() << r.key;
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), kErrTypeMismatch);
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + r.key + "\""),
                      std::string::npos);
        }
        EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), r.call), 1)
            << r.key << "=" << r.value;
        EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "point 0"), 1) << r.key;
        EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "pointText @"), 1) << r.key;
        EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "minimized"), 0) << r.key;
        EXPECT_EQ(window.calls.back(), "tray") << "the hook and the tray icon are installed";
    }

    MemorySettingsStore two;
    two.values = {{"Comma", "3"}, {"Caps", "x"}};
    RecordingLoad window;
    try {
        RunMainWindowLoad(two, window, "C:\\P");
        ADD_FAILURE();
    } catch (const AppError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("\"Comma\""), std::string::npos) << text;
        EXPECT_NE(text.find("\n13 - Type mismatch: setting \"Caps\""), std::string::npos) << text;
    }
}

TEST(Load, AVowelCountThatIsNoNumberStaysInTheBoxAndTheSpinnerTakesALeadingNumberOrTwo) {
    struct Row {
        const char* stored;
        const char* call;
    };
    const Row rows[] = {
        {"two", "count two/2"}, {"", "count /2"},
        {"3x", "count 3x/3"},   {" 4 ", "count  4 /4"},
        {"-7", "count -7/-7"},  {"99999999999999999999", "count 99999999999999999999/2"},
    };
    for (const Row& r : rows) {
        MemorySettingsStore store;
        store.values["CantVowels"] = r.stored;
        RecordingLoad window;
        ASSERT_NO_THROW(RunMainWindowLoad(store, window, "C:\\P")) << r.stored;
        EXPECT_EQ(window.calls.at(8), r.call);
        EXPECT_EQ(window.calls.back(), "tray") << "the load goes on to the hook and the tray";
    }
}

TEST(Load, StartWithWindowsFollowsAMovedProgram) {
    MemorySettingsStore store;
    store.values = {{"StartWin", "1"}, {"Patch", "C:\\Old"}};
    RecordingLoad window;
    RunMainWindowLoad(store, window, "D:\\New");
    // The Run value still names the old folder: the window is asked to register the new one, and
    // Patch is the window's to write once that worked (FollowMovedProgram), not the load's.
    EXPECT_EQ(store.values["Patch"], "C:\\Old");
    EXPECT_EQ(store.writes, 0);
    EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "refresh run"), 1);

    MemorySettingsStore same;
    same.values = {{"StartWin", "1"}, {"Patch", "D:\\New"}};
    RecordingLoad sameWindow;
    RunMainWindowLoad(same, sameWindow, "D:\\New");
    EXPECT_EQ(same.writes, 0);
    EXPECT_EQ(std::count(sameWindow.calls.begin(), sameWindow.calls.end(), "refresh run"), 0);

    MemorySettingsStore off;
    off.values = {{"Patch", "C:\\Old"}};
    RecordingLoad offWindow;
    RunMainWindowLoad(off, offWindow, "D:\\New");
    EXPECT_EQ(off.writes, 0) << "only while start with Windows is on";
    EXPECT_EQ(std::count(offWindow.calls.begin(), offWindow.calls.end(), "refresh run"), 0);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// A fault raised while the user types elsewhere never takes the foreground: the tray icon tells it,
// once for a fault that repeats with every key; in front of our own window the common box does.
TEST(KeyboardFaults, ABoxOnlyInFrontOfOurWindowsElseOneNotificationPerFault) {
    struct Step {
        int number;
        const char* text;
        bool ours;
        bool tray;
        std::uint32_t at;
        FaultDisplay expect;
    };
    const Step steps[] = {
        {1003, "clipboard in use", false, true, 1000, FaultDisplay::Notification},
        {1003, "clipboard in use", false, true, 1500, FaultDisplay::Nothing},  // every key again
        {1003, "clipboard in use", true, true, 1600, FaultDisplay::Box},   // our window in front
        {1002, "refused", false, true, 2000, FaultDisplay::Notification},  // another fault
        {1003, "clipboard in use", false, true, 2100, FaultDisplay::Notification},
        {1003, "clipboard in use", false, true, 2100 + KeyboardFaults::kQuietMs,
         FaultDisplay::Notification},                            // told again later
        {1007, "hook", false, false, 90000, FaultDisplay::Box},  // no tray icon to tell it
    };
    KeyboardFaults faults;
    for (const Step& s : steps)
        EXPECT_EQ(faults.Choose(s.number, s.text, s.ours, s.tray, s.at), s.expect)
            << s.number << " at " << s.at;
}

}  // namespace
}  // namespace vx
