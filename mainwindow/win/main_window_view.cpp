// The main window's view: its controls made from the control table, scaled to the DPI, its icons
// and pictures, painting, texts and the hover help.
#include <windows.h>

#include <commctrl.h>
#include <uxtheme.h>

#include <optional>
#include <utility>
#include <vector>

#include "app_error.h"
#include "main_window_impl.h"
#include "resource_ids.h"
#include "string_catalog.h"
#include "win_util.h"

namespace vx::win {
namespace {

constexpr UINT kHoverInterval = 100;
constexpr UINT_PTR kInfoToolId = 1;  // fraInfo's tooltip area

}  // namespace

void MainWindow::CreateControls() {
    for (const ControlDef& c : MainWindowControls()) {
        const bool first = c.id == ControlId::opt10;
        DWORD style = WS_CHILD | (c.visible ? WS_VISIBLE : 0) | (c.enabled ? 0 : WS_DISABLED);
        DWORD exStyle = 0;
        const wchar_t* cls = L"BUTTON";
        std::wstring caption = Widen(c.caption);
        switch (c.kind) {
            case ControlKind::Option:
                style |= BS_AUTORADIOBUTTON | (first ? WS_GROUP | WS_TABSTOP : 0);
                break;
            case ControlKind::CheckBox:
                style |= BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP;
                break;
            case ControlKind::TextBox:
                cls = L"EDIT";
                style |= ES_AUTOHSCROLL | ES_LEFT | WS_TABSTOP | WS_GROUP;
                exStyle = WS_EX_CLIENTEDGE;
                break;
            case ControlKind::CountBox:
                cls = L"EDIT";
                style |= ES_CENTER | ES_READONLY | WS_TABSTOP | WS_GROUP;
                exStyle = WS_EX_CLIENTEDGE;
                break;
            case ControlKind::Spinner:
                cls = L"SCROLLBAR";
                style |= SBS_VERT;
                break;
            case ControlKind::Toggle:
                style |= BS_AUTOCHECKBOX | BS_PUSHLIKE | BS_BITMAP | WS_TABSTOP | WS_GROUP;
                caption.clear();  // the accessible name: set with the tooltip
                break;
            case ControlKind::GlyphButton:
                // Focusable: every command can be reached with the keyboard.
                style |= BS_OWNERDRAW | WS_TABSTOP | WS_GROUP;
                caption.clear();
                break;
            case ControlKind::HelpLabel:
                cls = L"STATIC";
                style |= SS_LEFT;
                break;
        }
        const HWND h = CreateWindowExW(
            exStyle, cls, caption.c_str(), style, 0, 0, 10, 10, hwnd_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(MainWindowControlId(c.id))), instance_,
            nullptr);
        if (!h)
            throw AppError(kErrWindowPlacement,
                           "The control " + std::string(c.name) + " could not be created.");
        controls_[static_cast<std::size_t>(c.id)] = h;
        // Option buttons and check boxes draw their captions in blue on the window's colour; the
        // visual styles would ignore both.
        if (c.kind == ControlKind::Option || c.kind == ControlKind::CheckBox)
            SetWindowTheme(h, L"", L"");
        if (c.kind == ControlKind::TextBox || c.kind == ControlKind::CountBox ||
            c.kind == ControlKind::Spinner)
            SubclassControl(h, static_cast<int>(c.id));
        if (c.kind == ControlKind::TextBox) SendMessageW(h, EM_LIMITTEXT, kPunctuationBoxLimit, 0);
    }
    // The spinner's positions 0..2 stand for the counts 4..2: its upper arrow raises the count.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, kMaxVowelCount - kMinVowelCount,
                  0,         SpinnerPositionForCount(2),     0};
    SetScrollInfo(Ctl(ControlId::VSNum), SB_CTL, &si, TRUE);
    // The design state: mode 3 and active.
    for (ControlId id :
         {ControlId::opt3, ControlId::chkComa, ControlId::chkPunto, ControlId::chkOn})
        SendMessageW(Ctl(id), BM_SETCHECK, BST_CHECKED, 0);

    tooltips_.Create(hwnd_, instance_);
    for (const ControlDef& c : MainWindowControls()) tooltips_.Add(Ctl(c.id), Widen(c.tooltip));
    tooltips_.AddArea(kInfoToolId, RECT{}, Widen(kFraInfoTooltip));
}

// Everything measured in twips follows the monitor's DPI: sizes, places, fonts, pictures.
void MainWindow::ApplyDpi(UINT dpi) {
    dpi_ = dpi;
    for (const ControlDef& c : MainWindowControls()) {
        const RECT r = ScaleRect(c.rect, dpi);
        SetWindowPos(Ctl(c.id), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        const bool symbol = c.symbol != SymbolFont::None;
        auto& font = fonts_[static_cast<std::size_t>(c.id)];
        font = MakeFont(c.font, symbol, dpi);
        if (!symbol)
            SendMessageW(Ctl(c.id), WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
    }
    tooltips_.MoveArea(kInfoToolId, ScaleRect(kFraInfo, dpi));
    LoadIcons();
    ShowStateIcon();
    RenderToggleGlyph();
    InvalidateRect(hwnd_, nullptr, TRUE);
}

// The window's icons are sized for the DPI of its monitor. The tray's are the system's small
// size: the notification area is the taskbar's, whatever monitor this window is on.
void MainWindow::LoadIcons() {
    const auto load = [&](int id, bool small) {
        return LoadWindowIcon(instance_, id, small, dpi_);
    };
    bigIcons_ = {load(IDI_ACTIVE, false), load(IDI_INACTIVE, false)};
    smallIcons_ = {load(IDI_ACTIVE, true), load(IDI_INACTIVE, true)};
    if (!trayIcons_[0]) {
        const int size = GetSystemMetrics(SM_CXSMICON);
        const auto tray = [&](int id) {
            return OwnedIcon(static_cast<HICON>(
                LoadImageW(instance_, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0)));
        };
        trayIcons_ = {tray(IDI_ACTIVE), tray(IDI_INACTIVE)};
    }
    const auto bitmap = [&](int id) { return OwnedBitmap(LoadPicture(instance_, id)); };
    if (!sideLeft_) sideLeft_ = bitmap(IDB_SIDE_LEFT);
    if (!sideRight_) sideRight_ = bitmap(IDB_SIDE_RIGHT);
}

// The window's icon: the active or the inactive notepad.
void MainWindow::ShowStateIcon() {
    const std::size_t which = OnState() != 0 ? 0 : 1;
    if (bigIcons_[which])
        SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcons_[which].Get()));
    if (smallIcons_[which])
        SendMessageW(hwnd_, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(smallIcons_[which].Get()));
}

// chkOn stays a real check box (its check is the activation state); its glyph is a bitmap.
void MainWindow::RenderToggleGlyph() {
    const HWND toggle = Ctl(ControlId::chkOn);
    RECT rc;
    GetClientRect(toggle, &rc);
    const int inset = MulDiv(6, static_cast<int>(dpi_), 96);
    const int w = rc.right - 2 * inset, h = rc.bottom - 2 * inset;
    if (w <= 0 || h <= 0) return;
    WindowDC screen(nullptr);
    OwnedBitmap bitmap(CreateCompatibleBitmap(screen.Get(), w, h));
    const HDC dc = CreateCompatibleDC(screen.Get());
    const HGDIOBJ old = SelectObject(dc, bitmap.Get());
    const RECT r{0, 0, w, h};
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    const ActivationDisplay show = ActivationDisplayFor(OnState());
    const ControlDef& def = Control(ControlId::chkOn);
    DrawGlyph(dc, r, GlyphLook{show.glyph, show.glyphPicture, &def.font, def.symbol},
              fonts_[static_cast<std::size_t>(ControlId::chkOn)].Get(), instance_, dpi_, false, 0);
    SelectObject(dc, old);
    DeleteDC(dc);
    SendMessageW(toggle, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap.Get()));
    toggleGlyph_ = std::move(bitmap);  // the button does not own it; drop the old one only now
}

bool MainWindow::DrawGlyphControl(const DRAWITEMSTRUCT& di) {
    const int index = static_cast<int>(di.CtlID) - MainWindowControlId(ControlId{});
    if (index < 0 || index >= kControlCount) return false;
    const ControlDef& def = MainWindowControls()[static_cast<std::size_t>(index)];
    if (def.kind != ControlKind::GlyphButton) return false;
    const GlyphLook look{def.caption, def.glyphPicture, &def.font, def.symbol};
    const HFONT font = fonts_[static_cast<std::size_t>(index)].Get();
    if (def.id != ControlId::cmdPerso) {
        DrawGlyphButton(di, look, font, instance_, dpi_, background_.Get());
        return true;
    }
    // cmdPerso: a small white graphical button.
    const bool pressed = (di.itemState & ODS_SELECTED) != 0;
    RECT r = di.rcItem;
    FillRect(di.hDC, &r, white_.Get());
    SetBkColor(di.hDC, RGB(255, 255, 255));
    DrawEdge(di.hDC, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    DrawGlyph(di.hDC, r, look, font, instance_, dpi_, (di.itemState & ODS_DISABLED) != 0,
              pressed ? MulDiv(1, static_cast<int>(dpi_), 96) : 0);
    if (di.itemState & ODS_FOCUS) {
        InflateRect(&r, -3, -3);
        DrawFocusRect(di.hDC, &r);
    }
    return true;
}

void MainWindow::Paint() {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(hwnd_, &ps);
    // The decorative side images.
    SetStretchBltMode(dc, HALFTONE);
    for (const auto& [bitmap, place] :
         {std::pair{sideLeft_.Get(), kSideLeft}, std::pair{sideRight_.Get(), kSideRight}}) {
        if (!bitmap) continue;
        BITMAP bm{};
        GetObjectW(bitmap, sizeof bm, &bm);
        const RECT r = ScaleRect(place, dpi_);
        const HDC mem = CreateCompatibleDC(dc);
        const HGDIOBJ old = SelectObject(mem, bitmap);
        StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, bm.bmWidth,
                   bm.bmHeight, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    DrawButtonFrame(dc, ScaleRect(kShaBotones, dpi_), dpi_);  // shaBotones
    DrawGroupFrame(dc, ScaleRect(kFraInfo, dpi_));            // fraInfo
    EndPaint(hwnd_, &ps);
}

// The count box is white; every other caption blue on the window's colour.
LRESULT MainWindow::ControlColours(HDC dc, HWND control) {
    if (control == Ctl(ControlId::txtNum)) {
        SetBkColor(dc, RGB(255, 255, 255));
        return reinterpret_cast<LRESULT>(white_.Get());
    }
    return CaptionColours(dc);
}

bool MainWindow::SetHandCursor(HWND over) {
    for (ControlId id : {ControlId::lblOk, ControlId::lblPreferencias, ControlId::lblAcerca,
                         ControlId::lblCerrar, ControlId::cmdPerso})
        if (over == Ctl(id)) {
            SetCursor(HandCursor(instance_));
            return true;
        }
    return false;
}

std::string MainWindow::Text(ControlId id) const {
    return WindowText(Ctl(id));
}

void MainWindow::SetText(ControlId id, const std::string& text) {
    SetWindowTextW(Ctl(id), Widen(text).c_str());
}

void MainWindow::SetTooltip(ControlId id, const std::wstring& text) {
    const ControlDef& def = Control(id);
    // A glyph says nothing to a screen reader: its window text is its tooltip.
    if (def.kind == ControlKind::GlyphButton || def.kind == ControlKind::Toggle)
        SetWindowTextW(Ctl(id), text.c_str());
    tooltips_.Update(Ctl(id), text);
}

void MainWindow::ApplyMainWindowTexts() {
    const int on = OnState();
    for (const TextStep& step : MainWindowTextSteps()) {
        const std::wstring text = KeyText(StepMessage(step, on)) + Widen(step.suffix);
        switch (step.target.kind) {
            case TextTarget::Kind::Window:
                SetWindowTextW(hwnd_, text.c_str());
                break;
            case TextTarget::Kind::Menu:
                menu_.SetCaption(step.target.menu, text);
                break;
            case TextTarget::Kind::Control:
                if (step.property == TextProperty::Tooltip)
                    SetTooltip(step.target.control, text);
                else
                    SetWindowTextW(Ctl(step.target.control), text.c_str());
                break;
        }
    }
    // The options' and check boxes' access keys, chosen anew for the language shown.
    std::vector<HWND> labelled;
    for (const ControlDef& c : MainWindowControls())
        if (CarriesAccessKey(c.kind)) labelled.push_back(Ctl(c.id));
    accessKeys_.Mark(labelled);
    // The tray tip follows the language at once, not at the next change of state.
    if (tray_.Shown()) RefreshTrayIcon();
}

// The hover help follows the pointer only while the window shows: hidden in the tray or
// minimized, the program wakes for nothing.
void MainWindow::UpdateHoverTimer() {
    const bool wanted = IsWindowVisible(hwnd_) && !IsIconic(hwnd_);
    if (wanted == hoverTimer_) return;
    hoverTimer_ = wanted && SetTimer(hwnd_, kHoverTimer, kHoverInterval, nullptr) != 0;
    if (!wanted) KillTimer(hwnd_, kHoverTimer);
}

void MainWindow::UpdateHoverHelp() {
    const HWND under = WindowUnderCursor();
    std::optional<ControlId> control;
    for (const HoverHelpRow& row : HoverHelpTable())
        if (Ctl(row.control) == under) {
            control = row.control;
            break;
        }
    SetLabelText(Ctl(ControlId::lblAyuda),
                 NameHotKeysIn(StringCatalog::LoadMessage(HoverHelpMessage(control)), keyNames_));
}

}  // namespace vx::win
