// frmOpciones: the program's one long-lived window. Its controls are the program's state: the key
// handler reads them at every keystroke, the preferences save reads them, nothing mirrors them.
// The rules live in main_window_rules.cpp; this file carries them out with the Windows API.
#include "main_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <uxtheme.h>

#include <array>
#include <cstdint>
#include <cwchar>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "app_error.h"
#include "keyboard_hook.h"
#include "main_window_layout.h"
#include "main_window_rules.h"
#include "modal_window.h"
#include "routed_window.h"
#include "password_guard.h"
#include "program_path.h"
#include "secondary_windows.h"
#include "settings_keys.h"
#include "start_with_windows.h"
#include "run_registration.h"
#include "string_catalog.h"
#include "win_util.h"
#include "window_kit.h"

#include "resource_ids.h"

namespace vx::win {
namespace {

constexpr wchar_t kClassName[] = L"VexaglyphOpciones";
constexpr UINT kTrayCallback = WM_APP + 1;          // the shell's notifications for our icon
constexpr UINT kApplyActivationLater = WM_APP + 2;  // a toggle made inside the keyboard hook
constexpr UINT kShowPostedError = WM_APP + 3;       // an error raised inside the keyboard hook
constexpr UINT kFocusToggle = WM_APP + 4;           // the spinner passes the focus on
constexpr UINT kCloseLater = WM_APP + 5;            // a close request made inside a modal loop
constexpr UINT kUpdateHoverTimer = WM_APP + 6;      // the window was shown, hidden or resized
constexpr WPARAM kCloseGoesAhead = 0x100;  // kCloseLater's wParam: decided, destroy the window
constexpr UINT kTrayIconId = 1;
constexpr UINT_PTR kHoverTimer = 1;  // tmrMouse
constexpr UINT kHoverInterval = 100;
constexpr int kControlIdBase = MainWindowControlId(ControlId{});  // child id = base + ControlId
constexpr int kMenuIdBase = MainWindowMenuCommand(MenuId{});      // command = base + MenuId
constexpr UINT_PTR kInfoToolId = 1;                               // fraInfo's tooltip area

std::wstring Message(int number) {
    return Widen(StringCatalog::LoadMessage(number));
}

// ---- The window -------------------------------------------------------------------------------

class MainWindow;
MainWindow* g_main = nullptr;
// The one main window object. It is this module's, not its window's: the window's end only clears
// the back-pointer, and the object goes when the next one is made or the program has ended.
std::unique_ptr<MainWindow> g_mainObject;

class MainWindow final : public KeyHookClient, private MainWindowLoadSink {
  public:
    MainWindow(HINSTANCE instance, SettingsStore& store, PersonalAlphabet& personal)
        : instance_(instance), store_(store), personal_(personal) {}
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow() = default;

    HWND Create();
    void Load();
    HWND Handle() const noexcept { return hwnd_; }

    PanelSnapshot ReadPanel();
    void ApplyMainWindowTexts();
    bool DialogKeys(MSG& msg);
    void OnActivate(WPARAM wp);
    void RememberFocus();

    // KeyHookClient
    TransformSettings ReadLiveSettings() override { return ToTransformSettings(ReadPanel()); }
    void ToggleActivation() override;
    std::string ReadAutoText() override { return ReadAutoTextSetting(store_); }
    const PersonalAlphabet& Personal() override { return personal_; }
    void PostError(int number, const std::string& description) noexcept override;

    friend LRESULT CALLBACK win::RoutedWindowProc<MainWindow>(HWND, UINT, WPARAM, LPARAM);
    void OnNcDestroy();

  private:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                        DWORD_PTR self);
    LRESULT HandleControlMessage(ControlId id, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    // Construction and scaling.
    void CreateControls();
    void CreateTooltips();
    void CreateTrayMenu();
    void ApplyDpi(UINT dpi);
    void LoadIcons();
    void ShowStateIcon();
    void RenderToggleGlyph();

    HWND Ctl(ControlId id) const { return controls_[static_cast<std::size_t>(id)]; }
    bool Checked(ControlId id) const {
        return SendMessageW(Ctl(id), BM_GETCHECK, 0, 0) != BST_UNCHECKED;
    }
    int CheckState(ControlId id) const {
        return static_cast<int>(SendMessageW(Ctl(id), BM_GETCHECK, 0, 0));
    }
    void SetCheck(ControlId id, int state) {
        SendMessageW(Ctl(id), BM_SETCHECK, state != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    std::string Text(ControlId id) const;
    void SetText(ControlId id, const std::string& text);
    void SetTooltip(ControlId id, const std::wstring& text);
    void SetMenuCaption(MenuId id, const std::wstring& text);
    int OnState() const { return CheckState(ControlId::chkOn); }

    // The panel.
    void SelectModeNow(int n);
    void SetSpinnerCount(int count);
    int SpinnerCount() const;
    void OnSpinnerScroll(WPARAM wp);

    // Activation.
    void ApplyActivationState();
    void RefreshTrayIcon();

    // Window states and closing.
    void Minimize();
    void Restore(bool toForeground);
    void RequestClose(CloseOrigin origin);
    void Unload();

    // Events.
    void OnCommand(int id, int code);
    void OnMenu(MenuId id);
    void OnTrayNotify(LPARAM lp);
    void ShowTrayMenu();
    void ShowPostedErrors();
    void NotifyFromTray(int number, const std::string& description);
    void UpdateHoverTimer();
    void UpdateHoverHelp();
    void Paint();
    bool DrawGlyphControl(const DRAWITEMSTRUCT& di);
    void OpenSecondary(void (*opener)(const SecondaryWindowContext&));

    // MainWindowLoadSink
    void ApplyTexts() override { ApplyMainWindowTexts(); }
    void SetMinimized() override { startMinimized_ = true; }
    void SelectMode(int n) override { SelectModeNow(n); }
    void SetComma(int state) override { SetCheck(ControlId::chkComa, state); }
    void SetCommaText(const std::string& text) override { SetText(ControlId::txtComa, text); }
    void SetPoint(int state) override { SetCheck(ControlId::chkPunto, state); }
    void SetPointText(const std::string& text) override { SetText(ControlId::txtPunto, text); }
    void SetEspace(int state) override { SetCheck(ControlId::chkEspacio, state); }
    void SetVowels(int state) override { SetCheck(ControlId::chkVocales, state); }
    void SetVowelCount(const std::string& text, long long count) override;
    void SetCaps(int state) override { SetCheck(ControlId::chkMayuROT, state); }
    void SetOn(int state) override;
    void ApplyActivationCaptions() override;
    void InstallHook(bool guardPasswords) override;
    void AddTrayIcon() override { RefreshTrayIcon(); }
    void RefreshRunRegistration() override;

    HINSTANCE instance_;
    SettingsStore& store_;
    PersonalAlphabet& personal_;
    std::unique_ptr<PasswordGuard> passwordGuard_;  // while GuardPasswords is on
    HWND hwnd_ = nullptr;
    UINT dpi_ = 96;
    std::array<HWND, kControlCount> controls_{};
    std::array<OwnedFont, kControlCount> fonts_;
    Tooltips tooltips_;
    OwnedBrush background_;
    OwnedBrush white_;
    OwnedBitmap toggleGlyph_;
    std::array<OwnedIcon, 2> bigIcons_, smallIcons_;  // [0] active, [1] inactive
    OwnedBitmap sideLeft_, sideRight_;

    OwnedMenu menuBar_;  // mnuMenu, never shown as a bar: its first item is the pop-up
    HMENU popup_ = nullptr, methods_ = nullptr;
    struct MenuPlace {
        HMENU parent = nullptr;
        UINT position = 0;
    };
    std::array<MenuPlace, 21> menuPlaces_{};

    NOTIFYICONDATAW tray_{};  // as last added: removal needs the values of the last addition
    bool trayAdded_ = false;
    UINT taskbarCreated_ = 0;
    bool created_ = false;  // CreateWindowExW succeeded: the window's end ends the program
    bool startMinimized_ = false;
    HWND focus_ = nullptr;  // the control that had the focus when the window was last left
    std::deque<std::pair<int, std::string>> postedErrors_;
    KeyboardFaults faults_;
    bool hoverTimer_ = false;
};

// ---- Creation -----------------------------------------------------------------------------------

HWND MainWindow::Create() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RoutedWindowProc<MainWindow>;
    wc.hInstance = instance_;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);  // a second registration in the same process fails harmlessly

    background_.Reset(CreateSolidBrush(ToColor(kBackground)));
    white_.Reset(CreateSolidBrush(RGB(255, 255, 255)));
    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    const HWND hwnd =
        CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, L"Vexaglyph", style, CW_USEDEFAULT,
                        CW_USEDEFAULT, TwipsToPixels(kWindowWidthTwips, 96),
                        TwipsToPixels(kWindowHeightTwips, 96), nullptr, nullptr, instance_, this);
    if (!hwnd) throw AppError(kErrWindowPlacement, "The main window could not be created.");
    created_ = true;
    return hwnd;
}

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
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kControlIdBase + static_cast<int>(c.id))),
            instance_, nullptr);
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
            SetWindowSubclass(h, ControlProc, static_cast<UINT_PTR>(c.id),
                              reinterpret_cast<DWORD_PTR>(this));
        if (c.kind == ControlKind::TextBox) SendMessageW(h, EM_LIMITTEXT, kPunctuationBoxLimit, 0);
    }
    // The spinner's positions 0..2 stand for the counts 4..2: its upper arrow raises the count.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, kMaxVowelCount - kMinVowelCount,
                  0,         SpinnerPositionForCount(2),     0};
    SetScrollInfo(Ctl(ControlId::VSNum), SB_CTL, &si, TRUE);
    // The design state: mode 3 and active.
    SendMessageW(Ctl(ControlId::opt3), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(Ctl(ControlId::chkComa), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(Ctl(ControlId::chkPunto), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(Ctl(ControlId::chkOn), BM_SETCHECK, BST_CHECKED, 0);
}

void MainWindow::CreateTooltips() {
    tooltips_.Create(hwnd_, instance_);
    for (const ControlDef& c : MainWindowControls()) tooltips_.Add(Ctl(c.id), Widen(c.tooltip));
    tooltips_.AddArea(kInfoToolId, RECT{}, Widen(kFraInfoTooltip));
}

void MainWindow::CreateTrayMenu() {
    menuBar_.Reset(CreateMenu());
    popup_ = CreatePopupMenu();
    methods_ = CreatePopupMenu();
    AppendMenuW(menuBar_.Get(), MF_POPUP, reinterpret_cast<UINT_PTR>(popup_), L"mnuMenu");
    UINT top = 0, sub = 0;
    for (const MenuItemDef& item : TrayMenuTable()) {
        const HMENU parent = item.inMethodSubmenu ? methods_ : popup_;
        const UINT position = item.inMethodSubmenu ? sub++ : top++;
        const std::wstring caption =
            item.fixedCaption.empty() ? Widen(item.name) : Widen(item.fixedCaption);
        const UINT id = static_cast<UINT>(kMenuIdBase + static_cast<int>(item.id));
        if (item.id == MenuId::mnuRaya)
            AppendMenuW(parent, MF_SEPARATOR, id, nullptr);
        else if (item.id == MenuId::mnuMetod)
            AppendMenuW(parent, MF_POPUP, reinterpret_cast<UINT_PTR>(methods_), caption.c_str());
        else
            AppendMenuW(parent, MF_STRING, id, caption.c_str());
        menuPlaces_[static_cast<std::size_t>(item.id)] = {parent, position};
    }
    SetMenuDefaultItem(popup_, kMenuIdBase + static_cast<int>(MenuId::mnuResta), FALSE);
}

// Everything measured in twips follows the monitor's DPI: sizes, places, fonts, pictures.
void MainWindow::ApplyDpi(UINT dpi) {
    dpi_ = dpi;
    for (const ControlDef& c : MainWindowControls()) {
        const RECT r = ScaleRect(c.rect, dpi);
        SetWindowPos(Ctl(c.id), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        const bool symbol = c.symbol != SymbolFont::None;
        fonts_[static_cast<std::size_t>(c.id)] = MakeFont(c.font, symbol, dpi);
        if (!symbol)
            SendMessageW(Ctl(c.id), WM_SETFONT,
                         reinterpret_cast<WPARAM>(fonts_[static_cast<std::size_t>(c.id)].Get()),
                         TRUE);
    }
    tooltips_.MoveArea(kInfoToolId, ScaleRect(kFraInfo, dpi));
    LoadIcons();
    ShowStateIcon();
    RenderToggleGlyph();
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void MainWindow::LoadIcons() {
    const auto load = [&](int id, int metric) {
        const int size = GetSystemMetrics(metric);
        return OwnedIcon(static_cast<HICON>(
            LoadImageW(instance_, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0)));
    };
    bigIcons_ = {load(IDI_ACTIVE, SM_CXICON), load(IDI_INACTIVE, SM_CXICON)};
    smallIcons_ = {load(IDI_ACTIVE, SM_CXSMICON), load(IDI_INACTIVE, SM_CXSMICON)};
    const auto bitmap = [&](int id) {
        return OwnedBitmap(static_cast<HBITMAP>(
            LoadImageW(instance_, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    };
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
    const auto index = static_cast<int>(di.CtlID) - kControlIdBase;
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

// ---- Texts
// ----------------------------------------------------------------------------------------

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

void MainWindow::SetMenuCaption(MenuId id, const std::wstring& text) {
    const MenuPlace& place = menuPlaces_[static_cast<std::size_t>(id)];
    if (!place.parent) return;
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_STRING;
    std::wstring copy = text;
    mi.dwTypeData = copy.data();
    SetMenuItemInfoW(place.parent, place.position, TRUE, &mi);
}

void MainWindow::ApplyMainWindowTexts() {
    const int on = OnState();
    for (const TextStep& step : MainWindowTextSteps()) {
        const std::wstring text = Message(StepMessage(step, on)) + Widen(step.suffix);
        switch (step.target.kind) {
            case TextTarget::Kind::Window:
                SetWindowTextW(hwnd_, text.c_str());
                break;
            case TextTarget::Kind::Menu:
                SetMenuCaption(step.target.menu, text);
                break;
            case TextTarget::Kind::Control:
                if (step.property == TextProperty::Tooltip)
                    SetTooltip(step.target.control, text);
                else
                    SetWindowTextW(Ctl(step.target.control), text.c_str());
                break;
        }
    }
    // The tray tip follows the language at once, not at the next change of state.
    if (trayAdded_) RefreshTrayIcon();
}

// ---- The panel ----------------------------------------------------------------------------------

PanelSnapshot MainWindow::ReadPanel() {
    PanelSnapshot p;
    p.on = OnState();
    p.selected = 0;
    for (const ControlDef& c : MainWindowControls())
        if (c.kind == ControlKind::Option && Checked(c.id)) p.selected = c.mode;
    p.comma = CheckState(ControlId::chkComa);
    p.commaText = Text(ControlId::txtComa);
    p.point = CheckState(ControlId::chkPunto);
    p.pointText = Text(ControlId::txtPunto);
    p.espace = CheckState(ControlId::chkEspacio);
    p.vowels = CheckState(ControlId::chkVocales);
    p.vowelCount = Text(ControlId::txtNum);
    p.caps = CheckState(ControlId::chkMayuROT);
    // The box's own shown state: IsWindowVisible is false for every child of a hidden window.
    p.capsShown = (GetWindowLongPtrW(Ctl(ControlId::chkMayuROT), GWL_STYLE) & WS_VISIBLE) != 0;
    return p;
}

void MainWindow::SelectModeNow(int n) {
    const ModeControlStates s = SelectModeStates(n);
    for (const ControlDef& c : MainWindowControls())
        if (c.kind == ControlKind::Option)
            SendMessageW(Ctl(c.id), BM_SETCHECK, c.mode == s.mode ? BST_CHECKED : BST_UNCHECKED, 0);
    EnableWindow(Ctl(ControlId::cmdPerso), s.persoEnabled);
    const int vowels = s.vowelsShown ? SW_SHOWNA : SW_HIDE;
    if (s.vowelsCleared) SetCheck(ControlId::chkVocales, 0);
    for (ControlId id : {ControlId::chkVocales, ControlId::txtNum, ControlId::VSNum})
        ShowWindow(Ctl(id), vowels);
    ShowWindow(Ctl(ControlId::chkMayuROT), s.mayuRotShown ? SW_SHOWNA : SW_HIDE);
    EnableWindow(Ctl(ControlId::chkEspacio), s.espacioEnabled);
    for (const MenuItemDef& item : TrayMenuTable())
        if (item.inMethodSubmenu)
            CheckMenuItem(methods_, static_cast<UINT>(kMenuIdBase + static_cast<int>(item.id)),
                          MF_BYCOMMAND | (item.mode == s.mode ? MF_CHECKED : MF_UNCHECKED));
}

int MainWindow::SpinnerCount() const {
    return CountForSpinnerPosition(GetScrollPos(Ctl(ControlId::VSNum), SB_CTL));
}

void MainWindow::SetSpinnerCount(int count) {
    const HWND spinner = Ctl(ControlId::VSNum);
    const int before = GetScrollPos(spinner, SB_CTL);
    const int after = SpinnerPositionForCount(count);
    if (after == before) return;
    SetScrollPos(spinner, SB_CTL, after, TRUE);
    // Every change of the spinner's value shows in txtNum.
    SetText(ControlId::txtNum, std::to_string(CountForSpinnerPosition(after)));
}

void MainWindow::SetVowelCount(const std::string& text, long long count) {
    SetText(ControlId::txtNum, text);
    const int clamped = static_cast<int>(count < kMinVowelCount   ? kMinVowelCount
                                         : count > kMaxVowelCount ? kMaxVowelCount
                                                                  : count);
    SetScrollPos(Ctl(ControlId::VSNum), SB_CTL, SpinnerPositionForCount(clamped), TRUE);
}

void MainWindow::OnSpinnerScroll(WPARAM wp) {
    const int position = GetScrollPos(Ctl(ControlId::VSNum), SB_CTL);
    int target = position;
    switch (LOWORD(wp)) {
        case SB_LINEUP:
        case SB_PAGEUP:
            target = position - 1;
            break;
        case SB_LINEDOWN:
        case SB_PAGEDOWN:
            target = position + 1;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            target = static_cast<short>(HIWORD(wp));
            break;
        case SB_TOP:
            target = 0;
            break;
        case SB_BOTTOM:
            target = kMaxVowelCount - kMinVowelCount;
            break;
        default:
            return;
    }
    SetSpinnerCount(CountForSpinnerPosition(target));
}

// ---- Activation ---------------------------------------------------------------------------------

void MainWindow::ApplyActivationState() {
    if (OnState() == 0) StopKeyOutput();  // switched off: nothing more is typed
    const ActivationDisplay show = ActivationDisplayFor(OnState());
    RenderToggleGlyph();
    SetTooltip(ControlId::chkOn, Message(show.toggleTooltip));
    ShowStateIcon();
    RefreshTrayIcon();
    SetMenuCaption(MenuId::mnuActi, Message(show.menuCaption));
}

// Called from inside the keyboard hook (F8): the state flips at once, the displays (the tray
// among them, which waits on the shell) follow after the hook has returned.
void MainWindow::ToggleActivation() {
    SetCheck(ControlId::chkOn, ToggledState(OnState()));
    PostMessageW(hwnd_, kApplyActivationLater, 0, 0);
}

void MainWindow::SetOn(int state) {
    const int before = OnState();
    SetCheck(ControlId::chkOn, state);
    if (OnState() != before) ApplyActivationState();
}

void MainWindow::ApplyActivationCaptions() {
    const ActivationDisplay show = ActivationDisplayFor(OnState());
    SetMenuCaption(MenuId::mnuActi, Message(show.menuCaption));
    SetTooltip(ControlId::chkOn, Message(show.toggleTooltip));
}

void MainWindow::RefreshTrayIcon() {
    const ActivationDisplay show = ActivationDisplayFor(OnState());
    const std::size_t which = OnState() != 0 ? 0 : 1;
    tray_ = NOTIFYICONDATAW{};
    tray_.cbSize = sizeof tray_;
    tray_.hWnd = hwnd_;
    tray_.uID = kTrayIconId;
    tray_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    tray_.uCallbackMessage = kTrayCallback;
    tray_.hIcon =
        smallIcons_[which] ? smallIcons_[which].Get() : LoadIconW(nullptr, IDI_APPLICATION);
    const std::wstring tip = Message(show.trayTip);
    wcsncpy(tray_.szTip, tip.c_str(), std::size(tray_.szTip) - 1);
    // Changed in place, so the icon keeps its place in the notification area and there is never
    // more than one; added when it is not there (the first time, or after the shell lost it).
    // Failures are not reported.
    if (!trayAdded_ || !Shell_NotifyIconW(NIM_MODIFY, &tray_)) Shell_NotifyIconW(NIM_ADD, &tray_);
    trayAdded_ = true;
}

// The program moved while it starts with Windows: the Run value follows it, or the user hears
// why it could not.
void MainWindow::RefreshRunRegistration() {
    RegistryRunRegistration run;
    const std::string exe = ExecutablePath();
    const std::string failure = FollowMovedProgram(store_, run, exe, ProgramFolder(exe));
    if (!failure.empty())
        ShowMessageBox(hwnd_, Widen(failure), L"Vexaglyph", MB_OK | MB_ICONWARNING);
}

// A box runs a message loop of its own: meanwhile the window (and this object) may be destroyed
// (tray Close, log-off). The errors are taken out first, and nothing of this object is touched
// after a box unless the window is still there.
void MainWindow::ShowPostedErrors() {
    std::deque<std::pair<int, std::string>> errors;
    errors.swap(postedErrors_);
    const HWND self = hwnd_;
    for (const auto& [number, text] : errors) {
        const HWND front = GetForegroundWindow();
        DWORD pid = 0;
        if (front) GetWindowThreadProcessId(front, &pid);
        switch (faults_.Choose(number, text, pid == GetCurrentProcessId(), trayAdded_,
                               GetTickCount())) {
            case FaultDisplay::Notification:
                NotifyFromTray(number, text);
                break;
            case FaultDisplay::Box:
                ShowErrorBox(self, number, text);
                if (!IsWindow(self) || g_main != this) return;
                break;
            case FaultDisplay::Nothing:
                break;
        }
    }
}

// The tray icon's notification: the same title and text as the error box, and no focus taken.
void MainWindow::NotifyFromTray(int number, const std::string& description) {
    NOTIFYICONDATAW info = tray_;
    info.uFlags = NIF_INFO;
    const std::wstring text = Widen(ErrorBoxText(number, description));
    const std::wstring title = Widen(kErrorBoxTitle);
    wcsncpy(info.szInfo, text.c_str(), std::size(info.szInfo) - 1);
    wcsncpy(info.szInfoTitle, title.c_str(), std::size(info.szInfoTitle) - 1);
    info.dwInfoFlags = NIIF_ERROR;
    Shell_NotifyIconW(NIM_MODIFY, &info);
}

void MainWindow::PostError(int number, const std::string& description) noexcept {
    try {
        postedErrors_.emplace_back(number, description);
    } catch (...) {
        return;
    }
    PostMessageW(hwnd_, kShowPostedError, 0, 0);
}

// ---- Window states and closing
// --------------------------------------------------------------------

void MainWindow::Minimize() {
    // A hidden window stays hidden; it is minimized already.
    if (!IsWindowVisible(hwnd_)) return;
    RememberFocus();
    ShowWindow(hwnd_, SW_MINIMIZE);
}

void MainWindow::Restore(bool toForeground) {
    CloseSecondaryWindow(SecondaryWindow::About);
    ShowWindow(hwnd_, IsIconic(hwnd_) ? SW_RESTORE : SW_SHOW);
    if (toForeground) SetForegroundWindow(hwnd_);
}

// The windows a close request closes before it is answered, also when it is then cancelled. The
// personal alphabet editor and the language window keep what is typed in them until the close
// goes ahead.
void CloseBeforeAsking() noexcept {
    CloseSecondaryWindow(SecondaryWindow::Preferences);
    CloseSecondaryWindow(SecondaryWindow::About);
    CloseSecondaryWindow(SecondaryWindow::Splash);
}

void MainWindow::RequestClose(CloseOrigin origin) {
    CloseBeforeAsking();
    const HWND self = hwnd_;
    CloseDecision decision;
    if (!Guarded(hwnd_, [&] { decision = DecideClose(origin, store_); })) decision = {};
    switch (decision.action) {
        case CloseAction::Minimize:
            Minimize();
            return;
        case CloseAction::Ask: {
            std::wstring question, title;
            if (!Guarded(hwnd_, [&] {
                    question = Message(decision.question);
                    title = Message(kConfirmTitleMessage);
                }))
                break;
            // Over the window that takes input (a personal or language window still open), so
            // that a No gives the activation back to it.
            const int answer = ShowMessageBox(InnermostModalWindow(self), question, title,
                                              MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
            // The box's loop served every window: this one (and this object) may be gone.
            if (g_main != this || !IsWindow(self) || answer != IDYES) return;
            break;
        }
        case CloseAction::Close:
            break;
    }
    CloseAllSecondaryWindows();
    // A loop of a modal window or a box may still be on its way back through this window's code:
    // the window goes once every one of them has returned.
    if (ModalDepth() > 0) {
        PostWhenNoModalLoop(hwnd_, kCloseLater, kCloseGoesAhead);
        return;
    }
    DestroyWindow(hwnd_);
}

void MainWindow::Unload() {
    KillTimer(hwnd_, kHoverTimer);
    hoverTimer_ = false;
    if (trayAdded_) Shell_NotifyIconW(NIM_DELETE, &tray_);
    trayAdded_ = false;
    RemoveKeyboardHook();
    passwordGuard_.reset();
}

// A refused guard, like a refused hook, is no error: the program runs on without it.
void MainWindow::InstallHook(bool guardPasswords) {
    InstallKeyboardHook(instance_, *this);
    if (guardPasswords && !passwordGuard_) passwordGuard_ = PasswordGuard::Start(instance_);
}

// ---- Events
// ---------------------------------------------------------------------------------------

// Tab, Shift+Tab and the arrows through the dialog manager; Enter presses a focused glyph button
// (the dialog manager would look for a default button instead) and Esc is the minimize button.
bool MainWindow::DialogKeys(MSG& msg) {
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) {
        if (msg.wParam == VK_ESCAPE) {
            Minimize();
            return true;
        }
        const HWND focus = GetFocus();
        for (const ControlDef& c : MainWindowControls())
            if (c.kind == ControlKind::GlyphButton && Ctl(c.id) == focus) {
                if (IsWindowEnabled(focus)) SendMessageW(focus, BM_CLICK, 0, 0);
                return true;
            }
    }
    return IsDialogMessageW(hwnd_, &msg) != FALSE;
}

// The focus goes back to the control that had it when the window was left (for a secondary
// window, another program or the tray), as in a dialog box; to the first tab stop when that
// control cannot take it now (hidden or disabled since) or none had it yet. Left on the window
// itself, the focus would make a person start again with Tab.
void MainWindow::OnActivate(WPARAM wp) {
    if (LOWORD(wp) == WA_INACTIVE) {
        RememberFocus();
        return;
    }
    if (HIWORD(wp) != 0) return;  // activated while minimized: no control shows to take it
    HWND target = focus_;
    if (!target || !IsWindow(target) || !IsWindowVisible(target) || !IsWindowEnabled(target))
        target = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
    if (target) SetFocus(target);
}

// Also called before the window minimizes: the system takes the focus away before the window
// hears that it is no longer active.
void MainWindow::RememberFocus() {
    if (const HWND f = GetFocus(); f && IsChild(hwnd_, f)) focus_ = f;
}

void MainWindow::OpenSecondary(void (*opener)(const SecondaryWindowContext&)) {
    opener(SecondaryWindowContext{instance_, hwnd_, store_, personal_,
                                  [this] { return ReadPanel(); },
                                  [this] { ApplyMainWindowTexts(); }});
}

void MainWindow::OnCommand(int id, int code) {
    if (id >= kMenuIdBase) {
        OnMenu(static_cast<MenuId>(id - kMenuIdBase));
        return;
    }
    const int index = id - kControlIdBase;
    if (index < 0 || index >= kControlCount) return;
    const ControlDef& def = MainWindowControls()[static_cast<std::size_t>(index)];
    if (def.kind == ControlKind::Option && code == BN_CLICKED) {
        SelectModeNow(def.mode);
        return;
    }
    if ((def.kind == ControlKind::TextBox || def.kind == ControlKind::CountBox) &&
        code == EN_SETFOCUS) {
        // Select after the click that gave the focus has placed the caret.
        PostMessageW(Ctl(def.id), EM_SETSEL, 0, -1);
        return;
    }
    if (code != BN_CLICKED) return;
    switch (def.id) {
        case ControlId::chkOn:
            ApplyActivationState();  // the button has changed its own check already
            break;
        case ControlId::lblOk:
            Minimize();
            break;
        case ControlId::lblPreferencias:
            OpenSecondary(OpenPreferencesWindow);
            break;
        case ControlId::lblAcerca:
            OpenSecondary(OpenAboutWindow);
            break;
        case ControlId::lblCerrar:
            RequestClose(CloseOrigin::Program);
            break;
        case ControlId::cmdPerso:
            OpenSecondary(OpenPersonalWindow);
            break;
        default:
            break;
    }
}

void MainWindow::OnMenu(MenuId id) {
    for (const MenuItemDef& item : TrayMenuTable())
        if (item.id == id && item.inMethodSubmenu) {
            SelectModeNow(item.mode);
            return;
        }
    switch (id) {
        case MenuId::mnuResta:
            Restore(false);
            break;
        case MenuId::mnuActi:
            ToggleActivation();
            break;
        case MenuId::mnuIdioma:
            OpenSecondary(OpenLanguageWindow);
            break;
        case MenuId::mnuPrefe:
            OpenSecondary(OpenPreferencesWindow);
            break;
        case MenuId::mnuAcerca:
            OpenSecondary(OpenAboutWindow);
            break;
        case MenuId::mnuMini:
            Minimize();
            break;
        case MenuId::mnuSalir:
            RequestClose(CloseOrigin::Program);
            break;
        default:
            break;
    }
}

void MainWindow::OnTrayNotify(LPARAM lp) {
    const HWND preferences = OpenSecondaryWindow(SecondaryWindow::Preferences);
    const bool preferencesVisible = preferences && IsWindowVisible(preferences);
    switch (TrayActionFor(LOWORD(lp), preferencesVisible)) {
        case TrayAction::Restore:
            Restore(true);
            break;
        case TrayAction::ShowMenu:
            ShowTrayMenu();
            break;
        case TrayAction::None:
            break;
    }
}

void MainWindow::ShowTrayMenu() {
    POINT pt;
    GetCursorPos(&pt);
    const HWND self = hwnd_;
    // Without the foreground the menu would stay open when the user clicks elsewhere.
    SetForegroundWindow(self);
    TrackPopupMenu(popup_, TPM_RIGHTBUTTON | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, pt.x, pt.y, 0, self,
                   nullptr);
    // The menu's loop served every window: a command or a close from outside may have destroyed
    // this window, and with it this object. Only the saved handle is used from here.
    if (g_main == this && IsWindow(self)) PostMessageW(self, WM_NULL, 0, 0);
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
    SetLabelText(Ctl(ControlId::lblAyuda), StringCatalog::LoadMessage(HoverHelpMessage(control)));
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

void MainWindow::Load() {
    // Centred on the screen, in twips as the window's sizes are given.
    Guarded(hwnd_, [&] { CentreWindow(hwnd_, dpi_); });

    // A value that cannot be used ends the load at its step; the window is shown all the same.
    if (!Guarded(hwnd_, [&] { RunMainWindowLoad(store_, *this, ExecutableFolder()); })) {
        // A stored value the load could not use stopped it there (the box has told the user):
        // the window is shown, and the program still works with what it has (hook, tray icon),
        // so that the value can be mended through the preferences.
        startMinimized_ = false;
        if (!IsKeyboardHooked()) {
            bool guardPasswords = true;  // the default, when its own value is the bad one
            try {
                guardPasswords = ReadGuardPasswordsSetting(store_);
            } catch (const std::exception&) {
            }
            Guarded(hwnd_, [&] { InstallHook(guardPasswords); });
        }
        if (!trayAdded_) RefreshTrayIcon();
    }
    SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    ShowWindow(hwnd_, startMinimized_ ? SW_SHOWMINNOACTIVE : SW_SHOW);
    UpdateWindow(hwnd_);
}

// ---- Message routing
// ------------------------------------------------------------------------------

// The window's end ends the program; the object stays until its owner lets it go.
void MainWindow::OnNcDestroy() {
    if (g_main == this) g_main = nullptr;
    hwnd_ = nullptr;
    if (created_) PostQuitMessage(0);
}

LRESULT MainWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == taskbarCreated_ && taskbarCreated_ != 0) {
        // Explorer restarted: without the icon a hidden window could not be reached. Added anew
        // through the normal refresh: the icon handle of the last addition may be gone (a DPI
        // change reloads the icons).
        if (trayAdded_) {
            trayAdded_ = false;
            RefreshTrayIcon();
        }
        return 0;
    }
    switch (msg) {
        case WM_CREATE:
            dpi_ = WindowDpi(hwnd_);
            CreateControls();
            CreateTooltips();
            CreateTrayMenu();
            SetWindowPos(hwnd_, nullptr, 0, 0, TwipsToPixels(kWindowWidthTwips, dpi_),
                         TwipsToPixels(kWindowHeightTwips, dpi_),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            ApplyDpi(dpi_);
            return 0;
        case WM_DPICHANGED: {
            const RECT* suggested = reinterpret_cast<const RECT*>(lp);
            SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            ApplyDpi(HIWORD(wp));
            return 0;
        }
        case WM_ERASEBKGND: {
            RECT r;
            GetClientRect(hwnd_, &r);
            FillRect(reinterpret_cast<HDC>(wp), &r, background_.Get());
            return 1;
        }
        case WM_PAINT:
            Paint();
            return 0;
        case WM_CTLCOLORSTATIC: {
            const HDC dc = reinterpret_cast<HDC>(wp);
            if (reinterpret_cast<HWND>(lp) == Ctl(ControlId::txtNum)) {
                SetBkColor(dc, RGB(255, 255, 255));
                return reinterpret_cast<LRESULT>(white_.Get());
            }
            SetTextColor(dc, ToColor(kBlueText));
            SetBkColor(dc, ToColor(kBackground));
            SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<LRESULT>(background_.Get());
        }
        case WM_DRAWITEM:
            return DrawGlyphControl(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp)) ? TRUE : FALSE;
        case WM_SETCURSOR: {
            const HWND over = reinterpret_cast<HWND>(wp);
            for (ControlId id : {ControlId::lblOk, ControlId::lblPreferencias, ControlId::lblAcerca,
                                 ControlId::lblCerrar, ControlId::cmdPerso})
                if (over == Ctl(id)) {
                    SetCursor(HandCursor(instance_));
                    return TRUE;
                }
            return DefWindowProcW(hwnd_, msg, wp, lp);
        }
        case WM_COMMAND:
            OnCommand(LOWORD(wp), HIWORD(wp));
            return 0;
        case WM_VSCROLL:
            if (reinterpret_cast<HWND>(lp) == Ctl(ControlId::VSNum)) OnSpinnerScroll(wp);
            return 0;
        case WM_TIMER:
            if (wp == kHoverTimer) UpdateHoverHelp();
            return 0;
        case WM_SHOWWINDOW:
            // Asked after the change has been made: WM_SHOWWINDOW comes before it.
            PostMessageW(hwnd_, kUpdateHoverTimer, 0, 0);
            return DefWindowProcW(hwnd_, msg, wp, lp);
        case kUpdateHoverTimer:
            UpdateHoverTimer();
            return 0;
        case kTrayCallback:
            OnTrayNotify(lp);
            return 0;
        case kApplyActivationLater:
            ApplyActivationState();
            return 0;
        case kShowPostedError:
            ShowPostedErrors();
            return 0;
        case kFocusToggle:
            SetFocus(Ctl(ControlId::chkOn));
            return 0;
        case WM_ACTIVATE:
            OnActivate(wp);
            return 0;
        case WM_SIZE:
            if (ShouldHideWhenMinimized(wp == SIZE_MINIMIZED, store_)) ShowWindow(hwnd_, SW_HIDE);
            PostMessageW(hwnd_, kUpdateHoverTimer, 0, 0);
            return 0;
        case WM_SYSCOMMAND:
            if ((wp & 0xFFF0) == SC_CLOSE) {
                RequestClose(CloseOrigin::TitleBar);
                return 0;
            }
            if ((wp & 0xFFF0) == SC_MINIMIZE) RememberFocus();
            return DefWindowProcW(hwnd_, msg, wp, lp);
        case WM_CLOSE:
            // Not through the system menu: the Task Manager or another program closes us.
            RequestClose(CloseOrigin::TaskManager);
            return 0;
        case WM_QUERYENDSESSION: {
            CloseBeforeAsking();
            const CloseDecision decision = DecideClose(CloseOrigin::SessionEnd, store_);
            if (decision.action != CloseAction::Ask) return TRUE;
            return ShowMessageBox(hwnd_, Message(decision.question), Message(kConfirmTitleMessage),
                                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
        }
        case WM_ENDSESSION:
            // The session ends: asked already (WM_QUERYENDSESSION), the close goes ahead.
            if (wp) {
                CloseAllSecondaryWindows();
                if (ModalDepth() > 0)
                    PostWhenNoModalLoop(hwnd_, kCloseLater, kCloseGoesAhead);
                else
                    DestroyWindow(hwnd_);
            }
            return 0;
        case kCloseLater:
            // A decided close goes on at the program's own loop, once no nested loop runs.
            if (wp == kCloseGoesAhead) {
                if (ModalDepth() > 0)
                    PostWhenNoModalLoop(hwnd_, kCloseLater, kCloseGoesAhead);
                else
                    DestroyWindow(hwnd_);
            } else {
                RequestClose(static_cast<CloseOrigin>(wp));
            }
            return 0;
        case WM_DESTROY:
            Unload();
            return 0;
        default:
            return DefWindowProcW(hwnd_, msg, wp, lp);
    }
}

LRESULT CALLBACK MainWindow::ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                         DWORD_PTR self) {
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, ControlProc, id);
    LRESULT result = 0;
    bool handled = false;
    Guarded(GetParent(hwnd), [&] {
        result = reinterpret_cast<MainWindow*>(self)->HandleControlMessage(
            static_cast<ControlId>(id), hwnd, msg, wp, lp);
        handled = true;
    });
    return handled ? result : DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT MainWindow::HandleControlMessage(ControlId id, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (id == ControlId::txtComa || id == ControlId::txtPunto) {
        switch (ClassifyBoxInput(msg, wp)) {
            case BoxInput::Paste:
                // A paste is typed input too: only the punctuation set, up to the limit.
                ReplaceSelection(hwnd,
                                 FilterPunctuationPaste(ClipboardTextForPaste(hwnd),
                                                        PasteRoom(hwnd, kPunctuationBoxLimit)));
                return 0;
            case BoxInput::TypedChar:
                if (!IsPunctuationBoxChar(static_cast<char32_t>(wp))) return 0;
                break;
            case BoxInput::Pass:
                break;
        }
    } else if (id == ControlId::txtNum) {
        if (msg == WM_CHAR || msg == WM_PASTE || msg == WM_CUT || msg == WM_CLEAR) return 0;
        if (msg == WM_KEYUP) {
            if (const auto count =
                    VowelCountAfterKey(SpinnerCount(), static_cast<std::uint32_t>(wp)))
                SetSpinnerCount(*count);
            return 0;
        }
    } else if (id == ControlId::VSNum && (msg == WM_SETFOCUS || msg == WM_LBUTTONDOWN)) {
        // The spinner never keeps the focus: a click on it passes the focus to the toggle (it has
        // no tab stop, so a click alone would not give it the focus to pass on). Its arrows
        // still work with the mouse.
        PostMessageW(hwnd_, kFocusToggle, 0, 0);
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

// ---- Public entry points
// -------------------------------------------------------------------------

HWND ShowMainWindow(HINSTANCE instance, SettingsStore& store, PersonalAlphabet& personal) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    DiscardMainWindow();
    g_mainObject = std::make_unique<MainWindow>(instance, store, personal);
    MainWindow* self = g_mainObject.get();
    self->Create();  // a failure leaves no window, and the object goes with the next one
    g_main = self;
    self->Load();
    return self->Handle();
}

void DiscardMainWindow() noexcept {
    if (g_mainObject && g_mainObject->Handle()) DestroyWindow(g_mainObject->Handle());
    g_mainObject.reset();
}

bool HandleMainWindowDialogKeys(MSG& msg) {
    if (!g_main || !g_main->Handle()) return false;
    if (msg.hwnd != g_main->Handle() && !IsChild(g_main->Handle(), msg.hwnd)) return false;
    return g_main->DialogKeys(msg);
}

HWND MainWindowHandle() noexcept {
    return g_main ? g_main->Handle() : nullptr;
}

PanelSnapshot ReadMainWindowPanel() {
    if (!g_main) throw AppError(kErrUnexpected, "The main window is not loaded.");
    return g_main->ReadPanel();
}

void ApplyMainWindowTexts() {
    if (g_main) g_main->ApplyMainWindowTexts();
}

}  // namespace vx::win
