#include "form_window.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <utility>

#include "access_keys.h"
#include "app_error.h"
#include "error_box.h"
#include "modal_window.h"

namespace vx::win {

FormWindow::FormWindow(HINSTANCE instance, const FormLook& look)
    : WindowBase(instance), look_(look) {}

HWND FormWindow::Open(HWND owner, const std::string& caption) {
    // A fixed tool window with a close box only; owned, so it has no taskbar button.
    const HWND hwnd = Create({look_.className, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
                              WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT},
                             Widen(caption), owner);
    // The focus cue shows from the start: these windows are often worked with the keyboard.
    SendMessageW(hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    // A failing load still leaves a window to close.
    Guarded(hwnd, [&] {
        CentreWindow(hwnd, dpi_);
        Load();
        ApplyAccessKeys();
    });
    return hwnd;
}

void FormWindow::OnCreate() {
    controls_.assign(look_.controls.size(), nullptr);
    fonts_.resize(look_.controls.size());
    bool groupOpen = false;
    for (const FormControl& c : look_.controls) {
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD exStyle = 0;
        const wchar_t* cls = L"BUTTON";
        std::wstring caption = Widen(c.caption);
        switch (c.kind) {
            case FormKind::CheckBox:
                style |= BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP | WS_GROUP;
                break;
            case FormKind::Option:
                style |=
                    BS_AUTORADIOBUTTON | BS_MULTILINE | (groupOpen ? 0 : WS_GROUP | WS_TABSTOP);
                break;
            case FormKind::TextBox:
                cls = L"EDIT";
                style |= ES_AUTOHSCROLL | ES_LEFT | WS_TABSTOP | WS_GROUP;
                exStyle = c.border ? WS_EX_CLIENTEDGE : 0;
                break;
            case FormKind::Heading:
                // A static text: it carries the access key of the box after it.
                cls = L"STATIC";
                style |= SS_CENTER | SS_ENDELLIPSIS | WS_GROUP;
                break;
            case FormKind::GlyphButton:
                style |= BS_OWNERDRAW | WS_TABSTOP | WS_GROUP;
                caption.clear();  // the accessible name comes with the tooltip
                break;
            case FormKind::Button:
                style |= BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP | WS_GROUP;
                break;
            case FormKind::Label:  // carries the access key of the box after it
                cls = L"STATIC";
                style |= SS_LEFT;
                break;
            case FormKind::HelpLabel:
                cls = L"STATIC";
                style |= SS_LEFT | SS_NOPREFIX;
                break;
        }
        groupOpen = c.kind == FormKind::Option;
        const HWND h = CreateWindowExW(exStyle, cls, caption.c_str(), style, 0, 0, 10, 10, hwnd_,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + c.id)),
                                       instance_, nullptr);
        if (!h)
            throw AppError(kErrWindowPlacement,
                           "The control " + std::string(c.name) + " could not be created.");
        controls_[static_cast<std::size_t>(c.id)] = h;
        // Captions in blue on the window's colour: the visual styles would ignore both.
        if (c.kind == FormKind::CheckBox || c.kind == FormKind::Option) SetWindowTheme(h, L"", L"");
        if (c.kind == FormKind::TextBox) {
            if (c.limit > 0) SendMessageW(h, EM_LIMITTEXT, static_cast<WPARAM>(c.limit), 0);
            SubclassControl(h, c.id);
        }
    }
    tooltips_.Create(hwnd_, instance_);
    for (const FormControl& c : look_.controls)
        if (c.kind != FormKind::Label && c.kind != FormKind::HelpLabel)
            tooltips_.Add(Ctl(c.id), L"");
}

// Everything measured in twips follows the window's DPI: the size, the places and the fonts.
void FormWindow::ApplyDpi(UINT dpi) {
    dpi_ = dpi;
    SizeClientArea(hwnd_, look_.clientWidthTwips, look_.clientHeightTwips, dpi);
    for (const FormControl& c : look_.controls) {
        const RECT r = ScaleRect(c.rect, dpi);
        SetWindowPos(Ctl(c.id), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        const bool symbol = c.kind == FormKind::GlyphButton;
        auto& font = fonts_[static_cast<std::size_t>(c.id)];
        font = MakeFont(c.font, symbol, dpi);
        if (!symbol)
            SendMessageW(Ctl(c.id), WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
        if (c.kind == FormKind::Heading) FitHeading(c.id);
        if (c.kind == FormKind::TextBox && !FitSample(c.id).empty()) FitBox(c.id);
    }
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void FormWindow::Paint() {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(hwnd_, &ps);
    for (const RectTwips& r : look_.buttonFrames) DrawButtonFrame(dc, ScaleRect(r, dpi_), dpi_);
    for (const RectTwips& r : look_.groupFrames) DrawGroupFrame(dc, ScaleRect(r, dpi_));
    EndPaint(hwnd_, &ps);
}

void FormWindow::Close() {
    if (!hwnd_) return;
    // The owner gets the activation back before this window goes.
    GiveBackOwner(hwnd_);
    DestroyWindow(hwnd_);
}

std::optional<int> FormWindow::IdOf(HWND control) const {
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i] == control && control) return static_cast<int>(i);
    return std::nullopt;
}

void FormWindow::SetText(int id, const std::string& text) {
    SetWindowTextW(Ctl(id), Widen(text).c_str());
    if (look_.controls[static_cast<std::size_t>(id)].kind == FormKind::Heading) FitHeading(id);
}

// A heading stays on its one line: where its font is wider than designed (a substitute for a
// narrow face), it is drawn smaller, down to kHeadingMinPercent of its size.
void FormWindow::FitHeading(int id) {
    FitText(id, Widen(WithoutAccessKey(Text(id))), 4);
}

// A box shows its sample whole (the F12 box its default text): its font is made smaller as a
// heading's is when the window's font is wider than the one it was drawn for.
void FormWindow::FitBox(int id) {
    const int margins = static_cast<int>(LOWORD(SendMessageW(Ctl(id), EM_GETMARGINS, 0, 0)) +
                                         HIWORD(SendMessageW(Ctl(id), EM_GETMARGINS, 0, 0)));
    FitText(id, Widen(FitSample(id)), margins + 4);
}

void FormWindow::FitText(int id, const std::wstring& text, int spare) {
    const FormControl& c = look_.controls[static_cast<std::size_t>(id)];
    RECT box;
    GetClientRect(Ctl(id), &box);
    const WindowDC dc(Ctl(id));
    for (int percent = 100; percent >= kHeadingMinPercent; percent -= 5) {
        FontDef def = c.font;
        def.centipoints = c.font.centipoints * percent / 100;
        OwnedFont font = MakeFont(def, false, dpi_);
        const HGDIOBJ old = SelectObject(dc.Get(), font.Get());
        SIZE size{};
        GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc.Get(), old);
        if (size.cx <= box.right - box.left - spare || percent - 5 < kHeadingMinPercent) {
            SendMessageW(Ctl(id), WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
            fonts_[static_cast<std::size_t>(id)] = std::move(font);
            return;
        }
    }
}

bool FormWindow::Checked(int id) const {
    return SendMessageW(Ctl(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void FormWindow::SetChecked(int id, bool checked) {
    SendMessageW(Ctl(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void FormWindow::SetTooltip(int id, const std::string& text) {
    const std::wstring wide = Widen(text);
    // A glyph says nothing to a screen reader: its window text is its tooltip.
    if (look_.controls[static_cast<std::size_t>(id)].kind == FormKind::GlyphButton)
        SetWindowTextW(Ctl(id), wide.c_str());
    tooltips_.Update(Ctl(id), wide);
}

void FormWindow::SetCaption(const std::string& text) {
    SetWindowTextW(hwnd_, Widen(text).c_str());
}

// Every caption of a check box, an option or a label (the access key of the box after it) gets
// an access key unique in the window, chosen from the language shown.
void FormWindow::ApplyAccessKeys() {
    std::vector<HWND> labelled;
    for (const FormControl& c : look_.controls)
        if (CarriesAccessKey(c.kind)) labelled.push_back(Ctl(c.id));
    accessKeys_.Mark(labelled);
}

void FormWindow::SetFocusTo(int id) {
    SetFocus(Ctl(id));
}

bool FormWindow::HandleKey(UINT vk, HWND focus) {
    if (vk == VK_ESCAPE) {
        Close();
        return true;
    }
    const std::optional<int> id = IdOf(focus);
    if (vk == VK_RETURN && id &&
        (look_.controls[static_cast<std::size_t>(*id)].kind == FormKind::GlyphButton ||
         look_.controls[static_cast<std::size_t>(*id)].kind == FormKind::Button)) {
        OnClick(*id);
        return true;
    }
    return OnKey(vk, id.value_or(-1));
}

// The window has let go of the form; its maker deletes it.
void FormWindow::OnDestroyed() {
    controls_.assign(controls_.size(), nullptr);
}

LRESULT FormWindow::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_CTLCOLORSTATIC: {
            const HDC dc = reinterpret_cast<HDC>(wp);
            const LRESULT brush = CaptionColours(dc);
            const std::optional<int> id = IdOf(reinterpret_cast<HWND>(lp));
            if (id && look_.controls[static_cast<std::size_t>(*id)].kind == FormKind::Heading)
                SetTextColor(dc, RGB(0, 0, 0));
            return brush;
        }
        case WM_DRAWITEM: {
            const auto& di = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            const std::optional<int> id = IdOf(di.hwndItem);
            if (!id) return FALSE;
            const FormControl& c = look_.controls[static_cast<std::size_t>(*id)];
            DrawGlyphButton(di, GlyphLook{c.caption, c.glyphPicture, &c.font, c.symbol},
                            fonts_[static_cast<std::size_t>(*id)].Get(), instance_, dpi_,
                            background_.Get());
            return TRUE;
        }
        case WM_SETCURSOR: {
            const std::optional<int> id = IdOf(reinterpret_cast<HWND>(wp));
            if (id && look_.controls[static_cast<std::size_t>(*id)].kind == FormKind::GlyphButton) {
                SetCursor(HandCursor(instance_));
                return TRUE;
            }
            return DefWindowProcW(hwnd_, msg, wp, lp);
        }
        case WM_COMMAND: {
            const int id = LOWORD(wp) - 100;
            if (id < 0 || id >= static_cast<int>(controls_.size())) return 0;
            const FormKind kind = look_.controls[static_cast<std::size_t>(id)].kind;
            if (HIWORD(wp) == BN_CLICKED &&
                (kind == FormKind::GlyphButton || kind == FormKind::Option ||
                 kind == FormKind::CheckBox || kind == FormKind::Button))
                OnClick(id);
            else if (HIWORD(wp) == EN_SETFOCUS && kind == FormKind::TextBox)
                OnFocus(id);
            return 0;
        }
        case WM_TIMER:
            OnTimer(wp);
            return 0;
        case kModalKeyMessage:
            return HandleKey(static_cast<UINT>(wp), reinterpret_cast<HWND>(lp)) ? TRUE : FALSE;
        case WM_CLOSE:
            Close();
            return 0;
        default:
            return BaseMessage(msg, wp, lp);
    }
}

LRESULT FormWindow::OnControlMessage(int id, HWND box, UINT msg, WPARAM wp, LPARAM lp) {
    const auto limit = static_cast<std::size_t>(look_.controls[static_cast<std::size_t>(id)].limit);
    if (FilterBoxInput(
            box, msg, wp, limit, [&](char32_t c) { return AcceptsChar(id, c); },
            [&](std::u32string_view text, std::size_t room) {
                return FilterPaste(id, text, room);
            }))
        return 0;
    return DefSubclassProc(box, msg, wp, lp);
}

}  // namespace vx::win
