// The settings keys, declared once with their defaults and conversion rules, and the typed
// readers built on them. A stored text that does not convert where a number is expected throws
// AppError(kErrTypeMismatch); the store itself is never "fixed" by a reader.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.h"
#include "key_event.h"
#include "settings_store.h"

namespace vx {

// How a key's stored text converts.
enum class SettingKind {
    Flag,      // a whole number; each reader says which numbers mean "on"
    Number,    // a whole number within the key's range
    CheckBox,  // a check-box state 0, 1 or 2
    Text,      // taken as it is
};

// The two forms the preferences save stores: the main window's panel and the preferences window.

// The raw states of the panel's controls as the window reads them.
struct PanelSnapshot {
    int on = 1;        // chkOn: 0 unchecked, 1 checked, 2 grayed
    int selected = 3;  // number of the selected option, 0 when none is selected
    int comma = 1;
    std::string commaText = ",.,";
    int point = 1;
    std::string pointText = "#:!;";
    int espace = 0;
    int vowels = 0;
    std::string vowelCount = "2";  // text of txtNum
    int caps = 0;
    bool capsShown = false;  // chkMayuROT visible
};

// The mode number the preferences save stores: the selected option, 3 when none.
int SavedModeNumber(const PanelSnapshot& panel) noexcept;

// frmPreferencias' own values: check boxes 0 unchecked, 1 checked.
struct PreferencesValues {
    int startWin = 0;              // chkWin
    int startMinimized = 0;        // chkMini
    int noClose = 0;               // chkCie
    int askClose = 1;              // chkAdver
    int hideWin = 0;               // chkOcultar
    int typeAsKeys = 0;            // chkKeys
    int oneBackspace = 0;          // chkBackspace
    std::string f12;               // txtF12
    std::string noRetypePrograms;  // txtPrograms
    // The hot keys as their stored numbers (HotKeyCode): the boxes show them by name.
    std::string hotOnOff = "119";     // hotOnOff: F8
    std::string hotText = "123";      // hotText: F12
    std::string hotClipboard = "19";  // hotClipboard: Pause
    std::string hotNext = "0";        // hotNext: none
    int notify = 0;                   // chkNotify
};

// frmPreferencias' controls (the window itself first); their order is the form's tab order.
enum class PrefControl {
    Window,
    chkWin,
    chkMini,
    chkCie,
    chkAdver,
    chkOcultar,
    chkKeys,
    chkBackspace,
    txtTitle,
    txtF12,
    txtProgramsTitle,
    txtPrograms,
    lblHotOnOff,
    hotOnOff,
    lblHotText,
    hotText,
    lblHotClipboard,
    hotClipboard,
    lblHotNext,
    hotNext,
    chkNotify,
    cmdDefaults,
    lblGuardar,
    lblLang,
    lblCerrar,
    lblAyuda,
    Count
};

// Where the preferences save takes a key's value from.
enum class SettingSource {
    Registration,  // StartWin and Patch: what the Run registration achieved, written first
    Mode,          // the panel's selected option (SavedModeNumber)
    Panel,         // a field of the main window's panel
    Preferences,   // a field of the preferences window
    NotSaved,      // written by another window or by no window
};

// A field of a form that shows a key: a state (check box) or a text. Null members: none.
template <typename Form>
struct SettingField {
    int Form::*state = nullptr;
    std::string Form::*text = nullptr;
    constexpr bool Bound() const noexcept { return state != nullptr || text != nullptr; }
};

struct SettingKey {
    std::string_view name;  // the value's name in the store
    SettingKind kind;
    std::string_view defaultText;  // the default of most readers (see the notes per key)
    long long min = 0, max = 0;    // Number, CheckBox: the whole numbers that convert
    SettingSource source = SettingSource::NotSaved;
    SettingField<PanelSnapshot> panel{};     // Panel: the panel's field the save writes
    SettingField<PreferencesValues> form{};  // the preferences window's field showing it
    std::optional<PrefControl> control{};    // and the control that field belongs to
};

// Every key of section "Settings" except Personal0..Personal25: the twenty-five the preferences
// save writes, in its order, then Language (written by the language window) and GuardPasswords
// (written by no window). The main window's load, the preferences window and the save read their
// keys, defaults, conversions and fields here.
const std::array<SettingKey, 27>& SettingKeys() noexcept;
// The row of `name` (throws AppError(kErrUnexpected) for a name the table does not have).
const SettingKey& SettingKeyOf(std::string_view name);

// The stored whole number of a Flag, Number or CheckBox key converted as the table says, or the
// table's default when the key is missing. A text that does not convert, or a number outside the
// key's range, throws AppError(kErrTypeMismatch); every error names the key.
long long ReadSettingNumber(SettingsStore& store, std::string_view key);
// The stored text of a key, or the table's default; a failing read names the key.
std::string ReadSettingText(SettingsStore& store, std::string_view key);

// Converts a stored text to a whole number, or throws AppError(kErrTypeMismatch) naming the key.
long long ToWholeNumber(std::string_view key, std::string_view text);

// Reads keys as the table says, past bad values: a key whose stored value cannot be read or used
// gives its default, and its error is kept, so that a window shows every good value as stored
// and names the bad ones once.
class TolerantReader {
  public:
    explicit TolerantReader(SettingsStore& store) : store_(store) {}
    long long Number(std::string_view key);  // ReadSettingNumber, else the key's default
    std::string Text(std::string_view key);  // ReadSettingText, else the key's default
    // A key outside the table (Personal0..25), with its default.
    std::string Text(std::string_view key, std::string_view defaultText);
    // ReadHotKeys, else the four defaults.
    HotKeys ReadKeys();
    const std::vector<AppError>& Faults() const noexcept { return faults_; }
    // One AppError for every fault so far (the first one's number, each fault on a line of its
    // own), thrown for the event's guard to show in one box; nothing when every value was good.
    void ThrowFaults() const;

  private:
    void Keep(const AppError& fault);
    SettingsStore& store_;
    std::vector<AppError> faults_;
};

// What a window's Save throws when its load never showed the stored values: nothing is written,
// so that no value the user did not see is overwritten.
AppError NothingSaved();

// Readers. `store` is read once per call; a missing key gives the default.
long long ReadNumberSetting(SettingsStore& store, std::string_view key, long long defaultValue);
// A main-window flag: on only when the stored number equals 1.
bool ReadFlagSetting(SettingsStore& store, std::string_view key, bool defaultOn);
// A check-box value 0, 1 or 2 (any other number is a conversion error).
int ReadCheckBoxSetting(SettingsStore& store, std::string_view key, int defaultValue);
// Favorite: a number 0..255; 1..11 select that mode, any other AlternatingCase.
TransformMode ReadFavoriteMode(SettingsStore& store);
// Language: the saved whole number, -1 when missing.
long long ReadLanguageSetting(SettingsStore& store);
// GuardPasswords: keys typed into a password box pass unchanged; on unless the stored number
// is 0.
bool ReadGuardPasswordsSetting(SettingsStore& store);
// F12: the stored auto-text or kDefaultAutoText.
std::string ReadAutoTextSetting(SettingsStore& store);

// What the keyboard follows of the stored preferences, kept by the windows' thread between saves.
struct KeyboardPreferences {
    std::string autoText = kDefaultAutoText;  // F12
    // F12 could not be read: the error F12 tells (and types nothing); number 0 when it was read.
    int autoTextFault = 0;
    std::string autoTextFaultText;
    bool typeAsKeys = false;       // TypeAsKeys
    bool oneBackspace = false;     // OneBackspace
    std::string noRetypePrograms;  // NoRetypePrograms, as the user wrote it
    HotKeys hotKeys;               // HotKeyOnOff, HotKeyText, HotKeyClipboard, HotKeyNextMode
    bool notify = false;           // Notify
    bool operator==(const KeyboardPreferences&) const = default;
};
// Each of them read anew. A flag is on unless its stored number is 0, as the preferences window
// shows it. A value that cannot be read, or a flag that is no whole number, keeps its value in
// `current` (the preferences window names the bad value when it opens); an F12 text that cannot
// be read is also kept as its fault.
KeyboardPreferences ReadKeyboardPreferences(SettingsStore& store,
                                            const KeyboardPreferences& current);
// The hot keys' stored keys, in HotKeyRole's order.
inline constexpr std::array<std::string_view, kHotKeyRoles> kHotKeySettings{
    "HotKeyOnOff", "HotKeyText", "HotKeyClipboard", "HotKeyNextMode"};
// A stored hot key: its number (HotKeyCode). A number that is no key, or one the rules refuse
// (CheckHotKey against the others), throws AppError(kErrTypeMismatch) naming the key.
HotKeys ReadHotKeys(SettingsStore& store);

// Personal0..Personal25, each defaulting to kPersonalPlaceholder.
PersonalAlphabet ReadPersonalAlphabet(SettingsStore& store);
void WritePersonalAlphabet(SettingsStore& store, const PersonalAlphabet& alphabet);
std::string PersonalKey(int letter);

// The error `error` of the store about `key`, sure to name it: the same number, and the key in
// double quotes in the text (prefixed when the store's own text does not already quote it).
AppError NamingKey(const AppError& error, std::string_view key);
// WriteSetting / ReadSetting whose failures name the key (NamingKey).
void WriteNamedSetting(SettingsStore& store, std::string_view key, std::string_view text);
std::string ReadNamedSetting(SettingsStore& store, std::string_view key,
                             std::string_view defaultText);

// The key table's default of a key (throws for a name the table does not have).
std::string_view DefaultOf(std::string_view key);
// The same for a check-box key: its default check-box value.
int DefaultCheckBox(std::string_view key);

}  // namespace vx
