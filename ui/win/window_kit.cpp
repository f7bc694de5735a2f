#include "window_kit.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <iterator>
#include <string_view>

#include "access_keys.h"
#include "app_error.h"
#include "clipboard.h"
#include "resource_ids.h"

namespace vx::win {

COLORREF ToColor(Rgb c) noexcept {
    return RGB(c.r, c.g, c.b);
}

namespace {

UINT ScreenDpi() noexcept {
    const WindowDC screen(nullptr);
    const int dpi = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

}  // namespace

// GetDpiForWindow exists from Windows 10 1607 on; older systems scale with the screen's DPI.
UINT WindowDpi(HWND window) noexcept {
    using Fn = UINT(WINAPI*)(HWND);
    static const Fn getDpi = [] {
        const FARPROC p = GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
        return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(p));
    }();
    if (getDpi && window) {
        if (const UINT dpi = getDpi(window); dpi != 0) return dpi;
    }
    return ScreenDpi();
}

// A window on a monitor of another DPI than the system's wants its icons at that DPI, not at the
// sizes GetSystemMetrics gives (the system's). GetSystemMetricsForDpi exists from Windows 10
// 1607 on; before it every window is at the system's DPI, and the system's size is scaled.
int WindowIconSize(bool small, UINT dpi) noexcept {
    using Fn = int(WINAPI*)(int, UINT);
    static const Fn metricsForDpi = [] {
        const FARPROC p = GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi");
        return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(p));
    }();
    const int metric = small ? SM_CXSMICON : SM_CXICON;
    if (metricsForDpi) {
        if (const int size = metricsForDpi(metric, dpi); size > 0) return size;
    }
    const int size = GetSystemMetrics(metric);
    return MulDiv(size > 0 ? size : (small ? 16 : 32), static_cast<int>(dpi),
                  static_cast<int>(ScreenDpi()));
}

// Drawn down from a larger image where comctl32 can (its version 6, which the manifest asks
// for; an executable without it has only LoadImageW, which may stretch a smaller image).
OwnedIcon LoadWindowIcon(HINSTANCE instance, int id, bool small, UINT dpi) noexcept {
    using Fn = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
    static const Fn scaleDown = [] {
        const HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
        const FARPROC p = comctl ? GetProcAddress(comctl, "LoadIconWithScaleDown") : nullptr;
        return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(p));
    }();
    const int size = WindowIconSize(small, dpi);
    HICON icon = nullptr;
    if (!scaleDown || FAILED(scaleDown(instance, MAKEINTRESOURCEW(id), size, size, &icon)))
        icon = static_cast<HICON>(
            LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    return OwnedIcon(icon);
}

RECT ScaleRect(const RectTwips& r, UINT dpi) noexcept {
    const int x = TwipsToPixels(r.x, dpi), y = TwipsToPixels(r.y, dpi);
    return {x, y, x + TwipsToPixels(r.width, dpi), y + TwipsToPixels(r.height, dpi)};
}

// Centred on the monitor the window (or its owner) is on, and kept inside that monitor's work
// area, never under the taskbar: MONITORINFO::rcWork, "the work area rectangle of the display
// monitor" (https://learn.microsoft.com/en-us/windows/win32/api/winuser/ns-winuser-monitorinfo).
void CentreWindow(HWND window, UINT dpi) {
    RECT wr;
    if (!GetWindowRect(window, &wr))
        throw AppError(kErrWindowPlacement, "The window's size could not be read.");
    const HWND owner = GetWindow(window, GW_OWNER);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    PixelBounds monitor{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    PixelBounds work = monitor;
    if (GetMonitorInfoW(MonitorFromWindow(owner && IsWindowVisible(owner) ? owner : window,
                                          MONITOR_DEFAULTTOPRIMARY),
                        &info)) {
        monitor = {info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right,
                   info.rcMonitor.bottom};
        work = {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
    }
    const PixelRect r =
        PlacementInWorkArea(monitor, work, wr.right - wr.left, wr.bottom - wr.top, dpi);
    if (!SetWindowPos(window, nullptr, r.left, r.top, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE))
        throw AppError(kErrWindowPlacement, "The window could not be centred.");
}

void SizeClientArea(HWND window, int widthTwips, int heightTwips, UINT dpi) {
    RECT r{0, 0, TwipsToPixels(widthTwips, dpi), TwipsToPixels(heightTwips, dpi)};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {
int CALLBACK FoundFontFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}
}  // namespace

bool FontInstalled(const wchar_t* face) {
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    const WindowDC dc(nullptr);
    EnumFontFamiliesExW(dc.Get(), &lf, FoundFontFamily, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

bool SymbolFontInstalled(SymbolFont font) {
    static const bool webdings = FontInstalled(L"Webdings");
    static const bool wingdings = FontInstalled(L"Wingdings");
    switch (font) {
        case SymbolFont::Webdings:
            return webdings;
        case SymbolFont::Wingdings:
            return wingdings;
        case SymbolFont::None:
            break;
    }
    return false;
}

namespace {
// The faces whose characters are all as wide as each other. The pitch is asked for with the face:
// where the face is missing, the substitute must be of the same kind, or a box sized for a
// number of characters and columns of text lined up with blanks no longer hold.
constexpr std::string_view kFixedPitchFaces[] = {"Courier New"};
}  // namespace

OwnedFont MakeFont(const FontDef& def, bool symbol, UINT dpi) {
    const std::wstring face = Widen(def.face);
    const bool fixed = std::find(std::begin(kFixedPitchFaces), std::end(kFixedPitchFaces),
                                 def.face) != std::end(kFixedPitchFaces);
    return OwnedFont(CreateFontW(-MulDiv(def.centipoints, static_cast<int>(dpi), 7200), 0, 0, 0,
                                 def.bold ? FW_BOLD : FW_NORMAL, def.italic, FALSE, FALSE,
                                 symbol ? SYMBOL_CHARSET : DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                 fixed ? FIXED_PITCH | FF_MODERN : DEFAULT_PITCH, face.c_str()));
}

// CreateDIBSection takes no compressed bitmap (BITMAPINFOHEADER, biCompression:
// https://learn.microsoft.com/en-us/windows/win32/api/wingdi/ns-wingdi-bitmapinfoheader);
// LoadImage without LR_CREATEDIBSECTION decodes it into a compatible bitmap.
HBITMAP LoadPicture(HINSTANCE instance, int id) noexcept {
    if (const HANDLE dib =
            LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION))
        return static_cast<HBITMAP>(dib);
    return static_cast<HBITMAP>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
}

HCURSOR HandCursor(HINSTANCE instance) {
    // Loaded once and kept for the run: every glyph button of every window shows it.
    static const HCURSOR hand = [instance] {
        const auto own = static_cast<HCURSOR>(LoadImageW(
            instance, MAKEINTRESOURCEW(IDC_HAND_CURSOR), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
        return own ? own : LoadCursorW(nullptr, IDC_HAND);
    }();
    return hand;
}

namespace {

// A disabled picture: its grey shades, faded toward the background it stands on.
void DrawIconGreyed(HDC dc, HICON icon, int x, int y, int size, COLORREF background) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = size;
    bi.bmiHeader.biHeight = -size;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    OwnedBitmap dib(CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib || !bits) return;
    const HDC mem = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(mem, dib.Get());
    const RECT all{0, 0, size, size};
    OwnedBrush fill(CreateSolidBrush(background));
    FillRect(mem, &all, fill.Get());
    DrawIconEx(mem, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    GdiFlush();
    auto* pixel = static_cast<std::uint8_t*>(bits);  // blue, green, red, unused
    const int bgGrey =
        (GetRValue(background) * 30 + GetGValue(background) * 59 + GetBValue(background) * 11) /
        100;
    for (int i = 0; i < size * size; ++i, pixel += 4) {
        const int grey = (pixel[2] * 30 + pixel[1] * 59 + pixel[0] * 11) / 100;
        const auto faded = static_cast<std::uint8_t>((grey + 2 * bgGrey) / 3);
        pixel[0] = pixel[1] = pixel[2] = faded;
    }
    BitBlt(dc, x, y, size, size, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
}

}  // namespace

void DrawGlyph(HDC dc, const RECT& r, const GlyphLook& look, HFONT font, HINSTANCE instance,
               UINT dpi, bool disabled, int offset) {
    if (SymbolFontInstalled(look.symbol)) {
        const HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : ToColor(kBlueText));
        RECT t = r;
        OffsetRect(&t, offset, offset);
        const std::wstring text = Widen(look.glyph);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &t,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        return;
    }
    // The picture is as tall as the glyph would be: the font's size in points at this DPI.
    int size = MulDiv(look.font->centipoints, static_cast<int>(dpi), 7200) * 4 / 3;
    // ...but never larger than the button it stands in.
    size = std::min<int>(size, std::min(r.right - r.left, r.bottom - r.top));
    OwnedIcon icon(static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(look.picture), IMAGE_ICON, size, size, 0)));
    if (!icon) return;
    const int x = (r.left + r.right - size) / 2 + offset,
              y = (r.top + r.bottom - size) / 2 + offset;
    if (disabled)
        DrawIconGreyed(dc, icon.Get(), x, y, size, GetBkColor(dc));
    else
        DrawIconEx(dc, x, y, icon.Get(), size, size, 0, nullptr, DI_NORMAL);
}

void DrawGlyphButton(const DRAWITEMSTRUCT& di, const GlyphLook& look, HFONT font,
                     HINSTANCE instance, UINT dpi, HBRUSH background) {
    const bool pressed = (di.itemState & ODS_SELECTED) != 0;
    const bool disabled = (di.itemState & ODS_DISABLED) != 0;
    RECT r = di.rcItem;
    FillRect(di.hDC, &r, background);  // a label: the window shows through
    SetBkColor(di.hDC, ToColor(kBackground));
    DrawGlyph(di.hDC, r, look, font, instance, dpi, disabled,
              pressed ? MulDiv(1, static_cast<int>(dpi), 96) : 0);
    if (di.itemState & ODS_FOCUS) {
        const int inset = MulDiv(2, static_cast<int>(dpi), 96);
        InflateRect(&r, -inset, -inset);
        DrawFocusRect(di.hDC, &r);
    }
}

void DrawButtonFrame(HDC dc, const RECT& r, UINT dpi) {
    const int border = MulDiv(kShaBotonesBorderPixels, static_cast<int>(dpi), 96);
    const HPEN pen = CreatePen(PS_INSIDEFRAME, border, ToColor(kFrameLine));
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const int round = MulDiv(24, static_cast<int>(dpi), 96);
    RoundRect(dc, r.left, r.top, r.right, r.bottom, round, round);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void DrawGroupFrame(HDC dc, RECT r) {
    DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
}

void AccessKeyMarker::Mark(const std::vector<HWND>& controls) {
    std::vector<std::string> plain;
    for (HWND control : controls) {
        std::string text = WindowText(control);
        for (const Marked& m : marked_)
            if (m.control == control && m.marked == text) text = m.plain;
        plain.push_back(std::move(text));
    }
    const std::vector<std::string> marked = WithAccessKeys(plain);
    marked_.clear();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        SetWindowTextW(controls[i], Widen(marked[i]).c_str());
        marked_.push_back({controls[i], marked[i], plain[i]});
    }
}

std::string WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

void SetLabelText(HWND label, const std::string& text) {
    if (WindowText(label) != text) SetWindowTextW(label, Widen(text).c_str());
}

HWND WindowUnderCursor() noexcept {
    POINT pt;
    return GetCursorPos(&pt) ? WindowFromPoint(pt) : nullptr;
}

void Tooltips::Create(HWND owner, HINSTANCE instance) {
    owner_ = owner;
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                           WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, instance, nullptr);
    if (tip_) SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 400);  // the window works without them
}

void Tooltips::Add(HWND control, const std::wstring& text) {
    if (!tip_) return;
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = owner_;
    ti.uId = reinterpret_cast<UINT_PTR>(control);
    std::wstring copy = text;
    ti.lpszText = copy.data();
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void Tooltips::Update(HWND control, const std::wstring& text) {
    if (!tip_) return;
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.hwnd = owner_;
    ti.uId = reinterpret_cast<UINT_PTR>(control);
    std::wstring copy = text;
    ti.lpszText = copy.data();
    SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void Tooltips::AddArea(UINT_PTR id, const RECT& area, const std::wstring& text) {
    if (!tip_) return;
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.uFlags = TTF_SUBCLASS;
    ti.hwnd = owner_;
    ti.uId = id;
    ti.rect = area;
    std::wstring copy = text;
    ti.lpszText = copy.data();
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void Tooltips::MoveArea(UINT_PTR id, const RECT& area) {
    if (!tip_) return;
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.hwnd = owner_;
    ti.uId = id;
    ti.rect = area;
    SendMessageW(tip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
}

}  // namespace vx::win

namespace vx::win {

std::u32string ClipboardTextForPaste(HWND box) {
    // A paste that finds the clipboard busy pastes nothing, as a paste into any edit box would.
    std::wstring pasted;
    try {
        pasted = ReadClipboardUnicode(box);
    } catch (const std::exception&) {
    }
    std::u32string out;
    out.reserve(pasted.size());
    for (std::size_t i = 0; i < pasted.size(); ++i) {
        const auto c = static_cast<char32_t>(pasted[i]);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < pasted.size()) {
            const auto low = static_cast<char32_t>(pasted[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                out += 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::size_t PasteRoom(HWND box, std::size_t limit) {
    DWORD selStart = 0, selEnd = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
                 reinterpret_cast<LPARAM>(&selEnd));
    const auto length = static_cast<std::size_t>(GetWindowTextLengthW(box));
    const std::size_t kept = length - (selEnd - selStart);
    return kept < limit ? limit - kept : 0;
}

bool FilterBoxInput(
    HWND box, UINT msg, WPARAM wp, std::size_t limit, const std::function<bool(char32_t)>& accepts,
    const std::function<std::u32string(std::u32string_view, std::size_t)>& filterPaste) {
    switch (ClassifyBoxInput(msg, wp)) {
        case BoxInput::Paste:
            ReplaceSelection(box, filterPaste(ClipboardTextForPaste(box), PasteRoom(box, limit)));
            return true;
        case BoxInput::TypedChar:
            return !accepts(static_cast<char32_t>(wp));
        case BoxInput::Pass:
            break;
    }
    return false;
}

BoxInput ClassifyBoxInput(UINT msg, WPARAM wp) noexcept {
    switch (msg) {
        case WM_PASTE:
            return BoxInput::Paste;
        case WM_KEYDOWN:
            return wp == VK_INSERT && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0
                       ? BoxInput::Paste
                       : BoxInput::Pass;
        case WM_CHAR:
            switch (wp) {
                case 0x16:  // Ctrl+V
                    return BoxInput::Paste;
                case 0x01:  // Ctrl+A
                case 0x03:  // Ctrl+C
                case 0x18:  // Ctrl+X
                case 0x1A:  // Ctrl+Z
                    return BoxInput::Pass;
                default:
                    return BoxInput::TypedChar;
            }
        default:
            return BoxInput::Pass;
    }
}

void ReplaceSelection(HWND box, std::u32string_view text) {
    std::wstring insert;
    for (const char32_t c : text) {
        if (c >= 0x10000) {
            insert += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            insert += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            insert += static_cast<wchar_t>(c);
        }
    }
    SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(insert.c_str()));
}

}  // namespace vx::win
