// An Extended Module (XM 1.04) in memory, and its parser. The parser checks every count, size and
// offset against the bytes it was given: a truncated or corrupt module is refused with an AppError
// (kErrBadModule), never read past its end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vx::xm {

inline constexpr int kMaxChannels = 32;
inline constexpr int kMaxPatterns = 256;
inline constexpr int kMaxInstruments = 128;
inline constexpr int kMaxSamplesPerInstrument = 16;
inline constexpr int kMaxRows = 256;
inline constexpr uint8_t kKeyOff = 97;  // the note that releases a channel

struct Cell {
    uint8_t note = 0;        // 1..96 (C-0 is 1), kKeyOff, or 0 for none
    uint8_t instrument = 0;  // 1-based, 0 for none
    uint8_t volume = 0;      // volume column byte
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct Pattern {
    int rows = 64;
    std::vector<Cell> cells;  // rows × channels, row by row
};

struct Envelope {
    struct Point {
        uint16_t tick = 0;
        uint8_t value = 0;  // 0..64
    };
    std::vector<Point> points;  // ticks strictly increasing
    bool on = false;
    bool sustainOn = false;
    bool loopOn = false;
    uint8_t sustain = 0;  // point indices, all below points.size() when the flag is on
    uint8_t loopStart = 0;
    uint8_t loopEnd = 0;
};

enum class LoopType : uint8_t { kNone, kForward, kPingPong };

struct Sample {
    std::vector<int16_t> data;  // 8-bit samples are widened to 16 bits
    uint32_t loopStart = 0;     // in samples; loopStart + loopLength <= data.size()
    uint32_t loopLength = 0;    // 0 when the sample does not loop
    LoopType loop = LoopType::kNone;
    uint8_t volume = 64;  // 0..64
    int8_t finetune = 0;  // -128..127: 1/128 semitone
    uint8_t panning = 128;
    int8_t relativeNote = 0;
};

struct Instrument {
    std::string name;
    std::array<uint8_t, 96> keymap{};  // note -> sample index (may name a missing sample)
    Envelope volume;
    Envelope panning;
    uint16_t fadeout = 0;
    std::vector<Sample> samples;
};

struct Module {
    std::string name;
    int channels = 0;
    std::vector<uint8_t> orders;  // pattern numbers; a missing pattern plays as 64 empty rows
    int restart = 0;              // order to go on from at the end
    bool linearFrequencies = true;
    int speed = 6;  // ticks per row
    int bpm = 125;
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;
};

// Parses a whole XM file. Throws AppError(kErrBadModule) naming what is wrong.
Module Parse(std::span<const uint8_t> bytes);

}  // namespace vx::xm
