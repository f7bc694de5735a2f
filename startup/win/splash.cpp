#include "splash.h"

#include <string>
#include <utility>
#include <vector>

#include "app_error.h"
#include "error_box.h"
#include "topmost.h"
#include "keyboard_hook.h"
#include "personal_rules.h"
#include "program_path.h"
#include "modal_loops.h"
#include "modal_window.h"
#include "resource_ids.h"
#include "settings_keys.h"
#include "startup_rules.h"
#include "string_catalog.h"
#include "window_kit.h"

namespace vx::win {

namespace {

constexpr wchar_t kClassName[] = L"VexaglyphSplash";
constexpr UINT_PTR kTrmIntro = 1;

[[noreturn]] void ThrowLastError(int number, const char* what) {
    throw AppError(number, std::string(what) + " (error " + std::to_string(GetLastError()) + ").");
}

std::string ModulePath() {
    const std::string path = ExecutablePath();
    return path.empty() ? "Vexaglyph" : path;
}

}  // namespace

Splash::Splash(HINSTANCE instance, SettingsStore& store, PersonalAlphabet& personal)
    : WindowBase(instance), store_(store), personal_(personal) {}

Splash::~Splash() {
    if (hwnd_) DestroyWindow(hwnd_);
}

void Splash::Create() {
    // The logo is stored run-length encoded; should the system not make a DIB section of such
    // a bitmap, a device bitmap serves the same.
    logo_.reset(static_cast<HBITMAP>(LoadImageW(instance_, MAKEINTRESOURCEW(IDB_SPLASH_LOGO),
                                                IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    if (!logo_)
        logo_.reset(static_cast<HBITMAP>(
            LoadImageW(instance_, MAKEINTRESOURCEW(IDB_SPLASH_LOGO), IMAGE_BITMAP, 0, 0, 0)));

    // Borderless and without a taskbar button; WS_EX_LAYERED is added by the load. A tool
    // window gets no button from Windows, but Wine's taskbar gives one to every visible window
    // that has no owner: the splash is owned by a window that is never shown (without it, it
    // shows all the same).
    owner_.Reset(CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                 nullptr, instance_, nullptr));
    WindowSpec spec{kClassName, WS_POPUP, WS_EX_TOOLWINDOW, 0, 0};
    spec.iconId = IDI_APP;
    WindowBase::Create(spec, L"Vexaglyph", owner_.Get());
    const PixelRect size = startup::SplashPlacement(0, 0, dpi_);
    SetWindowPos(hwnd_, nullptr, 0, 0, size.width, size.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RegisterSecondaryWindow(SecondaryWindow::Splash, hwnd_);
}

Splash::LoadResult Splash::Load() {
    LoadResult result = LoadResult::Show;
    // One guard for the whole load: a failure skips the steps after it and the splash still shows.
    Guarded(nullptr, [&] {
        // A letter that cannot be read gets its placeholder; the start goes on, and the user
        // hears of it once.
        std::vector<std::string> failures;
        personal_ = ReadPersonalAlphabetTolerant(store_, failures);
        if (!failures.empty()) {
            std::string text;
            for (const std::string& f : failures) text += (text.empty() ? "" : "\n") + f;
            ShowMessageBox(nullptr, Widen(text), Widen(kErrorBoxTitle), MB_OK | MB_ICONERROR);
        }
        StringCatalog::ChooseStartupLanguage(store_, GetSystemDefaultLangID());
        // A copy that is ending is waited for; one that runs on turns this start away, and of
        // many starts turned away at once, one says so.
        if (singleInstance_.AnotherIsRunning() && !singleInstance_.WaitForRunningCopy()) {
            result = LoadResult::EndProgram;
            SingleInstance::Telling telling;
            if (telling.Tells()) ShowAlreadyRunning();
            return;
        }
        if (!SetTimer(hwnd_, kTrmIntro, startup::kIntroMilliseconds, nullptr))
            ThrowLastError(kErrUnexpected, "The splash timer could not be started");
        Centre();
        MakeMagentaSeeThrough();
        SetTopmost("Enabled", hwnd_);
    });
    return result;
}

void Splash::ShowAlreadyRunning() {
    const std::wstring text =
        Widen(startup::AlreadyRunningText(ModulePath(), StringCatalog::LoadMessage(1)));
    const std::wstring title = Widen(StringCatalog::LoadMessage(2));
    ShowMessageBox(nullptr, text, title, MB_OK | MB_ICONEXCLAMATION);
}

void Splash::Centre() {
    const PixelRect r = startup::SplashPlacement(GetSystemMetrics(SM_CXSCREEN),
                                                 GetSystemMetrics(SM_CYSCREEN), dpi_);
    if (!SetWindowPos(hwnd_, nullptr, r.left, r.top, r.width, r.height,
                      SWP_NOZORDER | SWP_NOACTIVATE))
        ThrowLastError(kErrWindowPlacement, "The splash window could not be centred");
}

void Splash::MakeMagentaSeeThrough() {
    SetLastError(0);
    const LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_EXSTYLE);
    if (style == 0 && GetLastError() != 0)
        ThrowLastError(kErrWindowPlacement, "The splash window's style could not be read");
    SetLastError(0);
    if (!SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, style | WS_EX_LAYERED) && GetLastError() != 0)
        ThrowLastError(kErrWindowPlacement, "The splash window's style could not be changed");
    if (!SetLayeredWindowAttributes(hwnd_, ToColor(kSeeThrough), 0, LWA_COLORKEY))
        ThrowLastError(kErrWindowPlacement, "The splash window could not be made see-through");
}

void Splash::Show() {
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
    SetForegroundWindow(hwnd_);
    SetFocus(hwnd_);
}

void Splash::OnIntroTimer() {
    KillTimer(hwnd_, kTrmIntro);
    SetTopmost("Disabled", hwnd_);
    DestroyWindow(hwnd_);
}

bool Splash::RunUntilClosed() {
    MSG msg{};
    while (hwnd_) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (got == -1) return false;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    owner_.Reset();
    return true;
}

void Splash::PaintImage1() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT client;
    GetClientRect(hwnd_, &client);
    const OwnedBrush magenta(CreateSolidBrush(ToColor(kSeeThrough)));
    FillRect(dc, &client, magenta.Get());
    if (logo_) {
        BITMAP bm{};
        GetObjectW(logo_.get(), sizeof bm, &bm);
        HDC memory = CreateCompatibleDC(dc);
        const HGDIOBJ old = SelectObject(memory, logo_.get());
        // Whole pixels only: a blended pixel at the edge of the artwork would no longer match
        // the colour key and would show as a pink fringe.
        SetStretchBltMode(dc, COLORONCOLOR);
        const PixelRect r = startup::Image1Rect(dpi_);
        StretchBlt(dc, r.left, r.top, r.width, r.height, memory, 0, 0, bm.bmWidth, bm.bmHeight,
                   SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    EndPaint(hwnd_, &ps);
}

LRESULT Splash::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Every message runs inside the window procedure's guard (RoutedWindowProc).
        case WM_TIMER:
            if (wParam == kTrmIntro) {
                OnIntroTimer();
                return 0;
            }
            break;
        case WM_CHAR:  // any character key closes at once; F-keys and arrows bring no WM_CHAR
            DestroyWindow(hwnd_);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            PaintImage1();
            return 0;
        case WM_DESTROY:
            // Nothing else happens during the destruction: wWinMain goes on once it is over.
            KillTimer(hwnd_, kTrmIntro);
            RegisterSecondaryWindow(SecondaryWindow::Splash, nullptr);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace vx::win
