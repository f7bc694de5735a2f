// frmPersonal: the editor of the personal alphabet, one box per letter A to Z; OK stores the 26
// texts and the next key typed in the personal mode uses them.
#include <array>
#include <string>

#include "form_window.h"
#include "modal_window.h"
#include "personal_rules.h"
#include "preferences_rules.h"
#include "resource_ids.h"
#include "personal_window.h"
#include "string_catalog.h"

namespace vx::win {
namespace {

// Ids 0..25 are the labels lblA..lblZ, 26..51 the boxes txtPers(0..25), then the two buttons:
// the boxes come in the tab order A, B, ... Z, then OK and the cross.
constexpr int kFirstBox = 26;
constexpr int kLblOk = 52;
constexpr int kLblCerrar = 53;
constexpr int kAcceptMessage = 84;  // "Accept"
constexpr int kCloseMessage = 143;  // "Close"

constexpr FontDef kLabelFont{"Arial", 975, true, false};
constexpr FontDef kBoxFont{"Courier New", 975, false, false};
constexpr FontDef kOkGlyph{"Webdings", 3600, false, true};
constexpr FontDef kCloseGlyph{"Webdings", 3600, false, false};

constexpr std::string_view kLetterCaptions[26] = {
    "A =", "B =", "C =", "D =", "E =", "F =", "G =", "H =", "I =", "J =", "K =", "L =", "M =",
    "N =", "O =", "P =", "Q =", "R =", "S =", "T =", "U =", "V =", "W =", "X =", "Y =", "Z ="};

constexpr std::array<FormControl, 54> MakeControls() {
    std::array<FormControl, 54> c{};
    for (int i = 0; i < 26; ++i) {
        // A to M on the left, N to Z on the right, 360 twips a row.
        const int column = i / 13, y = 240 + (i % 13) * 360;
        // A box shows its 25 characters whole (checked by the layout test).
        const int x = column == 0 ? 240 : 4005;
        c[static_cast<std::size_t>(i)] = {i,
                                          "lblLetter",
                                          FormKind::Label,
                                          {x, y + 30, 480, 270},
                                          kLetterCaptions[i],
                                          kLabelFont,
                                          SymbolFont::None,
                                          0,
                                          0,
                                          false};
        c[static_cast<std::size_t>(kFirstBox + i)] = {kFirstBox + i,
                                                      "txtPers",
                                                      FormKind::TextBox,
                                                      {x + 495, y, 3240, 300},
                                                      "",
                                                      kBoxFont,
                                                      SymbolFont::None,
                                                      0,
                                                      static_cast<int>(kPersonalTextLimit),
                                                      true};
    }
    c[kLblOk] = {kLblOk, "lblOk",  FormKind::GlyphButton, {2805, 5220, 1020, 1020},
                 "a",    kOkGlyph, SymbolFont::Webdings,  IDI_GLYPH_ACCEPT,
                 0,      false};
    c[kLblCerrar] = {kLblCerrar, "lblCerrar", FormKind::GlyphButton, {4080, 5220, 1020, 1020},
                     "r",        kCloseGlyph, SymbolFont::Webdings,  IDI_GLYPH_CLOSE,
                     0,          false};
    return c;
}
constexpr auto kControls = MakeControls();
constexpr RectTwips kShaBotones[] = {{2565, 5100, 2775, 1260}};
constexpr RectTwips kFraPersonal[] = {{120, 60, 7665, 4920}};

constexpr FormLook kLook{L"VexaglyphPersonal", 7905, 6555, kControls, kShaBotones, kFraPersonal};

class PersonalWindow final : public FormWindow {
  public:
    explicit PersonalWindow(const SecondaryWindowContext& context)
        : FormWindow(context.instance, kLook), context_(context) {}

  private:
    void Load() override {
        SetInitialFocus(kFirstBox);
        // The glyphs say nothing to a screen reader: their names (and tooltips).
        SetTooltip(kLblOk, StringCatalog::LoadMessage(kAcceptMessage));
        SetTooltip(kLblCerrar, StringCatalog::LoadMessage(kCloseMessage));
        TolerantReader stored(context_.store);
        const std::array<std::string, 26> texts = ReadPersonalTexts(stored);
        for (int i = 0; i < 26; ++i) SetText(kFirstBox + i, texts[static_cast<std::size_t>(i)]);
        shown_ = true;
        stored.ThrowFaults();
    }

    // OK: a failure stops at its letter, reported by the guard; the window stays open.
    void Save() {
        if (!shown_) throw NothingSaved();
        std::array<std::string, 26> texts;
        for (int i = 0; i < 26; ++i) texts[static_cast<std::size_t>(i)] = Text(kFirstBox + i);
        SavePersonalAlphabet(context_.store, texts, context_.personal);
        Close();
    }

    void OnClick(int id) override {
        if (id == kLblOk)
            Save();
        else if (id == kLblCerrar)
            Close();
    }

    bool OnKey(UINT vk, int) override {
        if (vk != VK_RETURN) return false;
        Save();
        return true;
    }

    // The whole text is selected, so that typing replaces it; after the click that gave the
    // focus has placed the caret.
    void OnFocus(int id) override { PostMessageW(Ctl(id), EM_SETSEL, 0, -1); }

    bool AcceptsChar(int, char32_t c) override { return IsAutoTextChar(c); }
    std::u32string FilterPaste(int, std::u32string_view text, std::size_t room) override {
        return FilterAutoTextPaste(text, room);
    }

    SecondaryWindowContext context_;
    bool shown_ = false;  // the stored texts are in the boxes: OK writes what was shown
};

}  // namespace

const FormLook& PersonalLook() noexcept {
    return kLook;
}

void OpenPersonalWindow(const SecondaryWindowContext& context) {
    RunModalForm<PersonalWindow>(SecondaryWindow::Personal, context.owner, "Personal", context);
}

}  // namespace vx::win
