"""Turns the 24-bit bottom-up BMP files that winprobe writes into PNG files, and reads their
pixels."""

import struct
import zlib


def bmp_rows(bmp_path):
    """(width, height, rows): each row from the top as bytes of red, green, blue a pixel."""
    with open(bmp_path, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24 or height <= 0:
        raise ValueError(f"{bmp_path}: not a bottom-up 24-bit bitmap")
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height):
        row = data[offset + (height - 1 - y) * stride:][:width * 3]
        rgb = bytearray()
        for x in range(0, width * 3, 3):
            rgb += bytes((row[x + 2], row[x + 1], row[x]))  # BGR to RGB
        rows.append(bytes(rgb))
    return width, height, rows


def bmp_to_png(bmp_path, png_path):
    width, height, rows = bmp_rows(bmp_path)
    raw = bytearray()
    for row in rows:
        raw.append(0)  # no filter
        raw += row

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(png_path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))
