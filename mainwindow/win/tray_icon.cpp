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
    CopyText(data_.szTip, tip);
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

void TrayMenu::Track(HWND window) const {
    POINT pt;
    GetCursorPos(&pt);
    // Output under way (a long Pause) stops at the end of its chunk before the foreground moves:
    // none of it into the menu. While the menu is open the focus holds it on.
    const KeyOutputPause pause;
    // Without the foreground the menu would stay open when the user clicks elsewhere. A modal
    // window open over the main window keeps it (and stays in front of the main window).
    ForegroundForInput(window);
    // The menu runs a loop of its own, counted as every nested loop is: a close decided meanwhile
    // (the Task Manager's, the session's end) destroys the window only once the menu has returned.
    EnterModalLoop();
    TrackPopupMenu(popup_, TPM_RIGHTBUTTON | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, pt.x, pt.y, 0,
                   window, nullptr);
    LeaveModalLoop();
    // The menu's loop served every window: a command or a close from outside may have destroyed
    // the window. Only the handle is used from here, and only while it is there.
    if (IsWindow(window)) PostMessageW(window, WM_NULL, 0, 0);
}

}  // namespace vx::win
