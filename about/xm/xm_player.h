// Mixes an Extended Module to 16-bit stereo PCM, a block at a time.
//
// Supported: 8- and 16-bit samples with forward and ping-pong loops, the keymap, volume and
// panning envelopes with sustain and loop, fadeout, key off, the linear frequency table (Amiga
// modules play with linear slides), the volume column (volume, slides, fine slides, panning,
// vibrato, tone portamento) and the effects 0 (arpeggio), 1, 2, 3, 4, 5, 6, 8, 9, A, B, C, D, F,
// G, K, E1, E2, EA, EB, EC, ED. Other effects are ignored. Channels are mixed with linear
// interpolation and a short volume ramp against clicks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "xm_module.h"

namespace vx::xm {

class Player {
  public:
    // `sampleRate` is in frames per second, 8000 to 192000.
    Player(Module module, int sampleRate);

    // Mixes interleaved stereo frames (left, right) into `out`, out.size() / 2 of them, and
    // returns how many it wrote. The song plays on from its restart order at its end, unless
    // `stopAtSongEnd`: then it stops where the song would start over (and returns fewer frames,
    // 0 once there).
    size_t Render(std::span<int16_t> out, bool stopAtSongEnd = false);

    // True once the song has been played through (it is about to repeat or has repeated).
    bool SongEnded() const noexcept { return songEnded_; }
    int Order() const noexcept { return order_; }
    int Row() const noexcept { return row_; }
    int SampleRate() const noexcept { return rate_; }
    const Module& module() const noexcept { return module_; }

  private:
    struct EnvelopeState {
        int tick = 0;
        int value = 64;  // 0..64
    };
    struct Channel {
        const Instrument* instrument = nullptr;
        const Sample* sample = nullptr;
        bool active = false;
        double pos = 0;
        bool backwards = false;
        int note = 0;  // 0-based note with the sample's relative note, for arpeggio
        int period = 0;
        int targetPeriod = 0;
        int volume = 0;  // 0..64
        int pan = 128;
        bool keyOn = false;
        int fade = 65536;
        EnvelopeState volEnv, panEnv;
        Cell cell;  // this row's cell
        int delayTick = 0;
        // Effect memories.
        uint8_t portaUp = 0, portaDown = 0, tonePorta = 0, volSlide = 0, offset = 0;
        uint8_t finePortaUp = 0, finePortaDown = 0, fineVolUp = 0, fineVolDown = 0;
        int vibSpeed = 0, vibDepth = 0, vibPos = 0;
        // Values for this tick.
        int periodDelta = 0;
        double step = 0;
        float gainL = 0, gainR = 0, targetL = 0, targetR = 0, rampL = 0, rampR = 0;
        int rampLeft = 0;
    };

    void Tick();
    void StartRow();
    void AdvanceRow();
    void TriggerCell(Channel& ch, const Cell& c);
    void TickEffects(Channel& ch, const Cell& c);
    void UpdateVoice(Channel& ch, int tickFrames);
    void VolumeSlide(Channel& ch, uint8_t param);
    void TonePortamento(Channel& ch);
    void Vibrato(Channel& ch);
    void KeyOff(Channel& ch);
    const Pattern& CurrentPattern() const;
    void MixFrame(Channel& ch, float& left, float& right);

    Module module_;
    int rate_;
    std::vector<Channel> channels_;
    Pattern empty_;
    int speed_, bpm_;
    int globalVolume_ = 64;
    int tick_ = 0;
    int order_ = 0, row_ = 0;
    int jumpOrder_ = -1, breakRow_ = -1;
    bool songEnded_ = false;
    std::vector<std::vector<bool>> visited_;  // per order, per row
    uint64_t tickRemainder_ = 0;              // exact samples-per-tick accumulator
    int framesLeftInTick_ = 0;
    bool advancePending_ = false;  // the tick just mixed is over; move on before the next
};

}  // namespace vx::xm
