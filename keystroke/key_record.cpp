#include "key_record.h"

#include <array>
#include <utility>

namespace vx {
namespace {

KeyRecord VirtualKeyRecord(std::uint16_t vk, bool up, KeyLayout& layout) {
    KeyRecord r;
    r.vk = vk;
    r.scan = layout.ScanCodeOf(vk);
    r.flags =
        static_cast<std::uint8_t>((up ? kRecordUp : 0) | (IsExtendedKey(vk) ? kRecordExtended : 0));
    return r;
}

KeyRecord UnicodeRecord(std::uint16_t unit, bool up) noexcept {
    KeyRecord r;
    r.scan = unit;
    r.flags = static_cast<std::uint8_t>(kRecordUnicode | (up ? kRecordUp : 0));
    return r;
}

// Shift, Ctrl and Alt in the layout's shift-state bits.
constexpr std::array<std::pair<int, std::uint16_t>, 3> kLayoutModifiers = {
    {{1, static_cast<std::uint16_t>(vk::kShift)},
     {2, static_cast<std::uint16_t>(vk::kControl)},
     {4, static_cast<std::uint16_t>(vk::kMenu)}}};

void AppendKey(std::vector<KeyRecord>& out, const CharKey& key, bool up, KeyLayout& layout) {
    if (!up) {
        for (const auto& [bit, mod] : kLayoutModifiers)
            if (key.shiftState & bit) out.push_back(VirtualKeyRecord(mod, false, layout));
        out.push_back(VirtualKeyRecord(key.vk, false, layout));
    } else {
        out.push_back(VirtualKeyRecord(key.vk, true, layout));
        for (auto it = kLayoutModifiers.rbegin(); it != kLayoutModifiers.rend(); ++it)
            if (key.shiftState & it->first)
                out.push_back(VirtualKeyRecord(it->second, true, layout));
    }
}

// A character typed as the key that produces it on the current layout, so that held modifiers
// act on it ("^c" is Ctrl+C, not a "c" character).
void AppendCharKey(std::vector<KeyRecord>& out, std::uint16_t unit, bool up, KeyLayout& layout) {
    const std::optional<CharKey> key = layout.KeyForChar(static_cast<char16_t>(unit));
    if (!key) {
        out.push_back(UnicodeRecord(unit, up));
        return;
    }
    AppendKey(out, *key, up, layout);
}

// The key a plain character is typed with, when the layout has one that types it at once: no
// dead key, no shift state beyond Shift and AltGr (Ctrl or Alt alone make control codes).
std::optional<CharKey> PlainKeyFor(std::uint16_t unit, KeyLayout& layout) {
    if (unit >= 0xD800 && unit < 0xE000) return std::nullopt;  // half of a pair
    if (unit < 0x20) return std::nullopt;
    std::optional<CharKey> key = layout.KeyForChar(static_cast<char16_t>(unit));
    if (!key || key->dead) return std::nullopt;
    const std::uint8_t s = key->shiftState;
    if (s != 0 && s != 1 && s != 6 && s != 7) return std::nullopt;
    if (key->capsAffects && layout.CapsLockOn()) key->shiftState ^= 1;
    return key;
}

}  // namespace

std::vector<KeyRecord> BuildRecords(const std::vector<KeyStroke>& strokes, KeyLayout& layout,
                                    bool charactersAsKeys) {
    std::vector<KeyRecord> out;
    out.reserve(strokes.size());
    for (const KeyStroke& s : strokes) {
        switch (s.kind) {
            case KeyStroke::Kind::Unicode:
                if (charactersAsKeys) {
                    if (const std::optional<CharKey> key = PlainKeyFor(s.unit, layout)) {
                        AppendKey(out, *key, s.up, layout);
                        break;
                    }
                }
                out.push_back(UnicodeRecord(s.unit, s.up));
                break;
            case KeyStroke::Kind::VirtualKey:
                out.push_back(VirtualKeyRecord(s.unit, s.up, layout));
                break;
            case KeyStroke::Kind::CharKey:
                AppendCharKey(out, s.unit, s.up, layout);
                break;
        }
    }
    return out;
}

std::vector<KeyRecord> LiteralRecords(std::string_view text, KeyLayout& layout,
                                      bool charactersAsKeys) {
    return BuildRecords(ToKeyStrokes(ParseKeySequence(EscapeKeySequence(text))), layout,
                        charactersAsKeys);
}

KeyRecord ReplayRecord(const KeyEvent& event) noexcept {
    KeyRecord r;
    r.vk = static_cast<std::uint16_t>(event.vkCode);
    r.scan = static_cast<std::uint16_t>(event.scanCode);
    r.flags = static_cast<std::uint8_t>(((event.flags & kFlagUp) ? kRecordUp : 0) |
                                        ((event.flags & kFlagExtended) ? kRecordExtended : 0));
    r.extra = event.extraInfo;
    return r;
}

std::uint8_t CountedKey(std::uint32_t vk) noexcept {
    switch (vk) {
        case vk::kLShift:
        case vk::kRShift:
            return vk::kShift;
        case 162:
        case 163:
            return vk::kControl;
        case 164:
        case 165:
            return vk::kMenu;
        default:
            return static_cast<std::uint8_t>(vk & 0xFF);
    }
}

std::uint8_t RecordKey(const KeyRecord& r) noexcept {
    return r.Unicode() ? static_cast<std::uint8_t>(vk::kPacket) : CountedKey(r.vk);
}

bool IsModifierVk(std::uint32_t vk) noexcept {
    return (vk >= vk::kShift && vk <= vk::kMenu) || (vk >= vk::kLShift && vk <= 165) ||
           vk == vk::kLWin || vk == vk::kRWin;
}

}  // namespace vx
