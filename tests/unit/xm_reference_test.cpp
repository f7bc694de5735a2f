// Our mixer against a player nobody here wrote: libxmp's `xmp` renders the same module, and the
// two renders must agree in song length (within 1 %) and in loudness from row to row
// (correlation at least 0.9). Native only: the reference player is a Linux program.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "music_module_data.h"
#include "xm_player.h"

namespace vx::xm {
namespace {

constexpr int kRate = 44100;
constexpr size_t kRowFrames = 6 * 882;  // speed 6 at 125 bpm

std::vector<double> RowLoudness(const std::vector<int16_t>& pcm) {
    std::vector<double> rows;
    for (size_t row = 0; (row + 1) * kRowFrames * 2 <= pcm.size(); ++row) {
        double sum = 0;
        for (size_t f = row * kRowFrames; f < (row + 1) * kRowFrames; ++f) {
            const double mono = (double(pcm[2 * f]) + pcm[2 * f + 1]) / 2;
            sum += mono * mono;
        }
        rows.push_back(std::sqrt(sum / static_cast<double>(kRowFrames)));
    }
    return rows;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
    const size_t n = std::min(a.size(), b.size());
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
    ma /= static_cast<double>(n);
    mb /= static_cast<double>(n);
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < n; ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return sab / std::sqrt(saa * sbb);
}

uint32_t Le(const std::vector<char>& b, size_t at, int count) {
    uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i) v = v << 8 | uint8_t(b[at + i]);
    return v;
}

// The samples of a 16-bit stereo PCM WAV file.
std::vector<int16_t> WavData(const std::vector<char>& b) {
    std::vector<int16_t> pcm;
    if (b.size() < 12 || std::string(b.data(), 4) != "RIFF") return pcm;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.data() + at, 4);
        const size_t size = std::min<size_t>(Le(b, at + 4, 4), b.size() - at - 8);
        if (id == "fmt " && (Le(b, at + 8, 2) != 1 || Le(b, at + 10, 2) != 2 ||
                             Le(b, at + 12, 4) != kRate || Le(b, at + 22, 2) != 16)) {
            return pcm;
        }
        if (id == "data") {
            for (size_t i = 0; i + 1 < size; i += 2) {
                pcm.push_back(static_cast<int16_t>(Le(b, at + 8 + i, 2)));
            }
            return pcm;
        }
        at += 8 + size + (size & 1);
    }
    return pcm;
}

TEST(XmReference, MatchesLibxmpInLengthAndRowLoudness) {
    const std::string xmp = VX_XMP_PROGRAM;
    ASSERT_FALSE(xmp.empty()) << "the reference player is missing: install Debian's package xmp";
    const auto dir = std::filesystem::temp_directory_path();
    const auto stem = "vx_xm_reference_" + std::to_string(getpid());
    const auto module = dir / (stem + ".xm");
    const auto wav = dir / (stem + ".wav");
    {
        std::ofstream out(module, std::ios::binary);
        out.write(reinterpret_cast<const char*>(kMusicModuleData), sizeof kMusicModuleData);
    }
    // The WAV writer, not the raw one: xmp 4.1's raw writer swaps the byte order it is asked for.
    const std::string command = xmp + " --nocmd --norc -q -d wav -f " + std::to_string(kRate) +
                                " -i linear -o '" + wav.string() + "' '" + module.string() +
                                "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(wav, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(module);
    std::filesystem::remove(wav);
    const std::vector<int16_t> reference = WavData(bytes);

    Player player(Parse({kMusicModuleData, sizeof kMusicModuleData}), kRate);
    std::vector<int16_t> ours, block(2 * 4096);
    while (size_t n = player.Render(block, true)) {
        ours.insert(ours.end(), block.begin(), block.begin() + 2 * n);
    }

    const double refSeconds = static_cast<double>(reference.size()) / 2.0 / kRate;
    const double ourSeconds = static_cast<double>(ours.size()) / 2.0 / kRate;
    const double correlation = Correlation(RowLoudness(ours), RowLoudness(reference));
    std::printf("reference %.3f s, ours %.3f s, row loudness correlation %.4f\n", refSeconds,
                ourSeconds, correlation);
    ASSERT_GT(refSeconds, 1.0);
    EXPECT_NEAR(ourSeconds, refSeconds, refSeconds * 0.01);
    EXPECT_GE(correlation, 0.9);
}

}  // namespace
}  // namespace vx::xm
#endif
