// The main window's object, shared by the files that make it up: main_window.cpp (creation,
// messages, activation, the load, the entry points), main_window_view.cpp (controls, DPI, icons,
// painting, texts, hover help) and main_window_panel.cpp (the panel's behaviour). Its tray icon
// and menu, its lifecycle and its hosting of the keyboard hook are classes of their own.
#pragma once

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "catalog_text.h"
#include "foreground_watcher.h"
#include "keyboard_host.h"
#include "main_window.h"
#include "main_window_layout.h"
#include "main_window_rules.h"
#include "settings_store.h"
#include "tray_icon.h"
#include "window_base.h"
#include "window_kit.h"
#include "window_lifecycle.h"

namespace vx::win {

struct SecondaryWindowContext;

// The main window's own messages.
inline constexpr UINT kTrayCallback = WM_APP + 1;          // the shell's notes about our icon
inline constexpr UINT kApplyActivationLater = WM_APP + 2;  // a toggle made inside the hook
inline constexpr UINT kShowPostedError = WM_APP + 3;       // an error raised inside the hook
inline constexpr UINT kFocusToggle = WM_APP + 4;           // the spinner passes the focus on
inline constexpr UINT kUpdateHoverTimer = WM_APP + 6;      // shown, hidden or resized
inline constexpr UINT kForegroundChanged = WM_APP + 7;     // another window came to the front
inline constexpr UINT kStepModeLater = WM_APP + 20;        // the next-mode key, wParam 1 forward
static_assert(kCloseLaterMessage == WM_APP + 5);
inline constexpr UINT_PTR kHoverTimer = 1;  // tmrMouse

class MainWindow final : public WindowBase,
                         public KeyboardClient,
                         private MainWindowLoadSink,
                         private LifecycleHost {
  public:
    MainWindow(HINSTANCE instance, SettingsStore& store, PersonalAlphabet& personal);
    ~MainWindow() override;

    HWND Create();
    void Load();

    PanelSnapshot ReadPanel();
    void ApplyMainWindowTexts();
    bool DialogKeys(MSG& msg);

    // Flips chkOn (the tray menu); the keyboard follows at its next key.
    void ToggleActivation();
    // The controls' state, the personal alphabet and the stored preferences (the F12 text, the
    // output's) as the keyboard thread reads them: published anew at every change of any of them.
    void PublishKeyboardSettings() noexcept;

    // KeyboardClient (called on the keyboard thread: they only post)
    void ActivationToggled(bool active) noexcept override;
    void ModeStepped(int step) noexcept override;
    void PostError(int number, const std::string& description) noexcept override;

  private:
    // WindowBase
    void OnCreate() override;
    void ApplyDpi(UINT dpi) override;
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    LRESULT OnControlMessage(int id, HWND control, UINT msg, WPARAM wp, LPARAM lp) override;
    void OnDestroyed() override;

    // LifecycleHost
    HWND LifecycleWindow() const noexcept override { return hwnd_; }
    void BeforeMinimize() noexcept override { RememberFocus(); }

    // The view (main_window_view.cpp).
    void CreateControls();
    void LoadIcons();
    void ShowStateIcon();
    void RenderToggleGlyph();
    bool DrawGlyphControl(const DRAWITEMSTRUCT& di);
    void Paint();
    LRESULT ControlColours(HDC dc, HWND control);
    bool SetHandCursor(HWND over);
    HWND Ctl(ControlId id) const { return controls_[static_cast<std::size_t>(id)]; }
    std::string Text(ControlId id) const;
    void SetText(ControlId id, const std::string& text);
    void SetTooltip(ControlId id, const std::wstring& text);
    void UpdateHoverTimer();
    void UpdateHoverHelp();

    // The panel (main_window_panel.cpp).
    bool Checked(ControlId id) const;
    int CheckState(ControlId id) const;
    void SetCheck(ControlId id, int state);
    int OnState() const { return CheckState(ControlId::chkOn); }
    void SelectModeNow(int n);
    void SetSpinnerCount(int count);
    int SpinnerCount() const;
    void OnSpinnerScroll(WPARAM wp);
    LRESULT PanelControlMessage(ControlId id, HWND control, UINT msg, WPARAM wp, LPARAM lp);

    // Activation and the tray.
    void ApplyActivationState();
    void RefreshTrayIcon();

    // Events.
    void OnCommand(int id, int code);
    void OnMenu(MenuId id);
    void OnTrayNotify(LPARAM lp);
    void OpenSecondary(void (*opener)(const SecondaryWindowContext&));
    void Unload();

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

    // The store as the secondary windows get it: every write there (the F12 text, a personal
    // letter) is published to the keyboard at once.
    class PublishingStore final : public SettingsStore {
      public:
        explicit PublishingStore(MainWindow& owner) noexcept : owner_(owner) {}
        std::optional<std::string> Read(std::string_view key) override;
        void Write(std::string_view key, std::string_view text) override;

      private:
        MainWindow& owner_;
    };

    void RefreshStoredPreferences() noexcept;
    // A hot key pressed in another program switched or changed the mode: the tray says so when
    // the user asked for it.
    void NotifyKeyChange();
    // A text of the window with F8, F12 and Pause replaced by the stored keys' names.
    std::wstring KeyText(int message) const;
    std::wstring TrayTipText();
    void ApplyKeyboardToggle(bool active);
    // The program in front decides whether the keyboard passes every key as typed.
    void ForegroundChanged();
    void ApplyNoRetype() noexcept;

    SettingsStore& store_;
    PersonalAlphabet& personal_;
    PublishingStore publishingStore_{*this};
    KeyboardPreferences stored_;             // as last read from the store
    std::vector<std::string> noRetype_;      // stored_.noRetypePrograms parsed
    std::string foregroundProgram_;          // the executable of the window in front
    bool pausedHere_ = false;                // that program is in noRetype_
    std::optional<std::uint32_t> ownLevel_;  // this process's integrity level
    bool outOfReach_ = false;                // the window in front is of a higher one
    std::array<std::string, 3> keyNames_{"F8", "F12", "Pause"};  // the stored hot keys' names
    ForegroundWatcher foreground_;
    WindowLifecycle lifecycle_;
    KeyboardHost keyboard_;
    TrayIcon tray_;
    TrayMenu menu_;
    UINT taskbarCreated_ = 0;
    bool created_ = false;  // CreateWindowExW succeeded: the window's end ends the program
    bool startMinimized_ = false;
    bool hoverTimer_ = false;

    // The view.
    std::array<HWND, kControlCount> controls_{};
    std::array<OwnedFont, kControlCount> fonts_;
    Tooltips tooltips_;
    AccessKeyMarker accessKeys_;
    OwnedBitmap toggleGlyph_;
    std::array<OwnedIcon, 2> bigIcons_, smallIcons_;  // [0] active, [1] inactive
    std::array<OwnedIcon, 2> trayIcons_;
    OwnedBitmap sideLeft_, sideRight_;
};

}  // namespace vx::win
