// The window kit every window of the program draws on: DPI and twips, centring, fonts, the
// shared colours, glyph buttons (symbol-font glyph, or our picture where the font is missing),
// the hand cursor, tooltips and the hover help's pointer test.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui_types.h"
#include "win_util.h"

namespace vx::win {

COLORREF ToColor(Rgb c) noexcept;

// The DPI the window is shown at (GetDpiForWindow where the system has it, else the screen's).
UINT WindowDpi(HWND window) noexcept;
// The size of a window's icon at `dpi`: the small one (caption, taskbar) or the large one
// (Alt+Tab).
int WindowIconSize(bool small, UINT dpi) noexcept;
// The icon resource `id` at that size, drawn down from its best image; null when it is missing.
OwnedIcon LoadWindowIcon(HINSTANCE instance, int id, bool small, UINT dpi) noexcept;
// A picture of the resources (stored run-length encoded): a DIB section, or, should the system
// not make one of such a bitmap, a device bitmap, which draws the same. Null when missing.
HBITMAP LoadPicture(HINSTANCE instance, int id) noexcept;
RECT ScaleRect(const RectTwips& r, UINT dpi) noexcept;
// Centres the window on the screen by the twips rule. Throws AppError(kErrWindowPlacement).
void CentreWindow(HWND window, UINT dpi);
// Sets the window's size so that its client area is `width` x `height` twips at `dpi`.
void SizeClientArea(HWND window, int widthTwips, int heightTwips, UINT dpi);

bool FontInstalled(const wchar_t* face);
OwnedFont MakeFont(const FontDef& def, bool symbol, UINT dpi);
bool SymbolFontInstalled(SymbolFont font);  // looked up once per run

// The glyph buttons' hand cursor: ours, or the system's when ours is missing. Lives for the run.
HCURSOR HandCursor(HINSTANCE instance);

// A glyph: the symbol-font character where the font exists, else the picture standing for it,
// as tall as the glyph would be. `offset` shifts it (a pressed button), `disabled` greys it.
struct GlyphLook {
    std::string_view glyph;
    int picture;  // icon resource id
    const FontDef* font;
    SymbolFont symbol;
};
void DrawGlyph(HDC dc, const RECT& r, const GlyphLook& look, HFONT font, HINSTANCE instance,
               UINT dpi, bool disabled, int offset);

// An owner-drawn glyph button on the window's background: the glyph, pressed and disabled
// states, and a focus cue when it has the keyboard focus.
void DrawGlyphButton(const DRAWITEMSTRUCT& di, const GlyphLook& look, HFONT font,
                     HINSTANCE instance, UINT dpi, HBRUSH background);

// shaBotones: a rounded rectangle with a 3-pixel border around a row of glyph buttons.
void DrawButtonFrame(HDC dc, const RECT& r, UINT dpi);
// A frame (fraInfo, fraOpc, ...): an etched line around a group.
void DrawGroupFrame(HDC dc, RECT r);

// The label text of a hover help tick: rewritten only when it changes (no flicker).
void SetLabelText(HWND label, const std::string& text);
// The window under the pointer, or nullptr.
HWND WindowUnderCursor() noexcept;

std::string WindowText(HWND window);

// Tooltips of a window's controls. A glyph's tooltip is also its accessible name (window text).
// Marks the access keys of controls' captions (access_keys.h) and remembers what it marked, so
// that marking again after some texts changed (a language switch) starts from the plain texts.
class AccessKeyMarker {
  public:
    // `controls` in the window's tab order.
    void Mark(const std::vector<HWND>& controls);

  private:
    struct Marked {
        HWND control;
        std::string marked, plain;
    };
    std::vector<Marked> marked_;
};

class Tooltips {
  public:
    void Create(HWND owner, HINSTANCE instance);
    void Add(HWND control, const std::wstring& text);
    void Update(HWND control, const std::wstring& text);
    // A tool that is an area of the owner rather than a control.
    void AddArea(UINT_PTR id, const RECT& area, const std::wstring& text);
    void MoveArea(UINT_PTR id, const RECT& area);
    HWND Handle() const noexcept { return tip_; }

  private:
    HWND owner_ = nullptr;
    HWND tip_ = nullptr;  // destroyed with its owner
};

}  // namespace vx::win

namespace vx::win {

// The clipboard's text as a paste into `box` would see it ("" when there is none), and the room
// a paste has in a box of `limit` characters (the selection is replaced).
std::u32string ClipboardTextForPaste(HWND box);
std::size_t PasteRoom(HWND box, std::size_t limit);
// What a box whose typed input is filtered does with a message: a paste (Ctrl+V, Shift+Insert,
// WM_PASTE) is filtered like typing; a typed character is tested; the edit shortcuts that insert
// nothing (Ctrl+C, Ctrl+X, Ctrl+Z, Ctrl+A) and everything else go on as usual.
enum class BoxInput { Pass, Paste, TypedChar };
BoxInput ClassifyBoxInput(UINT msg, WPARAM wp) noexcept;
// Replaces the selection of an edit box with `text`, as typing would (undoable).
void ReplaceSelection(HWND box, std::u32string_view text);
// The filtering of such a box's input, for its subclass: a paste goes in as `filterPaste` makes
// it (typed input too), within `limit` characters; a typed character `accepts` refuses is dropped.
// True when the message has been dealt with here; false when it goes on to the box.
bool FilterBoxInput(
    HWND box, UINT msg, WPARAM wp, std::size_t limit, const std::function<bool(char32_t)>& accepts,
    const std::function<std::u32string(std::u32string_view, std::size_t)>& filterPaste);

}  // namespace vx::win
