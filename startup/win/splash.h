// frmSplash: the see-through logo shown at start, whose load performs the whole start-up.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

#include "key_event.h"
#include "settings_store.h"
#include "single_instance.h"
#include "win_util.h"

namespace vx::win {

class Splash {
  public:
    Splash(HINSTANCE instance, SettingsStore& store, PersonalAlphabet& personal);
    ~Splash();
    Splash(const Splash&) = delete;
    Splash& operator=(const Splash&) = delete;

    enum class LoadResult { Show, EndProgram };

    // Creates the window, hidden, at its size for the screen's DPI. Throws on failure.
    void Create();
    // The load: personal alphabet, language, single instance, timer, centring, see-through,
    // topmost. EndProgram when another copy runs (the already-running box has been shown).
    LoadResult Load();
    // Shows the window and gives it the keyboard.
    void Show();

    // The main window shown when the splash closed; nullptr before that.
    HWND MainWindow() const noexcept { return mainWindow_; }

  private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void ShowAlreadyRunning();
    void Centre();
    void MakeMagentaSeeThrough();
    void OnIntroTimer();
    void OnUnload();
    void PaintImage1();

    enum class State { Loading, Shown, Closed };

    HINSTANCE instance_;
    SettingsStore& store_;
    PersonalAlphabet& personal_;
    SingleInstance singleInstance_;
    HWND hwnd_ = nullptr;
    HWND mainWindow_ = nullptr;
    UINT dpi_ = 96;
    State state_ = State::Loading;
    struct BitmapDeleter {
        void operator()(HBITMAP b) const noexcept { DeleteObject(b); }
    };
    std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter> logo_;  // Image1's picture
};

}  // namespace vx::win
