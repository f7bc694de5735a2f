#include "main_window_rules.h"

#include <charconv>
#include <cmath>

#include "resource_ids.h"
#include "settings_keys.h"
#include "settings_store.h"

namespace vx {

// ---- Mode selection -------------------------------------------------------------------------

ModeControlStates SelectModeStates(int n) noexcept {
    if (n < 1 || n > kModeCount) n = 3;
    ModeControlStates s;
    s.mode = n;
    s.persoEnabled = n == 9;
    // Vowel repetition belongs to the alternating capitals: any other mode drops it.
    s.vowelsShown = n == 3;
    s.vowelsCleared = n != 3;
    s.mayuRotShown = n == 5;
    // Encrypted and letter spacing type their own spaces.
    s.espacioEnabled = n != 6 && n != 7;
    return s;
}

// ---- The live panel -------------------------------------------------------------------------

TransformSettings ToTransformSettings(const PanelSnapshot& panel) {
    TransformSettings s;
    s.active = panel.on != 0;  // a grayed toggle counts as active
    s.mode = ModeFromNumber(panel.selected);
    s.customComma = panel.comma != 0;
    s.commaText = panel.commaText;
    s.customPoint = panel.point != 0;
    s.pointText = panel.pointText;
    s.spaceToUnderscore = panel.espace != 0;
    s.repeatVowels = panel.vowels != 0;
    s.vowelCount = panel.vowelCount;
    // A hidden capitals box keeps its check but has no effect.
    s.rot13Capitals = panel.capsShown && panel.caps != 0;
    return s;
}

// ---- Activation display ---------------------------------------------------------------------

ActivationDisplay ActivationDisplayFor(int onState) noexcept {
    if (onState != 0) return {"C", IDI_GLYPH_ON, 24, 26, 48, IDI_ACTIVE};
    return {"I", IDI_GLYPH_OFF, 25, 27, 49, IDI_INACTIVE};
}

int TrayTipFor(int onState, bool pausedInFocusedProgram, bool outOfReach) noexcept {
    // Out of reach comes first: there the program cannot retype even if it would.
    if (onState != 0 && outOfReach) return 213;
    if (onState != 0 && pausedInFocusedProgram) return 165;
    return ActivationDisplayFor(onState).trayTip;
}

bool OutOfHooksReach(std::optional<std::uint32_t> ownLevel,
                     std::optional<std::uint32_t> frontLevel) noexcept {
    return ownLevel && frontLevel && *frontLevel > *ownLevel;
}

int ToggledState(int onState) noexcept {
    return onState != 0 ? 0 : 1;
}

// ---- Close requests, minimize, hide -----------------------------------------------------------

CloseDecision DecideClose(CloseOrigin origin, SettingsStore& store) {
    switch (origin) {
        case CloseOrigin::TaskManager:
            return {};
        case CloseOrigin::TitleBar:
            if (ReadFlagSetting(store, "NoClose", false)) return {CloseAction::Minimize, 0};
            // Asking is the default for the close box only.
            if (ReadNumberSetting(store, "AskClose", 1) == 1) return {CloseAction::Ask, 28};
            return {};
        case CloseOrigin::Program:
        case CloseOrigin::SessionEnd:
            if (ReadNumberSetting(store, "AskClose", 0) == 1) return {CloseAction::Ask, 30};
            return {};
    }
    return {};
}

bool ShouldHideWhenMinimized(bool minimized, SettingsStore& store) {
    // HideWin is read at every change of the size state, minimized or not.
    const bool hideWin = ReadFlagSetting(store, "HideWin", false);
    return minimized && hideWin;
}

// ---- Tray icon notifications ------------------------------------------------------------------

TrayAction TrayActionFor(std::uint32_t mouseMessage, bool preferencesVisible) noexcept {
    constexpr std::uint32_t kLeftDoubleClick = 0x0203, kRightDown = 0x0204;
    if (mouseMessage == kLeftDoubleClick)
        return preferencesVisible ? TrayAction::None : TrayAction::Restore;
    if (mouseMessage == kRightDown) return TrayAction::ShowMenu;
    return TrayAction::None;
}

// ---- Hover help -------------------------------------------------------------------------------

namespace {
constexpr std::array<HoverHelpRow, 20> kHoverHelp{{
    {ControlId::opt1, 31},       {ControlId::opt2, 32},       {ControlId::opt3, 33},
    {ControlId::opt4, 34},       {ControlId::opt5, 35},       {ControlId::opt6, 36},
    {ControlId::opt7, 37},       {ControlId::opt8, 147},      {ControlId::opt9, 148},
    {ControlId::opt10, 154},     {ControlId::opt11, 155},     {ControlId::chkComa, 38},
    {ControlId::chkPunto, 39},   {ControlId::chkEspacio, 40}, {ControlId::chkVocales, 41},
    {ControlId::chkMayuROT, 42}, {ControlId::txtComa, 43},    {ControlId::txtPunto, 44},
    {ControlId::txtNum, 45},     {ControlId::chkOn, 46},
}};
}  // namespace

const std::array<HoverHelpRow, 20>& HoverHelpTable() noexcept {
    return kHoverHelp;
}

int HoverHelpMessage(std::optional<ControlId> under) noexcept {
    return HoverMessage<HoverHelpRow>(kHoverHelp, under, kGeneralHintMessage);
}

// ---- Tray menu --------------------------------------------------------------------------------

namespace {
using M = MenuId;
constexpr std::array<MenuItemDef, 20> kTrayMenu{{
    {M::mnuResta, "mnuResta", false, "", 0},
    {M::mnuActi, "mnuActi", false, "", 0},
    {M::mnuMetod, "mnuMetod", false, "", 0},
    {M::mnuIdioma, "mnuIdioma", false, "", 0},
    {M::mnuPrefe, "mnuPrefe", false, "", 0},
    {M::mnuAcerca, "mnuAcerca", false, "", 0},
    {M::mnuMini, "mnuMini", false, "", 0},
    {M::mnuRaya, "mnuRaya", false, "", 0},
    {M::mnuSalir, "mnuSalir", false, "", 0},
    {M::mnuBina, "mnuBina", true, "", 10},
    {M::mnuHexa, "mnuHexa", true, "", 11},
    {M::mnuHax, "mnuHax", true, "Haxor (LEET)", 1},
    {M::mnuHaxSim, "mnuHaxSim", true, "Haxor Simple", 8},
    {M::mnuAsc, "mnuAsc", true, "Ascii", 2},
    {M::mnuMayu, "mnuMayu", true, "", 3},
    {M::mnuClave, "mnuClave", true, "", 4},
    {M::mnuRot, "mnuRot", true, "ROT13", 5},
    {M::mnuEncrip, "mnuEncrip", true, "", 6},
    {M::mnuPers, "mnuPers", true, "", 9},
    {M::mnuEspa, "mnuEspa", true, "", 7},
}};
}  // namespace

const std::array<MenuItemDef, 20>& TrayMenuTable() noexcept {
    return kTrayMenu;
}

int SteppedMode(int mode, int step) noexcept {
    if (mode < 1 || mode > kModeCount) mode = 3;
    return (mode - 1 + (step < 0 ? kModeCount - 1 : 1)) % kModeCount + 1;
}

MenuId MethodItemForMode(int mode) noexcept {
    for (const MenuItemDef& item : kTrayMenu)
        if (item.inMethodSubmenu && item.mode == mode) return item.id;
    return MenuId::mnuMayu;
}

// ---- Language texts -----------------------------------------------------------------------------

namespace {
using P = TextProperty;
constexpr TextTarget Ctl(ControlId c) {
    return {TextTarget::Kind::Control, c, MenuId::mnuResta};
}
constexpr TextTarget Mnu(MenuId m) {
    return {TextTarget::Kind::Menu, ControlId::Count, m};
}
constexpr TextTarget Win() {
    return {TextTarget::Kind::Window, ControlId::Count, M::mnuResta};
}
using C = ControlId;

constexpr std::array<TextStep, 46> kTextSteps{{
    {Ctl(C::chkOn), P::Tooltip, 24, 25, ""},
    {Mnu(M::mnuActi), P::MenuCaption, 26, 27, ""},
    {Win(), P::WindowCaption, 3, 0, ""},
    {Ctl(C::opt3), P::Caption, 4, 0, ""},
    {Ctl(C::opt4), P::Caption, 5, 0, ""},
    {Ctl(C::opt6), P::Caption, 6, 0, ""},
    {Ctl(C::opt7), P::Caption, 7, 0, ""},
    {Ctl(C::opt9), P::Caption, 149, 0, ""},
    {Ctl(C::opt10), P::Caption, 150, 0, ""},
    {Ctl(C::opt11), P::Caption, 151, 0, ""},
    {Ctl(C::chkComa), P::Caption, 8, 0, ""},
    {Ctl(C::chkPunto), P::Caption, 9, 0, ""},
    {Ctl(C::chkEspacio), P::Caption, 10, 0, ""},
    {Ctl(C::chkVocales), P::Caption, 11, 0, ""},
    {Ctl(C::chkMayuROT), P::Caption, 12, 0, ""},
    {Ctl(C::opt2), P::Tooltip, 13, 0, ""},
    {Ctl(C::opt3), P::Tooltip, 14, 0, ""},
    {Ctl(C::opt5), P::Tooltip, 15, 0, ""},
    {Ctl(C::opt6), P::Tooltip, 16, 0, ""},
    {Ctl(C::opt7), P::Tooltip, 17, 0, ""},
    {Ctl(C::opt8), P::Tooltip, 144, 0, ""},
    {Ctl(C::opt9), P::Tooltip, 145, 0, ""},
    {Ctl(C::opt10), P::Tooltip, 152, 0, ""},
    {Ctl(C::opt11), P::Tooltip, 153, 0, ""},
    {Ctl(C::cmdPerso), P::Tooltip, 146, 0, ""},
    {Ctl(C::txtComa), P::Tooltip, 18, 0, ""},
    {Ctl(C::txtPunto), P::Tooltip, 18, 0, ""},
    {Ctl(C::lblOk), P::Tooltip, 19, 0, ""},
    {Ctl(C::lblPreferencias), P::Tooltip, 20, 0, ""},
    {Ctl(C::lblAcerca), P::Tooltip, 21, 0, ""},
    {Ctl(C::lblCerrar), P::Tooltip, 22, 0, ""},
    {Ctl(C::lblAyuda), P::Caption, 23, 0, ""},
    {Mnu(M::mnuResta), P::MenuCaption, 138, 0, ""},
    {Mnu(M::mnuMetod), P::MenuCaption, 139, 0, ""},
    {Mnu(M::mnuMayu), P::MenuCaption, 140, 0, ""},
    {Mnu(M::mnuClave), P::MenuCaption, 141, 0, ""},
    {Mnu(M::mnuEncrip), P::MenuCaption, 6, 0, ""},
    {Mnu(M::mnuEspa), P::MenuCaption, 7, 0, ""},
    {Mnu(M::mnuIdioma), P::MenuCaption, 137, 0, "..."},
    {Mnu(M::mnuPrefe), P::MenuCaption, 50, 0, "..."},
    {Mnu(M::mnuAcerca), P::MenuCaption, 21, 0, ""},
    {Mnu(M::mnuMini), P::MenuCaption, 142, 0, ""},
    {Mnu(M::mnuSalir), P::MenuCaption, 143, 0, ""},
    {Mnu(M::mnuPers), P::MenuCaption, 149, 0, ""},
    {Mnu(M::mnuBina), P::MenuCaption, 150, 0, ""},
    {Mnu(M::mnuHexa), P::MenuCaption, 151, 0, ""},
}};
}  // namespace

const std::array<TextStep, 46>& MainWindowTextSteps() noexcept {
    return kTextSteps;
}

ModeName ModeNameOf(int mode) noexcept {
    const MenuId id = MethodItemForMode(mode);
    for (const MenuItemDef& item : kTrayMenu)
        if (item.id == id && !item.fixedCaption.empty()) return {item.fixedCaption, 0};
    for (const TextStep& step : kTextSteps)
        if (step.target.kind == TextTarget::Kind::Menu && step.target.menu == id)
            return {{}, step.message};
    return {{}, 0};
}

int StepMessage(const TextStep& step, int onState) noexcept {
    return step.inactiveMessage != 0 && onState == 0 ? step.inactiveMessage : step.message;
}

// ---- Typed-text filters and the vowel count -------------------------------------------------

bool IsPunctuationBoxChar(char32_t c) noexcept {
    // The notation's own specials (+ ^ % ~ ( ) { }) are not in the set, so whatever the box
    // holds is typed as itself.
    constexpr std::string_view kPunctuation = "!\"#$&'*,-./:;<>?@[\\]_`|";
    constexpr char32_t kBackspace = 8;
    return c == kBackspace ||
           (c > 0 && c < 127 && kPunctuation.find(static_cast<char>(c)) != std::string_view::npos);
}

std::u32string FilterPunctuationPaste(std::u32string_view text, std::size_t room) {
    std::u32string kept;
    for (char32_t c : text) {
        if (kept.size() >= room) break;
        if (c != 8 && IsPunctuationBoxChar(c)) kept.push_back(c);
    }
    return kept;
}

std::optional<int> VowelCountAfterKey(int count, std::uint32_t vk) noexcept {
    constexpr std::uint32_t kUp = 38, kDown = 40;
    if (vk == kUp && count < kMaxVowelCount) return count + 1;
    if (vk == kDown && count > kMinVowelCount) return count - 1;
    return std::nullopt;
}

long long SpinnerCountOf(std::string_view text) noexcept {
    // The key handler reads txtNum by its leading number and ignores the rest, so a hand-edited
    // count such as "3x" still repeats three times; the spinner shows the same. A text without a
    // number (or one too large to hold) must not stop the load: the spinner takes the default.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    long long value = 0;
    const char* first = text.data() + i;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    if (ec != std::errc() || end == first) return kMinVowelCount;
    return negative ? -value : value;
}

int SpinnerPositionForCount(int count) noexcept {
    if (count < kMinVowelCount) count = kMinVowelCount;
    if (count > kMaxVowelCount) count = kMaxVowelCount;
    return kMaxVowelCount - count;
}

int CountForSpinnerPosition(int position) noexcept {
    if (position < 0) position = 0;
    if (position > kMaxVowelCount - kMinVowelCount) position = kMaxVowelCount - kMinVowelCount;
    return kMaxVowelCount - position;
}

// ---- Placement ----------------------------------------------------------------------------------

// ---- Load
// -----------------------------------------------------------------------------------------

void RunMainWindowLoad(SettingsStore& store, MainWindowLoadSink& window,
                       const std::string& programFolder) {
    // A bad stored value never stops the load: its control shows the key's default (what the
    // next save writes), the program runs on, and one box names every bad value at the end.
    TolerantReader stored(store);
    window.ApplyTexts();
    if (stored.Number("StartMinimized") == 1) window.SetMinimized();
    window.SelectMode(static_cast<int>(ModeFromNumber(stored.Number("Favorite"))));

    // Each value, its default and its conversion as the settings table has them.
    const auto state = [&](std::string_view key) { return static_cast<int>(stored.Number(key)); };
    window.SetComma(state("Comma"));
    window.SetCommaText(stored.Text("TextComma"));
    window.SetPoint(state("Point"));
    window.SetPointText(stored.Text("TextPoint"));
    window.SetEspace(state("Espace"));
    window.SetVowels(state("Vowels"));
    const std::string count = stored.Text("CantVowels");
    window.SetVowelCount(count, SpinnerCountOf(count));
    window.SetCaps(state("Caps"));

    window.SetOn(state("On"));
    window.ApplyActivationCaptions();

    // Start with Windows runs the program from the folder recorded here; follow a moved program.
    // The window registers it anew and records the folder only once that worked
    // (FollowMovedProgram), so a failed refresh is tried again at the next start.
    if (stored.Number("StartWin") == 1 && stored.Text("Patch", programFolder) != programFolder)
        window.RefreshRunRegistration();

    // The hot keys and the notification: the keyboard reads them itself (a bad value leaves it
    // on the defaults); a bad one is named here with the others.
    static_cast<void>(stored.ReadKeys());
    static_cast<void>(stored.Number("Notify"));

    // Leaving password boxes alone is a safety: only a stored 0 turns it off.
    window.InstallHook(stored.Number("GuardPasswords") != 0);
    window.AddTrayIcon();
    stored.ThrowFaults();
}

FaultDisplay KeyboardFaults::Choose(int number, const std::string& description,
                                    bool ourWindowInFront, bool trayIcon, std::uint32_t now) {
    if (ourWindowInFront || !trayIcon) return FaultDisplay::Box;
    const bool same = notified_ && number == lastNumber_ && description == lastDescription_ &&
                      now - lastAt_ < kQuietMs;
    if (same) return FaultDisplay::Nothing;
    notified_ = true;
    lastNumber_ = number;
    lastDescription_ = description;
    lastAt_ = now;
    return FaultDisplay::Notification;
}

}  // namespace vx
