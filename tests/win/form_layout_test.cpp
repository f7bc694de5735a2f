// Every text of the table-built windows fits its control, in every language, at 96, 120 and 144
// dots per inch: measured with the controls' own fonts as the window creates them. Check boxes and
// options keep room for their box; labels may wrap within their height; headings stay on one line
// (drawn smaller where their face is substituted by a wider one, down to kHeadingMinPercent).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "preferences_rules.h"
#include "about_window.h"
#include "language_window.h"
#include "personal_window.h"
#include "preferences_window.h"
#include "settings_keys.h"
#include "string_catalog.h"
#include "text_fit.h"
#include "win_util.h"
#include "window_kit.h"

namespace vx::win {
namespace {

struct Text {
    const FormControl* control;
    std::string text;
};

// Height in pixels that `text` needs in `control` at `dpi` (wrapped to its width), or -1 when a
// single word is wider than the room.
int NeededHeight(HDC dc, const FormControl& c, const std::string& text, UINT dpi, int* room) {
    FontDef def = c.font;
    if (c.kind == FormKind::Heading) def.centipoints = def.centipoints * kHeadingMinPercent / 100;
    const OwnedFont font = MakeFont(def, false, dpi);
    const HGDIOBJ old = SelectObject(dc, font.Get());
    const RECT place = ScaleRect(c.rect, dpi);
    int width = place.right - place.left;
    if (c.kind == FormKind::CheckBox || c.kind == FormKind::Option) width -= CheckBoxRoom(dpi);
    if (c.kind == FormKind::HelpLabel) width -= 2;
    *room = width;
    const std::wstring wide = Widen(text);
    RECT r{0, 0, width, 0};
    const UINT single = c.kind == FormKind::Heading ? DT_SINGLELINE : DT_WORDBREAK;
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r,
              DT_CALCRECT | DT_NOPREFIX | DT_EDITCONTROL | single);
    SelectObject(dc, old);
    return r.right - r.left > width ? -1 : r.bottom - r.top;
}

std::vector<Text> TextsOf(int language) {
    std::vector<Text> texts;
    const FormLook& preferences = PreferencesLook();
    const auto control = [&](PrefControl c) {
        return &preferences.controls[static_cast<std::size_t>(static_cast<int>(c) - 1)];
    };
    for (const PrefTextStep& step : PreferencesTextSteps())
        if (step.control != PrefControl::Window && step.property == PrefProperty::Caption)
            texts.push_back(
                {control(step.control), StringCatalog::LoadMessageOf(language, step.message)});
    for (const PrefHoverRow& hover : PreferencesHoverTable())
        texts.push_back({control(PrefControl::lblAyuda),
                         StringCatalog::LoadMessageOf(language, hover.message)});
    texts.push_back({control(PrefControl::lblAyuda),
                     StringCatalog::LoadMessageOf(language, kPreferencesGeneralHint)});
    const FormLook& languages = LanguageLook();
    for (const LanguageRow& row : LanguageTable())
        texts.push_back(
            {&languages.controls[static_cast<std::size_t>(row.index)], std::string(row.ownName)});
    for (const FormControl& c : PersonalLook().controls)
        if (c.kind == FormKind::Label) texts.push_back({&c, std::string(c.caption)});
    return texts;
}

TEST(FormLayout, EveryTextFitsItsControlInEveryLanguageAtEachDpi) {
    const WindowDC screen(nullptr);
    ASSERT_NE(screen.Get(), nullptr);
    int checked = 0;
    for (const UINT dpi : {96u, 120u, 144u})
        for (int language = 0; language < kLanguageCount; ++language)
            for (const Text& t : TextsOf(language)) {
                int room = 0;
                const int needed = NeededHeight(screen.Get(), *t.control, t.text, dpi, &room);
                const RECT place = ScaleRect(t.control->rect, dpi);
                const int height = place.bottom - place.top;
                EXPECT_TRUE(needed >= 0 && needed <= height)
                    << t.control->name << " at " << dpi << " dpi, "
                    << LanguageTable()[static_cast<std::size_t>(language)].ownName << ": \""
                    << t.text << "\" needs " << needed << " px of " << height << " (width " << room
                    << ")";
                ++checked;
            }
    EXPECT_GT(checked, 3 * 26 * 50);
}

// A personal alphabet box shows a whole entry (25 characters): measured in a real box (its border
// and margins) with its own font, with the widest characters a box takes. (The F12 text, up to
// 200 characters, scrolls in its box.)
TEST(FormLayout, EveryPersonalBoxShowsAFullEntryAtEachDpi) {
    int checked = 0;
    for (const FormLook* look : {&PersonalLook()})
        for (const FormControl& c : look->controls) {
            if (c.kind != FormKind::TextBox || c.limit <= 0) continue;
            for (const UINT dpi : {96u, 120u, 144u}) {
                const RECT place = ScaleRect(c.rect, dpi);
                OwnedWindow box(CreateWindowExW(c.border ? WS_EX_CLIENTEDGE : 0, L"EDIT", L"",
                                                WS_POPUP | ES_AUTOHSCROLL, 0, 0,
                                                place.right - place.left, place.bottom - place.top,
                                                nullptr, nullptr, nullptr, nullptr));
                ASSERT_TRUE(box);
                const OwnedFont font = MakeFont(c.font, false, dpi);
                SendMessageW(box.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
                RECT client;
                GetClientRect(box.Get(), &client);
                const LRESULT margins = SendMessageW(box.Get(), EM_GETMARGINS, 0, 0);
                const int room = client.right - LOWORD(margins) - HIWORD(margins);
                const WindowDC dc(box.Get());
                const HGDIOBJ old = SelectObject(dc.Get(), font.Get());
                int widest = 0;
                for (const wchar_t ch : std::wstring(L"WM@%#&mw")) {
                    const std::wstring entry(static_cast<std::size_t>(c.limit), ch);
                    SIZE size{};
                    GetTextExtentPoint32W(dc.Get(), entry.c_str(), c.limit, &size);
                    widest = std::max(widest, static_cast<int>(size.cx));
                }
                SelectObject(dc.Get(), old);
                EXPECT_LE(widest, room) << c.name << " at " << dpi << " dpi: " << c.limit
                                        << " characters need " << widest << " px of " << room;
                ++checked;
            }
        }
    EXPECT_EQ(checked, 3 * 26);
}

// The settings table names the preferences window's controls; each is the form's row at that place
// and of the kind its field needs: a check box for a state, a text box for a text.
TEST(FormLayout, EveryPreferencesKeyIsShownByAControlOfItsKind) {
    const FormLook& preferences = PreferencesLook();
    int bound = 0;
    for (const SettingKey& key : SettingKeys()) {
        if (!key.control) continue;
        ++bound;
        const auto id = static_cast<std::size_t>(static_cast<int>(*key.control) - 1);
        ASSERT_LT(id, preferences.controls.size()) << key.name;
        const FormControl& c = preferences.controls[id];
        EXPECT_EQ(c.id, static_cast<int>(id)) << key.name;
        EXPECT_EQ(c.kind, key.form.state ? FormKind::CheckBox : FormKind::TextBox) << key.name;
    }
    EXPECT_EQ(bound, 14);
    // The rows stand in PrefControl's order, which the texts and the hover help name them by.
    const std::string_view names[] = {
        "chkWin",          "chkMini",      "chkCie",     "chkAdver",   "chkOcultar",
        "chkKeys",         "chkBackspace", "txtTitle",   "txtF12",     "txtProgramsTitle",
        "txtPrograms",     "lblHotOnOff",  "hotOnOff",   "lblHotText", "hotText",
        "lblHotClipboard", "hotClipboard", "lblHotNext", "hotNext",    "chkNotify",
        "cmdDefaults",     "lblGuardar",   "lblLang",    "lblCerrar",  "lblAyuda"};
    ASSERT_EQ(preferences.controls.size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(preferences.controls[i].name, names[i]);
}

}  // namespace
}  // namespace vx::win
