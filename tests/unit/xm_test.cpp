// The XM parser and mixer: our own module, malformed modules, timing and song end, determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "app_error.h"
#include "music_module_data.h"
#include "xm_module.h"
#include "xm_player.h"

namespace vx::xm {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes OurModule() {
    return Bytes(std::begin(kMusicModuleData), std::end(kMusicModuleData));
}

void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Where the parts of a well-formed module start (walking it as the format says).
struct Layout {
    size_t firstPattern;
    size_t firstInstrument;
    size_t firstSampleHeader;
};
Layout LayoutOf(const Bytes& b) {
    Layout l{};
    l.firstPattern = 60 + Get32(b, 60);
    size_t pos = l.firstPattern;
    for (int p = 0; p < (b[70] | b[71] << 8); ++p)
        pos += Get32(b, pos) + (b[pos + 7] | b[pos + 8] << 8);
    l.firstInstrument = pos;
    l.firstSampleHeader = pos + Get32(b, pos);
    return l;
}

int ErrorNumberOf(const Bytes& b) {
    try {
        Parse(b);
    } catch (const AppError& e) {
        return e.number();
    }
    return 0;
}

// A one-instrument module built in the test: a looped square wave (no envelope) and one pattern
// of `rows` rows whose cells the caller fills.
struct Builder {
    int channels = 1;
    int rows = 4;
    int speed = 6, bpm = 125;
    std::vector<uint8_t> orders = {0};
    std::vector<Cell> cells;  // rows × channels

    Builder() { cells.assign(rows * channels, Cell{}); }
    Cell& At(int row, int ch = 0) { return cells[row * channels + ch]; }

    Bytes Build() const {
        Bytes b(336, 0);
        std::memcpy(b.data(), "Extended Module: ", 17);
        b[37] = 0x1A;
        Put16(b, 58, 0x0104);
        Put32(b, 60, 276);
        Put16(b, 64, static_cast<uint16_t>(orders.size()));
        Put16(b, 68, static_cast<uint16_t>(channels));
        Put16(b, 70, 1);
        Put16(b, 72, 1);
        Put16(b, 74, 1);
        Put16(b, 76, static_cast<uint16_t>(speed));
        Put16(b, 78, static_cast<uint16_t>(bpm));
        for (size_t i = 0; i < orders.size(); ++i) b[80 + i] = orders[i];
        Bytes packed;
        for (const Cell& c : cells) {  // unpacked cells: the note byte first, then four more
            packed.insert(packed.end(), {c.note, c.instrument, c.volume, c.effect, c.param});
        }
        Bytes head(9, 0);
        Put32(head, 0, 9);
        Put16(head, 5, static_cast<uint16_t>(rows));
        Put16(head, 7, static_cast<uint16_t>(packed.size()));
        b.insert(b.end(), head.begin(), head.end());
        b.insert(b.end(), packed.begin(), packed.end());
        Bytes inst(263 + 40, 0);
        Put32(inst, 0, 263);
        Put16(inst, 27, 1);
        Put32(inst, 29, 40);
        Put32(inst, 263, 32);      // length
        Put32(inst, 263 + 8, 32);  // loop length
        inst[263 + 12] = 64;
        inst[263 + 14] = 1;  // forward loop
        inst[263 + 15] = 128;
        b.insert(b.end(), inst.begin(), inst.end());
        for (int i = 0; i < 32; ++i) b.push_back(i == 0 ? 100 : i == 16 ? 56 : 0);  // deltas
        return b;
    }
};

constexpr int kRate = 44100;

std::vector<int16_t> RenderSong(const Bytes& b, int rate = kRate) {
    Player player(Parse(b), rate);
    std::vector<int16_t> all, block(2 * 4096);
    while (size_t n = player.Render(block, true))
        all.insert(all.end(), block.begin(), block.begin() + 2 * n);
    return all;
}

double Rms(const std::vector<int16_t>& pcm, size_t fromFrame, size_t toFrame) {
    double sum = 0;
    for (size_t i = 2 * fromFrame; i < 2 * toFrame; ++i) sum += double(pcm[i]) * pcm[i];
    return std::sqrt(sum / double(2 * (toFrame - fromFrame)));
}

TEST(XmModule, OurModuleIsSmallAndWhatTheGeneratorWrote) {
    const Bytes b = OurModule();
    EXPECT_GE(b.size(), 1800u);
    EXPECT_LE(b.size(), 2000u);
    const Module m = Parse(b);
    EXPECT_EQ(m.name, "Vexaglyph");
    EXPECT_EQ(m.channels, 4);
    EXPECT_EQ(m.orders, (std::vector<uint8_t>{0, 1, 0, 1}));
    ASSERT_EQ(m.patterns.size(), 2u);
    EXPECT_EQ(m.patterns[0].rows, 32);
    ASSERT_EQ(m.instruments.size(), 3u);
    for (const Instrument& inst : m.instruments) {
        ASSERT_EQ(inst.samples.size(), 1u);
        EXPECT_TRUE(inst.volume.on);
        EXPECT_EQ(inst.samples[0].loop, LoopType::kForward);
    }
}

TEST(XmModule, EveryTruncationIsRefused) {
    const Bytes full = OurModule();
    for (size_t size = 0; size < full.size(); ++size) {
        const Bytes cut(full.begin(), full.begin() + size);
        EXPECT_EQ(ErrorNumberOf(cut), kErrBadModule) << "cut at " << size;
    }
}

TEST(XmModule, MalformedHeadersAndCountsAreRefused) {
    const Bytes good = OurModule();
    const Layout l = LayoutOf(good);
    const size_t p = l.firstPattern, i = l.firstInstrument, s = l.firstSampleHeader;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
    };
    const Case cases[] = {
        {"magic", [](Bytes& b) { b[0] = 'e'; }},
        {"end-of-text mark", [](Bytes& b) { b[37] = 0; }},
        {"version 1.03", [](Bytes& b) { Put16(b, 58, 0x0103); }},
        {"header size 19", [](Bytes& b) { Put32(b, 60, 19); }},
        {"header size past the end", [](Bytes& b) { Put32(b, 60, 0xFFFFFFF0u); }},
        {"no orders", [](Bytes& b) { Put16(b, 64, 0); }},
        {"257 orders", [](Bytes& b) { Put16(b, 64, 257); }},
        {"no channels", [](Bytes& b) { Put16(b, 68, 0); }},
        {"33 channels", [](Bytes& b) { Put16(b, 68, 33); }},
        {"65535 patterns", [](Bytes& b) { Put16(b, 70, 0xFFFF); }},
        {"129 instruments", [](Bytes& b) { Put16(b, 72, 129); }},
        {"speed 0", [](Bytes& b) { Put16(b, 76, 0); }},
        {"bpm 0", [](Bytes& b) { Put16(b, 78, 0); }},
        {"pattern header 8", [=](Bytes& b) { Put32(b, p, 8); }},
        {"pattern header huge", [=](Bytes& b) { Put32(b, p, 0x7FFFFFFF); }},
        {"pattern packing 1", [=](Bytes& b) { b[p + 4] = 1; }},
        {"pattern of 0 rows", [=](Bytes& b) { Put16(b, p + 5, 0); }},
        {"pattern of 257 rows", [=](Bytes& b) { Put16(b, p + 5, 257); }},
        {"pattern data too short for its rows", [=](Bytes& b) { Put16(b, p + 5, 33); }},
        {"pattern data longer than its rows", [=](Bytes& b) { Put16(b, p + 5, 31); }},
        {"note 98", [=](Bytes& b) { b[p + 9] = 0x81, b[p + 10] = 98; }},
        {"instrument header 28", [=](Bytes& b) { Put32(b, i, 28); }},
        {"instrument header too small for samples", [=](Bytes& b) { Put32(b, i, 240); }},
        {"17 samples", [=](Bytes& b) { Put16(b, i + 27, 17); }},
        {"sample header 39", [=](Bytes& b) { Put32(b, i + 29, 39); }},
        {"13 envelope points", [=](Bytes& b) { b[i + 225] = 13; }},
        {"envelope value 65", [=](Bytes& b) { Put16(b, i + 129 + 2, 65); }},
        {"envelope going back", [=](Bytes& b) { Put16(b, i + 129 + 4, 0); }},
        {"sustain past the points", [=](Bytes& b) { b[i + 233] |= 2, b[i + 227] = 9; }},
        {"loop past the points", [=](Bytes& b) { b[i + 233] |= 4, b[i + 229] = 9; }},
        {"sample volume 65", [=](Bytes& b) { b[s + 12] = 65; }},
        {"loop type 3", [=](Bytes& b) { b[s + 14] = 3; }},
        {"loop past the sample", [=](Bytes& b) { Put32(b, s + 4, 1); }},
        {"sample longer than the file", [=](Bytes& b) { Put32(b, s, 0xFFFFFFFFu); }},
    };
    for (const Case& c : cases) {
        Bytes b = good;
        c.spoil(b);
        EXPECT_EQ(ErrorNumberOf(b), kErrBadModule) << c.what;
    }
}

TEST(XmModule, EveryCorruptByteIsRefusedOrPlays) {
    const Bytes good = OurModule();
    std::vector<int16_t> pcm(2 * 2000);
    for (size_t at = 0; at < good.size(); ++at) {
        for (int mask : {0xFF, 0x80, 0x01}) {
            Bytes b = good;
            b[at] = static_cast<uint8_t>(b[at] ^ mask);
            try {
                Player player(Parse(b), 8000);
                player.Render(pcm);
            } catch (const AppError& e) {
                EXPECT_EQ(e.number(), kErrBadModule) << "byte " << at;
            }
        }
    }
}

TEST(XmPlayer, OurSongLastsItsRowsAndSounds) {
    const std::vector<int16_t> pcm = RenderSong(OurModule());
    // 4 orders × 32 rows × 6 ticks × (44100 × 2.5 / 125 = 882 frames).
    ASSERT_EQ(pcm.size() / 2, 4u * 32 * 6 * 882);
    const size_t row = 6 * 882;
    for (size_t r = 0; r < 128; r += 8) EXPECT_GT(Rms(pcm, r * row, (r + 2) * row), 500.0) << r;
}

TEST(XmPlayer, RenderingIsTheSameWhateverTheBlockSize) {
    const Bytes b = OurModule();
    const std::vector<int16_t> whole = RenderSong(b);
    Player player(Parse(b), kRate);
    std::vector<int16_t> pieces;
    const size_t sizes[] = {1, 7, 882, 1000, 4096};
    for (size_t k = 0; pieces.size() < whole.size(); ++k) {
        std::vector<int16_t> block(2 * sizes[k % 5]);
        const size_t n = player.Render(block, true);
        pieces.insert(pieces.end(), block.begin(), block.begin() + 2 * n);
    }
    EXPECT_TRUE(pieces == whole);
    EXPECT_TRUE(RenderSong(b) == whole);
}

TEST(XmPlayer, PlaysOnAfterTheSongEnds) {
    Player player(Parse(OurModule()), 22050);
    std::vector<int16_t> block(2 * 22050);
    size_t frames = 0;
    while (!player.SongEnded()) frames += player.Render(block);
    EXPECT_GE(frames, 4u * 32 * 6 * 441);
    EXPECT_EQ(player.Render(block), 22050u);
    EXPECT_GT(Rms(block, 0, 22050), 500.0);
}

// Song length in rows for timing and flow effects, on a 4-row pattern.
TEST(XmPlayer, FlowEffectsDecideTheSongLength) {
    struct Case {
        const char* what;
        std::vector<uint8_t> orders;
        std::function<void(Builder&)> fill;
        double ticks;  // length in ticks at 125 bpm
    };
    const Case cases[] = {
        {"plain", {0}, [](Builder&) {}, 4 * 6},
        {"two orders", {0, 0}, [](Builder&) {}, 8 * 6},
        {"speed 3 at row 0",
         {0},
         [](Builder& b) {
             b.At(0) = {0, 0, 0, 0xF, 3};
         },
         4 * 3},
        {"bpm 250 halves the tick",
         {0},
         [](Builder& b) {
             b.At(0) = {0, 0, 0, 0xF, 250};
         },
         12},
        {"break at row 1, twice",
         {0, 0},
         [](Builder& b) {
             b.At(1) = {0, 0, 0, 0xD, 0};
         },
         4 * 6},
        {"break into row 2",
         {0, 0},
         [](Builder& b) {
             b.At(0) = {0, 0, 0, 0xD, 2};
         },
         (1 + 2) * 6},
        {"jump back ends the song",
         {0, 0},
         [](Builder& b) {
             b.At(1) = {0, 0, 0, 0xB, 0};
         },
         2 * 6},
    };
    for (const Case& c : cases) {
        Builder b;
        b.orders = c.orders;
        c.fill(b);
        const size_t frames = RenderSong(b.Build()).size() / 2;
        EXPECT_EQ(frames, static_cast<size_t>(c.ticks * 882)) << c.what;
    }
}

// Loudness of row 1 after row 0 has played a note with the given volume column and effects.
TEST(XmPlayer, VolumeCommandsAndKeyOff) {
    struct Case {
        const char* what;
        Cell row0, row1;
        bool audible;
    };
    const Case cases[] = {
        {"note plays", {49, 1, 0, 0, 0}, {}, true},
        {"volume column 0", {49, 1, 0x10, 0, 0}, {}, false},
        {"effect C00", {49, 1, 0, 0xC, 0}, {}, false},
        {"key off without envelope", {49, 1, 0, 0, 0}, {kKeyOff, 0, 0, 0, 0}, false},
        {"note cut EC0", {49, 1, 0, 0xE, 0xC0}, {}, false},
        {"missing instrument", {49, 2, 0, 0, 0}, {}, false},
        {"volume slide down to 0", {49, 1, 0x18, 0xA, 0x0F}, {}, false},
    };
    for (const Case& c : cases) {
        Builder b;
        b.At(0) = c.row0;
        b.At(1) = c.row1;
        const std::vector<int16_t> pcm = RenderSong(b.Build());
        const double rms = Rms(pcm, 6 * 882 + 200, 2 * 6 * 882);
        if (c.audible) {
            EXPECT_GT(rms, 1000.0) << c.what;
        } else {
            EXPECT_LT(rms, 1.0) << c.what;
        }
    }
}

TEST(XmPlayer, NotesHaveTheirPitch) {
    // A-4 (note 58) of a 32-sample cycle at C-4 = 8363 Hz: 8363 / 32 × 2^(9/12) Hz.
    Builder b;
    b.At(0) = {58, 1, 0, 0, 0};
    const std::vector<int16_t> pcm = RenderSong(b.Build());
    int crossings = 0;
    for (size_t f = 1000; f < 21000; ++f) crossings += (pcm[2 * f - 2] < 0) != (pcm[2 * f] < 0);
    const double hz = crossings / 2.0 / (20000.0 / kRate);
    EXPECT_NEAR(hz, 8363.0 / 32 * std::exp2(9 / 12.0), 5.0);
}

}  // namespace
}  // namespace vx::xm
