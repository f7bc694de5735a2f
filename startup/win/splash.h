// frmSplash: the see-through logo shown at start, whose load performs the first steps of the
// start-up. The program's own flow (wWinMain) starts the main window once the splash has gone.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

#include "key_event.h"
#include "settings_store.h"
#include "single_instance.h"
#include "win_util.h"
#include "window_base.h"

namespace vx::win {

class Splash final : public WindowBase {
  public:
    Splash(HINSTANCE instance, SettingsStore& store, PersonalAlphabet& personal);
    // The splash window goes while the object is whole, then its owner.
    ~Splash() override;

    enum class LoadResult { Show, EndProgram };

    // Creates the window, hidden, at its size for the screen's DPI. Throws on failure.
    void Create();
    // The load: personal alphabet, language, single instance, timer, centring, see-through,
    // topmost. EndProgram when another copy runs (the already-running box has been shown).
    LoadResult Load();
    // Shows the window and gives it the keyboard.
    void Show();
    // Serves the thread's messages until the splash has closed (its timer, a character key, or
    // a close of everything). False when a WM_QUIT came first; it is posted again for the
    // program's loop.
    bool RunUntilClosed();
    // The program is ending: a start from now on waits for it instead of being turned away.
    void ProgramEnding() noexcept { singleInstance_.Ending(); }

  private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    void ShowAlreadyRunning();
    void Centre();
    void MakeMagentaSeeThrough();
    void OnIntroTimer();
    void PaintImage1();

    SettingsStore& store_;
    PersonalAlphabet& personal_;
    SingleInstance singleInstance_;
    OwnedWindow owner_;  // hidden: an owned window gets no taskbar button
    struct BitmapDeleter {
        void operator()(HBITMAP b) const noexcept { DeleteObject(b); }
    };
    std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter> logo_;  // Image1's picture
};

}  // namespace vx::win
