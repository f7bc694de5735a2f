// frmPreferencias: the program-wide preferences and the program's only save, which stores them
// together with the main window's current choices.
#include <string>

#include "form_window.h"
#include "modal_window.h"
#include "preferences_rules.h"
#include "resource_ids.h"
#include "run_registration.h"
#include "start_with_windows.h"
#include "secondary_windows.h"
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

constexpr FormControl kControls[] = {
    {Id(PrefControl::chkWin),
     "chkWin",
     FormKind::CheckBox,
     {180, 120, 3300, 450},
     "",
     kCheckFont,
     SymbolFont::None,
     0,
     0,
     false},
    {Id(PrefControl::chkMini),
     "chkMini",
     FormKind::CheckBox,
     {180, 570, 3300, 450},
     "",
     kCheckFont,
     SymbolFont::None,
     0,
     0,
     false},
    {Id(PrefControl::chkCie),
     "chkCie",
     FormKind::CheckBox,
     {180, 1020, 3300, 450},
     "",
     kCheckFont,
     SymbolFont::None,
     0,
     0,
     false},
    {Id(PrefControl::chkAdver),
     "chkAdver",
     FormKind::CheckBox,
     {180, 1470, 3300, 450},
     "",
     kCheckFont,
     SymbolFont::None,
     0,
     0,
     false},
    {Id(PrefControl::chkOcultar),
     "chkOcultar",
     FormKind::CheckBox,
     {180, 1920, 3300, 450},
     "",
     kCheckFont,
     SymbolFont::None,
     0,
     0,
     false},
    {Id(PrefControl::txtTitle),
     "txtTitle",
     FormKind::Heading,
     {120, 2430, 3360, 345},
     "",
     kNarrowFont,
     SymbolFont::None,
     0,
     0,
     false},
    {Id(PrefControl::txtF12),
     "txtF12",
     FormKind::TextBox,
     {120, 2790, 3360, 345},
     "",
     kNarrowFont,
     SymbolFont::None,
     0,
     static_cast<int>(kAutoTextLimit),
     false},
    {Id(PrefControl::lblGuardar),
     "lblGuardar",
     FormKind::GlyphButton,
     {420, 3330, 840, 780},
     "<",
     kSaveGlyph,
     SymbolFont::Wingdings,
     IDI_GLYPH_SAVE,
     0,
     false},
    {Id(PrefControl::lblLang),
     "lblLang",
     FormKind::GlyphButton,
     {1380, 3330, 840, 780},
     "_",
     kLanguageGlyph,
     SymbolFont::Webdings,
     IDI_GLYPH_LANGUAGE,
     0,
     false},
    {Id(PrefControl::lblCerrar),
     "lblCerrar",
     FormKind::GlyphButton,
     {2340, 3330, 840, 780},
     "r",
     kCloseGlyph,
     SymbolFont::Webdings,
     IDI_GLYPH_CLOSE,
     0,
     false},
    {Id(PrefControl::lblAyuda),
     "lblAyuda",
     FormKind::HelpLabel,
     {240, 4380, 3120, 1440},
     "",
     kHelpFont,
     SymbolFont::None,
     0,
     0,
     false},
};
constexpr RectTwips kShaBotones[] = {{240, 3240, 3120, 960}};
constexpr RectTwips kFraOpc[] = {{120, 4290, 3360, 1605}};
constexpr UINT_PTR kTmrMouse = 1;

constexpr FormLook kLook{L"VexaglyphPreferencias", 3600, 6015, kControls, kShaBotones, kFraOpc};

class PreferencesWindow final : public FormWindow {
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
                SetText(Id(step.control), text);
        }
    }

  private:
    void Load() override {
        ApplyPreferencesTexts();
        SetTimer(hwnd_, kTmrMouse, 100, nullptr);
        SetInitialFocus(Id(PrefControl::chkWin));
        const PreferencesValues v = ReadPreferences(context_.store);
        SetChecked(Id(PrefControl::chkWin), v.startWin != 0);
        SetChecked(Id(PrefControl::chkMini), v.startMinimized != 0);
        SetChecked(Id(PrefControl::chkCie), v.noClose != 0);
        SetChecked(Id(PrefControl::chkAdver), v.askClose != 0);
        SetChecked(Id(PrefControl::chkOcultar), v.hideWin != 0);
        SetText(Id(PrefControl::txtF12), v.f12);
    }

    void OnClick(int id) override {
        if (id == Id(PrefControl::lblGuardar))
            Save();
        else if (id == Id(PrefControl::lblLang))
            OpenLanguageWindow(context_);
        else if (id == Id(PrefControl::lblCerrar))
            Close();
    }

    // The one save. A failing write has been reported by the guard when it throws; the window
    // then stays open so that the user can try again.
    void Save() {
        PreferencesValues v;
        v.startWin = Checked(Id(PrefControl::chkWin)) ? 1 : 0;
        v.startMinimized = Checked(Id(PrefControl::chkMini)) ? 1 : 0;
        v.noClose = Checked(Id(PrefControl::chkCie)) ? 1 : 0;
        v.askClose = Checked(Id(PrefControl::chkAdver)) ? 1 : 0;
        v.hideWin = Checked(Id(PrefControl::chkOcultar)) ? 1 : 0;
        v.f12 = Text(Id(PrefControl::txtF12));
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
    // The form lives here, the window inside RunModal: it is gone when RunModal returns.
    PreferencesWindow form(context);
    RunModal(SecondaryWindow::Preferences, context.owner,
             [&](HWND owner) { return form.Open(owner, "Preferences"); });
}

void ApplyPreferencesTexts() {
    const HWND open = OpenSecondaryWindow(SecondaryWindow::Preferences);
    if (!open) return;
    auto* form = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(open, GWLP_USERDATA));
    if (auto* preferences = dynamic_cast<PreferencesWindow*>(form))
        preferences->ApplyPreferencesTexts();
}

}  // namespace vx::win
