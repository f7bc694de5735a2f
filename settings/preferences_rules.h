// frmPreferencias' rules that need no window: the F12 box's filter, the load of its values, the
// one save of the program (the main window's panel together with the preferences), the Start
// with Windows registration it drives, and the tables of its language texts and hover help.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "settings_keys.h"
#include "settings_store.h"

namespace vx {

// ---- Typed-text filter ------------------------------------------------------------------------

// The F12 box and the personal alphabet boxes: backspace, blank and the printable ASCII
// characters except the notation's specials % ( ) + = ^ { } ~ (8; 32-36; 38,39; 42; 44-60;
// 62-93; 95-122; 124).
bool IsAutoTextChar(char32_t c) noexcept;
// The characters of a paste the box keeps (a pasted backspace is dropped too), cut to `room`.
std::u32string FilterAutoTextPaste(std::u32string_view text, std::size_t room);
inline constexpr std::size_t kAutoTextLimit = 200;     // txtF12
inline constexpr std::size_t kPersonalTextLimit = 25;  // txtPers(i)

// The programs box (txtPrograms): backspace and every printable character but those that no file
// name holds (* ? " < > |); \ / : stay, since a path names its program by its last part.
bool IsProgramListChar(char32_t c) noexcept;
// A paste into it: a line break (a list copied one name a line) becomes one separator "; ", a tab
// a blank; the other characters the box refuses are dropped; cut to `room`.
std::u32string FilterProgramListPaste(std::u32string_view text, std::size_t room);
// txtPrograms: room for a thousand names of thirty characters (a half name cut off at the end
// shows at once among the entries that match no program).
inline constexpr std::size_t kProgramListLimit = 32000;

// ---- Load -------------------------------------------------------------------------------------

// The stored values of the keys the window shows (SettingKey::form), each with its default. Any
// stored number other than 0 checks its box. A value that cannot be read or is no whole number
// shows its default and is kept among `stored`'s faults (naming its key): one bad value never
// hides the good ones, whose Save would otherwise overwrite them.
PreferencesValues ReadPreferences(TolerantReader& stored);

// The window's controls bound to keys (SettingKey::control): check boxes for a state, text boxes
// for a text.
class PreferencesForm {
  public:
    virtual bool Checked(PrefControl control) const = 0;
    virtual void SetChecked(PrefControl control, bool checked) = 0;
    virtual std::string Text(PrefControl control) const = 0;
    virtual void SetText(PrefControl control, const std::string& text) = 0;

  protected:
    ~PreferencesForm() = default;
};

// Every bound control shows its value (a state other than 0 checks its box).
void ShowPreferences(const PreferencesValues& values, PreferencesForm& form);
// The values as the bound controls hold them (a checked box is 1).
PreferencesValues PreferencesOf(const PreferencesForm& form);
// "Restore defaults": every bound control shows its key's default (the user then saves or
// closes without saving).
void ShowDefaultPreferences(PreferencesForm& form);

// A combination pressed in a hot key box (`role`), the boxes holding `shown`: the key the box
// then holds (unchanged when refused) and the refusal's message (0: taken). Backspace or Delete
// alone empties the box.
struct HotKeyEntry {
    HotKey key;
    int refusal = 0;  // message 205 (typing), 206 (taken), 207 (the system's)
};
HotKeyEntry EnterHotKey(const PreferencesValues& shown, HotKeyRole role, HotKey pressed);
// The four hot keys as the preferences' values hold them.
HotKeys HotKeysOf(const PreferencesValues& values);

// ---- Start with Windows -----------------------------------------------------------------------

struct RunRegistrationResult {
    bool registered = false;  // what is true afterwards
    std::string failure;      // empty on success; else a text for the user
};

// The per-user Run value that starts the program at logon.
class RunRegistration {
  public:
    // Registers (writes the value `data`) or unregisters. Removing a value that does not exist
    // is success with registered == false.
    virtual RunRegistrationResult Apply(bool wanted, const std::string& data) = 0;

  protected:
    ~RunRegistration() = default;
};

// The Run value's data: the executable's full path in double quotes.
std::string RunValueData(std::string_view exePath);

// ---- Save -------------------------------------------------------------------------------------

// Writes every key, changed or not, in the order of SettingKeys(): the registration, then StartWin
// (what really happened) and Patch (`programFolder` when registered, else ""), Favorite, the
// panel's Comma, TextComma, Point, TextPoint, Espace, Vowels, CantVowels, Caps, On, then
// StartMinimized, NoClose, AskClose, HideWin, F12, TypeAsKeys, OneBackspace, NoRetypePrograms.
// Language and GuardPasswords are not written. A failing write throws AppError naming its key;
// the keys before it stay written. When StartWin or Patch cannot be written, the registration is
// put back as the stored StartWin still says, so that the Run value and the settings agree;
// should that fail too, the error says which of them is wrong. Returns the registration's
// failure text (empty when none), for the window to show after the save.
std::string SavePreferences(SettingsStore& store, const PanelSnapshot& panel,
                            const PreferencesValues& prefs, RunRegistration& run,
                            const std::string& exePath, const std::string& programFolder);

// Start with Windows after the program was moved (StartWin is 1 and Patch names another folder
// than `programFolder`): the Run value is registered anew for `exePath`, and only then Patch
// records the new folder. When the registration fails, what is still registered decides: the old
// value stays with the old Patch (the next start tries again), no value at all leaves StartWin 0
// and Patch empty. Returns the registration's failure text (empty when none) for the user; a
// failing write throws AppError naming its key.
std::string FollowMovedProgram(SettingsStore& store, RunRegistration& run,
                               const std::string& exePath, const std::string& programFolder);

// ---- Language texts and hover help ------------------------------------------------------------

enum class PrefProperty { Caption, Tooltip };  // Caption: the window's, a control's caption or text

struct PrefTextStep {
    PrefControl control;
    PrefProperty property;
    int message;
};
// ApplyPreferencesTexts: the 37 steps in order.
const std::array<PrefTextStep, 37>& PreferencesTextSteps() noexcept;

struct PrefHoverRow {
    PrefControl control;
    int message;
};
const std::array<PrefHoverRow, 15>& PreferencesHoverTable() noexcept;
inline constexpr int kPreferencesGeneralHint = 73;
// The help for the control under the pointer: its row's message, else the general hint.
int PreferencesHoverMessage(std::optional<PrefControl> under) noexcept;
// The help the status box shows: the pointer's control's own, else the keyboard focus's, else the
// general hint (a keyboard user reads the same explanations as a mouse user).
int PreferencesHelpMessage(std::optional<PrefControl> under,
                           std::optional<PrefControl> focused) noexcept;

}  // namespace vx
