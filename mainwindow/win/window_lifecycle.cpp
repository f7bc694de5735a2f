#include "window_lifecycle.h"

#include <string>

#include "catalog_text.h"
#include "error_box.h"
#include "keyboard_hook.h"
#include "modal_loops.h"
#include "modal_window.h"

namespace vx::win {

void CloseBeforeAsking() noexcept {
    CloseSecondaryWindow(SecondaryWindow::Preferences);
    CloseSecondaryWindow(SecondaryWindow::About);
    CloseSecondaryWindow(SecondaryWindow::Splash);
}

void WindowLifecycle::ShowAtLoad(bool minimized) {
    const HWND window = host_.LifecycleWindow();
    if (!window) return;
    if (!minimized) {
        ShowWindow(window, SW_SHOW);
        return;
    }
    ShowWindow(window, SW_SHOWMINNOACTIVE);
    // Wine's taskbar learns of a shown window only when the window is activated or its caption
    // is drawn active or inactive: a window shown minimized without the activation would have no
    // taskbar button until its first restore. Drawing its (inactive) caption tells the shell,
    // and is nothing more than a repaint elsewhere. A window HideWin has hidden has no button.
    if (IsWindowVisible(window)) SendMessageW(window, WM_NCACTIVATE, FALSE, 0);
}

void WindowLifecycle::Minimize() {
    const HWND window = host_.LifecycleWindow();
    // A hidden window stays hidden; it is minimized already.
    if (!window || !IsWindowVisible(window)) return;
    host_.BeforeMinimize();
    ShowWindow(window, SW_MINIMIZE);
}

void WindowLifecycle::Restore(bool toForeground) {
    const HWND window = host_.LifecycleWindow();
    if (!window) return;
    CloseSecondaryWindow(SecondaryWindow::About);
    // Output under way (a long Pause) reaches its window before ours takes the focus.
    const KeyOutputPause pause;
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    if (!toForeground) return;
    // In front of every other program's window, the modal window (if one is open) above it.
    // SetForegroundWindow activates; the window is also put at the top of the Z order itself, so
    // that one left behind another program is never active but hidden (Wine activates without
    // raising).
    const HWND front = InnermostModalWindow(window);
    for (HWND w : {window, front})
        SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ForegroundForInput(window);
}

void WindowLifecycle::RequestClose(CloseOrigin origin) {
    CloseBeforeAsking();
    const HWND self = host_.LifecycleWindow();
    if (!self) return;
    CloseDecision decision;
    if (!Guarded(self, [&] { decision = DecideClose(origin, store_); })) decision = {};
    switch (decision.action) {
        case CloseAction::Minimize:
            Minimize();
            return;
        case CloseAction::Ask: {
            std::wstring question, title;
            if (!Guarded(self, [&] {
                    question = CatalogText(decision.question);
                    title = CatalogText(kConfirmTitleMessage);
                }))
                break;
            // Over the window that takes input (a personal or language window still open), so
            // that a No gives the activation back to it.
            const int answer = ShowMessageBox(InnermostModalWindow(self), question, title,
                                              MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
            // The box's loop served every window: this one may be gone, or closed another way.
            if (host_.LifecycleWindow() != self || answer != IDYES) return;
            break;
        }
        case CloseAction::Close:
            break;
    }
    CloseAllSecondaryWindows();
    DestroyWhenNoModalLoop();
}

// A loop of a modal window or a box may still be on its way back through the window's code: the
// window goes once every one of them has returned.
void WindowLifecycle::DestroyWhenNoModalLoop() {
    const HWND window = host_.LifecycleWindow();
    if (!window) return;
    if (ModalLoopDepth() > 0)
        PostWhenNoModalLoop(window, kCloseLaterMessage, kCloseGoesAhead);
    else
        DestroyWindow(window);
}

UINT ComeForwardMessage() noexcept {
    static const UINT message = RegisterWindowMessageW(L"Vexaglyph.ComeForward");
    return message;
}

std::optional<LRESULT> WindowLifecycle::Handle(UINT msg, WPARAM wp, LPARAM /*lp*/) {
    const HWND window = host_.LifecycleWindow();
    if (msg == ComeForwardMessage() && msg != 0) {
        // Someone started the program again: they want the running copy (restored, also from
        // the tray), not a box alone.
        Restore(true);
        return 0;
    }
    switch (msg) {
        case WM_SYSCOMMAND:
            if ((wp & 0xFFF0) == SC_CLOSE) {
                RequestClose(CloseOrigin::TitleBar);
                return 0;
            }
            if ((wp & 0xFFF0) == SC_MINIMIZE) host_.BeforeMinimize();
            return std::nullopt;
        case WM_CLOSE:
            // Not through the system menu: the Task Manager or another program closes us.
            RequestClose(CloseOrigin::TaskManager);
            return 0;
        case WM_SIZE:
            if (ShouldHideWhenMinimized(wp == SIZE_MINIMIZED, store_)) ShowWindow(window, SW_HIDE);
            return std::nullopt;
        case WM_QUERYENDSESSION: {
            CloseBeforeAsking();
            const CloseDecision decision = DecideClose(CloseOrigin::SessionEnd, store_);
            if (decision.action != CloseAction::Ask) return TRUE;
            return ShowMessageBox(window, CatalogText(decision.question),
                                  CatalogText(kConfirmTitleMessage),
                                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
        }
        case WM_ENDSESSION:
            // The session ends: asked already (WM_QUERYENDSESSION), the close goes ahead.
            if (wp) {
                CloseAllSecondaryWindows();
                DestroyWhenNoModalLoop();
            }
            return 0;
        case kCloseLaterMessage:
            // A decided close goes on at the program's own loop, once no nested loop runs.
            if (wp == kCloseGoesAhead)
                DestroyWhenNoModalLoop();
            else
                RequestClose(static_cast<CloseOrigin>(wp));
            return 0;
        default:
            return std::nullopt;
    }
}

}  // namespace vx::win
