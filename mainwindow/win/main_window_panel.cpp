// The panel's behaviour: the mode options and what each shows or enables, the punctuation boxes'
// input, the vowel count and its spinner, and the panel read back as the live settings.
#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <string>

#include "main_window_impl.h"
#include "win_util.h"
#include "window_kit.h"

namespace vx::win {

bool MainWindow::Checked(ControlId id) const {
    return SendMessageW(Ctl(id), BM_GETCHECK, 0, 0) != BST_UNCHECKED;
}

int MainWindow::CheckState(ControlId id) const {
    return static_cast<int>(SendMessageW(Ctl(id), BM_GETCHECK, 0, 0));
}

void MainWindow::SetCheck(ControlId id, int state) {
    SendMessageW(Ctl(id), BM_SETCHECK, state != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    if (id == ControlId::chkOn) KeyboardSettings().SetActive(state != 0);
    PublishKeyboardSettings();
}

PanelSnapshot MainWindow::ReadPanel() {
    PanelSnapshot p;
    p.on = OnState();
    p.selected = 0;
    for (const ControlDef& c : MainWindowControls())
        if (c.kind == ControlKind::Option && Checked(c.id)) p.selected = c.mode;
    p.comma = CheckState(ControlId::chkComa);
    p.commaText = Text(ControlId::txtComa);
    p.point = CheckState(ControlId::chkPunto);
    p.pointText = Text(ControlId::txtPunto);
    p.espace = CheckState(ControlId::chkEspacio);
    p.vowels = CheckState(ControlId::chkVocales);
    p.vowelCount = Text(ControlId::txtNum);
    p.caps = CheckState(ControlId::chkMayuROT);
    // The box's own shown state: IsWindowVisible is false for every child of a hidden window.
    p.capsShown = (GetWindowLongPtrW(Ctl(ControlId::chkMayuROT), GWL_STYLE) & WS_VISIBLE) != 0;
    return p;
}

void MainWindow::SelectModeNow(int n) {
    const ModeControlStates s = SelectModeStates(n);
    for (const ControlDef& c : MainWindowControls())
        if (c.kind == ControlKind::Option)
            SendMessageW(Ctl(c.id), BM_SETCHECK, c.mode == s.mode ? BST_CHECKED : BST_UNCHECKED, 0);
    EnableWindow(Ctl(ControlId::cmdPerso), s.persoEnabled);
    const int vowels = s.vowelsShown ? SW_SHOWNA : SW_HIDE;
    if (s.vowelsCleared) SetCheck(ControlId::chkVocales, 0);
    for (ControlId id : {ControlId::chkVocales, ControlId::txtNum, ControlId::VSNum})
        ShowWindow(Ctl(id), vowels);
    ShowWindow(Ctl(ControlId::chkMayuROT), s.mayuRotShown ? SW_SHOWNA : SW_HIDE);
    EnableWindow(Ctl(ControlId::chkEspacio), s.espacioEnabled);
    menu_.CheckMode(s.mode);
    PublishKeyboardSettings();
    // The tip names the mode.
    if (tray_.Shown()) RefreshTrayIcon();
}

int MainWindow::SpinnerCount() const {
    return CountForSpinnerPosition(GetScrollPos(Ctl(ControlId::VSNum), SB_CTL));
}

void MainWindow::SetSpinnerCount(int count) {
    const HWND spinner = Ctl(ControlId::VSNum);
    const int before = GetScrollPos(spinner, SB_CTL);
    const int after = SpinnerPositionForCount(count);
    if (after == before) return;
    SetScrollPos(spinner, SB_CTL, after, TRUE);
    // Every change of the spinner's value shows in txtNum.
    SetText(ControlId::txtNum, std::to_string(CountForSpinnerPosition(after)));
}

void MainWindow::SetVowelCount(const std::string& text, long long count) {
    SetText(ControlId::txtNum, text);
    const int clamped = static_cast<int>(count < kMinVowelCount   ? kMinVowelCount
                                         : count > kMaxVowelCount ? kMaxVowelCount
                                                                  : count);
    SetScrollPos(Ctl(ControlId::VSNum), SB_CTL, SpinnerPositionForCount(clamped), TRUE);
}

void MainWindow::OnSpinnerScroll(WPARAM wp) {
    const int position = GetScrollPos(Ctl(ControlId::VSNum), SB_CTL);
    int target = position;
    switch (LOWORD(wp)) {
        case SB_LINEUP:
        case SB_PAGEUP:
            target = position - 1;
            break;
        case SB_LINEDOWN:
        case SB_PAGEDOWN:
            target = position + 1;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            target = static_cast<short>(HIWORD(wp));
            break;
        case SB_TOP:
            target = 0;
            break;
        case SB_BOTTOM:
            target = kMaxVowelCount - kMinVowelCount;
            break;
        default:
            return;
    }
    SetSpinnerCount(CountForSpinnerPosition(target));
}

LRESULT MainWindow::PanelControlMessage(ControlId id, HWND control, UINT msg, WPARAM wp,
                                        LPARAM lp) {
    if (id == ControlId::txtComa || id == ControlId::txtPunto) {
        // Only the punctuation set, typed or pasted, up to the limit.
        if (FilterBoxInput(control, msg, wp, kPunctuationBoxLimit, IsPunctuationBoxChar,
                           FilterPunctuationPaste))
            return 0;
    } else if (id == ControlId::txtNum) {
        if (msg == WM_CHAR || msg == WM_PASTE || msg == WM_CUT || msg == WM_CLEAR) return 0;
        if (msg == WM_KEYUP) {
            if (const auto count =
                    VowelCountAfterKey(SpinnerCount(), static_cast<std::uint32_t>(wp)))
                SetSpinnerCount(*count);
            return 0;
        }
    } else if (id == ControlId::VSNum && (msg == WM_SETFOCUS || msg == WM_LBUTTONDOWN)) {
        // The spinner never keeps the focus: a click on it passes the focus to the toggle (it has
        // no tab stop, so a click alone would not give it the focus to pass on). Its arrows
        // still work with the mouse.
        PostMessageW(hwnd_, kFocusToggle, 0, 0);
    }
    return DefSubclassProc(control, msg, wp, lp);
}

}  // namespace vx::win
