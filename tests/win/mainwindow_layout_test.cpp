// frmOpciones laid out in every language at 96, 120 and 144 dots per inch: the real window,
// relabelled through ApplyMainWindowTexts and rescaled through WM_DPICHANGED as the system would
// do it, then measured with the fonts it gave its controls. Captions fit their controls (option
// buttons and check boxes on one line beside their box, the help label wrapped within its
// height, for every hover text), the punctuation boxes show seven of their widest characters,
// no two controls that can be shown together overlap, and everything lies inside the client area
// the window has at that DPI. Needs a display (Xvfb); without one the tests are skipped.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "main_window.h"
#include "main_window_layout.h"
#include "main_window_rules.h"
#include "settings_store.h"
#include "string_catalog.h"
#include "text_fit.h"
#include "win_util.h"
#include "window_kit.h"

namespace vx::win {
namespace {

constexpr UINT kDpis[] = {96, 120, 144};
// A stored comma or full-stop text is shown whole up to this many characters (typing stops at
// kPunctuationBoxLimit, a text loaded from the settings may be longer).
constexpr int kShownBoxCharacters = 7;

std::string LanguageName(int language) {
    return std::string(LanguageTable()[static_cast<std::size_t>(language)].ownName);
}

class MainWindowLayoutTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        StringCatalog::SetLanguage(kEnglish);
        OwnedWindow probe(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                          nullptr, nullptr));
        if (!probe) return;
        window_ = ShowMainWindow(GetModuleHandleW(nullptr), store_, personal_);
        ShowWindow(window_, SW_HIDE);
        GetWindowRect(window_, &designRect_);
        designDpi_ = WindowDpi(window_);
    }
    static void TearDownTestSuite() {
        StringCatalog::SetLanguage(kEnglish);
        if (IsWindow(window_)) DestroyWindow(window_);
        for (MSG msg; IsWindow(window_) && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);)
            DispatchMessageW(&msg);
        // The main window's end ends the program's loop: its WM_QUIT is not for the next tests.
        MSG quit;
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        window_ = nullptr;
    }
    void SetUp() override {
        if (!IsWindow(window_)) GTEST_SKIP() << "no window can be created here (no display?)";
    }
    void TearDown() override {
        if (!IsWindow(window_)) return;
        SetDpi(designDpi_);
        SetLanguage(kEnglish);
        SelectMode(3);
    }

    // What Windows does when the window moves to a monitor of another DPI: WM_DPICHANGED with
    // the window's rectangle scaled by the ratio of the DPIs.
    static void SetDpi(UINT dpi) {
        RECT r = designRect_;
        r.right = r.left + MulDiv(designRect_.right - designRect_.left, static_cast<int>(dpi),
                                  static_cast<int>(designDpi_));
        r.bottom = r.top + MulDiv(designRect_.bottom - designRect_.top, static_cast<int>(dpi),
                                  static_cast<int>(designDpi_));
        SendMessageW(window_, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
    }
    static void SetLanguage(int language) {
        StringCatalog::SetLanguage(language);
        ApplyMainWindowTexts();
    }
    static void SelectMode(int mode) { SendMessageW(Ctl(OptionForMode(mode)), BM_CLICK, 0, 0); }
    static HWND Ctl(ControlId id) { return GetDlgItem(window_, MainWindowControlId(id)); }
    // The control's place in the window's client area.
    static RECT Place(ControlId id) {
        RECT r;
        GetWindowRect(Ctl(id), &r);
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    static HFONT Font(ControlId id) {
        return reinterpret_cast<HFONT>(SendMessageW(Ctl(id), WM_GETFONT, 0, 0));
    }

    static inline MemorySettingsStore store_;
    static inline PersonalAlphabet personal_{};
    static inline HWND window_ = nullptr;
    static inline RECT designRect_{};
    static inline UINT designDpi_ = 96;
};

// The texts a control shows: its caption, and for the help label every hover text.
std::vector<std::wstring> TextsShownBy(HWND control, const ControlDef& c) {
    std::vector<std::wstring> texts{[&] {
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(
            GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
        return text;
    }()};
    if (c.kind == ControlKind::HelpLabel) {
        texts.push_back(Widen(StringCatalog::LoadMessage(HoverHelpMessage(std::nullopt))));
        for (const HoverHelpRow& row : HoverHelpTable())
            texts.push_back(Widen(StringCatalog::LoadMessage(row.message)));
    }
    return texts;
}

TEST_F(MainWindowLayoutTest, EveryCaptionFitsItsControlInEveryLanguageAtEachDpi) {
    const WindowDC screen(nullptr);
    ASSERT_NE(screen.Get(), nullptr);
    int checked = 0;
    for (const UINT dpi : kDpis) {
        SetDpi(dpi);
        for (int language = 0; language < kLanguageCount; ++language) {
            SetLanguage(language);
            for (const ControlDef& c : MainWindowControls()) {
                const bool box = c.kind == ControlKind::Option || c.kind == ControlKind::CheckBox;
                if (!box && c.kind != ControlKind::HelpLabel) continue;  // no text, or a glyph
                const RECT place = Place(c.id);
                TextRoom room{place.right - place.left, place.bottom - place.top};
                if (box) room.width -= CheckBoxRoom(dpi);
                for (const std::wstring& text : TextsShownBy(Ctl(c.id), c)) {
                    const SIZE needed =
                        box ? SingleLineSize(screen.Get(), Font(c.id), text)
                            : WrappedSize(screen.Get(), Font(c.id), text, room.width, false);
                    EXPECT_TRUE(Fits(needed, room))
                        << c.name << " at " << dpi << " dpi, " << LanguageName(language) << ": \""
                        << Narrow(text) << "\" needs " << Describe(needed) << " px of "
                        << Describe(room);
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 3 * 26 * 30);
}

TEST_F(MainWindowLayoutTest, TextBoxesShowTheirWholeWidestTextAtEachDpi) {
    // The punctuation boxes: kShownBoxCharacters of the widest character their filter takes.
    std::wstring punctuation;
    for (char32_t c = 1; c < 127; ++c)
        if (c != 8 && IsPunctuationBoxChar(c)) punctuation += static_cast<wchar_t>(c);
    ASSERT_FALSE(punctuation.empty());
    struct Box {
        ControlId id;
        std::wstring characters;  // the characters it may hold
        int length;               // how many of them it must show
    };
    const Box boxes[] = {
        {ControlId::txtComa, punctuation, kShownBoxCharacters},
        {ControlId::txtPunto, punctuation, kShownBoxCharacters},
        {ControlId::txtNum, L"234", 1},
    };
    const WindowDC screen(nullptr);
    for (const UINT dpi : kDpis) {
        SetDpi(dpi);
        for (const Box& b : boxes) {
            const HFONT font = Font(b.id);
            wchar_t widest = b.characters[0];
            for (const wchar_t c : b.characters)
                if (SingleLineSize(screen.Get(), font, std::wstring(1, c)).cx >
                    SingleLineSize(screen.Get(), font, std::wstring(1, widest)).cx)
                    widest = c;
            const std::wstring text(static_cast<std::size_t>(b.length), widest);
            const SIZE needed = SingleLineSize(screen.Get(), font, text);
            // The edit control's own formatting rectangle: its borders and margins are out.
            RECT format{};
            SendMessageW(Ctl(b.id), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
            RECT client{};
            GetClientRect(Ctl(b.id), &client);
            const TextRoom room{format.right - format.left, client.bottom - client.top};
            EXPECT_TRUE(Fits(needed, room))
                << Control(b.id).name << " at " << dpi << " dpi: \"" << Narrow(text) << "\" needs "
                << Describe(needed) << " px of " << Describe(room);
        }
    }
}

// The areas the window paints itself: a control lies wholly inside a frame or clear of it, and
// clear of the side pictures.
struct PaintedArea {
    const char* name;
    RectTwips rect;
    bool frame;  // may contain controls
};
constexpr PaintedArea kPainted[] = {
    {"the left picture", kSideLeft, false},
    {"the right picture", kSideRight, false},
    {"shaBotones", kShaBotones, true},
    {"fraInfo", kFraInfo, true},
};

std::string Describe(const RECT& r) {
    std::ostringstream out;
    out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
    return out.str();
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

TEST_F(MainWindowLayoutTest, NoTwoShownControlsOverlapAndAllLieInsideTheClientAreaAtEachDpi) {
    for (const UINT dpi : kDpis) {
        SetDpi(dpi);
        // The client area as the window has it at this DPI: its frame measured at the same DPI
        // (the system's metrics here may be those of another DPI).
        RECT frame{0, 0, 0, 0};
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
        const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
        AdjustForDpi(&frame, style, exStyle, dpi);
        RECT outer, client;
        GetWindowRect(window_, &outer);
        GetClientRect(window_, &client);
        client.right =
            std::min<LONG>(client.right, outer.right - outer.left - (frame.right - frame.left));
        client.bottom =
            std::min<LONG>(client.bottom, outer.bottom - outer.top - (frame.bottom - frame.top));
        for (const PaintedArea& area : kPainted) {
            const RECT a = ScaleRect(area.rect, dpi);
            EXPECT_TRUE(Inside(a, client)) << area.name << " at " << dpi << " dpi: " << Describe(a)
                                           << " outside " << Describe(client);
        }
        for (int mode = 1; mode <= 11; ++mode) {
            SelectMode(mode);
            std::vector<ControlId> shown;
            for (const ControlDef& c : MainWindowControls())
                if (GetWindowLongPtrW(Ctl(c.id), GWL_STYLE) & WS_VISIBLE) shown.push_back(c.id);
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const RECT a = Place(shown[i]);
                const std::string_view name = Control(shown[i]).name;
                EXPECT_TRUE(Inside(a, client)) << name << " at " << dpi << " dpi: " << Describe(a)
                                               << " outside the client area " << Describe(client);
                for (const PaintedArea& area : kPainted) {
                    const RECT p = ScaleRect(area.rect, dpi);
                    RECT both;
                    const bool overlaps = IntersectRect(&both, &a, &p) != FALSE;
                    EXPECT_TRUE(!overlaps || (area.frame && Inside(a, p)))
                        << name << " at " << dpi << " dpi, " << Describe(a) << ", crosses "
                        << area.name << " " << Describe(p);
                }
                for (std::size_t j = i + 1; j < shown.size(); ++j) {
                    const RECT b = Place(shown[j]);
                    RECT both;
                    EXPECT_FALSE(IntersectRect(&both, &a, &b))
                        << "mode " << mode << " at " << dpi << " dpi: " << name << " "
                        << Describe(a) << " overlaps " << Control(shown[j]).name << " "
                        << Describe(b);
                }
            }
        }
    }
}

}  // namespace
}  // namespace vx::win
