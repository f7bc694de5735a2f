// libFuzzer target: the XM parser must refuse any malformed module with an AppError, and whatever
// it accepts must mix without reading out of bounds.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "app_error.h"
#include "xm_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::xm::Module module;
    try {
        module = vx::xm::Parse(std::span<const uint8_t>(data, size));
    } catch (const vx::AppError&) {
        return 0;
    }
    vx::xm::Player player(std::move(module), 8000);
    std::vector<int16_t> block(2 * 4000);
    for (int i = 0; i < 4 && player.Render(block, true) != 0; ++i) {
    }
    return 0;
}
