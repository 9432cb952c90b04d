#!/usr/bin/env python3
"""Writes tiny files that declare pictures far above the import limit
(called by make_fixtures.sh): a reader must refuse them from the header."""
import struct
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


# PNG: 20000 × 20000, 8-bit RGB, and a few bytes of image data.
ihdr = struct.pack(">IIBBBBB", 20000, 20000, 8, 2, 0, 0, 0)
with open("huge.png", "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"\0" * 64))
            + chunk(b"IEND", b""))

# GIF: a 65535 × 65535 screen and frame.
with open("huge.gif", "wb") as f:
    f.write(b"GIF89a" + struct.pack("<HHBBB", 65535, 65535, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
            + b"," + struct.pack("<HHHHB", 0, 0, 65535, 65535, 0) + b"\x02\x02\x44\x01\x00;")

# BMP: 20000 × 20000 at 24 bits, with no pixel data at all.
with open("huge.bmp", "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 54, 0, 0, 54)
            + struct.pack("<IiiHHIIiiII", 40, 20000, 20000, 1, 24, 0, 0, 0, 0, 0, 0))

# JPEG: the baseline sample with its frame header set to 30000 × 30000.
data = bytearray(open("baseline.jpg", "rb").read())
sof = data.index(b"\xff\xc0")
data[sof + 5:sof + 9] = struct.pack(">HH", 30000, 30000)
open("huge.jpg", "wb").write(data)

# WebP: a lossless header for 16384 × 16384 (width - 1 and height - 1 in 14
# bits each, then the alpha bit and a 3-bit version).
bits = (16383) | (16383 << 14)
vp8l = b"\x2f" + struct.pack("<I", bits) + b"\0" * 8
riff = b"WEBP" + b"VP8L" + struct.pack("<I", len(vp8l)) + vp8l
with open("huge.webp", "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", len(riff)) + riff)
