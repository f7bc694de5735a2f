/*
 * Turns the bytes of an XM file into a Module. It reads the fixed header and order list, then each
 * pattern, then each instrument with its sample headers and sample data, each part starting where
 * the previous one ended. Every read goes through Reader, which checks offset and length against
 * the span and throws AppError(kErrBadModule) through Refuse when the data falls short. Beyond
 * bounds, the parser refuses counts, tempos, notes, envelope points and loops outside the ranges
 * xm_module.h sets out, so the player can index by them without checking again.
 */
#include "xm_module.h"

#include <algorithm>
#include <cstring>

#include "app_error.h"

namespace vx::xm {
namespace {

[[noreturn]] void Refuse(const std::string& what) {
    throw AppError(kErrBadModule, "Music module: " + what);
}

// Bounds-checked little-endian reads. Offsets are 64-bit so that adding a 32-bit size to them
// cannot wrap, even in a 32-bit build.
class Reader {
  public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint64_t size() const { return bytes_.size(); }
    void Need(uint64_t offset, uint64_t count, const char* what) const {
        // offset > size is tested first, so size() - offset cannot wrap. Comparing count with the
        // room left, rather than summing offset + count, cannot overflow.
        if (offset > size() || count > size() - offset) Refuse(std::string(what) + " is cut short");
    }
    uint8_t U8(uint64_t at, const char* what) const {
        Need(at, 1, what);
        return bytes_[static_cast<size_t>(at)];
    }
    uint16_t U16(uint64_t at, const char* what) const {
        Need(at, 2, what);
        // Little-endian: bytes 0x34, 0x12 give 0x1234.
        return static_cast<uint16_t>(Byte(at) | Byte(at + 1) << 8);
    }
    uint32_t U32(uint64_t at, const char* what) const {
        Need(at, 4, what);
        // The top byte is widened to uint32_t before the 24-bit shift, so a byte of 0x80 or more
        // is not shifted into the sign bit of an int.
        return static_cast<uint32_t>(Byte(at) | Byte(at + 1) << 8 | Byte(at + 2) << 16 |
                                     static_cast<uint32_t>(Byte(at + 3)) << 24);
    }
    std::string Text(uint64_t at, size_t count, const char* what) const {
        Need(at, count, what);
        std::string s(reinterpret_cast<const char*>(bytes_.data() + at), count);
        // Fixed-width text is cut at its first NUL and then stripped of trailing spaces, so "Song
        // \0\0" gives "Song".
        s.resize(std::strlen(s.c_str()));
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    // No bounds check: callers call Need for the whole range first.
    const uint8_t* At(uint64_t at) const { return bytes_.data() + at; }

  private:
    uint32_t Byte(uint64_t at) const { return bytes_[static_cast<size_t>(at)]; }
    std::span<const uint8_t> bytes_;
};

constexpr char kMagic[] = "Extended Module: ";
// The 4-byte header size stored at offset 60 counts from 60 itself, so the first pattern begins at
// 60 + headerSize.
constexpr uint64_t kHeaderStart = 60;  // the header size is counted from here
constexpr int kMaxEnvelopePoints = 12;

// Reads the pattern at `at`; returns the offset just after it.
uint64_t ReadPattern(const Reader& r, uint64_t at, int channels, Pattern& p) {
    // Fields are read at +4 (packing), +5 (rows) and +7 (packed size), so 9 bytes is the least a
    // header may be. Any larger header size is skipped over.
    const uint32_t headerSize = r.U32(at, "a pattern header");
    if (headerSize < 9) Refuse("a pattern header is too small");
    r.Need(at, headerSize, "a pattern header");
    if (r.U8(at + 4, "a pattern header") != 0) Refuse("a pattern uses an unknown packing");
    p.rows = r.U16(at + 5, "a pattern header");
    if (p.rows < 1 || p.rows > kMaxRows) Refuse("a pattern has an impossible number of rows");
    const uint16_t packedSize = r.U16(at + 7, "a pattern header");
    const uint64_t begin = at + headerSize;
    const uint64_t end = begin + packedSize;
    r.Need(begin, packedSize, "a pattern's data");
    // All rows × channels cells start empty, so a packed size of 0 leaves the pattern silent.
    p.cells.assign(static_cast<size_t>(p.rows) * channels, Cell{});
    if (packedSize == 0) return end;  // an empty pattern stores no cells

    uint64_t pos = begin;
    // next stops at this pattern's packed size even when more bytes follow in the file, so one
    // pattern cannot read into the next.
    auto next = [&]() -> uint8_t {
        if (pos >= end) Refuse("a pattern's data ends inside a row");
        return r.U8(pos++, "a pattern's data");
    };
    for (Cell& c : p.cells) {
        uint8_t flags = next();
        // With the high bit set, the low five bits say which fields follow and the rest stay 0.
        // For example, 0x83 reads only a note and an instrument. Without it, the byte itself is
        // the note and all four other fields follow.
        if (flags & 0x80) {
            if (flags & 0x01) c.note = next();
            if (flags & 0x02) c.instrument = next();
            if (flags & 0x04) c.volume = next();
            if (flags & 0x08) c.effect = next();
            if (flags & 0x10) c.param = next();
        } else {
            c.note = flags;
            c.instrument = next();
            c.volume = next();
            c.effect = next();
            c.param = next();
        }
        if (c.note > kKeyOff) Refuse("a pattern holds an impossible note");
    }
    // The packed data must end exactly after the last cell.
    if (pos != end) Refuse("a pattern's data is longer than its rows");
    return end;
}

Envelope ReadEnvelope(const Reader& r, uint64_t inst, uint64_t pointsAt, uint64_t countAt,
                      uint64_t sustainAt, uint64_t flagsAt) {
    Envelope e;
    const uint8_t flags = r.U8(inst + flagsAt, "an envelope");
    e.on = flags & 1;
    // A disabled envelope keeps no points and default indices; the player reads its points only
    // when on is set.
    if (!e.on) return e;
    const int count = r.U8(inst + countAt, "an envelope");
    // Zero points is refused as well, so an envelope that is on always has a first and a last
    // point for the player.
    if (count < 1 || count > kMaxEnvelopePoints) Refuse("an envelope has too many points");
    for (int i = 0; i < count; ++i) {
        Envelope::Point p;
        // Each point takes 4 bytes, tick then value, starting at pointsAt.
        p.tick = r.U16(inst + pointsAt + 4 * i, "an envelope");
        const uint16_t value = r.U16(inst + pointsAt + 4 * i + 2, "an envelope");
        if (value > 64) Refuse("an envelope point is above 64");
        p.value = static_cast<uint8_t>(value);
        // Strictly rising ticks keep the player's interpolation divisor t1 - t0 above zero.
        if (i > 0 && p.tick <= e.points.back().tick) Refuse("an envelope goes back in time");
        e.points.push_back(p);
    }
    e.sustain = r.U8(inst + sustainAt, "an envelope");
    e.loopStart = r.U8(inst + sustainAt + 1, "an envelope");
    e.loopEnd = r.U8(inst + sustainAt + 2, "an envelope");
    e.sustainOn = flags & 2;
    e.loopOn = flags & 4;
    // Sustain and loop indices are checked only when their flag is set, since the player looks at
    // them only then.
    if (e.sustainOn && e.sustain >= count) Refuse("an envelope's sustain point is missing");
    if (e.loopOn && (e.loopStart > e.loopEnd || e.loopEnd >= count)) {
        Refuse("an envelope's loop is out of range");
    }
    return e;
}

// Reads the instrument at `at` with its samples; returns the offset just after it.
uint64_t ReadInstrument(const Reader& r, uint64_t at, Instrument& inst) {
    const uint32_t size = r.U32(at, "an instrument header");
    // 29 bytes reach the end of the sample count at +27. Without samples the rest of the header is
    // skipped, and no sample data follows.
    if (size < 29) Refuse("an instrument header is too small");
    r.Need(at, size, "an instrument header");
    inst.name = r.Text(at + 4, 22, "an instrument header");
    const uint16_t sampleCount = r.U16(at + 27, "an instrument header");
    if (sampleCount > kMaxSamplesPerInstrument) Refuse("an instrument has too many samples");
    if (sampleCount == 0) return at + size;
    // The fields read below reach as far as fadeout at +239..+240, so 241 bytes are needed.
    if (size < 241) Refuse("an instrument header is too small for its samples");

    const uint32_t sampleHeaderSize = r.U32(at + 29, "an instrument header");
    if (sampleHeaderSize < 40) Refuse("a sample header is too small");
    for (size_t k = 0; k < inst.keymap.size(); ++k) inst.keymap[k] = r.U8(at + 33 + k, "a keymap");
    inst.volume = ReadEnvelope(r, at, 129, 225, 227, 233);
    inst.panning = ReadEnvelope(r, at, 177, 226, 230, 234);
    inst.fadeout = r.U16(at + 239, "an instrument header");

    // The sample headers follow the instrument header, then every sample's data in turn.
    struct Lengths {
        // The byte lengths and the width are kept until the data pass, which starts only after the
        // last sample header.
        uint32_t length, loopStart, loopLength;
        bool wide;
    };
    std::vector<Lengths> lengths;
    uint64_t pos = at + size;
    // Headers are sampleHeaderSize apart; bytes beyond the fields read here are skipped.
    for (int s = 0; s < sampleCount; ++s, pos += sampleHeaderSize) {
        r.Need(pos, sampleHeaderSize, "a sample header");
        Sample smp;
        Lengths len{r.U32(pos, "a sample header"), r.U32(pos + 4, "a sample header"),
                    r.U32(pos + 8, "a sample header"), false};
        smp.volume = r.U8(pos + 12, "a sample header");
        if (smp.volume > 64) Refuse("a sample's volume is above 64");
        smp.finetune = static_cast<int8_t>(r.U8(pos + 13, "a sample header"));
        const uint8_t type = r.U8(pos + 14, "a sample header");
        if ((type & 3) == 3) Refuse("a sample has an unknown loop type");
        len.wide = type & 0x10;
        smp.panning = r.U8(pos + 15, "a sample header");
        smp.relativeNote = static_cast<int8_t>(r.U8(pos + 16, "a sample header"));
        // The loop must lie inside the sample in bytes. The subtraction form cannot overflow.
        if (len.loopStart > len.length || len.loopLength > len.length - len.loopStart) {
            Refuse("a sample's loop lies outside it");
        }
        const uint32_t unit = len.wide ? 2 : 1;
        // Byte lengths become sample counts. A 16-bit loop of one byte becomes 0 samples and
        // leaves the sample not looping.
        if ((type & 3) != 0 && len.loopLength / unit > 0) {
            smp.loop = (type & 3) == 1 ? LoopType::kForward : LoopType::kPingPong;
            smp.loopStart = len.loopStart / unit;
            smp.loopLength = len.loopLength / unit;
        }
        inst.samples.push_back(std::move(smp));
        lengths.push_back(len);
    }
    // Data come in the same order as the headers, starting right after the last header.
    for (size_t s = 0; s < inst.samples.size(); ++s) {
        const Lengths& len = lengths[s];
        r.Need(pos, len.length, "a sample's data");
        Sample& smp = inst.samples[s];
        const uint8_t* src = r.At(pos);
        // Values are stored as differences, each added to the one before with wrap-around at the
        // sample width. The 8-bit bytes 10, 5, 0xFB give 10, 15, 10, widened by 256 to 2560, 3840,
        // 2560.
        if (len.wide) {
            smp.data.resize(len.length / 2);
            int16_t v = 0;
            for (size_t i = 0; i < smp.data.size(); ++i) {
                v = static_cast<int16_t>(v + (src[2 * i] | src[2 * i + 1] << 8));
                smp.data[i] = v;
            }
        } else {
            smp.data.resize(len.length);
            int8_t v = 0;
            for (size_t i = 0; i < smp.data.size(); ++i) {
                v = static_cast<int8_t>(v + src[i]);
                smp.data[i] = static_cast<int16_t>(v * 256);
            }
        }
        // Loop bounds in samples stay inside the data (a 16-bit length may be odd).
        if (smp.loopStart + smp.loopLength > smp.data.size()) {
            smp.loop = LoopType::kNone;
            smp.loopStart = smp.loopLength = 0;
        }
        // pos moves by the full byte length, so an odd trailing byte of a 16-bit sample is skipped
        // and not decoded.
        pos += len.length;
    }
    return pos;
}

}  // namespace

Module Parse(std::span<const uint8_t> bytes) {
    const Reader r(bytes);
    Module m;
    // 80 bytes reach the start of the order list. The magic is at 0 and the byte 0x1A at 37.
    if (r.size() < 80 || std::memcmp(r.At(0), kMagic, sizeof kMagic - 1) != 0 ||
        r.U8(37, "the header") != 0x1A) {
        Refuse("not an Extended Module");
    }
    if (r.U16(58, "the header") != 0x0104) Refuse("an unsupported format version");
    m.name = r.Text(17, 20, "the header");
    const uint32_t headerSize = r.U32(kHeaderStart, "the header");
    if (headerSize < 20) Refuse("the header is too small");
    r.Need(kHeaderStart, headerSize, "the header");

    const int songLength = r.U16(64, "the header");
    m.restart = r.U16(66, "the header");
    m.channels = r.U16(68, "the header");
    const int patternCount = r.U16(70, "the header");
    const int instrumentCount = r.U16(72, "the header");
    m.linearFrequencies = r.U16(74, "the header") & 1;
    m.speed = r.U16(76, "the header");
    m.bpm = r.U16(78, "the header");
    // The order list starts 20 bytes into the header, at 80, so all songLength entries must fit
    // inside headerSize. A header size of 276 leaves room for 256 orders.
    if (songLength < 1 || songLength > 256 || 20u + songLength > headerSize) {
        Refuse("the order list has an impossible length");
    }
    if (m.channels < 1 || m.channels > kMaxChannels) Refuse("an impossible number of channels");
    if (patternCount > kMaxPatterns) Refuse("too many patterns");
    if (instrumentCount > kMaxInstruments) Refuse("too many instruments");
    // These ranges match what effect F can later set in the player: speed 1..31, bpm 32..255.
    if (m.speed < 1 || m.speed > 31 || m.bpm < 32 || m.bpm > 255) Refuse("an impossible tempo");
    // An out-of-range restart is reset to the first order rather than refused.
    if (m.restart >= songLength) m.restart = 0;
    // Order entries are not checked against patternCount; the player stands in an empty pattern
    // for any it lacks.
    for (int i = 0; i < songLength; ++i) m.orders.push_back(r.U8(80 + i, "the order list"));

    uint64_t pos = kHeaderStart + headerSize;
    m.patterns.resize(patternCount);
    for (Pattern& p : m.patterns) pos = ReadPattern(r, pos, m.channels, p);
    m.instruments.resize(instrumentCount);
    for (Instrument& inst : m.instruments) pos = ReadInstrument(r, pos, inst);
    return m;
}

}  // namespace vx::xm
