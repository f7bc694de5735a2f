// frmAbout: a borderless, colour-keyed panel with the program's name and version, the memory box
// and the system report, five links, a two-sided animation and the module music.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "com.h"
#include "about_links.h"
#include "app_error.h"
#include "error_box.h"
#include "modal_window.h"
#include "module_player.h"
#include "program_version_win.h"
#include "resource_ids.h"
#include "about_window.h"
#include "string_catalog.h"
#include "system_facts_win.h"
#include "system_report.h"
#include "window_base.h"
#include "window_kit.h"
#include "worker_thread.h"

namespace vx::win {
namespace {

constexpr wchar_t kClassName[] = L"VexaglyphAbout";

// Places in twips.
constexpr int kWindowWidth = 9015, kWindowHeight = 5415;
constexpr RectTwips kOuterRim{1125, 60, 6705, 5295};
constexpr RectTwips kPanel{1170, 120, 6615, 5175};
// The hatched holes: tall ones at the panel's sides, wide ones left and right of cmdOK.
constexpr RectTwips kHoles[] = {{1290, 480, 465, 3975},
                                {7170, 480, 465, 3975},
                                {1875, 4590, 1995, 450},
                                {5040, 4590, 2010, 450}};
constexpr RectTwips kLblTitle{1170, 220, 6615, 440};
constexpr RectTwips kPicIcon{1995, 720, 540, 540};
constexpr RectTwips kFraAbout{1875, 1320, 5175, 87};
constexpr RectTwips kPicAnimLeft{0, 480, 960, 960};
constexpr RectTwips kPicAnimRight{7920, 480, 960, 960};

constexpr Rgb kRim{255, 255, 0};
constexpr Rgb kPanelColour{0, 182, 222};
constexpr Rgb kIconBack{255, 204, 0};
constexpr Rgb kHatch{0, 0, 160};
constexpr Rgb kBoxText{0, 64, 0};
constexpr Rgb kBoxBack{255, 255, 225};

constexpr FontDef kTitleFont{"Arial", 1350, true, false};
constexpr FontDef kBoxFont{"Courier New", 825, false, false};
constexpr FontDef kSoundGlyph{"Webdings", 2400, false, false};
constexpr FontDef kCopyGlyph{"Wingdings", 1800, false, false};
constexpr FontDef kOkGlyph{"Webdings", 2400, false, false};

// The child windows, in tab order. Their control ids are 100 + the enum's value.
enum Child : int {
    cmdSound,
    imgCorreo,
    imgDonar,
    imgCC,
    imgWin,
    imgWeb,
    txtDatoVari,
    cmdCopy,
    txtDatos,
    cmdOK,
    kChildCount
};

enum class ChildKind { Glyph, Link, Box };

struct ChildDef {
    ChildKind kind;
    RectTwips rect;
    int picture;  // links: the picture; glyph buttons: the picture where the font is missing
    const FontDef* font;
    SymbolFont symbol;
    const char* glyph;
};

constexpr std::array<ChildDef, kChildCount> kChildren{{
    {ChildKind::Glyph,
     {6360, 720, 540, 540},
     IDI_GLYPH_PLAY,
     &kSoundGlyph,
     SymbolFont::Webdings,
     "U"},
    {ChildKind::Link, {1920, 1560, 480, 480}, IDI_LINK_EMAIL, nullptr, SymbolFont::None, ""},
    {ChildKind::Link, {2797, 1560, 480, 480}, IDI_LINK_DONATE, nullptr, SymbolFont::None, ""},
    {ChildKind::Link, {3884, 1575, 1320, 465}, IDB_LINK_CC, nullptr, SymbolFont::None, ""},
    {ChildKind::Link, {5601, 1560, 480, 480}, IDI_LINK_WINDOWS, nullptr, SymbolFont::None, ""},
    {ChildKind::Link, {6480, 1560, 480, 480}, IDI_LINK_WEB, nullptr, SymbolFont::None, ""},
    {ChildKind::Box, {1875, 2160, 5175, 975}, 0, &kBoxFont, SymbolFont::None, ""},
    {ChildKind::Glyph,
     {6634, 2160, 420, 570},
     IDI_GLYPH_COPY,
     &kCopyGlyph,
     SymbolFont::Wingdings,
     "4"},
    {ChildKind::Box, {1875, 3120, 5175, 1335}, 0, &kBoxFont, SymbolFont::None, ""},
    {ChildKind::Glyph,
     {4020, 4590, 900, 450},
     IDI_GLYPH_ACCEPT,
     &kOkGlyph,
     SymbolFont::Webdings,
     "a"},
}};

constexpr UINT_PTR kTmrAbout = 1;  // the memory box, every second
constexpr UINT_PTR kTmrImg = 2;    // the animation, every 135 ms
constexpr UINT_PTR kPicIconTool = 1;
constexpr int kFrameCount = 6;
// The worker's motherboard text has arrived.
constexpr UINT kMotherboardKnown = WM_APP + 60;
// The window's own worker has gathered the report's facts, or a link failed to open.
constexpr UINT kFactsKnown = WM_APP + 61;
constexpr UINT kLinkFailed = WM_APP + 62;

// ---- The motherboard, asked of WMI once per run on a worker thread ---------------------------
// WMI can take seconds, and the user-interface thread also runs the keyboard hook: it never
// waits for the answer. The worker keeps the value for later openings and tells the about
// window, when one is open, that it has come. The worker is released at once: the program's
// end joins it (worker_thread.h), and leaves it to the process's end when WMI still holds it.
struct MotherboardQuery {
    std::mutex lock;
    bool started = false;
    std::optional<std::string> value;
    HWND notify = nullptr;
};

// Never destroyed: a worker still waiting on WMI when the program ends must not find it gone.
MotherboardQuery& Motherboard() {
    static auto* query = new MotherboardQuery;
    return *query;
}

void AskMotherboard(HWND notify) {
    MotherboardQuery& q = Motherboard();
    const std::lock_guard<std::mutex> hold(q.lock);
    q.notify = notify;
    if (q.started) return;
    q.started = true;
    WorkerThread worker([] {
        std::string text = QueryMotherboard();
        MotherboardQuery& m = Motherboard();
        const std::lock_guard<std::mutex> held(m.lock);
        m.value = std::move(text);
        if (m.notify) PostMessageW(m.notify, kMotherboardKnown, 0, 0);
    });
    if (!worker.Started())
        q.value = std::string();  // no thread: no motherboard, as when WMI cannot be reached
    worker.Release();
}

void StopMotherboardNotice() {
    MotherboardQuery& q = Motherboard();
    const std::lock_guard<std::mutex> hold(q.lock);
    q.notify = nullptr;
}

std::string KnownMotherboard() {
    MotherboardQuery& q = Motherboard();
    const std::lock_guard<std::mutex> hold(q.lock);
    return q.value.value_or(std::string());
}

// ---- The window's own worker ------------------------------------------------------------------
// What may touch a drive, a device driver or another program runs here, never on the
// user-interface thread: the report's facts (drive types, the wave-out device count) and the
// links (ShellExecuteEx, with COM set up for it on this thread). Results come back as a posted
// notice. When the window goes, gathering stops, links already clicked are still opened, and the
// thread is released to the program's end.
class AboutJobs {
  public:
    explicit AboutJobs(HWND window) : shared_(std::make_shared<Shared>()) {
        shared_->notify = window;
    }
    ~AboutJobs() {
        {
            const std::lock_guard hold(shared_->lock);
            shared_->notify = nullptr;
            shared_->stop = true;
        }
        shared_->wake.notify_all();
    }
    AboutJobs(const AboutJobs&) = delete;
    AboutJobs& operator=(const AboutJobs&) = delete;

    void Gather() { Add({}); }
    void OpenLink(std::wstring address) { Add(std::move(address)); }

    std::optional<SystemFacts> TakeFacts() {
        const std::lock_guard hold(shared_->lock);
        return std::exchange(shared_->facts, std::nullopt);
    }
    std::optional<std::string> TakeFailure() {
        const std::lock_guard hold(shared_->lock);
        if (shared_->failures.empty()) return std::nullopt;
        std::string first = std::move(shared_->failures.front());
        shared_->failures.pop_front();
        return first;
    }

  private:
    struct Shared {
        std::mutex lock;
        std::condition_variable wake;
        std::deque<std::wstring> jobs;  // "" gathers the facts, anything else is a link
        bool stop = false;
        HWND notify = nullptr;
        std::optional<SystemFacts> facts;
        std::deque<std::string> failures;
    };

    void Add(std::wstring job) {
        {
            const std::lock_guard hold(shared_->lock);
            // One gathering waiting is enough, however often the window is activated meanwhile.
            if (!job.empty() ||
                std::find(shared_->jobs.begin(), shared_->jobs.end(), job) == shared_->jobs.end())
                shared_->jobs.push_back(std::move(job));
        }
        shared_->wake.notify_all();
        if (!thread_.Started()) thread_ = WorkerThread([s = shared_] { Run(*s); });
        if (!thread_.Started()) throw AppError(kErrUnexpected, "No thread for the about window.");
    }

    static void Notify(Shared& s, UINT message) {
        if (s.notify) PostMessageW(s.notify, message, 0, 0);
    }

    static void Run(Shared& s) {
        // ShellExecuteEx wants a single-threaded apartment on the thread that calls it.
        const ComApartment com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        for (;;) {
            std::wstring job;
            {
                std::unique_lock hold(s.lock);
                s.wake.wait(hold, [&] { return s.stop || !s.jobs.empty(); });
                if (s.stop) std::erase(s.jobs, std::wstring());  // no window for the facts
                if (s.jobs.empty()) break;
                job = std::move(s.jobs.front());
                s.jobs.pop_front();
            }
            if (job.empty()) {
                SystemFacts facts = GatherSystemFacts(nullptr, IsMusicAvailable());
                const std::lock_guard hold(s.lock);
                s.facts = std::move(facts);
                Notify(s, kFactsKnown);
            } else if (const DWORD error = Open(job)) {
                const std::lock_guard hold(s.lock);
                s.failures.push_back("The link could not be opened (system error " +
                                     std::to_string(error) + "): " + Narrow(job).substr(0, 200));
                Notify(s, kLinkFailed);
            }
        }
    }

    // 0 when the address was handed to its program, else the system's error number.
    static DWORD Open(const std::wstring& address) noexcept {
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
        info.lpVerb = L"open";
        info.lpFile = address.c_str();
        info.nShow = SW_SHOWNORMAL;
        if (ShellExecuteExW(&info)) return 0;
        const DWORD error = GetLastError();
        return error ? error : ERROR_NO_ASSOCIATION;
    }

    std::shared_ptr<Shared> shared_;
    WorkerThread thread_;  // released by its destructor: the window never waits for it
};

// A global memory block for the clipboard, freed unless the clipboard took it.
using OwnedGlobal = Owned<HGLOBAL, &GlobalFree>;

class AboutWindow final : public WindowBase {
  public:
    explicit AboutWindow(const SecondaryWindowContext& context)
        : WindowBase(context.instance), context_(context) {}

    // Creates the window hidden and runs its load. The object stays its maker's (it outlives the
    // window); the window lets go of it when it is destroyed.
    HWND Open(HWND owner);

  private:
    void OnCreate() override;
    void ApplyDpi(UINT dpi) override;
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    LRESULT OnControlMessage(int id, HWND control, UINT msg, WPARAM wp, LPARAM lp) override;

    void Load();
    void OnActivated();
    void BuildReport();
    void ShowReport();
    void BuildMemoryBox();
    void NextFrame();
    void OnCommand(int child);
    void ToggleSound();
    void CopyToClipboard();
    void OpenLink(int child);
    bool OnKey(UINT vk, HWND focus);
    void Accept();
    void Paint();
    void DrawScene(HDC dc, const RECT& client);
    void DrawChild(const DRAWITEMSTRUCT& di);
    void DrawLinkFocus(const DRAWITEMSTRUCT& di) const;

    HWND Ctl(int child) const { return children_[static_cast<std::size_t>(child)]; }
    std::optional<int> ChildOf(HWND control) const;
    RECT Px(const RectTwips& r) const { return ScaleRect(r, dpi_); }

    SecondaryWindowContext context_;
    std::array<HWND, kChildCount> children_{};
    Tooltips tooltips_;
    OwnedFont titleFont_, boxFont_;
    std::array<OwnedFont, kChildCount> glyphFonts_;
    OwnedBrush panelBrush_, boxBrush_;
    std::array<OwnedBitmap, kFrameCount> frames_;
    OwnedBitmap ccBadge_;
    OwnedIcon icon_;  // the main window's icon at the last activation
    std::unique_ptr<AboutJobs> jobs_;
    std::optional<SystemFacts> facts_;  // the last facts the worker gathered
    std::optional<LocaleNumberFormatter> numbers_;
    std::string title_;
    std::uint8_t frameIndex_ = 0;  // the next frame to show, 0 to 6
    std::uint8_t shownFrame_ = 0;
    bool playing_ = true;  // cmdSound shows "U" (playing) or "V" (paused)
};

HWND AboutWindow::Open(HWND owner) {
    // No border, no caption, no taskbar button; WS_EX_LAYERED is added by the load.
    const HWND hwnd =
        Create({kClassName, WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT},
               L"", owner);
    SendMessageW(hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    // A failing load still leaves a window to close.
    Guarded(hwnd, [&] { Load(); });
    return hwnd;
}

void AboutWindow::OnCreate() {
    panelBrush_.Reset(CreateSolidBrush(ToColor(kPanelColour)));
    boxBrush_.Reset(CreateSolidBrush(ToColor(kBoxBack)));
    for (int i = 0; i < kChildCount; ++i) {
        const ChildDef& c = kChildren[static_cast<std::size_t>(i)];
        const wchar_t* cls = L"BUTTON";
        DWORD style = WS_CHILD | WS_VISIBLE;
        switch (c.kind) {
            case ChildKind::Glyph:
                style |= BS_OWNERDRAW | WS_TABSTOP | WS_GROUP;
                break;
            case ChildKind::Link:
                // An owner-drawn button: a tab stop with a focus the system tracks (drawn as a
                // dotted frame), pressed by Space, a click or (OnKey) Enter.
                style |= BS_OWNERDRAW | WS_TABSTOP;
                break;
            case ChildKind::Box:
                cls = L"EDIT";
                style |= ES_MULTILINE | ES_READONLY | ES_LEFT | WS_TABSTOP | WS_GROUP |
                         WS_CLIPSIBLINGS | (i == txtDatos ? WS_VSCROLL : 0);
                break;
        }
        const HWND h = CreateWindowExW(0, cls, L"", style, 0, 0, 10, 10, hwnd_,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + i)),
                                       context_.instance, nullptr);
        if (!h) throw AppError(kErrWindowPlacement, "A control of the about window failed.");
        children_[static_cast<std::size_t>(i)] = h;
        // A multi-line box wants every key, Tab too: in a dialog's loop the focus would never
        // leave it. Read-only, it has no use for Tab, Enter or Esc.
        if (c.kind == ChildKind::Box) SubclassControl(h, 100 + i);
    }
    // cmdCopy stands on the memory box's right end: drawn over it, so just before it in the
    // Z order, which is also the tab order (the links, Copy, the memory box, the report, OK).
    SetWindowPos(Ctl(cmdCopy), Ctl(imgWeb), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    tooltips_.Create(hwnd_, context_.instance);
}

// Everything measured in twips follows the window's DPI: the size, the places and the fonts.
void AboutWindow::ApplyDpi(UINT dpi) {
    dpi_ = dpi;
    SizeClientArea(hwnd_, kWindowWidth, kWindowHeight, dpi);
    for (int i = 0; i < kChildCount; ++i) {
        const ChildDef& c = kChildren[static_cast<std::size_t>(i)];
        const RECT r = Px(c.rect);
        SetWindowPos(Ctl(i), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (c.kind == ChildKind::Glyph)
            glyphFonts_[static_cast<std::size_t>(i)] = MakeFont(*c.font, true, dpi);
    }
    titleFont_ = MakeFont(kTitleFont, false, dpi);
    // Fixed pitch (the kit asks for it with Courier New): the labels' colons stay in one column.
    boxFont_ = MakeFont(kBoxFont, false, dpi);
    for (int box : {txtDatoVari, txtDatos})
        SendMessageW(Ctl(box), WM_SETFONT, reinterpret_cast<WPARAM>(boxFont_.Get()), TRUE);
    tooltips_.MoveArea(kPicIconTool, Px(kPicIcon));
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void AboutWindow::Load() {
    CentreWindow(hwnd_, dpi_);
    const auto text = [](int number) { return Widen(StringCatalog::LoadMessage(number)); };
    // Tooltips; a glyph's or a link's tooltip is also its accessible name.
    tooltips_.AddArea(kPicIconTool, Px(kPicIcon), text(74));
    const std::pair<int, std::wstring> tips[] = {
        {cmdSound, text(75)}, {imgCorreo, text(76)}, {imgDonar, text(77)}, {imgCC, text(78)},
        {cmdCopy, text(79)},  {cmdOK, text(84)},     {imgWin, L"Windows"}, {imgWeb, L"Web"}};
    for (const auto& [child, tip] : tips) {
        SetWindowTextW(Ctl(child), tip.c_str());
        tooltips_.Add(Ctl(child), tip);
    }
    // The labels alone until the first tick of tmrAbout.
    SetWindowTextW(Ctl(txtDatoVari), Widen(JoinLines(MemoryBoxLabels())).c_str());
    SetWindowTextW(hwnd_, Widen(AboutCaptionText(StringCatalog::LoadMessage(129))).c_str());
    title_ = AboutTitleText(ProgramVersion());

    for (int i = 0; i < kFrameCount; ++i)
        frames_[static_cast<std::size_t>(i)].Reset(
            LoadPicture(context_.instance, IDB_ABOUT_ANIM0 + i));
    ccBadge_.Reset(LoadPicture(context_.instance, IDB_LINK_CC));
    numbers_.emplace();
    jobs_ = std::make_unique<AboutJobs>(hwnd_);
    AskMotherboard(hwnd_);
    SetFocus(Ctl(cmdOK));
    focus_ = Ctl(cmdOK);

    // Magenta is see-through, everything else fully opaque.
    SetLastError(0);
    const LONG_PTR exStyle = GetWindowLongPtrW(hwnd_, GWL_EXSTYLE);
    if (exStyle == 0 && GetLastError() != 0)
        throw AppError(kErrWindowPlacement, "The about window's style could not be read.");
    SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    frameIndex_ = 0;
    if (!SetLayeredWindowAttributes(hwnd_, ToColor(kSeeThrough), 0, LWA_COLORKEY))
        throw AppError(kErrWindowPlacement, "The about window could not be made see-through.");

    SetTimer(hwnd_, kTmrAbout, 1000, nullptr);
    SetTimer(hwnd_, kTmrImg, 135, nullptr);
    // The player looks for a device and opens it on its own thread.
    PlayModule(IDR_MUSIC_MODULE, 0, 0);
}

void AboutWindow::OnActivated() {
    // The main window's icon shows the activation state; a copy, since F8 may replace it.
    const auto shown =
        reinterpret_cast<HICON>(SendMessageW(context_.owner, WM_GETICON, ICON_BIG, 0));
    icon_.Reset(shown ? CopyIcon(shown) : nullptr);
    const RECT picture = Px(kPicIcon);
    InvalidateRect(hwnd_, &picture, FALSE);
    BuildReport();
}

// The facts are gathered on the worker (they touch every drive letter and the sound driver);
// the report shows when they come (kFactsKnown).
void AboutWindow::BuildReport() {
    if (jobs_) jobs_->Gather();
}

void AboutWindow::ShowReport() {
    if (!facts_) return;
    facts_->motherboard = KnownMotherboard();
    SetWindowTextW(Ctl(txtDatos), Widen(JoinLines(ReportLines(*facts_, *numbers_))).c_str());
}

void AboutWindow::BuildMemoryBox() {
    const std::wstring text = Widen(JoinLines(MemoryBoxLines(GatherMemoryFacts(), *numbers_)));
    SetWindowTextW(Ctl(txtDatoVari), text.c_str());
}

void AboutWindow::NextFrame() {
    if (frameIndex_ == kFrameCount) frameIndex_ = 0;
    shownFrame_ = frameIndex_;
    ++frameIndex_;
    for (const RectTwips& r : {kPicAnimLeft, kPicAnimRight}) {
        const RECT px = Px(r);
        InvalidateRect(hwnd_, &px, FALSE);
    }
}

void AboutWindow::OnCommand(int child) {
    switch (child) {
        case cmdSound:
            ToggleSound();
            break;
        case cmdCopy:
            CopyToClipboard();
            break;
        case cmdOK:
            Accept();
            break;
        case imgCorreo:
        case imgDonar:
        case imgCC:
        case imgWin:
        case imgWeb:
            OpenLink(child);
            break;
        default:
            break;
    }
}

// Without a sound device nothing plays, yet the glyph still turns and the player is still
// asked (it then does nothing).
void AboutWindow::ToggleSound() {
    playing_ = !playing_;
    if (playing_)
        ResumeModule();
    else
        PauseModule();
    InvalidateRect(Ctl(cmdSound), nullptr, FALSE);
}

void AboutWindow::CopyToClipboard() {
    const std::wstring text =
        Widen(CopyText(WindowText(Ctl(txtDatoVari)), WindowText(Ctl(txtDatos))));
    OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t)));
    if (!block) throw AppError(kErrClipboard, "No memory for the clipboard's text.");
    if (void* p = GlobalLock(block.Get())) {
        std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<wchar_t*>(p));
        GlobalUnlock(block.Get());
    }
    if (!OpenClipboard(hwnd_)) throw AppError(kErrClipboard, "The clipboard could not be opened.");
    EmptyClipboard();
    const bool taken = SetClipboardData(CF_UNICODETEXT, block.Get()) != nullptr;
    CloseClipboard();
    if (!taken) throw AppError(kErrClipboard, "The clipboard did not take the text.");
    block.Release();  // the clipboard owns it now
    // The memory box takes the focus, its text selected, as a dialog would move it there.
    SetFocus(Ctl(txtDatoVari));
    SendMessageW(Ctl(txtDatoVari), EM_SETSEL, 0, -1);
}

// Opened on the worker; a link that cannot be opened is reported in the common error box.
void AboutWindow::OpenLink(int child) {
    std::string address;
    switch (child) {
        case imgCC:
            address = std::string(kLicenceDeed);
            break;
        case imgDonar:
            address = DonationPageAddress();
            break;
        case imgWeb:
            address = ProductPageAddress(StringCatalog::LanguageCode());
            break;
        case imgCorreo:
            address = AboutMailto(StringCatalog::LoadMessage(130), StringCatalog::LoadMessage(131));
            break;
        case imgWin:
            ShellAboutW(hwnd_, L"Vexaglyph", nullptr, icon_.Get());
            return;
        default:
            return;
    }
    if (jobs_) jobs_->OpenLink(Widen(address));
}

// Esc accepts; Enter presses the glyph button or opens the link that has the focus, or else
// presses cmdOK. Space is the button's own (pressed on its release).
bool AboutWindow::OnKey(UINT vk, HWND focus) {
    if (vk == VK_ESCAPE) {
        Accept();
        return true;
    }
    if (vk != VK_RETURN) return false;
    const std::optional<int> child = ChildOf(focus);
    OnCommand(child && kChildren[static_cast<std::size_t>(*child)].kind != ChildKind::Box ? *child
                                                                                          : cmdOK);
    return true;
}

// The boxes leave Tab, Enter and Esc to the window (see OnCreate).
LRESULT AboutWindow::OnControlMessage(int id, HWND control, UINT msg, WPARAM wp, LPARAM lp) {
    const LRESULT result = DefSubclassProc(control, msg, wp, lp);
    static_cast<void>(id);
    if (msg == WM_GETDLGCODE) return result & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
    return result;
}

void AboutWindow::Accept() {
    SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

std::optional<int> AboutWindow::ChildOf(HWND control) const {
    for (int i = 0; i < kChildCount; ++i)
        if (control && Ctl(i) == control) return i;
    return std::nullopt;
}

void AboutWindow::Paint() {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(hwnd_, &ps);
    RECT client;
    GetClientRect(hwnd_, &client);
    // Drawn off screen and copied in one go: the animation repaints often.
    const HDC memory = CreateCompatibleDC(dc);
    OwnedBitmap canvas(CreateCompatibleBitmap(dc, client.right, client.bottom));
    const HGDIOBJ old = SelectObject(memory, canvas.Get());
    DrawScene(memory, client);
    BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
           ps.rcPaint.bottom - ps.rcPaint.top, memory, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    EndPaint(hwnd_, &ps);
}

void AboutWindow::DrawScene(HDC dc, const RECT& client) {
    const OwnedBrush magenta(CreateSolidBrush(ToColor(kSeeThrough)));
    FillRect(dc, &client, magenta.Get());
    const int round = ScaleFrom96(36, dpi_);
    const auto roundRect = [&](const RECT& r, HBRUSH fill, HPEN pen) {
        const HGDIOBJ oldBrush = SelectObject(dc, fill);
        const HGDIOBJ oldPen = SelectObject(dc, pen);
        RoundRect(dc, r.left, r.top, r.right, r.bottom, round, round);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
    };
    const auto nullPen = static_cast<HPEN>(GetStockObject(NULL_PEN));
    const OwnedBrush rim(CreateSolidBrush(ToColor(kRim)));
    roundRect(Px(kOuterRim), rim.Get(), nullPen);
    roundRect(Px(kPanel), panelBrush_.Get(), nullPen);

    // The holes: magenta (see-through) under a diagonal cross hatch, which stays visible.
    const OwnedBrush hatch(CreateHatchBrush(HS_DIAGCROSS, ToColor(kHatch)));
    const int edge = ScaleFrom96(2, dpi_);
    const HPEN holePen = CreatePen(PS_INSIDEFRAME, edge, ToColor(kHatch));
    SetBkMode(dc, TRANSPARENT);
    for (const RectTwips& h : kHoles) {
        const RECT r = Px(h);
        roundRect(r, magenta.Get(), holePen);
        roundRect(r, hatch.Get(), holePen);
    }
    DeleteObject(holePen);

    // fraAbout: a thin etched line.
    RECT fra = Px(kFraAbout);
    DrawEdge(dc, &fra, EDGE_ETCHED, BF_RECT);

    // picIcon: the main window's icon on its own colour.
    const RECT pic = Px(kPicIcon);
    const OwnedBrush iconBack(CreateSolidBrush(ToColor(kIconBack)));
    FillRect(dc, &pic, iconBack.Get());
    if (icon_) {
        const int size = ScaleFrom96(32, dpi_);
        DrawIconEx(dc, (pic.left + pic.right - size) / 2, (pic.top + pic.bottom - size) / 2,
                   icon_.Get(), size, size, 0, nullptr, DI_NORMAL);
    }

    // lblTitle.
    RECT title = Px(kLblTitle);
    const HGDIOBJ oldFont = SelectObject(dc, titleFont_.Get());
    SetTextColor(dc, ToColor(kBlueText));
    const std::wstring text = Widen(title_);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &title,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);

    // picAnimLeft and picAnimRight show the same frame. Whole pixels only, so that no edge
    // pixel blends towards the key colour.
    if (const HBITMAP frame = frames_[shownFrame_].Get()) {
        BITMAP bm{};
        GetObjectW(frame, sizeof bm, &bm);
        const HDC source = CreateCompatibleDC(dc);
        const HGDIOBJ oldBitmap = SelectObject(source, frame);
        SetStretchBltMode(dc, COLORONCOLOR);
        for (const RectTwips& r : {kPicAnimLeft, kPicAnimRight}) {
            const RECT px = Px(r);
            StretchBlt(dc, px.left, px.top, px.right - px.left, px.bottom - px.top, source, 0, 0,
                       bm.bmWidth, bm.bmHeight, SRCCOPY);
        }
        SelectObject(source, oldBitmap);
        DeleteDC(source);
    }
}

void AboutWindow::DrawChild(const DRAWITEMSTRUCT& di) {
    const std::optional<int> child = ChildOf(di.hwndItem);
    if (!child) return;
    const ChildDef& c = kChildren[static_cast<std::size_t>(*child)];
    if (c.kind == ChildKind::Glyph) {
        GlyphLook look{c.glyph, c.picture, c.font, c.symbol};
        if (*child == cmdSound) {
            look.glyph = playing_ ? "U" : "V";
            look.picture = playing_ ? IDI_GLYPH_PLAY : IDI_GLYPH_PAUSE;
        }
        DrawGlyphButton(di, look, glyphFonts_[static_cast<std::size_t>(*child)].Get(),
                        context_.instance, dpi_, panelBrush_.Get());
        return;
    }
    // A link picture on the panel.
    RECT r = di.rcItem;
    FillRect(di.hDC, &r, panelBrush_.Get());
    if (*child == imgCC) {
        if (!ccBadge_) return;
        const HDC source = CreateCompatibleDC(di.hDC);
        const HGDIOBJ old = SelectObject(source, ccBadge_.Get());
        BITMAP bm{};
        GetObjectW(ccBadge_.Get(), sizeof bm, &bm);
        SetStretchBltMode(di.hDC, HALFTONE);
        StretchBlt(di.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, source, 0, 0,
                   bm.bmWidth, bm.bmHeight, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
        DrawLinkFocus(di);
        return;
    }
    const int size = std::min(r.right - r.left, r.bottom - r.top);
    OwnedIcon icon(static_cast<HICON>(
        LoadImageW(context_.instance, MAKEINTRESOURCEW(c.picture), IMAGE_ICON, size, size, 0)));
    if (icon) DrawIconEx(di.hDC, r.left, r.top, icon.Get(), size, size, 0, nullptr, DI_NORMAL);
    DrawLinkFocus(di);
}

// The link with the keyboard focus wears a frame in the hatch's blue, plain on the panel and on
// the pictures alike.
void AboutWindow::DrawLinkFocus(const DRAWITEMSTRUCT& di) const {
    if (!(di.itemState & ODS_FOCUS)) return;
    const OwnedBrush frame(CreateSolidBrush(ToColor(kHatch)));
    RECT r = di.rcItem;
    const int width = ScaleFrom96(2, dpi_);
    for (int i = 0; i < width; ++i) {
        FrameRect(di.hDC, &r, frame.Get());
        InflateRect(&r, -1, -1);
    }
}

// The window lets go of its object when it goes; OpenAboutWindow owns it.
LRESULT AboutWindow::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;  // the paint covers everything
        case WM_PAINT:
            Paint();
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT: {
            const HDC dc = reinterpret_cast<HDC>(wp);
            SetTextColor(dc, ToColor(kBoxText));
            SetBkColor(dc, ToColor(kBoxBack));
            return reinterpret_cast<LRESULT>(boxBrush_.Get());
        }
        case WM_DRAWITEM:
            DrawChild(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            return TRUE;
        case WM_SETCURSOR: {
            const std::optional<int> child = ChildOf(reinterpret_cast<HWND>(wp));
            if (child && kChildren[static_cast<std::size_t>(*child)].kind != ChildKind::Box) {
                SetCursor(HandCursor(context_.instance));
                return TRUE;
            }
            return DefWindowProcW(hwnd_, msg, wp, lp);
        }
        case WM_COMMAND: {
            const int child = LOWORD(wp) - 100;
            if (child < 0 || child >= kChildCount) return 0;
            const ChildKind kind = kChildren[static_cast<std::size_t>(child)].kind;
            if ((kind == ChildKind::Glyph && HIWORD(wp) == BN_CLICKED) ||
                (kind == ChildKind::Link && HIWORD(wp) == BN_CLICKED))
                OnCommand(child);
            return 0;
        }
        // DragWindow: the left button pressed on the background (the panel, the rims, fraAbout,
        // lblTitle, picIcon, the animation) moves the window like a caption bar. Only the left:
        // the system's move loop ends on a left release alone, so another button would leave
        // the window following the pointer.
        case WM_LBUTTONDOWN:
            ReleaseCapture();
            PostMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
            return 0;
        case WM_TIMER:
            if (wp == kTmrAbout)
                BuildMemoryBox();
            else if (wp == kTmrImg)
                NextFrame();
            return 0;
        case kMotherboardKnown:
            ShowReport();
            return 0;
        case kFactsKnown:
            if (jobs_)
                if (auto facts = jobs_->TakeFacts()) facts_ = std::move(facts);
            ShowReport();
            return 0;
        case kLinkFailed:
            if (jobs_)
                if (const auto failure = jobs_->TakeFailure())
                    ShowErrorBox(hwnd_, kErrUnexpected, *failure);
            return 0;
        case WM_ACTIVATE:
            BaseMessage(msg, wp, lp);  // the focus memory
            if (LOWORD(wp) != WA_INACTIVE) OnActivated();
            return 0;
        case kModalKeyMessage:
            return OnKey(static_cast<UINT>(wp), reinterpret_cast<HWND>(lp)) ? TRUE : FALSE;
        case WM_CLOSE:
            // Closing: the owner gets the activation back before this window goes (only when
            // the modal helper disabled it); WM_DESTROY stops the music.
            KillTimer(hwnd_, kTmrAbout);
            KillTimer(hwnd_, kTmrImg);
            GiveBackOwner(hwnd_);
            DestroyWindow(hwnd_);
            return 0;
        case WM_DESTROY:
            // However the window goes (closed, its owner destroyed, DestroyWindow): the music
            // stops (the call returns at once; the player's worker closes the device), no notice
            // comes any more, and the window's worker is let go.
            StopModule();
            StopMotherboardNotice();
            jobs_.reset();
            return 0;
        default:
            return BaseMessage(msg, wp, lp);
    }
}

}  // namespace

void OpenAboutWindow(const SecondaryWindowContext& context) {
    AboutWindow window(context);  // outlives its window, which is gone when RunModal returns
    RunModal(SecondaryWindow::About, context.owner, [&](HWND owner) { return window.Open(owner); });
}

}  // namespace vx::win
