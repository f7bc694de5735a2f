// Measuring a control's text against its room, shared by the window layout tests: the text's
// size in the control's own font, drawn as the control draws it.
#pragma once

#include <windows.h>

#include <sstream>
#include <string>

namespace vx::win {

struct TextRoom {
    int width, height;
};

// The room a check box or an option button keeps for its box and the gap after it.
inline int CheckBoxRoom(UINT dpi) {
    return MulDiv(20, static_cast<int>(dpi), 96);
}

// One line, as a button draws its caption ('&' marks a mnemonic).
inline SIZE SingleLineSize(HDC dc, HFONT font, const std::wstring& text) {
    const HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    return {r.right - r.left, r.bottom - r.top};
}

// Wrapped to `width` as a multi-line label draws it; wider than `width` when a single word is.
inline SIZE WrappedSize(HDC dc, HFONT font, const std::wstring& text, int width, bool noPrefix) {
    const HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, width, 0};
    DrawTextW(
        dc, text.c_str(), static_cast<int>(text.size()), &r,
        DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_EXPANDTABS | (noPrefix ? DT_NOPREFIX : 0));
    SelectObject(dc, old);
    return {r.right - r.left, r.bottom - r.top};
}

inline bool Fits(SIZE needed, TextRoom room) {
    return needed.cx <= room.width && needed.cy <= room.height;
}

inline std::string Describe(SIZE s) {
    std::ostringstream out;
    out << s.cx << "x" << s.cy;
    return out.str();
}
inline std::string Describe(TextRoom r) {
    std::ostringstream out;
    out << r.width << "x" << r.height;
    return out.str();
}

// The frame a window of this style has at `dpi` (AdjustWindowRectExForDpi where the system has
// it, else at the system's DPI).
inline void AdjustForDpi(RECT* r, DWORD style, DWORD exStyle, UINT dpi) {
    using Fn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    const FARPROC p = GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi");
    if (const auto adjust = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(p)))
        adjust(r, style, FALSE, exStyle, dpi);
    else
        AdjustWindowRectEx(r, style, FALSE, exStyle);
}

}  // namespace vx::win
