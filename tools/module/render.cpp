// vexaglyph-xm-render MODULE.xm OUT.raw [RATE]: renders a module once through with our own
// player to raw 16-bit little-endian stereo PCM (to listen to it, or to compare with other
// players).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app_error.h"
#include "xm_player.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: vexaglyph-xm-render MODULE.xm OUT.raw [RATE]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    try {
        vx::xm::Player player(vx::xm::Parse(bytes), argc == 4 ? std::stoi(argv[3]) : 44100);
        std::ofstream out(argv[2], std::ios::binary);
        std::vector<int16_t> block(2 * 4096);
        size_t frames = 0;
        while (size_t n = player.Render(block, true)) {
            for (size_t i = 0; i < 2 * n; ++i) {
                const auto v = static_cast<uint16_t>(block[i]);
                out.put(static_cast<char>(v & 0xFF)).put(static_cast<char>(v >> 8));
            }
            frames += n;
        }
        std::printf("%zu frames, %.3f s\n", frames,
                    static_cast<double>(frames) / player.SampleRate());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
