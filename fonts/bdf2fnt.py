#!/usr/bin/env python3
"""Converts a BDF bitmap font into a Windows 3.x raster font file (.FNT, version 3.00), the
public format whose header from dfType on is the platform's FONTINFO record.

    fonts/bdf2fnt.py SOURCE OUT.fnt [--proportional] [--first N] [--last N] [--default N]

SOURCE is a BDF file, or a PCF file (.pcf or .pcf.gz) that Debian's pcf2bdf turns into one.
Characters first..last become the font's range (32..255 by default); codes the source lacks
draw the glyph of the code --default (127 by default; when the source lacks that too, its
glyph of encoding 0 or a blank cell). With --proportional every glyph keeps only its inked
columns plus one blank one (a blank glyph is half a cell wide), which turns a fixed cell font
into a proportional one.

The file: the 148-byte 3.00 header (dfCopyright carries the source's COPYRIGHT property), the
character table of (last - first + 2) entries of 6 bytes (width, 32-bit offset of the bits from
the start of the file; the last entry is the table's sentinel), the face name, then the glyphs,
each stored column by column: for every 8 pixels of width, one byte per row, top row first, the
leftmost pixel in the most significant bit.
"""
import argparse
import gzip
import struct
import subprocess
import sys


def read_bdf_text(path):
    if path.endswith(".bdf"):
        with open(path, encoding="latin-1") as f:
            return f.read()
    data = open(path, "rb").read()
    if path.endswith(".gz"):
        data = gzip.decompress(data)
    out = subprocess.run(["pcf2bdf"], input=data, capture_output=True, check=True)
    return out.stdout.decode("latin-1")


def parse_bdf(text):
    props, glyphs = {}, {}
    lines = iter(text.splitlines())
    font_ascent = font_descent = None
    for line in lines:
        words = line.split()
        if not words:
            continue
        key = words[0]
        if key == "FONT_ASCENT":
            font_ascent = int(words[1])
        elif key == "FONT_DESCENT":
            font_descent = int(words[1])
        elif key in ("COPYRIGHT", "FAMILY_NAME", "WEIGHT_NAME", "POINT_SIZE", "RESOLUTION_X",
                     "RESOLUTION_Y"):
            props[key] = line.split(None, 1)[1].strip().strip('"')
        elif key == "STARTCHAR":
            enc, bbx, dwidth, rows = None, None, None, []
            for line in lines:
                w = line.split()
                if not w:
                    continue
                if w[0] == "ENCODING":
                    enc = int(w[1])
                elif w[0] == "DWIDTH":
                    dwidth = int(w[1])
                elif w[0] == "BBX":
                    bbx = tuple(int(v) for v in w[1:5])
                elif w[0] == "BITMAP":
                    for line in lines:
                        if line.strip() == "ENDCHAR":
                            break
                        rows.append(int(line.strip(), 16))
                    break
            if enc is not None and enc >= 0:
                glyphs[enc] = (bbx, dwidth, rows)
    if font_ascent is None or font_descent is None:
        sys.exit("the source gives no FONT_ASCENT or FONT_DESCENT")
    return props, glyphs, font_ascent, font_descent


def cell_of(glyph, ascent, height):
    """The glyph as rows of 0/1 pixels in a cell of `height` rows, the baseline below row ascent-1."""
    (w, h, xoff, yoff), dwidth, rows = glyph
    width = max(dwidth, xoff + w)
    cell = [[0] * width for _ in range(height)]
    row_bits = (w + 7) // 8 * 8
    for r, bits in enumerate(rows):
        y = ascent - (yoff + h) + r
        if not 0 <= y < height:
            continue
        for c in range(w):
            x = xoff + c
            if 0 <= x < width and bits >> (row_bits - 1 - c) & 1:
                cell[y][x] = 1
    return cell


def trim(cell, blank_width):
    inked = [x for x in range(len(cell[0])) if any(row[x] for row in cell)]
    if not inked:
        return [[0] * blank_width for _ in cell]
    left, right = inked[0], inked[-1]
    return [row[left:right + 1] + [0] for row in cell]


def column_bytes(cell):
    height, width = len(cell), len(cell[0]) if cell else 0
    out = bytearray()
    for col in range((width + 7) // 8):
        for y in range(height):
            b = 0
            for i in range(8):
                x = col * 8 + i
                if x < width and cell[y][x]:
                    b |= 0x80 >> i
            out.append(b)
    return bytes(out)


def build(props, glyphs, ascent, descent, first, last, default, proportional, face):
    height = ascent + descent
    fallback = glyphs.get(default) or glyphs.get(0)
    cells = []
    for code in range(first, last + 1):
        g = glyphs.get(code) or fallback
        if g is None:
            cell_w = max(d for (_, d, _) in glyphs.values())
            cell = [[0] * cell_w for _ in range(height)]
        else:
            cell = cell_of(g, ascent, height)
        cells.append(cell)
    cell_width = max(len(c[0]) for c in cells)
    if proportional:
        cells = [trim(c, (cell_width + 1) // 2) for c in cells]
    widths = [len(c[0]) for c in cells]
    max_width = max(widths)
    fixed = not proportional and len(set(widths)) == 1

    count = last - first + 1
    header_size = 0x94
    table_size = (count + 1) * 6
    face_bytes = face.encode("latin-1") + b"\0"
    bits_start = header_size + table_size + len(face_bytes)
    bitmaps, table, offset = bytearray(), bytearray(), bits_start
    for cell in cells:
        b = column_bytes(cell)
        table += struct.pack("<HI", len(cell[0]), offset)
        bitmaps += b
        offset += len(b)
    table += struct.pack("<HI", (cell_width + 7) // 8 * 8, offset)  # sentinel
    size = bits_start + len(bitmaps)

    copyright_text = props.get("COPYRIGHT", "").encode("latin-1")[:59]
    points = int(props.get("POINT_SIZE", str(height * 10))) // 10
    res_x = int(props.get("RESOLUTION_X", "75"))
    res_y = int(props.get("RESOLUTION_Y", "75"))
    weight = 700 if props.get("WEIGHT_NAME", "").lower() == "bold" else 400
    avg = round(sum(widths) / len(widths))
    face_offset = header_size + table_size
    hdr = struct.pack(
        "<HI60sHHHHHHHBBBHBHHBHHBBBBHIIIIBIHHHI16s",
        0x0300, size, copyright_text,
        0,                          # dfType: raster
        points, res_y, res_x,       # dfPoints, dfVertRes, dfHorizRes
        ascent, 0, 0,               # dfAscent, dfInternalLeading, dfExternalLeading
        0, 0, 0, weight,            # dfItalic, dfUnderline, dfStrikeOut, dfWeight
        0,                          # dfCharSet: ANSI
        widths[0] if fixed else 0,  # dfPixWidth
        height,                     # dfPixHeight
        0x30 | (0 if fixed else 1), # dfPitchAndFamily: FF_MODERN, low bit = variable pitch
        avg, max_width,             # dfAvgWidth, dfMaxWidth
        first, last, default - first if first <= default <= last else 0,  # relative to dfFirstChar
        (32 - first) if first <= 32 <= last else 0,  # dfBreakChar, relative too
        (cell_width + 7) // 8 * 2,  # dfWidthBytes
        0, face_offset,             # dfDevice, dfFace
        0, 0,                       # dfBitsPointer, dfBitsOffset
        0,                          # dfReserved
        0x11 if fixed else 0x12,    # dfFlags: DFF_1COLOR with DFF_FIXED or DFF_PROPORTIONAL
        0, 0, 0, 0,                 # dfAspace, dfBspace, dfCspace, dfColorPointer
        b"\0" * 16)
    assert len(hdr) == header_size, len(hdr)
    return hdr + table + face_bytes + bitmaps


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("source")
    ap.add_argument("out")
    ap.add_argument("--proportional", action="store_true")
    ap.add_argument("--first", type=int, default=32)
    ap.add_argument("--last", type=int, default=255)
    ap.add_argument("--default", type=int, default=127)
    ap.add_argument("--face", default=None)
    a = ap.parse_args()
    if not 0 <= a.first <= a.last <= 255:
        sys.exit("need 0 <= first <= last <= 255")
    props, glyphs, ascent, descent = parse_bdf(read_bdf_text(a.source))
    face = a.face or props.get("FAMILY_NAME", "Fixed")
    data = build(props, glyphs, ascent, descent, a.first, a.last, a.default, a.proportional, face)
    with open(a.out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
