// The main window's rules that need no window: what choosing a mode does to the panel, how the
// activation state is shown, how a close request is answered by its origin, when a minimized
// window hides, the hover help, the language texts, the tray menu, the typed-text filters and
// the load sequence. The Win32 layer (win/main_window.cpp) only carries these out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "key_event.h"
#include "main_window_layout.h"
#include "settings_keys.h"

namespace vx {

// ---- Mode selection -------------------------------------------------------------------------

// The panel's control states after SelectMode(n).
struct ModeControlStates {
    int mode = 3;                // the option that ends up selected
    bool persoEnabled = false;   // cmdPerso
    bool vowelsShown = true;     // chkVocales, txtNum, VSNum
    bool vowelsCleared = false;  // chkVocales unchecked
    bool mayuRotShown = false;   // chkMayuROT (its check state is kept)
    bool espacioEnabled = true;  // chkEspacio (its check state is kept)
};

// n = 1..11. Any other number selects mode 3 (the load's rule for a stored Favorite).
ModeControlStates SelectModeStates(int n) noexcept;

// ---- The live panel -------------------------------------------------------------------------

// PanelSnapshot, the raw states of the panel's controls, is declared with the settings keys
// that store them (settings_keys.h).

// What the key handler reads: the panel at this moment.
TransformSettings ToTransformSettings(const PanelSnapshot& panel);

// ---- Activation display ---------------------------------------------------------------------

struct ActivationDisplay {
    std::string_view glyph;  // chkOn caption in Wingdings: "C" thumbs up, "I" raised hand
    int glyphPicture;        // the picture standing for the glyph where Wingdings is missing
    int toggleTooltip;       // message 24 / 25
    int menuCaption;         // mnuActi: message 26 / 27
    int trayTip;             // message 48 / 49
    int icon;                // IDI_ACTIVE / IDI_INACTIVE
};
// Any check state other than 0 counts as active.
ActivationDisplay ActivationDisplayFor(int onState) noexcept;
// The tray's tip: while active but the focused program is one never retyped, it says that the
// program is paused there (message 165); otherwise the activation's own tip.
int TrayTipFor(int onState, bool pausedInFocusedProgram, bool outOfReach = false) noexcept;

// ---- Windows out of the hook's reach ----------------------------------------------------------

// Windows keeps a hook of lower integrity away from the windows of processes of higher integrity
// (User Interface Privilege Isolation): while one has the focus the program sees no keys. The
// levels are the mandatory label's RID (SECURITY_MANDATORY_*: low 0x1000, medium 0x2000, high
// 0x3000, system 0x4000). A level that could not be read (nullopt) proves nothing: the tip stays
// quiet rather than say something that may be false.
bool OutOfHooksReach(std::optional<std::uint32_t> ownLevel,
                     std::optional<std::uint32_t> frontLevel) noexcept;
// The state ToggleActivation gives: unchecked from any checked state, checked from unchecked.
int ToggledState(int onState) noexcept;
// The next-mode hot key: the mode `step` (+1 or -1) away from `mode`, round from 11 to 1 and back;
// from no mode selected (0) the default's (3) neighbour.
int SteppedMode(int mode, int step) noexcept;
// The mode's name as the tray menu shows it: a caption that reads the same in every language, or
// the message that gives it.
struct ModeName {
    std::string_view fixed;
    int message = 0;
};
ModeName ModeNameOf(int mode) noexcept;

// ---- Close requests, minimize, hide -----------------------------------------------------------

enum class CloseOrigin {
    TitleBar,     // the close box or the system menu (also Alt+F4)
    TaskManager,  // a WM_CLOSE from outside that did not come through the system menu
    Program,      // lblCerrar, mnuSalir
    SessionEnd,   // Windows shutting down or the user logging off
};

enum class CloseAction { Close, Minimize, Ask };

struct CloseDecision {
    CloseAction action = CloseAction::Close;
    int question = 0;  // when Ask: message 28 (close box) or 30 (every other ask); title 29
};

inline constexpr int kConfirmTitleMessage = 29;

// Reads NoClose and AskClose (AskClose defaults to 1 for the close box, 0 otherwise).
CloseDecision DecideClose(CloseOrigin origin, SettingsStore& store);

// Read at every change of the size state: hide when now minimized and HideWin is 1.
bool ShouldHideWhenMinimized(bool minimized, SettingsStore& store);

// ---- Tray icon notifications ------------------------------------------------------------------

enum class TrayAction { None, Restore, ShowMenu };
// `mouseMessage` is the mouse message the shell reports for the icon.
TrayAction TrayActionFor(std::uint32_t mouseMessage, bool preferencesVisible) noexcept;

// ---- Hover help -------------------------------------------------------------------------------

struct HoverHelpRow {
    ControlId control;
    int message;
};
inline constexpr int kGeneralHintMessage = 23;
const std::array<HoverHelpRow, 20>& HoverHelpTable() noexcept;
// The message for the control under the pointer (nullopt: none of ours, or one not listed).
int HoverHelpMessage(std::optional<ControlId> under) noexcept;

// ---- Tray menu --------------------------------------------------------------------------------

enum class MenuId : int {
    mnuResta = 1,
    mnuActi,
    mnuMetod,
    mnuIdioma,
    mnuPrefe,
    mnuAcerca,
    mnuMini,
    mnuRaya,
    mnuSalir,
    mnuBina,
    mnuHexa,
    mnuHax,
    mnuHaxSim,
    mnuAsc,
    mnuMayu,
    mnuClave,
    mnuRot,
    mnuEncrip,
    mnuPers,
    mnuEspa,
};

struct MenuItemDef {
    MenuId id;
    std::string_view name;
    bool inMethodSubmenu;
    std::string_view fixedCaption;  // the caption that reads the same in every language
    int mode;                       // Method items: the mode they select; 0 otherwise
};
// Top to bottom; the Method submenu's items follow its own order.
const std::array<MenuItemDef, 20>& TrayMenuTable() noexcept;
MenuId MethodItemForMode(int mode) noexcept;  // mode 1..11

// ---- Language texts -----------------------------------------------------------------------------

enum class TextProperty { Caption, Tooltip, MenuCaption, WindowCaption };

// A target of ApplyMainWindowTexts: a control, a menu item or the window itself.
struct TextTarget {
    enum class Kind { Control, Menu, Window } kind;
    ControlId control;
    MenuId menu;
};

struct TextStep {
    TextTarget target;
    TextProperty property;
    int message;          // when active (or always)
    int inactiveMessage;  // steps 1 and 2: the message while chkOn is unchecked; 0 otherwise
    std::string_view suffix;
};
const std::array<TextStep, 46>& MainWindowTextSteps() noexcept;
// The message a step shows for the given chkOn state.
int StepMessage(const TextStep& step, int onState) noexcept;

// ---- Typed-text filters and the vowel count -------------------------------------------------

// txtComa/txtPunto: Backspace and the punctuation set only.
bool IsPunctuationBoxChar(char32_t c) noexcept;
// The characters of a paste that the box keeps, cut to the room left by the typing limit.
std::u32string FilterPunctuationPaste(std::u32string_view text, std::size_t room);
inline constexpr std::size_t kPunctuationBoxLimit = 4;

inline constexpr int kMinVowelCount = 2;
inline constexpr int kMaxVowelCount = 4;
// A key released in txtNum: Up (38) raises below 4, Down (40) lowers above 2; nullopt: no change.
std::optional<int> VowelCountAfterKey(int count, std::uint32_t vk) noexcept;
// The spinner's count for a txtNum text: its leading whole number (blanks and a sign allowed),
// or 2 when the text does not start with one.
long long SpinnerCountOf(std::string_view text) noexcept;
// The spinner keeps its range; its position 0 is the top (4) and 2 the bottom (2).
int SpinnerPositionForCount(int count) noexcept;
int CountForSpinnerPosition(int position) noexcept;

// ---- Load
// -----------------------------------------------------------------------------------------

// The steps of the main window's load that act on the window, in the order the load runs them.
class MainWindowLoadSink {
  public:
    virtual void ApplyTexts() = 0;
    virtual void SetMinimized() = 0;
    virtual void SelectMode(int n) = 0;  // also checks the Method item
    virtual void SetComma(int state) = 0;
    virtual void SetCommaText(const std::string& text) = 0;
    virtual void SetPoint(int state) = 0;
    virtual void SetPointText(const std::string& text) = 0;
    virtual void SetEspace(int state) = 0;
    virtual void SetVowels(int state) = 0;
    // txtNum takes the stored text as it is; the spinner the number, kept within 2..4.
    virtual void SetVowelCount(const std::string& text, long long count) = 0;
    virtual void SetCaps(int state) = 0;
    // chkOn from On; runs ApplyActivationState when the state changes.
    virtual void SetOn(int state) = 0;
    virtual void ApplyActivationCaptions() = 0;  // mnuActi caption and chkOn tooltip
    // The keyboard hook; with `guardPasswords`, keys typed into password boxes pass unchanged.
    virtual void InstallHook(bool guardPasswords) = 0;
    virtual void AddTrayIcon() = 0;
    // Start with Windows is on and the program now runs from another folder than the recorded
    // one: register the running program again, and record its folder in Patch once that worked
    // (FollowMovedProgram).
    virtual void RefreshRunRegistration() = 0;

  protected:
    ~MainWindowLoadSink() = default;
};

// ---- Faults of the keyboard path
// -------------------------------------------------------------------------

enum class FaultDisplay { Box, Notification, Nothing };

// How a fault raised while the user types (the clipboard, refused keystrokes, the hook) is shown.
// A message box takes the foreground: the next keys the user types in another program would go
// into it. So the box is shown only when one of our windows is in front already (or there is no
// tray icon to tell it); otherwise a notification of the tray icon tells it, and the same fault
// again within kQuietMs shows nothing more, so that a fault that repeats with every key is told
// once.
class KeyboardFaults {
  public:
    static constexpr std::uint32_t kQuietMs = 30000;

    FaultDisplay Choose(int number, const std::string& description, bool ourWindowInFront,
                        bool trayIcon, std::uint32_t now);

  private:
    int lastNumber_ = 0;
    std::string lastDescription_;
    std::uint32_t lastAt_ = 0;
    bool notified_ = false;
};

// Runs the load after the centring. A stored value that cannot be read or used gives its
// control the key's default and the load goes on (the hook and the tray icon are installed);
// at the end one AppError names every such value. Any other failure throws at its step.
void RunMainWindowLoad(SettingsStore& store, MainWindowLoadSink& window,
                       const std::string& programFolder);

}  // namespace vx
