"""Draws the extension's art into a folder: the page icon, the centring pad in its six states,
the card and performance pictures and the three TV pictures.

usage: draw_art.py OUTDIR

The pad's pictures follow the pad's hit regions (125 x 125 pixels): the diamond x + y > 62,
x - y < 62, y - x < 62, x + y < 186; the arrows' regions y < 44 (top), y > 80 (bottom), x < 44
(left), x > 80 (right), and the centre 44 < x, y < 80. Pure red is their transparent colour, as
it is of the TV pictures; light grey is that of the card and performance pictures.
"""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "platform",
                                "win32"))
import art  # noqa: E402
from art import (AQUA, BLACK, BLUE, GREEN, GREY, NAVY, OLIVE, RED, SILVER, TEAL,  # noqa: E402
                 WHITE, YELLOW, Canvas)

PAD = 125
IDLE, TOP, BOTTOM, LEFT, RIGHT, CENTRE = range(6)


def in_diamond(x, y):
    return x + y > 62 and x - y < 62 and y - x < 62 and x + y < 186


def region(x, y):
    """The pad region a pixel belongs to, by the same rules as the pad's hit test."""
    if not in_diamond(x, y):
        return None
    if y < 44 and y < x and x < 124 - y:
        return TOP
    if y > 80 and x < y and 124 - y < x:
        return BOTTOM
    if x < 44 and x < y and x < 124 - y:
        return LEFT
    if x > 80 and y < x and 124 - y < x:
        return RIGHT
    if 44 < x < 80 and 44 < y < 80:
        return CENTRE
    return IDLE  # the diamond between the regions


def triangle(c, points, colour):
    (x0, y0), (x1, y1), (x2, y2) = points

    def side(ax, ay, bx, by, px, py):
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax)

    for y in range(c.height):
        for x in range(c.width):
            d = [side(x0, y0, x1, y1, x, y), side(x1, y1, x2, y2, x, y), side(x2, y2, x0, y0, x, y)]
            if all(v >= 0 for v in d) or all(v <= 0 for v in d):
                c.put(x, y, colour)


ARROWS = {
    TOP: [(62, 12), (50, 34), (74, 34)],
    BOTTOM: [(62, 112), (50, 90), (74, 90)],
    LEFT: [(12, 62), (34, 50), (34, 74)],
    RIGHT: [(112, 62), (90, 50), (90, 74)],
}


def pad(pressed):
    """The pad, with the region `pressed` (one of TOP ... CENTRE, or IDLE) drawn pushed in."""
    c = Canvas(PAD, PAD, RED)
    for y in range(PAD):
        for x in range(PAD):
            r = region(x, y)
            if r is None:
                continue
            pushed = r == pressed and r != IDLE
            c.put(x, y, WHITE if pushed else SILVER)
    # The diamond's edge: light above, dark below, as a raised plate.
    for y in range(PAD):
        for x in range(PAD):
            if in_diamond(x, y) and not all(in_diamond(x + dx, y + dy)
                                            for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                c.put(x, y, WHITE if y < 62 else GREY)
    for r, points in ARROWS.items():
        triangle(c, points, BLUE if r == pressed else NAVY)
    # The centre button: a square with a bevel, sunken when pressed, and a dot.
    light, dark = (GREY, WHITE) if pressed == CENTRE else (WHITE, GREY)
    c.rect(47, 47, 78, 78, WHITE if pressed == CENTRE else SILVER)
    c.rect(47, 47, 78, 48, light)
    c.rect(47, 47, 48, 78, light)
    c.rect(47, 77, 78, 78, dark)
    c.rect(77, 47, 78, 78, dark)
    c.disc(62.5, 62.5, 5, BLUE if pressed == CENTRE else NAVY)
    return art.bmp(c, art.VGA16)


def television(screen):
    """A television of 64 x 64 pixels on red; `screen(c)` draws into its screen, 8..55 x 8..43."""
    c = Canvas(64, 64, RED)
    c.rect(2, 2, 62, 52, GREY)
    c.frame(2, 2, 62, 52, BLACK)
    c.rect(8, 8, 56, 44, BLACK)
    screen(c)
    c.rect(20, 52, 44, 56, GREY)
    c.rect(12, 56, 52, 60, BLACK)
    return art.bmp(c, art.VGA16)


def sharpness_screen(c):
    for x in range(10, 54, 6):
        c.rect(x, 10, x + 3, 42, WHITE)


def fine_tuning_screen(c):
    for x in range(8, 56):
        y = 26 + round(10 * math.sin((x - 8) / 47 * 4 * math.pi))
        c.rect(x, y, x + 1, y + 2, AQUA)


def contrast_screen(c):
    c.rect(8, 8, 32, 44, WHITE)
    c.disc(32, 26, 12, GREY)


def card():
    """A display board on light grey: the circuit board, its chip and its contacts."""
    c = Canvas(48, 48, SILVER)
    c.rect(4, 10, 44, 36, GREEN)
    c.frame(4, 10, 44, 36, BLACK)
    c.rect(14, 15, 30, 29, BLACK)
    c.rect(16, 17, 28, 27, GREY)
    for x in range(8, 42, 4):
        c.rect(x, 36, x + 2, 41, YELLOW)
    c.rect(34, 14, 41, 20, TEAL)
    return art.bmp(c, art.VGA16)


def performance():
    """A gauge on light grey, its needle far to the right."""
    c = Canvas(48, 48, SILVER)
    c.disc(24, 26, 20, WHITE)
    c.ring(24, 26, 20, BLACK, thickness=2)
    for i, (x, y) in enumerate([(10, 26), (14, 14), (24, 9), (34, 14), (38, 26)]):
        c.rect(x - 1, y - 1, x + 1, y + 1, RED if i == 4 else BLACK)
    c.line(24, 26, 36, 15, RED, 2)
    c.disc(24, 26, 3, BLACK)
    return art.bmp(c, art.VGA16)


def cursor():
    """The cursor-colour picture on light grey: an arrow pointer."""
    c = Canvas(48, 48, SILVER)
    for y in range(4, 40):
        for x in range(8, 8 + min(y - 4, 24)):
            if x - 8 < (y - 4) * 0.7:
                c.put(x, y, WHITE)
    c.line(8, 4, 8, 40, BLACK)
    c.line(8, 4, 33, 29, BLACK)
    return art.bmp(c, art.VGA16)


def virtual_picture():
    """The virtual desktop's picture on light grey: a large screen behind a small one."""
    c = Canvas(48, 48, SILVER)
    c.rect(4, 4, 44, 32, NAVY)
    c.frame(4, 4, 44, 32, BLACK)
    c.rect(14, 16, 38, 36, TEAL)
    c.frame(14, 16, 38, 36, BLACK)
    c.rect(22, 36, 30, 42, GREY)
    return art.bmp(c, art.VGA16)


def desktop():
    """A desktop of 64 x 48 pixels: sky, hills and a window, so that a part of it shows."""
    c = Canvas(64, 48, TEAL)
    c.rect(0, 0, 64, 20, AQUA)
    c.disc(50, 9, 5, YELLOW)
    c.rect(0, 34, 64, 48, GREEN)
    c.rect(6, 14, 30, 32, SILVER)
    c.rect(6, 14, 30, 17, NAVY)
    c.frame(6, 14, 30, 32, BLACK)
    c.rect(36, 24, 58, 40, WHITE)
    c.frame(36, 24, 58, 40, BLACK)
    return art.bmp(c, art.VGA16)


def monitor():
    """A monitor of 78 x 62 pixels whose screen (7, 7 to 71, 55) is red: the preview shows
    there."""
    c = Canvas(78, 62, RED)
    c.rect(0, 0, 78, 62, GREY)
    c.frame(0, 0, 78, 62, BLACK)
    c.rect(7, 7, 71, 55, RED)
    c.frame(6, 6, 72, 56, BLACK)
    return art.bmp(c, art.VGA16)


def stand():
    """The monitor's stand on black."""
    c = Canvas(40, 12, BLACK)
    c.rect(14, 0, 26, 6, GREY)
    c.rect(4, 6, 36, 12, SILVER)
    c.frame(4, 6, 36, 12, GREY)
    return art.bmp(c, art.VGA16)


def icon():
    """The pages' icon: a monitor with a blue screen."""
    c = Canvas(32, 32, OLIVE)
    c.rect(3, 3, 29, 23, SILVER)
    c.frame(3, 3, 29, 23, BLACK)
    c.rect(6, 6, 26, 20, BLUE)
    c.rect(8, 8, 16, 11, AQUA)
    c.rect(12, 23, 20, 26, GREY)
    c.rect(8, 26, 24, 29, SILVER)
    c.frame(8, 26, 24, 29, BLACK)
    return art.ico(c, OLIVE)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = {
        "pad_idle.bmp": pad(IDLE), "pad_top.bmp": pad(TOP), "pad_bottom.bmp": pad(BOTTOM),
        "pad_left.bmp": pad(LEFT), "pad_right.bmp": pad(RIGHT), "pad_centre.bmp": pad(CENTRE),
        "tv_contrast.bmp": television(contrast_screen),
        "tv_fine_tuning.bmp": television(fine_tuning_screen),
        "tv_sharpness.bmp": television(sharpness_screen),
        "card.bmp": card(), "performance.bmp": performance(), "pages.ico": icon(),
        "cursor.bmp": cursor(), "virtual.bmp": virtual_picture(), "desktop.bmp": desktop(),
        "monitor.bmp": monitor(), "stand.bmp": stand(),
    }
    for name, data in files.items():
        art.write(os.path.join(out, name), data)


if __name__ == "__main__":
    main()
