"""Pixel art for the Windows resources: an indexed canvas and the BMP and ICO files of it.

The programs' bitmaps and icons are drawn by scripts that use this module at build time, so that
the art is kept as code and no binary file is kept in the repository.
"""

import struct

# The 16 colours of the standard VGA palette, in its order, as (red, green, blue).
VGA16 = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)

# A 5 x 7 capital font: each letter is seven rows of five bits, the leftmost bit the highest.
FONT5X7 = {
    "A": [14, 17, 17, 31, 17, 17, 17], "B": [30, 17, 17, 30, 17, 17, 30],
    "C": [14, 17, 16, 16, 16, 17, 14], "D": [30, 17, 17, 17, 17, 17, 30],
    "E": [31, 16, 16, 30, 16, 16, 31], "F": [31, 16, 16, 30, 16, 16, 16],
    "G": [14, 17, 16, 23, 17, 17, 15], "H": [17, 17, 17, 31, 17, 17, 17],
    "I": [14, 4, 4, 4, 4, 4, 14], "J": [7, 2, 2, 2, 2, 18, 12],
    "K": [17, 18, 20, 24, 20, 18, 17], "L": [16, 16, 16, 16, 16, 16, 31],
    "M": [17, 27, 21, 21, 17, 17, 17], "N": [17, 17, 25, 21, 19, 17, 17],
    "O": [14, 17, 17, 17, 17, 17, 14], "P": [30, 17, 17, 30, 16, 16, 16],
    "Q": [14, 17, 17, 17, 21, 18, 13], "R": [30, 17, 17, 30, 20, 18, 17],
    "S": [15, 16, 16, 14, 1, 1, 30], "T": [31, 4, 4, 4, 4, 4, 4],
    "U": [17, 17, 17, 17, 17, 17, 14], "V": [17, 17, 17, 17, 17, 10, 4],
    "W": [17, 17, 17, 21, 21, 21, 10], "X": [17, 17, 10, 4, 10, 17, 17],
    "Y": [17, 17, 10, 4, 4, 4, 4], "Z": [31, 1, 2, 4, 8, 16, 31],
    "0": [14, 17, 19, 21, 25, 17, 14], "1": [4, 12, 4, 4, 4, 4, 14],
    "2": [14, 17, 1, 2, 4, 8, 31], "3": [30, 1, 1, 14, 1, 1, 30],
    "+": [0, 4, 4, 31, 4, 4, 0], "-": [0, 0, 0, 31, 0, 0, 0], " ": [0] * 7,
}


class Canvas:
    """An image of palette indices, top row first."""

    def __init__(self, width, height, fill=0):
        self.width, self.height = width, height
        self.pixels = [[fill] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def get(self, x, y):
        return self.pixels[y][x]

    def rect(self, left, top, right, bottom, colour):
        """Fills [left, right) x [top, bottom)."""
        for y in range(top, bottom):
            for x in range(left, right):
                self.put(x, y, colour)

    def frame(self, left, top, right, bottom, colour):
        """The one-pixel outline of [left, right) x [top, bottom)."""
        self.rect(left, top, right, top + 1, colour)
        self.rect(left, bottom - 1, right, bottom, colour)
        self.rect(left, top, left + 1, bottom, colour)
        self.rect(right - 1, top, right, bottom, colour)

    def line(self, x0, y0, x1, y1, colour, thickness=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            x = x0 + (x1 - x0) * i / steps
            y = y0 + (y1 - y0) * i / steps
            for dy in range(thickness):
                for dx in range(thickness):
                    self.put(round(x) + dx, round(y) + dy, colour)

    def ring(self, cx, cy, radius, colour, thickness=1):
        """Pixels whose centre lies between radius - thickness and radius from (cx, cy)."""
        for y in range(self.height):
            for x in range(self.width):
                d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
                if radius - thickness <= d < radius:
                    self.put(x, y, colour)

    def disc(self, cx, cy, radius, colour):
        self.ring(cx, cy, radius, colour, thickness=radius)

    def text(self, x, y, text, colour, scale=1, spacing=1):
        """Capitals of FONT5X7; returns the x after the text."""
        for ch in text:
            for row, bits in enumerate(FONT5X7[ch]):
                for col in range(5):
                    if bits & (16 >> col):
                        self.rect(x + col * scale, y + row * scale,
                                  x + (col + 1) * scale, y + (row + 1) * scale, colour)
            x += 5 * scale + spacing * scale
        return x

    @staticmethod
    def text_width(text, scale=1, spacing=1):
        return len(text) * (5 + spacing) * scale - spacing * scale


def _rows(canvas, bits):
    """The canvas's rows as bottom-up packed pixel data, each row padded to four bytes."""
    out = bytearray()
    per_byte = 8 // bits
    for y in reversed(range(canvas.height)):
        row = bytearray()
        for x0 in range(0, canvas.width, per_byte):
            value = 0
            for i in range(per_byte):
                x = x0 + i
                pixel = canvas.get(x, y) if x < canvas.width else 0
                value |= pixel << (8 - bits * (i + 1))
            row.append(value)
        row.extend(b"\0" * (-len(row) % 4))
        out += row
    return bytes(out)


def _palette(palette):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)


def _info_header(width, height, bits, colours, image_size):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size, 0, 0,
                       colours, 0)


def bmp(canvas, palette):
    """A device-independent bitmap file: 4 bits per pixel for 16 colours, else 8."""
    bits = 4 if len(palette) <= 16 else 8
    palette = list(palette) + [(0, 0, 0)] * ((1 << bits) - len(palette))
    pixels = _rows(canvas, bits)
    header = _info_header(canvas.width, canvas.height, bits, 1 << bits, len(pixels))
    table = _palette(palette)
    offset = 14 + len(header) + len(table)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return file_header + header + table + pixels


def ico(canvas, transparent):
    """A 16-colour icon of the VGA palette; pixels of the colour `transparent` show through."""
    # Transparent pixels: 1 in the mask and black in the colour image, so the screen shows.
    mask = Canvas(canvas.width, canvas.height)
    solid = Canvas(canvas.width, canvas.height)
    for y in range(canvas.height):
        for x in range(canvas.width):
            p = canvas.get(x, y)
            mask.put(x, y, 1 if p == transparent else 0)
            solid.put(x, y, 0 if p == transparent else p)
    xor = _rows(solid, 4)
    and_mask = _rows(mask, 1)
    header = _info_header(canvas.width, canvas.height * 2, 4, 16, len(xor) + len(and_mask))
    image = header + _palette(VGA16) + xor + and_mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", canvas.width & 0xFF, canvas.height & 0xFF, 16, 0, 1, 4,
                        len(image), 6 + 16)
    return directory + entry + image


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
