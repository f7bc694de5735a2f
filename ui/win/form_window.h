// A secondary window built from a table of controls: a fixed tool window on the shared
// background, its controls created, placed and given fonts from the table at the window's DPI,
// blue captions, glyph buttons (owner-drawn, focusable, hand cursor, pressed with Space/Enter,
// accessible name = tooltip), tooltips, typed-text filters on its text boxes, Esc = the close
// box. Each form derives from it and adds its load, its commands and its texts.
#pragma once

#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "modal_window.h"
#include "ui_types.h"
#include "window_base.h"
#include "window_kit.h"

namespace vx::win {

enum class FormKind {
    CheckBox,     // blue caption on the background, may wrap
    Option,       // option button of one group (the first of the group starts it)
    TextBox,      // white box, one line, typed input filtered
    Heading,      // read-only centred text on the background, not a tab stop
    GlyphButton,  // a symbol-font glyph acting as a button
    Label,        // blue caption
    HelpLabel,    // multi-line blue text inside a frame
    Button,       // a push button with a caption from the language texts
};

// The kinds whose caption takes an access key (a label's and a heading's moves to the box after
// them).
constexpr bool CarriesAccessKey(FormKind kind) noexcept {
    return kind == FormKind::CheckBox || kind == FormKind::Option || kind == FormKind::Label ||
           kind == FormKind::Heading || kind == FormKind::Button;
}

struct FormControl {
    int id;  // the form's own numbering: the row's index in its table
    std::string_view name;
    FormKind kind;
    RectTwips rect;            // in the client area
    std::string_view caption;  // fixed caption; the symbol-font character of a glyph button
    FontDef font;
    SymbolFont symbol;  // glyph buttons
    int glyphPicture;   // glyph buttons: the picture where the symbol font is missing
    int limit;          // text boxes: most characters; 0 for none
    bool border;        // text boxes: a sunken edge
};

// A heading whose text is wider than its box is drawn smaller, down to this share of its size.
inline constexpr int kHeadingMinPercent = 80;

struct FormLook {
    const wchar_t* className;
    int clientWidthTwips, clientHeightTwips;
    std::span<const FormControl> controls;
    std::span<const RectTwips> buttonFrames;  // shaBotones: rounded rectangles
    std::span<const RectTwips> groupFrames;   // frames drawn around groups
};

class FormWindow : public WindowBase {
  public:
    FormWindow(HINSTANCE instance, const FormLook& look);

    // Creates the window hidden, with its controls, centred; runs Load. Throws on failure (no
    // window is left then). The object does not belong to the window: whoever made it keeps it
    // at least as long as the window (RunModal's caller does), and the window lets go of it when
    // it is destroyed (Handle() is nullptr from then on).
    HWND Open(HWND owner, const std::string& caption);

  protected:
    // The form's load, after the controls exist and the window is centred.
    virtual void Load() {}
    virtual void OnClick(int /*id*/) {}
    virtual void OnTimer(UINT_PTR /*id*/) {}
    // Esc has closed the window already; Enter on a glyph button presses it. Other keys here.
    virtual bool OnKey(UINT /*vk*/, int /*focusedId*/) { return false; }
    // Typed characters and pastes of a text box: whether the character may go in, and what of a
    // paste goes in with `room` characters left.
    virtual bool AcceptsChar(int /*id*/, char32_t /*c*/) { return true; }
    virtual std::u32string FilterPaste(int /*id*/, std::u32string_view text, std::size_t room) {
        return std::u32string(text.substr(0, room));
    }
    // A text box got the focus.
    virtual void OnFocus(int /*id*/) {}
    // A text the box must show whole (its font is made smaller for it); "" for none.
    virtual std::string_view FitSample(int /*id*/) const { return {}; }

    // Closes the window, nothing more (the close box, Esc and the cross do this); nothing when it
    // is gone already. The owner is enabled again only when the modal helper disabled it.
    void Close();

    HWND Ctl(int id) const { return controls_[static_cast<std::size_t>(id)]; }
    std::optional<int> IdOf(HWND control) const;
    std::string Text(int id) const { return WindowText(Ctl(id)); }
    void SetText(int id, const std::string& text);
    bool Checked(int id) const;
    void SetChecked(int id, bool checked);
    // The tooltip; for a glyph button also its accessible name.
    void SetTooltip(int id, const std::string& text);
    void SetCaption(const std::string& text);
    void SetFocusTo(int id);
    // Marks the captions' access keys anew (after their texts changed).
    void ApplyAccessKeys();
    // The control that has the focus when the window is first activated.
    void SetInitialFocus(int id) { focus_ = Ctl(id); }

    FormLook look_;

  private:
    void OnCreate() override;
    void ApplyDpi(UINT dpi) override;
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    LRESULT OnControlMessage(int id, HWND box, UINT msg, WPARAM wp, LPARAM lp) override;
    void OnDestroyed() override;
    void Paint();
    bool HandleKey(UINT vk, HWND focus);
    void FitHeading(int id);
    void FitBox(int id);
    void FitText(int id, const std::wstring& text, int spare);

    std::vector<HWND> controls_;
    std::vector<OwnedFont> fonts_;
    Tooltips tooltips_;
    AccessKeyMarker accessKeys_;
};

// Opens a form of type `Form` (made from `args`) as the modal window `which` over `owner`, and
// returns when its window has closed. The form lives in this call, its window inside RunModal.
template <class Form, class... Args>
void RunModalForm(SecondaryWindow which, HWND owner, const std::string& caption, Args&&... args) {
    Form form(std::forward<Args>(args)...);
    RunModal(which, owner, [&](HWND o) { return form.Open(o, caption); });
}

}  // namespace vx::win
