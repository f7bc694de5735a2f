#include "settings_keys.h"

#include <charconv>
#include <exception>
#include <limits>

#include "app_error.h"

namespace vx {
namespace {

using K = SettingKind;
using S = SettingSource;
using C = PrefControl;
using Panel = PanelSnapshot;
using Prefs = PreferencesValues;
constexpr long long kAny = std::numeric_limits<long long>::max();

// The rows' shapes: a check box or a text of the main window's panel, a check box or a text of
// the preferences window.
constexpr SettingKey PanelBox(std::string_view name, std::string_view def, int Panel::*state) {
    return {name, K::CheckBox, def, 0, 2, S::Panel, {state, nullptr}};
}
constexpr SettingKey PanelText(std::string_view name, std::string_view def,
                               std::string Panel::*text) {
    return {name, K::Text, def, 0, 0, S::Panel, {nullptr, text}};
}
constexpr SettingKey PrefsBox(std::string_view name, std::string_view def, int Prefs::*state,
                              PrefControl control, SettingSource source = S::Preferences) {
    return {name, K::Flag, def, 0, 0, source, {}, {state, nullptr}, control};
}
constexpr SettingKey PrefsText(std::string_view name, std::string_view def,
                               std::string Prefs::*text, PrefControl control) {
    return {name, K::Text, def, 0, 0, S::Preferences, {}, {nullptr, text}, control};
}

// A hot key: its number as a text (ReadHotKeys converts and checks it), shown by name in its
// box.
constexpr SettingKey PrefsHotKey(std::string_view name, std::string_view def,
                                 std::string Prefs::*text, PrefControl control) {
    return PrefsText(name, def, text, control);
}

constexpr std::array<SettingKey, 27> kKeys{{
    // Written as the Run registration turned out; the box asks for it.
    PrefsBox("StartWin", "0", &Prefs::startWin, C::chkWin, S::Registration),
    // The main window's load takes the program's folder for a missing Patch.
    {"Patch", K::Text, "", 0, 0, S::Registration},
    {"Favorite", K::Number, "3", 0, 255, S::Mode},
    PanelBox("Comma", "1", &Panel::comma),
    PanelText("TextComma", ",.,", &Panel::commaText),
    PanelBox("Point", "1", &Panel::point),
    PanelText("TextPoint", "#:!;", &Panel::pointText),
    PanelBox("Espace", "0", &Panel::espace),
    PanelBox("Vowels", "0", &Panel::vowels),
    PanelText("CantVowels", "2", &Panel::vowelCount),
    PanelBox("Caps", "0", &Panel::caps),
    PanelBox("On", "1", &Panel::on),
    PrefsBox("StartMinimized", "0", &Prefs::startMinimized, C::chkMini),
    PrefsBox("NoClose", "0", &Prefs::noClose, C::chkCie),
    // 1 for the preferences and the close box; every other close defaults to 0 (DecideClose).
    PrefsBox("AskClose", "1", &Prefs::askClose, C::chkAdver),
    PrefsBox("HideWin", "0", &Prefs::hideWin, C::chkOcultar),
    PrefsText("F12", kDefaultAutoText, &Prefs::f12, C::txtF12),
    // What the keyboard does with the output: read by the windows' thread after every save.
    PrefsBox("TypeAsKeys", "0", &Prefs::typeAsKeys, C::chkKeys),
    PrefsBox("OneBackspace", "0", &Prefs::oneBackspace, C::chkBackspace),
    PrefsText("NoRetypePrograms", "", &Prefs::noRetypePrograms, C::txtPrograms),
    // The keys that switch, type the stored text, the clipboard, and step through the modes.
    PrefsHotKey("HotKeyOnOff", "119", &Prefs::hotOnOff, C::hotOnOff),
    PrefsHotKey("HotKeyText", "123", &Prefs::hotText, C::hotText),
    PrefsHotKey("HotKeyClipboard", "19", &Prefs::hotClipboard, C::hotClipboard),
    PrefsHotKey("HotKeyNextMode", "0", &Prefs::hotNext, C::hotNext),
    // A tray notification when a key switches the program or its mode.
    PrefsBox("Notify", "0", &Prefs::notify, C::chkNotify),
    {"Language", K::Number, "-1", -kAny - 1, kAny},  // written by the language window only
    {"GuardPasswords", K::Flag, "1"},                // written by no window: the user's own edit
}};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

AppError Mismatch(std::string_view key, std::string_view text, std::string_view expected) {
    return AppError(kErrTypeMismatch, "Type mismatch: setting \"" + std::string(key) + "\" holds " +
                                          QuoteStoredValue(text) + ", not " +
                                          std::string(expected));
}

constexpr std::string_view kCheckBoxExpected = "a check-box value 0, 1 or 2";

// A whole number within min..max, else AppError(kErrTypeMismatch) saying what was expected.
long long InRange(std::string_view key, std::string_view text, long long min, long long max,
                  std::string_view expected) {
    const long long n = ToWholeNumber(key, text);
    if (n < min || n > max) throw Mismatch(key, text, expected);
    return n;
}

}  // namespace

const std::array<SettingKey, 27>& SettingKeys() noexcept {
    return kKeys;
}

long long ToWholeNumber(std::string_view key, std::string_view text) {
    // Blanks around the number are tolerated and one sign is allowed; nothing else.
    std::string_view s = text;
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
    long long value = 0;
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    if (s.empty() || ec != std::errc() || ptr != end) throw Mismatch(key, text, "a whole number");
    return value;
}

long long ReadNumberSetting(SettingsStore& store, std::string_view key, long long defaultValue) {
    const auto stored = store.Read(key);
    return stored ? ToWholeNumber(key, *stored) : defaultValue;
}

bool ReadFlagSetting(SettingsStore& store, std::string_view key, bool defaultOn) {
    return ReadNumberSetting(store, key, defaultOn ? 1 : 0) == 1;
}

int ReadCheckBoxSetting(SettingsStore& store, std::string_view key, int defaultValue) {
    const auto stored = store.Read(key);
    if (!stored) return defaultValue;
    return static_cast<int>(InRange(key, *stored, 0, 2, kCheckBoxExpected));
}

TransformMode ReadFavoriteMode(SettingsStore& store) {
    return ModeFromNumber(ReadSettingNumber(store, "Favorite"));
}

const SettingKey& SettingKeyOf(std::string_view name) {
    for (const auto& k : kKeys)
        if (k.name == name) return k;
    throw AppError(kErrUnexpected, "Unknown setting \"" + std::string(name) + "\"");
}

long long ReadSettingNumber(SettingsStore& store, std::string_view key) {
    const SettingKey& row = SettingKeyOf(key);
    const std::string text = ReadNamedSetting(store, key, row.defaultText);
    switch (row.kind) {
        case SettingKind::Flag:
            return ToWholeNumber(key, text);
        case SettingKind::CheckBox:
            return InRange(key, text, row.min, row.max, kCheckBoxExpected);
        case SettingKind::Number:
            return InRange(
                key, text, row.min, row.max,
                "a number from " + std::to_string(row.min) + " to " + std::to_string(row.max));
        case SettingKind::Text:
            break;
    }
    throw AppError(kErrUnexpected, "Setting " + QuoteStoredValue(key) + " is no number");
}

std::string ReadSettingText(SettingsStore& store, std::string_view key) {
    return ReadNamedSetting(store, key, SettingKeyOf(key).defaultText);
}

long long ReadLanguageSetting(SettingsStore& store) {
    return ReadNumberSetting(store, "Language", -1);
}

std::string ReadAutoTextSetting(SettingsStore& store) {
    return store.ReadSetting("F12", DefaultOf("F12"));
}

// Leaving password boxes alone is a safety: only a stored 0 turns it off.
bool ReadGuardPasswordsSetting(SettingsStore& store) {
    return ReadNumberSetting(store, "GuardPasswords", 1) != 0;
}

KeyboardPreferences ReadKeyboardPreferences(SettingsStore& store,
                                            const KeyboardPreferences& current) {
    // One value that cannot be used does not hold the others back: each is read on its own.
    KeyboardPreferences read = current;
    const auto keep = [](auto&& readValue) {
        try {
            readValue();
        } catch (const std::exception&) {
        }
    };
    try {
        read.autoText = ReadAutoTextSetting(store);
        read.autoTextFault = 0;
        read.autoTextFaultText.clear();
    } catch (...) {
        const ErrorReport r = CurrentErrorReport(kErrUnexpected, "The F12 text could not be read.");
        read.autoTextFault = r.number;
        read.autoTextFaultText = r.description;
    }
    keep([&] { read.typeAsKeys = ReadSettingNumber(store, "TypeAsKeys") != 0; });
    keep([&] { read.oneBackspace = ReadSettingNumber(store, "OneBackspace") != 0; });
    keep([&] { read.noRetypePrograms = ReadSettingText(store, "NoRetypePrograms"); });
    keep([&] { read.hotKeys = ReadHotKeys(store); });
    keep([&] { read.notify = ReadSettingNumber(store, "Notify") != 0; });
    return read;
}

namespace {

HotKey ReadHotKey(SettingsStore& store, std::string_view name) {
    const std::string text = ReadSettingText(store, name);
    const long long code = ToWholeNumber(name, text);
    if (!IsHotKeyCode(code)) throw Mismatch(name, text, "a key's number (see the README)");
    return HotKeyFromCode(code);
}

AppError Refused(const HotKeys& keys, HotKeyRole role) {
    return Mismatch(kHotKeySettings[static_cast<std::size_t>(role)],
                    std::to_string(HotKeyCode(keys[role])),
                    "a key of its own that no typing or other key uses");
}

}  // namespace

HotKeys ReadHotKeys(SettingsStore& store) {
    HotKeys keys;
    for (int i = 0; i < kHotKeyRoles; ++i)
        keys.keys[static_cast<std::size_t>(i)] =
            ReadHotKey(store, kHotKeySettings[static_cast<std::size_t>(i)]);
    // Two roles on one combination, or one the rules refuse: the stored keys are not used.
    for (int i = 0; i < kHotKeyRoles; ++i)
        if (CheckHotKey(keys, static_cast<HotKeyRole>(i), keys.keys[static_cast<std::size_t>(i)]) !=
            HotKeyRefusal::None)
            throw Refused(keys, static_cast<HotKeyRole>(i));
    return keys;
}

long long TolerantReader::Number(std::string_view key) {
    try {
        return ReadSettingNumber(store_, key);
    } catch (const AppError& e) {
        Keep(e);
        return ToWholeNumber(key, DefaultOf(key));
    }
}

// Each key on its own: a bad one is named and takes its default; one the rules refuse beside the
// others is named and takes its default too, or no key when that is taken, so that the others
// keep theirs.
HotKeys TolerantReader::ReadKeys() {
    HotKeys keys;
    for (int i = 0; i < kHotKeyRoles; ++i) {
        try {
            keys.keys[static_cast<std::size_t>(i)] =
                ReadHotKey(store_, kHotKeySettings[static_cast<std::size_t>(i)]);
        } catch (const AppError& e) {
            Keep(e);
        }
    }
    // Of two roles on one combination, the later one (in the preferences' order) is the bad one.
    for (int i = kHotKeyRoles - 1; i >= 0; --i) {
        const auto role = static_cast<HotKeyRole>(i);
        if (CheckHotKey(keys, role, keys[role]) != HotKeyRefusal::None) {
            Keep(Refused(keys, role));
            keys[role] = HotKeys{}[role];
            if (CheckHotKey(keys, role, keys[role]) != HotKeyRefusal::None) keys[role] = {};
        }
    }
    return keys;
}

std::string TolerantReader::Text(std::string_view key) {
    return Text(key, DefaultOf(key));
}

std::string TolerantReader::Text(std::string_view key, std::string_view defaultText) {
    try {
        return ReadNamedSetting(store_, key, defaultText);
    } catch (const AppError& e) {
        Keep(e);
        return std::string(defaultText);
    }
}

void TolerantReader::Keep(const AppError& fault) {
    for (const AppError& kept : faults_)
        if (kept.number() == fault.number() && std::string_view(kept.what()) == fault.what())
            return;
    faults_.push_back(fault);
}

void TolerantReader::ThrowFaults() const {
    if (faults_.empty()) return;
    std::string text = faults_.front().what();
    for (std::size_t i = 1; i < faults_.size(); ++i) {
        text += '\n';
        text += ErrorBoxText(faults_[i].number(), faults_[i].what());
    }
    throw AppError(faults_.front().number(), text);
}

AppError NothingSaved() {
    return AppError(kErrSettingsStore,
                    "The stored settings could not be shown in this window: nothing was saved.");
}

std::string PersonalKey(int letter) {
    return "Personal" + std::to_string(letter);
}

PersonalAlphabet ReadPersonalAlphabet(SettingsStore& store) {
    PersonalAlphabet alphabet;
    for (int i = 0; i < static_cast<int>(alphabet.size()); ++i)
        alphabet[i] = store.ReadSetting(PersonalKey(i), kPersonalPlaceholder);
    return alphabet;
}

void WritePersonalAlphabet(SettingsStore& store, const PersonalAlphabet& alphabet) {
    for (int i = 0; i < static_cast<int>(alphabet.size()); ++i)
        store.WriteSetting(PersonalKey(i), alphabet[i]);
}

AppError NamingKey(const AppError& error, std::string_view key) {
    const std::string quoted = QuoteStoredValue(key);
    const std::string text = error.what();
    if (text.find(quoted) != std::string::npos) return error;
    return AppError(error.number(), "Setting " + quoted + ": " + text);
}

void WriteNamedSetting(SettingsStore& store, std::string_view key, std::string_view text) {
    try {
        store.WriteSetting(key, text);
    } catch (const AppError& e) {
        throw NamingKey(e, key);
    }
}

std::string ReadNamedSetting(SettingsStore& store, std::string_view key,
                             std::string_view defaultText) {
    try {
        return store.ReadSetting(key, defaultText);
    } catch (const AppError& e) {
        throw NamingKey(e, key);
    }
}

std::string_view DefaultOf(std::string_view key) {
    return SettingKeyOf(key).defaultText;
}

int DefaultCheckBox(std::string_view key) {
    return static_cast<int>(ToWholeNumber(key, DefaultOf(key)));
}

int SavedModeNumber(const PanelSnapshot& panel) noexcept {
    return panel.selected >= 1 && panel.selected <= kModeCount ? panel.selected : 3;
}

}  // namespace vx
