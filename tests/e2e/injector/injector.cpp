// vx_e2e_injector: another program at work on the keyboard while a person types, as macro tools,
// remote-control programs and other keyboard utilities are.
//
//   vx_e2e_injector.exe VERB DIR
//
// VERB:
//   keys      every 100 ms types one of "2", Shift+Q, Shift+D, Shift+K in turn with SendInput
//             (virtual keys with their scan codes, one SendInput call for each, as a macro tool
//             sends them); starts once DIR\go.txt exists
//   unicode   the same with the characters "ж", "ψ", "€", "ß" (KEYEVENTF_UNICODE)
//   swallow   installs a low-level keyboard hook that swallows every injected event (it returns 1
//             without passing it on), and lets every other event through
//   swallow7  the same, swallowing only every 7th injected event it sees
//   swallowslow  as swallow, its callback taking 30 ms over every event
//   swallowbehind  as swallow, but swallowing only once DIR\go.txt exists (it writes
//             DIR\going.txt then): started before the program, its hook stands after the
//             program's in the chain
//   swallowbehindslow  the same, its callback taking 30 ms over every event
//   slow      a hook that swallows nothing, its callback taking 30 ms over every event
// It writes DIR\ready.txt once at work (the hook installed), ends when DIR\stop.txt exists, and
// then writes DIR\done.txt (UTF-8): for keys and unicode the characters it typed, one for each
// SendInput call that went in whole, in order; for the hooks "seen N swallowed M" (injected
// events) and the keys of Shift, Ctrl and Alt the system holds down as it ends ("down: none").
#include <windows.h>

#include <string>

namespace {

std::wstring g_dir;
bool g_swallowAll = false;
bool g_swallowNone = false;
bool g_waitGo = false;  // swallows only once go.txt exists
bool g_going = false;
DWORD g_callbackMs = 0;  // how long the callback takes over each event
unsigned long g_seen = 0;
unsigned long g_swallowed = 0;

std::wstring PathOf(const wchar_t* name) {
    return g_dir + L"\\" + name;
}

bool Exists(const wchar_t* name) {
    return GetFileAttributesW(PathOf(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Through a temporary file and a rename: a reader never sees half of it.
void WriteFileText(const wchar_t* name, const std::wstring& text) {
    std::string utf8;
    if (!text.empty()) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                          nullptr, 0, nullptr, nullptr);
        utf8.resize(static_cast<std::size_t>(n));
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), n,
                            nullptr, nullptr);
    }
    const std::wstring tmp = PathOf(name) + L".tmp";
    HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD put = 0;
    if (!utf8.empty()) WriteFile(h, utf8.data(), static_cast<DWORD>(utf8.size()), &put, nullptr);
    CloseHandle(h);
    MoveFileExW(tmp.c_str(), PathOf(name).c_str(), MOVEFILE_REPLACE_EXISTING);
}

INPUT Key(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

INPUT Unicode(wchar_t c, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wScan = c;
    in.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    return in;
}

int Inject(bool unicode) {
    const wchar_t keys[] = {L'2', L'Q', L'D', L'K'};
    const wchar_t characters[] = {L'\x0436', L'\x03C8', L'\x20AC', L'\x00DF'};
    WriteFileText(L"ready.txt", L"ready");
    while (!Exists(L"go.txt")) {
        if (Exists(L"stop.txt")) break;
        Sleep(20);
    }
    std::wstring typed;
    for (unsigned n = 0; !Exists(L"stop.txt"); ++n) {
        INPUT inputs[4];
        UINT count = 0;
        const wchar_t c = unicode ? characters[n % 4] : keys[n % 4];
        if (unicode) {
            inputs[count++] = Unicode(c, false);
            inputs[count++] = Unicode(c, true);
        } else if (c == L'2') {
            inputs[count++] = Key('2', false);
            inputs[count++] = Key('2', true);
        } else {
            inputs[count++] = Key(VK_LSHIFT, false);
            inputs[count++] = Key(static_cast<WORD>(c), false);
            inputs[count++] = Key(static_cast<WORD>(c), true);
            inputs[count++] = Key(VK_LSHIFT, true);
        }
        if (SendInput(count, inputs, sizeof(INPUT)) == count) typed += c;
        Sleep(100);
    }
    WriteFileText(L"done.txt", typed);
    return 0;
}

LRESULT CALLBACK SwallowProc(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION) {
        const auto* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp);
        if (g_callbackMs) Sleep(g_callbackMs);
        if ((k->flags & LLKHF_INJECTED) && !g_swallowNone && (!g_waitGo || g_going)) {
            ++g_seen;
            if (g_swallowAll || g_seen % 7 == 0) {
                ++g_swallowed;
                return 1;
            }
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

int Swallow() {
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, SwallowProc, GetModuleHandleW(nullptr), 0);
    if (!hook) return 1;
    WriteFileText(L"ready.txt", L"ready");
    SetTimer(nullptr, 0, 100, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && Exists(L"stop.txt")) break;
        if (msg.message == WM_TIMER && g_waitGo && !g_going && Exists(L"go.txt")) {
            g_going = true;
            WriteFileText(L"going.txt", L"going");
        }
        DispatchMessageW(&msg);
    }
    UnhookWindowsHookEx(hook);
    std::wstring down;
    if (GetAsyncKeyState(VK_SHIFT) < 0) down += L" Shift";
    if (GetAsyncKeyState(VK_CONTROL) < 0) down += L" Ctrl";
    if (GetAsyncKeyState(VK_MENU) < 0) down += L" Alt";
    WriteFileText(L"done.txt", L"seen " + std::to_wstring(g_seen) + L" swallowed " +
                                   std::to_wstring(g_swallowed) + L" down:" +
                                   (down.empty() ? std::wstring(L" none") : down));
    return 0;
}

}  // namespace

// The command line: the verb, then the folder (the rest, quotes dropped).
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR cmdLine, int) {
    std::wstring line = cmdLine ? cmdLine : L"";
    const std::size_t space = line.find(L' ');
    if (space == std::wstring::npos) return 2;
    const std::wstring verb = line.substr(0, space);
    g_dir = line.substr(space + 1);
    while (!g_dir.empty() && (g_dir.back() == L' ' || g_dir.back() == L'"')) g_dir.pop_back();
    while (!g_dir.empty() && (g_dir.front() == L' ' || g_dir.front() == L'"')) g_dir.erase(0, 1);
    if (g_dir.empty()) return 2;
    if (verb == L"keys" || verb == L"unicode") return Inject(verb == L"unicode");
    if (verb.starts_with(L"swallow") || verb == L"slow") {
        g_swallowAll = verb != L"swallow7";
        g_swallowNone = verb == L"slow";
        g_waitGo = verb.starts_with(L"swallowbehind");
        g_callbackMs = verb.ends_with(L"slow") ? 30 : 0;
        return Swallow();
    }
    return 2;
}
