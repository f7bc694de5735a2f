/*
 * Plays a parsed Module as interleaved stereo 16-bit frames. Render cuts the output into ticks. At
 * each tick boundary it advances tick and row and runs Tick: on tick 0 that loads the row's cells
 * and triggers notes and first-tick effects, and on later ticks it runs continuing effects.
 * UpdateVoice then turns each channel's volume, envelopes, panning and period into target gains
 * and a resampling step. MixFrame interpolates each channel's sample frame by frame while ramping
 * toward those gains. order_, row_, tick_, pending jumps and visited_ are shared by these methods
 * and detect when the song comes round again.
 */
#include "xm_player.h"

#include <algorithm>
#include <cmath>

#include "app_error.h"

namespace vx::xm {
namespace {

constexpr int kMinPeriod = 1;
// Slides, fine slides and vibrato are all clamped to kMinPeriod..kMaxPeriod.
constexpr int kMaxPeriod = 7680 + 64 * 12;
constexpr int kRampFrames = 64;  // volume changes are spread over this many frames

// Half a sine, 0..255, for vibrato.
constexpr uint8_t kVibratoSine[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                                      224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                                      212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

// Linear frequency table: 64 period units per semitone, C-4 of a sample with no relative note or
// finetune at 8363 Hz.
int PeriodOf(int note, int finetune) {
    // Note 48 with finetune 0 gives 7680 - 3072 = 4608, which FrequencyOf maps to exactly 8363 Hz.
    // Each semitone up takes 64 off; finetune 127 takes off 63 more by integer division.
    return 7680 - note * 64 - finetune / 2;
}
double FrequencyOf(int period) {
    // 768 period units make an octave, so period 3840 gives 16726 Hz.
    return 8363.0 * std::exp2((4608.0 - period) / 768.0);
}

int EnvelopeValue(const Envelope& e, int tick) {
    const auto& pts = e.points;
    // Relies on at least one point, which the parser ensures when the envelope is on. Between
    // points the value is interpolated in integers: with points (0,64) and (10,0), tick 5 gives 64
    // - 64 * 5 / 10 = 32.
    if (tick <= pts.front().tick) return pts.front().value;
    for (size_t i = 1; i < pts.size(); ++i) {
        if (tick < pts[i].tick) {
            const int t0 = pts[i - 1].tick, t1 = pts[i].tick;
            const int v0 = pts[i - 1].value, v1 = pts[i].value;
            return v0 + (v1 - v0) * (tick - t0) / (t1 - t0);
        }
    }
    return pts.back().value;
}

// One tick of an envelope: holds at the sustain point while the key is down, loops, and stays
// at its last point.
void AdvanceEnvelope(const Envelope& e, bool keyOn, int& tick) {
    // Holding needs the key down and the tick exactly on the sustain point's tick.
    if (e.sustainOn && keyOn && tick == e.points[e.sustain].tick) return;
    ++tick;
    // On reaching the loop end's tick, the tick jumps back to the loop start's tick in the same
    // step.
    if (e.loopOn && tick >= e.points[e.loopEnd].tick) tick = e.points[e.loopStart].tick;
    // Past the last point the tick stays there, so the value holds.
    if (tick > e.points.back().tick) tick = e.points.back().tick;
}

}  // namespace

Player::Player(Module module, int sampleRate)
    : module_(std::move(module)), rate_(sampleRate), speed_(module_.speed), bpm_(module_.bpm) {
    // Outside 8000..192000 Hz the constructor throws, so no Player exists with such a rate.
    if (rate_ < 8000 || rate_ > 192000) {
        throw AppError(kErrUnexpected, "Music: unsupported sample rate");
    }
    channels_.resize(module_.channels);
    empty_.rows = 64;
    // empty_ stands in for any order entry naming a pattern the module lacks: 64 rows of empty
    // cells.
    empty_.cells.assign(static_cast<size_t>(64) * module_.channels, Cell{});
    visited_.resize(module_.orders.size());
    for (size_t i = 0; i < module_.orders.size(); ++i) {
        const int pattern = module_.orders[i];
        const int rows = pattern < static_cast<int>(module_.patterns.size())
                             ? module_.patterns[pattern].rows
                             : empty_.rows;
        // One flag per row of each order entry, sized by the pattern that entry plays, so
        // visited_[order_][row_] is always in range.
        visited_[i].assign(rows, false);
    }
    for (Channel& ch : channels_) ch.keyOn = false;
}

const Pattern& Player::CurrentPattern() const {
    const int pattern = module_.orders[order_];
    return pattern < static_cast<int>(module_.patterns.size()) ? module_.patterns[pattern] : empty_;
}

size_t Player::Render(std::span<int16_t> out, bool stopAtSongEnd) {
    // out interleaves left and right, so frames is half its length.
    const size_t frames = out.size() / 2;
    size_t done = 0;
    while (done < frames) {
        if (framesLeftInTick_ == 0) {
            // Moving to the next tick waits until the current tick's frames are all mixed. This
            // way the very first call plays tick 0 of row 0 without advancing first.
            if (advancePending_) {
                advancePending_ = false;
                if (++tick_ >= speed_) {
                    tick_ = 0;
                    AdvanceRow();
                }
            }
            // Stopping here, before Tick, means the row that starts the repeat is never played.
            // The caller sees a count below the requested frames.
            if (stopAtSongEnd && songEnded_) break;
            Tick();
            advancePending_ = true;
            // A tick lasts 2.5 / bpm seconds: rate * 5 / (2 * bpm) frames, remainders carried.
            tickRemainder_ += static_cast<uint64_t>(rate_) * 5;
            const uint64_t unit = 2 * static_cast<uint64_t>(bpm_);
            framesLeftInTick_ = static_cast<int>(tickRemainder_ / unit);
            tickRemainder_ %= unit;
            // Voices are updated once per tick, knowing its length, so volume ramps fit inside it.
            for (Channel& ch : channels_) UpdateVoice(ch, framesLeftInTick_);
            if (framesLeftInTick_ == 0) continue;
        }
        const size_t n = std::min<size_t>(frames - done, framesLeftInTick_);
        for (size_t f = 0; f < n; ++f) {
            float left = 0, right = 0;
            for (Channel& ch : channels_) MixFrame(ch, left, right);
            const auto clip = [](float v) {
                // Channels are summed without scaling, so the sum is rounded and then clamped to
                // the int16 range.
                return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
            };
            out[2 * (done + f)] = clip(left);
            out[2 * (done + f) + 1] = clip(right);
        }
        done += n;
        framesLeftInTick_ -= static_cast<int>(n);
    }
    return done;
}

void Player::Tick() {
    // The row is loaded before the channel loop, so every channel sees its new cell on tick 0.
    if (tick_ == 0) StartRow();
    for (Channel& ch : channels_) {
        ch.periodDelta = 0;
        if (tick_ == 0) {
            ch.delayTick = 0;
            const Cell& c = ch.cell;
            // EDx with x nonzero delays the whole cell to tick x; ED0 triggers at once.
            if (c.effect == 0xE && (c.param >> 4) == 0xD && (c.param & 15) != 0) {
                ch.delayTick = c.param & 15;  // the whole cell waits
            } else {
                TriggerCell(ch, c);
            }
        } else {
            // A delayed cell triggers and then runs its continuing effects on the same tick. With
            // x at or above speed_, it never triggers.
            if (ch.delayTick != 0 && tick_ == ch.delayTick) TriggerCell(ch, ch.cell);
            TickEffects(ch, ch.cell);
        }
    }
}

void Player::StartRow() {
    // The row is marked when it starts; AdvanceRow tests the flag of the row it moves to.
    visited_[order_][row_] = true;
    const Pattern& p = CurrentPattern();
    for (int c = 0; c < module_.channels; ++c) {
        // Cells are row-major: row r, channel c sits at r * channels + c.
        channels_[c].cell = p.cells[static_cast<size_t>(row_) * module_.channels + c];
    }
}

void Player::AdvanceRow() {
    const int songLength = static_cast<int>(module_.orders.size());
    // Jumps and breaks gathered by TriggerCell during the row take effect only now. Bxx alone goes
    // to row 0 of the target order, and Dxx alone to the given row of the next order. A row past
    // the pattern's end becomes 0.
    if (jumpOrder_ >= 0 || breakRow_ >= 0) {
        order_ = jumpOrder_ >= 0 ? jumpOrder_ : order_ + 1;
        row_ = std::max(breakRow_, 0);
        jumpOrder_ = breakRow_ = -1;
        if (order_ >= songLength) order_ = module_.restart;
        if (row_ >= CurrentPattern().rows) row_ = 0;
    } else if (++row_ >= CurrentPattern().rows) {
        row_ = 0;
        if (++order_ >= songLength) order_ = module_.restart;
    }
    // Reaching a row already played ends the song. songEnded_ stays set, and the flags are cleared
    // so the next pass is tracked afresh.
    if (visited_[order_][row_]) {
        // The song starts over here: it has been played through once.
        songEnded_ = true;
        for (auto& rows : visited_) std::fill(rows.begin(), rows.end(), false);
    }
}

void Player::KeyOff(Channel& ch) {
    ch.keyOn = false;
    // Without a volume envelope, key-off silences at once. With one, the envelope and fadeout in
    // UpdateVoice let the sound die away.
    if (ch.instrument == nullptr || !ch.instrument->volume.on) ch.volume = 0;
}

void Player::TriggerCell(Channel& ch, const Cell& c) {
    // Effects 3 and 5 and the volume column Fx all count as tone portamento.
    const bool tonePorta = c.effect == 3 || c.effect == 5 || (c.volume >> 4) == 0xF;
    if (c.instrument != 0) {
        // Instrument numbers are 1-based. One past the module's instruments leaves no instrument,
        // so notes on this channel then stop it.
        ch.instrument = c.instrument <= module_.instruments.size()
                            ? &module_.instruments[c.instrument - 1]
                            : nullptr;
    }
    if (c.note == kKeyOff) {
        KeyOff(ch);
    } else if (c.note != 0) {
        const Sample* smp = nullptr;
        if (ch.instrument != nullptr) {
            // Notes 1..96 index the keymap from 0. The index may name a sample the instrument
            // lacks, which leaves smp null.
            const uint8_t index = ch.instrument->keymap[c.note - 1];
            if (index < ch.instrument->samples.size()) smp = &ch.instrument->samples[index];
        }
        const int note = c.note - 1 + (smp ? smp->relativeNote : 0);
        // A missing sample, empty data, or a note outside 0..118 after transposing silences the
        // channel.
        if (smp == nullptr || note < 0 || note >= 119 || smp->data.empty()) {
            ch.active = false;
            ch.sample = nullptr;
        } else if (tonePorta && ch.active) {
            ch.targetPeriod = PeriodOf(note, smp->finetune);
        } else {
            ch.sample = smp;
            ch.note = note;
            ch.period = ch.targetPeriod = PeriodOf(note, smp->finetune);
            ch.pos = 0;
            ch.backwards = false;
            ch.active = true;
            ch.vibPos = 0;
            // 9xx starts the sample at xx * 256; 9x10 starts at 4096. A parameter of 0 reuses the
            // last offset. An offset past the data stops the channel.
            if (c.effect == 9) {
                if (c.param) ch.offset = c.param;
                ch.pos = ch.offset * 256.0;
                if (ch.pos >= static_cast<double>(smp->data.size())) ch.active = false;
            }
        }
    }
    // An instrument number without key-off restores volume, panning, fade and envelopes from
    // ch.sample. That is the sample now playing, even when this cell's note only set a portamento
    // target or there was no note.
    if (c.instrument != 0 && c.note != kKeyOff && ch.sample != nullptr) {
        ch.volume = ch.sample->volume;
        ch.pan = ch.sample->panning;
        ch.keyOn = true;
        ch.fade = 65536;
        ch.volEnv = ch.panEnv = EnvelopeState{};
    }

    // Volume column, first tick.
    const int v = c.volume;
    // 0x10..0x50 sets volume 0..64.
    if (v >= 0x10 && v <= 0x50) ch.volume = v - 0x10;
    if ((v >> 4) == 0x8) ch.volume = std::max(ch.volume - (v & 15), 0);
    if ((v >> 4) == 0x9) ch.volume = std::min(ch.volume + (v & 15), 64);
    if ((v >> 4) == 0xA && (v & 15)) ch.vibSpeed = v & 15;
    if ((v >> 4) == 0xB && (v & 15)) ch.vibDepth = v & 15;
    // x * 17 spreads 0..15 over 0..255.
    if ((v >> 4) == 0xC) ch.pan = (v & 15) * 17;
    // Fx stores x * 16, so it shares effect 3's units.
    if ((v >> 4) == 0xF && (v & 15)) ch.tonePorta = static_cast<uint8_t>((v & 15) << 4);

    // Effects, first tick.
    const uint8_t p = c.param;
    switch (c.effect) {
        case 0x1:
            if (p) ch.portaUp = p;
            break;
        case 0x2:
            if (p) ch.portaDown = p;
            break;
        case 0x3:
            if (p) ch.tonePorta = p;
            break;
        case 0x4:
            if (p >> 4) ch.vibSpeed = p >> 4;
            if (p & 15) ch.vibDepth = p & 15;
            break;
        case 0x5:
        case 0x6:
        case 0xA:
            if (p) ch.volSlide = p;
            break;
        case 0x8:
            ch.pan = p;
            break;
        case 0xB:
            jumpOrder_ = p;
            // Bxx goes to row 0 of the target order unless Dxx in the same row gives a row.
            breakRow_ = std::max(breakRow_, 0);
            break;
        case 0xC:
            ch.volume = std::min<int>(p, 64);
            break;
        case 0xD:
            // The parameter is read as two decimal digits: 0x12 means row 12, not 18.
            breakRow_ = (p >> 4) * 10 + (p & 15);
            break;
        case 0xF:
            // Fxx below 32 sets speed and 32 or above sets bpm; F00 changes nothing.
            if (p >= 1 && p < 32) speed_ = p;
            if (p >= 32) bpm_ = p;
            break;
        case 0x10:
            globalVolume_ = std::min<int>(p, 64);
            break;
        case 0x14:
            if (p == 0) KeyOff(ch);
            break;
        case 0xE:
            switch (p >> 4) {
                case 0x1:
                    if (p & 15) ch.finePortaUp = p & 15;
                    // Fine slides move once, on tick 0 only, 4 period units per step.
                    ch.period = std::max(ch.period - ch.finePortaUp * 4, kMinPeriod);
                    break;
                case 0x2:
                    if (p & 15) ch.finePortaDown = p & 15;
                    ch.period = std::min(ch.period + ch.finePortaDown * 4, kMaxPeriod);
                    break;
                case 0xA:
                    if (p & 15) ch.fineVolUp = p & 15;
                    ch.volume = std::min(ch.volume + ch.fineVolUp, 64);
                    break;
                case 0xB:
                    if (p & 15) ch.fineVolDown = p & 15;
                    ch.volume = std::max(ch.volume - ch.fineVolDown, 0);
                    break;
                case 0xC:
                    if ((p & 15) == 0) ch.volume = 0;
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    // A jump past the order list goes to the restart order.
    if (jumpOrder_ >= static_cast<int>(module_.orders.size())) jumpOrder_ = module_.restart;
}

void Player::VolumeSlide(Channel& ch, uint8_t param) {
    // The high nibble wins: 0x23 slides up by 2 per tick, and only 0x0y slides down.
    if (param >> 4) {
        ch.volume = std::min(ch.volume + (param >> 4), 64);
    } else {
        ch.volume = std::max(ch.volume - (param & 15), 0);
    }
}

void Player::TonePortamento(Channel& ch) {
    // Each parameter step is 4 period units, and the slide stops exactly at the target.
    const int speed = ch.tonePorta * 4;
    if (ch.period < ch.targetPeriod) {
        ch.period = std::min(ch.period + speed, ch.targetPeriod);
    } else if (ch.period > ch.targetPeriod) {
        ch.period = std::max(ch.period - speed, ch.targetPeriod);
    }
}

void Player::Vibrato(Channel& ch) {
    // vibPos runs 0..63. The first half bends the period one way and the second half the other.
    // Depth 8 at vibPos 16 gives 255 * 8 >> 5 = 63 units, nearly a semitone. periodDelta lasts one
    // tick, since Tick resets it.
    ch.vibPos = (ch.vibPos + ch.vibSpeed) & 63;
    const int delta = kVibratoSine[ch.vibPos & 31] * ch.vibDepth >> 5;
    ch.periodDelta = ch.vibPos & 32 ? -delta : delta;
}

void Player::TickEffects(Channel& ch, const Cell& c) {
    const int v = c.volume;
    // Volume column slides and pan slides act only on ticks after the first.
    if ((v >> 4) == 0x6) ch.volume = std::max(ch.volume - (v & 15), 0);
    if ((v >> 4) == 0x7) ch.volume = std::min(ch.volume + (v & 15), 64);
    if ((v >> 4) == 0xB) Vibrato(ch);
    if ((v >> 4) == 0xD) ch.pan = std::max(ch.pan - (v & 15), 0);
    if ((v >> 4) == 0xE) ch.pan = std::min(ch.pan + (v & 15), 255);
    if ((v >> 4) == 0xF) TonePortamento(ch);

    const uint8_t p = c.param;
    switch (c.effect) {
        case 0x0:
            if (p) {
                // Arpeggio cycles base note, high nibble, low nibble on ticks mod 3. 047 on tick 4
                // is step 1: 4 semitones, -256 period.
                static constexpr int kShift[3] = {0, 4, 0};
                const int step = tick_ % 3;
                const int semis = step == 0 ? 0 : (p >> kShift[step]) & 15;
                ch.periodDelta = -64 * semis;
            }
            break;
        case 0x1:
            ch.period = std::max(ch.period - ch.portaUp * 4, kMinPeriod);
            break;
        case 0x2:
            ch.period = std::min(ch.period + ch.portaDown * 4, kMaxPeriod);
            break;
        case 0x3:
            TonePortamento(ch);
            break;
        case 0x4:
            Vibrato(ch);
            break;
        case 0x5:
            TonePortamento(ch);
            VolumeSlide(ch, ch.volSlide);
            break;
        case 0x6:
            Vibrato(ch);
            VolumeSlide(ch, ch.volSlide);
            break;
        case 0xA:
            VolumeSlide(ch, ch.volSlide);
            break;
        case 0x14:
            // Kxx keys off on tick xx; K00 is done on tick 0 in TriggerCell.
            if (tick_ == p) KeyOff(ch);
            break;
        case 0xE:
            // ECx cuts on tick x; EC0 is done on tick 0 in TriggerCell.
            if ((p >> 4) == 0xC && tick_ == (p & 15)) ch.volume = 0;
            break;
        default:
            break;
    }
}

void Player::UpdateVoice(Channel& ch, int tickFrames) {
    float left = 0, right = 0;
    if (ch.active && ch.instrument != nullptr) {
        const Instrument& inst = *ch.instrument;
        // Without envelopes, volume is full (64) and the pan offset is centred (32).
        int envVol = 64, envPan = 32;
        if (inst.volume.on) {
            // The value is read before advancing, so the first tick uses the envelope's first
            // point.
            envVol = EnvelopeValue(inst.volume, ch.volEnv.tick);
            AdvanceEnvelope(inst.volume, ch.keyOn, ch.volEnv.tick);
            // Fadeout applies only with a volume envelope on and the key released, counting fade
            // down from 65536 to 0.
            if (!ch.keyOn) ch.fade = std::max(ch.fade - inst.fadeout, 0);
        }
        if (inst.panning.on) {
            envPan = EnvelopeValue(inst.panning, ch.panEnv.tick);
            AdvanceEnvelope(inst.panning, ch.keyOn, ch.panEnv.tick);
        }
        // The pan envelope swings around ch.pan, scaled by its distance to the nearer edge: pan
        // 128 with envPan 0 gives 128 - 32 * 128 / 32 = 0.
        const int pan = ch.pan + (envPan - 32) * (128 - std::abs(ch.pan - 128)) / 32;
        const double gain =
            ch.volume / 64.0 * envVol / 64.0 * ch.fade / 65536.0 * globalVolume_ / 64.0;
        // Linear panning: pan 0 is all left, 255 all right.
        left = static_cast<float>(gain * (255 - pan) / 255.0);
        right = static_cast<float>(gain * pan / 255.0);
        const int period = std::clamp(ch.period + ch.periodDelta, kMinPeriod, kMaxPeriod);
        // step is sample frames advanced per output frame.
        ch.step = FrequencyOf(period) / rate_;
    }
    ch.targetL = left;
    ch.targetR = right;
    // The ramp lasts at most 64 frames and never longer than the tick, at least 1. A silent
    // channel also ramps down to 0 rather than stopping dead.
    ch.rampLeft = std::min(kRampFrames, std::max(tickFrames, 1));
    ch.rampL = (ch.targetL - ch.gainL) / static_cast<float>(ch.rampLeft);
    ch.rampR = (ch.targetR - ch.gainR) / static_cast<float>(ch.rampLeft);
}

void Player::MixFrame(Channel& ch, float& left, float& right) {
    if (ch.rampLeft > 0) {
        ch.gainL += ch.rampL;
        ch.gainR += ch.rampR;
        // The last ramp step lands exactly on the target, so float rounding does not build up.
        if (--ch.rampLeft == 0) {
            ch.gainL = ch.targetL;
            ch.gainR = ch.targetR;
        }
    }
    if (!ch.active || ch.sample == nullptr) return;
    const Sample& s = *ch.sample;
    const size_t length = s.data.size();
    const size_t i = static_cast<size_t>(ch.pos);
    const double frac = ch.pos - static_cast<double>(i);
    const size_t loopEnd = s.loopStart + s.loopLength;
    // Interpolates toward the next sample in the playing direction. In a forward loop that next
    // sample wraps to loopStart; at the data's end the current sample repeats.
    size_t next = ch.backwards ? (i > 0 ? i - 1 : i) : i + 1;
    if (s.loop == LoopType::kForward && next >= loopEnd) next = s.loopStart;
    if (next >= length) next = i;
    const double a = s.data[i], b = s.data[next];
    const double value = a + (b - a) * frac;
    left += static_cast<float>(value * ch.gainL);
    right += static_cast<float>(value * ch.gainR);

    // Move on, bouncing or wrapping at the loop.
    ch.pos += ch.backwards ? -ch.step : ch.step;
    switch (s.loop) {
        case LoopType::kNone:
            // An unlooped sample stops once its position passes the data.
            if (ch.pos >= static_cast<double>(length)) ch.active = false;
            break;
        case LoopType::kForward:
            if (ch.pos >= static_cast<double>(loopEnd)) {
                // The overshoot is kept: with loopStart 100, length 50 and pos 152.5, pos becomes
                // 102.5.
                ch.pos = s.loopStart + std::fmod(ch.pos - s.loopStart, s.loopLength);
            }
            break;
        case LoopType::kPingPong:
            // The position bounces off both loop ends. The guard limits the bounces when a step is
            // longer than the loop.
            for (int guard = 0; guard < 64; ++guard) {
                if (!ch.backwards && ch.pos >= static_cast<double>(loopEnd)) {
                    ch.pos = 2.0 * static_cast<double>(loopEnd - 1) - ch.pos;
                    ch.backwards = true;
                } else if (ch.backwards && ch.pos < static_cast<double>(s.loopStart)) {
                    ch.pos = 2.0 * s.loopStart - ch.pos;
                    ch.backwards = false;
                } else {
                    break;
                }
            }
            // The clamp keeps the position inside the loop even if the guard ran out.
            ch.pos = std::clamp(ch.pos, static_cast<double>(s.loopStart),
                                static_cast<double>(loopEnd) - 1e-6);
            break;
    }
}

}  // namespace vx::xm
