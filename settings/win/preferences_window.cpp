// frmPreferencias: the program-wide preferences and the program's only save, which stores them
// together with the main window's current choices.
#include <string>
#include <vector>

#include "form_window.h"
#include "hot_key_names.h"
#include "modal_loops.h"
#include "modal_window.h"
#include "preferences_rules.h"
#include "program_list_check.h"
#include "resource_ids.h"
#include "run_registration.h"
#include "start_with_windows.h"
#include "preferences_window.h"
#include "string_catalog.h"

namespace vx::win {
namespace {

// The form's controls in PrefControl's order (without the window itself), which is also the tab
// order: the check boxes, the F12 box, the programs box, then the glyph buttons left to right.
constexpr int Id(PrefControl c) {
    return static_cast<int>(c) - 1;
}

constexpr FontDef kCheckFont{"Arial", 900, true, false};
constexpr FontDef kHelpFont{"Arial", 975, true, false};
constexpr FontDef kNarrowFont{"Arial Narrow", 1200, false, false};
constexpr FontDef kSaveGlyph{"Wingdings", 3600, false, false};
constexpr FontDef kLanguageGlyph{"Webdings", 3225, false, false};
constexpr FontDef kCloseGlyph{"Webdings", 3600, false, false};

// A row whose caption comes from the language texts; check boxes stack from `top`; a glyph
// button's caption is its symbol-font glyph.
constexpr FormControl Row(PrefControl c, std::string_view name, FormKind kind, RectTwips rect,
                          FontDef font, int limit = 0) {
    FormControl row{};
    row.id = Id(c);
    row.name = name;
    row.kind = kind;
    row.rect = rect;
    row.font = font;
    row.limit = limit;
    return row;
}
// Two lines of caption; the output boxes' longer captions get three.
constexpr int kCheckHeight = 450;
constexpr int kTallCheckHeight = 675;
constexpr FormControl CheckBoxRow(PrefControl c, std::string_view name, int top,
                                  int height = kCheckHeight) {
    return Row(c, name, FormKind::CheckBox, {180, top, 3300, height}, kCheckFont);
}
// A heading above its text box, both as wide as the window's inside.
constexpr int kTextRowHeight = 345;
constexpr FormControl HeadingRow(PrefControl c, std::string_view name, int top) {
    return Row(c, name, FormKind::Heading, {120, top, 3360, kTextRowHeight}, kNarrowFont);
}
constexpr FormControl TextBoxRow(PrefControl c, std::string_view name, int top, int limit) {
    return Row(c, name, FormKind::TextBox, {120, top, 3360, kTextRowHeight}, kNarrowFont, limit);
}

// The rows from top to bottom; each starts where the one above it ends.
constexpr int kChecksTop = 120;
constexpr int kKeysTop = kChecksTop + 5 * kCheckHeight;
constexpr int kBackspaceTop = kKeysTop + kTallCheckHeight;
constexpr int kF12TitleTop = kBackspaceTop + kTallCheckHeight + 60;
constexpr int kF12Top = kF12TitleTop + kTextRowHeight + 15;
constexpr int kProgramsTitleTop = kF12Top + kTextRowHeight + 60;
constexpr int kProgramsTop = kProgramsTitleTop + kTextRowHeight + 15;
constexpr int kButtonsTop = kProgramsTop + kTextRowHeight + 105;  // shaBotones
constexpr int kHelpTop = kButtonsTop + 1050;                      // fraOpc
constexpr int kHelpHeight = 1845;
constexpr int kClientHeight = kHelpTop + kHelpHeight + 120;

constexpr FormControl GlyphRow(PrefControl c, std::string_view name, int left,
                               std::string_view glyph, FontDef font, SymbolFont symbol,
                               int picture) {
    FormControl row = Row(c, name, FormKind::GlyphButton, {left, kButtonsTop + 90, 840, 780}, font);
    row.caption = glyph;
    row.symbol = symbol;
    row.glyphPicture = picture;
    return row;
}

// The keys, in a column of their own to the right: each box under its label, then the
// notification's box and Restore defaults.
constexpr int kKeysLeft = 3720;
constexpr int kKeyLabelHeight = 450;
constexpr int kKeyRowHeight = kKeyLabelHeight + kTextRowHeight + 90;
constexpr FormControl KeyLabelRow(PrefControl c, std::string_view name, int row) {
    return Row(c, name, FormKind::Label,
               {kKeysLeft, 120 + row * kKeyRowHeight, 3360, kKeyLabelHeight}, kCheckFont);
}
constexpr FormControl KeyBoxRow(PrefControl c, std::string_view name, int row) {
    FormControl box =
        Row(c, name, FormKind::TextBox,
            {kKeysLeft, 120 + row * kKeyRowHeight + kKeyLabelHeight, 3360, kTextRowHeight},
            kNarrowFont);
    box.border = true;
    return box;
}
constexpr int kNotifyTop = 120 + 4 * kKeyRowHeight + 60;
constexpr int kDefaultsTop = kNotifyTop + kTallCheckHeight + 120;

constexpr FormControl kControls[] = {
    CheckBoxRow(PrefControl::chkWin, "chkWin", kChecksTop),
    CheckBoxRow(PrefControl::chkMini, "chkMini", kChecksTop + kCheckHeight),
    CheckBoxRow(PrefControl::chkCie, "chkCie", kChecksTop + 2 * kCheckHeight),
    CheckBoxRow(PrefControl::chkAdver, "chkAdver", kChecksTop + 3 * kCheckHeight),
    CheckBoxRow(PrefControl::chkOcultar, "chkOcultar", kChecksTop + 4 * kCheckHeight),
    CheckBoxRow(PrefControl::chkKeys, "chkKeys", kKeysTop, kTallCheckHeight),
    CheckBoxRow(PrefControl::chkBackspace, "chkBackspace", kBackspaceTop, kTallCheckHeight),
    HeadingRow(PrefControl::txtTitle, "txtTitle", kF12TitleTop),
    TextBoxRow(PrefControl::txtF12, "txtF12", kF12Top, static_cast<int>(kAutoTextLimit)),
    HeadingRow(PrefControl::txtProgramsTitle, "txtProgramsTitle", kProgramsTitleTop),
    TextBoxRow(PrefControl::txtPrograms, "txtPrograms", kProgramsTop,
               static_cast<int>(kProgramListLimit)),
    KeyLabelRow(PrefControl::lblHotOnOff, "lblHotOnOff", 0),
    KeyBoxRow(PrefControl::hotOnOff, "hotOnOff", 0),
    KeyLabelRow(PrefControl::lblHotText, "lblHotText", 1),
    KeyBoxRow(PrefControl::hotText, "hotText", 1),
    KeyLabelRow(PrefControl::lblHotClipboard, "lblHotClipboard", 2),
    KeyBoxRow(PrefControl::hotClipboard, "hotClipboard", 2),
    KeyLabelRow(PrefControl::lblHotNext, "lblHotNext", 3),
    KeyBoxRow(PrefControl::hotNext, "hotNext", 3),
    Row(PrefControl::chkNotify, "chkNotify", FormKind::CheckBox,
        {kKeysLeft + 60, kNotifyTop, 3300, kTallCheckHeight}, kCheckFont),
    Row(PrefControl::cmdDefaults, "cmdDefaults", FormKind::Button,
        {kKeysLeft + 600, kDefaultsTop, 2160, 480}, kCheckFont),
    GlyphRow(PrefControl::lblGuardar, "lblGuardar", 420, "<", kSaveGlyph, SymbolFont::Wingdings,
             IDI_GLYPH_SAVE),
    GlyphRow(PrefControl::lblLang, "lblLang", 1380, "_", kLanguageGlyph, SymbolFont::Webdings,
             IDI_GLYPH_LANGUAGE),
    GlyphRow(PrefControl::lblCerrar, "lblCerrar", 2340, "r", kCloseGlyph, SymbolFont::Webdings,
             IDI_GLYPH_CLOSE),
    Row(PrefControl::lblAyuda, "lblAyuda", FormKind::HelpLabel,
        {240, kHelpTop + 90, 3120, kHelpHeight - 165}, kHelpFont),
};
constexpr RectTwips kShaBotones[] = {{240, kButtonsTop, 3120, 960}};
constexpr RectTwips kFraOpc[] = {{120, kHelpTop, 3360, kHelpHeight}};
constexpr UINT_PTR kTmrMouse = 1;

constexpr FormLook kLook{
    L"VexaglyphPreferencias", 7200, kClientHeight, kControls, kShaBotones, kFraOpc};

// The hot key boxes in HotKeyRole's order.
constexpr PrefControl kHotBoxes[kHotKeyRoles] = {PrefControl::hotOnOff, PrefControl::hotText,
                                                 PrefControl::hotClipboard, PrefControl::hotNext};
std::optional<HotKeyRole> RoleOfBox(PrefControl c) {
    for (int i = 0; i < kHotKeyRoles; ++i)
        if (kHotBoxes[i] == c) return static_cast<HotKeyRole>(i);
    return std::nullopt;
}
// The modifiers held now, as the window's own key messages see them.
std::uint32_t HeldNow() {
    std::uint32_t held = 0;
    if (GetKeyState(VK_SHIFT) < 0) held |= kHotShift;
    if (GetKeyState(VK_CONTROL) < 0) held |= kHotCtrl;
    if (GetKeyState(VK_MENU) < 0) held |= kHotAlt;
    if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0) held |= kHotWin;
    return held;
}

class PreferencesWindow final : public FormWindow, private PreferencesForm {
  public:
    PreferencesWindow(const SecondaryWindowContext& context)
        : FormWindow(context.instance, kLook), context_(context) {}

    // The main window's panel, handed over by its opener.
    PanelSnapshot ReadPanel() const {
        if (!context_.readPanel)
            throw AppError(kErrUnexpected, "The main window's panel is not available.");
        return context_.readPanel();
    }

    void ApplyPreferencesTexts() {
        for (const PrefTextStep& step : PreferencesTextSteps()) {
            const std::string text = StringCatalog::LoadMessage(step.message);
            if (step.control == PrefControl::Window)
                SetCaption(text);
            else if (step.property == PrefProperty::Tooltip)
                SetTooltip(Id(step.control), text);
            else
                SetText(step.control, text);
        }
        ShowHotKeys();  // "None" in the new language
        ApplyAccessKeys();
    }

  private:
    void Load() override {
        ApplyPreferencesTexts();
        SetTimer(hwnd_, kTmrMouse, 100, nullptr);
        SetInitialFocus(Id(PrefControl::chkWin));
        TolerantReader stored(context_.store);
        ShowPreferences(ReadPreferences(stored), *this);
        shown_ = true;
        // Every good value shows as stored; the bad ones show their defaults and are named in
        // one box.
        stored.ThrowFaults();
    }

    // PreferencesForm: the settings table's controls are this form's rows.
    bool Checked(PrefControl c) const override { return FormWindow::Checked(Id(c)); }
    void SetChecked(PrefControl c, bool checked) override {
        FormWindow::SetChecked(Id(c), checked);
    }
    // A hot key box holds its key; the form's value is the key's stored number.
    std::string Text(PrefControl c) const override {
        if (const auto role = RoleOfBox(c)) return std::to_string(HotKeyCode(hot_[*role]));
        return FormWindow::Text(Id(c));
    }
    void SetText(PrefControl c, const std::string& text) override {
        if (const auto role = RoleOfBox(c)) {
            PreferencesValues one;
            one.hotOnOff = text;
            hot_[*role] = HotKeysOf(one)[HotKeyRole::OnOff];
            ShowHotKeys();
            return;
        }
        FormWindow::SetText(Id(c), text);
    }

    // Each box names its key as the layout does, or says it has none.
    void ShowHotKeys() {
        for (int i = 0; i < kHotKeyRoles; ++i) {
            const HotKey key = hot_[static_cast<HotKeyRole>(i)];
            FormWindow::SetText(Id(kHotBoxes[i]),
                                key.vk ? HotKeyDisplayName(key) : StringCatalog::LoadMessage(204));
        }
    }

    // A key pressed in a hot key box becomes its key, or a box says why it cannot. Tab and
    // Shift+Tab move on; a modifier alone waits for its key.
    bool HotKeyPressed(UINT vk, int focusedId) {
        if (focusedId < 0) return false;
        const auto role = RoleOfBox(static_cast<PrefControl>(focusedId + 1));
        if (!role) return false;
        const std::uint32_t held = HeldNow();
        if (vk == VK_TAB && (held & ~kHotShift) == 0) return false;
        if (IsModifierKey(vk)) return true;
        PreferencesValues shown;
        shown.hotOnOff = std::to_string(HotKeyCode(hot_[HotKeyRole::OnOff]));
        shown.hotText = std::to_string(HotKeyCode(hot_[HotKeyRole::AutoText]));
        shown.hotClipboard = std::to_string(HotKeyCode(hot_[HotKeyRole::Clipboard]));
        shown.hotNext = std::to_string(HotKeyCode(hot_[HotKeyRole::NextMode]));
        const HotKey pressed{vk, held};
        const HotKeyEntry entry = EnterHotKey(shown, *role, pressed);
        hot_[*role] = entry.key;
        ShowHotKeys();
        if (entry.refusal != 0)
            ShowMessageBox(hwnd_,
                           Widen(HotKeyDisplayName(pressed) + "\n\n" +
                                 StringCatalog::LoadMessage(entry.refusal)),
                           L"Vexaglyph", MB_OK | MB_ICONWARNING);
        return true;
    }

    void OnClick(int id) override {
        if (id == Id(PrefControl::lblGuardar))
            Save();
        else if (id == Id(PrefControl::lblLang) && context_.openLanguage)
            context_.openLanguage();
        else if (id == Id(PrefControl::lblCerrar))
            Close();
        else if (id == Id(PrefControl::cmdDefaults))
            ShowDefaultPreferences(*this);
    }

    // The one save. A failing write has been reported by the guard when it throws; the window
    // then stays open so that the user can try again.
    void Save() {
        if (!shown_) throw NothingSaved();
        const PreferencesValues v = PreferencesOf(*this);
        RegistryRunRegistration run;
        const std::string exe = ExecutablePath();
        const std::string failure =
            SavePreferences(context_.store, ReadPanel(), v, run, exe, ProgramFolder(exe));
        if (!failure.empty()) {
            ShowMessageBox(hwnd_, Widen(failure), L"Vexaglyph", MB_OK | MB_ICONWARNING);
            // The box's loop served every window: a close of the main window may have closed
            // this one meanwhile (Close does nothing then).
            if (!IsOpen()) return;
        }
        Close();
    }

    void OnTimer(UINT_PTR id) override {
        if (id != kTmrMouse) return;
        std::optional<PrefControl> under, focused;
        if (const std::optional<int> control = IdOf(WindowUnderCursor()))
            under = static_cast<PrefControl>(*control + 1);
        if (const std::optional<int> control = IdOf(GetFocus()))
            focused = static_cast<PrefControl>(*control + 1);
        std::string help = StringCatalog::LoadMessage(PreferencesHelpMessage(under, focused));
        // While the list is worked on, the entries that can match no program are named.
        const auto onList = [](std::optional<PrefControl> c) {
            return c == PrefControl::txtPrograms || c == PrefControl::txtProgramsTitle;
        };
        if (onList(under) || (!under && onList(focused)))
            if (std::string warning = UnmatchableProgramsWarning(Text(PrefControl::txtPrograms));
                !warning.empty())
                help = std::move(warning);
        SetLabelText(Ctl(Id(PrefControl::lblAyuda)), help);
    }

    // F4 (or Alt+Down, as in a combo box) in the programs box: a pick-list of the programs with
    // windows open now; the one chosen is added at the list's end.
    bool OnKey(UINT vk, int focusedId) override {
        if (HotKeyPressed(vk, focusedId)) return true;
        if (focusedId != Id(PrefControl::txtPrograms)) return false;
        if (vk != VK_F4 && !(vk == VK_DOWN && GetKeyState(VK_MENU) < 0)) return false;
        PickProgram();
        return true;
    }

    void PickProgram() {
        const HWND box = Ctl(Id(PrefControl::txtPrograms));
        const std::string list = Text(PrefControl::txtPrograms);
        const std::vector<std::string> names = PickablePrograms(
            context_.openPrograms ? context_.openPrograms() : std::vector<std::string>(), list,
            ExecutablePath());
        if (names.empty()) {
            MessageBeep(MB_OK);
            return;
        }
        const OwnedMenu menu(CreatePopupMenu());
        for (std::size_t i = 0; i < names.size(); ++i)
            AppendMenuW(menu.Get(), MF_STRING, i + 1, Widen(names[i]).c_str());
        RECT r;
        GetWindowRect(box, &r);
        // The menu runs a loop of its own, counted as every nested loop is.
        EnterModalLoop();
        const UINT chosen = static_cast<UINT>(TrackPopupMenu(
            menu.Get(), TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, r.left,
            r.bottom, 0, hwnd_, nullptr));
        LeaveModalLoop();
        if (chosen == 0 || chosen > names.size() || !IsOpen()) return;
        SetText(PrefControl::txtPrograms, WithProgramAdded(list, names[chosen - 1]));
        SetFocus(box);
        const int end = GetWindowTextLengthW(box);
        SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(end), static_cast<LPARAM>(end));
    }

    // The F12 box shows its default text whole.
    std::string_view FitSample(int id) const override {
        return id == Id(PrefControl::txtF12) ? std::string_view(kDefaultAutoText)
                                             : std::string_view();
    }

    // The F12 text is typed through the key-sequence notation; the programs are file names.
    // A hot key box takes keys, never typed or pasted text.
    bool AcceptsChar(int id, char32_t c) override {
        if (RoleOfBox(static_cast<PrefControl>(id + 1))) return false;
        return id == Id(PrefControl::txtPrograms) ? IsProgramListChar(c) : IsAutoTextChar(c);
    }
    std::u32string FilterPaste(int id, std::u32string_view text, std::size_t room) override {
        if (RoleOfBox(static_cast<PrefControl>(id + 1))) return {};
        return id == Id(PrefControl::txtPrograms) ? FilterProgramListPaste(text, room)
                                                  : FilterAutoTextPaste(text, room);
    }

    SecondaryWindowContext context_;
    HotKeys hot_;         // what the hot key boxes hold
    bool shown_ = false;  // the stored values are in the controls: a Save writes what was shown
};

}  // namespace

const FormLook& PreferencesLook() noexcept {
    return kLook;
}

void OpenPreferencesWindow(const SecondaryWindowContext& context) {
    RunModalForm<PreferencesWindow>(SecondaryWindow::Preferences, context.owner, "Preferences",
                                    context);
}

void ApplyPreferencesTexts() {
    const HWND open = OpenSecondaryWindow(SecondaryWindow::Preferences);
    if (!open) return;
    // The window's object, as every window of the program keeps it (window_base.h).
    auto* window = reinterpret_cast<WindowBase*>(GetWindowLongPtrW(open, GWLP_USERDATA));
    if (auto* preferences = dynamic_cast<PreferencesWindow*>(window))
        preferences->ApplyPreferencesTexts();
}

}  // namespace vx::win
