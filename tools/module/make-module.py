#!/usr/bin/env python3
"""Writes the about window's music, resources/music/vexaglyph.xm, an Extended Module (XM 1.04).

    tools/module/make-module.py          # rewrite resources/music/vexaglyph.xm
    tools/module/make-module.py OUT.xm   # write it elsewhere

The piece is a short loop in A minor (Am F C G, 8 rows a chord) for four channels: a lead, its
echo three rows later, a bass and a drum kit, at speed 6 and 125 BPM: two 32-row patterns played
A B A B, 15.36 seconds. The instruments are tiny synthesized 8-bit waveforms (a 32-byte pulse, a
32-byte triangle, 48 bytes of looped noise) shaped by volume envelopes. The lead uses arpeggio and
vibrato, the echo and the hats the volume column. Everything is computed here, with no randomness
beyond a fixed-seed generator, so the output is the same byte for byte on every run.
"""
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_OUT = os.path.join(ROOT, "resources", "music", "vexaglyph.xm")

CHANNELS = 4
ROWS = 32
SPEED, BPM = 6, 125

# Instruments (1-based in the patterns).
LEAD, BASS, DRUM = 1, 2, 3

NOTE_NAMES = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "A": 9,
              "A#": 10, "B": 11}


def note(name):
    """'A-4' or 'C#5' -> XM note number (C-0 is 1)."""
    pitch, octave = name[:-1].rstrip("-"), int(name[-1])
    return octave * 12 + NOTE_NAMES[pitch] + 1


# --- samples: 8-bit signed, stored as deltas -------------------------------------------------

def pulse(length=32, duty=8, amp=44):
    return [amp if i < duty else -amp for i in range(length)]


def triangle(length=32, amp=60):
    out = []
    for i in range(length):
        phase = i / length
        v = 4 * phase - 1 if phase < 0.5 else 3 - 4 * phase
        out.append(round(v * amp))
    return out


def noise(length=48, amp=56):
    state = 0x1234
    out = []
    for _ in range(length):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(((state >> 16) % (2 * amp + 1)) - amp)
    return out


def deltas(values):
    prev, out = 0, bytearray()
    for v in values:
        out.append((v - prev) & 0xFF)
        prev = v
    return bytes(out)


# --- instruments -----------------------------------------------------------------------------

def envelope(points):
    data = bytearray()
    for tick, value in points:
        data += struct.pack("<HH", tick, value)
    return bytes(data) + bytes(48 - len(data))


def instrument(name, wave, env, fadeout, volume=64, loop=True):
    """One instrument with one looped 8-bit sample mapped to every note, and a volume envelope."""
    header = struct.pack("<I22sBH", 263, name.encode(), 0, 1)
    header += struct.pack("<I", 40)                      # sample header size
    header += bytes(96)                                   # every note plays sample 0
    header += envelope(env) + envelope([])               # volume, panning envelope points
    header += bytes([len(env), 0, 0, 0, 0, 0, 0, 0])      # counts, sustain and loop points
    header += bytes([1, 0])                               # volume envelope on, panning off
    header += bytes([0, 0, 0, 0])                         # no auto-vibrato
    header += struct.pack("<H", fadeout) + bytes(22)
    assert len(header) == 263
    loop_type = 1 if loop else 0
    sample = struct.pack("<IIIBbBBbB22s", len(wave), 0, len(wave) if loop else 0, volume, 0,
                         loop_type, 128, 0, 0, name.encode())
    assert len(sample) == 40
    return header + sample + deltas(wave)


INSTRUMENTS = [
    instrument("lead", pulse(), [(0, 64), (4, 44), (24, 30), (64, 16)], 1024),
    instrument("bass", triangle(), [(0, 64), (12, 48), (48, 32)], 1024),
    instrument("drum", noise(), [(0, 64), (2, 36), (6, 14), (12, 0)], 4096),
]


# --- patterns --------------------------------------------------------------------------------

def pack_cell(cell):
    n, i, v, e, p = cell
    flags = 0x80 | (n > 0) | (i > 0) << 1 | (v > 0) << 2 | (e > 0) << 3 | (p > 0) << 4
    out = bytearray([flags])
    for present, value in zip((n, i, v, e, p), (n, i, v, e, p)):
        if present:
            out.append(value)
    return bytes(out)


def pattern(rows):
    data = b"".join(pack_cell(c) for row in rows for c in row)
    return struct.pack("<IBHH", 9, 0, len(rows), len(data)) + data


CHORD_ROOTS = ["A-2", "F-2", "C-3", "G-2"]


def empty_rows():
    return [[(0, 0, 0, 0, 0) for _ in range(CHANNELS)] for _ in range(ROWS)]


def groove(rows):
    """Bass on the beat with an octave bounce, and kick, hat and snare."""
    for bar, root in enumerate(CHORD_ROOTS):
        base = bar * 8
        r = note(root)
        rows[base][2] = (r, BASS, 0, 0, 0)
        rows[base + 3][2] = (r + 12, BASS, 0x30, 0, 0)
        rows[base + 4][2] = (r, BASS, 0, 0, 0)
        rows[base + 6][2] = (r + 12, BASS, 0x30, 0, 0)
        rows[base][3] = (note("C-3"), DRUM, 0, 0, 0)            # kick: slow noise
        rows[base + 2][3] = (note("C-6"), DRUM, 0x20, 0, 0)     # hat
        rows[base + 4][3] = (note("F-4"), DRUM, 0, 0, 0)        # snare
        rows[base + 6][3] = (note("C-6"), DRUM, 0x20, 0, 0)
    return rows


def melody(rows, line):
    """The lead on channel 0 and its echo (quieter, three rows later) on channel 1. An arpeggio
    (effect 0) lasts one row only, so it is repeated on the rows after its note."""
    for row, name, effect in line:
        n = 97 if name == "off" else note(name)
        rows[row][0] = (n, LEAD if n != 97 else 0, 0, effect >> 8, effect & 0xFF)
        if effect and effect >> 8 == 0:
            for k in range(1, 4):
                rows[row + k][0] = (0, 0, 0, 0, effect)
        echo = row + 3
        if echo < ROWS:
            rows[echo][1] = (n, LEAD if n != 97 else 0, 0x18 if n != 97 else 0, 0, 0)
    return rows


VIBRATO = 0x444  # effect 4, speed 4, depth 4
MINOR, MAJOR = 0x037, 0x047  # arpeggios up to the third and the fifth
LINE_A = [(0, "E-5", 0), (2, "C-5", 0), (4, "A-4", VIBRATO), (8, "A-4", 0), (10, "C-5", 0),
          (12, "F-5", VIBRATO), (16, "E-5", 0), (18, "G-5", 0), (20, "C-5", VIBRATO),
          (24, "D-5", 0), (26, "B-4", 0), (28, "G-4", VIBRATO), (31, "off", 0)]
LINE_B = [(0, "A-4", MINOR), (4, "C-5", 0), (6, "E-5", 0), (8, "F-5", MAJOR), (12, "C-5", VIBRATO),
          (16, "C-5", MAJOR), (20, "E-5", 0), (22, "G-5", 0), (24, "G-4", MAJOR),
          (28, "B-4", 0), (30, "off", 0)]

PATTERNS = [
    pattern(melody(groove(empty_rows()), LINE_A)),
    pattern(melody(groove(empty_rows()), LINE_B)),
]
ORDERS = [0, 1, 0, 1]


def module():
    head = b"Extended Module: " + b"Vexaglyph".ljust(20) + b"\x1a" + b"make-module.py".ljust(20)
    head += struct.pack("<H", 0x0104)
    head += struct.pack("<IHHHHHHHH", 276, len(ORDERS), 0, CHANNELS, len(PATTERNS),
                        len(INSTRUMENTS), 1, SPEED, BPM)
    head += bytes(ORDERS).ljust(256, b"\0")
    assert len(head) == 336
    return head + b"".join(PATTERNS) + b"".join(INSTRUMENTS)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_OUT
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    data = module()
    with open(out, "wb") as f:
        f.write(data)
    print(f"{out}: {len(data)} bytes")


if __name__ == "__main__":
    main()
