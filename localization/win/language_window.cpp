// frmLanguage: the 26 interface languages in two columns; accepting one makes it current, saves
// it and re-labels the open windows at once.
#include <array>
#include <string>

#include "form_window.h"
#include "language_rules.h"
#include "modal_window.h"
#include "resource_ids.h"
#include "language_window.h"
#include "string_catalog.h"

namespace vx::win {
namespace {

// Ids 0..25 are optIdioma(0..25); then the two glyph buttons.
constexpr int kLblOk = kLanguageCount;
constexpr int kLblCerrar = kLanguageCount + 1;
constexpr int kAcceptMessage = 84;  // "Accept"
constexpr int kCloseMessage = 143;  // "Close"

constexpr FontDef kOptionFont{"Arial", 975, true, false};
constexpr FontDef kOkGlyph{"Webdings", 3600, false, false};
constexpr FontDef kCloseGlyph{"Webdings", 3600, false, false};

constexpr std::array<FormControl, kLanguageCount + 2> MakeControls() {
    std::array<FormControl, kLanguageCount + 2> c{};
    for (int i = 0; i < kLanguageCount; ++i) {
        // Two columns of 13, 360 twips a row (LanguageOptionSlot).
        c[static_cast<std::size_t>(i)] = {
            i,
            "optIdioma",
            FormKind::Option,
            {i < 13 ? 240 : 2460, 240 + (i % 13) * 360, i < 13 ? 2160 : 2430, 330},
            "",
            kOptionFont,
            SymbolFont::None,
            0,
            0,
            false};
    }
    c[kLblOk] = {kLblOk, "lblOk",  FormKind::GlyphButton, {1500, 5280, 1020, 1020},
                 "a",    kOkGlyph, SymbolFont::Webdings,  IDI_GLYPH_ACCEPT,
                 0,      false};
    c[kLblCerrar] = {kLblCerrar, "lblCerrar", FormKind::GlyphButton, {2550, 5280, 1020, 1020},
                     "r",        kCloseGlyph, SymbolFont::Webdings,  IDI_GLYPH_CLOSE,
                     0,          false};
    return c;
}
constexpr auto kControls = MakeControls();
constexpr RectTwips kShaBotones[] = {{1260, 5160, 2550, 1260}};
constexpr RectTwips kFraIdiomas[] = {{120, 60, 4830, 4980}};

constexpr FormLook kLook{L"VexaglyphLanguage", 5070, 6540, kControls, kShaBotones, kFraIdiomas};

class LanguageWindow final : public FormWindow {
  public:
    explicit LanguageWindow(const SecondaryWindowContext& context)
        : FormWindow(context.instance, kLook), context_(context) {}

  private:
    void Load() override {
        for (const LanguageRow& row : LanguageTable()) {
            SetText(row.index, std::string(row.ownName));
            SetTooltip(row.index, std::string(row.tooltip));
        }
        // The glyphs say nothing to a screen reader: their names (and tooltips).
        SetTooltip(kLblOk, StringCatalog::LoadMessage(kAcceptMessage));
        SetTooltip(kLblCerrar, StringCatalog::LoadMessage(kCloseMessage));
        Select(StringCatalog::CurrentLanguage());
        SetInitialFocus(selected_);
    }

    // The option at `index` checked, the caption in that language; nothing else until accepted.
    void Select(int index) {
        selected_ = index;
        for (int i = 0; i < kLanguageCount; ++i) {
            SetChecked(i, i == index);
            // Tab enters the group at the checked option.
            const LONG_PTR style = GetWindowLongPtrW(Ctl(i), GWL_STYLE);
            SetWindowLongPtrW(Ctl(i), GWL_STYLE,
                              i == index ? style | WS_TABSTOP : style & ~LONG_PTR{WS_TABSTOP});
        }
        SetCaption(LanguageWindowCaption(index));
    }

    void Accept() {
        AcceptLanguage(context_.store, selected_);
        if (context_.relabelOwner) context_.relabelOwner();
        Close();
    }

    void OnClick(int id) override {
        if (id < kLanguageCount)
            Select(id);
        else if (id == kLblOk)
            Accept();
        else if (id == kLblCerrar)
            Close();
    }

    bool OnKey(UINT vk, int focused) override {
        if (vk == VK_RETURN) {
            Accept();
            return true;
        }
        if (focused < 0 || focused >= kLanguageCount) return false;
        if (vk != VK_LEFT && vk != VK_RIGHT && vk != VK_UP && vk != VK_DOWN) return false;
        Select(LanguageIndexAfterKey(focused, vk));
        SetFocusTo(selected_);
        return true;
    }

    SecondaryWindowContext context_;
    int selected_ = 0;
};

}  // namespace

const FormLook& LanguageLook() noexcept {
    return kLook;
}

void OpenLanguageWindow(const SecondaryWindowContext& context) {
    RunModalForm<LanguageWindow>(SecondaryWindow::Language, context.owner, "Idioma", context);
}

}  // namespace vx::win
