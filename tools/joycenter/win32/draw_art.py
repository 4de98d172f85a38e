"""Draws the utility's art into a folder: its icon, the banner and the two button glyphs.

usage: draw_art.py OUTDIR
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "platform", "win32"))
import art  # noqa: E402
from art import BLACK, GREY, MAROON, NAVY, OLIVE, RED, SILVER, WHITE, Canvas  # noqa: E402

BANNER_SIZE = (207, 47)  # Image1 of the form, sized to its picture
GLYPH = 18               # glyphs are square; their bottom-left pixel's colour is transparent


def crosshair(c, cx, cy, radius, ring, cross, centre):
    c.ring(cx, cy, radius, ring, thickness=2)
    span = radius + 2
    c.line(int(cx - span), int(cy), int(cx + span) - 1, int(cy), cross)
    c.line(int(cx), int(cy - span), int(cx), int(cy + span) - 1, cross)
    c.disc(cx, cy, 2, centre)


def banner():
    """Dark blue shading to light, the name in yellow over a shadow, a crosshair on the right."""
    width, height = BANNER_SIZE
    palette = [(0, 0, 0), (255, 255, 0), (128, 128, 0), (255, 255, 255), (192, 192, 192),
               (255, 0, 0)]
    shades = len(palette)
    for i in range(height):  # one shade a row
        palette.append((0, 0, 48 + (160 - 48) * i // (height - 1)))
    c = Canvas(width, height)
    for y in range(height):
        c.rect(0, y, width, y + 1, shades + y)
    c.text(12, 7, "QRAX", 2, scale=4)  # shadow
    c.text(10, 5, "QRAX", 1, scale=4)
    c.text(10, 37, "JOYSTICK CENTERING", 4)
    crosshair(c, 178, 23, 16, 3, 4, 5)
    return art.bmp(c, palette)


def cancel_glyph():
    """A red cross with a dark shadow, as cancel buttons carry."""
    c = Canvas(GLYPH, GLYPH, OLIVE)
    c.line(5, 5, 14, 14, MAROON, 2)
    c.line(14, 5, 5, 14, MAROON, 2)
    c.line(4, 4, 13, 13, RED, 2)
    c.line(13, 4, 4, 13, RED, 2)
    return art.bmp(c, art.VGA16)


def center_glyph():
    """Two states side by side: a crosshair, and the same greyed for a disabled button."""
    c = Canvas(2 * GLYPH, GLYPH, OLIVE)
    crosshair(c, 9, 9, 7, NAVY, BLACK, RED)
    crosshair(c, GLYPH + 10, 10, 7, WHITE, WHITE, WHITE)
    crosshair(c, GLYPH + 9, 9, 7, GREY, GREY, GREY)
    return art.bmp(c, art.VGA16)


def icon():
    c = Canvas(32, 32, OLIVE)
    c.disc(16, 16, 15, SILVER)
    crosshair(c, 16, 16, 12, NAVY, BLACK, RED)
    c.ring(16, 16, 15, BLACK)
    return art.ico(c, OLIVE)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    art.write(os.path.join(out, "banner.bmp"), banner())
    art.write(os.path.join(out, "cancel_glyph.bmp"), cancel_glyph())
    art.write(os.path.join(out, "center_glyph.bmp"), center_glyph())
    art.write(os.path.join(out, "qrax.ico"), icon())


if __name__ == "__main__":
    main()
