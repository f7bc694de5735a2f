#include "preferences_rules.h"

#include "app_error.h"
#include "settings_keys.h"
#include "ui_types.h"

namespace vx {

// ---- Typed-text filter ------------------------------------------------------------------------

bool IsAutoTextChar(char32_t c) noexcept {
    // These texts are typed through the key-sequence notation unescaped, so its specials are
    // refused as typed input (and "=" with them); so are the control characters other than
    // backspace (Enter, Tab, Ctrl+letter) and everything past ASCII.
    if (c == 8) return true;
    if (c < 32 || c > 124) return false;
    switch (c) {
        case U'%':
        case U'(':
        case U')':
        case U'+':
        case U'=':
        case U'^':
        case U'{':
            return false;
        default:
            return true;
    }
}

std::u32string FilterAutoTextPaste(std::u32string_view text, std::size_t room) {
    std::u32string kept;
    for (char32_t c : text) {
        if (kept.size() >= room) break;
        if (c != 8 && IsAutoTextChar(c)) kept.push_back(c);
    }
    return kept;
}

bool IsProgramListChar(char32_t c) noexcept {
    if (c == 8) return true;
    if (c < 32 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;
    switch (c) {
        case U'*':
        case U'?':
        case U'"':
        case U'<':
        case U'>':
        case U'|':
            return false;
        default:
            return true;
    }
}

std::u32string FilterProgramListPaste(std::u32string_view text, std::size_t room) {
    std::u32string kept;
    bool separate = false;  // a line break since the last character kept
    for (char32_t c : text) {
        if (c == U'\r' || c == U'\n') {
            separate = !kept.empty();
            continue;
        }
        if (c == U'\t') c = U' ';
        if (c == 8 || !IsProgramListChar(c)) continue;
        if (separate) kept += U"; ";
        separate = false;
        kept.push_back(c);
    }
    if (kept.size() > room) kept.resize(room);
    return kept;
}

// ---- Load -------------------------------------------------------------------------------------

PreferencesValues ReadPreferences(TolerantReader& stored) {
    // The boxes have two states; a hand-edited number other than 0 (a grayed 2 among them) shows
    // as checked rather than stopping the window's load.
    PreferencesValues v;
    for (const SettingKey& key : SettingKeys()) {
        if (key.form.state) v.*key.form.state = stored.Number(key.name) != 0 ? 1 : 0;
        if (key.form.text) v.*key.form.text = stored.Text(key.name);
    }
    // The hot keys are checked as the keyboard reads them: a bad one is named, and the boxes
    // show the four defaults, as the keyboard uses them.
    const HotKeys keys = stored.ReadKeys();
    std::string* boxes[] = {&v.hotOnOff, &v.hotText, &v.hotClipboard, &v.hotNext};
    for (int i = 0; i < kHotKeyRoles; ++i)
        *boxes[i] = std::to_string(HotKeyCode(keys.keys[static_cast<std::size_t>(i)]));
    return v;
}

void ShowPreferences(const PreferencesValues& values, PreferencesForm& form) {
    for (const SettingKey& key : SettingKeys()) {
        if (!key.control) continue;
        if (key.form.state) form.SetChecked(*key.control, values.*key.form.state != 0);
        if (key.form.text) form.SetText(*key.control, values.*key.form.text);
    }
}

PreferencesValues PreferencesOf(const PreferencesForm& form) {
    PreferencesValues v;
    for (const SettingKey& key : SettingKeys()) {
        if (!key.control) continue;
        if (key.form.state) v.*key.form.state = form.Checked(*key.control) ? 1 : 0;
        if (key.form.text) v.*key.form.text = form.Text(*key.control);
    }
    return v;
}

void ShowDefaultPreferences(PreferencesForm& form) {
    // Every control's default is its key's default, read from the key table.
    PreferencesValues v;
    for (const SettingKey& key : SettingKeys()) {
        if (key.form.state) v.*key.form.state = key.defaultText == "0" ? 0 : 1;
        if (key.form.text) v.*key.form.text = std::string(key.defaultText);
    }
    ShowPreferences(v, form);
}

HotKeys HotKeysOf(const PreferencesValues& values) {
    const std::string* texts[] = {&values.hotOnOff, &values.hotText, &values.hotClipboard,
                                  &values.hotNext};
    HotKeys keys;
    for (int i = 0; i < kHotKeyRoles; ++i) {
        long long code = 0;
        try {
            code = ToWholeNumber("", *texts[i]);
        } catch (const AppError&) {
        }
        keys.keys[static_cast<std::size_t>(i)] = HotKeyFromCode(code);
    }
    return keys;
}

HotKeyEntry EnterHotKey(const PreferencesValues& shown, HotKeyRole role, HotKey pressed) {
    const HotKeys keys = HotKeysOf(shown);
    if ((pressed.vk == 0x08 || pressed.vk == 0x2E) && pressed.modifiers == 0) return {{}, 0};
    switch (CheckHotKey(keys, role, pressed)) {
        case HotKeyRefusal::None:
            return {pressed, 0};
        case HotKeyRefusal::OrdinaryTyping:
            return {keys[role], 205};
        case HotKeyRefusal::Taken:
            return {keys[role], 206};
        case HotKeyRefusal::System:
            return {keys[role], 207};
    }
    return {keys[role], 0};
}

// ---- Start with Windows -----------------------------------------------------------------------

std::string RunValueData(std::string_view exePath) {
    // Quoted, so that a path with blanks names the program and not its first word.
    std::string data;
    data.reserve(exePath.size() + 2);
    data += '"';
    data += exePath;
    data += '"';
    return data;
}

// ---- Save -------------------------------------------------------------------------------------

namespace {

RunRegistrationResult ApplyRegistration(RunRegistration& run, bool wanted,
                                        const std::string& exePath) {
    try {
        return run.Apply(wanted, RunValueData(exePath));
    } catch (const AppError& e) {
        return {false, e.what()};
    }
}

// StartWin and Patch record what is registered now. Should the settings refuse StartWin, the Run
// value is put back as the stored StartWin (`wasRegistered`) still says, and the error names what
// is out of step when that fails too.
void RecordRegistration(SettingsStore& store, RunRegistration& run,
                        const RunRegistrationResult& registration, bool wasRegistered,
                        const std::string& exePath, const std::string& programFolder) {
    try {
        WriteNamedSetting(store, "StartWin", registration.registered ? "1" : "0");
    } catch (const AppError& e) {
        if (registration.registered == wasRegistered) throw;
        const RunRegistrationResult back = ApplyRegistration(run, wasRegistered, exePath);
        if (back.registered == wasRegistered)
            throw AppError(e.number(), std::string(e.what()) +
                                           " Start with Windows was left as it was before.");
        throw AppError(e.number(),
                       std::string(e.what()) +
                           (registration.registered
                                ? " Vexaglyph now starts with Windows, but the settings still say "
                                  "it does not."
                                : " Vexaglyph no longer starts with Windows, but the settings "
                                  "still say it does."));
    }
    // StartWin is right from here: a Patch left behind is mended by the next start (a registered
    // program whose Patch names another folder is registered anew), or unused (not registered).
    WriteNamedSetting(store, "Patch", registration.registered ? programFolder : std::string());
}

// A form field's text as the save stores it: a state as its number, a text as it is.
template <typename Form>
std::string FieldText(const Form& form, const SettingField<Form>& field) {
    return field.state ? std::to_string(form.*field.state) : form.*field.text;
}

// What the save writes for `key` after the registration's keys; nullopt for those and for the
// keys the save does not write.
std::optional<std::string> SavedText(const SettingKey& key, const PanelSnapshot& panel,
                                     const PreferencesValues& prefs) {
    switch (key.source) {
        case SettingSource::Mode:
            return std::to_string(SavedModeNumber(panel));
        case SettingSource::Panel:
            return FieldText(panel, key.panel);
        case SettingSource::Preferences:
            return FieldText(prefs, key.form);
        case SettingSource::Registration:
        case SettingSource::NotSaved:
            break;
    }
    return std::nullopt;
}

}  // namespace

std::string FollowMovedProgram(SettingsStore& store, RunRegistration& run,
                               const std::string& exePath, const std::string& programFolder) {
    const RunRegistrationResult registration = ApplyRegistration(run, true, exePath);
    if (registration.failure.empty()) {
        WriteNamedSetting(store, "Patch", programFolder);
        return {};
    }
    if (!registration.registered) {
        // Nothing is registered any more: the settings say so too.
        WriteNamedSetting(store, "StartWin", "0");
        WriteNamedSetting(store, "Patch", "");
    }
    return registration.failure;
}

std::string SavePreferences(SettingsStore& store, const PanelSnapshot& panel,
                            const PreferencesValues& prefs, RunRegistration& run,
                            const std::string& exePath, const std::string& programFolder) {
    // A registration that fails is reported after the save, which goes on: StartWin and Patch
    // record what is really registered, so the load and this window do not claim otherwise.
    bool wasRegistered = false;
    try {
        wasRegistered = ReadSettingNumber(store, "StartWin") != 0;
    } catch (const AppError&) {
    }
    const RunRegistrationResult registration = ApplyRegistration(run, prefs.startWin != 0, exePath);

    RecordRegistration(store, run, registration, wasRegistered, exePath, programFolder);

    // The registration's keys come first in the table; the others follow in its order.
    for (const SettingKey& key : SettingKeys())
        if (const auto text = SavedText(key, panel, prefs))
            WriteNamedSetting(store, key.name, *text);
    return registration.failure;
}

// ---- Language texts and hover help ------------------------------------------------------------

namespace {
using C = PrefControl;
using P = PrefProperty;

constexpr std::array<PrefTextStep, 37> kTextSteps{{
    {C::Window, P::Caption, 50},
    {C::chkWin, P::Caption, 51},
    {C::chkMini, P::Caption, 52},
    {C::chkCie, P::Caption, 53},
    {C::chkAdver, P::Caption, 54},
    {C::chkOcultar, P::Caption, 55},
    {C::txtTitle, P::Caption, 56},
    {C::lblAyuda, P::Caption, 57},
    {C::chkKeys, P::Caption, 156},
    {C::chkBackspace, P::Caption, 157},
    {C::txtProgramsTitle, P::Caption, 158},
    {C::chkWin, P::Tooltip, 58},
    {C::chkMini, P::Tooltip, 59},
    {C::chkCie, P::Tooltip, 60},
    {C::chkAdver, P::Tooltip, 61},
    {C::chkOcultar, P::Tooltip, 62},
    {C::txtTitle, P::Tooltip, 63},
    {C::txtF12, P::Tooltip, 64},
    {C::lblGuardar, P::Tooltip, 65},
    {C::lblLang, P::Tooltip, 66},
    {C::lblCerrar, P::Tooltip, 67},
    {C::chkKeys, P::Tooltip, 159},
    {C::chkBackspace, P::Tooltip, 160},
    {C::txtProgramsTitle, P::Tooltip, 161},
    {C::txtPrograms, P::Tooltip, 161},
    {C::lblHotOnOff, P::Caption, 200},
    {C::lblHotText, P::Caption, 201},
    {C::lblHotClipboard, P::Caption, 202},
    {C::lblHotNext, P::Caption, 203},
    {C::chkNotify, P::Caption, 209},
    {C::cmdDefaults, P::Caption, 211},
    {C::hotOnOff, P::Tooltip, 208},
    {C::hotText, P::Tooltip, 208},
    {C::hotClipboard, P::Tooltip, 208},
    {C::hotNext, P::Tooltip, 208},
    {C::chkNotify, P::Tooltip, 210},
    {C::cmdDefaults, P::Tooltip, 212},
}};

// chkOcultar has no help text of its own: pointing at it shows the general hint. The programs
// list is explained over its heading too.
constexpr std::array<PrefHoverRow, 15> kHover{{
    {C::chkWin, 68},
    {C::chkMini, 69},
    {C::chkCie, 70},
    {C::chkAdver, 71},
    {C::txtF12, 72},
    {C::chkKeys, 162},
    {C::chkBackspace, 163},
    {C::txtProgramsTitle, 164},
    {C::txtPrograms, 164},
    {C::hotOnOff, 208},
    {C::hotText, 208},
    {C::hotClipboard, 208},
    {C::hotNext, 208},
    {C::chkNotify, 210},
    {C::cmdDefaults, 212},
}};
}  // namespace

const std::array<PrefTextStep, 37>& PreferencesTextSteps() noexcept {
    return kTextSteps;
}

const std::array<PrefHoverRow, 15>& PreferencesHoverTable() noexcept {
    return kHover;
}

int PreferencesHoverMessage(std::optional<PrefControl> under) noexcept {
    return HoverMessage<PrefHoverRow>(kHover, under, kPreferencesGeneralHint);
}

int PreferencesHelpMessage(std::optional<PrefControl> under,
                           std::optional<PrefControl> focused) noexcept {
    const int pointed = PreferencesHoverMessage(under);
    return pointed != kPreferencesGeneralHint ? pointed : PreferencesHoverMessage(focused);
}

}  // namespace vx
