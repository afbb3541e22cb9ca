#!/usr/bin/env python3
"""Writes the texture of the alien's shield flash.

    tools/scripts/shield_texture.py > data/disc/textures/shield_sheen.png

A pale blue sheen, see-through throughout: faint across the middle of the
shell and a little stronger in bands near its top and bottom, so the alien
stays in view through the flash while the shell's outline reads. The shield
models' material tints it and blends by its alpha.
"""
import struct
import sys
import zlib

WIDTH, HEIGHT = 16, 32
COLOUR = (200, 240, 255)


def alpha(y):
    edge = abs(y - (HEIGHT - 1) / 2) / ((HEIGHT - 1) / 2)  # 0 across the middle, 1 at the top and bottom
    return int(40 + 50 * edge * edge)


def png_rgba(width, height, pixel):
    rows = b"".join(b"\x00" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    sys.stdout.buffer.write(png_rgba(WIDTH, HEIGHT, lambda x, y: COLOUR + (alpha(y),)))
