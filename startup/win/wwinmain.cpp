// The program's entry: the splash window's load performs the start-up, its unload shows the main
// window, and the message loop runs until the main window ends the program.
#include <windows.h>
#include <commctrl.h>

#include "main_window.h"
#include "registry_store.h"
#include "splash.h"
#include "win_util.h"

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
    if (splash.Load() == Splash::LoadResult::EndProgram) return 0;
    splash.Show();
    return RunMessageLoop();
}

}  // namespace
}  // namespace vx::win

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int exitCode = 1;
    vx::win::Guarded(nullptr, [&] { exitCode = vx::win::RunProgram(instance); });
    return exitCode;
}
