#include "tray_icon.h"

#include <cwchar>
#include <iterator>

#include "keyboard_hook.h"
#include "main_window.h"
#include "modal_loops.h"
#include "modal_window.h"

namespace vx::win {
namespace {

constexpr UINT kTrayIconId = 1;

UINT CommandOf(MenuId id) noexcept {
    return static_cast<UINT>(MainWindowMenuCommand(id));
}

template <std::size_t N>
void CopyText(wchar_t (&to)[N], const std::wstring& text) noexcept {
    wcsncpy(to, text.c_str(), N - 1);
    to[N - 1] = L'\0';
}

}  // namespace

void TrayIcon::Show(HWND window, HICON icon, const std::wstring& tip) {
    data_ = NOTIFYICONDATAW{};
    data_.cbSize = sizeof data_;
    data_.hWnd = window;
    data_.uID = kTrayIconId;
    data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data_.uCallbackMessage = callback_;
    data_.hIcon = icon ? icon : LoadIconW(nullptr, IDI_APPLICATION);
    tip_ = tip;
    CopyText(data_.szTip, tipHeld_ ? std::wstring() : tip);
    if (!shown_ || !Shell_NotifyIconW(NIM_MODIFY, &data_)) Shell_NotifyIconW(NIM_ADD, &data_);
    shown_ = true;
}

void TrayIcon::Remove() noexcept {
    if (shown_) Shell_NotifyIconW(NIM_DELETE, &data_);
    shown_ = false;
}

namespace {
void Balloon(const NOTIFYICONDATAW& data, const std::wstring& title, const std::wstring& text,
             DWORD flags) noexcept {
    NOTIFYICONDATAW info = data;
    info.uFlags = NIF_INFO;
    CopyText(info.szInfo, text);
    CopyText(info.szInfoTitle, title);
    info.dwInfoFlags = flags;
    Shell_NotifyIconW(NIM_MODIFY, &info);
}
}  // namespace

void TrayIcon::Notify(const std::wstring& title, const std::wstring& text) const noexcept {
    Balloon(data_, title, text, NIIF_ERROR);
}

// Quiet: no sound for a change the user made with a key.
void TrayIcon::Inform(const std::wstring& title, const std::wstring& text) const noexcept {
    Balloon(data_, title, text, NIIF_INFO | NIIF_NOSOUND);
}

void TrayIcon::HoldTip(bool held) noexcept {
    if (held == tipHeld_) return;
    tipHeld_ = held;
    if (!shown_) return;
    NOTIFYICONDATAW tip = data_;
    tip.uFlags = NIF_TIP;
    CopyText(tip.szTip, held ? std::wstring() : tip_);
    if (Shell_NotifyIconW(NIM_MODIFY, &tip)) CopyText(data_.szTip, held ? std::wstring() : tip_);
}

void TrayMenu::Create() {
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
        if (item.id == MenuId::mnuRaya)
            AppendMenuW(parent, MF_SEPARATOR, CommandOf(item.id), nullptr);
        else if (item.id == MenuId::mnuMetod)
            AppendMenuW(parent, MF_POPUP, reinterpret_cast<UINT_PTR>(methods_), caption.c_str());
        else
            AppendMenuW(parent, MF_STRING, CommandOf(item.id), caption.c_str());
        places_[static_cast<std::size_t>(item.id)] = {parent, position};
    }
    SetMenuDefaultItem(popup_, CommandOf(MenuId::mnuResta), FALSE);
}

void TrayMenu::SetCaption(MenuId id, const std::wstring& text) {
    const Place& place = places_[static_cast<std::size_t>(id)];
    if (!place.parent) return;
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_STRING;
    std::wstring copy = text;
    mi.dwTypeData = copy.data();
    SetMenuItemInfoW(place.parent, place.position, TRUE, &mi);
}

void TrayMenu::CheckMode(int mode) {
    for (const MenuItemDef& item : TrayMenuTable())
        if (item.inMethodSubmenu)
            CheckMenuItem(methods_, CommandOf(item.id),
                          MF_BYCOMMAND | (item.mode == mode ? MF_CHECKED : MF_UNCHECKED));
}

// Microsoft's rule for a notification-area menu (TrackPopupMenu, Remarks,
// https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-trackpopupmenu): the
// menu's owner is made the foreground window before TrackPopupMenu, or the menu neither takes
// the keyboard nor closes on a click elsewhere, and a benign message (WM_NULL) is posted to it
// after, forcing the task switch. A hidden window cannot take the foreground (Wine leaves the
// keyboard with the window that had it; Windows gives no hidden window the input): while nothing
// of ours is on the screen, a stand-in owner of one pixel under the menu takes it,
// and the chosen command goes to the window as the menu would have sent it.
void TrayMenu::Track(HWND window) const {
    POINT pt;
    GetCursorPos(&pt);
    // Output under way (a long Pause) stops at the end of its chunk before the foreground moves:
    // none of it into the menu. While the menu is open the focus holds it on.
    const KeyOutputPause pause;
    OwnedWindow standIn;
    if (!IsWindowVisible(InnermostModalWindow(window))) {
        // One pixel inside the menu's corner (the menu opens with its lower right corner at
        // the pointer): the menu covers it.
        standIn.Reset(CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_CAPTION,
                                      pt.x - 1, pt.y - 1, 1, 1, window, nullptr,
                                      GetModuleHandleW(nullptr), nullptr));
        if (standIn) ShowWindow(standIn.Get(), SW_SHOW);
    }
    const HWND owner = standIn ? standIn.Get() : window;
    // A modal window open over the main window keeps the foreground (and stays in front of it).
    if (standIn)
        SetForegroundWindow(owner);
    else
        ForegroundForInput(window);
    // The menu runs a loop of its own, counted as every nested loop is: a close decided meanwhile
    // (the Task Manager's, the session's end) destroys the window only once the menu has returned.
    EnterModalLoop();
    const UINT command = static_cast<UINT>(TrackPopupMenu(
        popup_, TPM_RIGHTBUTTON | TPM_RIGHTALIGN | TPM_BOTTOMALIGN | (standIn ? TPM_RETURNCMD : 0),
        pt.x, pt.y, 0, owner, nullptr));
    LeaveModalLoop();
    // The menu's loop served every window: a command or a close from outside may have destroyed
    // the window. Only the handle is used from here, and only while it is there.
    if (IsWindow(owner)) PostMessageW(owner, WM_NULL, 0, 0);
    if (standIn && command != 0 && IsWindow(window))
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

}  // namespace vx::win
