// The program's entry: the splash window's load performs the first steps of the start-up; once the
// splash has gone, the main window is loaded and shown, and the message loop runs until the main
// window ends the program.
#include <windows.h>
#include <commctrl.h>

#include "error_box.h"
#include "main_window.h"
#include "registry_store.h"
#include "splash.h"

namespace vx::win {
namespace {

int RunMessageLoop() {
    MSG msg{};
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
        if (got == -1) return 1;
        if (HandleMainWindowDialogKeys(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

int RunProgram(HINSTANCE instance) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);

    RegistrySettingsStore store;
    PersonalAlphabet personal;
    Splash splash(instance, store, personal);
    splash.Create();
    if (splash.Load() == Splash::LoadResult::EndProgram) {
        // Told that a copy runs already, the user is given that copy's window.
        BringRunningCopyForward();
        return 0;
    }
    splash.Show();
    // The main window starts after the splash is gone, not during its destruction: the main
    // window's load may show boxes and run loops of its own. Should it fail to appear, no window
    // is left and the program ends.
    if (splash.RunUntilClosed()) {
        HWND main = nullptr;
        Guarded(nullptr, [&] { main = ShowMainWindow(instance, store, personal); });
        if (!main) return 0;
    }
    const int exitCode = RunMessageLoop();
    splash.ProgramEnding();
    DiscardMainWindow();
    return exitCode;
}

}  // namespace
}  // namespace vx::win

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int exitCode = 1;
    vx::win::Guarded(nullptr, [&] { exitCode = vx::win::RunProgram(instance); });
    return exitCode;
}
