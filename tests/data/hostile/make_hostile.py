#!/usr/bin/env python3
"""Writes the hostile images that tst_HostileImages feeds through every
reading place. Big images stay small on disk: their rows are compressed
as a zlib stream, one row at a time. The JPEGs come from cjpeg (Debian's
libjpeg-turbo-progs). Usage: make_hostile.py [folder]"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib


def chunk(kind, payload, crc_offset=0):
    body = kind + payload
    crc = (zlib.crc32(body) + crc_offset) & 0xFFFFFFFF
    return struct.pack(">I", len(payload)) + body + struct.pack(">I", crc)


def ihdr(width, height, bit_depth, colour_type):
    return struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)


def streamed_rows(height, row):
    """The zlib stream of height filtered rows, built row by row."""
    packer = zlib.compressobj(9)
    parts = [packer.compress(b"\0" + row(y)) for y in range(height)]
    parts.append(packer.flush())
    return b"".join(parts)


def png(width, height, bit_depth, colour_type, idat, ihdr_crc_offset=0):
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", ihdr(width, height, bit_depth, colour_type), ihdr_crc_offset)
            + chunk(b"IDAT", idat) + chunk(b"IEND", b""))


def jpeg(width, height, grey=False, options=()):
    channels = 1 if grey else 3
    pixels = b"".join(bytes((x * 3 + y * 5 + c * 80) & 0xFF for x in range(width) for c in range(channels))
                      for y in range(height))
    header = b"P5" if grey else b"P6"
    with tempfile.NamedTemporaryFile(suffix=".pnm") as source:
        source.write(header + b"\n%d %d\n255\n" % (width, height) + pixels)
        source.flush()
        command = ["cjpeg", "-quality", "85", *options] + (["-grayscale"] if grey else []) + [source.name]
        return subprocess.run(command, check=True, stdout=subprocess.PIPE).stdout


def claiming(jpeg_data, width, height):
    """The JPEG with its frame header claiming another size."""
    data = bytearray(jpeg_data)
    frame = next(i for i in range(len(data) - 1) if data[i] == 0xFF and data[i + 1] in (0xC0, 0xC2))
    data[frame + 5:frame + 9] = struct.pack(">HH", height, width)
    return bytes(data)


def with_scans(jpeg_data, scans):
    """The progressive JPEG padded with copies of its last scan header,
    each followed by no data, up to the given number of scans."""
    last = jpeg_data.rfind(b"\xff\xda")
    header = jpeg_data[last:last + 2 + struct.unpack(">H", jpeg_data[last + 2:last + 4])[0]]
    end = jpeg_data.rfind(b"\xff\xd9")
    return jpeg_data[:end] + header * (scans - jpeg_data.count(b"\xff\xda")) + b"\xff\xd9"


def bounds():
    """Pairs on either side of each limit: the first decodes, the second is refused."""
    white_mono = lambda y: b"\xff" * 1024
    grey = jpeg(16, 16, grey=True)
    progressive = jpeg(16, 16, grey=True, options=["-progressive"])
    return {
        # 32 bits per pixel: 8192 x 8192 pixels are exactly the limit.
        "pixels-8192x8192.png": png(8192, 8192, 1, 0, streamed_rows(8192, white_mono)),
        "pixels-8192x8193.png": png(8192, 8193, 1, 0, streamed_rows(8193, white_mono)),
        "source-16384x16384.jpg": claiming(grey, 16384, 16384),
        "source-16384x16385.jpg": claiming(grey, 16384, 16385),
        # One grey block of coefficients takes 128 bytes: 16384 x 8192
        # pixels fill the limit exactly.
        "coefficients-16384x8192.jpg": claiming(progressive, 16384, 8192),
        "coefficients-16384x8193.jpg": claiming(progressive, 16384, 8193),
        "scans-32.jpg": with_scans(progressive, 32),
        "scans-33.jpg": with_scans(progressive, 33),
    }


def bmp(width, height):
    row = bytes(3 * width) + bytes((4 - 3 * width % 4) % 4)
    pixels = row * height
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 14 + len(info)) + info + pixels


def files():
    photo = jpeg(640, 480)
    # A 4000 x 3000 header over the rows of a 40 x 10 picture.
    lying_rows = streamed_rows(10, lambda y: bytes(40 * 3))
    white_mono = lambda width: (lambda y: b"\xff" * ((width + 7) // 8))
    return {
        "empty.jpg": b"",
        # A format the toolkit decodes but the program does not take.
        "bitmap-named.png": bmp(8, 8),
        "truncated.jpg": photo[: len(photo) * 3 // 5],
        "lying-header.png": png(4000, 3000, 8, 2, lying_rows),
        "lying-header-bad-crc.png": png(4000, 3000, 8, 2, lying_rows, ihdr_crc_offset=1),
        "tall-1x30000.png": png(1, 30000, 8, 2, streamed_rows(30000, lambda y: bytes([y % 256, 90, 200]))),
        "wide-30000x1.png": png(30000, 1, 8, 2, streamed_rows(1, lambda y: b"".join(bytes([x % 256, 90, 200]) for x in range(30000)))),
        # One bit per pixel keeps the file small; decoded at 32 bits it
        # would take 3.6 GB.
        "huge-30000x30000.png": png(30000, 30000, 1, 0, streamed_rows(30000, white_mono(30000))),
    }


def write(folder, named):
    os.makedirs(folder, exist_ok=True)
    for name, data in named.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


def main(folder):
    write(folder, files())
    write(os.path.join(folder, "bounds"), bounds())


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
