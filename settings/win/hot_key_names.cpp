#include "hot_key_names.h"

#include <windows.h>

#include "win_util.h"

namespace vx::win {
namespace {

// GetKeyNameTextW takes the key's scan code in bits 16-23 and its extended flag in bit 24:
// https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-getkeynametextw
std::string ScanName(UINT scan, bool extended) {
    wchar_t name[64] = {};
    const LONG lp = static_cast<LONG>((scan << 16) | (extended ? 1u << 24 : 0u));
    const int n = GetKeyNameTextW(lp, name, static_cast<int>(std::size(name)));
    return n > 0 ? Narrow(std::wstring_view(name, static_cast<std::size_t>(n))) : std::string();
}

std::string OrFallback(std::string name, std::string_view fallback) {
    return name.empty() ? std::string(fallback) : name;
}

}  // namespace

std::string KeyNameOf(std::uint32_t vk) {
    if (vk == 0) return {};
    const std::string_view fallback = FallbackKeyName(vk);
    if (!fallback.empty()) return std::string(fallback);
    const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    std::string name = scan ? ScanName(scan, IsExtendedVk(vk)) : std::string();
    if (!name.empty()) return name;
    return "#" + std::to_string(vk);  // a key the layout does not name
}

std::string HotKeyDisplayName(HotKey key) {
    if (key.vk == 0) return {};
    ModifierNames names;
    names.ctrl = OrFallback(ScanName(0x1D, false), "Ctrl");
    names.alt = OrFallback(ScanName(0x38, false), "Alt");
    names.shift = OrFallback(ScanName(0x2A, false), "Shift");
    return HotKeyName(key, KeyNameOf(key.vk), names);
}

std::array<std::string, 3> HotKeyNames(const HotKeys& keys) {
    return {HotKeyDisplayName(keys[HotKeyRole::OnOff]),
            HotKeyDisplayName(keys[HotKeyRole::AutoText]),
            HotKeyDisplayName(keys[HotKeyRole::Clipboard])};
}

}  // namespace vx::win
