"""The BMP suite through the runner onto the screen of every first-generation build.

Each file of the suite's good set is loaded with `dib`, sent with `set-dibits` onto a cleared
screen and written out with `png`; the screen must show what the image library (Pillow) decodes,
after the build's colour rules:
- 16-bit build (5-5-5 pixels): 1- and 8-bit colour tables and true colour by truncation
  (c >> 3), 4-bit tables and run-length-encoded DIBs by the biased rule ((c > 4 ? c - 4 : c) >> 3),
  5-5-5 pixels unchanged, 5-6-5 pixels losing green's low bit;
- 32-bit build: colours as they are, except 4-bit tables (truncated to 5 bits, which the chip
  widens to c << 3 | c >> 2) and 16-bit pixels (fields widened to c << 3 | (c & 7), green of
  5-6-5 to g << 2 | (g & 3));
- 8-bit build: every colour (table entries, as the host converts them; true-colour and 16-bit
  pixels, widened as above) becomes the palette index that colour matching gives: the inverse
  colour table over the 20 static colours, with rounding.
Files whose header the transfer refuses get the transfer's refusals (an old 12-byte
header and bit-field masks not accepted -1, a 5-6-5 DIB without the host's table at 8 bits -2)
and leave the screen black.

Then the same picture through every encoding: the files that hold the same colour indices give
identical screens, where the build's rules are the same for both encodings (not pal8rle in the
16-bit build, whose run-length colours are biased while 8-bit tables are truncated, nor pal4rle
in the 32-bit build, whose 4-bit tables go through 5-5-5 pixels while run-length colours do
not).

Run by ctest with the runner and the suite's folder in KZ_RUN and KZ_BMPSUITE; skipped (exit 77)
when Pillow is missing.
"""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

try:
    from PIL import Image
except ImportError:
    print("skipped: the Pillow image library (python3-pil) is not installed")
    sys.exit(77)

KZRUN = os.environ.get("KZ_RUN", "build/sim/runner/kzrun")
SUITE = os.path.join(os.environ.get("KZ_BMPSUITE", "../shared/bmpsuite"), "g")
if not os.path.isdir(SUITE):
    print("skipped: the BMP suite is not at " + SUITE)
    sys.exit(77)
SCREEN_W, SCREEN_H, X, Y = 160, 80, 8, 4
BUILDS = (16, 32, 8)

STATIC = [(0, 0x000000), (1, 0x800000), (2, 0x008000), (3, 0x808000), (4, 0x000080),
          (5, 0x800080), (6, 0x008080), (7, 0xC0C0C0), (8, 0xC0DCC0), (9, 0xA4C8F0),
          (246, 0xFFFBF0), (247, 0xA0A0A4), (248, 0x808080), (249, 0xFF0000), (250, 0x00FF00),
          (251, 0xFFFF00), (252, 0x0000FF), (253, 0xFF00FF), (254, 0x00FFFF), (255, 0xFFFFFF)]
PALETTE = dict(STATIC)


def rgb_of(c):
    return (c >> 16 & 255, c >> 8 & 255, c & 255)


def distance(a, b):
    return sum(abs(x - y) for x, y in zip(a, b))


def inverse_table():
    """The 3-4-3-bit grid: each cell the static colour nearest to the cell's colour, a later
    candidate winning a tie."""
    table = []
    for i in range(1024):
        r3, g4, b3 = i >> 7, i >> 3 & 15, i & 7
        cell = (r3 << 5 | r3 << 2 | r3 >> 1, g4 << 4 | g4, b3 << 5 | b3 << 2 | b3 >> 1)
        best = 0
        for index, _ in STATIC:
            # the nearer of best and index; index on a tie
            if distance(cell, rgb_of(PALETTE[index])) <= distance(cell, rgb_of(PALETTE[best])):
                best = index
        table.append(best)
    return table


INVERSE = inverse_table()


def match(rgb):
    r, g, b = rgb
    r, g, b = min(r + 16, 255) & 0xE0, min(g + 8, 255) & 0xF0, min(b + 16, 255) & 0xE0
    return INVERSE[r << 2 | g >> 1 | b >> 5]


def trunc(c):
    return c >> 3


def biased(c):
    return (c - 4 if c > 4 else c) >> 3


def widen5(c):
    return c << 3 | (c & 7)


def widen6(g):
    return g << 2 | (g & 3)


def chip_widen(c):
    return c << 3 | c >> 2


def field5(v):
    """A 5-bit field back from the library's 8-bit value (whatever its scaling)."""
    return (v * 31 + 127) // 255


def field6(v):
    return (v * 63 + 127) // 255


def png_555(c5):
    """How the runner's PNG shows a 5-bit field."""
    return c5 * 255 // 31


class Header:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        self.size = struct.unpack_from("<I", data, 14)[0]
        self.bit_count = self.compression = 0
        self.masks = None
        if self.size >= 40:
            (_, _, _, _, self.bit_count, self.compression) = struct.unpack_from("<IiiHHI", data, 14)
            if self.compression == 3:
                self.masks = struct.unpack_from("<III", data, 14 + 40)

    def kind(self):
        if self.bit_count <= 8:
            return "rle" if self.compression in (1, 2) else "indexed%d" % self.bit_count
        if self.bit_count == 16:
            return "565" if self.masks == (0xF800, 0x7E0, 0x1F) else "555"
        return "true"


def refusal(header, bits):
    """The answer of a refused header, or None."""
    if header.size < 40:
        return 0xFFFFFFFF
    if header.compression == 3 and header.masks not in (
            (0x7C00, 0x3E0, 0x1F), (0xF800, 0x7E0, 0x1F), (0xFF0000, 0xFF00, 0xFF)):
        return 0xFFFFFFFF
    if bits == 8 and header.kind() == "565":
        return 0xFFFFFFFE
    return None


def expected_colour(kind, bits, rgb):
    """The colour the screen's PNG shows for a pixel the library decodes as rgb."""
    r, g, b = rgb
    if kind in ("555", "565"):
        r5, b5 = field5(r), field5(b)
        g6 = field6(g) if kind == "565" else field5(g) << 1
        if bits == 16:
            return (png_555(r5), png_555(g6 >> 1), png_555(b5))
        wide = (widen5(r5), widen6(g6) if kind == "565" else widen5(g6 >> 1), widen5(b5))
        return wide if bits == 32 else rgb_of(PALETTE[match(wide)])
    if bits == 8:
        return rgb_of(PALETTE[match(rgb)])
    if bits == 32:
        if kind == "indexed4":
            return tuple(chip_widen(trunc(c)) for c in rgb)
        return rgb
    rule = biased if kind in ("indexed4", "rle") else trunc
    return tuple(png_555(rule(c)) for c in rgb)


# Run-length-encoded files and their uncompressed twins, which hold the same colour indices (the
# suite's README). Pillow before 9.5 reads RLE4 absolute runs wrongly; where its decode of an
# encoded file disagrees with the twin's indices, the twin's indices with the file's own colour
# table are the oracle.
TWINS = {"pal4rle.bmp": "pal4.bmp", "pal8rle.bmp": "pal8.bmp"}


def decode(path):
    image = Image.open(path)
    twin = TWINS.get(os.path.basename(path))
    if twin:
        other = Image.open(os.path.join(os.path.dirname(path), twin))
        if image.mode == "P" and other.mode == "P" and list(image.getdata()) != list(other.getdata()):
            fixed = other.copy()
            fixed.putpalette(image.getpalette())
            image = fixed
    return image.convert("RGB")


def run_transfer(bits, path, png):
    script = "\n".join([
        "core gen1/kz%d" % bits,
        "screen width=%d height=%d" % (SCREEN_W, SCREEN_H),
        "setup", "clear-screen",
        "dib d %s" % path,
        "set-dibits screen d x=%d y=%d" % (X, Y),
        "png %s" % png, ""])
    with tempfile.NamedTemporaryFile("w", suffix=".kzs", delete=False) as f:
        f.write(script)
    try:
        out = subprocess.run([KZRUN, f.name], capture_output=True, text=True, timeout=120)
    finally:
        os.unlink(f.name)
    if out.returncode != 0:
        raise AssertionError("kzrun failed:\n" + out.stdout + out.stderr)
    for line in out.stdout.splitlines():
        if "set-dibits -> " in line:
            return int(line.split("set-dibits -> ")[1].split()[0], 16)
    raise AssertionError("no result in:\n" + out.stdout)


class BmpSuite(unittest.TestCase):
    screens = {}

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.files = sorted(f for f in os.listdir(SUITE) if f.endswith(".bmp"))
        if not cls.files:
            raise unittest.SkipTest("no BMP files in " + SUITE)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def screen(self, bits, name):
        key = (bits, name)
        if key not in self.screens:
            png = os.path.join(self.tmp.name, "%d-%s.png" % (bits, name))
            result = run_transfer(bits, os.path.join(SUITE, name), png)
            self.screens[key] = (result, Image.open(png).convert("RGB"))
        return self.screens[key]

    def test_every_file_on_every_build(self):
        for bits in BUILDS:
            for name in self.files:
                with self.subTest(build=bits, file=name):
                    path = os.path.join(SUITE, name)
                    header = Header(path)
                    result, shot = self.screen(bits, name)
                    refused = refusal(header, bits)
                    if refused is not None:
                        self.assertEqual(result, refused)
                        self.assertEqual(shot.getextrema(), ((0, 0), (0, 0), (0, 0)),
                                         "a refused DIB drew something")
                        continue
                    image = decode(path)
                    w, h = image.size
                    self.assertEqual(result, h)
                    kind = header.kind()
                    cache = {}
                    for y in range(SCREEN_H):
                        for x in range(SCREEN_W):
                            inside = X <= x < X + w and Y <= y < Y + h
                            if inside:
                                rgb = image.getpixel((x - X, y - Y))
                                if rgb not in cache:
                                    cache[rgb] = expected_colour(kind, bits, rgb)
                                want = cache[rgb]
                            else:
                                want = (0, 0, 0)
                            got = shot.getpixel((x, y))
                            if got != want:
                                self.fail("pixel %d,%d: %s, expected %s%s" % (
                                    x, y, got, want, " (decoded %s)" % (rgb,) if inside else ""))

    def test_the_same_indices_give_the_same_screen(self):
        groups = [["pal8.bmp", "pal8-0.bmp", "pal8v4.bmp", "pal8v5.bmp", "pal8topdown.bmp",
                   "pal8rle.bmp"], ["pal4.bmp", "pal4rle.bmp"]]
        for bits in BUILDS:
            for group in groups:
                names = [n for n in group if n in self.files]
                # The rules that differ: at 16 bits RLE colours are biased and 8-bit tables
                # truncated; at 32 bits 4-bit tables go through 5-5-5 and RLE colours do not.
                differ = {16: "pal8rle.bmp", 32: "pal4rle.bmp"}.get(bits)
                names = [n for n in names if n != differ]
                first = self.screen(bits, names[0])[1]
                for name in names[1:]:
                    with self.subTest(build=bits, file=name):
                        got = list(self.screen(bits, name)[1].getdata())
                        want = list(first.getdata())
                        diff = [i for i, (a, b) in enumerate(zip(got, want)) if a != b]
                        if diff:
                            i = diff[0]
                            self.fail("%s differs from %s in %d pixels, first at %d,%d: %s, not %s" % (
                                name, names[0], len(diff), i % SCREEN_W, i // SCREEN_W, got[i], want[i]))


if __name__ == "__main__":
    unittest.main()
