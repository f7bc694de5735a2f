// The main window frmOpciones as data: its size, colours, and one row per control with the
// control's name, kind, place in twips, caption, tooltip and font. The window creates, scales
// and labels its controls by walking this table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "ui_types.h"

namespace vx {

// Every control that is a window of its own, in creation (and tab) order.
enum class ControlId : int {
    opt10,
    opt11,
    opt1,
    opt8,
    opt2,
    opt3,
    opt4,
    opt5,
    opt6,
    opt9,
    opt7,
    cmdPerso,
    chkComa,
    txtComa,
    chkPunto,
    txtPunto,
    chkEspacio,
    chkVocales,
    chkMayuROT,
    txtNum,
    VSNum,
    chkOn,
    lblOk,
    lblPreferencias,
    lblAcerca,
    lblCerrar,
    lblAyuda,
    Count,
};
inline constexpr int kControlCount = static_cast<int>(ControlId::Count);

enum class ControlKind {
    Option,       // option button of the mode group
    CheckBox,     // modifier check box
    TextBox,      // single-line box, typed input filtered
    CountBox,     // read-only one-character box of the vowel count
    Spinner,      // vertical scroll bar
    Toggle,       // check box drawn as a push button showing a symbol-font glyph (chkOn)
    GlyphButton,  // a label acting as a button, showing a symbol-font glyph, hand cursor
    HelpLabel,    // multi-line label
};

// The kinds whose caption takes an access key, unique in the window (see access_keys.h).
constexpr bool CarriesAccessKey(ControlKind kind) noexcept {
    return kind == ControlKind::Option || kind == ControlKind::CheckBox;
}

struct ControlDef {
    ControlId id;
    std::string_view name;
    ControlKind kind;
    RectTwips rect;            // in the client area, twips
    bool visible;              // design state
    bool enabled;              // design state
    std::string_view caption;  // design caption; a symbol-font character for glyph controls
    std::string_view tooltip;  // fixed tooltip (the same in every language), else ""
    int tooltipMessage;        // tooltip from the message table at design time, else 0
    FontDef font;
    SymbolFont symbol;  // the font the glyph caption is drawn in
    int glyphPicture;   // resource id of the picture standing for the glyph, else 0
    int mode;           // option buttons: the mode number 1..11
};

const std::array<ControlDef, kControlCount>& MainWindowControls() noexcept;
const ControlDef& Control(ControlId id) noexcept;
// The option of mode n (1..11).
ControlId OptionForMode(int n) noexcept;

// The window itself.
inline constexpr int kWindowWidthTwips = 6855;
inline constexpr int kWindowHeightTwips = 9375;

// Areas painted by the window itself (no windows of their own), client twips.
inline constexpr RectTwips kSideLeft{0, 0, 840, 6390};
inline constexpr RectTwips kSideRight{5925, 0, 840, 6390};
inline constexpr RectTwips kShaBotones{150, 6480, 6465, 1200};
inline constexpr RectTwips kFraInfo{150, 7800, 6465, 1020};
inline constexpr std::string_view kFraInfoTooltip = "Info";

}  // namespace vx
