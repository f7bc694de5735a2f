// frmPreferencias: the program-wide preferences and the program's only save, which stores them
// together with the main window's current choices.
#include <string>

#include "form_window.h"
#include "modal_loops.h"
#include "modal_window.h"
#include "preferences_rules.h"
#include "resource_ids.h"
#include "run_registration.h"
#include "start_with_windows.h"
#include "preferences_window.h"
#include "string_catalog.h"

namespace vx::win {
namespace {

// The form's controls in PrefControl's order (without the window itself), which is also the tab
// order: the check boxes, the F12 box, then the glyph buttons left to right.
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
constexpr FormControl CheckBoxRow(PrefControl c, std::string_view name, int top) {
    return Row(c, name, FormKind::CheckBox, {180, top, 3300, 450}, kCheckFont);
}
constexpr FormControl GlyphRow(PrefControl c, std::string_view name, int left,
                               std::string_view glyph, FontDef font, SymbolFont symbol,
                               int picture) {
    FormControl row = Row(c, name, FormKind::GlyphButton, {left, 3330, 840, 780}, font);
    row.caption = glyph;
    row.symbol = symbol;
    row.glyphPicture = picture;
    return row;
}

constexpr FormControl kControls[] = {
    CheckBoxRow(PrefControl::chkWin, "chkWin", 120),
    CheckBoxRow(PrefControl::chkMini, "chkMini", 570),
    CheckBoxRow(PrefControl::chkCie, "chkCie", 1020),
    CheckBoxRow(PrefControl::chkAdver, "chkAdver", 1470),
    CheckBoxRow(PrefControl::chkOcultar, "chkOcultar", 1920),
    Row(PrefControl::txtTitle, "txtTitle", FormKind::Heading, {120, 2430, 3360, 345}, kNarrowFont),
    Row(PrefControl::txtF12, "txtF12", FormKind::TextBox, {120, 2790, 3360, 345}, kNarrowFont,
        static_cast<int>(kAutoTextLimit)),
    GlyphRow(PrefControl::lblGuardar, "lblGuardar", 420, "<", kSaveGlyph, SymbolFont::Wingdings,
             IDI_GLYPH_SAVE),
    GlyphRow(PrefControl::lblLang, "lblLang", 1380, "_", kLanguageGlyph, SymbolFont::Webdings,
             IDI_GLYPH_LANGUAGE),
    GlyphRow(PrefControl::lblCerrar, "lblCerrar", 2340, "r", kCloseGlyph, SymbolFont::Webdings,
             IDI_GLYPH_CLOSE),
    Row(PrefControl::lblAyuda, "lblAyuda", FormKind::HelpLabel, {240, 4380, 3120, 1440}, kHelpFont),
};
constexpr RectTwips kShaBotones[] = {{240, 3240, 3120, 960}};
constexpr RectTwips kFraOpc[] = {{120, 4290, 3360, 1605}};
constexpr UINT_PTR kTmrMouse = 1;

constexpr FormLook kLook{L"VexaglyphPreferencias", 3600, 6015, kControls, kShaBotones, kFraOpc};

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
    }

  private:
    void Load() override {
        ApplyPreferencesTexts();
        SetTimer(hwnd_, kTmrMouse, 100, nullptr);
        SetInitialFocus(Id(PrefControl::chkWin));
        ShowPreferences(ReadPreferences(context_.store), *this);
    }

    // PreferencesForm: the settings table's controls are this form's rows.
    bool Checked(PrefControl c) const override { return FormWindow::Checked(Id(c)); }
    void SetChecked(PrefControl c, bool checked) override {
        FormWindow::SetChecked(Id(c), checked);
    }
    std::string Text(PrefControl c) const override { return FormWindow::Text(Id(c)); }
    void SetText(PrefControl c, const std::string& text) override {
        FormWindow::SetText(Id(c), text);
    }

    void OnClick(int id) override {
        if (id == Id(PrefControl::lblGuardar))
            Save();
        else if (id == Id(PrefControl::lblLang) && context_.openLanguage)
            context_.openLanguage();
        else if (id == Id(PrefControl::lblCerrar))
            Close();
    }

    // The one save. A failing write has been reported by the guard when it throws; the window
    // then stays open so that the user can try again.
    void Save() {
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
        std::optional<PrefControl> under;
        if (const std::optional<int> control = IdOf(WindowUnderCursor()))
            under = static_cast<PrefControl>(*control + 1);
        SetLabelText(Ctl(Id(PrefControl::lblAyuda)),
                     StringCatalog::LoadMessage(PreferencesHoverMessage(under)));
    }

    bool AcceptsChar(int, char32_t c) override { return IsAutoTextChar(c); }
    std::u32string FilterPaste(int, std::u32string_view text, std::size_t room) override {
        return FilterAutoTextPaste(text, room);
    }

    SecondaryWindowContext context_;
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
