#!/usr/bin/env python3
"""Draws every picture of the program with ImageMagick and writes them to resources/art/.

    tools/art/make-art.py            # rewrite resources/art/
    tools/art/make-art.py --preview DIR   # also write PNG previews of every picture to DIR

Pictures are drawn large on a transparent canvas and reduced with a box filter, so edges are
smooth against the alpha channel. The splash logo is the exception: the splash makes magenta
see-through by exact colour keying, so no pixel of it may blend towards magenta. Its artwork is
drawn with a dark outline and its alpha cut hard (opaque or magenta) before it meets the key colour;
the script checks the result and fails if any pinkish pixel is left.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "resources", "art")
FONT = "DejaVu-Sans-Bold"

# Colours of the program: the windows' background and its blue text.
BACKGROUND = "#00BCDF"
INK = "#0000FF"
NAVY = "#0B2545"
PAD_YELLOW = "#FFD84A"
PAD_EDGE = "#8C6A00"
RING = "#4A4F57"
RED = "#E0201C"
DARK_RED = "#7A0A08"

TMP = None


def run(*args):
    subprocess.run(["convert", *args], check=True)


def tmp(name):
    return os.path.join(TMP, name)


def draw(size, path, *commands, background="none"):
    """One canvas of `size` (w, h) with a list of -draw primitives and settings."""
    run("-size", f"{size[0]}x{size[1]}", f"xc:{background}", *commands, path)


def reduce(src, dst, width, height):
    run(src, "-filter", "Box", "-resize", f"{width}x{height}!", dst)


def make_icon(dst, masters):
    """masters: {size: master png}; writes a .ico holding every size as a 32-bit PNG image with
    alpha (read by Windows Vista and later), which keeps the program small."""
    images = []
    for size, master in sorted(masters.items()):
        p = tmp(f"{os.path.basename(dst)}-{size}.png")
        reduce(master, p, size, size)
        run(p, "-define", "png:color-type=6", "-define", "png:bit-depth=8", "-strip",
            "-define", "png:exclude-chunks=date,time", f"PNG32:{p}")
        with open(p, "rb") as f:
            images.append((size, f.read()))
    offset = 6 + 16 * len(images)
    header = struct.pack("<HHH", 0, 1, len(images))
    entries, data = b"", b""
    for size, png in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
        data += png
    with open(dst, "wb") as f:
        f.write(header + entries + data)


# ---------------------------------------------------------------- the notepad (active/inactive)

def notepad_commands(simple):
    """A yellow spiral-bound notepad with red lines of text, on a 256 x 256 canvas."""
    rings = [72, 128, 184] if simple else [64, 96, 128, 160, 192]
    lines = [(100, 196), (140, 176), (180, 196)] if simple else [
        (96, 196), (124, 172), (152, 196), (180, 148), (208, 184)]
    stroke = 14 if simple else 10
    cmds = ["-stroke", PAD_EDGE, "-strokewidth", "12" if simple else "8", "-fill", PAD_YELLOW,
            "-draw", "roundrectangle 36,40 220,244 16,16",
            "-stroke", "none", "-fill", "#FFF3B0",
            "-draw", "rectangle 44,48 212,62"]
    cmds += ["-stroke", RED, "-strokewidth", str(stroke), "-fill", "none",
             "-draw", " ".join(f"line 64,{y} {x},{y}" for y, x in lines)]
    for x in rings:  # spiral rings over the top edge, with their punched holes
        cmds += ["-stroke", "none", "-fill", "#3A2A00", "-draw", f"circle {x},58 {x + 7},58",
                 "-stroke", RING, "-strokewidth", "12" if simple else "9", "-fill", "none",
                 "-draw", f"roundrectangle {x - 8},14 {x + 8},58 8,8"]
    return cmds


def cross_commands():
    """A large red diagonal cross with a dark rim, over the whole 256 canvas."""
    lines = "line 30,30 226,226 line 226,30 30,226"
    return ["-fill", "none", "-stroke", DARK_RED, "-strokewidth", "50", "-draw", lines,
            "-stroke", RED, "-strokewidth", "34", "-draw", lines]


def make_notepads():
    m = {}
    for simple in (False, True):
        base = tmp(f"pad-{simple}.png")
        draw((256, 256), base, *notepad_commands(simple))
        crossed = tmp(f"padx-{simple}.png")
        run(base, *cross_commands(), crossed)
        m[simple] = (base, crossed)
    full, simple = m[False], m[True]
    make_icon(os.path.join(OUT, "active.ico"), {16: simple[0], 32: full[0], 48: full[0]})
    make_icon(os.path.join(OUT, "inactive.ico"), {16: simple[1], 32: full[1], 48: full[1]})
    return full[0]


# ---------------------------------------------------------------- the splash logo

def make_splash(pad_master):
    """475 x 380 on magenta: the notepad with a line of leet on it, and the name beneath."""
    w, h, k = 475, 380, 4  # drawn at k times the size
    big = tmp("logo-big.png")
    pad = tmp("logo-pad.png")
    # The notepad, larger and slightly turned, with 'transformed' scribbles in place of lines.
    draw((256, 256), pad,
         "-stroke", PAD_EDGE, "-strokewidth", "6", "-fill", PAD_YELLOW,
         "-draw", "roundrectangle 36,40 220,244 14,14",
         "-stroke", "none", "-fill", "#FFF3B0", "-draw", "rectangle 42,46 214,60",
         "-fill", RED, "-font", FONT, "-pointsize", "27",
         "-draw", "text 58,108 ']-[3|_|_0'",
         "-draw", "text 58,150 'hElLo!'",
         "-draw", "text 58,192 '01101000'",
         *sum(([
             "-stroke", "none", "-fill", "#3A2A00", "-draw", f"circle {x},56 {x + 6},56",
             "-stroke", RING, "-strokewidth", "8", "-fill", "none",
             "-draw", f"roundrectangle {x - 7},16 {x + 7},56 7,7"] for x in (64, 96, 128, 160, 192)),
             []))
    run(pad, "-background", "none", "-rotate", "-8", "-resize", f"{236 * k}x{236 * k}", pad)
    # The name, in a blue-to-cyan gradient.
    name = tmp("logo-name.png")
    run("-size", f"{440 * k}x{110 * k}", "xc:none", "-font", FONT, "-pointsize", str(78 * k),
        "-fill", "white", "-gravity", "center", "-annotate", "+0+0", "Vexaglyph", tmp("name-mask.png"))
    run("-size", f"{440 * k}x{110 * k}", "gradient:#2E6BFF-#00C8F0", tmp("name-grad.png"))
    run(tmp("name-grad.png"), tmp("name-mask.png"), "-compose", "CopyOpacity", "-composite", name)
    run("-size", f"{w * k}x{h * k}", "xc:none",
        pad, "-gravity", "north", "-geometry", f"+0+{6 * k}", "-composite",
        name, "-gravity", "south", "-geometry", f"+0+{14 * k}", "-composite", big)
    # Dark outline around everything drawn, then one reduction; the alpha is then cut hard.
    outlined = tmp("logo-outlined.png")
    run(big, "(", "+clone", "-alpha", "extract", "-morphology", "Dilate", f"Disk:{3 * k}",
        "-background", NAVY, "-alpha", "shape", ")", "+swap", "-compose", "over", "-composite",
        outlined)
    small = tmp("logo-small.png")
    reduce(outlined, small, w, h)
    # Opaque where coverage is at least one half; such pixels are navy-tinted at worst.
    cut = tmp("logo-cut.png")
    run(small, "-channel", "A", "-threshold", "50%", "+channel", cut)
    dst = os.path.join(OUT, "splash.bmp")
    # 256 colours without dithering, the key colour exact; run-length encoded (BI_RLE8), since
    # most of it is the key colour: 34 KB instead of 182 KB, which keeps the 32-bit program
    # within a mebibyte. LoadImage decodes it into the same bitmap.
    run("-size", f"{w}x{h}", "xc:#FF00FF", cut, "-compose", "over", "-composite",
        "+dither", "-colors", "256", "-type", "Palette", "-compress", "RLE", f"BMP3:{dst}")
    check_no_fringe(dst)
    return dst


def check_no_fringe(path):
    """Every pixel is exact magenta or clearly not magenta-like."""
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    bad = 0
    for i in range(0, len(data), 3):
        r, g, b = data[i], data[i + 1], data[i + 2]
        if (r, g, b) != (255, 0, 255) and r > 150 and b > 150 and g < 110:
            bad += 1
    if bad:
        sys.exit(f"{path}: {bad} pinkish pixels would show as a fringe around the logo")


# ---------------------------------------------------------------- side images of the main window

def make_side_images():
    """Narrow columns on the window colour: the name going down, and its leet beside it."""
    w, h, k = 40, 400, 4
    columns = {
        "side_left.bmp": ["V", "E", "X", "A", "G", "L", "Y", "P", "H"],
        "side_right.bmp": ["\\\\/", "3", "><", "4", "6", "1", "'/", "|>", "|-|"],
    }
    for fname, glyphs in columns.items():
        cmds = ["-fill", "#33CBE8", "-draw", f"rectangle {14 * k},0 {26 * k},{h * k}",
                "-fill", "#8FE3F3", "-draw", f"rectangle {19 * k},0 {21 * k},{h * k}",
                "-font", FONT, "-pointsize", str(20 * k), "-gravity", "north"]
        step = h / len(glyphs)
        for i, g in enumerate(glyphs):
            y = int((i * step + (step - 24) / 2) * k)
            shade = ["#FFFFFF", "#D8F6FC"][i % 2]
            cmds += ["-fill", "#0090B0", "-annotate", f"+{k}+{y + k}", g,
                     "-fill", shade, "-annotate", f"+0+{y}", g]
        big = tmp(fname + ".png")
        draw((w * k, h * k), big, *cmds, background=BACKGROUND)
        run(big, "-filter", "Box", "-resize", f"{w}x{h}!", "+dither", "-colors", "256",
            "-type", "Palette", "-compress", "RLE",
            f"BMP3:{os.path.join(OUT, fname)}")


# ---------------------------------------------------------------- the hand cursor

def make_cursor():
    """32 x 32 pointing hand, white with a black rim; hot spot at the tip of the index finger."""
    shapes = [
        "roundrectangle 96,14 136,170 20,20",   # index finger
        "roundrectangle 132,102 168,176 18,18",  # curled fingers
        "roundrectangle 164,112 200,182 18,18",
        "roundrectangle 196,124 230,188 17,17",
        "roundrectangle 72,150 230,246 36,36",   # palm
        "polygon 40,150 64,134 104,178 96,212 74,210",  # thumb
    ]
    big = tmp("hand.png")
    draw((256, 256), big,
         "-fill", "black", "-stroke", "black", "-strokewidth", "22", "-draw", " ".join(shapes),
         "-fill", "white", "-stroke", "none", "-draw", " ".join(shapes),
         "-stroke", "#9A9A9A", "-strokewidth", "5",
         "-draw", "line 136,122 136,156 line 168,132 168,162 line 200,142 200,168")
    small = tmp("hand32.png")
    reduce(big, small, 32, 32)
    rgba = subprocess.run(["convert", small, "-depth", "8", "rgba:-"], check=True, capture_output=True).stdout
    write_cur(os.path.join(OUT, "hand.cur"), rgba, 32, (14, 0))


def write_cur(path, rgba, size, hotspot):
    """A one-image .cur file: 32-bit DIB with alpha plus the AND mask."""
    xor = bytearray()
    for y in reversed(range(size)):  # DIB rows go bottom-up, pixels are BGRA
        for x in range(size):
            r, g, b, a = rgba[(y * size + x) * 4:(y * size + x) * 4 + 4]
            xor += bytes((b, g, r, a))
    row_bytes = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(size)):
        row = bytearray(row_bytes)
        for x in range(size):
            if rgba[(y * size + x) * 4 + 3] < 128:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask),
                         0, 0, 0, 0)
    image = header + xor + mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(directory + entry + image)


# ---------------------------------------------------------------- glyph-button pictures

def circle_badge(fill, rim=NAVY):
    return ["-fill", fill, "-stroke", rim, "-strokewidth", "20",
            "-draw", "circle 192,192 192,28"]


def glyph_commands():
    """Each picture on a 384 x 384 canvas; drawn in the program's blues with dark rims."""
    def thick(colour, width):  # an unfilled stroke
        return ["-fill", "none", "-stroke", colour, "-strokewidth", str(width)]

    tick = "stroke-linecap round stroke-linejoin round polyline 64,204 150,290 322,100"

    gear_teeth = " ".join(f"rotate {a} rectangle -34,-170 34,-100 rotate {-a}"
                          for a in range(0, 360, 45))
    power = (thick("white", 40) + ["-draw", "stroke-linecap round arc 100,108 284,292 300,600",
                                   "-draw", "stroke-linecap round line 192,76 192,190"])
    return {
        "accept": thick(NAVY, 96) + ["-draw", tick] + thick("#22B14C", 60) + ["-draw", tick],
        "close": thick(DARK_RED, 100) + ["-draw", "line 70,70 314,314 line 314,70 70,314"]
                 + thick(RED, 64) + ["-draw", "line 70,70 314,314 line 314,70 70,314"],
        "preferences": ["-fill", "#5A6B7D", "-stroke", NAVY, "-strokewidth", "16",
                        "-draw", f"push graphic-context translate 192,192 {gear_teeth} "
                                 "circle 0,0 0,112 pop graphic-context",
                        "-stroke", "none", "-draw",
                        f"push graphic-context translate 192,192 {gear_teeth} "
                        "circle 0,0 0,104 pop graphic-context",
                        "-fill", "#D9E2EA", "-stroke", NAVY, "-strokewidth", "16",
                        "-draw", "circle 192,192 192,144"],
        "about": circle_badge("#1F6FE0") + [
            "-stroke", "none", "-fill", "white", "-draw", "circle 192,110 192,84",
            "-draw", "roundrectangle 166,156 218,310 14,14",
            "-draw", "rectangle 140,156 218,184 rectangle 140,282 244,310"],
        "language": circle_badge("#1F8FE0") + thick("white", 18) + [
            "-draw", "ellipse 192,192 70,162 0,360",
            "-draw", "line 192,30 192,354 line 30,192 354,192",
            "-draw", "line 56,112 328,112 line 56,272 328,272"],
        "personal": ["-fill", "#FFF3B0", "-stroke", NAVY, "-strokewidth", "16",
                     "-draw", "roundrectangle 40,40 300,344 20,20",
                     "-fill", INK, "-stroke", "none", "-font", FONT, "-pointsize", "220",
                     "-draw", "text 70,300 'A'",
                     "-fill", PAD_YELLOW, "-stroke", NAVY, "-strokewidth", "14",
                     "-draw", "polygon 250,330 228,270 330,100 372,126 270,296",
                     "-fill", "#F4A0A0", "-draw", "polygon 330,100 372,126 356,152 314,126"],
        "on": circle_badge("#22B14C") + power,
        "off": circle_badge("#C83A32") + power,
        "save": ["-fill", "#2456C8", "-stroke", NAVY, "-strokewidth", "16",
                 "-draw", "polygon 40,40 300,40 344,84 344,344 40,344",
                 "-fill", "#EDEFF2", "-draw", "rectangle 88,40 280,140",
                 "-fill", NAVY, "-stroke", "none", "-draw", "rectangle 220,58 258,124",
                 "-fill", "white", "-stroke", NAVY, "-strokewidth", "12",
                 "-draw", "rectangle 84,204 300,344"],
        "copy": ["-fill", "#DDE6F0", "-stroke", NAVY, "-strokewidth", "16",
                 "-draw", "roundrectangle 40,30 244,270 14,14",
                 "-fill", "white", "-draw", "roundrectangle 140,114 344,354 14,14"]
                + thick("#7A8AA0", 14) + [
                 "-draw", "line 176,180 308,180 line 176,226 308,226 line 176,272 308,272"],
        "play": circle_badge("#1F6FE0") + ["-fill", "white", "-stroke", "none",
                                           "-draw", "polygon 150,108 150,276 282,192"],
        "pause": circle_badge("#1F6FE0") + ["-fill", "white", "-stroke", "none",
                                            "-draw", "rectangle 126,110 174,274",
                                            "-draw", "rectangle 210,110 258,274"],
    }


def make_glyphs():
    for name, cmds in glyph_commands().items():
        master = tmp(f"glyph-{name}.png")
        draw((384, 384), master, *cmds)
        make_icon(os.path.join(OUT, f"glyph_{name}.ico"), {16: master, 24: master, 32: master,
                                                           48: master})


# ---------------------------------------------------------------- the about window

def make_about_animation():
    """Six 64 x 64 frames on magenta (see-through by colour key, so hard edges as the splash):
    a key cap pressed and released while its letter turns into leet, a ripple under it."""
    w, k = 64, 4
    letters = ["a", "a", "4", "4", "4", "a"]
    depth = [0, 3, 6, 6, 3, 0]
    for i in range(6):
        d = depth[i] * k
        ring = (6 + 5 * i) * k
        cmds = [
            # the ripple under the key, widening frame by frame
            "-fill", "none", "-stroke", "#FFD84A", "-strokewidth", str(3 * k),
            "-draw", f"ellipse {32 * k},{54 * k} {ring},{ring // 3} 0,360",
            # the key's base and its cap, pressed by `d`
            "-stroke", NAVY, "-strokewidth", str(2 * k), "-fill", "#0B5C8A",
            "-draw", f"roundrectangle {10 * k},{14 * k} {54 * k},{54 * k} {6 * k},{6 * k}",
            "-fill", "#E9F6FB",
            "-draw", f"roundrectangle {12 * k},{8 * k + d} {52 * k},{46 * k + d} {6 * k},{6 * k}",
            "-stroke", "none", "-fill", INK if letters[i] == "a" else RED,
            "-font", FONT, "-pointsize", str(30 * k), "-gravity", "north",
            "-annotate", f"+0+{9 * k + d}", letters[i],
        ]
        big = tmp(f"anim{i}.png")
        draw((w * k, w * k), big, *cmds)
        small = tmp(f"anim{i}-small.png")
        reduce(big, small, w, w)
        cut = tmp(f"anim{i}-cut.png")
        run(small, "-channel", "A", "-threshold", "50%", "+channel", cut)
        dst = os.path.join(OUT, f"about_anim{i}.bmp")
        run("-size", f"{w}x{w}", "xc:#FF00FF", cut, "-compose", "over", "-composite",
            "+dither", "-colors", "64", "-type", "Palette", "-compress", "RLE", f"BMP3:{dst}")
        check_no_fringe(dst)


def link_commands():
    """The about window's link pictures, each on a 384 x 384 canvas."""
    def thick(colour, width):
        return ["-fill", "none", "-stroke", colour, "-strokewidth", str(width)]

    return {
        "email": ["-fill", "white", "-stroke", NAVY, "-strokewidth", "18",
                  "-draw", "roundrectangle 30,80 354,304 18,18"]
                 + thick(NAVY, 18) + ["-draw", "polyline 40,92 192,214 344,92"],
        "donate": ["-fill", RED, "-stroke", DARK_RED, "-strokewidth", "16",
                   "-draw", "path 'M 192,330 C 40,230 20,150 60,100 C 100,50 170,60 192,118 "
                            "C 214,60 284,50 324,100 C 364,150 344,230 192,330 Z'"],
        "windows": ["-fill", "white", "-stroke", NAVY, "-strokewidth", "18",
                    "-draw", "roundrectangle 30,40 354,344 14,14",
                    "-fill", "#1F6FE0", "-stroke", "none",
                    "-draw", "rectangle 39,49 345,100",
                    "-fill", "#8FD3F3",
                    "-draw", "rectangle 62,126 182,220 rectangle 202,126 322,220",
                    "-draw", "rectangle 62,240 182,320 rectangle 202,240 322,320"],
        "web": circle_badge("#1F8FE0") + thick("white", 16) + [
            "-draw", "ellipse 192,192 64,160 0,360",
            "-draw", "line 32,192 352,192 line 192,32 192,352",
            "-draw", "line 60,116 324,116 line 60,268 324,268"],
    }


def make_links():
    for name, cmds in link_commands().items():
        master = tmp(f"link-{name}.png")
        draw((384, 384), master, *cmds)
        make_icon(os.path.join(OUT, f"link_{name}.ico"), {16: master, 32: master, 48: master})
    # The Creative Commons badge, 88 x 31 like the usual licence buttons: our own drawing of
    # the "cc" mark and the licence's short name.
    w, h, k = 88, 31, 4
    big = tmp("cc-big.png")
    draw((w * k, h * k), big,
         "-fill", "#ABB1AA", "-stroke", "black", "-strokewidth", str(k),
         "-draw", f"rectangle {k // 2},{k // 2} {w * k - k},{h * k - k}",
         "-fill", "white", "-stroke", "black", "-strokewidth", str(2 * k),
         "-draw", f"circle {15 * k},{15 * k} {15 * k},{3 * k}",
         "-stroke", "none", "-fill", "black", "-font", FONT, "-pointsize", str(11 * k),
         "-draw", f"text {7 * k},{19 * k} 'cc'",
         "-fill", "black", "-draw", f"rectangle {30 * k},{17 * k} {86 * k},{29 * k}",
         "-fill", "white", "-pointsize", str(8 * k),
         "-draw", f"text {33 * k},{27 * k} 'BY NC ND'",
         "-fill", "black", "-pointsize", str(9 * k),
         "-draw", f"text {36 * k},{13 * k} '4.0'",
         background="white")
    run(big, "-filter", "Box", "-resize", f"{w}x{h}!", "+dither", "-colors", "64",
        "-type", "Palette", "-compress", "RLE", f"BMP3:{os.path.join(OUT, 'link_cc.bmp')}")


def write_previews(folder):
    os.makedirs(folder, exist_ok=True)
    for f in sorted(os.listdir(OUT)):
        src = os.path.join(OUT, f)
        base = os.path.splitext(f)[0]
        if f.endswith(".ico"):  # every size side by side on the window colour
            run("-background", BACKGROUND, src, "-flatten" if False else "+append",
                os.path.join(folder, base + ".png"))
        elif f.endswith(".cur"):
            run("-background", BACKGROUND, f"ico:{src}", "-flatten", "-scale", "400%",
                os.path.join(folder, base + ".png"))
        else:
            run(src, os.path.join(folder, base + ".png"))


def main():
    global TMP
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--preview", metavar="DIR", help="also write PNG previews to DIR")
    args = parser.parse_args()
    if shutil.which("convert") is None:
        sys.exit("ImageMagick's convert is needed (apt-get install imagemagick)")
    os.makedirs(OUT, exist_ok=True)
    TMP = tempfile.mkdtemp(prefix="vexaglyph-art-")
    try:
        pad = make_notepads()
        make_splash(pad)
        make_side_images()
        make_cursor()
        make_glyphs()
        make_about_animation()
        make_links()
        if args.preview:
            write_previews(args.preview)
    finally:
        shutil.rmtree(TMP, ignore_errors=True)
    print(f"pictures written to {OUT}")


if __name__ == "__main__":
    main()
