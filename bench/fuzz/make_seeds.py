#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus: small PNG and JPEG files of a few
sizes and kinds, and an icon file like the dialogs' window icon. PNGs
are built here with zlib; JPEGs come from cjpeg
(Debian's libjpeg-turbo-progs). Usage: make_seeds.py <folder>"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib


def chunk(kind, payload):
    body = kind + payload
    return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, colour_type, bit_depth, row, palette=None):
    """row(y) gives the filtered scanline without its filter byte."""
    raw = b"".join(b"\0" + row(y) for y in range(height))
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0))
    if palette:
        out += chunk(b"PLTE", palette)
    return out + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def gradient(width, channels, y):
    return bytes((x * 7 + y * 13 + c * 50) & 0xFF for x in range(width) for c in range(channels))


def pnm(width, height, grey):
    channels = 1 if grey else 3
    header = b"P5" if grey else b"P6"
    pixels = b"".join(gradient(width, channels, y) for y in range(height))
    return header + b"\n%d %d\n255\n" % (width, height) + pixels


def jpeg(folder, name, width, height, grey, options):
    with tempfile.NamedTemporaryFile(suffix=".pnm") as source:
        source.write(pnm(width, height, grey))
        source.flush()
        subprocess.run(["cjpeg", *options, "-outfile", os.path.join(folder, name), source.name], check=True)


def ico(entries):
    """An icon file; entries are (width, height, image bytes), each a BMP
    without its file header (height doubled for the AND mask) or a PNG."""
    header = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    directory = b""
    for width, height, data in entries:
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return header + directory + b"".join(data for _, _, data in entries)


def ico_bitmap(side):
    info = struct.pack("<IiiHHIIiiII", 40, side, 2 * side, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes([x * 16, y * 16, 128, 255]) for y in range(side) for x in range(side))
    mask = bytes(((side + 31) // 32) * 4 * side)
    return info + pixels + mask


def main(folder):
    os.makedirs(folder, exist_ok=True)
    pngs = {
        "rgb-24x16.png": png(24, 16, 2, 8, lambda y: gradient(24, 3, y)),
        "rgba-16x24.png": png(16, 24, 6, 8, lambda y: gradient(16, 4, y)),
        "grey-8x8.png": png(8, 8, 0, 8, lambda y: gradient(8, 1, y)),
        "mono-33x5.png": png(33, 5, 0, 1, lambda y: bytes([0xA5 ^ y] * 5)),
        "palette-12x12.png": png(12, 12, 3, 8, lambda y: bytes((x + y) % 4 for x in range(12)),
                                 palette=bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255])),
        "rgb16-4x4.png": png(4, 4, 2, 16, lambda y: gradient(4, 6, y)),
        "pixel-1x1.png": png(1, 1, 2, 8, lambda y: b"\x10\x20\x30"),
        "icon-16-and-8.ico": ico([(16, 16, ico_bitmap(16)), (8, 8, png(8, 8, 6, 8, lambda y: gradient(8, 4, y)))]),
    }
    for name, data in pngs.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
    jpeg(folder, "baseline-40x30.jpg", 40, 30, False, ["-quality", "80"])
    jpeg(folder, "portrait-30x40.jpg", 30, 40, False, ["-quality", "60", "-sample", "1x1"])
    jpeg(folder, "progressive-48x32.jpg", 48, 32, False, ["-progressive"])
    jpeg(folder, "grey-16x16.jpg", 16, 16, True, ["-grayscale"])
    jpeg(folder, "restart-64x16.jpg", 64, 16, False, ["-restart", "1", "-optimize"])
    jpeg(folder, "pixel-1x1.jpg", 1, 1, False, [])


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "seeds"))
