// The one base of every window of the program (the main window, the forms, the about window, the
// splash): the object given to CreateWindowExW is kept with the window from WM_NCCREATE on, every
// message goes to HandleMessage inside the one guard of that event, and WM_NCDESTROY only clears
// the back-pointer. The object belongs to whoever made it, never to its window: nothing here or in
// a derived class deletes itself.
//
// What the base does for every window: registers the class once, creates the window and reports
// a failed WM_CREATE once (its own exception, thrown again by Create), follows the DPI (WM_CREATE
// and WM_DPICHANGED call ApplyDpi, and size the window's icon for it), paints the program's
// background, colours static captions blue on it, gives the focus back to the control that had it
// when the window is activated again, and routes the messages of subclassed controls to
// OnControlMessage inside the same guard.
#pragma once

#include <windows.h>

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "routed_window.h"
#include "window_kit.h"

namespace vx::win {

struct WindowSpec {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
    int width = 100, height = 100;  // pixels; ApplyDpi usually sizes the window itself
    int x = 0, y = 0;
    int iconId = 0;  // the window's icon resource, if any
};

class WindowBase {
  public:
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;
    // Destroys the window when it is still there; its last messages go to the default procedure
    // (the derived object is gone already).
    virtual ~WindowBase();

    HWND Handle() const noexcept { return hwnd_; }
    // False once the window has been destroyed, e.g. from inside the loop of a message box.
    bool IsOpen() const noexcept { return hwnd_ != nullptr; }

  protected:
    explicit WindowBase(HINSTANCE instance) noexcept : instance_(instance) {}

    // Registers the class (once per process) and creates the window with this object. Throws
    // when the window cannot be made: the failure of WM_CREATE itself when it had one (no box
    // was shown for it), else an AppError. No window is left then.
    HWND Create(const WindowSpec& spec, const std::wstring& caption, HWND owner);

    // WM_CREATE: the controls. A throw makes the creation fail; Create reports it.
    virtual void OnCreate() {}
    // Sizes, places and fonts at `dpi` (at creation and when the window moves to another DPI).
    virtual void ApplyDpi(UINT /*dpi*/) {}
    // Every other message. The default: the base's common handling, then DefWindowProcW.
    virtual LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) { return BaseMessage(msg, wp, lp); }
    // A message of a control given to SubclassControl (inside the same guard).
    virtual LRESULT OnControlMessage(int id, HWND control, UINT msg, WPARAM wp, LPARAM lp);
    // The window is gone (WM_NCDESTROY): hwnd_ is null already.
    virtual void OnDestroyed() {}

    // The common handling: the background, blue static captions, the focus memory of
    // WM_ACTIVATE; DefWindowProcW for anything else.
    LRESULT BaseMessage(UINT msg, WPARAM wp, LPARAM lp);
    // The blue-on-background look of a static caption (WM_CTLCOLORSTATIC).
    LRESULT CaptionColours(HDC dc) const noexcept;
    // Routes the control's messages to OnControlMessage with `id`.
    void SubclassControl(HWND control, int id);
    // The focus memory: kept when the window is left, given back when it is activated again (to
    // the first tab stop when that control can no longer take it).
    void RememberFocus() noexcept;
    void RestoreFocus() noexcept;

    HINSTANCE instance_;
    HWND hwnd_ = nullptr;
    UINT dpi_ = 96;
    HWND focus_ = nullptr;
    OwnedBrush background_;  // the program's colour; set by Create
    OwnedBrush white_;       // text boxes

  private:
    friend LRESULT CALLBACK RoutedWindowProc<WindowBase>(HWND, UINT, WPARAM, LPARAM);
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    void OnNcDestroy() noexcept;
    void ApplyWindowIcons(UINT dpi) noexcept;
    static LRESULT CALLBACK ControlProc(HWND control, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                        DWORD_PTR self);

    std::exception_ptr createFailure_;  // why WM_CREATE failed, thrown again by Create
    int iconId_ = 0;
    OwnedIcon bigIcon_, smallIcon_;  // the window's icons at its DPI (WM_SETICON)
    std::vector<std::pair<HWND, UINT_PTR>> subclassed_;
};

}  // namespace vx::win
