#include "modifier_state.h"

namespace vx {

void ModifierState::NoteUser(std::uint32_t vk, bool up) noexcept {
    const std::uint8_t key = CountedKey(vk);
    userSeen_[key] = true;
    userHeld_[key] = !up;
    injectedSince_[key] = false;
}

bool ModifierState::Known(std::uint32_t vk, bool& held) const noexcept {
    const std::uint8_t key = CountedKey(vk);
    if (!userSeen_[key] && !othersDown_[key]) return false;
    held = userHeld_[key] || othersDown_[key];
    return true;
}

void ModifierState::NoteOthers(std::uint32_t vk, bool up) noexcept {
    const std::uint8_t key = CountedKey(vk);
    othersDown_[key] = !up;
    injectedSince_[key] = true;
}

void ModifierState::NoteOurs(std::uint32_t vk, bool up) noexcept {
    oursDown_[vk & 0xFF] = !up;
    injectedSince_[CountedKey(vk)] = true;
}

bool ModifierState::OursHold(std::uint32_t vk) const noexcept {
    const std::uint8_t key = CountedKey(vk);
    for (unsigned v = 0; v < oursDown_.size(); ++v)
        if (oursDown_[v] && CountedKey(v) == key) return true;
    return false;
}

std::vector<std::uint16_t> ModifierState::TakeOursDown() {
    std::vector<std::uint16_t> keys;
    for (unsigned vk = 0; vk < oursDown_.size(); ++vk)
        if (oursDown_[vk]) keys.push_back(static_cast<std::uint16_t>(vk));
    for (std::uint16_t vk : keys) oursDown_[vk] = false;
    return keys;
}

void ModifierState::ExpectUp(std::uint32_t vk) noexcept {
    std::uint16_t& expected = expectedUp_[CountedKey(vk)];
    if (expected == 0) ++expecting_;
    expected = static_cast<std::uint16_t>(vk);
}

std::vector<std::uint16_t> ModifierState::StillDown(KeyStateSource& source) {
    std::vector<std::uint16_t> again;
    for (unsigned key = 0; key < expectedUp_.size() && expecting_ > 0; ++key) {
        const std::uint16_t vk = expectedUp_[key];
        if (vk == 0 || source.OursOnTheWay(key)) continue;
        if (userHeld_[key] || othersDown_[key] || !source.SystemKeyDown(key)) {
            expectedUp_[key] = 0;
            --expecting_;
            continue;
        }
        again.push_back(vk);
    }
    return again;
}

void ModifierState::Forget(ModifierReset why) noexcept {
    static_cast<void>(why);  // every point hides the same: the events of its time
    userSeen_.fill(false);
    userHeld_.fill(false);
    othersDown_.fill(false);
    injectedSince_.fill(false);
    ++forgotten_;
}

void ModifierState::Reconcile(KeyStateSource& source) noexcept {
    for (unsigned key = 0; key < userHeld_.size(); ++key) {
        if (!userHeld_[key] && !othersDown_[key]) continue;
        if (injectedSince_[key] && !othersDown_[key]) continue;
        if (source.OursOnTheWay(key) || source.SystemKeyDown(key)) continue;
        userHeld_[key] = false;
        othersDown_[key] = false;
        ++reconciled_;
    }
}

}  // namespace vx
