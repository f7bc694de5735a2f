// vx_e2e_target: the window the end-to-end tests type into, and their eyes inside Wine.
//
//   vx_e2e_target.exe DIR
//
// Shows a window titled "VxTarget" holding one multi-line EDIT control and, below it, a one-line
// password box (an EDIT with ES_PASSWORD). It
//   - writes the EDIT's text as UTF-8 to DIR\out.txt whenever it changed, every 20 ms (written to
//     a temporary file first and renamed, so a reader never sees half a file; while keys pour in,
//     at most every 250 ms from the EDIT's change notification);
//   - looks for DIR\cmd.txt every 20 ms on a thread of its own; when present, reads it (UTF-8: a
//     verb on the first line, arguments after it), deletes it, has the window carry the command
//     out and writes the answer to DIR\reply.txt. A command for the window's controls reaches it
//     as a sent message, which it takes before any key waiting in its queue; the others run on
//     the command thread. Either way it answers at once even while a burst of thousands of keys
//     drains (a timer would wait for the last of them).
//     A command may start with a line "#ID": the answer then starts with the same line, so that
//     a late answer to an earlier command is never taken for the answer to this one.
// Alt chords typed into it never open its window menu (it takes no menu keys), so that tests can
// type them among other keys; unless "menu on" gave it a menu bar (&File &Edit &View), which then
// opens at Alt+F, Alt+E, Alt+V as in any program. Either way it notes every WM_SYSCHAR.
// Commands:
//   ping                     answers "pong"
//   clear                    empties the EDIT control
//   focus                    brings this window to the foreground and focuses the EDIT control
//   focuspw                  the same with the password box
//   readpw                   answers the password box's text
//   clearpw                  empties the password box
//   clip / TEXT...           puts the rest of the file (after the first line) on the clipboard
//   getclip                  answers the clipboard's text
//   windows                  lists every top-level window and its child controls (format below)
//   post HWND MSG WP LP      PostMessageW (numbers in decimal or 0x-hex)
//   send HWND MSG WP LP      SendMessageTimeoutW, answers the result
//   kill PID                 TerminateProcess
//   procs                    lists the running processes, one "pid<TAB>exe" a line
//   mem PID                  answers "private working-set peak-working-set pagefile", in bytes
//   holdclip MS              another thread of this program keeps the clipboard open MS ms
//   slowclip MS / TEXT...    another thread becomes the clipboard's owner and renders TEXT only
//                            when asked, MS ms later (a busy or hung owner)
//   menu on|off              gives the window its menu bar and lets the menu keys open it, or
//                            takes both away (the start)
//   menulog                  answers what the menu keys did since the last menulog, space-
//                            separated: "syschar:C" for each WM_SYSCHAR (C the character, or
//                            U+XXXX when not printable ASCII),
//                            "enter"/"exit" for the menu loop, "popup:NAME" for a menu opened
//   endmenu                  ends a menu loop under way (a menu open, the menu bar selected)
//   keylog                   answers the virtual keys of the WM_KEYDOWN messages its two boxes
//                            got since the last keylog, in decimal, space-separated (231 is
//                            VK_PACKET: a character sent as a character, not as a key)
// Listing lines, tab-separated, texts with \t, \n and \\ escaped:
//   F <foreground hwnd> <focus-owner hwnd>
//   W hwnd pid exe class visible iconic left top right bottom style exstyle owner title
//   C parent hwnd id class visible left top right bottom style checked text
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerMs = 20;
constexpr int kEditId = 100;
constexpr int kPasswordId = 101;
constexpr int kPasswordHeight = 24;

std::wstring g_dir;
HWND g_main = nullptr;
HWND g_edit = nullptr;
HWND g_password = nullptr;
HWND g_focusChild = nullptr;  // the control that gets the focus when the window does
std::wstring g_lastDumped;
bool g_dumpedOnce = false;
DWORD g_lastDumpTick = 0;
constexpr DWORD kBusyDumpMs = 250;  // while keys pour in, the timer waits: dump this often
HMENU g_menuBar = nullptr;          // set while "menu on"
std::string g_menuLog;              // see "menulog"
std::string g_keyLog;               // see "keylog"
const char* const kMenuNames[] = {"File", "Edit", "View"};
constexpr UINT kCommandMessage = WM_APP + 1;  // wParam: const std::string* command; returns a
                                              // std::string* answer the sender deletes

std::string ToUtf8(const std::wstring& w) {
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                        nullptr);
    return s;
}

std::wstring FromUtf8(const std::string& s) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::wstring PathOf(const wchar_t* name) {
    return g_dir + L"\\" + name;
}

bool ReadWholeFile(const std::wstring& path, std::string& out) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    out.clear();
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
    CloseHandle(h);
    return true;
}

// Writes `data` to DIR\name through a temporary file of its own (two threads write) and a rename.
void WriteAtomically(const wchar_t* name, const std::string& data) {
    const std::wstring tmp = g_dir + L"\\~" + name + L".tmp";
    HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD put = 0;
    if (!data.empty()) WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &put, nullptr);
    CloseHandle(h);
    MoveFileExW(tmp.c_str(), PathOf(name).c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::wstring EditText() {
    const int n = GetWindowTextLengthW(g_edit);
    std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
    const int got = GetWindowTextW(g_edit, w.data(), n + 1);
    w.resize(static_cast<std::size_t>(got));
    return w;
}

void DumpIfChanged() {
    std::wstring text = EditText();
    if (g_dumpedOnce && text == g_lastDumped) return;
    WriteAtomically(L"out.txt", ToUtf8(text));
    g_lastDumpTick = GetTickCount();
    g_lastDumped = std::move(text);
    g_dumpedOnce = true;
}

std::string Escape(const std::wstring& w) {
    std::string out;
    for (char c : ToUtf8(w)) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

std::string Hex(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
    return buf;
}

std::string Num(long long v) {
    return std::to_string(v);
}

std::wstring ClassOf(HWND h) {
    wchar_t buf[256] = {};
    GetClassNameW(h, buf, 256);
    return buf;
}

// The text of a window of any process, asked with WM_GETTEXT (a hung window gives "").
std::wstring TextOf(HWND h) {
    std::wstring w(4096, L'\0');
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXT, w.size(), reinterpret_cast<LPARAM>(w.data()),
                             SMTO_ABORTIFHUNG, 300, &got))
        return {};
    w.resize(wcsnlen(w.c_str(), w.size()));
    return w;
}

std::wstring ExeOf(DWORD pid) {
    HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!p) return L"?";
    wchar_t buf[MAX_PATH] = {};
    DWORD n = MAX_PATH;
    std::wstring exe = L"?";
    if (QueryFullProcessImageNameW(p, 0, buf, &n)) {
        exe = buf;
        const auto slash = exe.find_last_of(L"\\/");
        if (slash != std::wstring::npos) exe = exe.substr(slash + 1);
    }
    CloseHandle(p);
    return exe;
}

// What Windows (here: Wine) counts for a process: "private working peak pagefile" in bytes.
// Private bytes are the commit charge that belongs to the process alone (PrivateUsage).
std::string MemoryOf(DWORD pid) {
    HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!p) return "error: OpenProcess";
    PROCESS_MEMORY_COUNTERS_EX m{};
    m.cb = sizeof m;
    const BOOL ok =
        GetProcessMemoryInfo(p, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&m), sizeof m);
    CloseHandle(p);
    if (!ok) return "error: GetProcessMemoryInfo";
    return Num(static_cast<long long>(m.PrivateUsage)) + " " +
           Num(static_cast<long long>(m.WorkingSetSize)) + " " +
           Num(static_cast<long long>(m.PeakWorkingSetSize)) + " " +
           Num(static_cast<long long>(m.PagefileUsage));
}

std::string RectText(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return Num(r.left) + "\t" + Num(r.top) + "\t" + Num(r.right) + "\t" + Num(r.bottom);
}

BOOL CALLBACK ListChild(HWND h, LPARAM lp) {
    auto* out = reinterpret_cast<std::string*>(lp);
    const std::wstring cls = ClassOf(h);
    DWORD_PTR checked = 0;
    if (_wcsicmp(cls.c_str(), L"Button") == 0)
        SendMessageTimeoutW(h, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 300, &checked);
    *out += "C\t" + Hex(GetParent(h)) + "\t" + Hex(h) + "\t" + Num(GetDlgCtrlID(h)) + "\t" +
            Escape(cls) + "\t" + Num(IsWindowVisible(h) ? 1 : 0) + "\t" + RectText(h) + "\t" +
            Hex(reinterpret_cast<void*>(GetWindowLongPtrW(h, GWL_STYLE))) + "\t" +
            Num(static_cast<long long>(checked)) + "\t" + Escape(TextOf(h)) + "\n";
    return TRUE;
}

BOOL CALLBACK ListTop(HWND h, LPARAM lp) {
    auto* out = reinterpret_cast<std::string*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    const std::wstring cls = ClassOf(h);
    wchar_t title[1024] = {};
    InternalGetWindowText(h, title, 1024);
    std::wstring text = title;
    // A tooltip's window text is the tip it shows now.
    if (_wcsicmp(cls.c_str(), L"tooltips_class32") == 0) text = TextOf(h);
    *out += "W\t" + Hex(h) + "\t" + Num(pid) + "\t" + Escape(ExeOf(pid)) + "\t" + Escape(cls) +
            "\t" + Num(IsWindowVisible(h) ? 1 : 0) + "\t" + Num(IsIconic(h) ? 1 : 0) + "\t" +
            RectText(h) + "\t" + Hex(reinterpret_cast<void*>(GetWindowLongPtrW(h, GWL_STYLE))) +
            "\t" + Hex(reinterpret_cast<void*>(GetWindowLongPtrW(h, GWL_EXSTYLE))) + "\t" +
            Hex(GetWindow(h, GW_OWNER)) + "\t" + Escape(text) + "\n";
    if (pid != GetCurrentProcessId()) EnumChildWindows(h, ListChild, lp);
    return TRUE;
}

std::string ListWindows() {
    GUITHREADINFO gti{};
    gti.cbSize = sizeof gti;
    GetGUIThreadInfo(0, &gti);
    std::string out = "F\t" + Hex(GetForegroundWindow()) + "\t" + Hex(gti.hwndFocus) + "\n";
    EnumWindows(ListTop, reinterpret_cast<LPARAM>(&out));
    return out;
}

std::string SetClipboard(const std::wstring& text) {
    if (!OpenClipboard(g_main)) return "error: OpenClipboard";
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::string result = "error: GlobalAlloc";
    if (mem) {
        void* p = GlobalLock(mem);
        std::memcpy(p, text.c_str(), bytes);
        GlobalUnlock(mem);
        if (SetClipboardData(CF_UNICODETEXT, mem))
            result = "ok";
        else {
            GlobalFree(mem);
            result = "error: SetClipboardData";
        }
    }
    CloseClipboard();
    return result;
}

// The hostile clipboards: a thread of its own each, so that this window keeps answering.
struct ClipboardJob {
    DWORD ms;
    std::wstring text;
    bool render;  // slowclip: own the clipboard with delayed rendering; holdclip: keep it open
    HANDLE ready;
};

LRESULT CALLBACK SlowOwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* job = reinterpret_cast<ClipboardJob*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_RENDERFORMAT && job && wp == CF_UNICODETEXT) {
        Sleep(job->ms);
        const std::size_t bytes = (job->text.size() + 1) * sizeof(wchar_t);
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
        std::memcpy(GlobalLock(mem), job->text.c_str(), bytes);
        GlobalUnlock(mem);
        SetClipboardData(CF_UNICODETEXT, mem);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

DWORD WINAPI ClipboardJobMain(void* arg) {
    auto* job = static_cast<ClipboardJob*>(arg);
    WNDCLASSW wc{};
    wc.lpfnWndProc = SlowOwnerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VxTargetClipboardJob";
    RegisterClassW(&wc);
    HWND owner = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 wc.hInstance, nullptr);
    SetWindowLongPtrW(owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(job));
    const bool open = OpenClipboard(owner) != FALSE;
    if (open && job->render) {
        EmptyClipboard();
        SetClipboardData(CF_UNICODETEXT, nullptr);
        CloseClipboard();
    }
    SetEvent(job->ready);
    if (!job->render) {
        Sleep(job->ms);
        if (open) CloseClipboard();
    }
    // The owner lives on (answering WM_RENDERFORMAT) until the program ends.
    MSG msg;
    while (job->render && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}

std::string ClipboardJobStart(DWORD ms, std::wstring text, bool render) {
    auto* job =
        new ClipboardJob{ms, std::move(text), render, CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HANDLE thread = CreateThread(nullptr, 0, ClipboardJobMain, job, 0, nullptr);
    if (!thread) return "error: CreateThread";
    CloseHandle(thread);
    WaitForSingleObject(job->ready, 5000);
    return "ok";
}

std::string GetClipboard() {
    if (!OpenClipboard(g_main)) return "error: OpenClipboard";
    std::wstring text;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
            text = p;
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return ToUtf8(text);
}

std::string ListProcesses() {
    std::string out;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return "error: CreateToolhelp32Snapshot";
    PROCESSENTRY32W pe{};
    pe.dwSize = sizeof pe;
    for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe))
        out += Num(pe.th32ProcessID) + "\t" + Escape(pe.szExeFile) + "\n";
    CloseHandle(snap);
    return out;
}

// A menu bar whose items do nothing: the tests only look at which of its menus opens.
HMENU MakeMenuBar() {
    HMENU bar = CreateMenu();
    const wchar_t* const titles[] = {L"&File", L"&Edit", L"&View"};
    const wchar_t* const items[] = {L"&Open", L"&Copy", L"&Zoom"};
    for (int i = 0; i < 3; ++i) {
        HMENU popup = CreatePopupMenu();
        AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(200 + i), items[i]);
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), titles[i]);
    }
    return bar;
}

void NoteMenu(const std::string& what) {
    if (!g_menuLog.empty()) g_menuLog += ' ';
    g_menuLog += what;
}

// A printable ASCII character as itself, any other as U+XXXX.
void NoteSysChar(WPARAM c) {
    char text[16];
    if (c > 0x20 && c < 0x7F)
        std::snprintf(text, sizeof text, "%c", static_cast<char>(c));
    else
        std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    NoteMenu(std::string("syschar:") + text);
}

std::string SetMenuBar(bool on) {
    if (on && !g_menuBar) {
        g_menuBar = MakeMenuBar();
        SetMenu(g_main, g_menuBar);
    } else if (!on && g_menuBar) {
        SetMenu(g_main, nullptr);
        DestroyMenu(g_menuBar);
        g_menuBar = nullptr;
    }
    DrawMenuBar(g_main);
    g_menuLog.clear();
    return "ok";
}

unsigned long long Number(const std::string& s) {
    return std::strtoull(s.c_str(), nullptr, 0);
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string w;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) words.push_back(w);
    return words;
}

std::string Execute(const std::string& command) {
    const std::size_t eol = command.find('\n');
    const std::string first = command.substr(0, eol);
    const std::string rest = eol == std::string::npos ? std::string() : command.substr(eol + 1);
    const std::vector<std::string> w = Words(first);
    if (w.empty()) return "error: empty command";
    const std::string& verb = w[0];
    if (verb == "ping") return "pong";
    if (verb == "clear") {
        SetWindowTextW(g_edit, L"");
        DumpIfChanged();
        return "ok";
    }
    if (verb == "focus" || verb == "focuspw") {
        g_focusChild = verb == "focus" ? g_edit : g_password;
        ShowWindow(g_main, SW_RESTORE);
        SetForegroundWindow(g_main);
        SetFocus(g_focusChild);
        return GetForegroundWindow() == g_main ? "ok" : "not foreground";
    }
    if (verb == "place" && w.size() == 5) {  // moves the window (x y width height) to the top
        SetWindowPos(g_main, HWND_TOP, static_cast<int>(Number(w[1])),
                     static_cast<int>(Number(w[2])), static_cast<int>(Number(w[3])),
                     static_cast<int>(Number(w[4])), 0);
        return "ok";
    }
    if (verb == "readpw") {
        const int n = GetWindowTextLengthW(g_password);
        std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(g_password, text.data(), n + 1)));
        return ToUtf8(text);
    }
    if (verb == "clearpw") {
        SetWindowTextW(g_password, L"");
        return "ok";
    }
    if (verb == "clip") return SetClipboard(FromUtf8(rest));
    if (verb == "getclip") return GetClipboard();
    if (verb == "holdclip" && w.size() == 2)
        return ClipboardJobStart(static_cast<DWORD>(Number(w[1])), L"", false);
    if (verb == "slowclip" && w.size() == 2)
        return ClipboardJobStart(static_cast<DWORD>(Number(w[1])), FromUtf8(rest), true);
    if (verb == "menu" && w.size() == 2) return SetMenuBar(w[1] == "on");
    if (verb == "menulog") {
        std::string log;
        log.swap(g_menuLog);
        return log;
    }
    if (verb == "keylog") {
        std::string log;
        log.swap(g_keyLog);
        return log;
    }
    if (verb == "endmenu") {
        EndMenu();
        return "ok";
    }
    if (verb == "windows") return ListWindows();
    if (verb == "procs") return ListProcesses();
    if ((verb == "post" || verb == "send") && w.size() == 5) {
        const auto hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(Number(w[1])));
        const auto msg = static_cast<UINT>(Number(w[2]));
        const auto wp = static_cast<WPARAM>(Number(w[3]));
        const auto lp = static_cast<LPARAM>(Number(w[4]));
        if (verb == "post") return PostMessageW(hwnd, msg, wp, lp) ? "ok" : "error: PostMessage";
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_ABORTIFHUNG, 2000, &result))
            return "error: SendMessageTimeout";
        return Num(static_cast<long long>(result));
    }
    if (verb == "mem" && w.size() == 2) return MemoryOf(static_cast<DWORD>(Number(w[1])));
    if (verb == "kill" && w.size() == 2) {
        HANDLE p = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(Number(w[1])));
        if (!p) return "error: OpenProcess";
        const BOOL ok = TerminateProcess(p, 1);
        CloseHandle(p);
        return ok ? "ok" : "error: TerminateProcess";
    }
    return "error: unknown command " + verb;
}

// The commands that work this window's controls, the focus or the clipboard run on the window's
// thread; the others (listings, processes, messages to other windows) on the command thread, so
// that they are answered even while the window's thread waits for a slow keyboard hook.
bool NeedsWindowThread(const std::string& command) {
    const std::vector<std::string> w = Words(command.substr(0, command.find('\n')));
    if (w.empty()) return false;
    for (const char* verb : {"clear", "focus", "focuspw", "readpw", "clearpw", "clip", "getclip",
                             "menu", "menulog", "endmenu", "keylog", "place"})
        if (w[0] == verb) return true;
    return false;
}

// The command thread: takes DIR\cmd.txt, has the window execute it, writes the answer.
DWORD WINAPI CommandThread(void*) {
    const std::wstring cmdPath = PathOf(L"cmd.txt");
    for (;;) {
        Sleep(kTimerMs);
        std::string command;
        if (!ReadWholeFile(cmdPath, command)) continue;
        DeleteFileW(cmdPath.c_str());
        std::string id;
        if (!command.empty() && command[0] == '#') {
            const std::size_t eol = command.find('\n');
            id = command.substr(0, eol) + "\n";
            command = eol == std::string::npos ? std::string() : command.substr(eol + 1);
        }
        if (!NeedsWindowThread(command)) {
            WriteAtomically(L"reply.txt", id + Execute(command));
            continue;
        }
        const auto answer = reinterpret_cast<std::string*>(
            SendMessageW(g_main, kCommandMessage, reinterpret_cast<WPARAM>(&command), 0));
        WriteAtomically(L"reply.txt", id + (answer ? *answer : std::string("error: no answer")));
        delete answer;
    }
}

// The menu keys: Alt+key (WM_SYSCHAR) and a lone Alt or F10 released (WM_SYSKEYUP) would open
// the window menu, which then takes the keys that follow.
bool IsMenuKey(const MSG& msg) {
    if (msg.message == WM_SYSCHAR) return true;
    return msg.message == WM_SYSKEYUP && (msg.wParam == VK_MENU || msg.wParam == VK_LMENU ||
                                          msg.wParam == VK_RMENU || msg.wParam == VK_F10);
}

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE:
            g_edit = CreateWindowExW(
                WS_EX_CLIENTEDGE, L"EDIT", L"",
                WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                0, 0, 10, 10, hwnd, reinterpret_cast<HMENU>(kEditId), GetModuleHandleW(nullptr),
                nullptr);
            SendMessageW(g_edit, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
            SendMessageW(g_edit, WM_SETFONT,
                         reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
            g_password = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                         WS_CHILD | WS_VISIBLE | ES_PASSWORD | ES_AUTOHSCROLL, 0, 0,
                                         10, 10, hwnd, reinterpret_cast<HMENU>(kPasswordId),
                                         GetModuleHandleW(nullptr), nullptr);
            SendMessageW(g_password, WM_SETFONT,
                         reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
            g_focusChild = g_edit;
            SetTimer(hwnd, kTimerId, kTimerMs, nullptr);
            return 0;
        case WM_SIZE:
            MoveWindow(g_edit, 0, 0, LOWORD(lp), HIWORD(lp) - kPasswordHeight, TRUE);
            MoveWindow(g_password, 0, HIWORD(lp) - kPasswordHeight, LOWORD(lp), kPasswordHeight,
                       TRUE);
            return 0;
        case WM_COMMAND:
            // A timer message waits until no input is pending: during a fast burst of keys the
            // text is written from here instead.
            if (LOWORD(wp) == kEditId && HIWORD(wp) == EN_CHANGE &&
                GetTickCount() - g_lastDumpTick >= kBusyDumpMs)
                DumpIfChanged();
            return 0;
        case WM_SETFOCUS:
            SetFocus(g_focusChild);
            return 0;
        case WM_TIMER:
            if (wp == kTimerId) DumpIfChanged();
            return 0;
        case WM_ENTERMENULOOP:
            NoteMenu("enter");
            return 0;
        case WM_EXITMENULOOP:
            NoteMenu("exit");
            return 0;
        case WM_INITMENUPOPUP:
            if (!HIWORD(lp) && LOWORD(lp) < 3)
                NoteMenu(std::string("popup:") + kMenuNames[LOWORD(lp)]);
            return 0;
        case kCommandMessage: {
            std::string* answer = nullptr;
            try {
                answer = new std::string(Execute(*reinterpret_cast<const std::string*>(wp)));
            } catch (...) {
                answer = nullptr;
            }
            return reinterpret_cast<LRESULT>(answer);
        }
        case WM_DESTROY:
            KillTimer(hwnd, kTimerId);
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR cmdLine, int) {
    g_dir = cmdLine ? cmdLine : L"";
    while (!g_dir.empty() && (g_dir.back() == L' ' || g_dir.back() == L'"')) g_dir.pop_back();
    while (!g_dir.empty() && g_dir.front() == L'"') g_dir.erase(0, 1);
    if (g_dir.empty()) g_dir = L".";

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"VxE2ETarget";
    if (!RegisterClassExW(&wc)) return 1;
    // Bottom left of a 1024x768 desktop, clear of the centred main window of Vexaglyph.
    g_main = CreateWindowExW(0, wc.lpszClassName, L"VxTarget", WS_OVERLAPPEDWINDOW, 0, 470, 280,
                             250, nullptr, nullptr, instance, nullptr);
    if (!g_main) return 1;
    ShowWindow(g_main, SW_SHOW);
    SetForegroundWindow(g_main);
    SetFocus(g_edit);
    if (HANDLE thread = CreateThread(nullptr, 0, CommandThread, nullptr, 0, nullptr))
        CloseHandle(thread);
    else
        return 1;

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_SYSCHAR) NoteSysChar(msg.wParam);
        if (msg.message == WM_KEYDOWN && (msg.hwnd == g_edit || msg.hwnd == g_password) &&
            g_keyLog.size() < 1000000)
            g_keyLog += (g_keyLog.empty() ? "" : " ") + Num(static_cast<long long>(msg.wParam));
        if (!g_menuBar && IsMenuKey(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
