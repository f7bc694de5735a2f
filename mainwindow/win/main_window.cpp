// frmOpciones: the program's one long-lived window. Its controls are the program's state: every
// change is published at once to the keyboard thread, which reads the latest at every keystroke;
// the preferences save reads them.
// The rules live in main_window_rules.cpp; this file carries them out with the Windows API: the
// window's making, its messages, the activation state, the load and the entry points.
#include "main_window.h"

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "app_error.h"
#include "error_box.h"
#include "hot_key_names.h"
#include "process_integrity.h"
#include "string_catalog.h"
#include "main_window_impl.h"
#include "modal_loops.h"
#include "modal_window.h"
#include "program_path.h"
#include "run_registration.h"
#include "about_window.h"
#include "language_window.h"
#include "personal_window.h"
#include "preferences_window.h"
#include "program_list.h"
#include "program_list_check.h"
#include "settings_keys.h"
#include "start_with_windows.h"
#include "win_util.h"
#include "worker_thread.h"

namespace vx::win {
namespace {

constexpr wchar_t kClassName[] = L"VexaglyphOpciones";

// The one main window object. It is this module's, not its window's: the window's end only clears
// the back-pointer, and the object goes when the next one is made or the program has ended.
std::unique_ptr<MainWindow> g_mainObject;

// The main window while its window is there (made and not yet destroyed), else nullptr.
MainWindow* LiveMainWindow() noexcept {
    return g_mainObject && g_mainObject->Handle() ? g_mainObject.get() : nullptr;
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, SettingsStore& store, PersonalAlphabet& personal)
    : WindowBase(instance),
      store_(store),
      personal_(personal),
      lifecycle_(*this, store),
      keyboard_(instance),
      tray_(kTrayCallback) {}

// While the object is whole: the window's end runs its usual course (the hook and the tray icon
// go, the program's loop is told).
MainWindow::~MainWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
}

// ---- Creation and the load ----------------------------------------------------------------------

HWND MainWindow::Create() {
    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
    WindowSpec spec{kClassName,
                    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                    WS_EX_CONTROLPARENT,
                    TwipsToPixels(kWindowWidthTwips, 96),
                    TwipsToPixels(kWindowHeightTwips, 96),
                    CW_USEDEFAULT,
                    CW_USEDEFAULT};
    const HWND hwnd = WindowBase::Create(spec, L"Vexaglyph", nullptr);
    created_ = true;
    return hwnd;
}

void MainWindow::OnCreate() {
    CreateControls();
    menu_.Create();
    SetWindowPos(hwnd_, nullptr, 0, 0, TwipsToPixels(kWindowWidthTwips, dpi_),
                 TwipsToPixels(kWindowHeightTwips, dpi_),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::Load() {
    // Centred on the screen, in twips as the window's sizes are given.
    Guarded(hwnd_, [&] { CentreWindow(hwnd_, dpi_); });

    // Bad stored values are named in one box at the end of the load, which went on with their
    // defaults; any other failure ends it at its step. Either way the window is shown.
    if (!Guarded(hwnd_, [&] { RunMainWindowLoad(store_, *this, ExecutableFolder()); })) {
        // The box has told the user: the window is shown, and the program still works with what
        // it has (hook, tray icon), so that a value can be mended through the preferences.
        startMinimized_ = false;
        if (!IsKeyboardHooked()) {
            bool guardPasswords = true;  // the default, when its own value is the bad one
            try {
                guardPasswords = ReadGuardPasswordsSetting(store_);
            } catch (const std::exception&) {
            }
            Guarded(hwnd_, [&] { InstallHook(guardPasswords); });
        }
        if (!tray_.Shown()) RefreshTrayIcon();
    }
    SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    lifecycle_.ShowAtLoad(startMinimized_);
    UpdateWindow(hwnd_);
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

void MainWindow::Unload() {
    // The program ends with the window: its workers (the keyboard's and those released earlier)
    // get one bound in all, however many of them are stuck (worker_thread.h).
    const ProgramEndWaits ending;
    KillTimer(hwnd_, kHoverTimer);
    hoverTimer_ = false;
    foreground_.Stop();
    tray_.Remove();
    keyboard_.Remove();
}

// The window's end ends the program; the object stays until its owner lets it go.
void MainWindow::OnDestroyed() {
    if (created_) PostQuitMessage(0);
}

// ---- Activation ---------------------------------------------------------------------------------

void MainWindow::ApplyActivationState() {
    KeyboardSettings().SetActive(OnState() != 0);
    if (OnState() == 0) StopKeyOutput();  // switched off: nothing more is typed
    RenderToggleGlyph();
    ApplyActivationCaptions();
    ShowStateIcon();
    RefreshTrayIcon();
}

void MainWindow::ToggleActivation() {
    SetCheck(ControlId::chkOn, ToggledState(OnState()));
    PostMessageW(hwnd_, kApplyActivationLater, 0, 0);
}

// F8 flipped the state on the keyboard thread already (and stopped its output when off); the
// displays (the tray among them, which waits on the shell) follow here.
void MainWindow::ActivationToggled(bool active) noexcept {
    PostMessageW(hwnd_, kApplyActivationLater, 1, active ? 1 : 0);
}

// The box shows the state as it is now, not as F8 left it: a click on the box between F8 and this
// message set the state since (both threads write it), and the box must never show the opposite.
void MainWindow::ApplyKeyboardToggle(bool active) {
    active = KeyboardSettings().Active();
    if ((OnState() != 0) == active) return;
    SendMessageW(Ctl(ControlId::chkOn), BM_SETCHECK, active ? BST_CHECKED : BST_UNCHECKED, 0);
    RenderToggleGlyph();
    ApplyActivationCaptions();
    ShowStateIcon();
    RefreshTrayIcon();
    NotifyKeyChange();
}

void MainWindow::ModeStepped(int step) noexcept {
    PostMessageW(hwnd_, kStepModeLater, step > 0 ? 1 : 0, 0);
}

// Only while another program is in front: in Vexaglyph's own windows the change shows already.
// The shell shows one notification of the icon at a time; a new one replaces the last.
void MainWindow::NotifyKeyChange() {
    if (!stored_.notify || !tray_.Shown()) return;
    DWORD pid = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &pid);
    if (pid == GetCurrentProcessId()) return;
    tray_.Inform(L"Vexaglyph", TrayTipText());
}

void MainWindow::InstallHook(bool guardPasswords) {
    ownLevel_ = ProcessIntegrityLevel(GetCurrentProcessId());
    RefreshStoredPreferences();
    KeyboardSettings().SetActive(OnState() != 0);
    PublishKeyboardSettings();
    keyboard_.Install(*this, guardPasswords);
    // Without the watch every program is retyped, as before the list existed.
    if (!foreground_.Watching() && foreground_.Start(hwnd_, kForegroundChanged))
        foreground_.SetNeeded(true);  // also for a window out of the hook's reach
}

// The stored preferences the keyboard follows are read here, on the windows' thread, never by
// the keyboard at the key. A value that cannot be read stays as it was (the preferences window
// names it).
void MainWindow::RefreshStoredPreferences() noexcept {
    try {
        const KeyboardPreferences read = ReadKeyboardPreferences(store_, stored_);
        const bool listChanged = read.noRetypePrograms != stored_.noRetypePrograms;
        if (listChanged) noRetype_ = ParseProgramList(read.noRetypePrograms);
        stored_ = read;
        // The window's texts name the keys as stored.
        const std::array<std::string, 3> names = HotKeyNames(stored_.hotKeys);
        if (names != keyNames_) {
            keyNames_ = names;
            if (created_) {
                ApplyMainWindowTexts();
                ApplyActivationCaptions();
            }
        }
        foreground_.SetNeeded(true);  // also for a window out of the hook's reach
        // The program in front may be in the new list, or no more.
        if (listChanged) ForegroundChanged();
    } catch (...) {
        // No memory for the copy: the keyboard goes on with what it had.
    }
}

void MainWindow::PublishKeyboardSettings() noexcept {
    if (!hwnd_) return;
    try {
        KeyboardSnapshot snapshot;
        snapshot.settings = ToTransformSettings(ReadPanel());
        snapshot.personal = personal_;
        snapshot.autoText = stored_.autoText;
        snapshot.typeAsKeys = stored_.typeAsKeys;
        snapshot.settings.hotKeys = stored_.hotKeys;
        snapshot.backspaceTakesBack = stored_.oneBackspace;
        // A stored F12 text that cannot be read is F12's fault: told when F12 is pressed, and
        // nothing typed.
        snapshot.autoTextFault = stored_.autoTextFault;
        snapshot.autoTextFaultText = stored_.autoTextFaultText;
        KeyboardSettings().Publish(std::move(snapshot));
    } catch (...) {
        // No memory for a copy: the keyboard goes on with the last one.
    }
}

// Another window came to the front: its program is looked up once, here, and the keyboard only
// reads the answer at its keys.
void MainWindow::ForegroundChanged() {
    ForegroundMovedTo(GetForegroundWindow());
    // With nothing listed, no program needs to be known.
    const HWND front = GetForegroundWindow();
    foregroundProgram_ = noRetype_.empty() ? std::string() : ProgramOfWindow(front);
    // A window of higher integrity takes the keys out of the hook's reach: the tip says so.
    const bool out = OutOfHooksReach(ownLevel_, WindowIntegrityLevel(front));
    if (out != outOfReach_) {
        outOfReach_ = out;
        if (tray_.Shown()) {
            try {
                RefreshTrayIcon();
            } catch (...) {
            }
        }
    }
    ApplyNoRetype();
}

void MainWindow::ApplyNoRetype() noexcept {
    const bool excluded = ProgramNeverRetyped(noRetype_, foregroundProgram_);
    SetFocusInExcludedProgram(excluded);
    if (excluded == pausedHere_) return;
    pausedHere_ = excluded;
    // The icon's tip says so; an icon not yet added gets the right tip when it is.
    if (tray_.Shown()) {
        try {
            RefreshTrayIcon();
        } catch (...) {
        }
    }
}

std::optional<std::string> MainWindow::PublishingStore::Read(std::string_view key) {
    return owner_.store_.Read(key);
}

void MainWindow::PublishingStore::Write(std::string_view key, std::string_view text) {
    owner_.store_.Write(key, text);
    owner_.RefreshStoredPreferences();
    owner_.PublishKeyboardSettings();
}

void MainWindow::SetOn(int state) {
    const int before = OnState();
    SetCheck(ControlId::chkOn, state);
    if (OnState() != before) ApplyActivationState();
}

void MainWindow::ApplyActivationCaptions() {
    const ActivationDisplay show = ActivationDisplayFor(OnState());
    // The menu names the on/off key beside the item, as menus name their shortcuts.
    const std::wstring key = Widen(keyNames_[0]);
    menu_.SetCaption(MenuId::mnuActi,
                     CatalogText(show.menuCaption) + (key.empty() ? L"" : L"\t" + key));
    SetTooltip(ControlId::chkOn, KeyText(show.toggleTooltip));
}

std::wstring MainWindow::KeyText(int message) const {
    return Widen(NameHotKeysIn(StringCatalog::LoadMessage(message), keyNames_));
}

// The tip's own words, then the mode: "Vexaglyph - Active - ROT13".
std::wstring MainWindow::TrayTipText() {
    const int tip = TrayTipFor(OnState(), pausedHere_, outOfReach_);
    const ModeName mode = ModeNameOf(SavedModeNumber(ReadPanel()));
    const std::wstring name = mode.message ? CatalogText(mode.message) : Widen(mode.fixed);
    return CatalogText(tip) + L" - " + name;
}

void MainWindow::RefreshTrayIcon() {
    const std::size_t which = OnState() != 0 ? 0 : 1;
    // Active, but not in the program in front: the tip says why nothing is retyped there.
    tray_.Show(hwnd_, trayIcons_[which].Get(), TrayTipText());
}

void MainWindow::PostError(int number, const std::string& description) noexcept {
    keyboard_.PostError(hwnd_, kShowPostedError, number, description);
}

// ---- Events -------------------------------------------------------------------------------------

// Tab, Shift+Tab and the arrows through the dialog manager; Enter presses a focused glyph button
// (the dialog manager would look for a default button instead) and Esc is the minimize button.
bool MainWindow::DialogKeys(MSG& msg) {
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) {
        if (msg.wParam == VK_ESCAPE) {
            lifecycle_.Minimize();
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

namespace {

BOOL CALLBACK NoteShownWindow(HWND window, LPARAM windows) {
    if (IsWindowVisible(window) && GetWindowTextLengthW(window) > 0)
        reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
    return TRUE;
}

// The executables of the top-level windows shown now (with a title: a person can name them).
std::vector<std::string> OpenWindowPrograms() {
    std::vector<HWND> windows;
    EnumWindows(NoteShownWindow, reinterpret_cast<LPARAM>(&windows));
    std::vector<std::string> programs;
    for (HWND w : windows)
        if (std::string path = ProgramOfWindow(w); !path.empty())
            programs.push_back(std::move(path));
    return programs;
}

}  // namespace

void MainWindow::OpenSecondary(void (*opener)(const SecondaryWindowContext&)) {
    opener(SecondaryWindowContext{
        instance_, hwnd_, publishingStore_, personal_, [this] { return ReadPanel(); },
        [this] {
            ApplyMainWindowTexts();
            ApplyPreferencesTexts();
        },
        [this] { OpenSecondary(OpenLanguageWindow); }, [] { return OpenWindowPrograms(); }});
    // A save there may have changed the stored preferences or the personal alphabet.
    RefreshStoredPreferences();
    PublishKeyboardSettings();
}

void MainWindow::OnCommand(int id, int code) {
    if (id >= MainWindowMenuCommand(MenuId{})) {
        OnMenu(static_cast<MenuId>(id - MainWindowMenuCommand(MenuId{})));
        return;
    }
    const int index = id - MainWindowControlId(ControlId{});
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
            lifecycle_.Minimize();
            break;
        case ControlId::lblPreferencias:
            OpenSecondary(OpenPreferencesWindow);
            break;
        case ControlId::lblAcerca:
            OpenSecondary(OpenAboutWindow);
            break;
        case ControlId::lblCerrar:
            lifecycle_.RequestClose(CloseOrigin::Program);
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
            lifecycle_.Restore(false);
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
            lifecycle_.Minimize();
            break;
        case MenuId::mnuSalir:
            lifecycle_.RequestClose(CloseOrigin::Program);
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
            lifecycle_.Restore(true);
            break;
        case TrayAction::ShowMenu: {
            const HWND self = hwnd_;
            tray_.HoldTip(true);
            menu_.Track(self);
            // The menu's loop served every window: this one may be gone (its icon with it).
            if (hwnd_ == self) tray_.HoldTip(false);
            break;
        }
        case TrayAction::None:
            break;
    }
}

// ---- Message routing ----------------------------------------------------------------------------

LRESULT MainWindow::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == taskbarCreated_ && taskbarCreated_ != 0) {
        // Explorer restarted: without the icon a hidden window could not be reached. Added anew
        // through the normal refresh, which shows the state as it stands now.
        if (tray_.Shown()) {
            tray_.ForgetShown();
            RefreshTrayIcon();
        }
        return 0;
    }
    if (const std::optional<LRESULT> answered = lifecycle_.Handle(msg, wp, lp)) return *answered;
    switch (msg) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_CTLCOLORSTATIC:
            return ControlColours(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
        case WM_DRAWITEM:
            return DrawGlyphControl(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp)) ? TRUE : FALSE;
        case WM_SETCURSOR:
            return SetHandCursor(reinterpret_cast<HWND>(wp)) ? TRUE
                                                             : DefWindowProcW(hwnd_, msg, wp, lp);
        case WM_COMMAND:
            OnCommand(LOWORD(wp), HIWORD(wp));
            PublishKeyboardSettings();
            return 0;
        case WM_VSCROLL:
            if (reinterpret_cast<HWND>(lp) == Ctl(ControlId::VSNum)) OnSpinnerScroll(wp);
            PublishKeyboardSettings();
            return 0;
        case WM_TIMER:
            if (wp == kHoverTimer) UpdateHoverHelp();
            return 0;
        case WM_SHOWWINDOW:
            // Asked after the change has been made: WM_SHOWWINDOW comes before it.
            PostMessageW(hwnd_, kUpdateHoverTimer, 0, 0);
            return DefWindowProcW(hwnd_, msg, wp, lp);
        case WM_SIZE:
            PostMessageW(hwnd_, kUpdateHoverTimer, 0, 0);
            return 0;
        case kUpdateHoverTimer:
            UpdateHoverTimer();
            return 0;
        case kTrayCallback:
            OnTrayNotify(lp);
            return 0;
        case kApplyActivationLater:
            if (wp == 1)
                ApplyKeyboardToggle(lp != 0);
            else
                ApplyActivationState();
            PublishKeyboardSettings();
            return 0;
        case kShowPostedError:
            keyboard_.ShowPostedErrors(hwnd_, tray_);
            return 0;
        case kFocusToggle:
            SetFocus(Ctl(ControlId::chkOn));
            return 0;
        case kForegroundChanged:
            ForegroundChanged();
            return 0;
        case kStepModeLater:
            Guarded(hwnd_, [&] {
                SelectModeNow(SteppedMode(SavedModeNumber(ReadPanel()), wp == 1 ? 1 : -1));
                NotifyKeyChange();
            });
            return 0;
        case WM_DESTROY:
            Unload();
            return 0;
        default:
            return BaseMessage(msg, wp, lp);
    }
}

LRESULT MainWindow::OnControlMessage(int id, HWND control, UINT msg, WPARAM wp, LPARAM lp) {
    return PanelControlMessage(static_cast<ControlId>(id), control, msg, wp, lp);
}

// ---- Public entry points ------------------------------------------------------------------------

HWND ShowMainWindow(HINSTANCE instance, SettingsStore& store, PersonalAlphabet& personal) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    DiscardMainWindow();
    g_mainObject = std::make_unique<MainWindow>(instance, store, personal);
    MainWindow* self = g_mainObject.get();
    self->Create();  // a failure leaves no window, and the object goes with the next one
    self->Load();
    return self->Handle();
}

void DiscardMainWindow() noexcept {
    g_mainObject.reset();  // its window, if still there, is destroyed first
}

bool HandleMainWindowDialogKeys(MSG& msg) {
    MainWindow* main = LiveMainWindow();
    if (!main) return false;
    if (msg.hwnd != main->Handle() && !IsChild(main->Handle(), msg.hwnd)) return false;
    return main->DialogKeys(msg);
}

HWND MainWindowHandle() noexcept {
    MainWindow* main = LiveMainWindow();
    return main ? main->Handle() : nullptr;
}

PanelSnapshot ReadMainWindowPanel() {
    MainWindow* main = LiveMainWindow();
    if (!main) throw AppError(kErrUnexpected, "The main window is not loaded.");
    return main->ReadPanel();
}

void ApplyMainWindowTexts() {
    if (MainWindow* main = LiveMainWindow()) main->ApplyMainWindowTexts();
}

// The user started us and has just answered our box: the right to the foreground is ours to pass
// on, and the running copy could not take it by itself.
bool BringRunningCopyForward() noexcept {
    const HWND running = FindWindowW(kClassName, nullptr);
    if (!running) return false;
    DWORD process = 0;
    GetWindowThreadProcessId(running, &process);
    if (process != 0) AllowSetForegroundWindow(process);
    return PostMessageW(running, ComeForwardMessage(), 0, 0) != FALSE;
}

}  // namespace vx::win
